#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>

// Where the readings of a station go: a PostgreSQL server given as a URL
//   postgresql://[user@][host][:port][/database][?host=/socket/dir&sslmode=...]
// (also postgres://). The password never appears in it: the client library
// finds it in PGPASSWORD or ~/.pgpass, so it stays out of the process list
// and the shell history. Empty parts are left to the client library's
// defaults (the login name, the local socket, port 5432).
struct DatabaseUrl {
    QString user;
    QString host; // a name, an address, or a socket folder (starting with '/')
    int port = 0; // 0: the default
    QString database;
    // TLS: the mode and the files of the CA, the client's certificate and key.
    QString sslmode;
    QString sslrootcert;
    QString sslcert;
    QString sslkey;
    int connectTimeoutS = 3;

    // The URL without parts it does not give, e.g.
    // "postgresql://lab@db1:5433/plant?sslmode=verify-full": what names
    // this server in messages.
    QString text() const;

    // The server and login the URL reaches, whatever its spelling:
    // "postgresql://lab@localhost:5432/plant" for "postgres://lab@127.0.0.1/plant?sslmode=require"
    // too. Parts the URL leaves out are filled in as the client library
    // does (PGUSER, PGHOST, PGPORT, PGDATABASE, the login name, the local
    // socket, 5432); 127.0.0.1, ::1 and localhost are one host. The station's
    // queue keeps its entries under this key.
    QString serverKey() const;

    // The connection parameters for the client library, as keyword and
    // value: the URL's parts, the connect timeout, TCP keepalives and the
    // session's statement and lock timeouts, so that no statement waits
    // for long on a locked table or a silent network.
    QVector<QPair<QString, QString>> connectionParameters() const;

    // Parses url. On a fault returns std::nullopt and sets *error to what is
    // wrong, for a message: an unknown scheme, a password in the URL, a bad
    // port, an unknown or malformed parameter. The message never repeats a
    // password that the URL held.
    static std::optional<DatabaseUrl> parse(const QString &url, QString *error);
};
