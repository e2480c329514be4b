/*
 * Turns a row's fixed-width date and time texts into seconds on one scale without going through
 * QDateTime. The layout is checked by length and separator positions, then each digit group is
 * read by digitsAt(). Any malformed part gives NaN.
 */
#include "store/rowseconds.h"

#include <QDate>

#include <limits>

namespace {

// The number of the digits at text[from, from + count); -1 when one is no digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        // Indexing needs no bounds check: rowSeconds() has already fixed both lengths.
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

double rowSeconds(QStringView date, QStringView time)
{
    constexpr double invalid = std::numeric_limits<double>::quiet_NaN();
    if (date.size() != 10 || date[4] != QLatin1Char('-') || date[7] != QLatin1Char('-') || time.size() != 8 ||
        time[2] != QLatin1Char(':') || time[5] != QLatin1Char(':'))
        return invalid;
    // A non-digit gives -1, which makes the month or day invalid for QDate or fails the range
    // checks below.
    const QDate day(digitsAt(date, 0, 4), digitsAt(date, 5, 2), digitsAt(date, 8, 2));
    const int hours = digitsAt(time, 0, 2);
    const int minutes = digitsAt(time, 3, 2);
    const int seconds = digitsAt(time, 6, 2);
    if (!day.isValid() || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
        seconds > 59)
        return invalid;
    // Whole days times 86,400 plus the time of day: 23:59:58 on one day and 00:00:00 on the next
    // differ by 2 seconds, because the day number rises by one.
    return double(day.toJulianDay()) * 86400.0 + hours * 3600 + minutes * 60 + seconds;
}
