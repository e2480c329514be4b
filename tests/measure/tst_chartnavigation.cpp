// The chart navigation bar of the three data windows: its buttons and their
// enabling per window, zooming, scrolling and reset through the buttons, the
// same steps through the keys, the wheel and dragging on the chart, arrows
// that repeat while held, and "Print Graph" on the selected printer or, with
// none installed, into a PDF file the user names.
#include "pdfinspection.h"
#include "scripteddialogs.h"

#include "measure/chartnavigationbar.h"
#include "measure/datachart.h"
#include "output/selectedprinter.h"

#include <QAccessible>
#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

// Lets AxisRange be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AxisRange)

namespace {

// Any name other than "import" or "measurement" selects the data view configuration.
ChartNavigationConfig configFor(const QString &window)
{
    if (window == QLatin1String("import"))
        return ChartNavigationConfig::importWindow();
    if (window == QLatin1String("measurement"))
        return ChartNavigationConfig::measurementWindow();
    return ChartNavigationConfig::dataViewWindow();
}

// A window's chart with its bar under it: vertical axes at 200..500 and
// 100 points on the automatic horizontal axes (top follows bottom).
struct ChartWindow {
    // The footer lines set below are the ones printGraphIntoANamedPdf later finds in the PDF text.
    explicit ChartWindow(const QString &window)
    {
        auto *layout = new QVBoxLayout(&widget);
        chart = new DataChart;
        chart->addSeries(QStringLiteral("Series1"), Qt::red);
        chart->setTitle(QStringLiteral("Temp. Graph Analyzing"));
        chart->setAxisRange(ChartAxis::Left, 200.0, 500.0);
        chart->setAxisRange(ChartAxis::Right, 200.0, 500.0);
        chart->setAxisRange(ChartAxis::Top, 0.0, 99.0);
        for (int i = 0; i < 100; ++i)
            chart->appendPoint(0, 300.0 + i);
        chart->setFooter({QStringLiteral("          MAX:     399.0"),
                          QStringLiteral("          Date:     2024-05-01")});
        // The bar gets the chart it steers and the window's configuration, which sets the button
        // names, captions and enabling that the tests check.
        bar = new ChartNavigationBar(chart, configFor(window));
        // Adding the chart and bar to the layout puts them under widget, which deletes them with
        // itself, so the raw pointers stay valid as long as the ChartWindow.
        layout->addWidget(chart);
        layout->addWidget(bar);
        widget.resize(900, 650);
        widget.show();
    }

