#include "cli/flushcommand.h"

#include "cli/cliarguments.h"
#include "cli/remotestation.h"
#include "remote/queuesender.h"

#include <QDir>

int runFlush(const QStringList &arguments)
{
    Cli::CommandLine line(
        QStringLiteral("flush"),
        QStringLiteral("Sends the readings left in this computer's queue (after a run that\n"
                       "ended while the database server was away) to the server at URL."));
    const QCommandLineOption database = RemoteStation::databaseOption();
    const QCommandLineOption station(QStringLiteral("station"),
                                     QStringLiteral("Send only the readings of this station."),
                                     QStringLiteral("NAME"));
    line.addOption(database);
    line.addOption(station);
    if (const std::optional<int> done = line.parse(arguments))
        return *done;
    if (!line.isSet(database))
        return line.usageError(QStringLiteral("no database given (--database URL)"));
    QString error;
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(line.value(database), &error);
    if (!url)
        return line.usageError(error);

    Outbox outbox(Outbox::defaultPath());
    ServerLink link(*url);
    const QString server = url->text();
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server, line.value(station));
    const qint64 left = outbox.pending(server, line.value(station));
    if (result.state == ServerLink::State::Refused)
        return Cli::fail(QStringLiteral("The database server at %1 refused the connection: %2")
                             .arg(server, link.errorText()));
    if (!result.finished)
        return Cli::fail(QStringLiteral("The database server at %1 cannot be reached (%2); %3 readings stay "
                                        "queued in %4")
                             .arg(server, link.errorText(), QString::number(left),
                                  QDir::toNativeSeparators(outbox.path())));
    Cli::printError(
        QStringLiteral("%1 queued readings sent to %2").arg(QString::number(result.sent), server));
    return Cli::Success;
}
