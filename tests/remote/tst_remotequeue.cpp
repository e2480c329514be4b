// The way of a station's readings to the central database: the URL it is
// given, the local queue they wait in, and the sender that moves them to a
// real PostgreSQL server of the test's own.
#include "common/kelvoraerror.h"
#include "pgcluster.h"
#include "remote/databaseurl.h"
#include "remote/outbox.h"
#include "remote/queuesender.h"
#include "remote/serverlink.h"
#include "remote/serverschema.h"

#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QDateTime RunStart = QDateTime(QDate(2026, 12, 11), QTime(14, 0, 0, 250), Qt::UTC);
const QUuid RunId = QUuid::fromString(QStringLiteral("{0b5e1f3a-94d2-4c8e-a1b7-3f6d2e8c9a10}"));

RemoteReading reading(const QString &station, int recno, double value)
{
    RemoteReading r;
    r.station = station;
    r.runId = RunId;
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
    a.runId = RunId;
    a.runStart = RunStart;
    a.kind = kind;
    a.limit = kind == RemoteAlarm::Kind::High ? 36.5 : -3.0;
    a.unit = QStringLiteral("C");
    a.start = RunStart.addSecs(60 * minute);
    a.last = a.start.addSecs(41);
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
    void oneKeyForEachSpellingOfAServer();
    void failuresToldBySqlState_data();
    void failuresToldBySqlState();
    void queueKeepsOrderAndServersApart();
    void queueOfBeforeRunIdsIsKept();
    void sendingEmptiesTheQueueOnce();
    void serverAwayLeavesTheQueueAsItWas();
    void refusalsInTheServersLanguage();
    void refusedReadingsLeaveAlarmsGoing();
    void rowsTheServerRefusesAreKeptApart();
    void secondDeliveryThatDiffersIsKeptApart();
    void openAlarmIsClosedLater();
    void upgradeKeepsEveryRow();
    void certificateForAnotherNameIsARefusal();

private:
    QString serverUrl() const { return m_cluster->url(); }
    DatabaseUrl parsed(const QString &url) const
    {
        QString error;
        return DatabaseUrl::parse(url, &error).value_or(DatabaseUrl());
    }
    QString server() const { return parsed(serverUrl()).serverKey(); }
    QStringList serverReadings() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgCluster> m_cluster;
};

void TestRemoteQueue::initTestCase()
{
    qputenv("PGPASSWORD", PgCluster::Password);
    qputenv("PGPASSFILE", "/nonexistent");
    // The server answers in German: failures must be told apart without
    // reading its words.
    if (!PgCluster::binDir().isEmpty()) {
        PgCluster::Options options;
        options.messagesLocale = QStringLiteral("de_DE.UTF-8");
        m_cluster = std::make_unique<PgCluster>(options);
    }
}

void TestRemoteQueue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A test that failed while the server was stopped leaves it stopped.
    if (m_cluster && m_cluster->ok() && !m_cluster->running())
        m_cluster->start();
    if (m_cluster && m_cluster->ok())
        QVERIFY2(m_cluster->resetStationTables(), qPrintable(m_cluster->error()));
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
    QTest::addColumn<QString>("text"); // what names the server in messages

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
    QTest::newRow("ssl files") << "postgresql://db1/ovens?sslmode=verify-full&sslrootcert=/etc/ca.crt&sslcert="
                                  "/etc/st.crt&sslkey=/etc/st.key"
                               << QString() << QString() << "db1" << 0 << "ovens"
                               << "postgresql://db1/ovens?sslmode=verify-full&sslrootcert=%2Fetc%2Fca.crt&sslcert="
                                  "%2Fetc%2Fst.crt&sslkey=%2Fetc%2Fst.key";

    const QString none;
    QTest::newRow("other scheme") << "mysql://lab@db1/ovens"
                                  << "unknown database URL scheme 'mysql'" << none << none << 0 << none
                                  << none;
    QTest::newRow("no scheme") << "db1:5432/ovens"
                               << "not a database URL" << none << none << 0 << none << none;
    QTest::newRow("password") << "postgresql://lab:secret@db1/ovens"
                              << "must not hold a password" << none << none << 0 << none << none;
    QTest::newRow("password, no scheme")
        << "lab:secret@db1/ovens" << "must not hold a password" << none << none << 0 << none << none;
    QTest::newRow("password, bad host") << "postgresql://lab:s3cret@[db1:5432/ovens"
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
    QTest::newRow("empty sslkey") << "postgresql://db1/ovens?sslkey="
                                  << "empty sslkey" << none << none << 0 << none << none;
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
        // A password is never repeated in a message.
        QVERIFY2(!why.contains(QLatin1String("secret")) && !why.contains(QLatin1String("s3cret")),
                 qPrintable(why));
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

