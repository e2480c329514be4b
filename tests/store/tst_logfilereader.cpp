// Loading a log file into LoadData through the staging file: rows in the
// current unit, record numbers running on across files, round trips with
// the saves, and the failures, which leave LoadData, the files and the
// caller's busy flag as they were.
#include "enginefailure.h"
#include "logfiletestsupport.h"

#include "store/logfilereader.h"
#include "store/logfilesave.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Twenty characters: a date padded to ten and a time, each followed by a comma, so a record's
// value text starts at column 20. The "shifted columns" and "value longer than its columns" cases
// rely on the value being taken from those fixed columns.
const QString Head = QStringLiteral("2006-5-12 ,10:20:30,");

// Builds a log file: the header line, a "Total:" line, then the records, each ended by CR LF. The
// "empty line after the last line" case relies on that final line end. A total of -1 writes the
// real record count; any other total writes a count that disagrees with the body.
QByteArray logFile(const QStringList &records, int total = -1)
{
    return crlfLines(QStringList{QStringLiteral("@Quellmarkon KLG File"),
                                 QStringLiteral("Total:%1").arg(total < 0 ? records.size() : total)} +
                     records);
}

} // namespace

// Each test runs loadLogFile on files in a fresh LogFileEnv. It checks the LoadData rows in the
// cache and in the database, the staging file, the busy flag and what was thrown.
class TestLogFileReader : public QObject {
    Q_OBJECT

private slots:
    // Qt calls init before every test function and every data row, so no row, staging line or open
    // transaction carries over from one case to the next.
    void init() { m_env = std::make_unique<LogFileEnv>(); }
    // Destroys the environment, and with it the temporary folder and the database connection,
    // before the next case's init.
    void cleanup() { m_env.reset(); }

    void loadsRows_data();
    void loadsRows();
    void roundTrips_data();
    void roundTrips();
    void numberingRunsOnAcrossFiles();
    void failuresLeaveLoadDataAsItWas_data();
    void failuresLeaveLoadDataAsItWas();
    void databaseFailureRollsBack_data();
    void databaseFailureRollsBack();
    void progressWhileBusy();
    void stoppedLoadLeavesOnlyOtherWrites_data();
    void stoppedLoadLeavesOnlyOtherWrites();

private:
    // Every test loads through this helper, so each load shares the environment's database and
    // LoadData and borrows m_busy. Numbering starts at firstRecno; an empty progress means no
    // reports are asked for.
    LogLoadResult load(const QString &name, bool unitCelsius, qint64 firstRecno = 1,
                       const LogLoadProgress &progress = {})
    {
        return loadLogFile(m_env->path(name), m_env->db, m_env->loadData, firstRecno, unitCelsius, progress,
                           &m_busy);
    }

    std::unique_ptr<LogFileEnv> m_env;
    // Several tests check it is false again once a load has ended, whether by success, failure or
    // stop.
    bool m_busy = false; // lent to every load
};

