#include "remote/queuesender.h"

namespace QueueSender {

namespace {

template <typename T>
QVector<T> items(const QVector<Outbox::Entry<T>> &entries, QVector<qint64> &ids)
{
    QVector<T> out;
    out.reserve(entries.size());
    ids.clear();
    for (const Outbox::Entry<T> &e : entries) {
        out.append(e.item);
        ids.append(e.id);
    }
    return out;
}

} // namespace

Result sendAll(Outbox &outbox, ServerLink &link, const QString &server, const QString &station, int batchSize)
{
    Result result;
    result.state = link.open();
    if (result.state != ServerLink::State::Open) {
        result.finished = false;
        return result;
    }
    QVector<qint64> ids;
    const auto failed = [&] {
        result.finished = false;
        result.state = ServerLink::State::Unreachable;
        return result;
    };
    for (;;) {
        const QVector<RemoteReading> batch = items(outbox.readings(server, station, batchSize), ids);
        if (batch.isEmpty())
            break;
        if (!link.send(batch))
            return failed();
        outbox.removeReadings(ids);
        result.sent += batch.size();
    }
    for (;;) {
        const QVector<RemoteAlarm> batch = items(outbox.alarms(server, station, batchSize), ids);
        if (batch.isEmpty())
            break;
        if (!link.send(batch))
            return failed();
        outbox.removeAlarms(ids);
        result.sent += batch.size();
    }
    return result;
}

} // namespace QueueSender
