#pragma once

#include "remote/databaseurl.h"
#include "remote/outbox.h"
#include "remote/remoteforwarder.h"
#include "store/alarmentry.h"
#include "store/measurerecord.h"

#include <QCommandLineOption>
#include <QDateTime>

#include <memory>
#include <optional>

namespace Cli {
class CommandLine;
}

// A command's readings on their way to the central database (--database URL
// --station NAME): each is added to the local queue and sent from there by a
// forwarder, which the notes on stderr follow.
class RemoteStation {
public:
    struct Target {
        DatabaseUrl url;
        QString station;
    };

    static QCommandLineOption databaseOption();
    static QCommandLineOption stationOption();
    // The target the options name into target (none when --database is not
    // given). A bad URL, or a station missing or out of form, is a usage
    // error: returns its exit code then, else std::nullopt.
    static std::optional<int> readOptions(const Cli::CommandLine &line, std::optional<Target> &target);
    // Connects once before the work begins: a server that refuses the login
    // (or the tables) fails the command now rather than filling a queue it
    // will never take; returns Failure then, after saying why. A server that
    // cannot be reached is left to the forwarder.
    static std::optional<int> checkLogin(const DatabaseUrl &url);

    // command: the command's name, for the notes on stderr. The run starts now.
    RemoteStation(const QString &command, const Target &target, QObject *receiver);
    ~RemoteStation();

    // The reading a row holds: its number, value, unit and emissivity,
    // taken at takenAt, or at the row's own local date and time when that is
    // not given.
    static RemoteReading readingOf(const MeasureRecord &row, RemoteReading::Source source,
                                   const QDateTime &takenAt = QDateTime());

    // The closed alarm log entry as the alarms table takes it.
    static RemoteAlarm alarmOf(const AlarmEntry &entry);

    // Queues the reading or alarm of this run (in a transaction of its own)
    // and has it sent; the station and run start are filled in here.
    void add(RemoteReading reading);
    void add(RemoteAlarm alarm);
    // A last try to send what is queued; says on stderr what is left.
    void finish();

private:
    void note(const QString &text) const;

    const QString m_command;
    const Target m_target;
    const QDateTime m_runStart;
    Outbox m_outbox;
    std::unique_ptr<RemoteForwarder> m_forwarder;
    bool m_finished = false;
};
