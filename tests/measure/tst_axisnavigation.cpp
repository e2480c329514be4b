// Axis ranges of a chart: percentage zoom, scrolling, and the undo of
// zooming with the ranges saved at the first zoom.
#include "measure/logic/axisnavigation.h"

#include <QtTest>

// Lets AxisRange serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AxisRange)

namespace {

// The measurement window's chart as it opens: vertical axes fixed at
// 200..500, horizontal axes following 100 points at X 0..99.
AxisNavigation measurementChart()
{
    AxisNavigation nav;
    // setRange fixes an axis (isAutomatic turns false, as setRangeSwapsAndFixes checks), so both
    // vertical axes ignore later data extents.
    nav.setRange(ChartAxis::Left, 200.0, 500.0);
    nav.setRange(ChartAxis::Right, 200.0, 500.0);
    // Bottom only gets a data extent and so stays automatic, its range following 0..99; Top is set
    // directly and is therefore fixed at the same values.
    nav.setDataExtent(ChartAxis::Bottom, AxisRange{0.0, 99.0});
    nav.setRange(ChartAxis::Top, 0.0, 99.0);
    return nav;
}

// Moves both axes of a pair by percent of each one's width and writes the result back through
// setRange: -10 on 200..500 gives 170..470, and -10 on 0..99 gives -9.9..89.1. Because it goes
// through setRange and not zoomPercent, it saves nothing for undoZoom.
void scroll(AxisNavigation &nav, ChartAxis a, ChartAxis b, double percent)
{
    for (ChartAxis axis : {a, b}) {
        const AxisRange r = scrolledRange(nav.range(axis), percent);
        nav.setRange(axis, r.minimum, r.maximum);
    }
}

// Runs steps written as "in", "out", "reset", "left" and "up", blank-separated.
void run(AxisNavigation &nav, const QString &steps)
{
    // Steps are split on single spaces with empty pieces dropped, so repeated blanks do no harm.
    // "in" and "out" zoom with the default anchors, and "left" and "up" scroll by -10 %.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("in"))
            nav.zoomPercent(120.0);
        else if (step == QLatin1String("out"))
            nav.zoomPercent(80.0);
        else if (step == QLatin1String("reset"))
            nav.undoZoom();
        else if (step == QLatin1String("left"))
            scroll(nav, ChartAxis::Top, ChartAxis::Bottom, -10.0);
        else if (step == QLatin1String("up"))
            scroll(nav, ChartAxis::Left, ChartAxis::Right, -10.0);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

class TestAxisNavigation : public QObject {
    Q_OBJECT
private slots:
    void zoomOnce_data();
    void zoomOnce();
    void navigationSequences_data();
    void navigationSequences();
    void resetRestoresAutomaticFlags();
    void setRangeSwapsAndFixes_data();
    void setRangeSwapsAndFixes();
    void tenScrollsMoveOneWidth_data();
    void tenScrollsMoveOneWidth();
    void automaticEndsFollowData();
};

void TestAxisNavigation::zoomOnce_data()
{
    QTest::addColumn<double>("percent");
    // The points that stay, as fractions of the horizontal and vertical
    // ranges from their minimum (the wheel zooms around the pointer).
    QTest::addColumn<double>("horizontalAnchor");
    QTest::addColumn<double>("verticalAnchor");
    // Only the Left and Bottom results are listed; the test checks Right against Left and Top
    // against Bottom.
    QTest::addColumn<AxisRange>("left");
    QTest::addColumn<AxisRange>("bottom");

    // A 120 % step keeps 0.6 of each width and an 80 % step makes it 1.4: 300 becomes 180
    // (260..440) or 420 (140..560), and 99 becomes 59.4 or 138.6, split evenly around a centre
    // anchor.
    QTest::newRow("zoom in") << 120.0 << 0.5 << 0.5 << AxisRange{260.0, 440.0} << AxisRange{19.8, 79.2};
    QTest::newRow("zoom out") << 80.0 << 0.5 << 0.5 << AxisRange{140.0, 560.0} << AxisRange{-19.8, 118.8};
    QTest::newRow("zoom in at the low ends")
        << 120.0 << 0.0 << 0.0 << AxisRange{200.0, 380.0} << AxisRange{0.0, 59.4};
    // The anchor splits the change in width: 0..99 loses 39.6, a quarter (9.9) below and three
    // quarters (29.7) above, giving 9.9..69.3. At anchor 1.0 the whole vertical loss of 120 comes
    // off the low end, giving 320..500.
    QTest::newRow("zoom in at a quarter and the top")
        << 120.0 << 0.25 << 1.0 << AxisRange{320.0, 500.0} << AxisRange{9.9, 69.3};
    QTest::newRow("zoom out at the top")
        << 80.0 << 0.5 << 1.0 << AxisRange{80.0, 500.0} << AxisRange{-19.8, 118.8};
}

void TestAxisNavigation::zoomOnce()
{
    QFETCH(double, percent);
    QFETCH(double, horizontalAnchor);
    QFETCH(double, verticalAnchor);
    QFETCH(AxisRange, left);
    QFETCH(AxisRange, bottom);

    AxisNavigation nav = measurementChart();
    nav.zoomPercent(percent, horizontalAnchor, verticalAnchor);

    QCOMPARE(nav.range(ChartAxis::Left).minimum, left.minimum);
    QCOMPARE(nav.range(ChartAxis::Left).maximum, left.maximum);
    // Right follows Left and Top follows Bottom after the zoom, though only one end of each is
    // compared here.
    QCOMPARE(nav.range(ChartAxis::Right).minimum, left.minimum);
    QCOMPARE(nav.range(ChartAxis::Bottom).minimum, bottom.minimum);
    QCOMPARE(nav.range(ChartAxis::Bottom).maximum, bottom.maximum);
    QCOMPARE(nav.range(ChartAxis::Top).maximum, bottom.maximum);
    // A zoomed automatic axis no longer follows the data.
    QVERIFY(!nav.isAutomatic(ChartAxis::Bottom));
    // A larger data extent after the zoom leaves Bottom's maximum at the zoomed value.
    nav.setDataExtent(ChartAxis::Bottom, AxisRange{0.0, 500.0});
    QCOMPARE(nav.range(ChartAxis::Bottom).maximum, bottom.maximum);
    QVERIFY(nav.isZoomed());
    // One zoom both marks the view zoomed and leaves saved ranges for undoZoom to restore.
    QVERIFY(nav.isRestorePending());
}

void TestAxisNavigation::navigationSequences_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<AxisRange>("left");
    QTest::addColumn<AxisRange>("bottom");
    QTest::addColumn<bool>("pending");

    const AxisRange openLeft{200.0, 500.0};
    const AxisRange openBottom{0.0, 99.0};
    QTest::newRow("reset with nothing pending")
        << QStringLiteral("reset") << openLeft << openBottom << false;
    QTest::newRow("zoom in, scroll left, reset")
        << QStringLiteral("in left reset") << openLeft << openBottom << false;
    // Scrolling saves no ranges, so the reset leaves both -10 % steps in place: 200..500 to
    // 170..470 to 140..440.
    QTest::newRow("scroll up twice, reset: stays scrolled")
        << QStringLiteral("up up reset") << AxisRange{140.0, 440.0} << openBottom << false;
    QTest::newRow("zoom in, reset, zoom out, reset")
        << QStringLiteral("in reset out reset") << openLeft << openBottom << false;
    // The first zoom after a reset saves the ranges of that moment. The scroll up has already
    // moved 200..500 to 170..470 before the zoom out, so the second reset lands there and not at
    // the opening ranges.
    QTest::newRow("zoom in, reset, scroll up, zoom out, reset: the second zoom's start")
        << QStringLiteral("in reset up out reset") << AxisRange{170.0, 470.0} << openBottom << false;
    QTest::newRow("scroll up, zoom in, reset: back to the scrolled range")
        << QStringLiteral("up in reset") << AxisRange{170.0, 470.0} << openBottom << false;
    // A second zoom while one is pending saves nothing new, so the reset returns to the ranges
    // from before the first zoom.
    QTest::newRow("zoom in, zoom out, reset: the first zoom's ranges")
        << QStringLiteral("in out reset") << openLeft << openBottom << false;
    // 180 × 1.4 = 252, which is 84 % of 300, centred on 350 as 224..476; likewise 99 becomes
    // 83.16, as 7.92..91.08, and the restore is still pending.
    QTest::newRow("zoom in then out is 84 % of the start")
        << QStringLiteral("in out") << AxisRange{224.0, 476.0} << AxisRange{7.92, 91.08}
        << true;
}

void TestAxisNavigation::navigationSequences()
{
    QFETCH(QString, steps);
    QFETCH(AxisRange, left);
    QFETCH(AxisRange, bottom);
    QFETCH(bool, pending);

    AxisNavigation nav = measurementChart();
    run(nav, steps);

    QCOMPARE(nav.range(ChartAxis::Left).minimum, left.minimum);
    QCOMPARE(nav.range(ChartAxis::Left).maximum, left.maximum);
    QCOMPARE(nav.range(ChartAxis::Right).minimum, left.minimum);
    QCOMPARE(nav.range(ChartAxis::Right).maximum, left.maximum);
    QCOMPARE(nav.range(ChartAxis::Bottom).minimum, bottom.minimum);
    QCOMPARE(nav.range(ChartAxis::Bottom).maximum, bottom.maximum);
    // Each row that ends in reset expects nothing pending; only the "in out" row expects true.
    QCOMPARE(nav.isRestorePending(), pending);
}

void TestAxisNavigation::resetRestoresAutomaticFlags()
{
    AxisNavigation nav = measurementChart();
    nav.zoomPercent(120.0);
    // Points added while zoomed stay outside the fixed view...
    nav.setDataExtent(ChartAxis::Bottom, AxisRange{0.0, 199.0});
    // 79.2 is the maximum of the 120 % zoom of 0..99, unchanged by the new extent up to 199.
    QCOMPARE(nav.range(ChartAxis::Bottom).maximum, 79.2);
    // ...until the reset makes the axis follow the data again.
    nav.undoZoom();
    QVERIFY(nav.isAutomatic(ChartAxis::Bottom));
    // Left was fixed by setRange before the zoom and stays fixed after the undo.
    QVERIFY(!nav.isAutomatic(ChartAxis::Left));
    // The restored automatic axis shows the current extent, 199, not the 99 it had when the zoom
    // saved it.
    QCOMPARE(nav.range(ChartAxis::Bottom).maximum, 199.0);
    QVERIFY(!nav.isZoomed());
}

void TestAxisNavigation::setRangeSwapsAndFixes_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");

