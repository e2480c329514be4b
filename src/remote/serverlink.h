#pragma once

#include "remote/databaseurl.h"
#include "remote/remoterecords.h"
#include "remote/serverfailure.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// A station's connection to the central PostgreSQL server through Qt's
// QPSQL driver. It never changes the tables' layout: it checks at opening
// that the tables are there in the version it writes (the database's owner
// makes them with database-setup). Each send is one statement, committed
// on its own; a second delivery of an item is a no-op, so sending again
// what may have arrived already is always safe. The password comes from
// PGPASSWORD or ~/.pgpass through the client library. Used on one thread,
// but for cancel().
class ServerLink {
public:
    struct SendResult {
        ServerFailure failure; // kind None: committed
        // Places in the items sent of those the server holds already with
        // other content: they are left as the server has them.
        QVector<int> differing;
    };

    explicit ServerLink(const DatabaseUrl &url);
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // Connects, unless connected, and checks the tables' version (not with
    // checkSchema false, for the setup that makes them). The failure says
    // why it did not; failure() keeps it too.
    ServerFailure open(bool checkSchema = true);
    bool isOpen() const;
    void close();
    const ServerFailure &failure() const { return m_failure; }
    QString errorText() const { return m_failure.describe(); }

    // Inserts the items; an open alarm that arrives closed is closed.
    SendResult send(const QVector<RemoteReading> &readings);
    SendResult send(const QVector<RemoteAlarm> &alarms);

    // Each statement from now on ends after at most ms (the last try of a
    // run that is ending). False when the server could not be told.
    bool limitStatements(int ms);
    // Asks the server to cancel the statement running now; from any thread.
    void cancel();

    // The open connection, for the setup's statements.
    QSqlDatabase database() const;
    // Runs sql as a statement of its own; false and failure() on a fault.
    bool exec(const QString &sql);

private:
    SendResult query(const QString &sql, int rows);
    void fail(const ServerFailure &failure);
    void keepCancelHandle();
    void dropCancelHandle();

    DatabaseUrl m_url;
    QString m_connection;
    ServerFailure m_failure;
    QMutex m_cancelLock;
    void *m_cancel = nullptr; // the client library's PGcancel of the open connection
};
