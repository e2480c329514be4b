// Statistics per data view file: the figures and texts of one file's rows,
// the limits in the table's unit, the spread of many readings far from zero,
// and which files an edit or a change of limits touches.
#include "analysis/logic/filestatistics.h"
#include "analysis/logic/filestatisticstext.h"
#include "analysis/logic/perfilestatistics.h"

#include <QtTest>

#include <cmath>

namespace {

// Rows of the values; the first row is stamped first, every other row last.
QVector<MeasureRecord> rowsOf(const QList<double> &values, const QString &first = "2024-05-01 10:00:00",
                              const QString &last = "2024-05-01 10:05:00")
{
    QVector<MeasureRecord> rows;
    for (int i = 0; i < values.size(); ++i) {
        // Each row's stamp is split at its space into a date and a time, so both first and last
        // must hold a space; record numbers count from 1.
        const QStringList stamp = (i == 0 ? first : last).split(QLatin1Char(' '));
        rows.append({i + 1, stamp.at(0), stamp.at(1), 0.95, values.at(i), QStringLiteral("C")});
    }
    return rows;
}

QStringList cellsOf(const QVector<MeasureRecord> &rows, const AlarmLimits &limits)
{
    // Statistics come from the half-open pointer range over the rows, so an empty vector gives an
    // empty range; the cells begin with the file name a.klg, which figuresOfOneFile puts before
    // its expected cells.
    return FileStatisticsText::cells(
        QStringLiteral("a.klg"),
        FileStatistics::of(rows.constData(), rows.constData() + rows.size(), limits));
}

} // namespace

// Each _data slot fills a table whose rows Qt Test feeds, one run per row, to the slot of the same
// name without the suffix.
class TestFileStatistics : public QObject {
    Q_OBJECT
private slots:
    void figuresOfOneFile_data();
    void figuresOfOneFile();
    void limitsInTheTablesUnit_data();
    void limitsInTheTablesUnit();
    void spreadOfManyReadingsFarFromZero();
    void editAndLimitsRecomputeTheirFiles();
    void copiedTextKeepsItsLinesAndCells();
};

void TestFileStatistics::figuresOfOneFile_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("low");
    // readings, first, last, duration, min, max, average, deviation, above, below
    QTest::addColumn<QStringList>("cells");

    const QString first = QStringLiteral("2024-05-01 10:00:00");
    const QString last = QStringLiteral("2024-05-01 10:05:00");
    // With no readings every figure is blank, yet the above and below counts still read 0.
    QTest::newRow("no readings") << QList<double>{} << first << last << 40.0 << 0.0
                                 << QStringList{"0", "", "", "", "", "", "", "", "0", "0"};
    // One row is both first and last, so the duration is 0:00:00 and both stamps are the first;
    // the sample deviation, dividing by n − 1 = 0, is left blank.
    QTest::newRow("one reading") << QList<double>{25.3} << first << last << 40.0 << 0.0
                                 << QStringList{"1",    first,  first, "0:00:00", "25.3",
                                                "25.3", "25.3", "",    "0",       "0"};
    // Equal values give a deviation of 0.0, shown rather than blank since n − 1 is 3.
    QTest::newRow("equal values") << QList<double>{30.0, 30.0, 30.0, 30.0} << first << last << 40.0 << 0.0
                                  << QStringList{"4",    first,  last,  "0:05:00", "30.0",
                                                 "30.0", "30.0", "0.0", "0",       "0"};
    // The sample deviation of 1, 2, 3, 4 is 1.29; the population one 1.12.
    QTest::newRow("sample standard deviation")
        << QList<double>{1.0, 2.0, 3.0, 4.0} << first << last << 40.0 << 0.0
        << QStringList{"4", first, last, "0:05:00", "1.0", "4.0", "2.5", "1.3", "0", "0"};
    // A value equal to a limit is not counted: only 40.1 is above 40 and only −5.1 below −5. The
    // mean is 90.0 / 5 = 18.0; the squared deviations sum to 2039.02, which over 4 is 509.755,
    // whose root 22.58 shows as 22.6.
    QTest::newRow("limits exactly on the boundary")
        << QList<double>{40.0, 40.1, -5.0, -5.1, 20.0} << first << last << 40.0 << -5.0
        << QStringList{"5", first, last, "0:05:00", "-5.1", "40.1", "18.0", "22.6", "1", "1"};
    // From 23:59:59 on the first to 01:00:00 on the third is 1 s, then 24 h, then 1 h, so the
    // hours run past 24 to 25:00:01; 300 and 301 have sample variance 0.5, deviation 0.707, shown
    // as 0.7.
    QTest::newRow("over midnight and more than a day")
        << QList<double>{300.0, 301.0} << "2024-05-01 23:59:59"
        << "2024-05-03 01:00:00" << 500.0 << 0.0 << QStringList{"2",
                                                                "2024-05-01 23:59:59",
                                                                "2024-05-03 01:00:00",
                                                                "25:00:01",
                                                                "300.0",
                                                                "301.0",
                                                                "300.5",
                                                                "0.7",
                                                                "0",
                                                                "0"};
    // The first row's stamp is later than the last one's, so the duration is blank rather than
    // negative while both stamps are still shown as stored.
    QTest::newRow("rows not in time order")
        << QList<double>{300.0, 301.0} << last << first << 500.0 << 0.0
        << QStringList{"2", last, first, "", "300.0", "301.0", "300.5", "0.7", "0", "0"};
    // A date the program cannot read leaves the duration blank, but its text still appears
    // unchanged in the first cell.
    QTest::newRow("date not of the program's form")
        << QList<double>{300.0, 301.0} << "01.05.2024 10:00:00" << last << 500.0 << 0.0
        << QStringList{"2", "01.05.2024 10:00:00", last, "", "300.0", "301.0", "300.5", "0.7", "0", "0"};
}

