#include "remote/outbox.h"

#include "common/kelvoraerror.h"
#include "remote/databaseurl.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <sqlite3.h>

namespace {

// The layout of the queue file, in SQLite's user_version: 0 was the layout
// before run ids, keyed by the URL's text.
constexpr int QueueVersion = 2;

// Qt keeps database connections in a registry for the whole process, keyed by name, so each Outbox
// needs a name no other one uses; a relaxed atomic counter is enough because only uniqueness
// matters.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelvora-outbox-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The order of these eleven columns must match bindAlarm and alarmFrom; inserts put server in
// front of them, which makes twelve placeholders.
const QString AlarmColumns = QStringLiteral("station, run_id, run_start, kind, limit_value, unit, started_at, "
                                            "last_at, ended_at, readings, peak");
// Shared by the alarms and open_alarms tables, so that writeAlarm and alarmFrom work unchanged on
// both.
const QString AlarmTableBody =
    QStringLiteral("server TEXT NOT NULL, station TEXT NOT NULL, run_id TEXT NOT NULL, run_start TEXT NOT NULL, "
                   "kind TEXT NOT NULL, limit_value REAL NOT NULL, unit TEXT NOT NULL, started_at TEXT NOT NULL, "
                   "last_at TEXT NOT NULL, ended_at TEXT NOT NULL, readings INTEGER NOT NULL, peak REAL NOT NULL");

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Binds by position: server, then the AlarmColumns values in their order, with every moment stored
// as text through RemoteText::moment.
void bindAlarm(QSqlQuery &q, const QString &server, const RemoteAlarm &a)
{
    for (const QVariant &v : {QVariant(server), QVariant(a.station), QVariant(uuidText(a.runId)),
                              QVariant(RemoteText::moment(a.runStart)), QVariant(RemoteText::kind(a.kind)),
                              QVariant(a.limit), QVariant(a.unit), QVariant(RemoteText::moment(a.start)),
                              QVariant(RemoteText::moment(a.last)), QVariant(RemoteText::moment(a.end)),
                              QVariant(a.readings), QVariant(a.peak)})
        q.addBindValue(v);
}

// An alarm from the columns AlarmColumns, starting at column first.
RemoteAlarm alarmFrom(const QSqlQuery &q, int first)
{
    // A kind that no longer parses falls back to High instead of failing the read, so an odd row
    // cannot block the queue.
    RemoteAlarm a;
    a.station = q.value(first).toString();
    a.runId = QUuid::fromString(q.value(first + 1).toString());
    a.runStart = RemoteText::momentFrom(q.value(first + 2).toString());
    a.kind = RemoteText::kindFrom(q.value(first + 3).toString()).value_or(RemoteAlarm::Kind::High);
    a.limit = q.value(first + 4).toDouble();
    a.unit = q.value(first + 5).toString();
    a.start = RemoteText::momentFrom(q.value(first + 6).toString());
    a.last = RemoteText::momentFrom(q.value(first + 7).toString());
    a.end = RemoteText::momentFrom(q.value(first + 8).toString());
    a.readings = q.value(first + 9).toInt();
    a.peak = q.value(first + 10).toDouble();
    return a;
}

// The text kept in rejected.entry. Doubles use 17 significant digits so that the text gives back
// the exact value. The first two arg calls fill %1 and %2, and the multi-argument call fills %3 to
// %8.
QString readingInWords(const RemoteReading &r)
{
    return QStringLiteral("%1 reading %2 of run %3 (started %4), taken %5: %6 %7, emissivity %8")
        .arg(RemoteText::source(r.source))
        .arg(r.recno)
        .arg(uuidText(r.runId), RemoteText::moment(r.runStart),
             r.takenAt.isValid() ? RemoteText::moment(r.takenAt) : QStringLiteral("at no recorded time"),
             QString::number(r.value, 'g', 17), r.unit, QString::number(r.emissivity, 'g', 17));
}

// The multi-argument arg fills %1 to %7 with strings; readings, an int, and peak then take %8 and
// %9 in further calls. An open alarm shows "(open)" instead of an end time.
QString alarmInWords(const RemoteAlarm &a)
{
    return QStringLiteral("%1 alarm of run %2 (started %3), limit %4 %5, from %6 to %7, %8 readings, peak %9")
        .arg(RemoteText::kind(a.kind), uuidText(a.runId), RemoteText::moment(a.runStart),
             QString::number(a.limit, 'g', 17), a.unit, RemoteText::moment(a.start),
             a.isOpen() ? QStringLiteral("(open)") : RemoteText::moment(a.end))
        .arg(a.readings)
        .arg(QString::number(a.peak, 'g', 17));
}

// The queue holds what the user measured: only the user may read it.
void keepPrivate(const QString &path)
{
    // Called before the file is opened. The folder gets 700. The main file, when missing, is
    // created empty so that it already has 600 before SQLite writes to it. The -wal and -shm files
    // get 600 only if they already exist. The results of setPermissions are not checked.
    const QFileInfo file(path);
    QFile::setPermissions(file.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString name = path + QLatin1String(suffix);
        if (!QFile::exists(name)) {
            // Only the main file, whose suffix is the empty string, is created here; a missing
            // -wal or -shm is left for SQLite to make.
            if (*suffix)
                continue;
            QFile created(name);
            created.open(QIODevice::WriteOnly);
        }
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

// The order matters: the connect options must be set before open(), and the folder must exist
// before keepPrivate can set its permissions and create the file.
Outbox::Outbox(const QString &path, int busyTimeoutMs) : m_path(path), m_connection(nextConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Another process may be writing or sending at the same moment.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw DatabaseError(QStringLiteral("The queue %1 could not be opened: its folder cannot be made")
                                .arg(QDir::toNativeSeparators(path)));
    keepPrivate(path);
    if (!db.open())
        fail(QStringLiteral("opened"), db.lastError());
    prepareFile();
}

// database(name, false) looks the connection up without reopening it. Every QSqlQuery in this
// class is local to a call, so none is still alive when the connection is removed.
Outbox::~Outbox()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

// Only the path; the folder is made by the constructor's mkpath.
QString Outbox::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/queue.sqlite");
}

// A file in the current layout is only read here, so that a queue another
// process holds locked for a while can still be opened.
void Outbox::prepareFile()
{
    QSqlQuery version = prepared(QStringLiteral("PRAGMA user_version"));
    run(version, QStringLiteral("read"));
    // A missing result row counts as not current, as does any other version number.
    const bool current = version.next() && version.value(0).toInt() == QueueVersion;
    version.finish();
    // Pages of sent entries can be given back (shrink()); that takes effect
    // only when set before the journal mode and the first table, or with a
    // VACUUM, which a file of before gets once.
    if (!current)
        exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    // Each commit survives the process being killed; the write-ahead log
    // lets a sender read while a run appends, and is cut back after use.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // 4194304 bytes is 4 MiB: after a checkpoint the write-ahead log is cut back to at most this
    // size.
    exec(QStringLiteral("PRAGMA journal_size_limit=4194304"));
    if (current)
        return;
    // Checked before upgrade runs. A readings table means the file already had tables, which were
    // made before auto_vacuum was set. A new file has no tables yet and got the setting in time.
    const bool madeBefore = QSqlDatabase::database(m_connection).tables().contains(QStringLiteral("readings"));
    upgrade();
    // A VACUUM changes auto_vacuum only outside the write-ahead log, and
    // only while no other process has the file open: else next time.
    if (madeBefore) {
        // Setting journal_mode returns the mode actually in force; it stays "wal" while another
        // connection holds the file, and then the VACUUM is skipped.
        QSqlQuery q(QSqlDatabase::database(m_connection));
        if (q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next() &&
            q.value(0).toString() == QLatin1String("delete")) {
            q.finish();
            // The result of VACUUM is not checked: if it fails, the file keeps working, only
            // without incremental vacuum.
            q.exec(QStringLiteral("VACUUM"));
        }
        // Run whether or not the switch to DELETE succeeded, so the connection always goes on in
        // WAL mode.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
}

// Makes the tables, or turns a queue of before run ids into this layout:
// each old run gets the id the server's upgrade gives it, and each entry is
// kept under its server's key instead of the URL's text.
void Outbox::upgrade()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    // IMMEDIATE takes the write lock at once. A second process that opens an old file at the same
    // moment waits here, then reads the version again below, finds it current and only runs the IF
    // NOT EXISTS statements.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        QSqlQuery version = prepared(QStringLiteral("PRAGMA user_version"));
        run(version, QStringLiteral("read"));
        const int current = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        // A newer layout is refused before anything is changed; the catch below rolls back the
        // empty transaction.
        if (current > QueueVersion)
            throw DatabaseError(QStringLiteral("The queue %1 was made by a newer kelvora-cli")
                                    .arg(QDir::toNativeSeparators(m_path)));
        // The old layout: the new NOT NULL columns need a default so that existing rows can take
        // them. The code expects an alarms table wherever there is a readings table.
        if (current < QueueVersion && db.tables().contains(QStringLiteral("readings"))) {
            exec(QStringLiteral("ALTER TABLE readings ADD COLUMN run_id TEXT NOT NULL DEFAULT ''"));
            exec(QStringLiteral("ALTER TABLE alarms ADD COLUMN run_id TEXT NOT NULL DEFAULT ''"));
            exec(QStringLiteral("ALTER TABLE alarms ADD COLUMN last_at TEXT NOT NULL DEFAULT ''"));
            // Old alarms had no last_at, so their end time is copied into it.
            exec(QStringLiteral("UPDATE alarms SET last_at = ended_at"));
            for (const char *table : {"readings", "alarms"}) {
                // Each distinct pair of station and run start is one old run; every row of that
                // run gets the same id from RemoteText::legacyRunId.
                QSqlQuery runs = prepared(QStringLiteral("SELECT DISTINCT station, run_start FROM %1")
                                              .arg(QLatin1String(table)));
                run(runs, QStringLiteral("read"));
                QSqlQuery set = prepared(QStringLiteral("UPDATE %1 SET run_id = ? WHERE station = ? AND "
                                                        "run_start = ?")
                                             .arg(QLatin1String(table)));
                while (runs.next()) {
                    const QString station = runs.value(0).toString();
                    const QString start = runs.value(1).toString();
                    set.addBindValue(
                        uuidText(RemoteText::legacyRunId(station, RemoteText::momentFrom(start))));
                    set.addBindValue(station);
                    set.addBindValue(start);
                    run(set, QStringLiteral("written"));
                }
            }
            // UNION gives each old server text once, even when both tables hold it.
            QSqlQuery servers = prepared(
                QStringLiteral("SELECT server FROM readings UNION SELECT server FROM alarms"));
            run(servers, QStringLiteral("read"));
            while (servers.next()) {
                QString ignored;
                const QString old = servers.value(0).toString();
                const std::optional<DatabaseUrl> url = DatabaseUrl::parse(old, &ignored);
                // A text that no longer parses keeps its rows under that text unchanged; the parse
                // error is dropped.
                if (!url)
                    continue;
                for (const char *table : {"readings", "alarms"}) {
                    QSqlQuery set = prepared(
                        QStringLiteral("UPDATE %1 SET server = ? WHERE server = ?").arg(QLatin1String(table)));
                    set.addBindValue(url->serverKey());
                    set.addBindValue(old);
                    run(set, QStringLiteral("written"));
                }
            }
        } else {
            // Also reached by a file that is already current, when another process finished the
            // upgrade first; then IF NOT EXISTS makes these statements do nothing.
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS readings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "server TEXT NOT NULL, station TEXT NOT NULL, run_start TEXT NOT NULL, "
                                "source TEXT NOT NULL, recno INTEGER NOT NULL, taken_at TEXT NOT NULL, "
                                "value REAL NOT NULL, unit TEXT NOT NULL, emissivity REAL NOT NULL, "
                                "run_id TEXT NOT NULL)"));
            exec(QStringLiteral("CREATE TABLE IF NOT EXISTS alarms (id INTEGER PRIMARY KEY AUTOINCREMENT, ") +
                 AlarmTableBody + QLatin1Char(')'));
        }
        // Made in both branches, since files of older layouts lack it. The key names one alarm, so
        // keepOpenAlarm's INSERT OR REPLACE overwrites its earlier state.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS open_alarms (") + AlarmTableBody +
             QStringLiteral(", PRIMARY KEY (server, station, run_id, kind, started_at))"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS rejected (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "server TEXT NOT NULL, station TEXT NOT NULL, entry TEXT NOT NULL, "
                            "sql_state TEXT NOT NULL, reason TEXT NOT NULL, rejected_at TEXT NOT NULL)"));
        // The next batch of a station is found through these, however
        // long the queue.
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS readings_next ON readings (server, station, id)"));
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS alarms_next ON alarms (server, station, id)"));
        // Set inside the transaction, so a failure rolls back the version together with the
        // tables.
        exec(QStringLiteral("PRAGMA user_version=%1").arg(QueueVersion));
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Sent straight through a query, not through exec, so that a failing ROLLBACK cannot
        // replace the exception being rethrown.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void Outbox::add(const QString &server, const RemoteReading &r)
{
    // Outside a transaction, SQLite commits this single insert on its own, which is what gives
    // each entry a commit of its own.
    QSqlQuery q = prepared(
        QStringLiteral("INSERT INTO readings (server, station, run_id, run_start, source, recno, taken_at, value, "
                       "unit, emissivity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v :
         {QVariant(server), QVariant(r.station), QVariant(uuidText(r.runId)),
          QVariant(RemoteText::moment(r.runStart)), QVariant(RemoteText::source(r.source)), QVariant(r.recno),
          QVariant(RemoteText::moment(r.takenAt)), QVariant(r.value), QVariant(r.unit), QVariant(r.emissivity)})
        q.addBindValue(v);
    run(q, QStringLiteral("written"));
}

void Outbox::add(const QString &server, const RemoteAlarm &a)
{
    writeAlarm(QStringLiteral("INSERT INTO alarms"), server, a);
}

// insertInto carries the verb and the table; for example "INSERT INTO alarms" gives "INSERT INTO
// alarms (server, station, run_id, …) VALUES" followed by twelve placeholders.
void Outbox::writeAlarm(const QString &insertInto, const QString &server, const RemoteAlarm &alarm)
{
    QSqlQuery q = prepared(insertInto + QStringLiteral(" (server, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                            .arg(AlarmColumns));
    bindAlarm(q, server, alarm);
    run(q, QStringLiteral("written"));
}

QStringList Outbox::stations(const QString &server)
{
    // UNION lists a station that has both readings and alarms only once. There is no ORDER BY, so
    // the order is whatever SQLite returns.
    QSqlQuery q = prepared(QStringLiteral("SELECT DISTINCT station FROM readings WHERE server = ? UNION "
                                          "SELECT DISTINCT station FROM alarms WHERE server = ?"));
    q.addBindValue(server);
    q.addBindValue(server);
    run(q, QStringLiteral("read"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QVector<Outbox::Entry<RemoteReading>> Outbox::readings(const QString &server, const QString &station,
                                                       int limit)
{
    QSqlQuery q = prepared(QStringLiteral("SELECT id, station, run_id, run_start, source, recno, taken_at, value, "
                                          "unit, emissivity FROM readings WHERE server = ? AND station = ? "
                                          "ORDER BY id LIMIT ?"));
    // Rows are read once, front to back, so Qt need not keep them for moving backwards.
    q.setForwardOnly(true);
    q.addBindValue(server);
    q.addBindValue(station);
    q.addBindValue(limit);
    run(q, QStringLiteral("read"));
    QVector<Entry<RemoteReading>> out;
    while (q.next()) {
        Entry<RemoteReading> e;
        e.id = q.value(0).toLongLong();
        RemoteReading &r = e.item;
        r.station = q.value(1).toString();
        r.runId = QUuid::fromString(q.value(2).toString());
        r.runStart = RemoteText::momentFrom(q.value(3).toString());
        // An unknown source falls back to Live, as alarmFrom does for kind.
        r.source = RemoteText::sourceFrom(q.value(4).toString()).value_or(RemoteReading::Source::Live);
        r.recno = q.value(5).toLongLong();
        r.takenAt = RemoteText::momentFrom(q.value(6).toString());
        r.value = q.value(7).toDouble();
        r.unit = q.value(8).toString();
        r.emissivity = q.value(9).toDouble();
        out.append(e);
    }
    return out;
}

QVector<Outbox::Entry<RemoteAlarm>> Outbox::alarms(const QString &server, const QString &station, int limit)
{
    QSqlQuery q = prepared(QStringLiteral("SELECT id, %1 FROM alarms WHERE server = ? AND station = ? ORDER BY "
                                          "id LIMIT ?")
                               .arg(AlarmColumns));
    q.setForwardOnly(true);
    q.addBindValue(server);
    q.addBindValue(station);
    q.addBindValue(limit);
    run(q, QStringLiteral("read"));
    QVector<Entry<RemoteAlarm>> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), alarmFrom(q, 1)});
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

// One statement for the whole batch: the ids are numbers of our own.
void Outbox::remove(const char *table, const QVector<qint64> &ids)
{
    // With no ids there is nothing to delete, and no statement is run.
    if (ids.isEmpty())
        return;
    QStringList list;
    list.reserve(ids.size());
    for (const qint64 id : ids)
        list << QString::number(id);
    // The ids come from qint64, so only digits and minus signs reach the SQL text; {3, 7, 12}
    // gives "DELETE FROM readings WHERE id IN (3,7,12)". A single statement is atomic on its own.
    exec(QStringLiteral("DELETE FROM %1 WHERE id IN (%2)").arg(QLatin1String(table), list.join(QLatin1Char(','))));
}

void Outbox::reject(const QString &server, const Entry<RemoteReading> &entry, const QString &sqlState,
                    const QString &reason)
{
    moveToRejected("readings", entry.id, server, entry.item.station, readingInWords(entry.item), sqlState, reason);
}

void Outbox::reject(const QString &server, const Entry<RemoteAlarm> &entry, const QString &sqlState,
                    const QString &reason)
{
    moveToRejected("alarms", entry.id, server, entry.item.station, alarmInWords(entry.item), sqlState, reason);
}

void Outbox::moveToRejected(const char *table, qint64 id, const QString &server, const QString &station,
                            const QString &entry, const QString &sqlState, const QString &reason)
{
    // The insert into rejected and the delete from the queue commit together, so an entry is never
    // in both places, and never in neither, after a failure.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        QSqlQuery keep = prepared(QStringLiteral("INSERT INTO rejected (server, station, entry, sql_state, reason, "
                                                 "rejected_at) VALUES (?, ?, ?, ?, ?, ?)"));
        // Bound as text even when empty: a null string would be NULL.
        for (const QVariant &v : {QVariant(server), QVariant(station), QVariant(entry),
                                  QVariant(sqlState.isNull() ? QStringLiteral("") : sqlState), QVariant(reason), QVariant(RemoteText::moment(QDateTime::currentDateTimeUtc()))})
            keep.addBindValue(v);
        run(keep, QStringLiteral("written"));
        remove(table, {id});
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(QSqlDatabase::database(m_connection)).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QVector<Outbox::Rejected> Outbox::rejected(const QString &server)
{
    QSqlQuery q = prepared(QStringLiteral("SELECT server, station, entry, sql_state, reason, rejected_at FROM "
                                          "rejected WHERE ? OR server = ? ORDER BY id"));
    q.addBindValue(server.isEmpty());
    q.addBindValue(server);
    run(q, QStringLiteral("read"));
    QVector<Rejected> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString(), RemoteText::momentFrom(q.value(5).toString())});
    return out;
}

qint64 Outbox::pending(const QString &server, const QString &station)
{
    qint64 total = 0;
    for (const char *table : {"readings", "alarms"}) {
        QSqlQuery q = prepared(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE server = ?").arg(QLatin1String(table)) +
            (station.isEmpty() ? QString() : QStringLiteral(" AND station = ?")));
        q.addBindValue(server);
        if (!station.isEmpty())
            q.addBindValue(station);
        run(q, QStringLiteral("read"));
        if (q.next())
            total += q.value(0).toLongLong();
    }
    return total;
}

QVector<QPair<QString, qint64>> Outbox::otherServers(const QString &server)
{
    // UNION ALL keeps equal rows. If a server has 5 readings and 5 alarms, UNION would merge the
    // two rows (server, 5) into one and report 5; with UNION ALL the sum is 10.
    QSqlQuery q = prepared(QStringLiteral("SELECT server, SUM(n) FROM (SELECT server, COUNT(*) AS n FROM readings "
                                          "GROUP BY server UNION ALL SELECT server, COUNT(*) FROM alarms GROUP BY "
                                          "server) WHERE server <> ? GROUP BY server ORDER BY server"));
    q.addBindValue(server);
    run(q, QStringLiteral("read"));
    QVector<QPair<QString, qint64>> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}

void Outbox::shrink()
{
    // The pragma frees one page a step, and Qt's driver steps a statement
    // without result columns only once: SQLite's own exec runs it through.
    // Another process may hold the file: the pages are given back next time.
    const QVariant handle = QSqlDatabase::database(m_connection).driver()->handle();
    // Only Qt's SQLite driver hands out a sqlite3* handle; with any other driver, shrink does
    // nothing.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    // The QVariant holds the pointer itself. A null handle, for a connection that is not open, is
    // skipped, and the result of sqlite3_exec is ignored.
    if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData()))
        sqlite3_exec(db, "PRAGMA incremental_vacuum", nullptr, nullptr, nullptr);
}

