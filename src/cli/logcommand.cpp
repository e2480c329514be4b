/*
 * Runs the log command. Every option is checked first and turned into LiveLog::Options, and the
 * output folder is tested, all before the thermometer's port is opened, so a mistake costs no
 * readings. The unit is read before the limits, because limits given in Fahrenheit are converted
 * to Celsius with it. After connecting through Workspace, it sets up an optional RemoteStation and
 * hands the run to LiveLog::exec, whose exit code it returns. The RemoteStation lives in this
 * function, so the pointer stored in the options stays valid for the whole run.
 */
#include "cli/logcommand.h"

#include "cli/cliarguments.h"
#include "cli/livelog.h"
#include "cli/remotestation.h"
#include "cli/workspace.h"
#include "store/decimalformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace {

// The sample-rate box holds four digits.
constexpr int MaxRate = 9999;

// "90", "90s", "5m" or "2h" in milliseconds; std::nullopt for anything else
// and for no time at all.
std::optional<qint64> parseDuration(const QString &text)
{
    // The pattern is one to nine digits, optional spaces, and an optional unit letter in either
    // case, applied to the trimmed text. Example: "5m" gives 300 s, which is 300000 ms. The
    // largest value, 999999999h, is about 3.6e15 ms, which fits in qint64.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})\\s*([smh]?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The match guarantees digits only, so toLongLong cannot fail here. No sign is accepted, so
    // count is never negative.
    const qint64 count = m.captured(1).toLongLong();
    const QString unit = m.captured(2).toLower();
    const qint64 seconds = unit == QLatin1String("h")   ? count * 3600
                           : unit == QLatin1String("m") ? count * 60
                                                        : count;
    // Only zero reaches this check, as in "0" or "0h", and it is refused.
    if (seconds <= 0)
        return std::nullopt;
    return seconds * 1000;
}

} // namespace

