#pragma once

#include "measure/logic/spokenreading.h"
#include "store/alarmentry.h"

#include <QDateTime>
#include <QVector>

// The alarm log of a live run: turns the stream of readings into one entry
// per excursion beyond a PC-side limit. The high and the low limit are
// followed apart, so that a reading that goes from above the high limit
// straight to below the low one closes one entry and opens the other, and a
// low limit above the high one can hold both open. Readings and limits are
// kept in tenths of a degree Celsius, so entries shown in either unit are
// converted from the values received, never from a converted value.
class AlarmLog {
public:
    // One reading at moment (taken to the whole second): alarm tells which limits it lies beyond (as
    // the alarm sound decides), lowLimit and highLimit are those limits in
    // degrees Celsius. Returns the positions of the entries it opened,
    // extended or closed.
    QVector<int> add(const QDateTime &moment, qint32 tenthsCelsius, const SpokenReading::Alarm &alarm,
                     double lowLimit, double highLimit);

    // Every entry in the order they opened, values in the given unit.
    QVector<AlarmEntry> entries(bool celsius) const;
    AlarmEntry entry(int position, bool celsius) const;
    int size() const { return int(m_entries.size()); }

    // Clear: a new series starts without entries.
    void clear();

private:
    struct Excursion {
        AlarmEntry::Limit limit;
        qint32 limitTenths;
        qint32 peakTenths;
        QDateTime start;
        QDateTime last;
        QDateTime end;
        int readings;
    };
    // Follows one limit; returns the position changed, or -1.
    int follow(AlarmEntry::Limit limit, bool beyond, const QDateTime &moment, qint32 tenthsCelsius,
               double limitDegrees);

    QVector<Excursion> m_entries;
    // Position of the open entry per limit (High, Low), -1 when none.
    int m_open[2] = {-1, -1};
};

// An entry as the measurement window lists it:
// "High above 30.0 C  10:00:01 - 10:00:05  4 s  3 readings  peak 33.5",
// with "open" in place of the end time while the entry runs.
QString alarmEntryText(const AlarmEntry &entry);

// The excursion count beside the statistics: "2", or "2 (1 open)".
QString excursionCountText(const QVector<AlarmEntry> &entries);
