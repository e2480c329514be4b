#pragma once

#include "remote/outbox.h"
#include "remote/serverlink.h"

#include <QDeadlineTimer>

// Sends what waits in a station's queue, oldest first, in batches of one
// statement each; a batch leaves the queue only after the server has
// committed it. Readings go first, then alarms; alarms go even when the
// server refuses the readings. A batch the server refuses for its content
// is split until the entries it refuses are found: those move to the
// queue's rejected entries and the rest is sent. So is an entry the server
// holds already with other content.
namespace QueueSender {

constexpr int BatchSize = 500;

struct Result {
    qint64 sent = 0;     // entries the server committed and the queue let go
    qint64 rejected = 0; // entries moved to the rejected ones
    // Why sending stopped before the queue was empty: an outage or a
    // refusal; kind None when everything went, or when the deadline ended
    // it (timedOut).
    ServerFailure failure;
    // The last refusal of a content the server gave, for the message.
    ServerFailure rejection;
    bool timedOut = false;

    bool finished() const { return !failure.failed() && !timedOut; }
};

struct Options {
    int batchSize = BatchSize;
    // The first batch of each kind (the forwarder sends one row first
    // after a failure).
    int firstBatchSize = BatchSize;
    // No batch starts after it, and each statement ends by it.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
};

// Sends the entries for server (a DatabaseUrl::serverKey); station empty:
// of every station. Opens the link when it is closed.
Result sendAll(Outbox &outbox, ServerLink &link, const QString &server, const QString &station,
               const Options &options = Options());

} // namespace QueueSender
