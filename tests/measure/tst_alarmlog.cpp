// The alarm log of a live run: which readings make an excursion, where one
// ends, its peak and duration, an entry still open, and entries shown in
// the other unit.
#include "measure/logic/alarmlog.h"
#include "store/decimalformat.h"

#include <QtTest>

namespace {

// An entry as a table row can say it: "high 30.0 peak 31.5 n2 0-2", where
// 0-2 are the indexes of the first reading beyond the limit and of the
// first back within it ("0-" while open), one reading a second.
QString describe(const AlarmEntry &e, const QDateTime &base)
{
    return QStringLiteral("%1 %2 peak %3 n%4 %5-%6 %7")
        .arg(limitName(e.limit), formatOneDecimal(e.limitValue), formatOneDecimal(e.peak))
        .arg(e.readings)
        .arg(base.secsTo(e.start))
        .arg(e.isOpen() ? QString() : QString::number(base.secsTo(e.end)))
        .arg(e.unit);
}

} // namespace

class TestAlarmLog : public QObject {
    Q_OBJECT
private slots:
    void excursions_data();
    void excursions();
    void changedPositionsAndDuration();
    void clearStartsAnew();
};

void TestAlarmLog::excursions_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("alarmOn");
    QTest::addColumn<QVector<int>>("tenths");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("within limits: no entry")
        << 10.0 << 30.0 << true << QVector<int>{200, 250, 299} << true << QStringList();
    QTest::newRow("on the limits exactly is within")
        << 10.0 << 30.0 << true << QVector<int>{300, 100, 300} << true << QStringList();
    QTest::newRow("one tenth beyond each limit")
        << 10.0 << 30.0 << true << QVector<int>{301, 250, 99, 100} << true
        << QStringList{"high 30.0 peak 30.1 n1 0-1 C", "low 10.0 peak 9.9 n1 2-3 C"};
    QTest::newRow("high entry: peak is the highest reading")
        << 10.0 << 30.0 << true << QVector<int>{250, 310, 335, 320, 300, 310} << true
        << QStringList{"high 30.0 peak 33.5 n3 1-4 C", "high 30.0 peak 31.0 n1 5- C"};
    QTest::newRow("low entry: peak is the lowest reading")
        << 10.0 << 30.0 << true << QVector<int>{90, 50, 70, 150} << true
        << QStringList{"low 10.0 peak 5.0 n3 0-3 C"};
    QTest::newRow("above high straight to below low")
        << 10.0 << 30.0 << true << QVector<int>{350, 50, 200} << true
        << QStringList{"high 30.0 peak 35.0 n1 0-1 C", "low 10.0 peak 5.0 n1 1-2 C"};
    QTest::newRow("open at the end") << 10.0 << 30.0 << true << QVector<int>{200, 400, 410} << true
                                     << QStringList{"high 30.0 peak 41.0 n2 1- C"};
    QTest::newRow("low limit above high: both open at once")
        << 30.0 << 10.0 << true << QVector<int>{200, 200, 400} << true
        << QStringList{"high 10.0 peak 40.0 n3 0- C", "low 30.0 peak 20.0 n2 0-2 C"};
    QTest::newRow("alarm off: nothing logged")
        << 10.0 << 30.0 << false << QVector<int>{400, 0} << true << QStringList();
    QTest::newRow("negative limit and readings") << -20.5 << 30.0 << true << QVector<int>{-210, -300, -100}
                                                 << true << QStringList{"low -20.5 peak -30.0 n2 0-2 C"};
    QTest::newRow("Fahrenheit: limit and peak converted as readings are")
        << 10.0 << 23.0 << true << QVector<int>{237, 200, 50, 100} << false
        << QStringList{"high 73.4 peak 74.6 n1 0-1 F", "low 50.0 peak 41.0 n1 2-3 F"};
}

void TestAlarmLog::excursions()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, alarmOn);
    QFETCH(QVector<int>, tenths);
    QFETCH(bool, celsius);
    QFETCH(QStringList, expected);

    const QDateTime base(QDate(2026, 12, 11), QTime(10, 0, 0));
    AlarmLog log;
    for (int i = 0; i < tenths.size(); ++i)
        log.add(base.addSecs(i), tenths[i], SpokenReading::alarmFor(tenths[i], alarmOn, low, high), low,
                high);
    QStringList got;
    for (const AlarmEntry &e : log.entries(celsius))
        got << describe(e, base);
    QCOMPARE(got, expected);
}

// The positions tell a store which entries to write; the duration runs to
// the first reading back within the limit, or to the latest one while open.
void TestAlarmLog::changedPositionsAndDuration()
{
    const QDateTime base(QDate(2026, 12, 11), QTime(23, 59, 50));
    AlarmLog log;
    const auto add = [&](int second, qint32 tenths) {
        return log.add(base.addSecs(second), tenths, SpokenReading::alarmFor(tenths, true, 10, 30), 10, 30);
    };
    QCOMPARE(add(0, 200), QVector<int>());
    QCOMPARE(add(3, 350), QVector<int>{0});
    QCOMPARE(add(6, 360), QVector<int>{0});
    QCOMPARE(log.entry(0, true).durationSeconds(), 3);
    QVERIFY(log.entry(0, true).isOpen());
    QCOMPARE(add(9, 50), (QVector<int>{0, 1}));
    QCOMPARE(add(15, 200), QVector<int>{1});
    const AlarmEntry first = log.entry(0, true);
    QVERIFY(!first.isOpen());
    QCOMPARE(first.durationSeconds(), 6);
    // Across midnight.
    QCOMPARE(log.entry(1, true).end, QDateTime(QDate(2026, 12, 12), QTime(0, 0, 5)));
    QCOMPARE(log.entry(1, true).durationSeconds(), 6);
    // Times count in whole seconds, as the rows are stamped.
    add(16, 400);
    add(17, 200);
    QCOMPARE(log.entry(2, true).start, base.addSecs(16));
    log.add(base.addMSecs(17999), 400, {true, false}, 10, 30);
    log.add(base.addMSecs(19001), 200, {false, false}, 10, 30);
    QCOMPARE(log.entry(3, true).start, base.addSecs(17));
    QCOMPARE(log.entry(3, true).durationSeconds(), 2);
}

void TestAlarmLog::clearStartsAnew()
{
    const QDateTime base(QDate(2026, 12, 11), QTime(10, 0, 0));
    AlarmLog log;
    log.add(base, 400, {true, false}, 10, 30);
    log.clear();
    QCOMPARE(log.size(), 0);
    // The entry open before the clear is gone: the next reading beyond the
    // limit opens a new one.
    QCOMPARE(log.add(base.addSecs(1), 410, {true, false}, 10, 30), QVector<int>{0});
    QCOMPARE(log.entry(0, true).readings, 1);
    QCOMPARE(log.entry(0, true).start, base.addSecs(1));
}

QTEST_APPLESS_MAIN(TestAlarmLog)
#include "tst_alarmlog.moc"
