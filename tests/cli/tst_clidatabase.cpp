// kelvora-cli log, download and flush with --database against the simulator
// and a PostgreSQL server of the test's own: the readings arrive as the
// simulator answered them, also across a server that goes away, a station
// that is killed meanwhile, and two stations at once; bad options and a
// refused login end the command before it touches the port.
#include "cliprocess.h"
#include "linkfixture.h"
#include "pgcluster.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

const QStringList Ramp{QStringLiteral("--profile"), QStringLiteral("ramp:200:15")};

// The simulator's readings of the ramp profile: 20.0, 21.5, 23.0, ...
QString rampValue(int index)
{
    return QString::number(20.0 + 1.5 * index, 'f', 1);
}

struct ServerRow {
    qint64 recno = 0;
    QString value; // one decimal
    QString unit;
    QString ems;
    QString source;
    qint64 takenAt = 0; // seconds since the epoch
    QString runStart;
};

// The time of a printed line "2026-12-11T03:04:05,25.3,C,0.95" in seconds
// since the epoch, and its value.
std::pair<qint64, QString> printed(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    return {QDateTime::fromString(fields.value(0), Qt::ISODate).toSecsSinceEpoch(), fields.value(1)};
}

} // namespace

class TestCliDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void liveRunArrivesAsAnswered();
    void downloadArrivesAsAnswered();
    void alarmsArriveOpenOrClosed();
    void serverAwayForPartOfARun();
    void killedStationSendsItsQueueLater_data();
    void killedStationSendsItsQueueLater();
    void twoStationsAtOnce();
    void startFailures_data();
    void startFailures();
    void refusedStationStillMeasures_data();
    void refusedStationStillMeasures();
    void stopWithALockedTableIsQuick();
    void lockedQueueLeavesTheRunGoing();
    void openAlarmOfAKilledRunIsClosedByTheNext();
    void oneRowTheServerRefusesHoldsNothingBack();
    void stationRoleWithTheGrantsSetupPrints();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList logArguments(const QString &port, const QString &station,
                             const QStringList &extra = {}) const;
    QList<ServerRow> serverRows(const QString &station, const QString &runFilter = QString()) const;
    // The rows are the printed readings of a run, one each in order, with
    // the values of the simulator's ramp from rampStart on.
    void verifyRun(const QList<ServerRow> &rows, const QStringList &lines, int rampStart = 0);
    // The simulator at "thermometer" on the ramp profile, logging every
    // answer it sends.
    std::unique_ptr<Simulator> startRamp() const
    {
        return std::make_unique<Simulator>(
            path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
            Ramp + QStringList{QStringLiteral("--answer-log"), path(QStringLiteral("answers.log"))});
    }
    // Each reading the simulator answered is a printed line; only an answer
    // the run had no time left to take may be missing.
    void verifyAnswered(const QStringList &lines) const
    {
        const int sent = int(
            Simulator::commandsIn(path(QStringLiteral("answers.log"))).count(QStringLiteral("ATR")));
        QVERIFY2(lines.size() == sent || lines.size() == sent - 1,
                 qPrintable(QStringLiteral("%1 lines, %2 answers").arg(lines.size()).arg(sent)));
    }

    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCliDatabase::initTestCase()
{
    qputenv("PGPASSWORD", PgCluster::Password);
    qputenv("PGPASSFILE", "/nonexistent");
    if (!PgCluster::binDir().isEmpty())
        m_cluster = std::make_unique<PgCluster>();
}

void TestCliDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Every test has a queue of its own, in the data folder of its own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    if (!m_cluster)
        QSKIP("PostgreSQL's initdb and pg_ctl are not installed (apt-get install postgresql)");
    QVERIFY2(m_cluster->ok(), qPrintable(m_cluster->error()));
    // A test that failed while the server was stopped leaves it stopped.
    if (!m_cluster->running())
        QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    QVERIFY2(m_cluster->resetStationTables(), qPrintable(m_cluster->error()));
}

void TestCliDatabase::cleanup()
{
    m_dir.reset();
}

QStringList TestCliDatabase::logArguments(const QString &port, const QString &station,
                                          const QStringList &extra) const
{
    return QStringList{QStringLiteral("log"),    QStringLiteral("--port"),    path(port),
                       QStringLiteral("--rate"), QStringLiteral("1"),         QStringLiteral("--database"),
                       m_cluster->url(),         QStringLiteral("--station"), station} +
           extra;
}

