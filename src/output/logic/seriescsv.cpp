#include "output/logic/seriescsv.h"

#include "store/decimalformat.h"

namespace {

// A text field as RFC 4180 has it: in quotes, with quotes doubled, when it
// holds a comma, a quote or a line break. A leading = + - or @ would make a
// spreadsheet read the field as a formula: a quote mark before it keeps it
// text.
QString textField(const QString &text)
{
    QString field = text;
    if (!field.isEmpty() && QStringLiteral("=+-@").contains(field.front()))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

} // namespace

QByteArray csvBytes(const QVector<MeasureRecord> &rows, LogValueText valueText)
{
    QByteArray out("recno,date,time,value,ems,unit\n");
    for (const MeasureRecord &row : rows) {
        const QString value = valueText == LogValueText::OneDecimal ? formatOneDecimal(row.meavalue)
                                                                    : formatShortest(row.meavalue);
        out += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                   .arg(QString::number(row.recno), textField(row.date), textField(row.time), value,
                        formatShortest(row.ems), textField(row.unit))
                   .toUtf8();
    }
    return out;
}