// A row is expected as "recno|date|time|value|emissivity|unit". The staging file is expected to
// hold each input line in the loaded unit with its record number appended after a comma.
void TestLogFileReader::loadsRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unitCelsius");
    QTest::addColumn<int>("firstRecno");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("staging");

    // 25.3 C becomes 25.3 × 9/5 + 32 = 77.54, so it is kept as 77.5 F. The staging line rewrites
    // the value in its six columns, and firstRecno 7 numbers the only row 7.
    QTest::newRow("example in Fahrenheit as the 7th row")
        << logFile({Head + "25.3  ,0.95,C"}) << false << 7 << QStringList{"7|2006-5-12|10:20:30|77.5|0.95|F"}
        << QByteArray("2006-5-12 ,10:20:30,77.5  ,0.95,F,7\r\n");
    // (77.5 − 32) × 5/9 = 25.28, so it is kept as 25.3 C.
    QTest::newRow("Fahrenheit read in Celsius")
        << logFile({Head + "77.5  ,0.95,F"}) << true << 1 << QStringList{"1|2006-5-12|10:20:30|25.3|0.95|C"}
        << QByteArray("2006-5-12 ,10:20:30,25.3  ,0.95,C,1\r\n");
    // With the unit unchanged, the staging line keeps the original "25    ,1   " text; only the
    // row shows the value as the number 25.
    QTest::newRow("whole number reads back as 25.0")
        << logFile({Head + "25    ,1   ,C"}) << true << 1 << QStringList{"1|2006-5-12|10:20:30|25|1|C"}
        << QByteArray("2006-5-12 ,10:20:30,25    ,1   ,C,1\r\n");
    // The header claims 5, but only the two lines present become rows.
    QTest::newRow("count is not relied on")
        << logFile({Head + "20.1  ,0.95,C", Head + "20.2  ,0.95,C"}, 5) << true << 1
        << QStringList{"1|2006-5-12|10:20:30|20.1|0.95|C", "2|2006-5-12|10:20:30|20.2|0.95|C"}
        << QByteArray("2006-5-12 ,10:20:30,20.1  ,0.95,C,1\r\n2006-5-12 ,10:20:30,20.2  ,0.95,C,2\r\n");
    // Input line ends may be LF, and the last line may lack one, yet the staging file is always
    // written with CR LF.
    QTest::newRow("LF line ends, none after the last line")
        << QByteArray("@Quellmarkon KLG File\nTotal:2\n2006-5-12 ,10:20:30,20.1  ,0.95,C\n"
                      "2006-5-12 ,10:20:31,20.2  ,0.95,C")
        << true << 1 << QStringList{"1|2006-5-12|10:20:30|20.1|0.95|C", "2|2006-5-12|10:20:31|20.2|0.95|C"}
        << QByteArray("2006-5-12 ,10:20:30,20.1  ,0.95,C,1\r\n2006-5-12 ,10:20:31,20.2  ,0.95,C,2\r\n");
    // A date in an 8-bit code page, and the same date in UTF-8.
    QTest::newRow("Latin-1 and UTF-8 dates")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:2\r\n12. M\xe4r 06,10:20:30,20.1  ,0.95,C\r\n"
                      "12. M\xc3\xa4r 06,10:20:30,20.2  ,0.95,C\r\n")
        << true << 1
        << QStringList{QString::fromUtf8("1|12. M\xc3\xa4r 06|10:20:30|20.1|0.95|C"),
                       QString::fromUtf8("2|12. M\xc3\xa4r 06|10:20:30|20.2|0.95|C")}
        << QByteArray("12. M\xc3\xa4r 06,10:20:30,20.1  ,0.95,C,1\r\n12. M\xc3\xa4r 06,10:20:30,20.2  "
                      ",0.95,C,2\r\n");
    // A header and count with no records is accepted; it gives no rows and an empty staging file.
    QTest::newRow("empty body") << logFile({}) << true << 1 << QStringList{} << QByteArray();

    // Lines cross the boundaries of the blocks the file is read in, and the
    // staging file is written in several pieces.
    QStringList lines;
    // Row texts expected for the long file, built in step with its lines.
    QStringList rows;
    // Expected staging bytes for the long file, built in step with its lines.
    QByteArray staging;
    // 12000 lines are enough to span many read blocks and several staging writes.
    for (int i = 0; i < 12000; ++i) {
        // Minutes come from i / 60 % 60 and seconds from i % 60; for example, i = 125 gives
        // 10:02:05.
        const QString time = QStringLiteral("10:%1:%2")
                                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        // The date changes halfway through, so not every line is identical.
        const QString date = i < 6000 ? QStringLiteral("2006-5-12") : QStringLiteral("2006-5-13");
        // Ten values repeat: i = 37 gives 20 + 3.7 = 23.7, and i = 30 gives 23, printed as "23"
        // with no decimal.
        const QString value = QString::number(20 + i % 100 / 10.0);
        // A width of -10 left-aligns the date in ten columns, and -6 does the same for the value,
        // matching the layout of Head.
        lines << QStringLiteral("%1,%2,%3,0.95,C").arg(date, -10).arg(time).arg(value, -6);
        rows << QStringLiteral("%1|%2|%3|%4|0.95|C").arg(i + 1).arg(date, time, value);
        staging += QStringLiteral("%1,%2,%3,0.95,C,%4\r\n")
                       .arg(date, -10)
                       .arg(time)
                       .arg(value, -6)
                       .arg(i + 1)
                       .toUtf8();
    }
    // Loaded from record number 1, so the row numbers run 1 to 12000.
    QTest::newRow("longer than a read block") << logFile(lines) << true << 1 << rows << staging;
}

