#pragma once

#include "remote/databaseurl.h"
#include "remote/outbox.h"
#include "remote/remoteforwarder.h"
#include "store/alarmentry.h"
#include "store/measurerecord.h"

#include <QCommandLineOption>
#include <QDateTime>
#include <QUuid>

#include <memory>
#include <optional>

namespace Cli {
class CommandLine;
}

// A command's readings on their way to the central database (--database URL
// --station NAME): each is added to the local queue and sent from there by a
// forwarder, which the notes on stderr follow. Nothing here ever stops the
// command's own work: a server that is away or refuses, or a queue that
// cannot take an entry, is said on stderr and counted in the exit code.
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

    // command: the command's name, for the notes on stderr. runId: the
    // run's id; a live run has a random one, a download one made from what
    // it downloaded. The run starts now; open alarm entries that an earlier
    // run of the station left are closed.
    RemoteStation(const QString &command, const Target &target, QObject *receiver,
                  const QUuid &runId = QUuid::createUuid());
    ~RemoteStation();

    // The reading a row holds: its number, value, unit and emissivity,
    // taken at takenAt (none for a downloaded record).
    static RemoteReading readingOf(const MeasureRecord &row, RemoteReading::Source source,
                                   const QDateTime &takenAt);

    // The alarm log entry as the alarms table takes it.
    static RemoteAlarm alarmOf(const AlarmEntry &entry);

    // Queues the reading of this run and has it sent; the station and run
    // are filled in here.
    void add(RemoteReading reading);
    // An alarm log entry of this run opened, grew or closed: it is queued
    // when it opens and when it closes, and its latest state is kept until
    // it closes.
    void alarmChanged(RemoteAlarm alarm);
    // A last try to send what is queued, for a few seconds; says on stderr
    // what is left. False when entries stay queued because the server
    // refused them, or were rejected, or could not be queued.
    bool finish();

private:
    // The queue, opened when first needed; null while it cannot be opened
    // (said once).
    Outbox *outbox();
    template <typename T>
    void queue(T item);
    void closeEarlierOpenAlarms();
    void noteOtherServers();
    void note(const QString &text) const;

    const QString m_command;
    const Target m_target;
    const QString m_server;
    const QUuid m_runId;
    const QDateTime m_runStart;
    const QString m_queuePath;
    std::unique_ptr<Outbox> m_outbox;
    bool m_queueFailureTold = false;
    std::unique_ptr<RemoteForwarder> m_forwarder;
    qint64 m_missing = 0; // entries the queue could not take
    bool m_finished = false;
    bool m_complete = true;
};
