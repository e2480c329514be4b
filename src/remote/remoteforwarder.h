#pragma once

#include "remote/databaseurl.h"
#include "remote/serverfailure.h"

#include <QThread>

#include <functional>

class ForwardWorker;

// Sends a station's queue to the server from a thread of its own, so that a
// slow, absent or refusing server never holds up the readings: the run adds
// each reading to the queue and wakes the forwarder, which sends what is
// there. While the server is away it tries again after 2 s, then after
// twice as long each time up to a minute; while it refuses, every minute.
// The events are called on the thread of receiver.
class RemoteForwarder {
public:
    struct Events {
        // The server is away: at the start of the outage, and again every
        // ten minutes while it lasts; queued: the station's entries waiting.
        std::function<void(const ServerFailure &why, qint64 queued)> outage;
        // The server refuses the station: once for each new reason.
        std::function<void(const ServerFailure &why, qint64 queued)> refused;
        // The server takes entries again after an outage or a refusal.
        std::function<void(qint64 sent)> back;
        // Entries moved to the rejected ones: how many this time, and the
        // server's last reason (kind None when they differed from rows
        // that the server holds).
        std::function<void(qint64 count, const ServerFailure &why)> rejected;
    };

    struct Finish {
        qint64 left = -1;     // the station's entries still queued; -1: unknown
        ServerFailure reason; // why they are (an outage or a refusal); None when time ran out
        bool timedOut = false;
        qint64 rejected = 0; // entries moved to the rejected ones since the start
    };

    // Entries of station for the server url names, in the queue file queuePath.
    RemoteForwarder(const DatabaseUrl &url, const QString &station, const QString &queuePath,
                    QObject *receiver, Events events, int firstRetryMs = 2000);
    ~RemoteForwarder();
    RemoteForwarder(const RemoteForwarder &) = delete;
    RemoteForwarder &operator=(const RemoteForwarder &) = delete;

    // Sends soon what was added to the queue; does not wait.
    void wake();
    // One last try to send, for at most withinMs, then the thread ends; a
    // statement still running then is cancelled. What is not sent stays
    // queued.
    Finish finish(int withinMs = 5000);

private:
    QThread m_thread;
    ForwardWorker *m_worker; // lives in m_thread
};
