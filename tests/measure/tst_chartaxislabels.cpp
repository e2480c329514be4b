// The axis labels of the three data windows as the chart draws them: at
// every zoom level and in both units each label is a whole number text (the
// chart elides labels that collide into "..."), all labels of an axis carry
// the decimals their step needs and no more, and they stand apart.
#include "analysis/klgload.h"
#include "common/kelvoraerror.h"
#include "devicelink/systemvar.h"
#include "import/GetRecorde.h"
#include "linkfixture.h"
#include "logfilefixture.h"
#include "measure/Measuring.h"
#include "measure/chartnavigationbar.h"
#include "measure/datachart.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

struct Label {
    QString text;
    QRectF rect;
};

// The visible labels of the left or bottom axis, in drawing order along it.
QList<Label> drawnLabels(DataChart *chart, ChartAxis axis)
{
    const QRectF plot = chart->chart()->plotArea();
    QList<Label> out;
    for (QGraphicsItem *item : chart->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        // Axis titles are turned; the chart title lies above the plot.
        if (!text || !text->isVisible() || text->rotation() != 0.0 || text->toPlainText().isEmpty())
            continue;
        const QRectF r = text->sceneBoundingRect();
        const bool left = r.right() <= plot.left() + 1.0 && r.bottom() > plot.top() - r.height() &&
                          r.top() < plot.bottom() + r.height();
        const bool bottom = r.top() >= plot.bottom() - 1.0;
        if ((axis == ChartAxis::Left && left) || (axis == ChartAxis::Bottom && bottom))
            out.append({text->toPlainText(), r});
    }
    std::sort(out.begin(), out.end(), [axis](const Label &a, const Label &b) {
        return axis == ChartAxis::Left ? a.rect.center().y() > b.rect.center().y()
                                       : a.rect.center().x() < b.rect.center().x();
    });
    return out;
}

int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

// Every label readable, ascending along the axis, with one number of
// decimals that is needed (not every label ends in 0) and enough (no two
// labels alike), and no label reaching into the next one.
void checkLabels(DataChart *chart, ChartAxis axis, const QString &where)
{
    const QList<Label> labels = drawnLabels(chart, axis);
    const QString texts = [&] {
        QStringList t;
        for (const Label &l : labels)
            t << l.text;
        return where + QStringLiteral(": ") + t.join(QLatin1Char('|'));
    }();
    QVERIFY2(labels.size() >= 2, qPrintable(texts));
    const int decimals = decimalsOf(labels.first().text);
    bool someNotEndingInZero = decimals == 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString &text = labels.at(i).text;
        bool ok = false;
        const double value = text.toDouble(&ok);
        QVERIFY2(ok, qPrintable(texts));
        QCOMPARE(decimalsOf(text), decimals);
        if (!text.endsWith(QLatin1Char('0')))
            someNotEndingInZero = true;
        if (i == 0)
            continue;
        QVERIFY2(value > labels.at(i - 1).text.toDouble(), qPrintable(texts));
        QVERIFY2(!labels.at(i).rect.intersects(labels.at(i - 1).rect), qPrintable(texts));
    }
    QVERIFY2(someNotEndingInZero, qPrintable(texts));
}

} // namespace

class TestChartAxisLabels : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void labelsReadableAtEveryZoom_data();
    void labelsReadableAtEveryZoom();

private:
    std::unique_ptr<ProgramEnv> m_env;
    std::unique_ptr<TForm6> m_link;
};

void TestChartAxisLabels::init()
{
    m_env = std::make_unique<ProgramEnv>();
    m_env->dir.writeSettings(QString());
    m_link = std::make_unique<TForm6>();
    m_link->FormCreate();
}

void TestChartAxisLabels::cleanup()
{
    m_link.reset();
    m_env.reset();
}

void TestChartAxisLabels::labelsReadableAtEveryZoom_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<QSize>("size");

    for (const char *window : {"measurement", "import", "data view"})
        for (bool celsius : {true, false}) {
            const QString unit = celsius ? QStringLiteral("C") : QStringLiteral("F");
            QTest::addRow("%s, %s", window, qPrintable(unit))
                << QString::fromLatin1(window) << celsius << QSize(1100, 700);
        }
    QTest::newRow("measurement, low window") << "measurement" << true << QSize(900, 420);
}

// Zoom In pressed again and again, the labels read after every press.
void TestChartAxisLabels::labelsReadableAtEveryZoom()
{
    QFETCH(QString, window);
    QFETCH(bool, celsius);
    QFETCH(QSize, size);
    SystemVars.unitCelsius = celsius;

    std::unique_ptr<QWidget> form;
    DataChart *chart = nullptr;
    ChartNavigationBar *bar = nullptr;
    if (window == QLatin1String("measurement")) {
        auto *w = new TForm5;
        form.reset(w);
        SystemVars.measureWindow = w;
        chart = w->Chart1;
        bar = w->NavigationBar;
        form->resize(size);
        form->show();
        for (int i = 0; i < 40; ++i) {
            SystemVars.lastValue = 2500 + (i % 7) * 13;
            SystemVars.lastEms = 95;
            sendWindowMessage(SystemVars.measureWindow, WM_NEWREADING);
        }
    } else if (window == QLatin1String("import")) {
        auto *w = new TForm4;
        form.reset(w);
        SystemVars.importWindow = w;
        chart = w->Chart1;
        bar = w->NavigationBar;
        SystemVars.logCount = 40;
        for (int i = 0; i < 40; ++i) {
            SystemVars.logValues[std::size_t(i)] = 2500 + (i % 7) * 13;
            SystemVars.logEms[std::size_t(i)] = 95;
        }
        w->fillTable();
    } else {
        auto *w = new TForm7;
        form.reset(w);
        SystemVars.analyzeWindow = w;
        chart = w->Chart1;
        bar = w->NavigationBar;
        QList<double> values;
        for (int i = 0; i < 40; ++i)
            values << 250.0 + (i % 7) * 1.3;
        m_env->dir.writeFile(QStringLiteral("ramp.klg"), logFile(values));
        m_env->dialogs.fileAnswers << m_env->dir.path(QStringLiteral("ramp.klg"));
        guardedHandler([w] { w->LoadData(); });
        QCOMPARE(chart->seriesData(0).size(), 40);
    }
    form->resize(size);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    for (int presses = 0; presses <= 12; ++presses) {
        if (presses > 0)
            QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
        chart->refresh();
        QCoreApplication::processEvents();
        const QString where = QStringLiteral("after %1 presses").arg(presses);
        checkLabels(chart, ChartAxis::Left, where);
        checkLabels(chart, ChartAxis::Bottom, where);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestChartAxisLabels)
#include "tst_chartaxislabels.moc"