QList<ServerRow> TestCliDatabase::serverRows(const QString &station, const QString &runFilter) const
{
    QList<ServerRow> out;
    const QString sql =
        QStringLiteral("SELECT recno, to_char(value, 'FM99990.0'), unit, emissivity, source, "
                       "floor(extract(epoch FROM taken_at))::bigint, run_start::text FROM readings "
                       "WHERE station = '%1' %2 ORDER BY run_start, recno")
            .arg(station, runFilter);
    for (const QStringList &r : m_cluster->rows(sql)) {
        if (r.size() != 7) {
            ServerRow failed;
            failed.recno = -1;
            failed.value = r.join(QLatin1Char(' '));
            out.append(failed);
            continue;
        }
        out.append(ServerRow{r[0].toLongLong(), r[1], r[2], r[3], r[4], r[5].toLongLong(), r[6]});
    }
    return out;
}

void TestCliDatabase::verifyRun(const QList<ServerRow> &rows, const QStringList &lines, int rampStart)
{
    QCOMPARE(rows.size(), lines.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ServerRow &row = rows.at(i);
        const auto [at, value] = printed(lines.at(i));
        QCOMPARE(row.recno, qint64(i + 1));
        QCOMPARE(row.value, rampValue(rampStart + i));
        QCOMPARE(value, row.value);
        QCOMPARE(row.takenAt, at);
        QCOMPARE(row.unit, QStringLiteral("C"));
        QCOMPARE(row.ems, QStringLiteral("0.95"));
        QCOMPARE(row.source, QStringLiteral("live"));
        QCOMPARE(row.runStart, rows.first().runStart);
    }
}

// Every reading the simulator answered is in the table, in order, with the
// time it was printed; the table was made by the run.
void TestCliDatabase::liveRunArrivesAsAnswered()
{
    const std::unique_ptr<Simulator> sim = startRamp();
    QVERIFY(sim->running());
    CliProcess cli(path(QString()));
    QVERIFY(cli.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                 {QStringLiteral("--duration"), QStringLiteral("6s")})));
    QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
    QVERIFY2(!cli.errorText().contains(QLatin1String("database")), qPrintable(cli.errorText()));
    const QStringList lines = cli.lines();
    QVERIFY(lines.size() >= 4);
    QTRY_VERIFY_WITH_TIMEOUT(sim->commands().contains(QStringLiteral("ATU")), 3000);
    // An answer whose reading the run had no time left to take is the only
    // one that may be missing.
    verifyAnswered(lines);
    verifyRun(serverRows(QStringLiteral("oven 1")), lines);
}

// Each alarm log entry reaches the alarms table once, as the run printed
// it; the entry still open at the end of the run arrives open.
void TestCliDatabase::alarmsArriveOpenOrClosed()
{
    // 20.0, 35.0, 36.0, 20.0 degrees Celsius, over and over.
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
                  {QStringLiteral("--profile"), QStringLiteral("list:200,350,360,200")});
    QVERIFY(sim.running());
    CliProcess cli(path(QString()));
    QVERIFY(cli.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                 {QStringLiteral("--duration"), QStringLiteral("7s"),
                                  QStringLiteral("--high"), QStringLiteral("30")})));
    QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
    const QStringList lines = cli.lines();
    QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('\n'))));
    const auto at = [&](int i) { return printed(lines.at(i)).first; };
    QStringList expected;
    // Readings 2 and 3 of each cycle of four are above; the fourth ends it.
    for (int start = 1; start < lines.size(); start += 4) {
        if (start + 2 < lines.size())
            expected << QStringLiteral("high 30.0 C %1 %2 2 36.0").arg(at(start)).arg(at(start + 2));
        else if (start + 1 < lines.size())
            expected << QStringLiteral("high 30.0 C %1 open 2 36.0").arg(at(start));
        else
            expected << QStringLiteral("high 30.0 C %1 open 1 35.0").arg(at(start));
    }
    QVERIFY(!expected.isEmpty());
    QStringList stored;
    for (const QStringList &r : m_cluster->rows(QStringLiteral(
             "SELECT kind, to_char(limit_value, 'FM99990.0'), unit, floor(extract(epoch FROM "
             "started_at))::bigint, "
             "coalesce(floor(extract(epoch FROM ended_at))::bigint::text, 'open'), readings, "
             "to_char(peak, 'FM99990.0') FROM alarms "
             "WHERE station = 'oven 1' ORDER BY started_at")))
        stored << r.join(QLatin1Char(' '));
    QCOMPARE(stored, expected);
}

