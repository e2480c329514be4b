/*
 * Turns per-file figures into table text. titles() builds the header with the unit and the rounded
 * limits, and cells() builds one row matching those titles column for column. duration() formats
 * the elapsed time, and tabSeparated() joins lines for the clipboard.
 */
#include "analysis/logic/filestatisticstext.h"

#include "store/decimalformat.h"

#include <cmath>

namespace FileStatisticsText {

QStringList titles(bool celsius, const AlarmLimits &limits)
{
    // A degree sign followed by C or F, shared by the four temperature titles and both limit
    // titles.
    const QString unit = QChar(0x00B0) + QLatin1String(celsius ? "C" : "F");
    const auto withUnit = [&unit](const char *title) {
        return QStringLiteral("%1 (%2)").arg(QLatin1String(title), unit);
    };
    return {QStringLiteral("File"),
            QStringLiteral("Readings"),
            QStringLiteral("First"),
            QStringLiteral("Last"),
            QStringLiteral("Duration"),
            withUnit("Minimum"),
            withUnit("Maximum"),
            withUnit("Average"),
            withUnit("Std. deviation"),
            QStringLiteral("Above %1 %2").arg(formatOneDecimal(limits.high), unit),
            QStringLiteral("Below %1 %2").arg(formatOneDecimal(limits.low), unit)};
}

QStringList cells(const QString &fileName, const FileStatistics &figures)
{
    const ReadingAccumulator &v = figures.values;
    const QString count = QString::number(v.count());
    // An empty file still fills all eleven columns, so its row lines up under the titles; the
    // limit counts read 0 rather than empty.
    if (v.count() == 0)
        return {fileName, count, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("0")};
    const double deviation = v.sampleStandardDeviation();
    return {fileName,
            count,
            figures.firstDate + QLatin1Char(' ') + figures.firstTime,
            figures.lastDate + QLatin1Char(' ') + figures.lastTime,
            duration(figures.durationSeconds),
            formatOneDecimal(v.minimum()),
            formatOneDecimal(v.maximum()),
            formatOneDecimal(v.mean()),
            std::isnan(deviation) ? QString() : formatOneDecimal(deviation),
            QString::number(figures.aboveHigh),
            QString::number(figures.belowLow)};
}

QString duration(double seconds)
{
    // Written this way so that NaN, which fails every comparison, returns empty just as a negative
    // does.
    if (!(seconds >= 0))
        return {};
    // Fractions are dropped and hours do not wrap at 24: 176401 seconds gives 49:00:01.
    const qint64 whole = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString tabSeparated(const QList<QStringList> &lines)
{
    QString out;
    for (const QStringList &line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            // A file name may hold a tab or a line break: it must not split
            // its line or cell.
            QString cell = line.at(i);
            // Other_Control covers tab, carriage return and line feed, so a name holding a tab
            // stays one cell.
            for (QChar &c : cell)
                if (c.category() == QChar::Other_Control)
                    c = QLatin1Char(' ');
            out += cell;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace FileStatisticsText