// The queue's key names the server and login, not the URL's spelling.
void TestRemoteQueue::oneKeyForEachSpellingOfAServer()
{
    qputenv("PGUSER", "lab");
    qunsetenv("PGPORT");
    qunsetenv("PGHOST");
    qunsetenv("PGDATABASE");
    const QString key = QStringLiteral("postgresql://lab@localhost:5432/plant");
    for (const char *spelling :
         {"postgresql://lab@localhost/plant", "postgres://lab@127.0.0.1:5432/plant",
          "postgresql://lab@[::1]/plant?sslmode=disable", "postgresql://LOCALHOST/plant?sslmode=verify-full",
          "postgresql:///plant?host=localhost&port=5432"})
        QCOMPARE(parsed(QLatin1String(spelling)).serverKey(), key);
    QCOMPARE(parsed(QStringLiteral("postgresql://lab@/plant?host=/tmp/")).serverKey(),
             parsed(QStringLiteral("postgresql://lab@%2Ftmp/plant")).serverKey());
    QCOMPARE(parsed(QStringLiteral("postgresql://lab@localhost/lab")).serverKey(),
             parsed(QStringLiteral("postgresql://localhost")).serverKey());
    for (const char *other : {"postgresql://lab@db1/plant", "postgresql://lab@localhost:5433/plant",
                              "postgresql://other@localhost/plant", "postgresql://lab@localhost/ovens"})
        QVERIFY2(parsed(QLatin1String(other)).serverKey() != key, other);
    qunsetenv("PGUSER");
}

void TestRemoteQueue::failuresToldBySqlState_data()
{
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<int>("kind");
    const int outage = int(ServerFailure::Kind::Outage);
    const int refusal = int(ServerFailure::Kind::Refusal);
    const int content = int(ServerFailure::Kind::Content);
    QTest::newRow("no SQLSTATE: a lost connection") << QString() << outage;
    QTest::newRow("connection failure") << "08006" << outage;
    QTest::newRow("shutting down") << "57P01" << outage;
    QTest::newRow("starting up") << "57P03" << outage;
    QTest::newRow("statement timeout") << "57014" << outage;
    QTest::newRow("too many connections") << "53300" << outage;
    QTest::newRow("serialization") << "40001" << outage;
    QTest::newRow("lock not available") << "55P03" << outage;
    QTest::newRow("wrong password") << "28P01" << refusal;
    QTest::newRow("no pg_hba entry") << "28000" << refusal;
    QTest::newRow("no right") << "42501" << refusal;
    QTest::newRow("no table") << "42P01" << refusal;
    QTest::newRow("no column") << "42703" << refusal;
    QTest::newRow("no database") << "3D000" << refusal;
    QTest::newRow("check") << "23514" << content;
    QTest::newRow("not null") << "23502" << content;
    QTest::newRow("out of range") << "22003" << content;
}

void TestRemoteQueue::failuresToldBySqlState()
{
    QFETCH(QString, sqlState);
    QFETCH(int, kind);
    QCOMPARE(int(ServerFailure::kindOf(sqlState)), kind);
}

