#include "remote/remoteforwarder.h"

#include "common/kelvoraerror.h"
#include "remote/outbox.h"
#include "remote/queuesender.h"
#include "remote/serverlink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int LongestRetryMs = 60 * 1000;
// How long the queue's writes wait for another process's: short, so that
// the end of a run never waits long for a queue someone holds.
constexpr int QueueBusyTimeoutMs = 2000;
// How often a lasting outage is told again.
constexpr qint64 OutageReminderMs = 10 * 60 * 1000;

} // namespace

// The part that runs in the forwarder's thread: the queue and the server
// connection are opened, used and closed there.
class ForwardWorker : public QObject {
public:
    ForwardWorker(const DatabaseUrl &url, const QString &station, const QString &queuePath, QObject *receiver,
                  RemoteForwarder::Events events, int firstRetryMs)
        : m_url(url), m_server(url.serverKey()), m_station(station), m_queuePath(queuePath),
          m_receiver(receiver), m_events(std::move(events)), m_firstRetryMs(firstRetryMs)
    {
        m_retry.setSingleShot(true);
        QObject::connect(&m_retry, &QTimer::timeout, this, [this] { send(); });
    }

    // From a wake: while the server is away or refuses, only the retry
    // timer tries.
    void sendAdded()
    {
        if (!m_failure.failed())
            send();
    }

    void send()
    {
        ServerFailure failure;
        try {
            open();
            // After a failure, one row first: a server that still refuses,
            // or still has the table locked, logs one row, not five hundred.
            QueueSender::Options options;
            if (m_failure.failed())
                options.firstBatchSize = 1;
            const QueueSender::Result result =
                QueueSender::sendAll(*m_outbox, *m_link, m_server, m_station, options);
            noteRejected(result);
            failure = result.failure;
            if (!failure.failed()) {
                if (m_failure.failed())
                    tell([sent = result.sent](const RemoteForwarder::Events &e) { e.back(sent); });
                m_failure = {};
                m_retryMs = m_firstRetryMs;
                return;
            }
        } catch (const KelvoraError &e) {
            // The queue itself cannot be read: an outage of ours.
            failure = ServerFailure::fromSqlState(QString(), e.text());
            failure.kind = ServerFailure::Kind::Outage;
        }
        noteFailure(failure);
    }

    RemoteForwarder::Finish finish(int withinMs)
    {
        m_retry.stop();
        RemoteForwarder::Finish out;
        // A server that did not answer a moment ago is not waited for again:
        // what is queued stays for the next run.
        const bool away = m_failure.kind == ServerFailure::Kind::Outage && !(m_link && m_link->isOpen());
        try {
            open();
            if (away) {
                out.reason = m_failure;
            } else {
                QueueSender::Options options;
                options.deadline = QDeadlineTimer(withinMs);
                const QueueSender::Result result =
                    QueueSender::sendAll(*m_outbox, *m_link, m_server, m_station, options);
                m_rejected += result.rejected;
                out.reason = result.failure;
                out.timedOut = result.timedOut;
            }
            out.left = m_outbox->pending(m_server, m_station);
        } catch (const KelvoraError &e) {
            out.reason = ServerFailure::fromSqlState(QString(), e.text());
            out.reason.kind = ServerFailure::Kind::Outage;
        }
        // A failure of the last try that ran out of time is the deadline's.
        if (out.reason.sqlState == QLatin1String("57014"))
            out.timedOut = true;
        if (!out.reason.failed() || out.timedOut)
            out.reason = m_failure.kind == ServerFailure::Kind::Refusal ? m_failure : out.reason;
        out.rejected = m_rejected;
        {
            QMutexLocker lock(&m_linkGuard);
            m_link.reset();
        }
        m_outbox.reset();
        return out;
    }

    // From the forwarder's owner, while this thread may be in a statement.
    void cancel()
    {
        QMutexLocker lock(&m_linkGuard);
        if (m_link)
            m_link->cancel();
    }

private:
    void open()
    {
        if (!m_outbox)
            m_outbox = std::make_unique<Outbox>(m_queuePath, QueueBusyTimeoutMs);
        if (!m_link) {
            QMutexLocker lock(&m_linkGuard);
            m_link = std::make_unique<ServerLink>(m_url);
        }
    }

    void noteRejected(const QueueSender::Result &result)
    {
        m_rejected += result.rejected;
        if (result.rejected > 0)
            tell([count = result.rejected, why = result.rejection](const RemoteForwarder::Events &e) {
                e.rejected(count, why);
            });
    }

    void noteFailure(const ServerFailure &failure)
    {
        const qint64 queued = queuedNow();
        if (failure.kind == ServerFailure::Kind::Refusal) {
            if (m_failure.kind != ServerFailure::Kind::Refusal || m_failure.sqlState != failure.sqlState ||
                m_failure.tls != failure.tls || m_failure.advice != failure.advice)
                tell([failure, queued](const RemoteForwarder::Events &e) { e.refused(failure, queued); });
            m_retryMs = LongestRetryMs;
        } else {
            if (m_failure.kind != ServerFailure::Kind::Outage || m_sinceOutageTold.elapsed() >= OutageReminderMs) {
                m_sinceOutageTold.start();
                tell([failure, queued](const RemoteForwarder::Events &e) { e.outage(failure, queued); });
            }
        }
        m_failure = failure;
        m_retry.start(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, LongestRetryMs);
    }

    qint64 queuedNow()
    {
        try {
            return m_outbox ? m_outbox->pending(m_server, m_station) : -1;
        } catch (const KelvoraError &) {
            return -1;
        }
    }

    template <typename F>
    void tell(F call)
    {
        QMetaObject::invokeMethod(
            m_receiver, [events = m_events, call] { call(events); }, Qt::QueuedConnection);
    }

    const DatabaseUrl m_url;
    const QString m_server;
    const QString m_station;
    const QString m_queuePath;
    QObject *m_receiver;
    const RemoteForwarder::Events m_events;
    const int m_firstRetryMs;
    int m_retryMs = m_firstRetryMs;
    QTimer m_retry{this};
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<ServerLink> m_link;
    QMutex m_linkGuard; // m_link's creation and end, against cancel()
    ServerFailure m_failure; // of the last try; None while the server takes entries
    QElapsedTimer m_sinceOutageTold;
    qint64 m_rejected = 0;
};

RemoteForwarder::RemoteForwarder(const DatabaseUrl &url, const QString &station, const QString &queuePath,
                                 QObject *receiver, Events events, int firstRetryMs)
    : m_worker(new ForwardWorker(url, station, queuePath, receiver, std::move(events), firstRetryMs))
{
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    wake();
}

RemoteForwarder::~RemoteForwarder()
{
    if (m_thread.isRunning())
        finish();
}

void RemoteForwarder::wake()
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->sendAdded(); }, Qt::QueuedConnection);
}

RemoteForwarder::Finish RemoteForwarder::finish(int withinMs)
{
    // The worker may be in the middle of a send when this is asked: the
    // time counts from now, and a statement still running at its end is
    // cancelled, so that the end of a run never waits long for a server.
    QElapsedTimer clock;
    clock.start();
    Finish out;
    QSemaphore done;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, &out, &done, withinMs, clock] {
            out = worker->finish(std::max(0, withinMs - int(clock.elapsed())));
            done.release();
        },
        Qt::QueuedConnection);
    if (!done.tryAcquire(1, withinMs + 500)) {
        m_worker->cancel();
        done.acquire();
    }
    m_thread.quit();
    m_thread.wait();
    return out;
}