    QTest::newRow("in order") << 10.0 << 20.0;
    QTest::newRow("minimum above maximum") << 20.0 << 10.0;
}

void TestAxisNavigation::setRangeSwapsAndFixes()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    AxisNavigation nav;
    nav.setDataExtent(ChartAxis::Left, AxisRange{-5.0, 50.0});
    // Either order of ends gives 10..20, because setRange swaps a reversed pair; state and range
    // agree.
    nav.setRange(ChartAxis::Left, minimum, maximum);
    QCOMPARE(nav.state(ChartAxis::Left).minimum, 10.0);
    QCOMPARE(nav.state(ChartAxis::Left).maximum, 20.0);
    QCOMPARE(nav.range(ChartAxis::Left).minimum, 10.0);
    QCOMPARE(nav.range(ChartAxis::Left).maximum, 20.0);
    // The data extent -5..50 does not widen the axis, since setRange made it fixed.
    QVERIFY(!nav.isAutomatic(ChartAxis::Left));
}

void TestAxisNavigation::tenScrollsMoveOneWidth_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("expectedMinimum");

    // Each -10 % step shifts 0..99 by 9.9, so ten steps shift it by 99 to -99..0; +10 % gives
    // 99..198.
    QTest::newRow("left arrow") << -10.0 << -99.0;
    QTest::newRow("right arrow") << 10.0 << 99.0;
}

