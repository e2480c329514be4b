#pragma once

#include "remote/outbox.h"
#include "remote/serverlink.h"

// Sends what waits in a station's queue, oldest first, in batches of one
// transaction each; a batch leaves the queue only after the server has
// committed it. Readings go first, then alarms.
namespace QueueSender {

constexpr int BatchSize = 500;

struct Result {
    qint64 sent = 0;      // entries the server committed and the queue let go
    bool finished = true; // false: sending stopped at a failure (link.errorText())
    ServerLink::State state = ServerLink::State::Open; // of the link when sending stopped
};

// Sends the entries for server (the text of the link's URL); station empty:
// of every station. Opens the link when it is closed.
Result sendAll(Outbox &outbox, ServerLink &link, const QString &server, const QString &station,
               int batchSize = BatchSize);

} // namespace QueueSender
