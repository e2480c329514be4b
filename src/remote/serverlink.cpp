#include "remote/serverlink.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelvora-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Taken while the tables are made, so that stations starting together do
// not trip over each other's CREATE TABLE.
constexpr int TableLockKey = 0x6b656c76;

// "(?, ?, ?), (?, ?, ?)" for rows of width placeholders.
QString valueRows(int rows, int width)
{
    QStringList one;
    for (int i = 0; i < width; ++i)
        one << QStringLiteral("?");
    const QString row = QLatin1Char('(') + one.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all.join(QStringLiteral(", "));
}

// The server answered, and said no: a login or a database it refuses. A
// server starting up or shutting down answers with a refusal too, but only
// for a while.
bool isRefusal(const QString &text)
{
    if (text.contains(QLatin1String("the database system is")))
        return false;
    return text.contains(QLatin1String("FATAL:")) || text.contains(QLatin1String("no password supplied")) ||
           text.contains(QLatin1String("ERROR:"));
}

} // namespace

ServerLink::ServerLink(const DatabaseUrl &url) : m_url(url), m_connection(nextConnectionName())
{
}

ServerLink::~ServerLink()
{
    close();
    QSqlDatabase::removeDatabase(m_connection);
}

QStringList ServerLink::tableStatements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS readings ("
                           "station text NOT NULL, "
                           "run_start timestamptz NOT NULL, "
                           "source text NOT NULL CHECK (source IN ('live', 'download')), "
                           "recno bigint NOT NULL, "
                           "taken_at timestamptz NOT NULL, "
                           "value double precision NOT NULL, "
                           "unit text NOT NULL CHECK (unit IN ('C', 'F')), "
                           "emissivity double precision NOT NULL, "
                           "PRIMARY KEY (station, run_start, recno))"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS alarms ("
                           "station text NOT NULL, "
                           "run_start timestamptz NOT NULL, "
                           "kind text NOT NULL CHECK (kind IN ('high', 'low')), "
                           "limit_value double precision NOT NULL, "
                           "unit text NOT NULL CHECK (unit IN ('C', 'F')), "
                           "started_at timestamptz NOT NULL, "
                           "ended_at timestamptz NOT NULL, "
                           "readings integer NOT NULL, "
                           "peak double precision NOT NULL, "
                           "PRIMARY KEY (station, run_start, kind, started_at))")};
}

bool ServerLink::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void ServerLink::close()
{
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

ServerLink::State ServerLink::open()
{
    if (isOpen())
        return State::Open;
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        m_error = QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed");
        return State::Refused;
    }
    db.setHostName(m_url.host);
    db.setPort(m_url.port == 0 ? -1 : m_url.port);
    db.setUserName(m_url.user);
    db.setDatabaseName(m_url.database);
    QStringList options{QStringLiteral("connect_timeout=%1").arg(m_url.connectTimeoutS),
                        QStringLiteral("application_name=kelvora-cli")};
    if (!m_url.sslmode.isEmpty())
        options << QStringLiteral("sslmode=%1").arg(m_url.sslmode);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        noteFailure(db.lastError());
        return isRefusal(m_error) ? State::Refused : State::Unreachable;
    }
    // The server's notices ("relation already exists, skipping") would go
    // to stderr through the client library.
    const bool made = inTransaction([this] {
        if (!run(QStringLiteral("SET LOCAL client_min_messages TO warning"), {}))
            return false;
        if (!run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(TableLockKey), {}))
            return false;
        for (const QString &statement : tableStatements())
            if (!run(statement, {}))
                return false;
        return true;
    });
    if (made)
        return State::Open;
    const QString error = m_error;
    close();
    m_error = error;
    return isRefusal(error) ? State::Refused : State::Unreachable;
}

bool ServerLink::send(const QVector<RemoteReading> &readings)
{
    if (readings.isEmpty())
        return true;
    QVector<QVariant> values;
    values.reserve(readings.size() * 8);
    for (const RemoteReading &r : readings)
        values << r.station << RemoteText::moment(r.runStart) << RemoteText::source(r.source) << r.recno
               << RemoteText::moment(r.takenAt) << r.value << r.unit << r.emissivity;
    const QString sql =
        QStringLiteral("INSERT INTO readings (station, run_start, source, recno, taken_at, value, unit, "
                       "emissivity) VALUES ") +
        valueRows(int(readings.size()), 8) + QStringLiteral(" ON CONFLICT DO NOTHING");
    return inTransaction([&] { return run(sql, values); });
}

bool ServerLink::send(const QVector<RemoteAlarm> &alarms)
{
    if (alarms.isEmpty())
        return true;
    QVector<QVariant> values;
    values.reserve(alarms.size() * 9);
    for (const RemoteAlarm &a : alarms)
        values << a.station << RemoteText::moment(a.runStart) << RemoteText::kind(a.kind) << a.limit << a.unit
               << RemoteText::moment(a.start) << RemoteText::moment(a.end) << a.readings << a.peak;
    const QString sql = QStringLiteral("INSERT INTO alarms (station, run_start, kind, limit_value, unit, "
                                       "started_at, ended_at, readings, peak) VALUES ") +
                        valueRows(int(alarms.size()), 9) + QStringLiteral(" ON CONFLICT DO NOTHING");
    return inTransaction([&] { return run(sql, values); });
}

bool ServerLink::run(const QString &sql, const QVector<QVariant> &values)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Statements without values run as they are: the server cannot prepare
    // a CREATE TABLE.
    bool done = false;
    if (values.isEmpty()) {
        done = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        done = q.exec();
    }
    if (!done)
        noteFailure(q.lastError());
    return done;
}

// work's statements commit together or not at all. A failure closes the
// connection: after a dropped network it is of no more use, and a fresh
// one tells the next try whether the server is back.
bool ServerLink::inTransaction(const std::function<bool()> &work)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        noteFailure(db.lastError());
        close();
        return false;
    }
    if (!work()) {
        db.rollback();
        close();
        return false;
    }
    if (db.commit())
        return true;
    noteFailure(db.lastError());
    db.rollback();
    close();
    return false;
}

void ServerLink::noteFailure(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    m_error = (text.isEmpty() ? error.text() : text).simplified();
}
