#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A reading on its way to the central database: the station that took it,
// the run it belongs to and the reading as measured. A run is named by an id
// of its own, never by its start: two runs may start at the same moment on
// a clock that was reset.
struct RemoteReading {
    enum class Source { Live, Download };

    QString station;
    QUuid runId;
    QDateTime runStart;
    Source source = Source::Live;
    qint64 recno = 0; // 1 for the run's first reading
    // When the reading was taken; invalid for a downloaded record, since
    // the thermometer stores no time.
    QDateTime takenAt;
    double value = 0.0;
    QString unit; // "C" or "F"
    double emissivity = 0.0;
};

// An alarm on its way to the central database: one stretch of readings
// beyond a limit of a run, with its first moment, its latest reading beyond
// the limit, its end (invalid while it is still open), how many readings it
// spans and the farthest value beyond the limit.
struct RemoteAlarm {
    enum class Kind { High, Low };

    QString station;
    QUuid runId;
    QDateTime runStart;
    Kind kind = Kind::High;
    double limit = 0.0;
    QString unit; // "C" or "F"
    QDateTime start;
    QDateTime last;
    QDateTime end;
    int readings = 0;
    double peak = 0.0;

    bool isOpen() const { return !end.isValid(); }
};

namespace RemoteText {
// The forms both the local queue and the server are given: a moment in UTC
// with milliseconds ("2026-12-11T14:05:03.250Z"), empty for no moment; the
// source and kind words.
QString moment(const QDateTime &at);
QDateTime momentFrom(const QString &text);
QString source(RemoteReading::Source source);
std::optional<RemoteReading::Source> sourceFrom(const QString &text);
QString kind(RemoteAlarm::Kind kind);
std::optional<RemoteAlarm::Kind> kindFrom(const QString &text);
// The run id that the schema of before run ids gave a run: the MD5 of
// "STATION|MILLISECONDS OF THE START SINCE THE EPOCH", read as a UUID; the
// server's upgrade gives its old rows the same, so that an old entry still
// queued lands on the row it may have made already.
QUuid legacyRunId(const QString &station, const QDateTime &runStart);
} // namespace RemoteText
