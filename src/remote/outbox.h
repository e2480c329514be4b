#pragma once

#include "remote/remoterecords.h"

#include <QPair>
#include <QString>
#include <QVector>

class QSqlError;
class QSqlQuery;

// The local queue of a station: an SQLite file that every reading and alarm
// is appended to, each in a transaction of its own, before anything is sent.
// An entry leaves it only once the server has committed it, so that a
// network that drops, a server that is down or a station that is killed
// loses nothing; what is left is sent in order at the next chance, also by
// another process (the next run, or the flush command). Several processes
// may use one file at once. Each entry is kept under the key of the server
// it is for (DatabaseUrl::serverKey). Entries the server refuses for their
// content are moved to a table of rejected entries, never dropped. The file
// and its folder are the user's alone (600 and 700). Not shared between
// threads: each thread opens its own. Throws DatabaseError naming the file
// when it cannot be used.
class Outbox {
public:
    template <typename T>
    struct Entry {
        qint64 id = 0;
        T item;
    };

    struct Rejected {
        QString server;
        QString station;
        QString entry; // the entry in words, with every value it held
        QString sqlState;
        QString reason;
        QDateTime at;
    };

    // busyTimeoutMs: how long a write waits for another process's.
    explicit Outbox(const QString &path, int busyTimeoutMs = 30000);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    // "queue.sqlite" in the user's data folder of the program, created
    // when missing.
    static QString defaultPath();
    QString path() const { return m_path; }

    void add(const QString &server, const RemoteReading &reading);
    void add(const QString &server, const RemoteAlarm &alarm);

    // The stations with entries waiting for server.
    QStringList stations(const QString &server);
    // The oldest entries of station for server, at most limit of them, in
    // the order they were added.
    QVector<Entry<RemoteReading>> readings(const QString &server, const QString &station, int limit);
    QVector<Entry<RemoteAlarm>> alarms(const QString &server, const QString &station, int limit);
    // Removes the entries of these ids, in one transaction.
    void removeReadings(const QVector<qint64> &ids);
    void removeAlarms(const QVector<qint64> &ids);
    // Moves an entry to the rejected ones, with the server's SQLSTATE
    // (empty when there is none) and reason.
    void reject(const QString &server, const Entry<RemoteReading> &entry, const QString &sqlState,
                const QString &reason);
    void reject(const QString &server, const Entry<RemoteAlarm> &entry, const QString &sqlState,
                const QString &reason);
    // The rejected entries, oldest first; server empty: of every server.
    QVector<Rejected> rejected(const QString &server);

    // Entries of both kinds left for server (station empty: every station).
    qint64 pending(const QString &server, const QString &station);
    // Other servers (other keys) with entries left, and how many each.
    QVector<QPair<QString, qint64>> otherServers(const QString &server);
    // Gives the pages of sent entries back, so that the file shrinks after
    // a backlog has gone.
    void shrink();

    // The latest state of each alarm entry still open, kept apart from the
    // entries waiting to be sent: a run that ends or is killed with an
    // entry open leaves it here, and the station's next run closes it.
    void keepOpenAlarm(const QString &server, const RemoteAlarm &alarm);
    void forgetOpenAlarm(const QString &server, const RemoteAlarm &alarm);
    QVector<RemoteAlarm> openAlarms(const QString &server, const QString &station);

private:
    void prepareFile();
    void upgrade();
    void exec(const QString &sql);
    QSqlQuery prepared(const QString &sql);
    void run(QSqlQuery &query, const QString &what);
    void writeAlarm(const QString &insertInto, const QString &server, const RemoteAlarm &alarm);
    void remove(const char *table, const QVector<qint64> &ids);
    void moveToRejected(const char *table, qint64 id, const QString &server, const QString &station,
                        const QString &entry, const QString &sqlState, const QString &reason);
    [[noreturn]] void fail(const QString &what, const QSqlError &error) const;

    QString m_path;
    QString m_connection;
};