// The records of a download arrive with their numbers, values, units and
// emissivities as the simulator sent them.
void TestCliDatabase::downloadArrivesAsAnswered()
{
    const QList<int> tenths{253, -120, 999, 5, 371};
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
                  {QStringLiteral("--records"), QStringLiteral("300"), QStringLiteral("--profile"),
                   QStringLiteral("list:253,-120,999,5,371"), QStringLiteral("--record-ems"),
                   QStringLiteral("95,80")});
    QVERIFY(sim.running());
    // The same memory twice, the second time in Fahrenheit: one download.
    for (const char *unit : {"C", "F"}) {
        CliProcess cli(path(QString()));
        QVERIFY(
            cli.run({QStringLiteral("download"), QStringLiteral("--port"), path(QStringLiteral("thermometer")),
                     QStringLiteral("-o"), path(QStringLiteral("out.csv")), QStringLiteral("--unit"),
                     QLatin1String(unit), QStringLiteral("--database"), m_cluster->url(),
                     QStringLiteral("--station"), QStringLiteral("oven-7")},
                    60000));
        QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
        QVERIFY2(!cli.errorText().contains(QLatin1String("refused")), qPrintable(cli.errorText()));
    }
    // The thermometer stores no time: the records have none on the server.
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*), count(taken_at) FROM readings")),
             (QList<QStringList>{{"300", "0"}}));
    const QList<ServerRow> rows = serverRows(QStringLiteral("oven-7"));
    QCOMPARE(rows.size(), 300);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].recno, qint64(i + 1));
        QCOMPARE(rows[i].value, QString::number(tenths[i % 5] / 10.0, 'f', 1));
        QCOMPARE(rows[i].ems, i % 2 ? QStringLiteral("0.8") : QStringLiteral("0.95"));
        QCOMPARE(rows[i].unit, QStringLiteral("C"));
        QCOMPARE(rows[i].source, QStringLiteral("download"));
        QCOMPARE(rows[i].runStart, rows[0].runStart);
    }
}

// The server stops for some seconds in the middle of a run: the run goes on,
// says so once, and when the server is back every reading is there once.
void TestCliDatabase::serverAwayForPartOfARun()
{
    const std::unique_ptr<Simulator> sim = startRamp();
    QVERIFY(sim->running());
    CliProcess cli(path(QString()));
    cli.start(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1")));
    QVERIFY2(cli.waitForLines(3, 15000), qPrintable(cli.errorText()));
    QTRY_COMPARE_WITH_TIMEOUT(serverRows(QStringLiteral("oven 1")).size(), 3, 5000);
    QVERIFY(m_cluster->stop());
    QTRY_VERIFY_WITH_TIMEOUT(cli.errorText().contains(QLatin1String("cannot be reached")), 10000);
    const int before = int(cli.lines().size());
    QVERIFY2(cli.waitForLines(before + 4, 15000), qPrintable(cli.errorText()));
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    QTRY_VERIFY_WITH_TIMEOUT(cli.errorText().contains(QLatin1String("is back")), 15000);
    QVERIFY2(cli.waitForLines(int(cli.lines().size()) + 2, 15000), qPrintable(cli.errorText()));
    ::kill(pid_t(cli.pid()), SIGINT);
    QVERIFY(cli.waitForEnd(20000));
    QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
    QCOMPARE(cli.errorText().count(QLatin1String("cannot be reached")), 1);
    QVERIFY2(!cli.errorText().contains(QLatin1String("stay queued")), qPrintable(cli.errorText()));

    const QStringList lines = cli.lines();
    verifyAnswered(lines);
    verifyRun(serverRows(QStringLiteral("oven 1")), lines);
}

void TestCliDatabase::killedStationSendsItsQueueLater_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QString>("next");
    QTest::newRow("killed, flush") << true << QStringLiteral("flush");
    QTest::newRow("killed, next run") << true << QStringLiteral("log");
    QTest::newRow("ended while away, flush") << false << QStringLiteral("flush");
    QTest::newRow("killed, flush with the URL spelled otherwise") << true << QStringLiteral("flush respelled");
}

