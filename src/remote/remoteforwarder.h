#pragma once

#include "remote/databaseurl.h"

#include <QThread>

#include <functional>

class ForwardWorker;

// Sends a station's queue to the server from a thread of its own, so that a
// slow or absent server never holds up the readings: the run adds each
// reading to the queue and wakes the forwarder, which sends what is there.
// While the server cannot be reached it tries again every few seconds and
// leaves the queue to grow. The events are called on the thread of
// receiver: unreachable once per outage, with the reason, and back when the
// server takes readings again.
class RemoteForwarder {
public:
    struct Events {
        std::function<void(const QString &reason)> unreachable;
        std::function<void(qint64 sent)> back; // sent: entries delivered on reconnecting
    };

    // Entries for url of station, in the queue file queuePath.
    RemoteForwarder(const DatabaseUrl &url, const QString &station, const QString &queuePath,
                    QObject *receiver, Events events, int retryMs = 2000);
    ~RemoteForwarder();
    RemoteForwarder(const RemoteForwarder &) = delete;
    RemoteForwarder &operator=(const RemoteForwarder &) = delete;

    // Sends soon what was added to the queue; does not wait.
    void wake();
    // One last try to send everything, waited for, then the thread ends.
    // Returns the entries left in the queue for this station (0: all sent).
    qint64 finish();

private:
    QThread m_thread;
    ForwardWorker *m_worker; // lives in m_thread
};