void TestAxisNavigation::tenScrollsMoveOneWidth()
{
    QFETCH(double, percent);
    QFETCH(double, expectedMinimum);

    AxisNavigation nav = measurementChart();
    for (int i = 0; i < 10; ++i)
        scroll(nav, ChartAxis::Top, ChartAxis::Bottom, percent);
    const AxisRange r = nav.range(ChartAxis::Bottom);
    // Ten floating-point additions of 9.9 need not land exactly on 99, hence the 1e-9 tolerance.
    QVERIFY2(qAbs(r.minimum - expectedMinimum) < 1e-9, qPrintable(QString::number(r.minimum)));
    QVERIFY(qAbs((r.maximum - r.minimum) - 99.0) < 1e-9);
    // Ten scrolls leave no restore pending.
    QVERIFY(!nav.isRestorePending());
}

void TestAxisNavigation::automaticEndsFollowData()
{
    AxisNavigation nav;
    // Without data an automatic axis keeps its stored ends; a range without
    // width is drawn one unit either side.
    QCOMPARE(nav.range(ChartAxis::Left).minimum, -1.0);
    QCOMPARE(nav.range(ChartAxis::Left).maximum, 1.0);
    nav.setDataExtent(ChartAxis::Left, AxisRange{21.5, 21.5});
    // A zero-width extent at 21.5 is drawn as 20.5..22.5.
    QCOMPARE(nav.range(ChartAxis::Left).minimum, 20.5);
    nav.setDataExtent(ChartAxis::Left, AxisRange{18.0, 30.0});
    // A wider extent replaces the previous one exactly, with no padding.
    QCOMPARE(nav.range(ChartAxis::Left).minimum, 18.0);
    QCOMPARE(nav.range(ChartAxis::Left).maximum, 30.0);
}

// Runs the slots without constructing a QApplication, since this class uses no widgets.
QTEST_APPLESS_MAIN(TestAxisNavigation)
#include "tst_axisnavigation.moc"
