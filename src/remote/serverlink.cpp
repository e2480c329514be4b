#include "remote/serverlink.h"

#include "remote/connectprobe.h"
#include "remote/serverschema.h"

#include <QAtomicInt>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelvora-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// A value for the client library's "key=value" list: quoted, with quotes
// and backslashes escaped.
QString optionValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// SQL literals. Each batch is one statement with its values written in,
// so that it costs one round trip and commits on its own; the session has
// standard_conforming_strings on, so doubling a quote is the whole escape.
QString text(const QString &value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The shortest text that reads back as the same double.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString number(double value)
{
    return text(shortest(value)) + QStringLiteral("::float8");
}

QString moment(const QDateTime &at)
{
    return at.isValid() ? text(RemoteText::moment(at)) + QStringLiteral("::timestamptz")
                        : QStringLiteral("NULL::timestamptz");
}

QString uuid(const QUuid &id)
{
    return text(id.toString(QUuid::WithoutBraces)) + QStringLiteral("::uuid");
}

QString row(const QStringList &values)
{
    return QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A second delivery of an open alarm entry must not be sent twice in one
// statement (ON CONFLICT cannot change a row twice): of entries with one
// key, the latest, which is the last in the queue, stands for them all.
QVector<int> latestPerKey(const QVector<RemoteAlarm> &alarms)
{
    QHash<QString, int> latest;
    QVector<QString> keys;
    for (int i = 0; i < alarms.size(); ++i) {
        const RemoteAlarm &a = alarms[i];
        const QString key = a.station + QLatin1Char('\n') + a.runId.toString() + QLatin1Char('\n') +
                            RemoteText::kind(a.kind) + QLatin1Char('\n') + RemoteText::moment(a.start);
        if (!latest.contains(key))
            keys.append(key);
        latest.insert(key, i);
    }
    QVector<int> out;
    for (const QString &key : keys)
        out.append(latest.value(key));
    return out;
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

bool ServerLink::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

void ServerLink::close()
{
    dropCancelHandle();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

QSqlDatabase ServerLink::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

ServerFailure ServerLink::open(bool checkSchema)
{
    if (isOpen())
        return ServerFailure::none();
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        ServerFailure f = ServerFailure::fromSqlState(
            QString(), QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed"));
        f.kind = ServerFailure::Kind::Refusal;
        f.advice = QStringLiteral("install the package libqt6sql6-psql");
        fail(f);
        return m_failure;
    }
    QStringList options;
    for (const auto &[key, value] : m_url.connectionParameters()) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else
            options << key + QLatin1Char('=') + optionValue(value);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        // The driver's words, the client library's SQLSTATE and whether
        // the TLS handshake failed.
        const QSqlError error = db.lastError();
        ServerFailure f = ConnectProbe::diagnose(m_url);
        if (!f.failed())
            f.kind = ServerFailure::Kind::Outage; // it answers now: try again soon
        const QString words = error.databaseText().trimmed();
        f.text = (words.isEmpty() ? error.text() : words).simplified();
        fail(f);
        return m_failure;
    }
    keepCancelHandle();
    m_failure = ServerFailure::none();
    if (!checkSchema)
        return m_failure;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT max(version) FROM kelvora_schema")) || !q.next()) {
        fail(ServerFailure::fromError(q.lastError()));
        return m_failure;
    }
    const int version = q.value(0).toInt();
    if (version != ServerSchema::Version) {
        ServerFailure f = ServerFailure::fromSqlState(
            QString(), QStringLiteral("the tables are of version %1; this kelvora-cli writes version %2")
                           .arg(version)
                           .arg(ServerSchema::Version));
        f.kind = ServerFailure::Kind::Refusal;
        f.advice = version < ServerSchema::Version
                       ? QStringLiteral("have the database's owner run 'kelvora-cli database-setup --database "
                                        "URL' to upgrade them")
                       : QStringLiteral("install the kelvora-cli that made them");
        fail(f);
    }
    return m_failure;
}

ServerLink::SendResult ServerLink::send(const QVector<RemoteReading> &readings)
{
    if (readings.isEmpty())
        return {};
    const auto key = [](const QString &runId, qint64 recno) { return runId + QLatin1Char('/') + QString::number(recno); };
    // A plain INSERT plans fastest; the rows it skipped (already there)
    // are compared afterwards, which only a second delivery needs. Its
    // values are untyped literals, which the server reads straight into
    // the columns' types; a run's station, id and start are written out
    // once and repeated.
    QString sql = QStringLiteral("INSERT INTO readings (station, run_id, run_start, source, recno, taken_at, value, "
                                 "unit, emissivity) VALUES ");
    sql.reserve(sql.size() + int(readings.size()) * 160);
    const RemoteReading *previous = nullptr;
    QString runPart;
    for (const RemoteReading &r : readings) {
        if (!previous || r.station != previous->station || r.runId != previous->runId ||
            r.runStart != previous->runStart)
            runPart = QLatin1Char('(') + text(r.station) + QLatin1Char(',') +
                      text(r.runId.toString(QUuid::WithoutBraces)) + QLatin1Char(',') +
                      text(RemoteText::moment(r.runStart)) + QLatin1Char(',');
        if (previous)
            sql += QLatin1Char(',');
        sql += runPart;
        sql += r.source == RemoteReading::Source::Live ? QLatin1String("'live',") : QLatin1String("'download',");
        sql += QString::number(r.recno);
        sql += QLatin1Char(',');
        sql += r.takenAt.isValid() ? text(RemoteText::moment(r.takenAt)) : QStringLiteral("NULL");
        sql += QStringLiteral(",'") + shortest(r.value) + QStringLiteral("',") + text(r.unit) +
               QStringLiteral(",'") + shortest(r.emissivity) + QStringLiteral("')");
        previous = &r;
    }
    sql += QLatin1String(" ON CONFLICT DO NOTHING RETURNING run_id, recno");
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        fail(ServerFailure::fromError(q.lastError()));
        return {m_failure, {}};
    }
    QSet<QString> inserted;
    while (q.next())
        inserted.insert(key(q.value(0).toString(), q.value(1).toLongLong()));
    QStringList skipped;
    for (int i = 0; i < readings.size(); ++i) {
        const RemoteReading &r = readings[i];
        if (inserted.contains(key(r.runId.toString(QUuid::WithoutBraces), r.recno)))
            continue;
        skipped << row({QString::number(i), text(r.station), uuid(r.runId), text(RemoteText::source(r.source)),
                        QString::number(r.recno) + QStringLiteral("::bigint"), moment(r.takenAt), number(r.value),
                        text(r.unit), number(r.emissivity)});
    }
    if (skipped.isEmpty()) {
        m_failure = ServerFailure::none();
        return {};
    }
    // Of the rows the server holds already, those that differ from what is
    // sent, compared in Celsius to a tenth so that a record sent in the
    // other unit is the same record.
    return query(
        QStringLiteral("SELECT i.pos FROM (VALUES %1) AS i (pos, station, run_id, source, recno, taken_at, value, "
                       "unit, emissivity) JOIN readings r "
                       "ON r.station = i.station AND r.run_id = i.run_id AND r.recno = i.recno "
                       "WHERE (r.source, r.taken_at, round(r.celsius::numeric, 1), r.emissivity) IS DISTINCT FROM "
                       "(i.source, i.taken_at, round((%2)::numeric, 1), i.emissivity)")
            .arg(skipped.join(QStringLiteral(", ")),
                 ServerSchema::celsiusExpression(QStringLiteral("i.value"), QStringLiteral("i.unit"))),
        int(readings.size()));
}

ServerLink::SendResult ServerLink::send(const QVector<RemoteAlarm> &alarms)
{
    if (alarms.isEmpty())
        return {};
    QStringList rows;
    for (int i : latestPerKey(alarms)) {
        const RemoteAlarm &a = alarms[i];
        rows << row({QString::number(i), text(a.station), uuid(a.runId), moment(a.runStart),
                     text(RemoteText::kind(a.kind)), number(a.limit), text(a.unit), moment(a.start),
                     moment(a.end), QString::number(a.readings), number(a.peak)});
    }
    // An entry that arrives closed closes the open one; a closed entry is
    // never opened again. A closed entry that differs from the closed one
    // the server holds comes back.
    const QString sql =
        QStringLiteral(
            "WITH incoming (pos, station, run_id, run_start, kind, limit_value, unit, started_at, ended_at, "
            "readings, peak) AS (VALUES %1), "
            "stored AS (INSERT INTO alarms (station, run_id, run_start, kind, limit_value, unit, started_at, "
            "ended_at, readings, peak) SELECT station, run_id, run_start, kind, limit_value, unit, started_at, "
            "ended_at, readings, peak FROM incoming "
            "ON CONFLICT (station, run_id, kind, started_at) DO UPDATE SET ended_at = EXCLUDED.ended_at, "
            "readings = EXCLUDED.readings, peak = EXCLUDED.peak WHERE alarms.ended_at IS NULL) "
            "SELECT i.pos FROM incoming i JOIN alarms a "
            "ON a.station = i.station AND a.run_id = i.run_id AND a.kind = i.kind AND a.started_at = "
            "i.started_at "
            "WHERE a.ended_at IS NOT NULL AND i.ended_at IS NOT NULL AND "
            "(a.limit_value, a.unit, a.ended_at, a.readings, a.peak) IS DISTINCT FROM "
            "(i.limit_value, i.unit, i.ended_at, i.readings, i.peak)")
            .arg(rows.join(QStringLiteral(", ")));
    return query(sql, int(alarms.size()));
}

ServerLink::SendResult ServerLink::query(const QString &sql, int rows)
{
    SendResult result;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        fail(ServerFailure::fromError(q.lastError()));
        result.failure = m_failure;
        return result;
    }
    while (q.next()) {
        const int pos = q.value(0).toInt();
        if (pos >= 0 && pos < rows)
            result.differing.append(pos);
    }
    m_failure = ServerFailure::none();
    return result;
}

