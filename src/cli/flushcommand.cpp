/*
 * Runs the flush command against this computer's outbox at its default path. With --list-rejected
 * it prints the entries servers refused and sends nothing; without it, it sends the pending
 * entries for one server through QueueSender. Entries are grouped by a server key taken from the
 * URL, and entries queued under other keys are only announced, never sent. The outbox is opened
 * before --database is required, so listing works without a URL and then covers every server. The
 * exit code separates an unreachable server (1), a refused connection or refused entries (3), and
 * success (0).
 */
#include "cli/flushcommand.h"

#include "cli/cliarguments.h"
#include "cli/remotestation.h"
#include "remote/queuesender.h"

#include <QDir>

namespace {

// The rejected entries on stdout, one a line, tab-separated: when, server,
// station, SQLSTATE (empty when the server gave none), reason, the entry.
int listRejected(Outbox &outbox, const QString &server)
{
    // An empty server, passed when no --database is given, lists the rejected entries of every
    // server, as the command's help describes.
    const QVector<Outbox::Rejected> rejected = outbox.rejected(server);
    for (const Outbox::Rejected &r : rejected) {
        QStringList fields{RemoteText::moment(r.at), r.server, r.station, r.sqlState, r.reason, r.entry};
        // A tab inside a reason or entry becomes a space, so each line keeps its six tab-separated
        // columns.
        fields.replaceInStrings(QStringLiteral("\t"), QStringLiteral(" "));
        Cli::printOut(fields.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    // The count goes to stderr so that stdout holds only the rows. Listing succeeds even when
    // nothing was rejected.
    Cli::printError(QStringLiteral("%1 rejected entries in %2")
                        .arg(rejected.size())
                        .arg(QDir::toNativeSeparators(outbox.path())));
    return Cli::Success;
}

} // namespace

int runFlush(const QStringList &arguments)
{
    Cli::CommandLine line(
        QStringLiteral("flush"),
        QStringLiteral("Sends the readings left in this computer's queue (after a run that\n"
                       "ended while the database server was away) to the server at URL.\n"
                       "With --list-rejected, prints the entries the server refused for their values\n"
                       "instead (of every server unless --database is given), one a line:\n"
                       "TIME, SERVER, STATION, SQLSTATE, REASON and the entry, tab-separated.\n"
                       "Exit status 1: the server cannot be reached; 3: it refused the station or\n"
                       "some entries (stderr says why)."));
    const QCommandLineOption database = RemoteStation::databaseOption();
    const QCommandLineOption station(QStringLiteral("station"),
                                     QStringLiteral("Send only the readings of this station."),
                                     QStringLiteral("NAME"));
    const QCommandLineOption listRejectedOption(QStringLiteral("list-rejected"),
                                                QStringLiteral("Print the rejected entries and send nothing."));
    line.addOption(database);
    line.addOption(station);
    line.addOption(listRejectedOption);
    if (const std::optional<int> done = line.parse(arguments))
        return *done;
    std::optional<DatabaseUrl> url;
    if (line.isSet(database)) {
        QString error;
        url = DatabaseUrl::parse(line.value(database), &error);
        if (!url)
            return line.usageError(error);
    }
    Outbox outbox(Outbox::defaultPath());
    // Listing is checked before the URL is required, so --list-rejected needs no --database.
    if (line.isSet(listRejectedOption))
        return listRejected(outbox, url ? url->serverKey() : QString());
    if (!url)
        return line.usageError(QStringLiteral("no database given (--database URL)"));

    const QString server = url->serverKey();
    const QString queue = QDir::toNativeSeparators(outbox.path());
    // Each other key found in the queue is named together with its count of entries.
    for (const auto &[other, count] : outbox.otherServers(server))
        Cli::printError(QStringLiteral("the queue %1 also holds %2 entries for %3 (another server, or another name "
                                       "of this one): flush with that server's URL sends them")
                            .arg(queue)
                            .arg(count)
                            .arg(other));
    ServerLink link(*url);
    // An unset --station gives an empty value, which sends the readings of every station.
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server, line.value(station));
    // This is read after sending, so it counts what still waits for this server and station
    // filter.
    const qint64 left = outbox.pending(server, line.value(station));
    Cli::printError(QStringLiteral("%1 queued readings sent to %2").arg(QString::number(result.sent), url->text()));
    if (result.rejected > 0)
        Cli::printError(QStringLiteral("the server refused %1 entries (%2); they are kept apart in %3: 'kelvora-cli "
                                       "flush --list-rejected' lists them")
                            .arg(result.rejected)
                            .arg(result.rejection.describe(), queue));
    // A refusal is checked before the general failure. A refused connection ends with LeftQueued
    // (3), and any other failure ends with Failure (1).
    if (result.failure.kind == ServerFailure::Kind::Refusal) {
        Cli::printError(QStringLiteral("The database server at %1 refused the connection (%2): %3; %4 entries stay "
                                       "queued in %5")
                            .arg(url->text(), result.failure.describe(), result.failure.whatToDo())
                            .arg(left)
                            .arg(queue));
        return Cli::LeftQueued;
    }
    if (result.failure.failed())
        return Cli::fail(QStringLiteral("The database server at %1 cannot be reached (%2); %3 entries stay queued in "
                                        "%4")
                             .arg(url->text(), result.failure.describe(), QString::number(left), queue));
    // Refused entries alone still give 3, even when every other entry was sent.
    return result.rejected > 0 ? Cli::LeftQueued : Cli::Success;
}
