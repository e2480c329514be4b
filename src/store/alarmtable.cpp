/*
 * Keeps a list of AlarmEntry records in the AlarmLog table, one row per entry keyed by its place
 * in the list, and reads them back in that order. put writes or overwrites one row, replaceAll
 * empties the table and rewrites the whole list inside the database's inBulk call, and entries
 * reads the rows sorted by position. Times are stored as ISO text. Each failing statement is
 * passed to the database's raise with a message.
 */
#include "store/alarmtable.h"

#include "store/kelvoradatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString timeText(const QDateTime &moment)
{
    // An invalid time, such as the end of an open entry, is stored as an empty string, which
    // entries reads back as an open entry.
    return moment.isValid() ? moment.toString(Qt::ISODate) : QString();
}

} // namespace

const char *AlarmTable::createStatement()
{
    return "CREATE TABLE IF NOT EXISTS AlarmLog (position INTEGER PRIMARY KEY, limitname TEXT, "
           "limitvalue REAL, unit TEXT, starttime TEXT, lasttime TEXT, endtime TEXT, readings INTEGER, "
           "peak REAL)";
}

AlarmTable::AlarmTable(KelvoraDatabase &database) : m_database(database)
{
}

void AlarmTable::put(int position, const AlarmEntry &entry)
{
    QSqlQuery query(m_database.connection());
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO AlarmLog (position, limitname, limitvalue, unit, "
                       "starttime, lasttime, endtime, readings, peak) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The values are bound in the order of the column list, and a row already at this position is
    // replaced.
    for (const QVariant &value :
         {QVariant(position), QVariant(limitName(entry.limit)), QVariant(entry.limitValue),
          QVariant(entry.unit), QVariant(timeText(entry.start)), QVariant(timeText(entry.last)),
          QVariant(timeText(entry.end)), QVariant(entry.readings), QVariant(entry.peak)})
        query.addBindValue(value);
    if (!query.exec())
        m_database.raise(QStringLiteral("Cannot store an alarm log entry"), query.lastError());
}

void AlarmTable::replaceAll(const QVector<AlarmEntry> &entries)
{
    m_database.inBulk([&] {
        // The table is emptied first so that rows from an earlier, longer list do not stay behind
        // at higher positions.
        clear();
        for (int i = 0; i < entries.size(); ++i)
            put(i, entries[i]);
    });
}

void AlarmTable::clear()
{
    QSqlQuery query(m_database.connection());
    if (!query.exec(QStringLiteral("DELETE FROM AlarmLog")))
        m_database.raise(QStringLiteral("Cannot empty the alarm log"), query.lastError());
}

QVector<AlarmEntry> AlarmTable::entries() const
{
    QSqlQuery query(m_database.connection());
    if (!query.exec(
            QStringLiteral("SELECT limitname, limitvalue, unit, starttime, lasttime, endtime, readings, "
                           "peak FROM AlarmLog ORDER BY position")))
        m_database.raise(QStringLiteral("Cannot read the alarm log"), query.lastError());
    QVector<AlarmEntry> out;
    while (query.next()) {
        AlarmEntry e;
        const QString limit = query.value(0).toString();
        // A row whose limit name is neither "high" nor "low" is skipped rather than given a
        // default.
        if (limit != limitName(AlarmEntry::Limit::High) && limit != limitName(AlarmEntry::Limit::Low))
            continue;
        e.limit =
            limit == limitName(AlarmEntry::Limit::High) ? AlarmEntry::Limit::High : AlarmEntry::Limit::Low;
        e.limitValue = query.value(1).toDouble();
        e.unit = query.value(2).toString();
        e.start = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
        e.last = QDateTime::fromString(query.value(4).toString(), Qt::ISODate);
        const QString end = query.value(5).toString();
        e.end = QDateTime::fromString(end, Qt::ISODate);
        e.readings = query.value(6).toInt();
        e.peak = query.value(7).toDouble();
        // A row is dropped when its start or last time fails to parse, or when its end has text
        // that fails to parse. An empty end leaves end invalid, so the entry reads back as open.
        if (!e.start.isValid() || !e.last.isValid() || (!end.isEmpty() && !e.end.isValid()))
            continue;
        out.append(e);
    }
    return out;
}