// Loads one data row's file, then checks the cached rows, the staging bytes and the returned
// values. It refreshes from the database to check the stored rows as well.
void TestLogFileReader::loadsRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, unitCelsius);
    QFETCH(int, firstRecno);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, staging);

    m_env->env.dir.writeFile(QStringLiteral("in.klg"), content);
    const LogLoadResult result = load(QStringLiteral("in.klg"), unitCelsius, firstRecno);
    QVERIFY(result.accepted);
    QCOMPARE(rowTexts(m_env->loadData), rows);
    // The staging file is compared byte for byte, line ends included.
    QCOMPARE(m_env->staging(), staging);
    QList<double> values;
    for (const MeasureRecord &r : m_env->loadData.rows())
        values << r.meavalue;
    // The values returned must be the rows' values, in the same order.
    QCOMPARE(result.values, values);
    // The rows are in the database as they are in the cache.
    m_env->loadData.refresh();
    QCOMPARE(rowTexts(m_env->loadData), rows);
}

// Each case saves one record through the measurement window or the import save, then loads the
// saved file back. The valueText column is the six-column text the save must write.
void TestLogFileReader::roundTrips_data()
{
    QTest::addColumn<bool>("measureWindow");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("storedUnit");
    QTest::addColumn<QString>("valueText"); // in the file
    QTest::addColumn<bool>("unitCelsius");  // when loading
    QTest::addColumn<double>("loaded");

    // 25.3 × 1.8 + 32 = 77.54, kept as 77.5.
    QTest::newRow("Celsius file loaded in Fahrenheit") << true << 25.3 << "C"
                                                       << "25.3  " << false << 77.5;
    QTest::newRow("Fahrenheit file loaded in Celsius") << true << 77.5 << "F"
                                                       << "77.5  " << true << 25.3;
    QTest::newRow("same unit") << true << 36.6 << "C"
                               << "36.6  " << true << 36.6;
    // The measurement window writes 25.0 with its decimal; loaded in Fahrenheit, 25.0 × 1.8 + 32
    // gives 77.0.
    QTest::newRow("one decimal kept by the measurement window") << true << 25.0 << "C"
                                                                << "25.0  " << false << 77.0;
    // The import save writes a whole number as "25" padded to six columns.
    QTest::newRow("import 25 reads back as 25.0") << false << 25.0 << "C"
                                                  << "25    " << true << 25.0;
    // −10.5 × 1.8 + 32 = 13.1. The minus sign takes one of the six columns, leaving one blank.
    QTest::newRow("import negative to Fahrenheit") << false << -10.5 << "C"
                                                   << "-10.5 " << false << 13.1;
}

// Saves a record, checks the text the save wrote, then loads the file and compares the loaded
// value in the requested unit.
void TestLogFileReader::roundTrips()
{
    QFETCH(bool, measureWindow);
    QFETCH(double, stored);
    QFETCH(QString, storedUnit);
    QFETCH(QString, valueText);
    QFETCH(bool, unitCelsius);
    QFETCH(double, loaded);

    // The measurement window's table is saved with saveMeasureLog; the other table is saved with
    // saveImportLog.
    MeasureTable &table = measureWindow ? m_env->meaData : m_env->getRecorde;
    table.append(
        logRecord(1, QStringLiteral("2024-05-01"), QStringLiteral("10:20:30"), stored, 0.95, storedUnit));
    table.refresh();
    // The stubbed save dialog answers "run", which is why the save is read back as run.klg.
    m_env->env.dialogs.fileAnswers << QStringLiteral("run");
    const LogSaveResult saved = measureWindow ? saveMeasureLog(table, QString()) : saveImportLog(table);
    QCOMPARE(saved.outcome, LogSaveOutcome::Written);
    const QByteArray file = m_env->env.dir.readFile(QStringLiteral("run.klg"));
    // The value, emissivity and unit columns must appear exactly as the save formats them, ending
    // in CR LF.
    QVERIFY2(file.contains(("," + valueText + ",0.95," + storedUnit + "\r\n").toUtf8()), file.constData());

    const LogLoadResult result = load(QStringLiteral("run.klg"), unitCelsius);
    QCOMPARE(result.values, QVector<double>{loaded});
    m_env->loadData.refresh();
    const QString unit = unitCelsius ? QStringLiteral("C") : QStringLiteral("F");
    // The row shows the converted value and the unit of the load, not the unit of the file.
    QCOMPARE(rowTexts(m_env->loadData),
             QStringList{QStringLiteral("1|2024-05-01|10:20:30|%1|0.95|%2").arg(loaded).arg(unit)});
    // Loading must leave the file it read unchanged.
    QCOMPARE(m_env->env.dir.readFile(QStringLiteral("run.klg")), file);
}

