// The way of a station's readings to the central database: the URL it is
// given, the local queue they wait in, and the sender that moves them to a
// real PostgreSQL server of the test's own.
#include "common/kelvoraerror.h"
#include "pgcluster.h"
#include "remote/databaseurl.h"
#include "remote/outbox.h"
#include "remote/queuesender.h"
#include "remote/serverlink.h"

#include <QtTest>

#include <memory>

namespace {

const QDateTime RunStart = QDateTime(QDate(2026, 12, 11), QTime(14, 0, 0, 250), Qt::UTC);

RemoteReading reading(const QString &station, int recno, double value)
{
    RemoteReading r;
    r.station = station;
    r.runStart = RunStart;
    r.source = recno % 2 ? RemoteReading::Source::Live : RemoteReading::Source::Download;
    r.recno = recno;
    r.takenAt = RunStart.addMSecs(1000LL * recno + 7);
    r.value = value;
    r.unit = recno % 3 ? QStringLiteral("C") : QStringLiteral("F");
    r.emissivity = 0.95 - 0.01 * (recno % 5);
    return r;
}

RemoteAlarm alarm(const QString &station, RemoteAlarm::Kind kind, int minute)
{
    RemoteAlarm a;
    a.station = station;
    a.runStart = RunStart;
    a.kind = kind;
    a.limit = kind == RemoteAlarm::Kind::High ? 36.5 : -3.0;
    a.unit = QStringLiteral("C");
    a.start = RunStart.addSecs(60 * minute);
    a.end = a.start.addSecs(42);
    a.readings = 43;
    a.peak = kind == RemoteAlarm::Kind::High ? 41.2 : -7.5;
    return a;
}

// A reading as the server's table shows it (numbers in their shortest exact
// form), for comparing with what was sent.
QString readingText(const RemoteReading &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(r.station, RemoteText::moment(r.runStart), RemoteText::source(r.source))
        .arg(r.recno)
        .arg(RemoteText::moment(r.takenAt), QString::number(r.value, 'g', QLocale::FloatingPointShortest),
             r.unit, QString::number(r.emissivity, 'g', QLocale::FloatingPointShortest));
}

const char *const ServerReadings =
    "SELECT station || '|' || to_char(run_start AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') || "
    "'|' "
    "|| source || '|' || recno || '|' || to_char(taken_at AT TIME ZONE 'UTC', "
    "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') || '|' || value || '|' || unit || '|' || emissivity "
    "FROM readings ORDER BY station, recno";

} // namespace

class TestRemoteQueue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void urls_data();
    void urls();
    void queueKeepsOrderAndServersApart();
    void sendingEmptiesTheQueueOnce();
    void serverAwayLeavesTheQueueAsItWas();
    void refusedLogin();

private:
    QString serverUrl() const { return m_cluster->url(); }
    DatabaseUrl parsed(const QString &url) const
    {
        QString error;
        return DatabaseUrl::parse(url, &error).value_or(DatabaseUrl());
    }
    QStringList serverReadings() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgCluster> m_cluster;
};

void TestRemoteQueue::initTestCase()
{
    qputenv("PGPASSWORD", PgCluster::Password);
    qputenv("PGPASSFILE", "/nonexistent");
    if (!PgCluster::binDir().isEmpty())
        m_cluster = std::make_unique<PgCluster>();
}

void TestRemoteQueue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A test that failed while the server was stopped leaves it stopped.
    if (m_cluster && m_cluster->ok() && !m_cluster->running())
        m_cluster->start();
    if (m_cluster && m_cluster->ok())
        m_cluster->rows(QStringLiteral("DROP TABLE IF EXISTS readings, alarms"));
}

QStringList TestRemoteQueue::serverReadings() const
{
    QStringList out;
    for (const QStringList &row : m_cluster->rows(QLatin1String(ServerReadings)))
        out << row.join(QLatin1Char(','));
    return out;
}