// Entries come back in the order they were added, for their server and
// station only, with every field as it went in, also from the file after
// it was closed; removing takes exactly the ids named. The file is the
// user's alone.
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
    for (const auto &[path, mode] : {std::pair{file, 0600}, std::pair{QFileInfo(file).absolutePath(), 0700}}) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }
    Outbox outbox(file);
    QCOMPARE(outbox.pending(a, QString()), qint64(6));
    QCOMPARE(outbox.pending(b, QString()), qint64(1));
    QCOMPARE(outbox.pending(a, QStringLiteral("oven-2")), qint64(2));
    QCOMPARE(outbox.stations(a), (QStringList{QStringLiteral("oven 1"), QStringLiteral("oven-2")}));
    QCOMPARE(outbox.otherServers(a), (QVector<QPair<QString, qint64>>{{b, 1}}));

    const auto texts = [](const QVector<Outbox::Entry<RemoteReading>> &entries) {
        QStringList out;
        for (const auto &e : entries)
            out << readingText(e.item) + QLatin1Char('|') + e.item.runId.toString();
        return out;
    };
    const auto expected = [&](std::initializer_list<int> places) {
        QStringList out;
        for (int i : places)
            out << readingText(sent[i]) + QLatin1Char('|') + RunId.toString();
        return out;
    };
    QCOMPARE(texts(outbox.readings(a, QStringLiteral("oven 1"), 100)), expected({0, 2, 4}));
    QCOMPARE(texts(outbox.readings(a, QStringLiteral("oven 1"), 2)), expected({0, 2}));
    QCOMPARE(texts(outbox.readings(b, QStringLiteral("oven-2"), 100)), expected({3}));

    const QVector<Outbox::Entry<RemoteAlarm>> alarms = outbox.alarms(a, QStringLiteral("oven 1"), 10);
    QCOMPARE(alarms.size(), 1);
    const RemoteAlarm want = alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::Low, 3);
    const RemoteAlarm &got = alarms[0].item;
    QCOMPARE(got.kind, want.kind);
    QCOMPARE(got.limit, want.limit);
    QCOMPARE(got.start, want.start);
    QCOMPARE(got.last, want.last);
    QCOMPARE(got.end, want.end);
    QCOMPARE(got.readings, want.readings);
    QCOMPARE(got.peak, want.peak);
    QCOMPARE(got.runStart, RunStart);
    QCOMPARE(got.runId, RunId);

    const QVector<Outbox::Entry<RemoteReading>> first = outbox.readings(a, QStringLiteral("oven 1"), 2);
    outbox.removeReadings({first[0].id, first[1].id});
    QCOMPARE(texts(outbox.readings(a, QStringLiteral("oven 1"), 100)), expected({4}));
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

