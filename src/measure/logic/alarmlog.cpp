/*
 * Turns each reading into updates of at most one open excursion record per limit, stored in tenths
 * of a degree Celsius; add hands the reading to follow for high, then low. entry and entries
 * convert records to AlarmEntry values in the chosen unit only when asked, and the two free
 * functions format those for the window.
 */
#include "measure/logic/alarmlog.h"

#include "measure/logic/readingtext.h"
#include "store/decimalformat.h"

#include <algorithm>

#include <cmath>

QVector<int> AlarmLog::add(const QDateTime &moment, qint32 tenthsCelsius, const SpokenReading::Alarm &alarm,
                           double lowLimit, double highLimit)
{
    // Whole seconds, as the rows are stamped and the files write times, so
    // a duration always reads as the difference of the times shown.
    const QDateTime second = moment.addMSecs(-moment.time().msec());
    QVector<int> changed;
    // High goes first, so a reading that jumps from above the high limit to below the low one
    // returns the closed high entry, say 2, before the new low one, 3.
    for (int position : {follow(AlarmEntry::Limit::High, alarm.high, second, tenthsCelsius, highLimit),
                         follow(AlarmEntry::Limit::Low, alarm.low, second, tenthsCelsius, lowLimit)})
        if (position >= 0)
            changed.append(position);
    return changed;
}

int AlarmLog::follow(AlarmEntry::Limit limit, bool beyond, const QDateTime &moment, qint32 tenthsCelsius,
                     double limitDegrees)
{
    // A reference, so opening or closing writes straight into m_open.
    int &open = m_open[limit == AlarmEntry::Limit::High ? 0 : 1];
    if (!beyond) {
        if (open < 0)
            return -1;
        const int closed = open;
        // The first reading back inside ends the entry; last keeps the final reading beyond.
        m_entries[closed].end = moment;
        open = -1;
        return closed;
    }
    if (open < 0) {
        open = int(m_entries.size());
        m_entries.append(
            {limit, qint32(std::lround(limitDegrees * 10)), tenthsCelsius, moment, moment, QDateTime(), 1});
        return open;
    }
    Excursion &e = m_entries[open];
    e.last = moment;
    ++e.readings;
    // The peak is the highest reading for High and the lowest for Low.
    e.peakTenths = limit == AlarmEntry::Limit::High ? std::max(e.peakTenths, tenthsCelsius)
                                                    : std::min(e.peakTenths, tenthsCelsius);
    return open;
}

AlarmEntry AlarmLog::entry(int position, bool celsius) const
{
    const Excursion &e = m_entries.at(position);
    // The limit and the peak read as the window shows a reading in the unit.
    const auto value = [celsius](qint32 tenths) {
        return ReadingText::valueText(tenths, celsius).toDouble();
    };
    AlarmEntry out;
    out.limit = e.limit;
    out.limitValue = value(e.limitTenths);
    out.peak = value(e.peakTenths);
    out.unit = ReadingText::unitLetter(celsius);
    out.start = e.start;
    out.last = e.last;
    out.end = e.end;
    out.readings = e.readings;
    return out;
}

QVector<AlarmEntry> AlarmLog::entries(bool celsius) const
{
    QVector<AlarmEntry> out;
    out.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        out.append(entry(i, celsius));
    return out;
}

void AlarmLog::clear()
{
    m_entries.clear();
    // Without the reset the next reading could extend a removed position.
    m_open[0] = m_open[1] = -1;
}

QString alarmEntryText(const AlarmEntry &e)
{
    const QString time = QStringLiteral("HH:mm:ss");
    return QStringLiteral("%1 %2 %3  %4 - %5  %6 s  %7  peak %8")
        .arg(e.limit == AlarmEntry::Limit::High ? QStringLiteral("High above") : QStringLiteral("Low below"),
             formatOneDecimal(e.limitValue), e.unit, e.start.toString(time),
             e.isOpen() ? QStringLiteral("open") : e.end.toString(time), QString::number(e.durationSeconds()),
             e.readings == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(e.readings),
             formatOneDecimal(e.peak));
}

QString excursionCountText(const QVector<AlarmEntry> &entries)
{
    const auto open =
        std::count_if(entries.begin(), entries.end(), [](const AlarmEntry &e) { return e.isOpen(); });
    const QString count = QString::number(entries.size());
    return open ? QStringLiteral("%1 (%2 open)").arg(count).arg(open) : count;
}