void TestRemoteQueue::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("text"); // what names the server in the queue

    QTest::newRow("full") << "postgresql://lab@db1.plant:5433/ovens" << QString() << "lab"
                          << "db1.plant" << 5433 << "ovens"
                          << "postgresql://lab@db1.plant:5433/ovens";
    QTest::newRow("short scheme, defaults")
        << "postgres://" << QString() << QString() << QString() << 0 << QString() << "postgresql://";
    QTest::newRow("socket folder encoded")
        << "postgresql://lab@%2Fvar%2Frun%2Fpostgresql/ovens" << QString() << "lab"
        << "/var/run/postgresql" << 0 << "ovens"
        << "postgresql://lab@%2Fvar%2Frun%2Fpostgresql/ovens";
    QTest::newRow("socket folder as parameter") << "postgresql:///ovens?host=/tmp/pg&port=5499" << QString()
                                                << QString() << "/tmp/pg" << 5499 << "ovens"
                                                << "postgresql://%2Ftmp%2Fpg:5499/ovens";
    QTest::newRow("IPv6") << "postgresql://lab@[fe80::1]:5432/ovens" << QString() << "lab"
                          << "fe80::1" << 5432 << "ovens"
                          << "postgresql://lab@[fe80::1]:5432/ovens";
    QTest::newRow("ssl") << "postgresql://db1/ovens?sslmode=require" << QString() << QString() << "db1" << 0
                         << "ovens"
                         << "postgresql://db1/ovens?sslmode=require";

    const QString none;
    QTest::newRow("other scheme") << "mysql://lab@db1/ovens"
                                  << "unknown database URL scheme 'mysql'" << none << none << 0 << none
                                  << none;
    QTest::newRow("no scheme") << "db1:5432/ovens"
                               << "not a database URL" << none << none << 0 << none << none;
    QTest::newRow("password") << "postgresql://lab:secret@db1/ovens"
                              << "must not hold a password" << none << none << 0 << none << none;
    QTest::newRow("password parameter") << "postgresql://lab@db1/ovens?password=secret"
                                        << "must not hold a password" << none << none << 0 << none << none;
    QTest::newRow("port 0") << "postgresql://db1:0/ovens"
                            << "bad port '0'" << none << none << 0 << none << none;
    QTest::newRow("port too big") << "postgresql://db1:65536/ovens"
                                  << "bad port '65536'" << none << none << 0 << none << none;
    QTest::newRow("port not a number") << "postgresql://db1:54x/ovens"
                                       << "bad port '54x'" << none << none << 0 << none << none;
    QTest::newRow("empty port") << "postgresql://db1:/ovens"
                                << "empty port" << none << none << 0 << none << none;
    QTest::newRow("unknown parameter") << "postgresql://db1/ovens?options=-c%20x"
                                       << "unknown parameter 'options'" << none << none << 0 << none << none;
    QTest::newRow("path") << "postgresql://db1/ovens/more"
                          << "malformed database name" << none << none << 0 << none << none;
    QTest::newRow("two at signs") << "postgresql://a@b@db1/ovens"
                                  << "malformed database URL" << none << none << 0 << none << none;
    QTest::newRow("far too long") << "postgresql://db1/" + QString(2000, QLatin1Char('x')) << "longer than"
                                  << none << none << 0 << none << none;
}

void TestRemoteQueue::urls()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    QString why;
    const std::optional<DatabaseUrl> parsedUrl = DatabaseUrl::parse(url, &why);
    if (!error.isEmpty()) {
        QVERIFY(!parsedUrl);
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QVERIFY2(parsedUrl, qPrintable(why));
    QTEST(parsedUrl->user, "user");
    QTEST(parsedUrl->host, "host");
    QTEST(parsedUrl->port, "port");
    QTEST(parsedUrl->database, "database");
    QTEST(parsedUrl->text(), "text");
    // The text names the same server again.
    QCOMPARE(DatabaseUrl::parse(parsedUrl->text(), &why)->text(), parsedUrl->text());
}

