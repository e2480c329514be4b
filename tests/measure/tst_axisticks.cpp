// The ticks of a value axis: the finest step of the 1, 2, 5 series whose
// labels fit the axis' length, the decimals that step needs and the number
// of ticks on the range.
#include "measure/logic/axisticks.h"

#include <QtTest>

class TestAxisTicks : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void decimals_data();
    void decimals();
};

void TestAxisTicks::fit_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("axisPixels");
    QTest::addColumn<double>("labelPixels");
    QTest::addColumn<double>("pixelsPerDecimal"); // a label's growth per decimal
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<QString>("format");

    // A step is accepted when its tick count times the label size fits the axis. Here 200..500 by
    // 20 gives 16 ticks, and 16 × 25 = 400 pixels; step 10 would need 31 ticks.
    QTest::newRow("the measurement axis as it opens")
        << 200.0 << 500.0 << 400.0 << 25.0 << 0.0 << 20.0 << 16 << "%.0f";
    QTest::newRow("room for every degree") << 200.0 << 210.0 << 400.0 << 25.0 << 0.0 << 1.0 << 11 << "%.0f";
    // Step 1 on 0..10 gives 11 ticks that need 275 pixels. They fit 275 but not 250, where the
    // next step of the series, 2, gives 6 ticks.
    QTest::newRow("exactly enough room") << 0.0 << 10.0 << 275.0 << 25.0 << 0.0 << 1.0 << 11 << "%.0f";
    QTest::newRow("one tick too many") << 0.0 << 10.0 << 250.0 << 25.0 << 0.0 << 2.0 << 6 << "%.0f";
    // Ticks sit on multiples of the step inside the range: 340..360 by 2 gives 11 ticks, and
    // 349.2..350.8 by 0.2 gives 9.
    QTest::newRow("five zoom steps in") << 338.336 << 361.664 << 400.0 << 25.0 << 0.0 << 2.0 << 11 << "%.0f";
    QTest::newRow("ten zoom steps in: within one degree")
        << 349.093 << 350.907 << 400.0 << 25.0 << 0.0 << 0.2 << 9 << "%.1f";
    QTest::newRow("hundredths") << 10.01 << 10.09 << 400.0 << 25.0 << 0.0 << 0.01 << 9 << "%.2f";
    QTest::newRow("a low axis") << 200.0 << 500.0 << 100.0 << 25.0 << 0.0 << 100.0 << 4 << "%.0f";
    QTest::newRow("fewer than two fit: two all the same")
        << 0.0 << 300.0 << 10.0 << 25.0 << 0.0 << 200.0 << 2 << "%.0f";
    QTest::newRow("100,000 points") << 0.0 << 99999.0 << 600.0 << 50.0 << 0.0 << 10000.0 << 10 << "%.0f";
    QTest::newRow("below zero") << -12.5 << -7.5 << 400.0 << 25.0 << 0.0 << 1.0 << 5 << "%.0f";
    // A range without width still gets its one tick.
    QTest::newRow("no width") << 5.0 << 5.0 << 400.0 << 25.0 << 0.0 << 1.0 << 1 << "%.0f";
    // Whole-number labels would fit five ticks (step 0.2); with their one
    // decimal they fit three.
    QTest::newRow("labels widened by their decimals")
        << 0.0 << 0.9 << 200.0 << 40.0 << 20.0 << 0.5 << 2 << "%.1f";
}

void TestAxisTicks::fit()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, axisPixels);
    QFETCH(double, labelPixels);
    QFETCH(double, pixelsPerDecimal);
    QFETCH(double, step);
    QFETCH(int, tickCount);
    QFETCH(QString, format);

    // The label size depends on the decimals, so fit must settle the step and its decimals
    // together. In the last row, 0.2 needs one decimal and therefore 60-pixel labels, and five of
    // them overflow 200 pixels.
    const AxisTicks ticks = AxisTicks::fit(AxisRange{minimum, maximum}, axisPixels, [&](int decimals) {
        return labelPixels + pixelsPerDecimal * decimals;
    });
    QCOMPARE(ticks.step(), step);
    QCOMPARE(ticks.tickCount(), tickCount);
    QCOMPARE(ticks.labelFormat(), format);
}

void TestAxisTicks::decimals_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("expected");

    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("50") << 50.0 << 0;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.2") << 0.2 << 1;
    QTest::newRow("0.05") << 0.05 << 2;
    QTest::newRow("0.001") << 0.001 << 3;
}

void TestAxisTicks::decimals()
{
    QFETCH(double, step);
    QFETCH(int, expected);

    QCOMPARE(axisLabelDecimals(step), expected);
}

// Runs without a QApplication, since only the tick arithmetic is tested.
QTEST_APPLESS_MAIN(TestAxisTicks)
#include "tst_axisticks.moc"
