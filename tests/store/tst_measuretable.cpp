/*
 * Tests MeasureTable, which keeps an in-memory list of one table's rows from a KelvoraDatabase
 * file and a cursor over it: appends extend both the file and that list, refresh rereads the list
 * from the file, and fields of the current row are read by name in any case. SqlStatement writes
 * the same file behind the table's back to show that such changes appear only on refresh. init
 * gives each test a new database file in one temporary folder and cleanup drops it;
 * databaseErrorText turns the error a call throws into its text.
 */
#include "storetestsupport.h"

#include "store/kelvoradatabase.h"
#include "store/measuretable.h"
#include "store/sqlstatement.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class TestMeasureTable : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendKeepsInsertionOrder();
    void appenderGrowsTheCacheIntact();
    void fieldByNameIgnoresCase_data();
    void fieldByNameIgnoresCase();
    void numbersAsStringUseShortestForm_data();
    void numbersAsStringUseShortestForm();
    void emptyTableKeepsTable_data();
    void emptyTableKeepsTable();
    void refreshShowsStatementChanges_data();
    void refreshShowsStatementChanges();
    void failingStatementThrows();
    void signalsAndSuspendedControls();
    void closedTableThrows_data();
    void closedTableThrows();

private:
    QString filePath() const { return QDir(m_dir.path()).filePath(QStringLiteral("store.mdb")); }

    // One folder for the whole test object: every test uses the same store.mdb in it, which init
    // removes before opening.
    QTemporaryDir m_dir;
    // Held by pointer so a test can destroy the database, or open a new one on the same file, in
    // the middle of a test.
    std::unique_ptr<KelvoraDatabase> m_db;
};

void TestMeasureTable::init()
{
    QVERIFY(m_dir.isValid());
    // Removing the file first gives each test a database without the previous test's rows.
    QFile::remove(filePath());
    m_db = std::make_unique<KelvoraDatabase>();
    m_db->open(filePath());
}

void TestMeasureTable::cleanup()
{
    // Tests that already destroyed the database leave a null pointer here, which reset accepts.
    m_db.reset();
}

void TestMeasureTable::appendKeepsInsertionOrder()
{
    MeasureTable table(*m_db, QStringLiteral("MeaData"));
    table.open();
    QVERIFY(table.eof());

    // Record numbers out of order: the table keeps the order of logging.
    const QList<qint64> recnos{3, 1, 2};
    for (int i = 0; i < recnos.size(); ++i) {
        table.append(measureRecord(recnos[i], 20.0 + i));
        // After each append the cursor stands on the new row, index i, and the table is no longer
        // at eof.
        QCOMPARE(table.cursor(), i);
        QVERIFY(!table.eof());
        QCOMPARE(table.current().recno, recnos[i]);
    }

    // Walks from first to eof and so leaves the table at eof; reused after refresh and after
    // reopening.
    auto scan = [&table] {
        QList<qint64> seen;
        for (table.first(); !table.eof(); table.next())
            seen << table.current().recno;
        return seen;
    };
    QCOMPARE(scan(), recnos);
    // last stands on the last row appended, recno 2, and one more next reaches eof.
    table.last();
    QCOMPARE(table.current().recno, qint64(2));
    table.next();
    QVERIFY(table.eof());

    // An append adds its own row to the cache and reads nothing back: a row
    // written behind the table's back appears only on refresh.
    SqlStatement statement(*m_db);
    statement.setText(QStringLiteral("insert into meadata (recno) values (9)"));
    statement.execSQL();
    table.append(measureRecord(4, 24.0));
    // Four, not five: the inserted recno 9 is not in the cache until refresh, which then puts it
    // before 4 because it reached the file first.
    QCOMPARE(table.recordCount(), 4);
    table.refresh();
    QCOMPARE(scan(), (QList<qint64>{3, 1, 2, 9, 4}));

    // Reopening reads the same order from the file; other tables are untouched.
    table.close();
    table.open();
    QCOMPARE(scan(), (QList<qint64>{3, 1, 2, 9, 4}));
    MeasureTable other(*m_db, QStringLiteral("LoadData"));
    other.open();
    QCOMPARE(other.recordCount(), 0);
}