// Entries come back in the order they were added, for their server and
// station only, with every field as it went in, also from the file after
// it was closed; removing takes exactly the ids named.
void TestRemoteQueue::queueKeepsOrderAndServersApart()
{
    const QString file = m_dir->filePath(QStringLiteral("sub/queue.sqlite"));
    const QString a = QStringLiteral("postgresql://a/x");
    const QString b = QStringLiteral("postgresql://b/x");
    QVector<RemoteReading> sent;
    {
        Outbox outbox(file);
        for (int i = 1; i <= 6; ++i) {
            const RemoteReading r =
                reading(i % 2 ? QStringLiteral("oven 1") : QStringLiteral("oven-2"), i, -20.5 + i);
            outbox.add(i == 4 ? b : a, r);
            sent.append(r);
        }
        outbox.add(a, alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::Low, 3));
    }
    Outbox outbox(file);
    QCOMPARE(outbox.pending(a, QString()), qint64(6));
    QCOMPARE(outbox.pending(b, QString()), qint64(1));
    QCOMPARE(outbox.pending(a, QStringLiteral("oven-2")), qint64(2));

    const auto texts = [](const QVector<Outbox::Entry<RemoteReading>> &entries) {
        QStringList out;
        for (const auto &e : entries)
            out << readingText(e.item);
        return out;
    };
    QCOMPARE(texts(outbox.readings(a, QString(), 100)),
             (QStringList{readingText(sent[0]), readingText(sent[1]), readingText(sent[2]),
                          readingText(sent[4]), readingText(sent[5])}));
    QCOMPARE(texts(outbox.readings(a, QStringLiteral("oven 1"), 2)),
             (QStringList{readingText(sent[0]), readingText(sent[2])}));
    QCOMPARE(texts(outbox.readings(b, QString(), 100)), QStringList{readingText(sent[3])});

    const QVector<Outbox::Entry<RemoteAlarm>> alarms = outbox.alarms(a, QString(), 10);
    QCOMPARE(alarms.size(), 1);
    const RemoteAlarm expected = alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::Low, 3);
    const RemoteAlarm &got = alarms[0].item;
    QCOMPARE(got.kind, expected.kind);
    QCOMPARE(got.limit, expected.limit);
    QCOMPARE(got.start, expected.start);
    QCOMPARE(got.end, expected.end);
    QCOMPARE(got.readings, expected.readings);
    QCOMPARE(got.peak, expected.peak);
    QCOMPARE(got.runStart, RunStart);

    const QVector<Outbox::Entry<RemoteReading>> first = outbox.readings(a, QString(), 2);
    outbox.removeReadings({first[0].id, first[1].id});
    QCOMPARE(texts(outbox.readings(a, QString(), 100)),
             (QStringList{readingText(sent[2]), readingText(sent[4]), readingText(sent[5])}));
    QCOMPARE(outbox.pending(b, QString()), qint64(1));

    // A file that is no queue is refused with its name.
    const QString garbage = m_dir->filePath(QStringLiteral("garbage.sqlite"));
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Outbox broken(garbage);
        QFAIL("a garbage file was taken as a queue");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(garbage), qPrintable(e.text()));
    }
}

