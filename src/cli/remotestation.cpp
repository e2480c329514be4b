#include "cli/remotestation.h"

#include "cli/cliarguments.h"
#include "remote/serverlink.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Station names: what a person types for an oven, bounded.
constexpr int MaxStationLength = 64;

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
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(line.value(database), &error);
    if (!url)
        return line.usageError(error);
    if (!line.isSet(station))
        return line.usageError(QStringLiteral("no station name given (--station NAME)"));
    static const QRegularExpression form(QStringLiteral("^[\\w.-][\\w .-]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString name = line.value(station);
    if (name.size() > MaxStationLength || !form.match(name).hasMatch() || name.trimmed() != name)
        return line.usageError(
            QStringLiteral("the station name must be 1 to %1 letters, digits, spaces, '.', "
                           "'-' or '_', not '%2'")
                .arg(MaxStationLength)
                .arg(name));
    target = Target{*url, name};
    return std::nullopt;
}

std::optional<int> RemoteStation::checkLogin(const DatabaseUrl &url)
{
    ServerLink link(url);
    if (link.open() != ServerLink::State::Refused)
        return std::nullopt;
    return Cli::fail(QStringLiteral("The database server at %1 refused the connection: %2")
                         .arg(url.text(), link.errorText()));
}

RemoteReading RemoteStation::readingOf(const MeasureRecord &row, RemoteReading::Source source,
                                       const QDateTime &takenAt)
{
    RemoteReading r;
    r.source = source;
    r.recno = row.recno;
    r.takenAt = takenAt.isValid() ? takenAt
                                  : QDateTime(QDate::fromString(row.date, QStringLiteral("yyyy-MM-dd")),
                                              QTime::fromString(row.time, QStringLiteral("HH:mm:ss")));
    r.value = row.meavalue;
    r.unit = row.unit;
    r.emissivity = row.ems;
    return r;
}

RemoteStation::RemoteStation(const QString &command, const Target &target, QObject *receiver)
    : m_command(command), m_target(target), m_runStart(QDateTime::currentDateTime()),
      m_outbox(Outbox::defaultPath())
{
    // The notes may arrive after this object is gone: they hold copies.
    const QString server = target.url.text();
    const QString prefix = command + QStringLiteral(": ");
    const QString queue = QDir::toNativeSeparators(m_outbox.path());
    RemoteForwarder::Events events;
    events.unreachable = [prefix, server, queue](const QString &reason) {
        Cli::printError(prefix +
                        QStringLiteral("the database server at %1 cannot be reached (%2); the readings "
                                       "are queued in %3 and sent when it is back")
                            .arg(server, reason, queue));
    };
    events.back = [prefix, server](qint64 sent) {
        Cli::printError(prefix + QStringLiteral("the database server at %1 is back; %2 queued readings sent")
                                     .arg(server, QString::number(sent)));
    };
    m_forwarder =
        std::make_unique<RemoteForwarder>(target.url, target.station, m_outbox.path(), receiver, events);
}

RemoteStation::~RemoteStation()
{
    finish();
}

void RemoteStation::add(RemoteReading reading)
{
    reading.station = m_target.station;
    reading.runStart = m_runStart;
    m_outbox.add(m_target.url.text(), reading);
    m_forwarder->wake();
}

RemoteAlarm RemoteStation::alarmOf(const AlarmEntry &entry)
{
    RemoteAlarm alarm;
    alarm.kind = entry.limit == AlarmEntry::Limit::High ? RemoteAlarm::Kind::High : RemoteAlarm::Kind::Low;
    alarm.limit = entry.limitValue;
    alarm.unit = entry.unit;
    alarm.start = entry.start;
    alarm.end = entry.end;
    alarm.readings = entry.readings;
    alarm.peak = entry.peak;
    return alarm;
}

void RemoteStation::add(RemoteAlarm alarm)
{
    alarm.station = m_target.station;
    alarm.runStart = m_runStart;
    m_outbox.add(m_target.url.text(), alarm);
    m_forwarder->wake();
}

void RemoteStation::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    const qint64 left = m_forwarder->finish();
    if (left == 0)
        return;
    note(QStringLiteral("%1 readings of station %2 stay queued in %3; the next run or 'kelvora-cli flush "
                        "--database %4' sends them")
             .arg(left < 0 ? QStringLiteral("Some") : QString::number(left), m_target.station,
                  QDir::toNativeSeparators(m_outbox.path()), m_target.url.text()));
}

void RemoteStation::note(const QString &text) const
{
    Cli::printError(m_command + QStringLiteral(": ") + text);
}