void TestMeasureTable::appenderGrowsTheCacheIntact()
{
    MeasureTable table(*m_db, QStringLiteral("LoadData"));
    table.open();
    for (int i = 0; i < 3; ++i)
        table.append(measureRecord(i + 1, 10.0 + i));

    // Room for fewer rows than come, into a table that holds some: the cache
    // grows several times while rows are added and must lose none of them.
    {
        MeasureTable::Appender appender(table);
        // Room for five while 997 rows follow, on top of the three already cached.
        appender.reserve(5);
        for (int i = 3; i < 1000; ++i)
            appender.add(measureRecord(i + 1, 10.0 + i));
        appender.finish();
    }
    const auto contents = [&table] {
        QList<QPair<qint64, double>> rows;
        for (const MeasureRecord &r : table.rows())
            rows.append({r.recno, r.meavalue});
        return rows;
    };
    const auto cached = contents();
    QCOMPARE(cached.size(), 1000);
    table.refresh();
    // Reread from the file, the rows must match the cache pair for pair, so none were lost or
    // stored differently.
    QCOMPARE(cached, contents());
    // The last row comes from i = 999: recno 1000, value 10 + 999 = 1009.
    QCOMPARE(cached.constLast(), (QPair<qint64, double>{1000, 1009.0}));
}

void TestMeasureTable::fieldByNameIgnoresCase_data()
{
    // Each name is looked up on the row made by measureRecord(7, 36.6, "F"); the expected values
    // are that row's fields.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected"); // invalid: the name is unknown

    QTest::newRow("recno") << "recno" << QVariant(qint64(7));
    QTest::newRow("RECNO") << "RECNO" << QVariant(qint64(7));
    QTest::newRow("Date") << "Date" << QVariant(QStringLiteral("2024-05-01"));
    QTest::newRow("TIME") << "TIME" << QVariant(QStringLiteral("10:00:07"));
    QTest::newRow("Ems") << "Ems" << QVariant(0.95);
    QTest::newRow("MeaValue") << "MeaValue" << QVariant(36.6);
    QTest::newRow("uNIT") << "uNIT" << QVariant(QStringLiteral("F"));
    QTest::newRow("unknown") << "Temperature" << QVariant();
    // A trailing blank makes the name unknown: names are matched whole, and only case is ignored.
    QTest::newRow("near miss") << "meavalue " << QVariant();
}

void TestMeasureTable::fieldByNameIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    MeasureTable table(*m_db, QStringLiteral("GetRecorde"));
    table.open();
    table.append(measureRecord(7, 36.6, QStringLiteral("F")));

    // From the cache as appended, then as read back from the file.
    for (const char *pass : {"appended", "read back"}) {
        // The second pass rereads the file, so the same lookups are checked on the row as stored.
        if (QByteArray(pass) == "read back")
            table.refresh();
        if (!expected.isValid()) {
            // An unknown name throws, and the message quotes the name as given.
            const QString text = databaseErrorText([&] { table.fieldByName(name); });
            QCOMPARE(text, QStringLiteral("Field '%1' not found").arg(name));
            continue;
        }
        QCOMPARE(table.fieldByName(name), expected);
    }
}

