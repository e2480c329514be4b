// The alarm log of the real-time measurement window: a live run against the
// simulator makes one entry per excursion, shown in the list and counted,
// stored beside MeaData, saved beside the log file, following a change of
// unit and emptied by Clear. The entries are compared with the readings the
// simulator answered.
#include "devicelink/systemvar.h"
#include "linkfixture.h"
#include "measure/Measuring.h"
#include "measure/alarmlogpanel.h"
#include "recordingsound.h"
#include "store/alarmtable.h"
#include "store/decimalformat.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// The simulator's readings, over and over: into the high limit of 30.0 and
// out, then below the low limit of 10.0 and back.
const QVector<int> Cycle{200, 350, 360, 200, 50, 40, 200};

// The stamp of a reading as its row holds it.
QString stampOf(const MeasureRecord &row)
{
    return row.date + QLatin1Char(' ') + row.time;
}

// The entries the answered readings make, each as "high 30.0 peak 36.0
// readings 2 from STAMP to STAMP" ("to -" while open), the stamps those of
// the rows of the readings that opened and closed it.
QStringList expectedEntries(int answered, const QVector<MeasureRecord> &rows)
{
    QStringList out;
    int openHigh = -1;
    int openLow = -1;
    QVector<QPair<int, int>> peaks; // per entry: peak, readings
    QVector<QString> heads;
    QVector<int> starts;
    QVector<int> ends;
    for (int i = 0; i < answered; ++i) {
        const int v = Cycle[i % Cycle.size()];
        for (auto [beyond, open, name, limit] :
             {std::tuple{v > 300, &openHigh, "high", 300}, std::tuple{v < 100, &openLow, "low", 100}}) {
            if (beyond && *open < 0) {
                *open = int(heads.size());
                heads << QStringLiteral("%1 %2").arg(QLatin1String(name), formatOneDecimal(limit / 10.0));
                peaks.append({v, 0});
                starts << i;
                ends << -1;
            }
            if (beyond) {
                QPair<int, int> &p = peaks[*open];
                p.first = limit == 300 ? qMax(p.first, v) : qMin(p.first, v);
                ++p.second;
            } else if (*open >= 0) {
                ends[*open] = i;
                *open = -1;
            }
        }
    }
    for (int e = 0; e < heads.size(); ++e)
        out << QStringLiteral("%1 peak %2 readings %3 from %4 to %5")
                   .arg(heads[e], formatOneDecimal(peaks[e].first / 10.0))
                   .arg(peaks[e].second)
                   .arg(stampOf(rows.value(starts[e])),
                        ends[e] < 0 ? QStringLiteral("-") : stampOf(rows.value(ends[e])));
    return out;
}

} // namespace

class TestMeasureAlarmLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void liveRunLogsEachExcursion();

private:
    // An entry in the form of expectedEntries.
    static QString described(const AlarmEntry &e);
    MeasureTable &meaData() { return m_link->Table1; }

    std::unique_ptr<ProgramEnv> m_env;
    std::unique_ptr<RecordingSound> m_sound;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<TForm6> m_link;
    QPointer<TForm5> m_window;
};

void TestMeasureAlarmLog::init()
{
    m_env = std::make_unique<ProgramEnv>();
    m_sound = std::make_unique<RecordingSound>();
}

void TestMeasureAlarmLog::cleanup()
{
    delete m_window;
    m_link.reset();
    m_sim.reset();
    m_sound.reset();
    m_env.reset();
}

QString TestMeasureAlarmLog::described(const AlarmEntry &e)
{
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QStringLiteral("%1 %2 peak %3 readings %4 from %5 to %6")
        .arg(limitName(e.limit), formatOneDecimal(e.limitValue), formatOneDecimal(e.peak))
        .arg(e.readings)
        .arg(e.start.toString(form), e.isOpen() ? QStringLiteral("-") : e.end.toString(form));
}

