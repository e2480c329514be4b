// Prints how fast a station's queue reaches the central database after an
// outage: 10,000 readings are queued (one transaction each) while the server
// is stopped, then the server is started and the whole queue is sent.
// Target: the 10,000 readings on the server within 5 s. The server is a
// throw-away PostgreSQL cluster of the benchmark's own (initdb and pg_ctl
// from Debian's postgresql package, as "nobody" when run as root).

#include "../tests/support/pgcluster.h"
#include "remote/outbox.h"
#include "remote/queuesender.h"
#include "remote/serverlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Readings = 10000;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (PgCluster::binDir().isEmpty()) {
        std::fprintf(stderr, "bench_forward: PostgreSQL is not installed (apt-get install postgresql)\n");
        return 1;
    }
    qputenv("PGPASSWORD", PgCluster::Password);
    qputenv("PGPASSFILE", "/nonexistent");
    PgCluster cluster;
    if (!cluster.ok()) {
        std::fprintf(stderr, "bench_forward: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    QString error;
    const DatabaseUrl url = *DatabaseUrl::parse(cluster.url(), &error);
    const QString server = url.text();
    ServerLink link(url);
    if (link.open() != ServerLink::State::Open) {
        std::fprintf(stderr, "bench_forward: %s\n", qPrintable(link.errorText()));
        return 1;
    }

    // The outage: the server stops and the station goes on queueing.
    cluster.stop();
    QTemporaryDir dir;
    Outbox outbox(dir.filePath(QStringLiteral("queue.sqlite")));
    const QDateTime runStart = QDateTime::currentDateTimeUtc();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= Readings; ++i) {
        RemoteReading r;
        r.station = QStringLiteral("oven 1");
        r.runStart = runStart;
        r.recno = i;
        r.takenAt = runStart.addSecs(i);
        r.value = 20.0 + (i % 200) / 10.0;
        r.unit = QStringLiteral("C");
        r.emissivity = 0.95;
        outbox.add(server, r);
    }
    const double queueSeconds = timer.nsecsElapsed() / 1e9;
    const QueueSender::Result away = QueueSender::sendAll(outbox, link, server, QString());

    // The server is back.
    if (!cluster.start()) {
        std::fprintf(stderr, "bench_forward: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    timer.restart();
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server, QString());
    const double sendSeconds = timer.nsecsElapsed() / 1e9;
    const QString onServer = cluster.rows(QStringLiteral("SELECT count(*) FROM readings")).value(0).value(0);

    std::printf("queued while the server was away: %d readings in %.2f s (%.3f ms each), %lld sent then\n",
                Readings, queueSeconds, queueSeconds * 1000 / Readings, static_cast<long long>(away.sent));
    std::printf("sent after the outage: %lld readings in %.2f s = %.0f readings/s (batches of %d); "
                "on the server: %s; left in the queue: %lld\n",
                static_cast<long long>(result.sent), sendSeconds, result.sent / sendSeconds,
                QueueSender::BatchSize, qPrintable(onServer),
                static_cast<long long>(outbox.pending(server, QString())));
    std::printf("target: %d queued readings within 5 s: %s\n", Readings,
                result.finished && result.sent == Readings && sendSeconds <= 5.0 ? "met" : "NOT MET");
    return result.finished && onServer == QString::number(Readings) ? 0 : 1;
}
