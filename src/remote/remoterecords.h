#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A reading on its way to the central database: the station that took it,
// the run it belongs to (named by the run's start) and the reading as
// measured.
struct RemoteReading {
    enum class Source { Live, Download };

    QString station;
    QDateTime runStart;
    Source source = Source::Live;
    qint64 recno = 0; // 1 for the run's first reading
    QDateTime takenAt;
    double value = 0.0;
    QString unit; // "C" or "F"
    double emissivity = 0.0;
};

// An alarm on its way to the central database: one stretch of readings
// beyond a limit of a run, with its first and last moment, how many readings
// it spans and the farthest value beyond the limit.
struct RemoteAlarm {
    enum class Kind { High, Low };

    QString station;
    QDateTime runStart;
    Kind kind = Kind::High;
    double limit = 0.0;
    QString unit; // "C" or "F"
    QDateTime start;
    QDateTime end;
    int readings = 0;
    double peak = 0.0;
};

namespace RemoteText {
// The forms both the local queue and the server are given: a moment in UTC
// with milliseconds ("2026-12-11T14:05:03.250Z"), the source and kind words.
QString moment(const QDateTime &at);
QDateTime momentFrom(const QString &text);
QString source(RemoteReading::Source source);
std::optional<RemoteReading::Source> sourceFrom(const QString &text);
QString kind(RemoteAlarm::Kind kind);
std::optional<RemoteAlarm::Kind> kindFrom(const QString &text);
} // namespace RemoteText