// A queue written before runs had ids, keyed by the URL's text: its entries
// are kept under their server's key, with the run id the server's upgrade
// gives the same run.
void TestRemoteQueue::queueOfBeforeRunIdsIsKept()
{
    const QString file = m_dir->filePath(QStringLiteral("queue.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE readings (id INTEGER PRIMARY KEY AUTOINCREMENT, server TEXT NOT NULL, station TEXT NOT "
            "NULL, run_start TEXT NOT NULL, source TEXT NOT NULL, recno INTEGER NOT NULL, taken_at TEXT NOT NULL, "
            "value REAL NOT NULL, unit TEXT NOT NULL, emissivity REAL NOT NULL)")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE alarms (id INTEGER PRIMARY KEY AUTOINCREMENT, server TEXT NOT NULL, station TEXT NOT "
            "NULL, run_start TEXT NOT NULL, kind TEXT NOT NULL, limit_value REAL NOT NULL, unit TEXT NOT NULL, "
            "started_at TEXT NOT NULL, ended_at TEXT NOT NULL, readings INTEGER NOT NULL, peak REAL NOT NULL)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO readings (server, station, run_start, source, recno, taken_at, "
                                      "value, unit, emissivity) VALUES ('postgresql://lab@127.0.0.1/plant', "
                                      "'oven 1', '2026-12-11T14:00:00.250Z', 'live', 7, "
                                      "'2026-12-11T14:00:07.257Z', 21.5, 'C', 0.95)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO alarms (server, station, run_start, kind, limit_value, unit, "
                                      "started_at, ended_at, readings, peak) VALUES "
                                      "('postgresql://lab@127.0.0.1/plant', 'oven 1', '2026-12-11T14:00:00.250Z', "
                                      "'high', 30, 'C', '2026-12-11T14:01:00.000Z', '2026-12-11T14:02:00.000Z', "
                                      "3, 31.5)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    qputenv("PGPORT", "5432");
    const QString key = parsed(QStringLiteral("postgresql://lab@localhost/plant")).serverKey();
    Outbox outbox(file);
    const QVector<Outbox::Entry<RemoteReading>> readings = outbox.readings(key, QStringLiteral("oven 1"), 10);
    const QVector<Outbox::Entry<RemoteAlarm>> alarms = outbox.alarms(key, QStringLiteral("oven 1"), 10);
    qunsetenv("PGPORT");
    QCOMPARE(readings.size(), 1);
    QCOMPARE(alarms.size(), 1);
    const QUuid legacy = RemoteText::legacyRunId(QStringLiteral("oven 1"), RunStart);
    QCOMPARE(readings[0].item.runId, legacy);
    QCOMPARE(readings[0].item.recno, qint64(7));
    QCOMPARE(alarms[0].item.runId, legacy);
    QCOMPARE(alarms[0].item.last, alarms[0].item.end);
    QVERIFY(!legacy.isNull());
    // The file can now give back the pages of sent entries.
    {
        QSqlDatabase look = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        look.setDatabaseName(file);
        QVERIFY(look.open());
        QSqlQuery mode(look);
        QVERIFY(mode.exec(QStringLiteral("PRAGMA auto_vacuum")) && mode.next());
        QCOMPARE(mode.value(0).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// More readings than one batch and two alarms reach the server in the order
// queued, each once, and leave the queue; the same readings queued and sent
// again change nothing on the server. Two runs with one start time stay two.
void TestRemoteQueue::sendingEmptiesTheQueueOnce()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    QStringList expected;
    for (int i = 1; i <= QueueSender::BatchSize * 2 + 17; ++i) {
        const RemoteReading r = reading(QStringLiteral("oven 1"), i, 0.1 * i - 30);
        outbox.add(server(), r);
        expected << readingText(r);
    }
    outbox.add(server(), alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    outbox.add(server(), alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::Low, 5));
    // Another server's entry stays.
    outbox.add(QStringLiteral("postgresql://elsewhere/x"), reading(QStringLiteral("oven 1"), 1, 1.0));

    QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY2(result.finished(), qPrintable(link.errorText()));
    QCOMPARE(result.sent, qint64(expected.size() + 2));
    QCOMPARE(outbox.pending(server(), QString()), qint64(0));
    QCOMPARE(outbox.pending(QStringLiteral("postgresql://elsewhere/x"), QString()), qint64(1));
    QCOMPARE(serverReadings(), expected);
    // The pages of the sent entries were given back.
    {
        QSqlDatabase look = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        look.setDatabaseName(outbox.path());
        QVERIFY(look.open());
        QSqlQuery free(look);
        QVERIFY(free.exec(QStringLiteral("PRAGMA freelist_count")) && free.next());
        QCOMPARE(free.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    QCOMPARE(m_cluster->rows(QStringLiteral(
                 "SELECT kind, limit_value, unit, to_char(started_at AT TIME ZONE 'UTC', 'HH24:MI:SS.MS'), "
                 "to_char(ended_at AT TIME ZONE 'UTC', 'HH24:MI:SS.MS'), readings, peak FROM alarms "
                 "ORDER BY started_at")),
             (QList<QStringList>{{"high", "36.5", "C", "14:01:00.250", "14:01:42.250", "43", "41.2"},
                                 {"low", "-3", "C", "14:05:00.250", "14:05:42.250", "43", "-7.5"}}));
    // The value in Celsius beside the value as measured.
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT round(celsius::numeric, 2) FROM readings WHERE recno = 3")),
             (QList<QStringList>{{"-34.28"}}));

    // Delivered again, as after a crash between the commit and the removal.
    for (int i = 1; i <= 3; ++i)
        outbox.add(server(), reading(QStringLiteral("oven 1"), i, 0.1 * i - 30));
    outbox.add(server(), alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY2(result.finished(), qPrintable(link.errorText()));
    QCOMPARE(result.rejected, qint64(0));
    QCOMPARE(outbox.pending(server(), QString()), qint64(0));
    QCOMPARE(serverReadings(), expected);
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM alarms")), QList<QStringList>{{"2"}});

    // Another run that started at the very same moment (a clock set back).
    RemoteReading other = reading(QStringLiteral("oven 1"), 1, 99.0);
    other.runId = QUuid::createUuid();
    outbox.add(server(), other);
    QVERIFY(QueueSender::sendAll(outbox, link, server(), QString()).finished());
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM readings WHERE recno = 1")),
             QList<QStringList>{{"2"}});
}

// A server that is away, also one that goes away between two sends: the
// sender tells an outage and the queue keeps every entry; once the server
// is back they arrive.
void TestRemoteQueue::serverAwayLeavesTheQueueAsItWas()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    QVERIFY(!link.open().failed());
    QVERIFY(m_cluster->stop());
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        const RemoteReading r = reading(QStringLiteral("oven 1"), i, i);
        outbox.add(server(), r);
        expected << readingText(r);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
        QVERIFY(!result.finished());
        QCOMPARE(result.failure.kind, ServerFailure::Kind::Outage);
        QCOMPARE(result.sent, qint64(0));
        QCOMPARE(outbox.pending(server(), QString()), qint64(5));
        QVERIFY(!link.isOpen());
        QVERIFY2(!link.errorText().isEmpty(), "no reason given");
    }
    QVERIFY2(m_cluster->start(), qPrintable(m_cluster->error()));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY2(result.finished(), qPrintable(link.errorText()));
    QCOMPARE(outbox.pending(server(), QString()), qint64(0));
    QCOMPARE(serverReadings(), expected);
}

// Refusals at the login and after it, from a server that speaks German:
// each is told by its SQLSTATE, with the server's own words and advice.
void TestRemoteQueue::refusalsInTheServersLanguage()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    qputenv("PGPASSWORD", "wrong");
    ServerLink wrongPassword(parsed(serverUrl()));
    const ServerFailure login = wrongPassword.open();
    qputenv("PGPASSWORD", PgCluster::Password);
    QCOMPARE(login.kind, ServerFailure::Kind::Refusal);
    QCOMPARE(login.sqlState, QStringLiteral("28P01"));
    QVERIFY2(login.text.contains(QLatin1String("Passwort")), qPrintable(login.text));

    ServerLink noDatabase(parsed(serverUrl().replace(QLatin1String("/postgres"), QLatin1String("/nosuchdb"))));
    QCOMPARE(noDatabase.open().sqlState, QStringLiteral("3D000"));

    // Tables missing: the station makes none, it says who must.
    QVERIFY(m_cluster->exec(QStringLiteral("DROP TABLE kelvora_schema")));
    ServerLink noTables(parsed(serverUrl()));
    const ServerFailure missing = noTables.open();
    QCOMPARE(missing.kind, ServerFailure::Kind::Refusal);
    QCOMPARE(missing.sqlState, QStringLiteral("42P01"));
    QVERIFY2(missing.whatToDo().contains(QLatin1String("database-setup")), qPrintable(missing.whatToDo()));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT to_regclass('kelvora_schema') IS NULL")),
             QList<QStringList>{{"true"}});

    // A station whose right to insert was revoked.
    QVERIFY(m_cluster->resetStationTables());
    QVERIFY(m_cluster->exec(QStringLiteral("CREATE ROLE station LOGIN PASSWORD '%1'").arg(PgCluster::Password)));
    for (const QString &grant : ServerSchema::stationGrants(QStringLiteral("station")))
        QVERIFY(m_cluster->exec(grant));
    QVERIFY(m_cluster->exec(QStringLiteral("REVOKE INSERT ON readings FROM station")));
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(m_cluster->url(QStringLiteral("station"))));
    const QString key = parsed(m_cluster->url(QStringLiteral("station"))).serverKey();
    outbox.add(key, reading(QStringLiteral("oven 1"), 1, 20.0));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, key, QString());
    m_cluster->exec(QStringLiteral("DROP OWNED BY station"));
    m_cluster->exec(QStringLiteral("DROP ROLE station"));
    QCOMPARE(result.failure.kind, ServerFailure::Kind::Refusal);
    QCOMPARE(result.failure.sqlState, QStringLiteral("42501"));
    QVERIFY2(result.failure.text.contains(QLatin1String("Berechtigung")), qPrintable(result.failure.text));
    QCOMPARE(outbox.pending(key, QString()), qint64(1));
}