void TestMeasureAlarmLog::liveRunLogsEachExcursion()
{
    QStringList cycle;
    for (int v : Cycle)
        cycle << QString::number(v);
    m_sim = std::make_unique<Simulator>(
        m_env->dir.path("thermometer"), m_env->dir.path("sim.log"),
        QStringList{QStringLiteral("--profile"), QStringLiteral("list:") + cycle.join(QLatin1Char(','))});
    QVERIFY(m_sim->running());
    m_env->dir.writeSettings(m_env->dir.path("thermometer"));
    m_link = std::make_unique<TForm6>();
    m_link->FormCreate();
    TSystemVars &v = SystemVars;
    v.unitCelsius = true;
    v.alarmOn = true;
    v.systemHal = 30.0;
    v.systemLal = 10.0;
    m_window = new TForm5;
    v.measureWindow = m_window.data();
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(v.settingsRead, 4000);

    // One reading a second until the first cycle is through, then Stop.
    m_window->Edit2->setText(QStringLiteral("1"));
    QTest::mouseClick(m_window->BitBtn1, Qt::LeftButton);
    QVERIFY(v.measuring);
    QTRY_VERIFY_WITH_TIMEOUT(meaData().recordCount() >= Cycle.size() + 2, 20000);
    QTest::mouseClick(m_window->BitBtn8, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->commands().contains(QStringLiteral("ATU")), 5000);
    const QStringList sent = m_sim->commands();
    const int answered =
        int(sent.mid(0, sent.lastIndexOf(QStringLiteral("ATU"))).count(QStringLiteral("ATR")));
    QTRY_COMPARE_WITH_TIMEOUT(meaData().recordCount(), answered, 5000);
    const QStringList expected = expectedEntries(answered, meaData().rows());

    AlarmLogPanel *panel = m_window->AlarmLog1;
    QStringList shown;
    for (const AlarmEntry &e : m_window->alarmEntries())
        shown << described(e);
    QCOMPARE(shown, expected);
    QCOMPARE(panel->list()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(panel->list()->item(i)->text(), alarmEntryText(m_window->alarmEntries().at(i)));
    const int open = int(expected.filter(QStringLiteral("to -")).size());
    QCOMPARE(panel->countBox()->text(), open ? QStringLiteral("%1 (%2 open)").arg(expected.size()).arg(open)
                                             : QString::number(expected.size()));
    QCOMPARE(panel->countBox()->accessibleName(), QStringLiteral("Excursions"));
    // What a run that ends abruptly leaves for the next start.
    QStringList stored;
    for (const AlarmEntry &e : AlarmTable(m_link->Database1).entries())
        stored << described(e);
    QCOMPARE(stored, expected);

    // The list hides and shows again.
    QVERIFY(panel->list()->isVisible());
    panel->toggleButton()->click();
    QVERIFY(!panel->list()->isVisible());
    panel->toggleButton()->click();
    QVERIFY(panel->list()->isVisible());

    // Saving writes the entries beside the log file.
    m_env->dialogs.fileAnswers = {m_env->dir.path("run")};
    m_window->BitBtn7->click();
    QCOMPARE(m_window->Edit1->text(), m_env->dir.path("run.klg"));
    QList<QByteArray> lines = m_env->dir.readFile("run.alarms.csv").split('\n');
    QCOMPARE(lines.takeFirst(),
             QByteArray("limit,limit_value,unit,start,end,duration_s,readings,peak,state"));
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), expected.size());
    const QVector<AlarmEntry> entries = m_window->alarmEntries();
    for (int i = 0; i < lines.size(); ++i) {
        const AlarmEntry &e = entries[i];
        QCOMPARE(QString::fromUtf8(lines[i]),
                 QStringLiteral("%1,%2,C,%3,%4,%5,%6,%7,%8")
                     .arg(limitName(e.limit), formatOneDecimal(e.limitValue), e.start.toString(Qt::ISODate),
                          e.isOpen() ? QString() : e.end.toString(Qt::ISODate))
                     .arg(e.durationSeconds())
                     .arg(e.readings)
                     .arg(formatOneDecimal(e.peak), e.isOpen() ? "open" : "closed"));
    }

    // A change of unit converts limit and peak in the list, the database
    // and the next save.
    v.unitCelsius = false;
    sendWindowMessage(m_window.data(), WM_CHANGEUNIT);
    const AlarmEntry high = m_window->alarmEntries().first();
    QCOMPARE(high.unit, QStringLiteral("F"));
    QCOMPARE(high.limitValue, 86.0);
    QCOMPARE(high.peak, 96.8);
    QCOMPARE(panel->list()->item(0)->text(), alarmEntryText(high));
    QVERIFY(panel->list()->item(0)->text().contains(QStringLiteral("86.0 F")));
    QCOMPARE(AlarmTable(m_link->Database1).entries().first().peak, 96.8);
    m_window->BitBtn7->setEnabled(true);
    m_window->BitBtn7->click();
    QVERIFY(m_env->dir.readFile("run.alarms.csv").split('\n').value(1).startsWith("high,86.0,F,"));

    // Clear empties the log everywhere.
    m_window->BitBtn2->click();
    QCOMPARE(panel->list()->count(), 0);
    QCOMPARE(panel->countBox()->text(), QStringLiteral("0"));
    QVERIFY(AlarmTable(m_link->Database1).entries().isEmpty());
    QVERIFY(m_env->dialogs.shown.isEmpty());
}

QTEST_MAIN(TestMeasureAlarmLog)
#include "tst_measurealarmlog.moc"
