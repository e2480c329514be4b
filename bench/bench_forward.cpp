// Prints how fast a station's queue drains to the central database, beside
// psql writing the same rows the way a hand-made loader would: multi-row
// INSERTs of QueueSender::BatchSize rows, each in a transaction of its own.
// Target: the drain takes at most 1.5 times as long as psql.
//
// The server is a throw-away PostgreSQL cluster of the benchmark's own
// (initdb and pg_ctl from Debian's postgresql package, as "nobody" when run
// as root) with fsync, synchronous_commit and full_page_writes on, as on a
// real server, so that every commit waits for the disk. Its tables are made
// by the superuser with the statements database-setup runs.
//
// Order, so that each side meets the same conditions: psql, the drain,
// psql again; the psql figure is the mean of its two runs. Before each run
// the table is emptied and a checkpoint written, so that every run starts
// from an empty table and a fresh checkpoint. A COPY of all rows in one
// transaction is timed last, as the floor of what the server can take.
//
// Also printed: the time to fill the queue (one transaction per reading,
// as a station does; not part of the comparison), the queue file's size
// before and after the drain, whether the next-batch query of the queue
// uses its index, and the processor time of this process, of psql and of
// the server's processes during each run, which tells where a run's time
// goes: on this side, on the server, or waiting for the disk.
//
// Usage: bench_forward [READINGS]   (default 200000)
// Exit status 1 when a run left rows missing or failed.

#include "../tests/support/pgcluster.h"
#include "benchsupport.h"
#include "remote/databaseurl.h"
#include "remote/outbox.h"
#include "remote/queuesender.h"
#include "remote/remoterecords.h"
#include "remote/serverlink.h"
#include "remote/serverschema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int DefaultReadings = 200000;
constexpr double TargetRatio = 1.5;
const char *const Columns = "station, run_id, run_start, source, recno, taken_at, value, unit, emissivity";

// The i-th reading of the run (1 for the first): one a second.
RemoteReading readingOf(const QString &station, const QUuid &runId, const QDateTime &runStart, int i)
{
    RemoteReading r;
    r.station = station;
    r.runId = runId;
    r.runStart = runStart;
    r.recno = i;
    r.takenAt = runStart.addSecs(i);
    r.value = 20.0 + (i % 200) / 10.0;
    r.unit = QStringLiteral("C");
    r.emissivity = 0.95;
    return r;
}