// Readings the server refuses do not hold back the alarms.
void TestRemoteQueue::refusedReadingsLeaveAlarmsGoing()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    QVERIFY(m_cluster->exec(QStringLiteral("CREATE ROLE station LOGIN PASSWORD '%1'").arg(PgCluster::Password)));
    for (const QString &grant : ServerSchema::stationGrants(QStringLiteral("station")))
        QVERIFY(m_cluster->exec(grant));
    QVERIFY(m_cluster->exec(QStringLiteral("REVOKE INSERT ON readings FROM station")));
    const DatabaseUrl url = parsed(m_cluster->url(QStringLiteral("station")));
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(url);
    outbox.add(url.serverKey(), reading(QStringLiteral("oven 1"), 1, 20.0));
    outbox.add(url.serverKey(), alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, url.serverKey(), QString());
    m_cluster->exec(QStringLiteral("DROP OWNED BY station"));
    m_cluster->exec(QStringLiteral("DROP ROLE station"));
    QCOMPARE(result.failure.sqlState, QStringLiteral("42501"));
    QCOMPARE(result.sent, qint64(1));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT kind FROM alarms")), QList<QStringList>{{"high"}});
    QCOMPARE(outbox.pending(url.serverKey(), QString()), qint64(1));
}

// One batch holds three rows that break a rule of the server's: they move
// to the rejected entries with the server's SQLSTATE, every other reading
// and the alarm arrive, and the queue is empty.
void TestRemoteQueue::rowsTheServerRefusesAreKeptApart()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    QVERIFY(m_cluster->exec(QStringLiteral("ALTER TABLE readings ADD CHECK (value < 1000)")));
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    const QSet<int> bad{1, 377, 1200};
    QStringList expected;
    for (int i = 1; i <= 1200; ++i) {
        const RemoteReading r = reading(QStringLiteral("oven 1"), i, bad.contains(i) ? 5000.0 + i : i / 10.0);
        outbox.add(server(), r);
        if (!bad.contains(i))
            expected << readingText(r);
    }
    outbox.add(server(), alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY2(result.finished(), qPrintable(result.failure.describe()));
    QCOMPARE(result.rejected, qint64(3));
    QCOMPARE(result.sent, qint64(1198));
    QCOMPARE(serverReadings(), expected);
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM alarms")), QList<QStringList>{{"1"}});
    QCOMPARE(outbox.pending(server(), QString()), qint64(0));
    const QVector<Outbox::Rejected> rejected = outbox.rejected(QString());
    QCOMPARE(rejected.size(), 3);
    QStringList values;
    for (const Outbox::Rejected &r : rejected) {
        QCOMPARE(r.sqlState, QStringLiteral("23514"));
        QCOMPARE(r.station, QStringLiteral("oven 1"));
        QCOMPARE(r.server, server());
        values << r.entry.section(QLatin1String(": "), 1).section(QLatin1Char(' '), 0, 0);
    }
    QCOMPARE(values, (QStringList{"5001", "5377", "6200"}));
}

