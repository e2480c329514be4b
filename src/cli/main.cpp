/*
 * Runs one subcommand picked by the first command-line argument and returns its result as the
 * process exit code. The runner gets the arguments that follow the name. Help and version requests
 * are answered here. A missing or unknown name gives a usage error. Exceptions a runner lets
 * escape are turned into a failure exit through Cli::fail with the exception's text.
 */
#include "cli/application.h"
#include "cli/cliarguments.h"
#include "cli/convertcommand.h"
#include "cli/databasesetupcommand.h"
#include "cli/downloadcommand.h"
#include "cli/flushcommand.h"
#include "cli/infocommand.h"
#include "cli/logcommand.h"
#include "cli/sheetcommand.h"
#include "common/kelvoraerror.h"

#include <QCoreApplication>

#include <array>

namespace {

// One row per subcommand: the name matched against the first argument, the summary shown in the
// help, and the runner that takes the arguments after the name.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// The help lists the commands in this order, and the lookup searches them in this order. Names are
// compared exactly, so a duplicate name would only ever reach its first row.
const std::array<Command, 7> Commands{{
    {"info", "print the thermometer's settings", runInfo},
    {"download", "download the thermometer's stored records to .klg, .csv, .xls or .xlsx", runDownload},
    {"log", "measure live and print each reading", runLog},
    {"convert", "convert a log file to .klg, .csv, .xls or .xlsx", runConvert},
    {"sheet", "print the data sheet of a log file to PDF", runSheet},
    {"flush", "send the readings queued for a database server", runFlush},
    {"database-setup", "make or upgrade the central database's tables (as their owner)", runDatabaseSetup},
}};

QString programHelp()
{
    QString text = QStringLiteral("Usage: %1 COMMAND [options]\n\n"
                                  "The command-line companion of the Kelvora data logger.\n\nCommands:\n")
                       .arg(QLatin1String(Cli::ProgramName));
    // Names are padded to 16 columns so that the summaries line up. A name of 16 or more
    // characters is not cut and pushes its summary to the right.
    for (const Command &command : Commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(16), QLatin1String(command.summary));
    text += QStringLiteral("\nRun '%1 COMMAND --help' for the options of a command.\n")
                .arg(QLatin1String(Cli::ProgramName));
    return text;
}

int programUsageError(const QString &text)
{
    Cli::printError(
        text +
        QStringLiteral("\nTry '%1 --help' for more information.").arg(QLatin1String(Cli::ProgramName)));
    return Cli::UsageError;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = Cli::makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(Cli::ProgramName));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELVORA_VERSION));

    // mid(1) drops the program path: "prog download -x" gives ["download", "-x"], and the runner
    // then gets ["-x"].
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return programUsageError(QStringLiteral("no command given"));
    const QString &name = arguments.constFirst();
    // Only the first argument is checked, so "prog info --help" reaches the info command.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        Cli::printOut(programHelp());
        return Cli::Success;
    }
    if (name == QLatin1String("--version")) {
        Cli::printOut(QStringLiteral("%1 %2\n").arg(QLatin1String(Cli::ProgramName),
                                                    QCoreApplication::applicationVersion()));
        return Cli::Success;
    }
    for (const Command &command : Commands) {
        if (name != QLatin1String(command.name))
            continue;
        // Failures that a command does not handle itself end it with their text.
        try {
            return command.run(arguments.mid(1));
        } catch (const KelvoraError &e) {
            // KelvoraError is caught before std::exception so that its own text is used. Other
            // exceptions give what() decoded as local 8-bit text.
            return Cli::fail(e.text());
        } catch (const std::exception &e) {
            return Cli::fail(QString::fromLocal8Bit(e.what()));
        }
    }
    // Reached only when no row of the table matched the name.
    return programUsageError(QStringLiteral("unknown command '%1'").arg(name));
}