// Each load numbers its rows on from where the caller says (the row count of
// LoadData), and the staging file holds only the last file's lines.
void TestLogFileReader::numberingRunsOnAcrossFiles()
{
    // Five values, 21.0 to 25.0, in Celsius, to be loaded in Fahrenheit.
    QStringList first;
    for (int i = 1; i <= 5; ++i)
        first << Head + QStringLiteral("2%1.0  ,0.95,C").arg(i);
    m_env->env.dir.writeFile(QStringLiteral("a.klg"), logFile(first));
    m_env->env.dir.writeFile(QStringLiteral("b.klg"), logFile({Head + "30.1  ,0.95,F", Head + "30.2  ,0.95,F",
                                                               Head + "30.3  ,0.95,F"}));

    QCOMPARE(load(QStringLiteral("a.klg"), false).rowsAppended(), 5);
    // Numbering continues after the five rows already present, so b.klg gets record numbers 6, 7
    // and 8.
    const LogLoadResult second = load(QStringLiteral("b.klg"), false, m_env->loadData.recordCount() + 1);
    // b.klg is already in Fahrenheit and the load is in Fahrenheit, so its values come back as
    // written.
    QCOMPARE(second.values, (QVector<double>{30.1, 30.2, 30.3}));

    QList<qint64> recnos;
    for (const MeasureRecord &r : m_env->loadData.rows())
        recnos << r.recno;
    QCOMPARE(recnos, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Only b.klg's lines are in the staging file, numbered on from 6; a.klg's staging lines are
    // gone.
    QCOMPARE(m_env->staging(), QByteArray("2006-5-12 ,10:20:30,30.1  ,0.95,F,6\r\n"
                                          "2006-5-12 ,10:20:30,30.2  ,0.95,F,7\r\n"
                                          "2006-5-12 ,10:20:30,30.3  ,0.95,F,8\r\n"));
}

void TestLogFileReader::failuresLeaveLoadDataAsItWas_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file; a null array: no file at all
    QTest::addColumn<QString>("error");      // empty: the load ends silently

    // One valid record, reused to show that failures after good rows also take those rows back.
    const QByteArray good = (Head + "25.3  ,0.95,C\r\n").toUtf8();
    // Not a log file at all: the load ends with no error text.
    QTest::newRow("PNG picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "";
    QTest::newRow("empty file") << QByteArray("") << "";
    // The header must match exactly, so a trailing blank fails it without any error.
    QTest::newRow("header with a trailing blank")
        << QByteArray("@Quellmarkon KLG File \r\nTotal:1\r\n") + good << "";
    // Case matters in the header, so this too ends silently.
    QTest::newRow("header in lower case") << QByteArray("@quellmarkon klg file\r\nTotal:1\r\n") + good << "";
    QTest::newRow("count not an integer") << QByteArray("@Quellmarkon KLG File\r\nTotal:many\r\n") + good
                                          << "'many' is not a valid integer value";
    // With no count line, the count is read from empty text.
    QTest::newRow("header only") << QByteArray("@Quellmarkon KLG File\r\n")
                                 << "'' is not a valid integer value";
    // The eleven-character date pushes every column one place right, so the six value columns hold
    // ",25.3 ".
    QTest::newRow("shifted columns after good rows")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:3\r\n") + good + good +
               "2006-05-12X,10:20:30,25.3  ,0.95,C\r\n"
        << "',25.3 ' is not a valid floating point value";
    // The seven-character value is cut to its first six columns, "18031.", which is not a number.
    QTest::newRow("value longer than its columns after good rows")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:3\r\n") + good + good +
               "2006-5-12 ,10:20:30,18031.8,0.95,F\r\n"
        << "'18031.' is not a valid floating point value";
    // The staging lines of so many rows reach the disk before the failure.
    QByteArray many = "@Quellmarkon KLG File\r\nTotal:12001\r\n";
    // 12000 good rows come before the bad one, so staging lines are already on disk when the
    // failure occurs.
    for (int i = 0; i < 12000; ++i)
        many += good;
    QTest::newRow("not a number after many good rows") << many + "2006-5-12 ,10:20:30,abc   ,0.95,C\r\n"
                                                       << "'abc   ' is not a valid floating point value";
    // logFile already ends with CR LF, so the extra line end makes an empty fourth line whose
    // value text is empty.
    QTest::newRow("empty line after the last line") << logFile({Head + "25.3  ,0.95,C"}) + "\r\n"
                                                    << "'' is not a valid floating point value";
    // A null array means no bad.klg is written at all.
    QTest::newRow("file not found") << QByteArray() << "Cannot open file %1: No such file or directory";
    // Read whole, such files once filled the memory before being ignored.
    QTest::newRow("no line end at all")
        << QByteArray(3 << 20, 'C')
        << "Cannot read file %1: line 1 is longer than 1024 bytes, so it is no log file";
    QTest::newRow("record line running on")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:2\r\n") + good + (Head + "25.3  ,0.95,").toUtf8() +
               QByteArray(2000, 'C') + "\r\n"
        << "Cannot read file %1: line 4 is longer than 1024 bytes, so it is no log file";
    // Read as Fahrenheit, these once loaded as wrong numbers.
    QTest::newRow("last record cut after its value")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:2\r\n") + good + "2006-5-12 ,10:20:31,  25"
        << "Cannot read file %1: line 4 has 3 fields, not the five of a record (date, time, value, emissivity, "
           "unit): the file is cut short or no log file";
    // Only upper-case C and F are accepted as units.
    QTest::newRow("lower-case unit")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:2\r\n") + good + (Head + "77.5  ,0.95,c\r\n").toUtf8()
        << "Cannot read file %1: line 4 has the unit 'c', not C or F: the file is cut short or no log file";
    // The text "1e300 " is refused as a value, even though it spells a number.
    QTest::newRow("exponent after good rows")
        << QByteArray("@Quellmarkon KLG File\r\nTotal:2\r\n") + good + "2006-5-12 ,10:20:30,1e300 ,0.95,C\r\n"
        << "'1e300 ' is not a valid floating point value";
}

// First loads an earlier file, then checks that the failed load leaves its rows, the stored row
// count and the busy flag as they were. It also checks that the staging file is emptied, that no
// descriptors stay open and that no dialog was shown.
void TestLogFileReader::failuresLeaveLoadDataAsItWas()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);

    // An earlier file's rows stay; its staging lines go with the next load.
    m_env->env.dir.writeFile(QStringLiteral("earlier.klg"), logFile({Head + "20.0  ,0.95,C"}));
    // This earlier load is expected to succeed and to leave staging lines for the next load to
    // replace.
    load(QStringLiteral("earlier.klg"), true);
    const QStringList before = rowTexts(m_env->loadData);
    QVERIFY(!m_env->staging().isEmpty());

    const QString path = m_env->path(QStringLiteral("bad.klg"));
    if (!content.isNull())
        m_env->env.dir.writeFile(QStringLiteral("bad.klg"), content);
    LogLoadResult result;
    // Loads with numbering from 2, after the earlier row, and captures the text of any
    // KelvoraError thrown. The silent cases expect empty text here.
    const QString thrown = kelvoraErrorText([&] { result = load(QStringLiteral("bad.klg"), true, 2); });

    // For messages that name the file, the path substitutes for %1.
    QCOMPARE(thrown, error.contains(QLatin1String("%1")) ? error.arg(path) : error);
    QVERIFY(!result.accepted);
    QCOMPARE(rowTexts(m_env->loadData), before);
    QCOMPARE(m_env->storedRows(m_env->loadData), before.size());
    QCOMPARE(m_busy, false);
    // Nothing of the failed file stays in the staging file either.
    QCOMPARE(m_env->staging(), QByteArray());
    // A negative result means descriptors cannot be counted here, and the check is skipped.
    if (openDescriptors(path) >= 0) {
        QCOMPARE(openDescriptors(path), 0);
        // The file named AsciiDBF.TXT must not be left open either.
        QCOMPARE(openDescriptors(m_env->path(QStringLiteral("AsciiDBF.TXT"))), 0);
    }
    // Failures are reported only by what is thrown, never through a dialog.
    QVERIFY(m_env->env.dialogs.shown.isEmpty());
}