// A reading the server holds already with another value is not taken, and
// not dropped: it is kept apart, and the server's row stays.
void TestRemoteQueue::secondDeliveryThatDiffersIsKeptApart()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    outbox.add(server(), reading(QStringLiteral("oven 1"), 4, 20.0));
    QVERIFY(QueueSender::sendAll(outbox, link, server(), QString()).finished());
    outbox.add(server(), reading(QStringLiteral("oven 1"), 4, 20.0));
    outbox.add(server(), reading(QStringLiteral("oven 1"), 4, 25.0));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY(result.finished());
    QCOMPARE(result.rejected, qint64(1));
    QCOMPARE(outbox.pending(server(), QString()), qint64(0));
    const QVector<Outbox::Rejected> rejected = outbox.rejected(server());
    QCOMPARE(rejected.size(), 1);
    QVERIFY2(rejected[0].entry.contains(QLatin1String(": 25 ")), qPrintable(rejected[0].entry));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT value FROM readings")), QList<QStringList>{{"20"}});
}

// An alarm entry sent while open has no end on the server; sent closed it
// is closed, and an old open delivery arriving after that opens nothing.
void TestRemoteQueue::openAlarmIsClosedLater()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    ServerLink link(parsed(serverUrl()));
    RemoteAlarm open = alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1);
    open.end = QDateTime();
    open.readings = 2;
    const RemoteAlarm closed = alarm(QStringLiteral("oven 1"), RemoteAlarm::Kind::High, 1);
    const QString sql = QStringLiteral("SELECT coalesce(to_char(ended_at AT TIME ZONE 'UTC', 'HH24:MI:SS'), 'open'), "
                                       "readings FROM alarms");
    outbox.add(server(), open);
    QVERIFY(QueueSender::sendAll(outbox, link, server(), QString()).finished());
    QCOMPARE(m_cluster->rows(sql), (QList<QStringList>{{"open", "2"}}));
    // Open and closed in one batch, then the open one once more.
    open.readings = 5;
    outbox.add(server(), open);
    outbox.add(server(), closed);
    QVERIFY(QueueSender::sendAll(outbox, link, server(), QString()).finished());
    QCOMPARE(m_cluster->rows(sql), (QList<QStringList>{{"14:01:42", "43"}}));
    outbox.add(server(), open);
    const QueueSender::Result again = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY(again.finished());
    QCOMPARE(again.rejected, qint64(0));
    QCOMPARE(m_cluster->rows(sql), (QList<QStringList>{{"14:01:42", "43"}}));
}