// A station killed (or ended) while the server is away keeps its queue; the
// next run or the flush command sends it once the server is back.
void TestCliDatabase::killedStationSendsItsQueueLater()
{
    QFETCH(bool, killed);
    QFETCH(QString, next);
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")), Ramp);
    QVERIFY(sim.running());
    QStringList lines;
    {
        CliProcess cli(path(QString()));
        cli.start(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1")));
        QVERIFY2(cli.waitForLines(2, 15000), qPrintable(cli.errorText()));
        QVERIFY(m_cluster->stop());
        QTRY_VERIFY_WITH_TIMEOUT(cli.errorText().contains(QLatin1String("cannot be reached")), 10000);
        QVERIFY2(cli.waitForLines(int(cli.lines().size()) + 3, 15000), qPrintable(cli.errorText()));
        ::kill(pid_t(cli.pid()), killed ? SIGKILL : SIGINT);
        QVERIFY(cli.waitForEnd(20000));
        if (!killed) {
            QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
            QVERIFY2(cli.errorText().contains(QLatin1String("stay queued")), qPrintable(cli.errorText()));
        }
        QCOMPARE(cli.endedNormally(), !killed);
        // The queue lies in the user's data folder.
        QVERIFY(QFile::exists(path(QStringLiteral("data/kelvora-cli/queue.sqlite"))));
        lines = cli.lines();
    }
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    QVERIFY(serverRows(QStringLiteral("oven 1")).size() < lines.size());

    CliProcess later(path(QString()));
    if (next.startsWith(QLatin1String("flush"))) {
        // The same server and login, written another way.
        const QString respelled = QStringLiteral("postgres://%1@/postgres?host=%2/&port=%3&sslmode=disable")
                                      .arg(QLatin1String(PgCluster::User), m_cluster->socketDir())
                                      .arg(m_cluster->port());
        QVERIFY(later.run({QStringLiteral("flush"), QStringLiteral("--database"),
                           next == QLatin1String("flush") ? m_cluster->url() : respelled}));
        QVERIFY2(later.errorText().contains(QRegularExpression(QStringLiteral("[1-9]\\d* queued readings sent"))),
                 qPrintable(later.errorText()));
    } else {
        QVERIFY(later.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                       {QStringLiteral("--duration"), QStringLiteral("2s")})));
    }
    QVERIFY2(later.endedNormally() && later.exitCode() == 0, qPrintable(later.errorText()));
    // The killed run, whole, apart from the next run's readings.
    const QString firstRun = QStringLiteral("AND run_start = (SELECT min(run_start) FROM readings)");
    verifyRun(serverRows(QStringLiteral("oven 1"), firstRun), lines);
}

// Two stations logging into one table at once, from one computer and so one
// queue file: each station's rows are its own thermometer's readings.
void TestCliDatabase::twoStationsAtOnce()
{
    Simulator first(path(QStringLiteral("first")), path(QStringLiteral("first.log")), Ramp);
    Simulator second(path(QStringLiteral("second")), path(QStringLiteral("second.log")),
                     {QStringLiteral("--profile"), QStringLiteral("ramp:500:15")});
    QVERIFY(first.running() && second.running());
    CliProcess a(path(QString()));
    CliProcess b(path(QString()));
    a.start(logArguments(QStringLiteral("first"), QStringLiteral("oven 1"),
                         {QStringLiteral("--duration"), QStringLiteral("6s")}));
    b.start(logArguments(QStringLiteral("second"), QStringLiteral("oven 2"),
                         {QStringLiteral("--duration"), QStringLiteral("6s")}));
    QVERIFY(a.waitForEnd(30000) && b.waitForEnd(30000));
    QVERIFY2(a.endedNormally() && a.exitCode() == 0, qPrintable(a.errorText()));
    QVERIFY2(b.endedNormally() && b.exitCode() == 0, qPrintable(b.errorText()));
    QVERIFY(a.lines().size() >= 4 && b.lines().size() >= 4);
    verifyRun(serverRows(QStringLiteral("oven 1")), a.lines());
    // The second ramp starts at 50.0, twenty steps above the first.
    verifyRun(serverRows(QStringLiteral("oven 2")), b.lines(), 20);
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM readings")).value(0).value(0),
             QString::number(a.lines().size() + b.lines().size()));
}