void TestLogFileReader::databaseFailureRollsBack_data()
{
    // The failure kinds come from EngineFailure's own data rows, in the failure column fetched
    // below.
    EngineFailure::addRows();
}

// A database failure part-way through the appends or at their commit takes
// back the file's rows that were already appended, in the database and in
// the row cache, a bound grid hears of it, and the engine's own reason is
// reported.
void TestLogFileReader::databaseFailureRollsBack()
{
    m_env->env.dir.writeFile(QStringLiteral("earlier.klg"), logFile({Head + "20.0  ,0.95,C"}));
    load(QStringLiteral("earlier.klg"), true);
    // Enough rows to need new pages; the triggers refuse the 150th.
    QStringList lines;
    // The values step by 0.1 from 25.0 and are formatted to one decimal in four columns; for
    // example, i = 15 gives 26.5.
    for (int i = 0; i < 300; ++i)
        lines << Head + QStringLiteral("%1  ,0.95,C").arg(25.0 + i / 10.0, 4, 'f', 1);
    m_env->env.dir.writeFile(QStringLiteral("run.klg"), logFile(lines));
    // Counts rowsReset signals, which a bound grid would hear when the appended rows are taken
    // back.
    QSignalSpy resets(&m_env->loadData, &MeasureTable::rowsReset);
    QFETCH(EngineFailure::Kind, failure);

    QString error;
    {
        // Inside this scope the engine refuses an insert into LoadData whose recno is 150.
        // Numbering starts at 2, so that is the file's 149th row, after many rows have been
        // appended.
        EngineFailure engine(failure, m_env->db, QStringLiteral("INSERT ON LoadData"),
                             QStringLiteral("NEW.recno = 150"));
        QVERIFY(engine.armed());
        error = databaseErrorText([&] { load(QStringLiteral("run.klg"), true, 2); });
        // The engine's own reason must appear in the reported text.
        QVERIFY2(error.contains(engine.reason()), qPrintable(error));
    }
    // Only the earlier file's row is left, in the cache and in the database.
    QCOMPARE(rowTexts(m_env->loadData), QStringList{"1|2006-5-12|10:20:30|20|0.95|C"});
    QCOMPARE(m_env->storedRows(m_env->loadData), 1);
    QCOMPARE(m_env->staging(), QByteArray());
    QVERIFY(!resets.isEmpty());
    QCOMPARE(m_busy, false);
    // No bulk nesting may be left open after the failure.
    QCOMPARE(m_env->db.bulkDepth(), 0);
}