bool ServerLink::limitStatements(int ms)
{
    return exec(QStringLiteral("SET statement_timeout = %1").arg(std::max(ms, 1)));
}

bool ServerLink::exec(const QString &sql)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    fail(ServerFailure::fromError(q.lastError()));
    return false;
}

void ServerLink::cancel()
{
    QMutexLocker lock(&m_cancelLock);
    if (m_cancel) {
        char error[256];
        PQcancel(static_cast<PGcancel *>(m_cancel), error, sizeof error);
    }
}

// An outage or a refusal ends the connection: after a dropped network it
// is of no more use, and a fresh one tells the next try whether the server
// is back. A row refused for its content leaves it as it is.
void ServerLink::fail(const ServerFailure &failure)
{
    m_failure = failure;
    if (failure.kind != ServerFailure::Kind::Content)
        close();
}

void ServerLink::keepCancelHandle()
{
    const QVariant handle = database().driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0)
        return;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    QMutexLocker lock(&m_cancelLock);
    m_cancel = conn ? PQgetCancel(conn) : nullptr;
}

void ServerLink::dropCancelHandle()
{
    QMutexLocker lock(&m_cancelLock);
    if (m_cancel)
        PQfreeCancel(static_cast<PGcancel *>(m_cancel));
    m_cancel = nullptr;
}