void TestCliDatabase::startFailures_data()
{
    QTest::addColumn<QStringList>("arguments"); // PORT and URL stand for the thermometer and the cluster
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString ok = QString::fromLatin1(PgCluster::Password);
    const QStringList log{"log", "--port", "PORT", "--rate", "1"};
    const QStringList download{"download", "--port", "PORT", "-o", "out.klg"};
    const QStringList station{"--station", "oven 1"};
    QTest::newRow("log, bad port in URL")
        << log + QStringList{"--database", "postgresql://db1:54x/ovens"} + station << ok << 2
        << "bad port '54x'";
    QTest::newRow("log, other scheme") << log + QStringList{"--database", "mysql://lab@db1/ovens"} + station
                                       << ok << 2 << "unknown database URL scheme 'mysql'";
    QTest::newRow("log, no station") << log + QStringList{"--database", "URL"} << ok << 2
                                     << "no station name";
    QTest::newRow("log, empty station")
        << log + QStringList{"--database", "URL", "--station", ""} << ok << 2 << "the station name must be";
    QTest::newRow("log, station alone") << log + station << ok << 2 << "--station needs --database";
    QTest::newRow("log, password in URL")
        << log + QStringList{"--database", "postgresql://lab:pw@db1/ovens"} + station << ok << 2
        << "must not hold a password";
    QTest::newRow("download, not a URL")
        << download + QStringList{"--database", "db1/ovens"} + station << ok << 2 << "not a database URL";
    QTest::newRow("download, no station")
        << download + QStringList{"--database", "URL"} << ok << 2 << "no station name";
    QTest::newRow("flush, no database") << QStringList{"flush"} << ok << 2 << "no database given";
    QTest::newRow("flush, other scheme") << QStringList{"flush", "--database", "http://db1/"} << ok << 2
                                         << "unknown database URL scheme 'http'";
}

void TestCliDatabase::startFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")), Ramp);
    QVERIFY(sim.running());
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^PORT$")),
                               path(QStringLiteral("thermometer")));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^URL$")), m_cluster->url());
    CliProcess cli(path(QString()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);
    cli.process().setProcessEnvironment(env);
    QVERIFY(cli.run(arguments));
    QVERIFY(cli.endedNormally());
    QVERIFY2(cli.errorText().contains(message), qPrintable(cli.errorText()));
    QCOMPARE(cli.exitCode(), exitCode);
    // Refused before the port was opened, and nothing queued.
    QTest::qWait(200);
    QVERIFY(sim.commands().isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("data/kelvora-cli/queue.sqlite"))) ||
            arguments.first() == QLatin1String("flush"));
}

void TestCliDatabase::refusedStationStillMeasures_data()
{
    QTest::addColumn<QString>("password"); // of the role "station"
    QTest::addColumn<bool>("mayInsert");
    QTest::addColumn<QString>("sqlState");
    QTest::newRow("rotated password") << "rotated" << true << "28P01";
    QTest::newRow("right to insert revoked") << QString::fromLatin1(PgCluster::Password) << false << "42501";
}