// The tables of before run ids, with rows in them: the upgrade keeps every
// row, and an entry queued before it lands on its own row again.
void TestRemoteQueue::upgradeKeepsEveryRow()
{
    REQUIRE_PG_CLUSTER(*m_cluster);
    QVERIFY(m_cluster->exec(QStringLiteral("DROP TABLE readings, alarms, kelvora_schema")));
    QVERIFY(m_cluster->exec(QStringLiteral(
        "CREATE TABLE readings (station text NOT NULL, run_start timestamptz NOT NULL, source text NOT NULL "
        "CHECK (source IN ('live', 'download')), recno bigint NOT NULL, taken_at timestamptz NOT NULL, value "
        "double precision NOT NULL, unit text NOT NULL CHECK (unit IN ('C', 'F')), emissivity double precision "
        "NOT NULL, PRIMARY KEY (station, run_start, recno))")));
    QVERIFY(m_cluster->exec(QStringLiteral(
        "CREATE TABLE alarms (station text NOT NULL, run_start timestamptz NOT NULL, kind text NOT NULL CHECK "
        "(kind IN ('high', 'low')), limit_value double precision NOT NULL, unit text NOT NULL CHECK (unit IN "
        "('C', 'F')), started_at timestamptz NOT NULL, ended_at timestamptz NOT NULL, readings integer NOT "
        "NULL, peak double precision NOT NULL, PRIMARY KEY (station, run_start, kind, started_at))")));
    QVERIFY(m_cluster->exec(QStringLiteral(
        "INSERT INTO readings SELECT 'oven 1', '2026-12-11T14:00:00.250Z', 'live', n, "
        "'2026-12-11T14:00:00Z'::timestamptz + n * interval '1 s', n, 'F', 0.95 FROM generate_series(1, 50) n")));
    QVERIFY(m_cluster->exec(QStringLiteral("INSERT INTO alarms VALUES ('oven 1', '2026-12-11T14:00:00.250Z', "
                                           "'high', 30, 'C', '2026-12-11T14:01:00Z', '2026-12-11T14:02:00Z', 3, "
                                           "31.5)")));
    for (const QString &statement : ServerSchema::upgradeFrom1Statements())
        QVERIFY2(m_cluster->exec(statement), qPrintable(statement));

    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*), count(DISTINCT run_id), min(run_id::text), "
                                            "round(max(celsius)::numeric, 2) FROM readings")),
             (QList<QStringList>{{"50", "1",
                                  RemoteText::legacyRunId(QStringLiteral("oven 1"), RunStart)
                                      .toString(QUuid::WithoutBraces),
                                  "10"}}));
    // An entry of that run still queued from before.
    RemoteReading queued = reading(QStringLiteral("oven 1"), 7, 7);
    queued.runId = RemoteText::legacyRunId(QStringLiteral("oven 1"), RunStart);
    queued.unit = QStringLiteral("F");
    queued.source = RemoteReading::Source::Live;
    queued.takenAt = QDateTime(QDate(2026, 12, 11), QTime(14, 0, 7), Qt::UTC);
    queued.emissivity = 0.95;
    Outbox outbox(m_dir->filePath(QStringLiteral("queue.sqlite")));
    outbox.add(server(), queued);
    ServerLink link(parsed(serverUrl()));
    const QueueSender::Result result = QueueSender::sendAll(outbox, link, server(), QString());
    QVERIFY2(result.finished(), qPrintable(result.failure.describe()));
    QCOMPARE(result.rejected, qint64(0));
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT count(*) FROM readings")), QList<QStringList>{{"50"}});
    QCOMPARE(m_cluster->rows(QStringLiteral("SELECT version FROM kelvora_schema")),
             QList<QStringList>{{QString::number(ServerSchema::Version)}});
}

