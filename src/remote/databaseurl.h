#pragma once

#include <QString>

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
    QString sslmode;
    int connectTimeoutS = 10;

    // The URL without parts it does not give, e.g. "postgresql://lab@db1:5433/plant":
    // what names this server in messages and in the local queue.
    QString text() const;

    // Parses url. On a fault returns std::nullopt and sets *error to what is
    // wrong, for a message: an unknown scheme, a password in the URL, a bad
    // port, an unknown or malformed parameter.
    static std::optional<DatabaseUrl> parse(const QString &url, QString *error);
};