// More readings than one batch and two alarms reach the server in the order
// queued, each once, and leave the queue; the same readings queued and sent
// again change nothing on the server.
void TestRemoteQueue::sendingEmptiesTheQueueOnce()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    const QString server = serverUrl();
    QStringList expected;
    for (int i = 1; i <= QueueSender::BatchSize * 2 + 17; ++i) {
        const RemoteReading r = reading(QStringLiteral("oven 1"), i, 0.1 * i - 30);
        outbox.add(server, r);
        expected << readingText(r);
    }
    outbox.add(server, alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    outbox.add(server, alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::Low, 5));
    // Another server's entry stays.
    outbox.add(QStringLiteral("postgresql://elsewhere/x"), reading(QStringLiteral("oven 1"), 1, 1.0));

    QueueSender::Result result = QueueSender::sendAll(outbox, link, server, QString());
    QVERIFY2(result.finished, qPrintable(link.errorText()));
    QCOMPARE(result.sent, qint64(expected.size() + 2));
    QCOMPARE(outbox.pending(server, QString()), qint64(0));
    QCOMPARE(outbox.pending(QStringLiteral("postgresql://elsewhere/x"), QString()), qint64(1));
    QCOMPARE(serverReadings(), expected);
    QCOMPARE(m_cluster->rows(QStringLiteral(
                 "SELECT kind, limit_value, unit, to_char(started_at AT TIME ZONE 'UTC', 'HH24:MI:SS.MS'), "
                 "to_char(ended_at AT TIME ZONE 'UTC', 'HH24:MI:SS.MS'), readings, peak FROM alarms "
                 "ORDER BY started_at")),
             (QList<QStringList>{{"high", "36.5", "C", "14:01:00.250", "14:01:42.250", "43", "41.2"},
                                 {"low", "-3", "C", "14:05:00.250", "14:05:42.250", "43", "-7.5"}}));

    // Delivered again, as after a crash between the commit and the removal.
    for (int i = 1; i <= 3; ++i)
        outbox.add(server, reading(QStringLiteral("oven 1"), i, 0.1 * i - 30));
    outbox.add(server, alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    result = QueueSender::sendAll(outbox, link, server, QString());
    QVERIFY2(result.finished, qPrintable(link.errorText()));
    QCOMPARE(outbox.pending(server, QString()), qint64(0));
    QCOMPARE(serverReadings(), expected);
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM alarms")), QList<QStringList>{{"2"}});
}

// A server that is away, also one that goes away between two sends: the
// sender says it cannot reach it and the queue keeps every entry; once the
// server is back they arrive.
void TestRemoteQueue::serverAwayLeavesTheQueueAsItWas()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    const QString server = serverUrl();
    QCOMPARE(link.open(), ServerLink::State::Open);
    QVERIFY(m_cluster->stop());
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        const RemoteReading r = reading(QStringLiteral("oven 1"), i, i);
        outbox.add(server, r);
        expected << readingText(r);
    }
    QueueSender::Result result = QueueSender::sendAll(outbox, link, server, QString());
    QVERIFY(!result.finished);
    QCOMPARE(result.state, ServerLink::State::Unreachable);
    QCOMPARE(result.sent, qint64(0));
    QCOMPARE(outbox.pending(server, QString()), qint64(5));
    QVERIFY(!link.isOpen());
    result = QueueSender::sendAll(outbox, link, server, QString());
    QCOMPARE(result.state, ServerLink::State::Unreachable);
    QVERIFY2(!link.errorText().isEmpty(), "no reason given");

    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    result = QueueSender::sendAll(outbox, link, server, QString());
    QVERIFY2(result.finished, qPrintable(link.errorText()));
    QCOMPARE(outbox.pending(server, QString()), qint64(0));
    QCOMPARE(serverReadings(), expected);
}

void TestRemoteQueue::refusedLogin()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    qputenv("PGPASSWORD", "wrong");
    ServerLink wrongPassword(parsed(serverUrl()));
    const ServerLink::State state = wrongPassword.open();
    qputenv("PGPASSWORD", PgCluster::Password);
    QCOMPARE(state, ServerLink::State::Refused);
    QVERIFY2(wrongPassword.errorText().contains(QLatin1String("password authentication failed")),
             qPrintable(wrongPassword.errorText()));

    ServerLink noDatabase(
        parsed(serverUrl().replace(QLatin1String("/postgres"), QLatin1String("/nosuchdb"))));
    QCOMPARE(noDatabase.open(), ServerLink::State::Refused);
}

QTEST_GUILESS_MAIN(TestRemoteQueue)
#include "tst_remotequeue.moc"
