#include "remote/connectprobe.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#ifdef Q_OS_WIN
#include <winsock2.h>
#define pollSockets WSAPoll
#else
#include <poll.h>
#define pollSockets poll
#endif

#include <memory>
#include <vector>

namespace {

// The client library's shortest connect timeout.
constexpr int ProbeTimeoutS = 2;

} // namespace

ServerFailure ConnectProbe::diagnose(const DatabaseUrl &url)
{
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    // A short wait of its own: it follows a connection that has failed
    // already, and the end of a run waits for both.
    for (const auto &[key, value] : url.connectionParameters()) {
        keys.push_back(key.toUtf8());
        values.push_back(key == QLatin1String("connect_timeout") ? QByteArray::number(ProbeTimeoutS) : value.toUtf8());
    }
    std::vector<const char *> keyPointers;
    std::vector<const char *> valuePointers;
    for (size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);

    const std::unique_ptr<PGconn, void (*)(PGconn *)> conn(
        PQconnectStartParams(keyPointers.data(), valuePointers.data(), 0), PQfinish);
    if (!conn)
        return ServerFailure::fromSqlState(QString(), QStringLiteral("out of memory"));
    // The server's error then ends in its SQLSTATE: "...: FATAL:  28P01".
    PQsetErrorVerbosity(conn.get(), PQERRORS_SQLSTATE);
    ConnStatusType lastStatus = PQstatus(conn.get());
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (lastStatus != CONNECTION_BAD && polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        pollfd fd{};
        fd.fd = PQsocket(conn.get());
        fd.events = polling == PGRES_POLLING_READING ? POLLIN : POLLOUT;
        // The client library's own connect_timeout ends a wait that is too long.
        pollSockets(&fd, 1, ProbeTimeoutS * 1000);
        lastStatus = PQstatus(conn.get());
        polling = PQconnectPoll(conn.get());
    }
    if (polling == PGRES_POLLING_OK)
        return ServerFailure::none();

    const QString message = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
    static const QRegularExpression sqlStateAtEnd(QStringLiteral(":\\s+([0-9A-Z]{5})$"));
    const QRegularExpressionMatch m = sqlStateAtEnd.match(message);
    if (m.hasMatch())
        return ServerFailure::fromSqlState(m.captured(1), message.left(m.capturedStart()).simplified());
    ServerFailure f = ServerFailure::fromSqlState(QString(), message);
    if (lastStatus == CONNECTION_SSL_STARTUP) {
        f.kind = ServerFailure::Kind::Refusal;
        f.tls = true;
    }
    return f;
}