void Outbox::keepOpenAlarm(const QString &server, const RemoteAlarm &alarm)
{
    // Replaces the row with the same server, station, run id, kind and start time, so only the
    // latest state of each alarm is kept.
    writeAlarm(QStringLiteral("INSERT OR REPLACE INTO open_alarms"), server, alarm);
}

void Outbox::forgetOpenAlarm(const QString &server, const RemoteAlarm &alarm)
{
    // Matches the same five columns as open_alarms' primary key. Removing a row that does not
    // exist is not an error.
    QSqlQuery q = prepared(QStringLiteral("DELETE FROM open_alarms WHERE server = ? AND station = ? AND run_id = ? "
                                          "AND kind = ? AND started_at = ?"));
    for (const QVariant &v : {QVariant(server), QVariant(alarm.station), QVariant(uuidText(alarm.runId)),
                              QVariant(RemoteText::kind(alarm.kind)), QVariant(RemoteText::moment(alarm.start))})
        q.addBindValue(v);
    run(q, QStringLiteral("written"));
}

QVector<RemoteAlarm> Outbox::openAlarms(const QString &server, const QString &station)
{
    QSqlQuery q = prepared(QStringLiteral("SELECT %1 FROM open_alarms WHERE server = ? AND station = ? ORDER BY "
                                          "started_at")
                               .arg(AlarmColumns));
    q.addBindValue(server);
    q.addBindValue(station);
    run(q, QStringLiteral("read"));
    QVector<RemoteAlarm> out;
    // The select has no id column, so the alarm's columns start at 0.
    while (q.next())
        out.append(alarmFrom(q, 0));
    return out;
}

void Outbox::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(sql))
        fail(QStringLiteral("written"), q.lastError());
}

QSqlQuery Outbox::prepared(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // A failure to prepare is reported as "read", whatever the statement was going to do.
    if (!q.prepare(sql))
        fail(QStringLiteral("read"), q.lastError());
    return q;
}

void Outbox::run(QSqlQuery &query, const QString &what)
{
    // what is the word the caller chose for the message, "read" or "written".
    if (!query.exec())
        fail(what, query.lastError());
}

void Outbox::fail(const QString &what, const QSqlError &error) const
{
    // The path appears with the platform's separators, followed by Qt's text of the driver and
    // database error; fail never returns.
    throw DatabaseError(QStringLiteral("The queue %1 could not be %2: %3")
                            .arg(QDir::toNativeSeparators(m_path), what, error.text()));
}
