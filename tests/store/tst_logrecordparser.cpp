// Taking a log file's lines apart: the count of line 2 and the value of a
// record line by column, in the unit its last character names, converted
// to the other unit with one decimal.
#include "common/kelvoraerror.h"

#include "store/logrecordparser.h"

#include <QtTest>

// Each _data slot builds named rows and QtTest then runs its partner slot once per row, where
// QFETCH and QTEST read the columns by name, so a column's type must match the type it is fetched
// or compared as.
class TestLogRecordParser : public QObject {
    Q_OBJECT

private slots:
    void total_data();
    void total();
    void recordLine_data();
    void recordLine();
    void conversionErrors_data();
    void conversionErrors();
    void recordsWithoutTheirFieldsAreRefused_data();
    void recordsWithoutTheirFieldsAreRefused();
};

void TestLogRecordParser::total_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("total");

    QTest::newRow("count") << "Total:128" << 128;
    QTest::newRow("zero") << "Total:0" << 0;
    QTest::newRow("blanks around") << "Total: 7 " << 7;
    // The word before the colon is not checked, so 'Count:5' still gives 5; blanks around the
    // number, as in the row above, are dropped.
    QTest::newRow("only the text after the colon counts") << "Count:5" << 5;
}

void TestLogRecordParser::total()
{
    QFETCH(QString, line);
    QTEST(parseLogTotal(line), "total");
}

// The value in the file's own unit stays as written and the other unit is converted with one
// decimal, e.g. 25.3 C gives 25.3 * 1.8 + 32 = 77.54, shown as 77.5, and 77.5 F gives (77.5 - 32)
// / 1.8 = 25.28, shown as 25.3; 25.34 C likewise gives 77.6.
void TestLogRecordParser::recordLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("fahrenheit");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("emsColumns");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");

    // The head is 20 characters up to and including the comma after the time, so the value takes
    // the six columns 20 to 25, the emissivity the four columns after the next comma, and the unit
    // comes last.
    const QString head = QStringLiteral("2006-5-12 ,10:20:30,");
    const QString date = QStringLiteral("2006-5-12");
    const QString time = QStringLiteral("10:20:30");
    QTest::newRow("example, Celsius")
        << head + "25.3  ,0.95,C" << 25.3 << 77.5 << head << "0.95" << date << time;
    QTest::newRow("Fahrenheit") << head + "77.5  ,0.95,F" << 25.3 << 77.5 << head << "0.95" << date << time;
    // The emissivity columns come back untrimmed ('1   '), while date and time come back without
    // blanks.
    QTest::newRow("whole number") << head + "25    ,1   ,C" << 25.0 << 77.0 << head << "1   " << date << time;
    QTest::newRow("blanks before the value")
        << head + "  36.6,0.95,C" << 36.6 << 97.9 << head << "0.95" << date << time;
    QTest::newRow("negative") << head + "-10.5 ,0.95,C" << -10.5 << 13.1 << head << "0.95" << date << time;
    // -999.9 uses all six value columns; -999.9 * 1.8 + 32 = -1767.82 gives -1767.8.
    QTest::newRow("value filling its six columns")
        << head + "-999.9,0.95,C" << -999.9 << -1767.8 << head << "0.95" << date << time;
    // The file's own unit keeps its value as written.
    QTest::newRow("two decimals kept")
        << head + "25.34 ,0.95,C" << 25.34 << 77.6 << head << "0.95" << date << time;
    // Columns count characters, not bytes: a date with a non-ASCII letter.
    const QString dateInWords = QString::fromUtf8("12. M\xc3\xa4r 06");
    // The date is ten characters, one of them outside ASCII and so more than one byte in UTF-8,
    // yet the value is still read from character 20; 20.1 C gives 68.18, shown as 68.2.
    QTest::newRow("non-ASCII date") << dateInWords + ",10:20:30,20.1  ,0.95,C" << 20.1 << 68.2
                                    << dateInWords + ",10:20:30,"
                                    << "0.95" << dateInWords << time;
    // A leading blank before the date and before the time still leaves the head at 20 characters,
    // and date and time come back trimmed on both sides.
    QTest::newRow("blanks inside the head")
        << " 2006-5-1 , 9:20:30,20.1  ,0.95,C" << 20.1 << 68.2 << " 2006-5-1 , 9:20:30,"
        << "0.95"
        << "2006-5-1"
        << "9:20:30";
}

void TestLogRecordParser::recordLine()
{
    QFETCH(QString, line);

    const LogLine parsed = parseLogLine(line);
    QTEST(parsed.celsius, "celsius");
    QTEST(parsed.fahrenheit, "fahrenheit");
    QTEST(parsed.head.toString(), "head");
    QTEST(parsed.emsColumns.toString(), "emsColumns");
    QTEST(parsed.date.toString(), "date");
    QTEST(parsed.time.toString(), "time");
}

