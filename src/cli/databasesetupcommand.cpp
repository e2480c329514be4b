/*
 * Runs the database-setup command. It checks --database and --role, opens a link to the server,
 * and then does its work inside one transaction that holds an advisory lock: it reads which table
 * layout is there and runs the create or upgrade statements ServerSchema gives for that layout.
 * COMMIT is reached only after every statement has succeeded, so a layout is committed whole or
 * not at all. Only after the commit does it report on stderr and print the role's GRANTs on
 * stdout.
 */
#include "cli/databasesetupcommand.h"

#include "cli/cliarguments.h"
#include "cli/remotestation.h"
#include "remote/serverlink.h"
#include "remote/serverschema.h"

#include <QSqlQuery>

namespace {

// Taken while the tables are made, so that two set-ups at once do not trip
// over each other.
constexpr int SetupLockKey = 0x6b656c76;

// The layout the database holds now: 0 none, 1 the tables of before run
// ids, else the version its table names; -1 when it cannot be read.
int currentVersion(ServerLink &link)
{
    // One query checks both tables. to_regclass yields NULL for a missing table, so each column is
    // true only when that table exists. A failed query, or one with no row, means the layout
    // cannot be read (-1).
    QSqlQuery q(link.database());
    if (!q.exec(QStringLiteral("SELECT to_regclass('kelvora_schema') IS NOT NULL, to_regclass('readings') IS NOT "
                               "NULL")) ||
        !q.next())
        return -1;
    // Without the schema table, the layout is either the earliest one (readings exists, so 1) or
    // nothing at all (0).
    if (!q.value(0).toBool())
        return q.value(1).toBool() ? 1 : 0;
    // The version is read only once the schema table is known to exist. max(version) takes its
    // newest row.
    QSqlQuery v(link.database());
    if (!v.exec(QStringLiteral("SELECT max(version) FROM kelvora_schema")) || !v.next())
        return -1;
    return v.value(0).toInt();
}

} // namespace

int runDatabaseSetup(const QStringList &arguments)
{
    Cli::CommandLine line(
        QStringLiteral("database-setup"),
        QStringLiteral("Makes the tables of the central database at URL, or upgrades tables an\n"
                       "older kelvora-cli made, keeping every row. Run it once, as the database's owner,\n"
                       "before the first station sends; stations never change the tables. It prints on\n"
                       "stdout the GRANTs that a station's role needs: INSERT and SELECT on the tables\n"
                       "and UPDATE of an alarm's end, nothing more."));
    const QCommandLineOption database = RemoteStation::databaseOption();
    const QCommandLineOption role(QStringLiteral("role"),
                                  QStringLiteral("The stations' role that the printed GRANTs name (default: "
                                                 "station)."),
                                  QStringLiteral("NAME"), QStringLiteral("station"));
    line.addOption(database);
    line.addOption(role);
    // An exit code here means --help was printed or the arguments were wrong, and the command ends
    // with it.
    if (const std::optional<int> done = line.parse(arguments))
        return *done;
    if (!line.isSet(database))
        return line.usageError(QStringLiteral("no database given (--database URL)"));
    QString error;
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(line.value(database), &error);
    if (!url)
        return line.usageError(error);
    // --role defaults to "station", so this fires only for a value given explicitly as empty, such
    // as --role "".
    if (line.value(role).isEmpty())
        return line.usageError(QStringLiteral("the role name is empty"));

    ServerLink link(*url);
    // The failure is read before ROLLBACK so that the message names what made the step fail.
    const auto failed = [&](const QString &doing) {
        const ServerFailure why = link.failure();
        if (link.isOpen())
            link.exec(QStringLiteral("ROLLBACK"));
        return Cli::fail(QStringLiteral("The tables at %1 could not be %2 (%3)")
                             .arg(url->text(), doing, why.describe()));
    };
    if (link.open(false).failed())
        return Cli::fail(QStringLiteral("The database server at %1 cannot be used (%2)")
                             .arg(url->text(), link.failure().describe()));
    // The advisory lock is released at COMMIT or ROLLBACK. A second set-up started at the same
    // time waits here and then reads the version the first one left, so it finds the tables up to
    // date instead of making them twice.
    if (!link.exec(QStringLiteral("BEGIN")) ||
        !link.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SetupLockKey)))
        return failed(QStringLiteral("locked"));
    const int version = currentVersion(link);
    QStringList statements;
    QString done;
    // Example: version 1 gets the upgrade statements. A version equal to ServerSchema::Version
    // gets none, and its transaction commits empty.
    if (version == 0) {
        statements = ServerSchema::createStatements();
        done = QStringLiteral("made (version %1)").arg(ServerSchema::Version);
    } else if (version == 1) {
        statements = ServerSchema::upgradeFrom1Statements();
        done = QStringLiteral("upgraded from version 1 to %1; every row is kept").arg(ServerSchema::Version);
    } else if (version == ServerSchema::Version) {
        done = QStringLiteral("up to date (version %1)").arg(version);
    } else if (version > ServerSchema::Version) {
        return Cli::fail(QStringLiteral("The tables at %1 are of version %2, newer than this kelvora-cli knows (%3)")
                             .arg(url->text())
                             .arg(version)
                             .arg(ServerSchema::Version));
    } else {
        // This covers -1 (unreadable) and any version between 1 and ServerSchema::Version that has
        // no branch of its own.
        return failed(QStringLiteral("read"));
    }
    // The statements run in order. The first one that fails ends the command through failed, and
    // the ROLLBACK undoes the earlier ones too.
    for (const QString &statement : statements)
        if (!link.exec(statement))
            return failed(QStringLiteral("made"));
    if (!link.exec(QStringLiteral("COMMIT")))
        return failed(QStringLiteral("made"));
    Cli::printError(QStringLiteral("The tables at %1 are %2.").arg(url->text(), done));
    // Only SQL reaches stdout: a "--" comment line, then each GRANT ended by ";". The status line
    // went to stderr.
    Cli::printOut(QStringLiteral("-- The rights of the stations' role %1; it needs no more:\n").arg(line.value(role)));
    for (const QString &grant : ServerSchema::stationGrants(line.value(role)))
        Cli::printOut(grant + QStringLiteral(";\n"));
    return Cli::Success;
}
