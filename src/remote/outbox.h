#pragma once

#include "remote/remoterecords.h"

#include <QString>
#include <QVector>

class QSqlError;

// The local queue of a station: an SQLite file that every reading and alarm
// is appended to, each in a transaction of its own, before anything is sent.
// A reading leaves it only once the server has committed it, so that a
// network that drops, a server that is down or a station that is killed
// loses nothing; what is left is sent in order at the next chance, also by
// another process (the next run, or the flush command). Several processes
// may use one file at once. Each entry names the server it is for (the
// text of its DatabaseUrl). Not shared between threads: each thread opens
// its own. Throws DatabaseError naming the file when it cannot be used.
class Outbox {
public:
    template <typename T>
    struct Entry {
        qint64 id = 0;
        T item;
    };

    explicit Outbox(const QString &path);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    // "queue.sqlite" in the user's data folder of the program, created
    // when missing.
    static QString defaultPath();
    QString path() const { return m_path; }

    void add(const QString &server, const RemoteReading &reading);
    void add(const QString &server, const RemoteAlarm &alarm);

    // The oldest entries for server, at most limit of them, in the order
    // they were added; station empty: of every station.
    QVector<Entry<RemoteReading>> readings(const QString &server, const QString &station, int limit);
    QVector<Entry<RemoteAlarm>> alarms(const QString &server, const QString &station, int limit);
    // Removes the entries of these ids, in one transaction.
    void removeReadings(const QVector<qint64> &ids);
    void removeAlarms(const QVector<qint64> &ids);

    // Entries of both kinds left for server (station empty: every station).
    qint64 pending(const QString &server, const QString &station);

private:
    void exec(const QString &sql);
    void remove(const char *table, const QVector<qint64> &ids);
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;

    QString m_path;
    QString m_connection;
};