int runLog(const QStringList &arguments)
{
    Cli::CommandLine line(
        QStringLiteral("log"),
        QStringLiteral("Measures live, as the real-time measurement window does: asks the thermometer\n"
                       "for a reading every N seconds and prints each reading on stdout as it arrives,\n"
                       "one line TIMESTAMP,VALUE,UNIT,EMISSIVITY, for example\n"
                       "  2026-12-11T03:04:05,25.3,C,0.95\n"
                       "(local time in ISO 8601, the value with one decimal). Ctrl-C, SIGTERM or the\n"
                       "duration end the run. FILE, if given, is written at the end; a .klg file is\n"
                       "also rewritten during the run, every minute unless --save-every says otherwise.\n"
                       "With --high or --low, each run of readings beyond a limit is an alarm log entry,\n"
                       "printed on stderr when it ends; FILE gets the log beside it as NAME.alarms.csv.\n"
                       "With --database, each reading is also queued on this computer and sent to the\n"
                       "PostgreSQL server from there, so that none is lost while the server is away.\n"
                       "Exit status 3: the run is done, but readings stay queued because the server\n"
                       "refused them (stderr says why) or the queue could not take them."));
    const QCommandLineOption port = Cli::portOption();
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Seconds between two readings (1 to 9999)."),
                                  QStringLiteral("N"));
    const QCommandLineOption duration(QStringLiteral("duration"),
                                      QStringLiteral("End the run after T: seconds, or a number followed by "
                                                     "s, m or h (90, 90s, 5m, 2h). Default: until Ctrl-C."),
                                      QStringLiteral("T"));
    const QCommandLineOption output = Cli::outputOption();
    // There is no default unit here, so readUnit may leave celsius unset. options.celsius then
    // keeps its default of true.
    const QCommandLineOption unit =
        Cli::unitOption(QStringLiteral("Temperature unit of the readings: C or F (default C)."));
    const QCommandLineOption saveEvery(QStringLiteral("save-every"),
                                       QStringLiteral("How often a .klg FILE is rewritten during the run, in "
                                                      "the form of --duration (default 1m)."),
                                       QStringLiteral("T"));
    const QCommandLineOption high(QStringLiteral("high"),
                                  QStringLiteral("High alarm limit in the unit of the readings: readings "
                                                 "above it are logged as alarms."),
                                  QStringLiteral("T"));
    const QCommandLineOption low(QStringLiteral("low"),
                                 QStringLiteral("Low alarm limit in the unit of the readings: readings "
                                                "below it are logged as alarms."),
                                 QStringLiteral("T"));
    for (const QCommandLineOption &option : {port, rate, duration, output, unit, saveEvery, high, low,
                                             RemoteStation::databaseOption(), RemoteStation::stationOption()})
        line.addOption(option);
    if (const std::optional<int> done = line.parse(arguments))
        return *done;
    std::optional<RemoteStation::Target> target;
    if (const std::optional<int> wrong = RemoteStation::readOptions(line, target))
        return *wrong;

    LiveLog::Options options;
    if (!line.isSet(port))
        return line.usageError(QStringLiteral("no port given (--port P)"));
    options.port = line.value(port);
    if (!line.isSet(rate))
        return line.usageError(QStringLiteral("no rate given (--rate N)"));
    bool rateOk = false;
    options.rate = line.value(rate).toInt(&rateOk);
    // Example: "0", "10000" and "abc" are all refused, the last because toInt fails.
    if (!rateOk || options.rate < 1 || options.rate > MaxRate)
        return line.usageError(
            QStringLiteral("the rate must be a whole number of seconds from 1 to %1, not '%2'")
                .arg(MaxRate)
                .arg(line.value(rate)));
    std::optional<qint64> saveEveryMs;
    // --duration and --save-every share one parser. An unset option leaves its target empty, so
    // durationMs stays none (run until a signal).
    for (const auto &[option, target] :
         {std::pair{&duration, &options.durationMs}, std::pair{&saveEvery, &saveEveryMs}}) {
        if (!line.isSet(*option))
            continue;
        *target = parseDuration(line.value(*option));
        if (!*target)
            return line.usageError(QStringLiteral("not a duration: '%1'").arg(line.value(*option)));
    }
    // Without --save-every, LiveLog keeps its default of one minute.
    if (saveEveryMs)
        options.saveEveryMs = *saveEveryMs;
    std::optional<bool> celsius;
    if (const std::optional<int> wrong = line.readUnit(unit, celsius))
        return *wrong;
    if (celsius)
        options.celsius = *celsius;
    for (const auto &[option, target] :
         {std::pair{&high, &options.highLimit}, std::pair{&low, &options.lowLimit}}) {
        if (!line.isSet(*option))
            continue;
        bool ok = false;
        // Each limit is parsed as a decimal, and the first bad one ends the command.
        const double limit = readDecimal(line.value(*option), &ok);
        if (!ok)
            return line.usageError(QStringLiteral("not a temperature: '%1'").arg(line.value(*option)));
        // The alarm compares the readings in Celsius, as the settings hold the limits.
        *target = options.celsius ? limit : (limit - 32) / 1.8;
    }
    if (line.isSet(output)) {
        options.file = line.value(output);
        if (const std::optional<int> wrong = line.readSeriesFormat(options.file, options.format))
            return *wrong;
        // Found out now rather than after hours of readings.
        const QFileInfo folder(QFileInfo(options.file).absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            return Cli::fail(QStringLiteral("Cannot write %1: the folder %2 is missing or not writable")
                                 .arg(options.file, QDir::toNativeSeparators(folder.filePath())));
    }

    Workspace workspace;
    // An empty text means the connection succeeded. Any other text is the message to report.
    const QString failure = workspace.connect(options.port);
    if (!failure.isEmpty())
        return Cli::fail(failure);
    // From here on the poll reopens a port that was lost, as in the program.
    workspace.link().useGivenSettings();
    // A closed pipe on stdout is seen as a write error, not as a signal that
    // would end the run before the file is written.
    std::signal(SIGPIPE, SIG_IGN);
    // The station is created only with --database. Declared here, it outlives log.exec, which
    // calls its finish at the end.
    std::optional<RemoteStation> remote;
    if (target) {
        remote.emplace(QStringLiteral("log"), *target, QCoreApplication::instance());
        options.remote = &*remote;
    }
    LiveLog log(workspace.link(), options);
    return log.exec();
}
