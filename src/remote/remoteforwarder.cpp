#include "remote/remoteforwarder.h"

#include "common/kelvoraerror.h"
#include "remote/queuesender.h"

#include <QPointer>
#include <QTimer>

#include <memory>

// The part that runs in the forwarder's thread: the queue and the server
// connection are opened, used and closed there.
class ForwardWorker : public QObject {
public:
    ForwardWorker(const DatabaseUrl &url, const QString &station, const QString &queuePath, QObject *receiver,
                  RemoteForwarder::Events events, int retryMs)
        : m_url(url), m_server(url.text()), m_station(station), m_queuePath(queuePath), m_receiver(receiver),
          m_events(std::move(events))
    {
        m_retry.setSingleShot(true);
        m_retry.setInterval(retryMs);
        QObject::connect(&m_retry, &QTimer::timeout, this, [this] { send(); });
    }

    // From a wake: while the server is away, only the retry timer tries.
    void sendAdded()
    {
        if (!m_down)
            send();
    }

    void send()
    {
        try {
            open();
            const QueueSender::Result result = QueueSender::sendAll(*m_outbox, *m_link, m_server, m_station);
            if (!result.finished) {
                noteDown(m_link->errorText());
                return;
            }
            if (m_down) {
                m_down = false;
                tell([sent = result.sent](const RemoteForwarder::Events &e) { e.back(sent); });
            }
        } catch (const KelvoraError &e) {
            noteDown(e.text());
        }
    }

    qint64 finish()
    {
        m_retry.stop();
        qint64 left = -1;
        try {
            open();
            QueueSender::sendAll(*m_outbox, *m_link, m_server, m_station);
            left = m_outbox->pending(m_server, m_station);
        } catch (const KelvoraError &) {
        }
        m_link.reset();
        m_outbox.reset();
        return left;
    }

private:
    void open()
    {
        if (!m_outbox)
            m_outbox = std::make_unique<Outbox>(m_queuePath);
        if (!m_link)
            m_link = std::make_unique<ServerLink>(m_url);
    }

    void noteDown(const QString &reason)
    {
        if (!m_down) {
            m_down = true;
            tell([reason](const RemoteForwarder::Events &e) { e.unreachable(reason); });
        }
        m_retry.start();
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
    QTimer m_retry{this};
    std::unique_ptr<Outbox> m_outbox;
    std::unique_ptr<ServerLink> m_link;
    bool m_down = false;
};

RemoteForwarder::RemoteForwarder(const DatabaseUrl &url, const QString &station, const QString &queuePath,
                                 QObject *receiver, Events events, int retryMs)
    : m_worker(new ForwardWorker(url, station, queuePath, receiver, std::move(events), retryMs))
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

qint64 RemoteForwarder::finish()
{
    qint64 left = -1;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, &left] { left = worker->finish(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    return left;
}