    // Returns null when no push button has that object name.
    QPushButton *button(const QString &name) const
    {
        return widget.findChild<QPushButton *>(name);
    }
    void click(const QString &name) const
    {
        // Looks up any kind of button, so it reaches both the push buttons and the arrow tool
        // buttons by name.
        QAbstractButton *b = widget.findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        // A disabled button fails the test instead of silently ignoring the click. QVERIFY2 only
        // returns from click, so callers check QTest::currentTestFailed.
        QVERIFY2(b->isEnabled(), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QWidget widget;
    DataChart *chart;
    ChartNavigationBar *bar;
};

// The chart's point, in its viewport's coordinates, at the given fractions
// of the plot's width (from the left) and height (from the bottom).
QPoint plotPoint(DataChart *chart, double horizontal, double vertical)
{
    const QRectF plot = chart->chart()->plotArea();
    // Vertical fractions are counted up from the plot's bottom edge because scene y grows
    // downward.
    const QPointF at(plot.left() + horizontal * plot.width(), plot.bottom() - vertical * plot.height());
    // Plot coordinates are in the chart item's space; they go to the scene and then to the view's
    // viewport, where mouse events are delivered.
    return chart->mapFromScene(chart->chart()->mapToScene(at));
}

// The values drawn at a viewport point.
QPointF valueAt(DataChart *chart, const QPoint &point)
{
    // Reverses plotPoint's mapping and ends in axis values rather than pixels.
    return chart->chart()->mapToValue(chart->chart()->mapFromScene(chart->mapToScene(point)));
}

void turnWheel(DataChart *chart, const QPoint &at, int delta)
{
    // Only the vertical angle delta is set, 120 per notch. The event goes straight to the viewport
    // and is handled before sendEvent returns.
    QWheelEvent event(at, chart->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart->viewport(), &event);
}

void compareRanges(DataChart *actual, DataChart *expected)
{
    // Compares both ends of every axis, not only the left and bottom ones.
    for (ChartAxis axis : allChartAxes) {
        QCOMPARE(actual->axisRange(axis).minimum, expected->axisRange(axis).minimum);
        QCOMPARE(actual->axisRange(axis).maximum, expected->axisRange(axis).maximum);
    }
}

QString accessibleName(QWidget *w)
{
    // Returns an empty name when Qt has no accessible interface for the widget.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestChartNavigation : public QObject {
    Q_OBJECT
private slots:
    void buttonsPerWindow_data();
    void buttonsPerWindow();
    void arrowButtons();
    void clicks_data();
    void clicks();
    void keysDoWhatTheirButtonsDo_data();
    void keysDoWhatTheirButtonsDo();
    void chartTakesAndShowsTheFocus();
    void wheelZoomsAroundThePointer_data();
    void wheelZoomsAroundThePointer();
    void draggingMovesTheCurveWithThePointer_data();
    void draggingMovesTheCurveWithThePointer();
    void heldArrowButtonRepeats();
    void printGraphIntoANamedPdf();
    void printGraphCancelled();
    void printGraphFailureIsReported();
};

void TestChartNavigation::buttonsPerWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("buttons"); // name=caption, left to right
    QTest::addColumn<bool>("resetEnabled");
    QTest::addColumn<bool>("printEnabled");

    // The same actions carry different object names per window: Zoom In is BitBtn2 in import and
    // data view but BitBtn3 in measurement.
    QTest::newRow("import")
        << QStringLiteral("import")
        << QStringList{QStringLiteral("BitBtn6=Print Graph"), QStringLiteral("BitBtn2=Zoom In"),
                       QStringLiteral("BitBtn3=Zoom Out"), QStringLiteral("BitBtn4=ResetZoom")}
        << false << false;
    QTest::newRow("measurement")
        << QStringLiteral("measurement")
        << QStringList{QStringLiteral("BitBtn6=Print Graph"), QStringLiteral("BitBtn3=Zoom In"),
                       QStringLiteral("BitBtn4=Zoom Out"), QStringLiteral("BitBtn5=ResetZoom")}
        << false << false;
    // Only the data view writes "Reset Zoom" with a space, and only it opens with reset and print
    // enabled.
    QTest::newRow("data view")
        << QStringLiteral("data view")
        << QStringList{QStringLiteral("BitBtn1=Print Graph"), QStringLiteral("BitBtn2=Zoom In"),
                       QStringLiteral("BitBtn3=Zoom Out"), QStringLiteral("BitBtn4=Reset Zoom")}
        << true << true;
}

void TestChartNavigation::buttonsPerWindow()
{
    QFETCH(QString, window);
    QFETCH(QStringList, buttons);
    QFETCH(bool, resetEnabled);
    QFETCH(bool, printEnabled);

    ChartWindow w(window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    // Starting at -1 lets the first button sit at x 0. Each later button must start right of the
    // previous one's right edge, which checks both the order and that no two overlap.
    int previousRight = -1;
    for (const QString &entry : buttons) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString caption = entry.section(QLatin1Char('='), 1);
        QPushButton *b = w.button(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        // Reachable by its caption.
        QCOMPARE(accessibleName(b), caption);
        QVERIFY(b->geometry().left() > previousRight);
        previousRight = b->geometry().right();
    }
    // The print button is the first entry of every row.
    QCOMPARE(w.bar->printButton()->objectName(), buttons[0].section(QLatin1Char('='), 0, 0));
    QCOMPARE(w.bar->resetButton()->isEnabled(), resetEnabled);
    QCOMPARE(w.bar->printButton()->isEnabled(), printEnabled);
    QVERIFY(w.bar->zoomInButton()->isEnabled());
    QVERIFY(w.bar->zoomOutButton()->isEnabled());
    // The arrows follow the reset button.
    QVERIFY(w.bar->speedButton(1)->geometry().left() > previousRight);
}

void TestChartNavigation::arrowButtons()
{
    ChartWindow w(QStringLiteral("measurement"));
    const struct {
        const char *name;
        Qt::ArrowType arrow;
        const char *accessible;
    } expected[] = {{"SpeedButton1", Qt::LeftArrow, "Left"},
                    {"SpeedButton2", Qt::DownArrow, "Down"},
                    {"SpeedButton3", Qt::UpArrow, "Up"},
                    {"SpeedButton4", Qt::RightArrow, "Right"}};
    // The arrows must run Left, Down, Up, Right along the bar, each showing only its glyph and
    // named by its direction.
    int previousRight = -1;
    for (const auto &e : expected) {
        auto *b = w.widget.findChild<QToolButton *>(QLatin1String(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->arrowType(), e.arrow);
        QVERIFY(b->text().isEmpty()); // the glyph only
        QCOMPARE(accessibleName(b), QLatin1String(e.accessible));
        QVERIFY(b->geometry().left() > previousRight);
        previousRight = b->geometry().right();
    }
}

void TestChartNavigation::clicks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<AxisRange>("left");
    QTest::addColumn<AxisRange>("bottom");
    QTest::addColumn<bool>("resetEnabled");

    const AxisRange openLeft{200.0, 500.0};
    const AxisRange openBottom{0.0, 99.0};
    // The data view opens with reset enabled; clicking it keeps the opening ranges and disables
    // it.
    QTest::newRow("data view: reset right after opening")
        << QStringLiteral("data view") << QStringList{QStringLiteral("BitBtn4")} << openLeft
        << openBottom << false;
    // These are the same figures as AxisNavigation's 120 % and 80 % zooms of 200..500 and 0..99.
    QTest::newRow("measurement: zoom in")
        << QStringLiteral("measurement") << QStringList{QStringLiteral("BitBtn3")}
        << AxisRange{260.0, 440.0} << AxisRange{19.8, 79.2} << true;
    QTest::newRow("measurement: zoom out")
        << QStringLiteral("measurement") << QStringList{QStringLiteral("BitBtn4")}
        << AxisRange{140.0, 560.0} << AxisRange{-19.8, 118.8} << true;
    QTest::newRow("measurement: zoom in, scroll left, reset")
        << QStringLiteral("measurement")
        << QStringList{QStringLiteral("BitBtn3"), QStringLiteral("SpeedButton1"), QStringLiteral("BitBtn5")}
        << openLeft << openBottom << false;
    // In the import window scrolling enables reset. Two Up presses move 200..500 by -30 each to
    // 140..440, and reset then leaves them there while disabling itself.
    QTest::newRow("import: scroll up twice enables reset")
        << QStringLiteral("import")
        << QStringList{QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton3")}
        << AxisRange{140.0, 440.0} << openBottom << true;
    QTest::newRow("import: scroll up twice, reset stays scrolled")
        << QStringLiteral("import")
        << QStringList{QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton3"), QStringLiteral("BitBtn4")}
        << AxisRange{140.0, 440.0} << openBottom << false;
    // Down moves the vertical ranges by +10 % (200..500 to 230..530) and Right moves the
    // horizontal ones (0..99 to 9.9..108.9); in the data view neither enables reset.
    QTest::newRow("data view: scrolling leaves reset disabled")
        << QStringLiteral("data view")
        << QStringList{QStringLiteral("BitBtn4"), QStringLiteral("SpeedButton2"), QStringLiteral("SpeedButton4")}
        << AxisRange{230.0, 530.0} << AxisRange{9.9, 108.9} << false;
    QTest::newRow("data view: zoom in, reset, zoom out, reset")
        << QStringLiteral("data view")
        << QStringList{QStringLiteral("BitBtn2"), QStringLiteral("BitBtn4"), QStringLiteral("BitBtn3"),
                       QStringLiteral("BitBtn4")}
        << openLeft << openBottom << false;
}

void TestChartNavigation::clicks()
{
    QFETCH(QString, window);
    QFETCH(QStringList, clicks);
    QFETCH(AxisRange, left);
    QFETCH(AxisRange, bottom);
    QFETCH(bool, resetEnabled);

    ChartWindow w(window);
    for (const QString &name : clicks) {
        w.click(name);
        // Stops at the first failed click, since click reports a failure only by returning.
        if (QTest::currentTestFailed())
            return;
    }

    for (ChartAxis axis : {ChartAxis::Left, ChartAxis::Right}) {
        QCOMPARE(w.chart->axisRange(axis).minimum, left.minimum);
        QCOMPARE(w.chart->axisRange(axis).maximum, left.maximum);
    }
    for (ChartAxis axis : {ChartAxis::Bottom, ChartAxis::Top}) {
        QCOMPARE(w.chart->axisRange(axis).minimum, bottom.minimum);
        QCOMPARE(w.chart->axisRange(axis).maximum, bottom.maximum);
    }
    QCOMPARE(w.bar->resetButton()->isEnabled(), resetEnabled);
    // The chart draws what the navigation set.
    QTRY_COMPARE(w.chart->axis(ChartAxis::Left)->min(), left.minimum);
    QCOMPARE(w.chart->axis(ChartAxis::Bottom)->max(), bottom.maximum);
}

void TestChartNavigation::keysDoWhatTheirButtonsDo_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("clicks");

    // + and - act as Zoom In and Zoom Out, = also zooms in, the arrow keys act as the four arrow
    // buttons, and Home acts as reset.
    QTest::newRow("measurement: + and -")
        << QStringLiteral("measurement") << QList<int>{Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus}
        << QStringList{QStringLiteral("BitBtn3"), QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4")};
    QTest::newRow("measurement: arrows")
        << QStringLiteral("measurement")
        << QList<int>{Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right}
        << QStringList{QStringLiteral("SpeedButton1"), QStringLiteral("SpeedButton2"),
                       QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton3"),
                       QStringLiteral("SpeedButton4")};
    QTest::newRow("measurement: = zooms in, Home resets")
        << QStringLiteral("measurement") << QList<int>{Qt::Key_Equal, Qt::Key_Left, Qt::Key_Home, Qt::Key_Equal}
        << QStringList{QStringLiteral("BitBtn3"), QStringLiteral("SpeedButton1"), QStringLiteral("BitBtn5"),
                       QStringLiteral("BitBtn3")};
    QTest::newRow("import: scrolling enables reset")
        << QStringLiteral("import") << QList<int>{Qt::Key_Up} << QStringList{QStringLiteral("SpeedButton3")};
    QTest::newRow("import: scrolled, Home keeps the scroll")
        << QStringLiteral("import") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Home}
        << QStringList{QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton3"),
                       QStringLiteral("BitBtn4")};
    QTest::newRow("data view: scrolling leaves reset alone")
        << QStringLiteral("data view") << QList<int>{Qt::Key_Home, Qt::Key_Down, Qt::Key_Right}
        << QStringList{QStringLiteral("BitBtn4"), QStringLiteral("SpeedButton2"),
                       QStringLiteral("SpeedButton4")};
    QTest::newRow("data view: zoom out, Home")
        << QStringLiteral("data view") << QList<int>{Qt::Key_Minus, Qt::Key_Home}
        << QStringList{QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4")};
}

// The same steps by key on the focused chart and by button give the same
// axes and the same reset button.
void TestChartNavigation::keysDoWhatTheirButtonsDo()
{
    QFETCH(QString, window);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, clicks);

    ChartWindow byButtons(window);
    // The reference window clicks the buttons; its ranges and reset button are what the keys must
    // reproduce.
    for (const QString &name : clicks)
        byButtons.click(name);
    ChartWindow byKeys(window);
    // Key clicks go to the focus widget, so the window must be active and the chart focused before
    // the first key.
    QApplication::setActiveWindow(&byKeys.widget);
    QVERIFY(QTest::qWaitForWindowActive(&byKeys.widget));
    byKeys.chart->setFocus(Qt::TabFocusReason);
    for (int key : keys) {
        // Each key must leave the focus on the chart; if a key passed the focus on, the following
        // keys would reach another widget.
        QCOMPARE(QApplication::focusWidget(), byKeys.chart);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    }

    compareRanges(byKeys.chart, byButtons.chart);
    QCOMPARE(byKeys.bar->resetButton()->isEnabled(), byButtons.bar->resetButton()->isEnabled());
}

// Tab and a click reach the chart, and a frame shows that it has the focus.
void TestChartNavigation::chartTakesAndShowsTheFocus()
{
    ChartWindow w(QStringLiteral("measurement"));
    QApplication::setActiveWindow(&w.widget);
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    // StrongFocus lets both Tab and a click give the chart the focus.
    QCOMPARE(w.chart->focusPolicy(), Qt::StrongFocus);
    // The focus moves to a bar button first, so the pixel read next shows the chart without focus.
    w.bar->zoomInButton()->setFocus();
    // Pixel (1, 1) is where the test expects the focus frame.
    const QColor unfocused = w.chart->grab().toImage().pixelColor(1, 1);

    QTest::mouseClick(w.chart->viewport(), Qt::LeftButton, Qt::NoModifier, plotPoint(w.chart, 0.5, 0.5));
    QCOMPARE(QApplication::focusWidget(), w.chart);
    // The repaint after the focus change is not immediate, so QTRY_COMPARE waits for the highlight
    // colour.
    QTRY_COMPARE(w.chart->grab().toImage().pixelColor(1, 1), w.chart->palette().color(QPalette::Highlight));
    QVERIFY(unfocused != w.chart->palette().color(QPalette::Highlight));
    // A click without a drag moves nothing.
    QCOMPARE(w.chart->axisRange(ChartAxis::Left).minimum, 200.0);
    QVERIFY(!w.bar->resetButton()->isEnabled());
}

void TestChartNavigation::wheelZoomsAroundThePointer_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("delta"); // 120 a notch; positive away from the user
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPointF>("at"); // fractions of the plot

    // Each row names the button whose single click the wheel must match. A negative delta turns
    // toward the user and zooms out, like the data view's BitBtn3.
    QTest::newRow("import: in at the centre") << "import" << 120 << "BitBtn2" << QPointF(0.5, 0.5);
    QTest::newRow("measurement: in off the centre") << "measurement" << 120 << "BitBtn3" << QPointF(0.2, 0.8);
    // 60 is half a notch, so two of them together must equal one Zoom In press.
    QTest::newRow("measurement: two half notches") << "measurement" << 60 << "BitBtn3" << QPointF(0.7, 0.3);
    QTest::newRow("data view: out at a corner") << "data view" << -120 << "BitBtn3" << QPointF(0.0, 1.0);
}

// A notch zooms by the button's step; the value under the pointer stays.
void TestChartNavigation::wheelZoomsAroundThePointer()
{
    QFETCH(QString, window);
    QFETCH(int, delta);
    QFETCH(QString, button);
    QFETCH(QPointF, at);

    // A second window, zoomed by the button, gives the widths the wheel must reach.
    ChartWindow byButton(window);
    byButton.click(button);
    ChartWindow byWheel(window);
    QVERIFY(QTest::qWaitForWindowExposed(&byWheel.widget));
    // Refreshed so that the plot area plotPoint maps from is current.
    byWheel.chart->refresh();
    const QPoint point = plotPoint(byWheel.chart, at.x(), at.y());
    const QPointF before = valueAt(byWheel.chart, point);
    const AxisRange openLeft = byWheel.chart->axisRange(ChartAxis::Left);

    turnWheel(byWheel.chart, point, delta);
    if (delta == 60) {
        // The first half notch alone must not zoom, so the left maximum is still the opening one.
        QCOMPARE(byWheel.chart->axisRange(ChartAxis::Left).maximum, openLeft.maximum);
        turnWheel(byWheel.chart, point, delta);
    }
    byWheel.chart->refresh();

    for (ChartAxis axis : allChartAxes) {
        const AxisRange wheel = byWheel.chart->axisRange(axis);
        const AxisRange buttons = byButton.chart->axisRange(axis);
        // Only widths are compared, since the wheel keeps the value under the pointer in place and
        // so can place the range differently.
        QCOMPARE(wheel.maximum - wheel.minimum, buttons.maximum - buttons.minimum);
    }
    const QPointF after = valueAt(byWheel.chart, point);
    const AxisRange left = byWheel.chart->axisRange(ChartAxis::Left);
    const AxisRange bottom = byWheel.chart->axisRange(ChartAxis::Bottom);
    // Within a pixel.
    const QRectF plot = byWheel.chart->chart()->plotArea();
    // One pixel's worth of value is the axis width divided by the plot's size in pixels along that
    // axis.
    QVERIFY2(qAbs(after.x() - before.x()) <= (bottom.maximum - bottom.minimum) / plot.width(),
             qPrintable(QStringLiteral("%1 -> %2").arg(before.x()).arg(after.x())));
    QVERIFY2(qAbs(after.y() - before.y()) <= (left.maximum - left.minimum) / plot.height(),
             qPrintable(QStringLiteral("%1 -> %2").arg(before.y()).arg(after.y())));
    // The wheel enables reset even in windows that open with it disabled.
    QVERIFY(byWheel.bar->resetButton()->isEnabled());
    // Reset undoes the wheel as it undoes the buttons.
    byWheel.click(byWheel.bar->resetButton()->objectName());
    // Reset returns to the left range read before the wheel turned.
    QCOMPARE(byWheel.chart->axisRange(ChartAxis::Left).minimum, openLeft.minimum);
    QCOMPARE(byWheel.chart->axisRange(ChartAxis::Left).maximum, openLeft.maximum);
}

void TestChartNavigation::draggingMovesTheCurveWithThePointer_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("move"); // pixels
    // Every row moves vertically as well, which the check on the left minimum after the drag
    // relies on.
    QTest::addColumn<bool>("resetEnabled");

    QTest::newRow("measurement: right and down") << "measurement" << QPoint(120, 60) << true;
    QTest::newRow("import: left and up") << "import" << QPoint(-90, -40) << true;
    QTest::newRow("data view: scrolling leaves reset disabled") << "data view" << QPoint(50, -70) << false;
}

// The value under the pointer where the drag began is under it at the end,
// and the ranges keep their widths.
void TestChartNavigation::draggingMovesTheCurveWithThePointer()
{
    QFETCH(QString, window);
    QFETCH(QPoint, move);
    QFETCH(bool, resetEnabled);

    ChartWindow w(window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    // Reset disabled first, where it opens enabled.
    if (w.bar->resetButton()->isEnabled())
        w.click(w.bar->resetButton()->objectName());
    w.chart->refresh();
    const QPoint from = plotPoint(w.chart, 0.4, 0.5);
    const QPoint to = from + move;
    // The value under the start point and the ranges are read before any mouse event.
    const QPointF grabbed = valueAt(w.chart, from);
    const AxisRange left = w.chart->axisRange(ChartAxis::Left);
    const AxisRange bottom = w.chart->axisRange(ChartAxis::Bottom);

    QWidget *viewport = w.chart->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    // The move is split into two events, so the total shift builds up over more than one move.
    QTest::mouseMove(viewport, from + move / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    w.chart->refresh();

    const QPointF under = valueAt(w.chart, to);
    const QRectF plot = w.chart->chart()->plotArea();
    QVERIFY2(qAbs(under.x() - grabbed.x()) <= (bottom.maximum - bottom.minimum) / plot.width(),
             qPrintable(QStringLiteral("%1 -> %2").arg(grabbed.x()).arg(under.x())));
    QVERIFY2(qAbs(under.y() - grabbed.y()) <= (left.maximum - left.minimum) / plot.height(),
             qPrintable(QStringLiteral("%1 -> %2").arg(grabbed.y()).arg(under.y())));
    const AxisRange leftAfter = w.chart->axisRange(ChartAxis::Left);
    QCOMPARE(leftAfter.maximum - leftAfter.minimum, left.maximum - left.minimum);
    // Each row has a vertical move, so the left range must actually have shifted.
    QVERIFY(leftAfter.minimum != left.minimum);
    QCOMPARE(w.bar->resetButton()->isEnabled(), resetEnabled);
}

// Held down, an arrow keeps scrolling by its step.
void TestChartNavigation::heldArrowButtonRepeats()
{
    ChartWindow w(QStringLiteral("measurement"));
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    // speedButton(1) is the left arrow, SpeedButton1.
    QToolButton *left = w.bar->speedButton(1);
    QTest::mousePress(left, Qt::LeftButton);
    // The button is held for the initial delay plus four intervals, so several repeats fire before
    // the release.
    QTest::qWait(left->autoRepeatDelay() + 4 * left->autoRepeatInterval());
    QTest::mouseRelease(left, Qt::LeftButton);

    // More than the one step of a click, in whole steps of 9.9 points.
    const double steps = -w.chart->axisRange(ChartAxis::Bottom).minimum / 9.9;
    // At least two whole steps means the button repeated; a fraction would mean a partial move.
    QVERIFY2(std::round(steps) >= 2 && std::abs(steps - std::round(steps)) < 1e-9,
             qPrintable(QString::number(steps)));
    // Repeats only shift the range and keep its width of 99.
    QCOMPARE(w.chart->axisRange(ChartAxis::Bottom).maximum - w.chart->axisRange(ChartAxis::Bottom).minimum,
             99.0);
}

void TestChartNavigation::printGraphIntoANamedPdf()
{
    if (SelectedPrinter::systemHasPrinter())
        QSKIP("a printer is installed: the job would go there");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graph.pdf"));
    ScriptedDialogs dialogs;
    // The scripted file answer supplies the PDF path when Print Graph asks for one.
    dialogs.fileAnswers << file;
    ChartWindow w(QStringLiteral("data view"));
    // Portrait is set first, so the checks below can tell that the graph prints landscape and that
    // the printer's orientation is restored afterwards.
    SelectedPrinter::printer().setPageOrientation(QPageLayout::Portrait);

    w.click(QStringLiteral("BitBtn1"));

    // A successful print shows no message; if any appear, their texts are printed with the
    // failure.
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(file));
    QCOMPARE(pdfPageCount(file), 1);
    const QSizeF page = pdfPageSize(file);
    // The page is wider than high: the graph printed landscape although the printer was set to
    // portrait.
    QVERIFY(page.width() > page.height());
    QCOMPARE(pdfInfoField(file, QStringLiteral("Title")), QStringLiteral("Chart1"));
    const QString text = pdfText(file);
    QVERIFY2(text.contains(QLatin1String("Temp. Graph Analyzing")), qPrintable(text));
    // The patterns allow any run of spaces between label and value, since the footer's padding
    // need not survive PDF text extraction.
    QVERIFY(pdfHasLine(text, QStringLiteral("MAX:\\s+399\\.0")));
    QVERIFY(pdfHasLine(text, QStringLiteral("Date:\\s+2024-05-01")));
    QCOMPARE(SelectedPrinter::printer().pageLayout().orientation(), QPageLayout::Portrait);
    const PrintMargins margins = w.chart->printMargins();
    // The chart's print margins, in the order left, top, right, bottom, and printProportional are
    // checked after the print.
    QCOMPARE(QList<int>({margins.left, margins.top, margins.right, margins.bottom}),
             QList<int>({5, 4, 4, 5}));
    QVERIFY(!w.chart->printProportional());
}

void TestChartNavigation::printGraphCancelled()
{
    if (SelectedPrinter::systemHasPrinter())
        QSKIP("a printer is installed: no file is asked for");
    QTemporaryDir dir;
    // The printer still names the file of an earlier job: a cancelled
    // dialog must not print into it.
    QPrinter &printer = SelectedPrinter::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("earlier.pdf")));
    ScriptedDialogs dialogs; // no file answer: the dialog is cancelled
    ChartWindow w(QStringLiteral("data view"));