// verify-full against a certificate made for another name looks just like
// a man in the middle: a refusal, not an outage; the right name connects.
void TestRemoteQueue::certificateForAnotherNameIsARefusal()
{
    if (PgCluster::binDir().isEmpty())
        QSKIP("PostgreSQL's initdb and pg_ctl are not installed (apt-get install postgresql)");
    PgCluster::Options options;
    options.tls = true;
    PgCluster tls(options);
    QVERIFY2(tls.ok(), qPrintable(tls.error()));
    QVERIFY(tls.resetStationTables());
    const QString query = QStringLiteral("sslmode=verify-full&sslrootcert=") + tls.caCertPath();
    ServerLink right(parsed(tls.tcpUrl(QStringLiteral("localhost"), QLatin1String(PgCluster::User), query)));
    const ServerFailure fine = right.open();
    QVERIFY2(!fine.failed(), qPrintable(fine.describe()));
    ServerLink wrong(parsed(tls.tcpUrl(QStringLiteral("127.0.0.1"), QLatin1String(PgCluster::User), query)));
    const ServerFailure refused = wrong.open();
    QCOMPARE(refused.kind, ServerFailure::Kind::Refusal);
    QVERIFY(refused.tls);
    QVERIFY2(refused.whatToDo().contains(QLatin1String("certificate")), qPrintable(refused.whatToDo()));
    // No server at all is an outage, also with verify-full.
    right.close();
    QVERIFY(tls.stop());
    QCOMPARE(right.open().kind, ServerFailure::Kind::Outage);
}

QTEST_GUILESS_MAIN(TestRemoteQueue)
#include "tst_remotequeue.moc"