void TestFileStatistics::figuresOfOneFile()
{
    QFETCH(QList<double>, values);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(double, high);
    QFETCH(double, low);
    QFETCH(QStringList, cells);
    QCOMPARE(cellsOf(rowsOf(values, first, last), AlarmLimits{high, low}), QStringList{"a.klg"} + cells);
}

void TestFileStatistics::limitsInTheTablesUnit_data()
{
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<double>("highCelsius");
    QTest::addColumn<double>("lowCelsius");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("limitTitles");
    QTest::addColumn<QStringList>("counts"); // above, below

    // At a limit a reading is not counted: 37.8 is the one above and −12.4 the one below; titles
    // give each limit with one decimal and the unit sign.
    QTest::newRow("Celsius") << true << 37.7 << -12.3 << QList<double>{37.7, 37.8, -12.3, -12.4}
                             << QStringList{"Above 37.7 \u00B0C", "Below -12.3 \u00B0C"}
                             << QStringList{"1", "1"};
    // 37.7 C is 99.86 F: a reading of 37.7 C, stored as 99.9 F, stays on the
    // limit rather than above it.
    QTest::newRow("Fahrenheit") << false << 37.7 << 0.0 << QList<double>{99.9, 100.0, 32.0, 31.9}
                                << QStringList{"Above 99.9 \u00B0F", "Below 32.0 \u00B0F"}
                                << QStringList{"1", "1"};
}

void TestFileStatistics::limitsInTheTablesUnit()
{
    QFETCH(bool, celsius);
    QFETCH(double, highCelsius);
    QFETCH(double, lowCelsius);
    QFETCH(QList<double>, values);
    QFETCH(QStringList, limitTitles);
    QFETCH(QStringList, counts);
    // fromSettings takes both limits in Celsius and gives them in the table's unit, so with
    // celsius false the low 0.0 becomes 32.0 °F, leaving 32.0 on the limit and 31.9 below it.
    const AlarmLimits limits = AlarmLimits::fromSettings(highCelsius, lowCelsius, celsius);
    const QStringList titles = FileStatisticsText::titles(celsius, limits);
    // Titles run file, readings, first, last, duration, minimum, maximum, average, deviation, then
    // the two limits from index 9; cells keep that order, so both are cut at 9.
    QCOMPARE(titles.mid(9), limitTitles);
    const QString unit = celsius ? "\u00B0C" : "\u00B0F";
    QCOMPARE(titles.at(5), "Minimum (" + unit + ")");
    QCOMPARE(titles.at(8), "Std. deviation (" + unit + ")");
    QCOMPARE(cellsOf(rowsOf(values), limits).mid(9), counts);
}

