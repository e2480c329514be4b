#include "remote/outbox.h"

#include "common/kelvoraerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelvora-outbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Entries matching server, and station unless it is empty.
const char *const Filter = " WHERE server = :server AND (:all OR station = :station)";

void bindFilter(QSqlQuery &query, const QString &server, const QString &station)
{
    query.bindValue(QStringLiteral(":server"), server);
    query.bindValue(QStringLiteral(":all"), station.isEmpty());
    query.bindValue(QStringLiteral(":station"), station);
}

} // namespace

Outbox::Outbox(const QString &path) : m_path(path), m_connection(nextConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Another process may be writing or sending at the same moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !db.open())
        fail(QStringLiteral("opened"), db.lastError());
    // Each commit survives the process being killed; the write-ahead log
    // lets a sender read while a run appends.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS readings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "server TEXT NOT NULL, station TEXT NOT NULL, run_start TEXT NOT NULL, "
                        "source TEXT NOT NULL, recno INTEGER NOT NULL, taken_at TEXT NOT NULL, "
                        "value REAL NOT NULL, unit TEXT NOT NULL, emissivity REAL NOT NULL)"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS alarms (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "server TEXT NOT NULL, station TEXT NOT NULL, run_start TEXT NOT NULL, "
                        "kind TEXT NOT NULL, limit_value REAL NOT NULL, unit TEXT NOT NULL, "
                        "started_at TEXT NOT NULL, ended_at TEXT NOT NULL, readings INTEGER NOT NULL, "
                        "peak REAL NOT NULL)"));
}

Outbox::~Outbox()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString Outbox::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/queue.sqlite");
}

void Outbox::add(const QString &server, const RemoteReading &r)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(
        QStringLiteral("INSERT INTO readings (server, station, run_start, source, recno, taken_at, value, "
                       "unit, emissivity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v :
         {QVariant(server), QVariant(r.station), QVariant(RemoteText::moment(r.runStart)),
          QVariant(RemoteText::source(r.source)), QVariant(r.recno), QVariant(RemoteText::moment(r.takenAt)),
          QVariant(r.value), QVariant(r.unit), QVariant(r.emissivity)})
        q.addBindValue(v);
    if (!q.exec())
        fail(QStringLiteral("written"), q.lastError());
}

void Outbox::add(const QString &server, const RemoteAlarm &a)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO alarms (server, station, run_start, kind, limit_value, unit, "
                             "started_at, ended_at, readings, peak) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : {QVariant(server), QVariant(a.station), QVariant(RemoteText::moment(a.runStart)),
                              QVariant(RemoteText::kind(a.kind)), QVariant(a.limit), QVariant(a.unit),
                              QVariant(RemoteText::moment(a.start)), QVariant(RemoteText::moment(a.end)),
                              QVariant(a.readings), QVariant(a.peak)})
        q.addBindValue(v);
    if (!q.exec())
        fail(QStringLiteral("written"), q.lastError());
}

QVector<Outbox::Entry<RemoteReading>> Outbox::readings(const QString &server, const QString &station,
                                                       int limit)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT id, station, run_start, source, recno, taken_at, value, unit, emissivity "
                       "FROM readings") +
        QLatin1String(Filter) + QStringLiteral(" ORDER BY id LIMIT :limit"));
    bindFilter(q, server, station);
    q.bindValue(QStringLiteral(":limit"), limit);
    if (!q.exec())
        fail(QStringLiteral("read"), q.lastError());
    QVector<Entry<RemoteReading>> out;
    while (q.next()) {
        Entry<RemoteReading> e;
        e.id = q.value(0).toLongLong();
        RemoteReading &r = e.item;
        r.station = q.value(1).toString();
        r.runStart = RemoteText::momentFrom(q.value(2).toString());
        r.source = RemoteText::sourceFrom(q.value(3).toString()).value_or(RemoteReading::Source::Live);
        r.recno = q.value(4).toLongLong();
        r.takenAt = RemoteText::momentFrom(q.value(5).toString());
        r.value = q.value(6).toDouble();
        r.unit = q.value(7).toString();
        r.emissivity = q.value(8).toDouble();
        out.append(e);
    }
    return out;
}

QVector<Outbox::Entry<RemoteAlarm>> Outbox::alarms(const QString &server, const QString &station, int limit)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, station, run_start, kind, limit_value, unit, started_at, ended_at, "
                             "readings, peak FROM alarms") +
              QLatin1String(Filter) + QStringLiteral(" ORDER BY id LIMIT :limit"));
    bindFilter(q, server, station);
    q.bindValue(QStringLiteral(":limit"), limit);
    if (!q.exec())
        fail(QStringLiteral("read"), q.lastError());
    QVector<Entry<RemoteAlarm>> out;
    while (q.next()) {
        Entry<RemoteAlarm> e;
        e.id = q.value(0).toLongLong();
        RemoteAlarm &a = e.item;
        a.station = q.value(1).toString();
        a.runStart = RemoteText::momentFrom(q.value(2).toString());
        a.kind = RemoteText::kindFrom(q.value(3).toString()).value_or(RemoteAlarm::Kind::High);
        a.limit = q.value(4).toDouble();
        a.unit = q.value(5).toString();
        a.start = RemoteText::momentFrom(q.value(6).toString());
        a.end = RemoteText::momentFrom(q.value(7).toString());
        a.readings = q.value(8).toInt();
        a.peak = q.value(9).toDouble();
        out.append(e);
    }
    return out;
}

void Outbox::removeReadings(const QVector<qint64> &ids)
{
    remove("readings", ids);
}

void Outbox::removeAlarms(const QVector<qint64> &ids)
{
    remove("alarms", ids);
}

void Outbox::remove(const char *table, const QVector<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction())
        fail(QStringLiteral("written"), db.lastError());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(table)));
    for (const qint64 id : ids) {
        q.addBindValue(id);
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            db.rollback();
            fail(QStringLiteral("written"), error);
        }
    }
    if (!db.commit())
        fail(QStringLiteral("written"), db.lastError());
}

qint64 Outbox::pending(const QString &server, const QString &station)
{
    qint64 total = 0;
    for (const char *table : {"readings", "alarms"}) {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)) +
                  QLatin1String(Filter));
        bindFilter(q, server, station);
        if (!q.exec() || !q.next())
            fail(QStringLiteral("read"), q.lastError());
        total += q.value(0).toLongLong();
    }
    return total;
}

void Outbox::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql))
        fail(QStringLiteral("prepared"), q.lastError());
}

void Outbox::fail(const QString &what, const QSqlError &error) const
{
    throw DatabaseError(QStringLiteral("The queue %1 could not be %2: %3")
                            .arg(QDir::toNativeSeparators(m_path), what, error.text()));
}
