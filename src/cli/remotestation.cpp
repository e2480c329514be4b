/*
 * Carries a command's readings and alarm entries to a PostgreSQL server through a local on-disk
 * queue (Outbox), from which a RemoteForwarder sends them. Static helpers turn the --database and
 * --station options into a Target and convert stored rows into RemoteReading and RemoteAlarm
 * values. An instance stamps each item with the station, run id and run start, adds it to the
 * queue under the server key and wakes the forwarder. The queue is opened lazily, and its failures
 * are noted on stderr and counted rather than thrown. Construction first closes open alarms that
 * earlier runs left; finish, which the destructor also calls, sends what is left and reports it.
 */
#include "cli/remotestation.h"

#include "cli/cliarguments.h"
#include "common/kelvoraerror.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Station names: what a person types for an oven, bounded.
constexpr int MaxStationLength = 64;
// A write to the queue waits this long for another process's, so that a
// locked queue file never holds up the readings for long.
constexpr int QueueBusyTimeoutMs = 250;
// The last try to send at the end of a run.
constexpr int FinalSendMs = 5000;

// 1 gives "1 entry"; 0 and 3 give "0 entries" and "3 entries".
QString entries(qint64 count)
{
    return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

} // namespace

QCommandLineOption RemoteStation::databaseOption()
{
    return QCommandLineOption(QStringLiteral("database"),
                              QStringLiteral("Also send every reading to the PostgreSQL server at URL "
                                             "(postgresql://user@host:port/database); the password comes "
                                             "from PGPASSWORD or ~/.pgpass."),
                              QStringLiteral("URL"));
}

QCommandLineOption RemoteStation::stationOption()
{
    return QCommandLineOption(QStringLiteral("station"),
                              QStringLiteral("Name of this station in the database (with --database)."),
                              QStringLiteral("NAME"));
}