// A number as the station writes it into its statements.
QByteArray numberText(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// The readings as multi-row INSERTs of batch rows, each in a transaction
// of its own.
QByteArray insertScript(const QVector<RemoteReading> &readings, int batch)
{
    QByteArray out;
    out.reserve(readings.size() * 160);
    for (int first = 0; first < readings.size(); first += batch) {
        out += "BEGIN;\nINSERT INTO readings (";
        out += Columns;
        out += ") VALUES\n";
        const int end = std::min<int>(first + batch, readings.size());
        for (int i = first; i < end; ++i) {
            const RemoteReading &r = readings[i];
            out += "('" + r.station.toUtf8() + "','" + r.runId.toByteArray(QUuid::WithoutBraces) + "','" +
                   RemoteText::moment(r.runStart).toUtf8() + "','" + RemoteText::source(r.source).toUtf8() +
                   "'," + QByteArray::number(r.recno) + ",'" + RemoteText::moment(r.takenAt).toUtf8() + "'," +
                   numberText(r.value) + ",'" + r.unit.toUtf8() + "'," + numberText(r.emissivity) + ")";
            out += i + 1 < end ? ",\n" : ";\nCOMMIT;\n";
        }
    }
    return out;
}

// The readings as one COPY, in its text format.
QByteArray copyScript(const QVector<RemoteReading> &readings)
{
    QByteArray out;
    out.reserve(readings.size() * 130);
    out += "COPY readings (";
    out += Columns;
    out += ") FROM STDIN;\n";
    for (const RemoteReading &r : readings)
        out += r.station.toUtf8() + '\t' + r.runId.toByteArray(QUuid::WithoutBraces) + '\t' +
               RemoteText::moment(r.runStart).toUtf8() + '\t' + RemoteText::source(r.source).toUtf8() + '\t' +
               QByteArray::number(r.recno) + '\t' + RemoteText::moment(r.takenAt).toUtf8() + '\t' +
               numberText(r.value) + '\t' + r.unit.toUtf8() + '\t' + numberText(r.emissivity) + '\n';
    out += "\\.\n";
    return out;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// psql of the server's version where there is one.
QString psqlProgram()
{
    const QString beside = PgCluster::binDir() + QStringLiteral("/psql");
    return QFile::exists(beside) ? beside : QStringLiteral("/usr/bin/psql");
}

// The queue file and its write-ahead log, in bytes.
struct FileSize {
    qint64 file = 0;
    qint64 wal = 0;
};

FileSize queueSize(const QString &path)
{
    return {QFileInfo(path).size(), QFileInfo(path + QStringLiteral("-wal")).size()};
}

QString sizeText(const FileSize &s)
{
    return QStringLiteral("%1 MB + %2 MB WAL")
        .arg(s.file / 1048576.0, 0, 'f', 2)
        .arg(s.wal / 1048576.0, 0, 'f', 2);
}

// The queue's pages as SQLite counts them, whether in the file or still in
// its write-ahead log, and how many of them are free.
struct Pages {
    qint64 total = 0;
    qint64 free = 0;
};

// Runs fn with a connection of the benchmark's own to the queue file.
template <typename Fn>
void withQueueConnection(const QString &path, Fn fn)
{
    const QString name = QStringLiteral("bench-forward-queue");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Pages queuePages(const QString &path)
{
    Pages pages;
    withQueueConnection(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA page_count")) && q.next())
            pages.total = q.value(0).toLongLong();
        if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
            pages.free = q.value(0).toLongLong();
    });
    return pages;
}

QString pagesText(const Pages &p)
{
    return QStringLiteral("%1 pages, %2 free").arg(p.total).arg(p.free);
}

// Processor time in ms of the cluster's server processes so far: the
// postmaster, the processes it has reaped (the backend of each finished
// session) and those still running (background workers, open sessions).
// 0 where /proc cannot tell.
double serverCpuMs(const QString &dataDir)
{
    QFile pidFile(dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray postmaster = pidFile.readLine().trimmed();
    const double msPerTick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    // The fields after the command's closing parenthesis, from the state on.
    const auto fields = [](const QString &pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return QList<QByteArray>();
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2).split(' ');
    };
    // utime, stime, cutime and cstime are the fields 14 to 17 of stat.
    const QList<QByteArray> own = fields(QString::fromLatin1(postmaster));
    if (own.size() < 15)
        return 0;
    double ticks = own[11].toDouble() + own[12].toDouble() + own[13].toDouble() + own[14].toDouble();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (!pid.front().isDigit())
            continue;
        const QList<QByteArray> child = fields(pid);
        if (child.size() > 12 && child[1] == postmaster)
            ticks += child[11].toDouble() + child[12].toDouble();
    }
    return ticks * msPerTick;
}

// A timed run: the time on the clock, and the processor time it took on
// each side.
struct Run {
    double seconds = 0;
    double ownCpuMs = 0;    // this process
    double childCpuMs = 0;  // psql
    double serverCpuMs = 0; // the server's processes
    bool ok = false;
};

class Bench {
public:
    explicit Bench(PgCluster &cluster) : m_cluster(cluster) {}

    // Empties the table and writes a checkpoint, so that each run starts
    // from the same state.
    bool reset()
    {
        QString error;
        if (!m_cluster.exec(QStringLiteral("TRUNCATE readings"), &error) ||
            !m_cluster.exec(QStringLiteral("CHECKPOINT"), &error)) {
            std::fprintf(stderr, "bench_forward: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }

    qint64 rowsOnServer() const
    {
        return m_cluster.rows(QStringLiteral("SELECT count(*) FROM readings")).value(0).value(0).toLongLong();
    }

    Run timed(const std::function<bool()> &work) const
    {
        const QString dataDir = m_cluster.socketDir() + QStringLiteral("/data");
        const ProcessUsage ownBefore = processUsage(UsageOf::Self);
        const ProcessUsage childBefore = processUsage(UsageOf::Children);
        const double serverBefore = serverCpuMs(dataDir);
        QElapsedTimer clock;
        clock.start();
        Run run;
        run.ok = work();
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.ownCpuMs = processUsage(UsageOf::Self).cpuMs - ownBefore.cpuMs;
        run.childCpuMs = processUsage(UsageOf::Children).cpuMs - childBefore.cpuMs;
        // The postmaster reaps a finished session's backend soon after it ends.
        QThread::msleep(100);
        run.serverCpuMs = serverCpuMs(dataDir) - serverBefore;
        return run;
    }

    Run psql(const QString &script) const
    {
        return timed([&] {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(psqlProgram(),
                    {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_cluster.socketDir(),
                     QStringLiteral("-p"), QString::number(m_cluster.port()), QStringLiteral("-U"),
                     QLatin1String(PgCluster::User), QStringLiteral("-d"), QStringLiteral("postgres"),
                     QStringLiteral("-f"), script});
            const bool ok =
                p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            const QByteArray output = p.readAll();
            if (!ok || !output.trimmed().isEmpty())
                std::fprintf(stderr, "bench_forward: psql -f %s: %s\n", qPrintable(script),
                             output.isEmpty() ? qPrintable(p.errorString()) : output.constData());
            return ok;
        });
    }

private:
    PgCluster &m_cluster;
};

void printRun(const char *what, const Run &run, int readings)
{
    std::printf(
        "  %-28s %7.2f s = %7.0f readings/s   processor: own %6.2f s, psql %5.2f s, server %6.2f s%s\n", what,
        run.seconds, readings / run.seconds, run.ownCpuMs / 1000, run.childCpuMs / 1000,
        run.serverCpuMs / 1000, run.ok ? "" : "   FAILED");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int readings = DefaultReadings;
    if (argc > 1) {
        bool ok = false;
        readings = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || readings < 1) {
            std::fprintf(stderr, "usage: bench_forward [READINGS]   (default %d)\n", DefaultReadings);
            return 2;
        }
    }
    if (PgCluster::binDir().isEmpty()) {
        std::fprintf(stderr, "bench_forward: PostgreSQL is not installed (apt-get install postgresql)\n");
        return 1;
    }
    qputenv("PGPASSWORD", PgCluster::Password);
    qputenv("PGPASSFILE", "/nonexistent");
    PgCluster::Options options;
    options.durable = true;
    PgCluster cluster(options);
    if (!cluster.ok()) {
        std::fprintf(stderr, "bench_forward: %s\n", qPrintable(cluster.error()));
        return 1;
    }
    for (const QString &statement : ServerSchema::createStatements()) {
        QString error;
        if (!cluster.exec(statement, &error)) {
            std::fprintf(stderr, "bench_forward: %s: %s\n", qPrintable(statement), qPrintable(error));
            return 1;
        }
    }
    QString error;
    const std::optional<DatabaseUrl> url = DatabaseUrl::parse(cluster.url(), &error);
    if (!url) {
        std::fprintf(stderr, "bench_forward: %s\n", qPrintable(error));
        return 1;
    }
    const QString server = url->serverKey();
    const QString station = QStringLiteral("oven 1");

    QTemporaryDir dir;
    // The same rows for every run: the table is emptied in between.
    const QUuid runId = QUuid::createUuid();
    const QDateTime runStart = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    QVector<RemoteReading> rows;
    rows.reserve(readings);
    for (int i = 1; i <= readings; ++i)
        rows.append(readingOf(station, runId, runStart, i));
    const QString insertFile = dir.filePath(QStringLiteral("insert.sql"));
    const QString copyFile = dir.filePath(QStringLiteral("copy.sql"));
    if (!writeFile(insertFile, insertScript(rows, QueueSender::BatchSize)) ||
        !writeFile(copyFile, copyScript(rows))) {
        std::fprintf(stderr, "bench_forward: cannot write the psql scripts in %s\n", qPrintable(dir.path()));
        return 1;
    }

    std::printf("%d readings of one run, PostgreSQL with fsync, synchronous_commit and full_page_writes on\n",
                readings);

    // The queue, filled as a station fills it: one transaction per reading.
    const QString queuePath = dir.filePath(QStringLiteral("queue.sqlite"));
    auto outbox = std::make_unique<Outbox>(queuePath);
    QElapsedTimer clock;
    clock.start();
    for (const RemoteReading &r : rows)
        outbox->add(server, r);
    const double fillSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 queued = outbox->pending(server, QString());
    const FileSize filled = queueSize(queuePath);
    const Pages filledPages = queuePages(queuePath);
    std::printf("queue filled: %lld readings in %.1f s (%.0f us each, one transaction each); file %s\n",
                static_cast<long long>(queued), fillSeconds, fillSeconds * 1e6 / readings,
                qPrintable(sizeText(filled)));

    // How the queue finds a station's next batch.
    withQueueConnection(queuePath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM readings WHERE server = ? AND station = ? "
                           "ORDER BY id LIMIT %1")
                .arg(QueueSender::BatchSize));
        q.addBindValue(server);
        q.addBindValue(station);
        QStringList plan;
        if (q.exec())
            while (q.next())
                plan << q.value(3).toString();
        const QString lines = plan.join(QStringLiteral("; "));
        std::printf("next-batch query plan: %s -> %s\n", plan.isEmpty() ? "(none)" : qPrintable(lines),
                    lines.contains(QLatin1String("readings_next")) ? "uses the index readings_next"
                                                                   : "does NOT use the index readings_next");
    });

    Bench bench(cluster);
    bool allArrived = queued == readings;
    const auto checkRows = [&](const char *what) {
        const qint64 n = bench.rowsOnServer();
        if (n != readings) {
            std::printf("  %s: %lld rows on the server instead of %d\n", what, static_cast<long long>(n),
                        readings);
            allArrived = false;
        }
        return n;
    };

    std::printf("runs, each into the emptied table after a checkpoint:\n");
    if (!bench.reset())
        return 1;
    const Run psqlBefore = bench.psql(insertFile);
    printRun("psql INSERTs, before", psqlBefore, readings);
    checkRows("psql before");

    if (!bench.reset())
        return 1;
    ServerLink link(*url);
    QueueSender::Result result;
    const Run forward = bench.timed([&] {
        result = QueueSender::sendAll(*outbox, link, server, QString());
        return result.finished() && result.sent == readings && result.rejected == 0;
    });
    printRun("queue drain (sendAll)", forward, readings);
    if (!result.finished())
        std::printf("  the drain stopped: %s\n", qPrintable(result.failure.describe()));
    link.close();
    const qint64 forwarded = checkRows("drain");
    const qint64 left = outbox->pending(server, QString());
    const FileSize drained = queueSize(queuePath);
    outbox.reset();
    const FileSize closed = queueSize(queuePath);
    const Pages closedPages = queuePages(queuePath);

    if (!bench.reset())
        return 1;
    const Run psqlAfter = bench.psql(insertFile);
    printRun("psql INSERTs, after", psqlAfter, readings);
    checkRows("psql after");

    if (!bench.reset())
        return 1;
    const Run copy = bench.psql(copyFile);
    printRun("psql COPY, one transaction", copy, readings);
    checkRows("COPY");

    const double psqlSeconds = (psqlBefore.seconds + psqlAfter.seconds) / 2;
    const double ratio = forward.seconds / psqlSeconds;
    std::printf("drain: %lld sent, %lld rejected; on the server: %lld of %d; left in the queue: %lld\n",
                static_cast<long long>(result.sent), static_cast<long long>(result.rejected),
                static_cast<long long>(forwarded), readings, static_cast<long long>(left));
    std::printf("queue file: filled %s (%s); drained, still open %s; closed %s (%s); shrank: %s\n",
                qPrintable(sizeText(filled)), qPrintable(pagesText(filledPages)),
                qPrintable(sizeText(drained)), qPrintable(sizeText(closed)),
                qPrintable(pagesText(closedPages)), closedPages.total < filledPages.total / 2 ? "yes" : "NO");
    std::printf("forward %.2f s / psql %.2f s (mean of %.2f and %.2f) = %.2fx; target: at most %.1fx: %s\n",
                forward.seconds, psqlSeconds, psqlBefore.seconds, psqlAfter.seconds, ratio, TargetRatio,
                ratio <= TargetRatio ? "met" : "NOT MET");
    const bool ok = allArrived && left == 0 && forward.ok && psqlBefore.ok && psqlAfter.ok && copy.ok;
    if (!ok)
        std::printf("rows missing or a run failed\n");
    return ok ? 0 : 1;
}