// The progress is told once the count is known and then as lines are read,
// with the busy flag set throughout; the lines are read to the end whatever the
// count says.
void TestLogFileReader::progressWhileBusy()
{
    // 300 lines against a header count of 7, showing that the count only feeds the progress
    // reports.
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << Head + QStringLiteral("%1  ,0.95,C").arg(20.0 + i / 10.0, 4, 'f', 1);
    m_env->env.dir.writeFile(QStringLiteral("long.klg"), logFile(lines, 7));
    QList<QPair<int, int>> reports;
    bool alwaysBusy = true;
    // Returning true asks the load to go on. The lambda records each report and whether m_busy was
    // set when it was made.
    const LogLoadResult result = load(QStringLiteral("long.klg"), true, 1, [&](int rowsRead, int total) {
        reports << qMakePair(rowsRead, total);
        alwaysBusy = alwaysBusy && m_busy;
        return true;
    });

    // First the count as soon as it is read, then after 256 lines, then at the end with all 300
    // read. Each report carries the header's 7 as the total.
    QCOMPARE(reports, (QList<QPair<int, int>>{{0, 7}, {256, 7}, {300, 7}}));
    QVERIFY(alwaysBusy);
    QCOMPARE(m_busy, false);
    // The total reported is the header's count, not the number of lines read.
    QCOMPARE(result.total, 7);
    // All 300 lines become rows despite the count of 7.
    QCOMPARE(result.rowsAppended(), 300);
    QCOMPARE(m_env->storedRows(m_env->loadData), 300);
}