// totalLine picks the parser for the row; each expected message quotes exactly the text that
// failed to convert, which shows which columns were read.
void TestLogRecordParser::conversionErrors_data()
{
    QTest::addColumn<bool>("totalLine");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("count not a number") << true << "Total:abc"
                                        << "'abc' is not a valid integer value";
    // An empty line has no colon, and the text taken as the count is empty.
    QTest::newRow("count missing") << true << ""
                                   << "'' is not a valid integer value";
    QTest::newRow("count with decimals") << true << "Total:12.5"
                                         << "'12.5' is not a valid integer value";
    // Only the first colon splits the line, so the rest '5:6' is taken whole and refused.
    QTest::newRow("count after the first colon") << true << "Total:5:6"
                                                 << "'5:6' is not a valid integer value";
    QTest::newRow("empty line") << false << ""
                                << "'' is not a valid floating point value";
    // A line that ends before character 20 leaves the value columns empty.
    QTest::newRow("short line") << false << "2006-5-12 ,10:20"
                                << "'' is not a valid floating point value";
    // One extra date character shifts everything right by one, so columns 20 to 25 hold ',25.3 ';
    // 'PM,25.' in the next row comes about the same way.
    QTest::newRow("date too long") << false << "2006-05-12X,10:20:30,25.3  ,0.95,C"
                                   << "',25.3 ' is not a valid floating point value";
    QTest::newRow("12-hour time") << false << "2006-5-12 ,10:20:30 PM,25.3  ,0.95,C"
                                  << "'PM,25.' is not a valid floating point value";
    QTest::newRow("not a number") << false << "2006-5-12 ,10:20:30,abc   ,0.95,C"
                                  << "'abc   ' is not a valid floating point value";
    // A comma inside the six value columns is not accepted as part of a number.
    QTest::newRow("thousands separator") << false << "2006-5-12 ,10:20:30,1,112 ,0.95,C"
                                         << "'1,112 ' is not a valid floating point value";
    QTest::newRow("not finite") << false << "2006-5-12 ,10:20:30,inf   ,0.95,C"
                                << "'inf   ' is not a valid floating point value";
    // Read as numbers they would set the data view's axis to 1e300.
    QTest::newRow("exponent") << false << "2006-5-12 ,10:20:30,1e300 ,0.95,C"
                              << "'1e300 ' is not a valid floating point value";
    QTest::newRow("exponent in Fahrenheit") << false << "2006-5-12 ,10:20:30,1e205 ,0.95,F"
                                            << "'1e205 ' is not a valid floating point value";
    // Its columns alone would read the value cut short.
    QTest::newRow("value longer than its columns") << false << "2006-5-12 ,10:20:30,18031.8,0.95,F"
                                                   << "'18031.' is not a valid floating point value";
    // The minus sign takes one of the six columns, leaving '-1767.'.
    QTest::newRow("negative value longer than its columns") << false << "2006-5-12 ,10:20:30,-1767.8,0.95,F"
                                                            << "'-1767.' is not a valid floating point value";
}

void TestLogRecordParser::conversionErrors()
{
    QFETCH(bool, totalLine);
    QFETCH(QString, line);

    // error stays empty when nothing is thrown, so a line the parser accepts fails the comparison
    // with an empty actual text.
    QString error;
    try {
        if (totalLine)
            parseLogTotal(line);
        else
            parseLogLine(line);
    } catch (const ConversionError &e) {
        error = e.text();
    }
    QTEST(error, "error");
}

// These rows are refused as records rather than as numbers: a record has five comma-separated
// fields, the last exactly C or F; each expected text is only the start of the message.
void TestLogRecordParser::recordsWithoutTheirFieldsAreRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    // What a file still being written or copied ends with: read as
    // Fahrenheit it would be a wrong number, not a refusal.
    QTest::newRow("cut after the value") << "2026-12-11,10:00:02,  25"
                                         << "has 3 fields, not the five of a record";
    QTest::newRow("cut after the emissivity") << "2026-12-11,10:00:02,25.3  ,0.95"
                                              << "has 4 fields, not the five of a record";
    QTest::newRow("cut in the emissivity") << "2026-12-11,10:00:02,25.3  ,0.9" << "has 4 fields";
    QTest::newRow("no emissivity") << "2026-12-11,10:00:02,25.3  ,C" << "has 4 fields";
    QTest::newRow("a field too many") << "2026-12-11,10:00:02,25.3  ,0.95,C,x" << "has 6 fields";
    // A trailing comma makes an empty fifth field, so the field count is right but the unit is ''.
    QTest::newRow("unit cut off") << "2026-12-11,10:00:02,25.3  ,0.95," << "has the unit '', not C or F";
    QTest::newRow("lower-case c") << "2026-12-11,10:00:02,25.3  ,0.95,c" << "has the unit 'c', not C or F";
    QTest::newRow("other letter") << "2026-12-11,10:00:02,97.9  ,0.95,X" << "has the unit 'X', not C or F";
    // The unit field is not trimmed, so a trailing blank is refused.
    QTest::newRow("blank after the unit") << "2026-12-11,10:00:02,97.9  ,0.95,F " << "has the unit 'F '";
}

void TestLogRecordParser::recordsWithoutTheirFieldsAreRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    try {
        parseLogLine(line);
        // Reached only when parseLogLine returns normally, which for these lines is a failure.
        QFAIL("the line was read as a record");
    } catch (const LogRecordError &e) {
        // Matching by prefix leaves the rest of the message free; on a mismatch the full text is
        // printed.
        QVERIFY2(e.text().startsWith(error), qPrintable(e.text()));
    }
}

QTEST_GUILESS_MAIN(TestLogRecordParser)
#include "tst_logrecordparser.moc"