// A server that refuses the station, at the login or after it: the run
// measures as ever, writes its file and queues every reading, says why
// with the SQLSTATE, and ends with 3; the queue goes once the server is
// mended. A download and a flush end with 3 too.
void TestCliDatabase::refusedStationStillMeasures()
{
    QFETCH(QString, password);
    QFETCH(bool, mayInsert);
    QFETCH(QString, sqlState);
    QVERIFY(m_cluster->exec(QStringLiteral("CREATE ROLE station LOGIN PASSWORD '%1'").arg(PgCluster::Password)));
    const auto dropRole = qScopeGuard([this] {
        m_cluster->exec(QStringLiteral("DROP OWNED BY station"));
        m_cluster->exec(QStringLiteral("DROP ROLE station"));
    });
    for (const QString &grant : ServerSchema::stationGrants(QStringLiteral("station")))
        QVERIFY(m_cluster->exec(grant));
    if (!mayInsert)
        QVERIFY(m_cluster->exec(QStringLiteral("REVOKE INSERT ON readings FROM station")));
    const QString url = m_cluster->url(QStringLiteral("station"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);

    const std::unique_ptr<Simulator> sim = startRamp();
    QVERIFY(sim->running());
    CliProcess cli(path(QString()));
    cli.process().setProcessEnvironment(env);
    QVERIFY(cli.run({QStringLiteral("log"), QStringLiteral("--port"), path(QStringLiteral("thermometer")),
                     QStringLiteral("--rate"), QStringLiteral("1"), QStringLiteral("--duration"),
                     QStringLiteral("4s"), QStringLiteral("-o"), path(QStringLiteral("run.klg")),
                     QStringLiteral("--database"), url, QStringLiteral("--station"), QStringLiteral("oven 1")}));
    QVERIFY(cli.endedNormally());
    QCOMPARE(cli.exitCode(), 3);
    const QString said = cli.errorText();
    QVERIFY2(said.contains(QLatin1String("refuses this station (SQLSTATE ") + sqlState), qPrintable(said));
    QCOMPARE(said.count(QLatin1String("refuses this station")), 1);
    QVERIFY2(said.contains(QLatin1String("stay queued")), qPrintable(said));
    const QStringList lines = cli.lines();
    QVERIFY(lines.size() >= 3);
    verifyAnswered(lines);
    QVERIFY(QFile::exists(path(QStringLiteral("run.klg"))));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM readings")), QList<QStringList>{{"0"}});

    CliProcess download(path(QString()));
    download.process().setProcessEnvironment(env);
    QVERIFY(download.run({QStringLiteral("download"), QStringLiteral("--port"),
                          path(QStringLiteral("thermometer")), QStringLiteral("-o"),
                          path(QStringLiteral("memory.csv")), QStringLiteral("--database"), url,
                          QStringLiteral("--station"), QStringLiteral("oven 1")},
                         60000));
    QVERIFY2(download.endedNormally() && download.exitCode() == 3, qPrintable(download.errorText()));
    QVERIFY(QFile::exists(path(QStringLiteral("memory.csv"))));

    CliProcess flush(path(QString()));
    flush.process().setProcessEnvironment(env);
    QVERIFY(flush.run({QStringLiteral("flush"), QStringLiteral("--database"), url}));
    QVERIFY2(flush.endedNormally() && flush.exitCode() == 3, qPrintable(flush.errorText()));
    QVERIFY2(flush.errorText().contains(sqlState), qPrintable(flush.errorText()));

    // Mended: the run's readings arrive as the simulator answered them.
    QVERIFY(m_cluster->exec(QStringLiteral("GRANT INSERT ON readings TO station")));
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(PgCluster::Password));
    CliProcess mended(path(QString()));
    mended.process().setProcessEnvironment(env);
    QVERIFY(mended.run({QStringLiteral("flush"), QStringLiteral("--database"), url}));
    QVERIFY2(mended.endedNormally() && mended.exitCode() == 0, qPrintable(mended.errorText()));
    verifyRun(serverRows(QStringLiteral("oven 1"), QStringLiteral("AND source = 'live'")), lines);
}

// SIGTERM while a table is locked by another session: the station stops
// within six seconds, with its file written and the rest left queued.
void TestCliDatabase::stopWithALockedTableIsQuick()
{
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")), Ramp);
    QVERIFY(sim.running());
    CliProcess cli(path(QString()));
    cli.start(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                           {QStringLiteral("-o"), path(QStringLiteral("run.klg"))}));
    QVERIFY2(cli.waitForLines(2, 15000), qPrintable(cli.errorText()));
    QSqlDatabase locker = m_cluster->check();
    QVERIFY(locker.transaction());
    QVERIFY(QSqlQuery(locker).exec(QStringLiteral("LOCK TABLE readings IN ACCESS EXCLUSIVE MODE")));
    QVERIFY2(cli.waitForLines(int(cli.lines().size()) + 3, 15000), qPrintable(cli.errorText()));
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(cli.pid()), SIGTERM);
    const bool ended = cli.waitForEnd(20000);
    const qint64 took = stopping.elapsed();
    locker.rollback();
    QVERIFY(ended);
    QVERIFY2(took <= 6000, qPrintable(QString::number(took)));
    QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
    QVERIFY2(cli.errorText().contains(QLatin1String("stay queued")), qPrintable(cli.errorText()));
    QVERIFY(QFile::exists(path(QStringLiteral("run.klg"))));
}

