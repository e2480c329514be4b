#pragma once

#include <QDateTime>
#include <QString>

// One excursion of a live run beyond a PC-side alarm limit: a run of
// consecutive readings above the high limit or below the low one. Values are
// in the unit named by unit ("C" or "F").
struct AlarmEntry {
    enum class Limit { High, Low };

    Limit limit = Limit::High;
    double limitValue = 0.0;
    // The highest reading above a high limit, the lowest below a low one.
    double peak = 0.0;
    QString unit;
    // The first reading beyond the limit, the latest one beyond it, and the
    // first one back within it; end is invalid while the entry is open.
    QDateTime start;
    QDateTime last;
    QDateTime end;
    int readings = 0;

    bool isOpen() const { return !end.isValid(); }
    // Whole seconds from start to end, or to the latest reading while open.
    qint64 durationSeconds() const { return start.secsTo(isOpen() ? last : end); }
};

// "high" or "low", as files and the database name a limit.
inline QString limitName(AlarmEntry::Limit limit)
{
    return limit == AlarmEntry::Limit::High ? QStringLiteral("high") : QStringLiteral("low");
}