// Summing squares would lose the spread of a million readings near 1e9 to
// rounding; the one-pass update keeps it.
void TestFileStatistics::spreadOfManyReadingsFarFromZero()
{
    ReadingAccumulator acc;
    // n is even, so exactly half the readings take each offset and the mean is 1e9 + 0.2.
    const int n = 1000000;
    for (int i = 0; i < n; ++i)
        acc.add(1e9 + (i % 2 == 0 ? 0.1 : 0.3));
    QCOMPARE(acc.count(), qint64(n));
    QVERIFY(std::abs(acc.mean() - (1e9 + 0.2)) < 1e-6);
    // Every reading lies 0.1 from the mean, so the population deviation is 0.1; the sample one
    // scales it by √(n/(n − 1)), giving about 0.10000005.
    const double expected = 0.1 * std::sqrt(double(n) / (n - 1));
    // On failure the message prints the deviation with 17 significant digits, enough to see how
    // far it strayed.
    QVERIFY2(std::abs(acc.sampleStandardDeviation() - expected) < 1e-6,
             qPrintable(QString::number(acc.sampleStandardDeviation(), 'g', 17)));
    QCOMPARE(acc.minimum(), 1e9 + 0.1);
    QCOMPARE(acc.maximum(), 1e9 + 0.3);
}

// Files of 3, 0 and 2 rows: an edit recomputes only the file that holds the
// row; new limits recount every file.
void TestFileStatistics::editAndLimitsRecomputeTheirFiles()
{
    QVector<MeasureRecord> table = rowsOf({10.0, 20.0, 30.0, 40.0, 50.0});
    FileBounds bounds{};
    const AlarmLimits limits{35.0, 15.0};
    PerFileStatistics stats;
    // Each bound is set just before its file is added; with these bounds the three files hold 10
    // to 30, no rows, and 40 to 50, as the first summary shows.
    bounds[0] = 4;
    stats.addFile("a", table, bounds, limits);
    bounds[1] = 4;
    stats.addFile("b", table, bounds, limits);
    bounds[2] = 6;
    stats.addFile("c", table, bounds, limits);
    const auto summary = [&stats] {
        QStringList out;
        // Each file prints as name:count:maximum:above:below; the empty file b shows 0 as its
        // maximum.
        for (const PerFileStatistics::File &f : stats.files())
            out << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(f.name)
                       .arg(f.figures.values.count())
                       .arg(f.figures.values.maximum())
                       .arg(f.figures.aboveHigh)
                       .arg(f.figures.belowLow);
        return out;
    };
    // a holds 10, 20 and 30, so one is below 15; c holds 40 and 50, both above 35.
    QCOMPARE(summary(), (QStringList{"a:3:30:0:1", "b:0:0:0:0", "c:2:50:2:0"}));

    table[2].meavalue = 36.0; // the third row, of the first file
    table[4].meavalue = 60.0; // not yet told
    // Row 2 lies in a, so only a is recounted: its maximum becomes 36, above 35, while c keeps 50
    // even though row 4 now holds 60.
    stats.recomputeFileOf(2, table, bounds, limits);
    QCOMPARE(summary(), (QStringList{"a:3:36:1:1", "b:0:0:0:0", "c:2:50:2:0"}));

    // New limits recount every file whatever row is given: with 45 and 5, a has nothing outside
    // them, and c now sees 60, one reading above 45, while 40 is not.
    stats.recomputeFileOf(3, table, bounds, AlarmLimits{45.0, 5.0});
    QCOMPARE(summary(), (QStringList{"a:3:36:0:0", "b:0:0:0:0", "c:2:60:1:0"}));
}

// A tab or line break in a file name does not split the copied line.
void TestFileStatistics::copiedTextKeepsItsLinesAndCells()
{
    // A tab and a line break inside a cell each become a space, an empty last cell still leaves
    // its tab, and every line, the last too, ends in a line break.
    QCOMPARE(FileStatisticsText::tabSeparated({{"File", "Readings"}, {"a\tb\nc.klg", "3"}, {"d.klg", ""}}),
             QStringLiteral("File\tReadings\na b c.klg\t3\nd.klg\t\n"));
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestFileStatistics)
#include "tst_filestatistics.moc"
