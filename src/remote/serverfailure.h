#pragma once

#include <QString>

class QSqlError;

// Why the server did not take what a station sent, told apart by the
// SQLSTATE the server gave (never by its words, which come in the server's
// language), so that the station knows whether to try again:
// - Outage: the server or the network is away for a while (classes 08, 53,
//   57, 40, 55, 58, a lost connection, no answer): try again later.
// - Refusal: the server answered and says no to the station itself (a
//   login, a right, a missing table: classes 28, 42, 3D, 3F, 0A, 0L, 0P; a
//   TLS or certificate failure): trying again helps only once somebody
//   mends it.
// - Content: the server refuses the rows sent (classes 22, 23, 44): the
//   other rows can still go.
struct ServerFailure {
    enum class Kind { None, Outage, Refusal, Content };

    Kind kind = Kind::None;
    QString sqlState; // empty when the server gave none
    QString text;     // the server's or the client library's own words
    bool tls = false; // the TLS handshake or the server's certificate failed
    // Set when the station itself finds the server unfit (a schema of
    // another version): what to do, in place of the SQLSTATE's advice.
    QString advice;

    static ServerFailure none() { return {}; }
    static ServerFailure fromSqlState(const QString &sqlState, const QString &text);
    static ServerFailure fromError(const QSqlError &error);
    static Kind kindOf(const QString &sqlState);

    bool failed() const { return kind != Kind::None; }
    // "SQLSTATE 42501: permission denied for table readings", or the text
    // alone when there is no SQLSTATE.
    QString describe() const;
    // What the operator can do about a refusal: "grant the station's role ..."
    QString whatToDo() const;
};