// A queue file that another process holds locked: the run goes on, every
// reading to stdout and the file, and the end says how many could not be
// queued, with status 3.
void TestCliDatabase::lockedQueueLeavesTheRunGoing()
{
    const std::unique_ptr<Simulator> sim = startRamp();
    QVERIFY(sim->running());
    CliProcess makeQueue(path(QString()));
    QVERIFY(makeQueue.run({QStringLiteral("flush"), QStringLiteral("--database"), m_cluster->url()}));
    QCOMPARE(makeQueue.exitCode(), 0);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(path(QStringLiteral("data/kelvora-cli/queue.sqlite")));
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN IMMEDIATE")));
        CliProcess cli(path(QString()));
        QVERIFY(cli.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                     {QStringLiteral("--duration"), QStringLiteral("4s"), QStringLiteral("-o"),
                                      path(QStringLiteral("run.klg"))})));
        QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
        holder.close();
        QVERIFY(cli.endedNormally());
        QCOMPARE(cli.exitCode(), 3);
        const QStringList lines = cli.lines();
        QVERIFY(lines.size() >= 3);
        verifyAnswered(lines);
        QVERIFY2(cli.errorText().contains(QStringLiteral("%1 could not be queued").arg(
                     lines.size() == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(lines.size()))),
                 qPrintable(cli.errorText()));
        QVERIFY(QFile::exists(path(QStringLiteral("run.klg"))));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
}

// A run killed while beyond its limit leaves its alarm entry open on the
// server; the station's next run closes it at the latest reading beyond the
// limit that the killed run took.
void TestCliDatabase::openAlarmOfAKilledRunIsClosedByTheNext()
{
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
                  {QStringLiteral("--profile"), QStringLiteral("list:350")});
    QVERIFY(sim.running());
    const QStringList high{QStringLiteral("--high"), QStringLiteral("30")};
    QStringList killedLines;
    {
        CliProcess cli(path(QString()));
        cli.start(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"), high));
        QVERIFY2(cli.waitForLines(3, 15000), qPrintable(cli.errorText()));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_cluster->rows(QStringLiteral("SELECT count(*) FROM alarms WHERE ended_at IS NULL")),
            QList<QStringList>{{"1"}}, 5000);
        ::kill(pid_t(cli.pid()), SIGKILL);
        QVERIFY(cli.waitForEnd(10000));
        killedLines = cli.lines();
    }
    CliProcess next(path(QString()));
    QVERIFY(next.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                  high + QStringList{QStringLiteral("--duration"), QStringLiteral("2s")})));
    QVERIFY2(next.endedNormally() && next.exitCode() == 0, qPrintable(next.errorText()));
    const QList<QStringList> rows = m_cluster->rows(QStringLiteral(
        "SELECT coalesce(floor(extract(epoch FROM ended_at))::bigint::text, 'open'), readings FROM alarms "
        "ORDER BY started_at"));
    QCOMPARE(rows.size(), 2);
    // The killed run's entry: its end is its latest reading the run kept
    // (the last one printed, or the one before if the kill came between).
    const int kept = rows[0][1].toInt();
    QVERIFY2(kept == killedLines.size() || kept == killedLines.size() - 1, qPrintable(rows[0].join(' ')));
    QCOMPARE(rows[0][0].toLongLong(), printed(killedLines.at(kept - 1)).first);
    // The next run's own entry is still open at its end.
    QCOMPARE(rows[1][0], QStringLiteral("open"));
}

// The server refuses one reading for its value: every other reading of
// the run arrives, the refused one is listed with its SQLSTATE, and the
// run ends with 3.
void TestCliDatabase::oneRowTheServerRefusesHoldsNothingBack()
{
    QVERIFY(m_cluster->exec(QStringLiteral("ALTER TABLE readings ADD CONSTRAINT no_21_5 CHECK (value <> 21.5)")));
    const std::unique_ptr<Simulator> sim = startRamp();
    QVERIFY(sim->running());
    CliProcess cli(path(QString()));
    QVERIFY(cli.run(logArguments(QStringLiteral("thermometer"), QStringLiteral("oven 1"),
                                 {QStringLiteral("--duration"), QStringLiteral("5s")})));
    QVERIFY(cli.endedNormally());
    QCOMPARE(cli.exitCode(), 3);
    QVERIFY2(cli.errorText().contains(QLatin1String("SQLSTATE 23514")), qPrintable(cli.errorText()));
    QStringList lines = cli.lines();
    QVERIFY(lines.size() >= 4);
    verifyAnswered(lines);
    // The second reading, 21.5, is the one refused.
    QCOMPARE(printed(lines.at(1)).second, QStringLiteral("21.5"));
    const QList<ServerRow> rows = serverRows(QStringLiteral("oven 1"));
    QCOMPARE(rows.size(), lines.size() - 1);
    QCOMPARE(rows.at(0).value, rampValue(0));
    for (int i = 1; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).recno, qint64(i + 2));
        QCOMPARE(rows.at(i).value, rampValue(i + 1));
        QCOMPARE(rows.at(i).takenAt, printed(lines.at(i + 1)).first);
    }

    CliProcess list(path(QString()));
    QVERIFY(list.run({QStringLiteral("flush"), QStringLiteral("--list-rejected")}));
    QCOMPARE(list.exitCode(), 0);
    QCOMPARE(list.lines().size(), 1);
    const QStringList fields = list.lines().first().split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(2), QStringLiteral("oven 1"));
    QCOMPARE(fields.at(3), QStringLiteral("23514"));
    QVERIFY2(fields.at(5).contains(QLatin1String("live reading 2 of run")) &&
                 fields.at(5).contains(QLatin1String(": 21.5 C")),
             qPrintable(fields.at(5)));
}

