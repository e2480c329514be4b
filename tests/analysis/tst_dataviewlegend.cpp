// The data view names what it shows: a legend with each loaded file's name
// in the colour of its line (shown from the second file on) and the number
// of files beside the navigation buttons.
#include "analysis/klgload.h"
#include "common/kelvoraerror.h"
#include "devicelink/systemvar.h"
#include "linkfixture.h"
#include "logfilefixture.h"
#include "measure/datachart.h"

#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QtTest>

#include <memory>

namespace {

// The legend's visible entries as "label=colour" (the label's colour).
QStringList legendEntries(DataChart *chart)
{
    QStringList out;
    for (QLegendMarker *marker : chart->chart()->legend()->markers())
        if (marker->isVisible())
            out << marker->label() + QLatin1Char('=') + marker->labelBrush().color().name();
    return out;
}

} // namespace

class TestDataViewLegend : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void legendNamesTheFilesInTheirColours();

private:
    void load(const QString &name, const QByteArray &content);

    std::unique_ptr<ProgramEnv> m_env;
    std::unique_ptr<TForm6> m_link;
    QPointer<TForm7> m_window;
};

void TestDataViewLegend::init()
{
    m_env = std::make_unique<ProgramEnv>();
    m_env->dir.writeSettings(QString());
    m_link = std::make_unique<TForm6>();
    m_link->FormCreate();
    m_window = new TForm7;
    SystemVars.analyzeWindow = m_window.data();
    SystemVars.analyzeWindowOpen = true;
    m_window->resize(1000, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestDataViewLegend::cleanup()
{
    delete m_window;
    m_link.reset();
    m_env.reset();
}

void TestDataViewLegend::load(const QString &name, const QByteArray &content)
{
    m_env->dir.writeFile(name, content);
    m_env->dialogs.fileAnswers << m_env->dir.path(name);
    guardedHandler([this] { m_window->LoadData(); });
    QVERIFY2(m_env->dialogs.shown.isEmpty(), qPrintable(m_env->dialogs.texts().join(QLatin1Char('\n'))));
}

void TestDataViewLegend::legendNamesTheFilesInTheirColours()
{
    QLegend *legend = m_window->Chart1->chart()->legend();
    QVERIFY(!legend->isVisible());
    QCOMPARE(m_window->FilesStatus->text(), QStringLiteral("0 files loaded"));

    // One file needs no legend.
    load(QStringLiteral("kiln.klg"), logFile({300.0, 310.0, 305.0}));
    QVERIFY(!legend->isVisible());
    QCOMPARE(m_window->FilesStatus->text(), QStringLiteral("1 file loaded"));

    // A file that is refused adds no entry and is not counted.
    m_env->dir.writeFile(QStringLiteral("notes.klg"), "not a log file\r\n");
    m_env->dialogs.fileAnswers << m_env->dir.path(QStringLiteral("notes.klg"));
    guardedHandler([this] { m_window->LoadData(); });
    QVERIFY(!legend->isVisible());

    // The second file's line breaks at a gap: still one entry per file.
    QByteArray gapped = logFile({250.0, 255.0, 260.0, 265.0});
    gapped.replace("10:00:02", "11:30:02").replace("10:00:03", "11:30:03");
    load(QStringLiteral("oven 2.KLG"), gapped);
    QCOMPARE(m_window->Chart1->drawnSegments(1).size(), 2);
    QVERIFY(legend->isVisible());
    const QStringList entries{QStringLiteral("kiln.klg=#0000ff"), QStringLiteral("oven 2.KLG=#008000")};
    // The legend lays its entries out on the next turn of the event loop.
    QTRY_COMPARE(legendEntries(m_window->Chart1), entries);
    QCOMPARE(m_window->FilesStatus->text(), QStringLiteral("2 files loaded"));
    QVERIFY(m_window->FilesStatus->isVisible());

    // A unit change keeps the names.
    SystemVars.unitCelsius = false;
    sendWindowMessage(m_window.data(), WM_CHANGEUNIT);
    m_window->Chart1->refresh();
    QTRY_COMPARE(legendEntries(m_window->Chart1), entries);
    QVERIFY(legend->isVisible());
}

QTEST_MAIN(TestDataViewLegend)
#include "tst_dataviewlegend.moc"
