/*
 * Moves queued readings and alarms for one server to it, batch by batch, and removes each batch
 * from the queue only once the server has taken it. sendAll opens the link and walks the stations;
 * for each one, a KindSender for readings runs first and a KindSender for alarms runs after it.
 * Both senders write into the same Result. In each batch, sendStation fetches entries, caps the
 * statement time by the deadline and hands them to deliver. deliver halves a batch the server
 * refuses for its content until single entries remain, and those go to the rejected ones.
 */
#include "remote/queuesender.h"

namespace QueueSender {

namespace {

// Sends one kind of entry of one station.
template <typename T>
class KindSender {
public:
    // Keeps references only: the outbox, link, server text, options and result must outlive the
    // sender, as they do inside sendAll.
    KindSender(Outbox &outbox, ServerLink &link, const QString &server, const Options &options, Result &result)
        : m_outbox(outbox), m_link(link), m_server(server), m_options(options), m_result(result)
    {
    }

    // Until the station's entries of this kind are gone, or a failure
    // other than a refused content stops it (returned).
    ServerFailure sendStation(const QString &station)
    {
        // A delivery that does not fail removes or rejects every entry of its batch, so each fetch
        // gets later entries and an empty fetch ends the loop.
        for (;;) {
            if (m_options.deadline.hasExpired()) {
                m_result.timedOut = true;
                return {};
            }
            // With firstBatchSize 1 and batchSize 500, the batches are 1, 500, 500, and so on;
            // m_first is not reset per station.
            const QVector<Outbox::Entry<T>> batch = fetch(station, m_first ? m_options.firstBatchSize
                                                                             : m_options.batchSize);
            if (batch.isEmpty())
                return {};
            // Before every batch the statement timeout is set to what is left, for example 1200
            // ms, so that a statement cannot run past the deadline; a Forever deadline skips this.
            if (!m_options.deadline.isForever() &&
                !m_link.limitStatements(int(m_options.deadline.remainingTime())))
                return m_link.failure();
            const ServerFailure failure = deliver(batch);
            if (failure.failed())
                return failure;
            // Cleared only after a batch that went through, so a failed first batch keeps the
            // small size for the next try.
            m_first = false;
        }
    }

private:
    QVector<Outbox::Entry<T>> fetch(const QString &station, int limit);
    void remove(const QVector<qint64> &ids);

    // Sends entries; on a refused content, each half on its own until the
    // entries the server refuses are single ones.
    ServerFailure deliver(const QVector<Outbox::Entry<T>> &entries)
    {
        // items keeps the order of entries, so the positions that send reports back in differing
        // are indexes into entries.
        QVector<T> items;
        QVector<qint64> ids;
        items.reserve(entries.size());
        ids.reserve(entries.size());
        for (const Outbox::Entry<T> &e : entries) {
            items.append(e.item);
            ids.append(e.id);
        }
        const ServerLink::SendResult sent = m_link.send(items);
        if (!sent.failure.failed()) {
            for (int place : sent.differing) {
                m_outbox.reject(m_server, entries[place], QString(),
                                QStringLiteral("the server holds this entry already, with other values"));
                ids.removeOne(entries[place].id);
                ++m_result.rejected;
            }
            // The ids that are left belonged to rows that were committed; they leave the queue
            // only now.
            remove(ids);
            m_result.sent += ids.size();
            return {};
        }
        // An outage or refusal leaves every entry of this batch queued for a later try.
        if (sent.failure.kind != ServerFailure::Kind::Content)
            return sent.failure;
        m_result.rejection = sent.failure;
        if (entries.size() == 1) {
            m_outbox.reject(m_server, entries.first(), sent.failure.sqlState, sent.failure.text);
            ++m_result.rejected;
            return {};
        }
        // Five entries split as [0,2) and [2,5); a refused half of three splits again into 1 and
        // 2.
        const int half = int(entries.size() / 2);
        const ServerFailure first = deliver(entries.mid(0, half));
        // When the first half fails, the second half is not sent and stays queued.
        if (first.failed())
            return first;
        return deliver(entries.mid(half));
    }

    Outbox &m_outbox;
    ServerLink &m_link;
    const QString &m_server;
    const Options &m_options;
    Result &m_result;
    // Lives as long as the sender, so it covers the first batch of this kind across all stations.
    bool m_first = true;
};

// Each kind reads from, and removes from, its own part of the outbox.
template <>
QVector<Outbox::Entry<RemoteReading>> KindSender<RemoteReading>::fetch(const QString &station, int limit)
{
    return m_outbox.readings(m_server, station, limit);
}

template <>
QVector<Outbox::Entry<RemoteAlarm>> KindSender<RemoteAlarm>::fetch(const QString &station, int limit)
{
    return m_outbox.alarms(m_server, station, limit);
}

template <>
void KindSender<RemoteReading>::remove(const QVector<qint64> &ids)
{
    m_outbox.removeReadings(ids);
}

template <>
void KindSender<RemoteAlarm>::remove(const QVector<qint64> &ids)
{
    m_outbox.removeAlarms(ids);
}

} // namespace

Result sendAll(Outbox &outbox, ServerLink &link, const QString &server, const QString &station,
               const Options &options)
{
    // When the link cannot be opened, nothing is sent and the open failure is the result.
    Result result;
    result.failure = link.open();
    if (result.failure.failed())
        return result;
    KindSender<RemoteReading> readings(outbox, link, server, options, result);
    KindSender<RemoteAlarm> alarms(outbox, link, server, options, result);
    // An empty station means every station the outbox holds entries of for this server.
    const QStringList stations = station.isEmpty() ? outbox.stations(server) : QStringList{station};
    for (const QString &name : stations) {
        const ServerFailure readingsFailure = readings.sendStation(name);
        // A refusal of the readings leaves the alarms to try; an outage
        // ends the round.
        if (readingsFailure.kind == ServerFailure::Kind::Outage) {
            result.failure = readingsFailure;
            break;
        }
        // A refusal closes the link; it is reopened for the alarms, and when that reopening fails
        // the round stops with the readings' failure.
        if (readingsFailure.failed() && !link.isOpen() && link.open().failed()) {
            result.failure = readingsFailure;
            break;
        }
        const ServerFailure alarmsFailure = alarms.sendStation(name);
        // The alarms' failure, when there is one, wins over the readings'.
        if (alarmsFailure.failed() || readingsFailure.failed())
            result.failure = alarmsFailure.failed() ? alarmsFailure : readingsFailure;
        if (alarmsFailure.kind == ServerFailure::Kind::Outage || result.timedOut)
            break;
    }
    // Shrinks only when entries left the queue.
    if (result.sent > 0 || result.rejected > 0)
        outbox.shrink();
    return result;
}

} // namespace QueueSender