// The GRANTs that database-setup prints are all a station needs: a role
// with just them logs a run, and cannot change or remove what is there.
void TestCliDatabase::stationRoleWithTheGrantsSetupPrints()
{
    QVERIFY(m_cluster->exec(QStringLiteral("DROP TABLE readings, alarms, kelvora_schema")));
    CliProcess setup(path(QString()));
    QVERIFY(setup.run({QStringLiteral("database-setup"), QStringLiteral("--database"), m_cluster->url(),
                       QStringLiteral("--role"), QStringLiteral("station")}));
    QVERIFY2(setup.endedNormally() && setup.exitCode() == 0, qPrintable(setup.errorText()));
    QVERIFY(m_cluster->exec(QStringLiteral("CREATE ROLE station LOGIN PASSWORD '%1'").arg(PgCluster::Password)));
    const auto dropRole = qScopeGuard([this] {
        m_cluster->exec(QStringLiteral("DROP OWNED BY station"));
        m_cluster->exec(QStringLiteral("DROP ROLE station"));
    });
    int grants = 0;
    for (const QString &line : setup.lines()) {
        if (line.startsWith(QLatin1String("--")))
            continue;
        QVERIFY2(m_cluster->exec(line), qPrintable(line));
        ++grants;
    }
    QVERIFY(grants > 0);
    // Run again, it finds the tables up to date.
    CliProcess again(path(QString()));
    QVERIFY(again.run({QStringLiteral("database-setup"), QStringLiteral("--database"), m_cluster->url()}));
    QVERIFY2(again.exitCode() == 0 && again.errorText().contains(QLatin1String("up to date")),
             qPrintable(again.errorText()));

    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
                  {QStringLiteral("--profile"), QStringLiteral("list:200,350,200")});
    QVERIFY(sim.running());
    CliProcess cli(path(QString()));
    QVERIFY(cli.run({QStringLiteral("log"), QStringLiteral("--port"), path(QStringLiteral("thermometer")),
                     QStringLiteral("--rate"), QStringLiteral("1"), QStringLiteral("--duration"),
                     QStringLiteral("4s"), QStringLiteral("--high"), QStringLiteral("30"),
                     QStringLiteral("--database"), m_cluster->url(QStringLiteral("station")),
                     QStringLiteral("--station"), QStringLiteral("oven 1")}));
    QVERIFY2(cli.endedNormally() && cli.exitCode() == 0, qPrintable(cli.errorText()));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM readings")).value(0).value(0),
             QString::number(cli.lines().size()));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM alarms WHERE ended_at IS NOT NULL")),
             QList<QStringList>{{"1"}});

    QSqlDatabase station = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("as-station"));
    station.setHostName(m_cluster->socketDir());
    station.setPort(m_cluster->port());
    station.setUserName(QStringLiteral("station"));
    station.setPassword(QLatin1String(PgCluster::Password));
    station.setDatabaseName(QStringLiteral("postgres"));
    QVERIFY(station.open());
    for (const char *statement : {"UPDATE readings SET value = 0", "DELETE FROM readings", "TRUNCATE readings",
                                  "DROP TABLE readings", "UPDATE alarms SET kind = 'low'",
                                  "CREATE TABLE mine (x int)"}) {
        QSqlQuery q(station);
        QVERIFY2(!q.exec(QLatin1String(statement)), statement);
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("42501"));
    }
    station.close();
    station = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("as-station"));
}

QTEST_MAIN(TestCliDatabase)
#include "tst_clidatabase.moc"