void TestMeasureTable::numbersAsStringUseShortestForm_data()
{
    QTest::addColumn<double>("meavalue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole number") << 25.0 << "25";
    QTest::newRow("one decimal") << 36.6 << "36.6";
    QTest::newRow("negative") << -10.5 << "-10.5";
    QTest::newRow("zero") << 0.0 << "0";
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet the text is "0.3", both from the cache and
    // after the row is stored.
    QTest::newRow("sum error hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("many digits") << 1234.5678 << "1234.5678";
    QTest::newRow("small") << 0.0001 << "0.0001";
    QTest::newRow("large") << 1800.0 << "1800";
}

void TestMeasureTable::numbersAsStringUseShortestForm()
{
    QFETCH(double, meavalue);
    QFETCH(QString, expected);

    MeasureTable table(*m_db, QStringLiteral("MeaData"));
    table.open();
    table.append(measureRecord(12, meavalue));
    for (const char *pass : {"appended", "read back"}) {
        if (QByteArray(pass) == "read back")
            table.refresh();
        QCOMPARE(table.fieldAsString(QStringLiteral("meavalue")), expected);
        QCOMPARE(table.fieldAsFloat(QStringLiteral("MEAVALUE")), meavalue);
        QCOMPARE(table.fieldAsString(QStringLiteral("recno")), QStringLiteral("12"));
        QCOMPARE(table.fieldAsString(QStringLiteral("ems")), QStringLiteral("0.95"));
    }
}

void TestMeasureTable::emptyTableKeepsTable_data()
{
    QTest::addColumn<QString>("state"); // of the table when it is emptied
    QTest::newRow("open") << "open";
    QTest::newRow("closed") << "closed";
    QTest::newRow("left from an earlier run") << "earlier run";
}

void TestMeasureTable::emptyTableKeepsTable()
{
    QFETCH(QString, state);

    // Held by pointer so the "earlier run" row can drop the table before the database is replaced.
    auto table = std::make_unique<MeasureTable>(*m_db, QStringLiteral("MeaData"));
    table->open();
    for (int i = 1; i <= 3; ++i)
        table->append(measureRecord(i, 30.0 + i));
    if (state == QLatin1String("closed")) {
        table->close();
    } else if (state == QLatin1String("earlier run")) {
        // Destroy the table, then open a fresh database on the same file and a table that is never
        // opened; the three rows from before stay in the file for emptyTable to remove.
        table.reset();
        m_db = std::make_unique<KelvoraDatabase>();
        m_db->open(filePath());
        table = std::make_unique<MeasureTable>(*m_db, QStringLiteral("MeaData"));
    }
    // Recorded before emptying, so the checks below can tell that emptyTable leaves the open state
    // as it found it and emits rowsReset only for an open table.
    const bool wasOpen = table->isActive();

    QSignalSpy reset(table.get(), &MeasureTable::rowsReset);
    table->emptyTable();
    QCOMPARE(table->isActive(), wasOpen);
    QCOMPARE(reset.count(), wasOpen ? 1 : 0);
    // A closed table is opened only now, to look at what emptying left in the file.
    if (!wasOpen)
        table->open();

    QCOMPARE(table->recordCount(), 0);
    QVERIFY(table->eof());
    // No current row: fields read as null rather than stale values.
    table->last();
    QCOMPARE(table->fieldAsString(QStringLiteral("meavalue")), QString());
    QCOMPARE(table->fieldAsFloat(QStringLiteral("meavalue")), 0.0);

    table->append(measureRecord(8, 18.0));
    // A second connection on the file counts one row: the table was emptied in the file, not just
    // in the cache, and still exists to take the new row.
    OtherConnection other(filePath());
    QCOMPARE(other.rowCount(QStringLiteral("MeaData")), 1);
}

void TestMeasureTable::refreshShowsStatementChanges_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QString>("fahrenheit");

    // The text is the Fahrenheit value rounded to one decimal, e.g. 36.6 * 1.8 + 32 = 97.88, times
    // 10 rounds to 979, over 10 gives 97.9; 0 gives 32, shown without decimals.
    QTest::newRow("body temperature") << 36.6 << "97.9";
    QTest::newRow("room") << 25.3 << "77.5";
    QTest::newRow("below zero") << -10.5 << "13.1";
    QTest::newRow("freezing") << 0.0 << "32";
}

void TestMeasureTable::refreshShowsStatementChanges()
{
    QFETCH(double, celsius);
    QFETCH(QString, fahrenheit);

    MeasureTable table(*m_db, QStringLiteral("MeaData"));
    table.open();
    table.append(measureRecord(1, celsius));
    const QString original = table.fieldAsString(QStringLiteral("meavalue"));

    SqlStatement statement(*m_db);
    // close and clear reset the statement before each new text, so one statement runs several
    // updates.
    auto run = [&statement](const QString &text) {
        statement.close();
        statement.clear();
        statement.setText(text);
        statement.execSQL();
    };
    run(QStringLiteral("update meadata set meavalue=round((meavalue*1.8+32)*10)/10"));
    run(QStringLiteral("update MeaData set Unit='F'"));
    QCOMPARE(table.fieldAsString(QStringLiteral("meavalue")), original); // not yet refreshed
    table.refresh();
    QCOMPARE(table.fieldAsString(QStringLiteral("meavalue")), fahrenheit);
    QCOMPARE(table.fieldAsString(QStringLiteral("unit")), QStringLiteral("F"));

    // The reverse update brings each row back to its original, e.g. (97.9 - 32) / 1.8 = 36.61,
    // rounded to 36.6; the table name in capitals reaches the same table.
    run(QStringLiteral("UPDATE MEADATA SET MeaValue=round((meavalue-32)/1.8*10)/10"));
    run(QStringLiteral("update meadata set unit='C'"));
    table.refresh();
    QCOMPARE(table.fieldAsString(QStringLiteral("meavalue")), original);
    QCOMPARE(table.fieldAsString(QStringLiteral("unit")), QStringLiteral("C"));
}

