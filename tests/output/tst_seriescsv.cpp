// The CSV form of a series: fields a spreadsheet reads back as they were,
// never as formulas.
#include "output/logic/seriescsv.h"

#include <QtTest>

class TestSeriesCsv : public QObject {
    Q_OBJECT
private slots:
    void textFields_data();
    void textFields();
};

void TestSeriesCsv::textFields_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("as written") << "2026-12-11" << "10:00:05" << 25.3 << "1,2026-12-11,10:00:05,25.3,0.95,C";
    QTest::newRow("negative value stays a number") << "2026-12-11" << "10:00:05" << -10.5
                                                   << "1,2026-12-11,10:00:05,-10.5,0.95,C";
    QTest::newRow("comma in a field") << "2026-12-11" << "10:00,05" << 25.3
                                      << "1,2026-12-11,\"10:00,05\",25.3,0.95,C";
    QTest::newRow("quote in a field") << "the \"11th\"" << "10:00:05" << 25.3
                                      << "1,\"the \"\"11th\"\"\",10:00:05,25.3,0.95,C";
    QTest::newRow("line break in a field") << "2026-12-11" << "10:00\n05" << 25.3
                                           << "1,2026-12-11,\"10:00\n05\",25.3,0.95,C";
    QTest::newRow("formula") << "=1+1" << "10:00:05" << 25.3 << "1,'=1+1,10:00:05,25.3,0.95,C";
    QTest::newRow("plus, minus and at") << "+1" << "@SUM(A1)" << 25.3 << "1,'+1,'@SUM(A1),25.3,0.95,C";
    QTest::newRow("minus") << "-2" << "10:00:05" << 25.3 << "1,'-2,10:00:05,25.3,0.95,C";
    QTest::newRow("formula with a comma") << "=HYPERLINK(\"x\",\"y\")" << "10:00:05" << 25.3
                                          << "1,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",10:00:05,25.3,0.95,C";
}

void TestSeriesCsv::textFields()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(double, value);
    QFETCH(QString, line);
    MeasureRecord row;
    row.recno = 1;
    row.date = date;
    row.time = time;
    row.meavalue = value;
    row.ems = 0.95;
    row.unit = QStringLiteral("C");
    QCOMPARE(QString::fromUtf8(csvBytes({row}, LogValueText::Shortest)),
             QStringLiteral("recno,date,time,value,ems,unit\n") + line + QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(TestSeriesCsv)
#include "tst_seriescsv.moc"