void TestLogFileReader::stoppedLoadLeavesOnlyOtherWrites_data()
{
    QTest::addColumn<int>("stopAt");       // the report (rows read) that asks to stop
    QTest::addColumn<bool>("liveReading"); // a reading appended to MeaData at the report of 256 rows
    QTest::addColumn<bool>("editedRow");   // the earlier file's row edited at that report

    // Stopping at the first report, made before any row is read.
    QTest::newRow("when counted") << 0 << false << false;
    // Stopping at the report after 512 rows.
    QTest::newRow("part-way") << 512 << false << false;
    // 600 is the last report, after every row is appended but before the commit.
    QTest::newRow("after the last row, before the commit") << 600 << false << false;
    // The live reading is appended at the 256-row report, and the load is stopped at 512.
    QTest::newRow("part-way after a live reading") << 512 << true << false;
    // The edit is posted at the 256-row report, and the load is stopped after the last row.
    QTest::newRow("after the last row, after an edit") << 600 << false << true;
}

// The caller stops the load from its progress, while other writes on the
// connection (a live run's reading, an edited cell) join the transaction:
// nothing of the file stays, and those writes do.
void TestLogFileReader::stoppedLoadLeavesOnlyOtherWrites()
{
    // Stops the load at stopAt, optionally adding a MeaData reading or editing the earlier row
    // while the load is running. Afterwards it checks the cache, the database and a fresh
    // connection.
    QFETCH(int, stopAt);
    QFETCH(bool, liveReading);
    QFETCH(bool, editedRow);
    m_env->env.dir.writeFile(QStringLiteral("earlier.klg"), logFile({Head + "20.0  ,0.95,C"}));
    // The earlier file gives the one row that the edited-row case changes.
    load(QStringLiteral("earlier.klg"), true);
    QStringList lines;
    // 600 rows give reports at 256, 512 and 600.
    for (int i = 0; i < 600; ++i)
        lines << Head + QStringLiteral("%1  ,0.95,C").arg(25.0 + i / 10.0, 4, 'f', 1);
    m_env->env.dir.writeFile(QStringLiteral("run.klg"), logFile(lines));
    const MeasureRecord reading = logRecord(1, QStringLiteral("2024-05-01"), QStringLiteral("10:00:00"), 36.6,
                                            0.95, QStringLiteral("C"));
    // A copy of the earlier row with a new value, posted during the load.
    MeasureRecord edited = m_env->loadData.rows().first();
    edited.meavalue = 21.5;

    // The other writes happen only at the 256-row report, and returning false at stopAt asks the
    // load to stop there. With stopAt 0, the load stops before the 256-row report is reached.
    const LogLoadResult result = load(QStringLiteral("run.klg"), true, 2, [&](int rowsRead, int) {
        if (rowsRead == 256 && liveReading)
            m_env->meaData.append(reading);
        if (rowsRead == 256 && editedRow)
            m_env->loadData.post(0, edited);
        return rowsRead != stopAt;
    });

    QVERIFY(result.cancelled);
    QVERIFY(!result.accepted);
    // The earlier row keeps its edit only when it was made; none of run.klg's rows remain.
    const QStringList earlier{editedRow ? "1|2006-5-12|10:20:30|21.5|0.95|C"
                                        : "1|2006-5-12|10:20:30|20|0.95|C"};
    QCOMPARE(rowTexts(m_env->loadData), earlier);
    // The refresh reads the database, so the earlier row is checked as stored and not only as
    // cached.
    m_env->loadData.refresh();
    QCOMPARE(rowTexts(m_env->loadData), earlier);
    // The live reading survives the stopped load exactly when it was made.
    QCOMPARE(m_env->storedRows(m_env->meaData), liveReading ? 1 : 0);
    QCOMPARE(m_env->db.bulkDepth(), 0);
    QCOMPARE(m_busy, false);
    QCOMPARE(m_env->staging(), QByteArray());
    // Committed, not left in an open transaction: a fresh connection sees them.
    m_env->db.close();
    // Reopening the connection and both tables shows that the other writes were committed.
    m_env->db.open(m_env->path(QStringLiteral("Kelvora.mdb")));
    m_env->meaData.open();
    m_env->loadData.open();
    QCOMPARE(m_env->storedRows(m_env->meaData), liveReading ? 1 : 0);
    QCOMPARE(rowTexts(m_env->loadData), earlier);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLogFileReader)
#include "tst_logfilereader.moc"
