/*
 * Takes record lines of a log file apart by column, turns them into LoadData rows, and writes each
 * row back out as a staging line. parseLogLine checks the value columns and the field count, reads
 * the unit letter and computes the value in both units. loadedRow then picks the current unit and
 * stamps the record number. appendStagingLine rebuilds the line from the original head and
 * emissivity columns, using the row's value, unit and record number.
 */
#include "store/logrecordparser.h"

#include "common/kelvoraerror.h"
#include "store/decimalformat.h"
#include "store/logfileformat.h"

#include <charconv>
#include <utility>

namespace {

// The text before the first comma of text, and the text after that comma
// (empty when there is none).
std::pair<QStringView, QStringView> splitAtComma(QStringView text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {text, QStringView()};
    return {text.left(comma), text.mid(comma + 1)};
}

// The buffer is grown by one byte per character up front so ASCII is written in place. At the
// first non-ASCII character, the bytes copied so far are dropped and the whole text is appended as
// UTF-8 instead.
void appendUtf8(QByteArray &out, QStringView text)
{
    // Most texts are ASCII, which is copied byte by byte.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *bytes = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out.resize(start);
            out += text.toUtf8();
            return;
        }
        bytes[i] = char(c);
    }
}

} // namespace

int parseLogTotal(QStringView line)
{
    // With no colon, indexOf gives -1 and mid(0) takes the whole line.
    const QStringView text = line.mid(line.indexOf(QLatin1Char(':')) + 1);
    bool ok = false;
    const int total = text.toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return total;
}

LogLine parseLogLine(QStringView line)
{
    const QStringView valueColumns = line.mid(LogFile::ValueColumn, LogFile::ValueWidth);
    bool ok = false;
    const double value = readDecimal(valueColumns.trimmed(), &ok);
    // A value longer than its columns pushes its comma on; read from the
    // columns alone it would come back cut ("18031.8" as 18031).
    const qsizetype valueEnd = LogFile::ValueColumn + LogFile::ValueWidth;
    const bool runsOn = line.size() > valueEnd && line.at(valueEnd) != QLatin1Char(',');
    if (!ok || runsOn)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(valueColumns));

    LogLine parsed;
    parsed.head = line.left(LogFile::HeadLength);
    const auto [date, afterDate] = splitAtComma(parsed.head);
    parsed.date = date.trimmed();
    parsed.time = splitAtComma(afterDate).first.trimmed();
    parsed.emsColumns = line.mid(LogFile::EmsColumn, LogFile::EmsWidth);
    // Anything but the writer's own unit letters would be read in the
    // wrong unit: a cut line "2026-12-11,10:00:02,  25" is no Fahrenheit.
    if (line.count(QLatin1Char(',')) != 4)
        throw LogRecordError(QStringLiteral("has %1 fields, not the five of a record (date, time, value, "
                                            "emissivity, unit)")
                                 .arg(line.count(QLatin1Char(',')) + 1));
    // After the check for four commas, the last comma always exists, and the text after it is the
    // fifth field; a blank around the letter makes it fail the test below.
    const QStringView unit = line.mid(line.lastIndexOf(QLatin1Char(',')) + 1);
    if (unit != QLatin1String("C") && unit != QLatin1String("F"))
        throw LogRecordError(QStringLiteral("has the unit '%1', not C or F").arg(unit));
    // The stored unit is taken as read and the other is derived: 25 C gives 77 F, and 100 F gives
    // 37.78, rounded to 37.8 C.
    if (unit == QLatin1String("C")) {
        parsed.celsius = value;
        parsed.fahrenheit = roundOneDecimal(value * 1.8 + 32);
    } else {
        parsed.fahrenheit = value;
        parsed.celsius = roundOneDecimal((value - 32) / 1.8);
    }
    return parsed;
}

MeasureRecord loadedRow(const LogLine &line, bool unitCelsius, qint64 recno, const QString &previousDate)
{
    MeasureRecord row;
    row.recno = recno;
    // An equal date reuses the previous row's QString, so runs of rows on one day share one
    // implicitly shared text.
    row.date = line.date == previousDate ? previousDate : line.date.toString();
    row.time = line.time.toString();
    row.ems = readDecimal(line.emsColumns.trimmed(), nullptr);
    row.meavalue = unitCelsius ? line.celsius : line.fahrenheit;
    row.unit = unitCelsius ? QStringLiteral("C") : QStringLiteral("F");
    return row;
}

void appendStagingLine(QByteArray &out, const LogLine &line, const MeasureRecord &row)
{
    appendUtf8(out, line.head);
    // The value is padded with blanks to the width of its columns but never cut, so a longer value
    // pushes the following commas on.
    const qsizetype valueStart = out.size();
    appendShortest(out, row.meavalue);
    const qsizetype valueLength = out.size() - valueStart;
    if (valueLength < LogFile::ValueWidth)
        out.append(LogFile::ValueWidth - valueLength, ' ');
    out.append(',');
    appendUtf8(out, line.emsColumns);
    out.append(',');
    appendUtf8(out, row.unit);
    out.append(',');
    // 24 chars hold any qint64 (at most 20 with its sign); ptr minus the start is the digit count.
    char recno[24];
    out.append(recno, std::to_chars(recno, recno + sizeof recno, row.recno).ptr - recno);
}