void TestMeasureTable::failingStatementThrows()
{
    SqlStatement statement(*m_db);
    statement.setText(QStringLiteral("update NoSuchTable set unit='F'"));
    // The error text carries both the database's message and the file's path in the platform's
    // separators.
    const QString text = databaseErrorText([&] { statement.execSQL(); });
    QVERIFY2(text.contains(QStringLiteral("no such table")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(filePath())), qPrintable(text));
}

void TestMeasureTable::signalsAndSuspendedControls()
{
    MeasureTable table(*m_db, QStringLiteral("LoadData"));
    table.open();
    QSignalSpy appended(&table, &MeasureTable::rowsAppended);
    QSignalSpy reset(&table, &MeasureTable::rowsReset);

    table.append(measureRecord(1, 1.0));
    table.append(measureRecord(2, 2.0));
    QCOMPARE(appended.count(), 2);
    // The arguments are the first and last index of the rows added: the second append is row 1
    // alone.
    QCOMPARE(appended.at(1), (QVariantList{1, 1}));
    table.refresh();
    QCOMPARE(reset.count(), 1);

    // Nested suspension: nothing until the outermost resume, then one reset.
    appended.clear();
    reset.clear();
    table.disableControls();
    table.disableControls();
    table.append(measureRecord(3, 3.0));
    table.append(measureRecord(4, 4.0));
    table.refresh();
    table.enableControls();
    QCOMPARE(reset.count(), 0);
    table.enableControls();
    QCOMPARE(appended.count(), 0);
    // The outermost resume sends one reset in place of the two appends and the refresh, and no
    // rowsAppended.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(table.recordCount(), 4);

    // Resuming after no change announces nothing; a stray resume is harmless.
    table.disableControls();
    table.enableControls();
    table.enableControls();
    QCOMPARE(reset.count(), 1);
    table.append(measureRecord(5, 5.0));
    QCOMPARE(appended.count(), 1);
    // The fifth row is index 4, so single-row announcements work again after the suspension.
    QCOMPARE(appended.at(0), (QVariantList{4, 4}));
}

void TestMeasureTable::closedTableThrows_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<QString>("operation");

    const QStringList operations{"append", "refresh", "first", "next", "last", "current", "fieldAsString"};
    // Three ways of closing times seven operations gives 21 rows, each named after both.
    for (const char *closedBy : {"table close", "database close", "database destroyed"})
        for (const QString &op : operations)
            QTest::addRow("%s, %s", closedBy, qPrintable(op)) << QString::fromLatin1(closedBy) << op;
}

void TestMeasureTable::closedTableThrows()
{
    QFETCH(QString, closedBy);
    QFETCH(QString, operation);

    MeasureTable table(*m_db, QStringLiteral("MeaData"));
    table.open();
    table.append(measureRecord(1, 1.0));
    if (closedBy == QLatin1String("table close"))
        table.close();
    else if (closedBy == QLatin1String("database close"))
        m_db->close();
    else
        m_db.reset();
    // The one appended row is gone from view: a closed table reports eof and no rows.
    QVERIFY(!table.isActive());
    QVERIFY(table.eof());
    QCOMPARE(table.recordCount(), 0);

    // Each operation name used in the data rows maps to a call; value picks this row's call.
    const QMap<QString, std::function<void()>> operations{
        {"append", [&] { table.append(measureRecord(2, 2.0)); }},
        {"refresh", [&] { table.refresh(); }},
        {"first", [&] { table.first(); }},
        {"next", [&] { table.next(); }},
        {"last", [&] { table.last(); }},
        {"current", [&] { table.current(); }},
        {"fieldAsString", [&] { table.fieldAsString(QStringLiteral("unit")); }},
    };
    const QString text = databaseErrorText(operations.value(operation));
    // Every operation gives the same message, naming the table.
    QCOMPARE(text, QStringLiteral("Cannot perform this operation on a closed dataset (table MeaData)"));

    // Without a database the table cannot be reopened or emptied either.
    if (closedBy != QLatin1String("table close")) {
        const QString expected = QStringLiteral("Cannot use table MeaData: the database is not open");
        QCOMPARE(databaseErrorText([&] { table.open(); }), expected);
        QCOMPARE(databaseErrorText([&] { table.emptyTable(); }), expected);
    }
}

QTEST_GUILESS_MAIN(TestMeasureTable)
#include "tst_measuretable.moc"