    w.click(QStringLiteral("BitBtn1"));

    QVERIFY(dialogs.shown.isEmpty());
    // Nothing may be written into the folder, neither the earlier file nor any other.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestChartNavigation::printGraphFailureIsReported()
{
    if (SelectedPrinter::systemHasPrinter())
        QSKIP("a printer is installed: no file is asked for");
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The path lies under folders that do not exist, so the PDF cannot be written.
    dialogs.fileAnswers << dir.filePath(QStringLiteral("no/such/folder/graph.pdf"));
    ChartWindow w(QStringLiteral("data view"));
    SelectedPrinter::printer().setPageOrientation(QPageLayout::Portrait);
    // Marks one warning of any text as expected, so output from the failed print is not treated as
    // unexpected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));

    w.click(QStringLiteral("BitBtn1"));

    // The failure shows exactly one error dialog, and its text names the file.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.shown[0].text.contains(QLatin1String("graph.pdf")), qPrintable(dialogs.shown[0].text));
    // The printer's orientation is back to portrait after a failed print too.
    QCOMPARE(SelectedPrinter::printer().pageLayout().orientation(), QPageLayout::Portrait);
}

// Creates the QApplication that the widgets, focus handling and printing need.
QTEST_MAIN(TestChartNavigation)
#include "tst_chartnavigation.moc"
