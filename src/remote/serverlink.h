#pragma once

#include "remote/databaseurl.h"
#include "remote/remoterecords.h"

#include <QString>
#include <QVector>

#include <functional>

class QSqlError;

// A connection to the central PostgreSQL server through Qt's QPSQL driver.
// On opening it creates the tables "readings" and "alarms" when they are
// missing; each has a key (station, run start and the item's place in the
// run) that turns a second delivery of the same item into a no-op, so
// sending again what may have arrived already is always safe. The password
// comes from PGPASSWORD or ~/.pgpass through the client library. Used on one
// thread.
class ServerLink {
public:
    enum class State {
        Open,
        Unreachable, // no answer: the network or the server is down; worth trying again
        Refused,     // the server answered and refused the login or the tables
    };

    explicit ServerLink(const DatabaseUrl &url);
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // Connects, unless connected, and makes the tables; the reason of a
    // failure is in errorText().
    State open();
    bool isOpen() const;
    void close();
    QString errorText() const { return m_error; }

    // Inserts the items in one transaction, skipping those already on the
    // server. False when the transaction did not commit (errorText() says
    // why; the connection is closed then, so that the next open() makes a
    // fresh one).
    bool send(const QVector<RemoteReading> &readings);
    bool send(const QVector<RemoteAlarm> &alarms);

    // The statements that make the tables, for the documentation and tests.
    static QStringList tableStatements();

private:
    bool run(const QString &sql, const QVector<QVariant> &values);
    bool inTransaction(const std::function<bool()> &work);
    void noteFailure(const QSqlError &error);

    DatabaseUrl m_url;
    QString m_connection;
    QString m_error;
};