std::optional<int> RemoteStation::readOptions(const Cli::CommandLine &line, std::optional<Target> &target)
{
    const QCommandLineOption database = databaseOption();
    const QCommandLineOption station = stationOption();
    if (!line.isSet(database)) {
        if (line.isSet(station))
            return line.usageError(QStringLiteral("--station needs --database URL"));
        return std::nullopt;
    }
    QString error;
    // The URL is parsed before the station is checked, so a bad URL is reported even when
    // --station is missing too.
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(line.value(database), &error);
    if (!url)
        return line.usageError(error);
    if (!line.isSet(station))
        return line.usageError(QStringLiteral("no station name given (--station NAME)"));
    // The first character must be a word character, '.' or '-'; later ones may also be spaces.
    // With Unicode properties, \w covers letters and digits of any script plus '_'. An empty name
    // fails the pattern. The trimmed() test rejects a trailing space: "Oven 2" passes, "Oven 2 "
    // fails.
    static const QRegularExpression form(QStringLiteral("^[\\w.-][\\w .-]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString name = line.value(station);
    if (name.size() > MaxStationLength || !form.match(name).hasMatch() || name.trimmed() != name)
        return line.usageError(
            QStringLiteral("the station name must be 1 to %1 letters, digits, spaces, '.', "
                           "'-' or '_', not '%2'")
                .arg(MaxStationLength)
                .arg(name));
    // target is set only here, so every error return leaves it as the caller passed it.
    target = Target{*url, name};
    return std::nullopt;
}

RemoteReading RemoteStation::readingOf(const MeasureRecord &row, RemoteReading::Source source,
                                       const QDateTime &takenAt)
{
    RemoteReading r;
    r.source = source;
    r.recno = row.recno;
    r.takenAt = takenAt;
    r.value = row.meavalue;
    r.unit = row.unit;
    r.emissivity = row.ems;
    return r;
}

RemoteAlarm RemoteStation::alarmOf(const AlarmEntry &entry)
{
    RemoteAlarm alarm;
    // Every limit other than High maps to Low.
    alarm.kind = entry.limit == AlarmEntry::Limit::High ? RemoteAlarm::Kind::High : RemoteAlarm::Kind::Low;
    alarm.limit = entry.limitValue;
    alarm.unit = entry.unit;
    alarm.start = entry.start;
    alarm.last = entry.last;
    alarm.end = entry.end;
    alarm.readings = entry.readings;
    alarm.peak = entry.peak;
    return alarm;
}

// m_server is the key that splits the queue by server. The URL text appears only in the messages.
RemoteStation::RemoteStation(const QString &command, const Target &target, QObject *receiver,
                             const QUuid &runId)
    : m_command(command), m_target(target), m_server(target.url.serverKey()), m_runId(runId),
      m_runStart(QDateTime::currentDateTime()), m_queuePath(Outbox::defaultPath())
{
    // Both calls run before m_forwarder exists. They therefore add to the box directly and never
    // go through queue(), which wakes the forwarder.
    closeEarlierOpenAlarms();
    noteOtherServers();
    // The notes may arrive after this object is gone: they hold copies.
    const QString prefix = command + QStringLiteral(": ");
    const QString server = target.url.text();
    const QString queue = QDir::toNativeSeparators(m_queuePath);
    RemoteForwarder::Events events;
    // A negative queued count is shown as "0 entries".
    events.outage = [prefix, server, queue](const ServerFailure &why, qint64 queued) {
        Cli::printError(prefix + QStringLiteral("the database server at %1 cannot be reached or is busy (%2); %3 "
                                                "queued in %4 and sent when it is back")
                                     .arg(server, why.describe(), entries(std::max<qint64>(queued, 0)), queue));
    };
    events.refused = [prefix, server, queue](const ServerFailure &why, qint64 queued) {
        Cli::printError(prefix + QStringLiteral("the database server at %1 refuses this station (%2): %3. The run "
                                                "goes on; %4 queued in %5 until then")
                                     .arg(server, why.describe(), why.whatToDo(),
                                          entries(std::max<qint64>(queued, 0)), queue));
    };
    events.back = [prefix, server](qint64 sent) {
        Cli::printError(prefix + QStringLiteral("the database server at %1 is back; %2 queued readings sent")
                                     .arg(server, QString::number(sent)));
    };
    events.rejected = [prefix, server, queue](qint64 count, const ServerFailure &why) {
        // A rejection without a failure means the server already holds these entries with other
        // values.
        const QString reason = why.failed() ? why.describe()
                                            : QStringLiteral("it holds them already with other values");
        Cli::printError(prefix + QStringLiteral("the database server at %1 refused %2 (%3); they are kept apart in "
                                                "%4: 'kelvora-cli flush --list-rejected' lists them")
                                     .arg(server, entries(count), reason, queue));
    };
    // Built last: the event callbacks were copied into events above.
    m_forwarder = std::make_unique<RemoteForwarder>(target.url, target.station, m_queuePath, receiver, events);
}

RemoteStation::~RemoteStation()
{
    finish();
}

void RemoteStation::add(RemoteReading reading)
{
    // The station and run fields of the reading passed in are overwritten.
    reading.station = m_target.station;
    reading.runId = m_runId;
    reading.runStart = m_runStart;
    queue(reading);
}

void RemoteStation::alarmChanged(RemoteAlarm alarm)
{
    alarm.station = m_target.station;
    alarm.runId = m_runId;
    alarm.runStart = m_runStart;
    if (Outbox *box = outbox()) {
        try {
            // The open entry's latest state is kept in the queue so that a later run can close it.
            // A failure here is noted but does not stop the entry from being queued below.
            if (alarm.isOpen())
                box->keepOpenAlarm(m_server, alarm);
            else
                box->forgetOpenAlarm(m_server, alarm);
        } catch (const KelvoraError &e) {
            note(e.text());
        }
    }
    // An entry is queued when it opens (its first reading) and when it closes; growth in between
    // only updates the kept state. Readings 1, 2, 3 and then a close queue it twice.
    if (!alarm.isOpen() || alarm.readings == 1)
        queue(alarm);
}

Outbox *RemoteStation::outbox()
{
    if (!m_outbox) {
        // While opening fails, each call tries again, but only the first failure is noted.
        try {
            m_outbox = std::make_unique<Outbox>(m_queuePath, QueueBusyTimeoutMs);
        } catch (const KelvoraError &e) {
            if (!m_queueFailureTold)
                note(e.text());
            m_queueFailureTold = true;
        }
    }
    return m_outbox.get();
}

// A queue that cannot take an entry leaves the run as it is: the reading
// is on stdout and in the file; the count goes into the exit code.
template <typename T>
void RemoteStation::queue(T item)
{
    Outbox *box = outbox();
    try {
        if (box)
            box->add(m_server, item);
    } catch (const KelvoraError &e) {
        // A failed add is treated like a missing queue, so the item is counted in m_missing.
        box = nullptr;
        if (!m_queueFailureTold)
            note(e.text());
        m_queueFailureTold = true;
    }
    if (!box) {
        // Every lost item is counted, but the note is printed only for the first.
        if (m_missing++ == 0)
            note(QStringLiteral("the queue cannot take entries: the readings still go to stdout and to the file, "
                                "but not to the database server"));
        return;
    }
    m_forwarder->wake();
}

// A run that ended or was killed with an alarm entry open left it open on
// the server: it ended at its latest reading beyond the limit, as far as
// anybody knows.
void RemoteStation::closeEarlierOpenAlarms()
{
    Outbox *box = outbox();
    if (!box)
        return;
    try {
        // Iterates by value because end is changed. If add throws, forgetOpenAlarm is skipped, so
        // the entry stays kept and the next run tries it again.
        for (RemoteAlarm alarm : box->openAlarms(m_server, m_target.station)) {
            if (alarm.runId == m_runId)
                continue;
            alarm.end = alarm.last;
            box->add(m_server, alarm);
            box->forgetOpenAlarm(m_server, alarm);
        }
    } catch (const KelvoraError &e) {
        note(e.text());
    }
}

void RemoteStation::noteOtherServers()
{
    Outbox *box = outbox();
    if (!box)
        return;
    try {
        for (const auto &[server, count] : box->otherServers(m_server))
            note(QStringLiteral("the queue %1 also holds %2 for %3 (another server, or another name of this "
                                "one): 'kelvora-cli flush --database URL' with that server's URL sends them")
                     .arg(QDir::toNativeSeparators(m_queuePath), entries(count), server));
    } catch (const KelvoraError &e) {
        note(e.text());
    }
}

bool RemoteStation::finish()
{
    // Repeated calls, including the one from the destructor, return the first result.
    if (m_finished)
        return m_complete;
    m_finished = true;
    // Entries still open go as they stand; the next run closes them.
    try {
        if (Outbox *box = outbox())
            for (const RemoteAlarm &alarm : box->openAlarms(m_server, m_target.station))
                if (alarm.runId == m_runId)
                    queue(alarm);
    } catch (const KelvoraError &e) {
        note(e.text());
    }
    const RemoteForwarder::Finish end = m_forwarder->finish(FinalSendMs);
    const QString queue = QDir::toNativeSeparators(m_queuePath);
    const bool refused = end.reason.kind == ServerFailure::Kind::Refusal && end.left != 0;
    if (end.left != 0) {
        // A negative left means the count is unknown.
        const QString left = end.left < 0 ? QStringLiteral("Some entries") : entries(end.left);
        QString why;
        // Checked in this order: refusal, then timeout, then any other failure; 5000 ms shows as 5
        // s.
        if (refused)
            why = QStringLiteral(" because the database server refuses them (%1): %2.")
                      .arg(end.reason.describe(), end.reason.whatToDo());
        else if (end.timedOut)
            why = QStringLiteral(": the database server did not take them within %1 s.").arg(FinalSendMs / 1000);
        else
            why = QStringLiteral(": the database server did not take them (%1).").arg(end.reason.describe());
        note(QStringLiteral("%1 of station %2 stay queued in %3%4 The next run or 'kelvora-cli flush --database "
                            "%5' sends them")
                 .arg(left, m_target.station, queue, why, m_target.url.text()));
    }
    if (end.rejected > 0)
        note(QStringLiteral("the database server refused %1 of this run; they are kept apart in %2: 'kelvora-cli "
                            "flush --list-rejected' lists them")
                 .arg(entries(end.rejected), queue));
    if (m_missing > 0)
        note(QStringLiteral("%1 could not be queued and will not reach the database server")
                 .arg(entries(m_missing)));
    // Entries left queued by a timeout or an outage still count as complete. Only a refusal, a
    // rejection or an item the queue could not take makes the result false.
    m_complete = !refused && end.rejected == 0 && m_missing == 0;
    return m_complete;
}

void RemoteStation::note(const QString &text) const
{
    Cli::printError(m_command + QStringLiteral(": ") + text);
}
