// Reading a log file's lines in blocks: line ends of either kind, a last
// line without one, line ends and characters split between two blocks, and
// each line read as UTF-8 or, failing that, as Latin-1.
#include "common/kelvoraerror.h"
#include "store/loglinereader.h"

#include <QTemporaryDir>
#include <QtTest>

// Each test writes bytes to a temporary file and reads them back through LogLineReader, comparing
// the lines read or the error thrown.
class TestLogLineReader : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void directoryCannotBeRead();
    void deviceIsRefusedUnread();
    void overlongLineIsRefused_data();
    void overlongLineIsRefused();

private:
    // One folder for all of this object's tests; each test writes its own file in it.
    QTemporaryDir m_dir;
};

// Each case gives file bytes and the lines expected, decoded and without their line ends.
void TestLogLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << QStringList{"ab", "cd"};
    QTest::newRow("LF") << QByteArray("ab\ncd\n") << QStringList{"ab", "cd"};
    QTest::newRow("no line end after the last line") << QByteArray("ab\r\ncd") << QStringList{"ab", "cd"};
    // A lone LF also ends a line, so the last two line ends give two empty lines.
    QTest::newRow("empty lines") << QByteArray("\r\nab\r\n\r\n\n") << QStringList{"", "ab", "", ""};
    // A CR that is not directly followed by LF stays part of the line.
    QTest::newRow("CR inside a line stays") << QByteArray("a\rb\r\r\n") << QStringList{"a\rb\r"};
    // A CR as the very last byte is dropped rather than kept in the line.
    QTest::newRow("lone CR at the end") << QByteArray("ab\r") << QStringList{"ab"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8") << QByteArray("M\xc3\xa4r\r\nx\r\n")
                           << QStringList{QString::fromUtf8("M\xc3\xa4r"), "x"};
    // A line that is not valid UTF-8 is read as Latin-1 and comes out as the same text as the
    // UTF-8 case.
    QTest::newRow("Latin-1") << QByteArray("M\xe4r\r\nx\r\n")
                             << QStringList{QString::fromUtf8("M\xc3\xa4r"), "x"};
    // A lone lead byte at the end is no UTF-8 character held back for later.
    QTest::newRow("Latin-1 byte at the line end") << QByteArray("caf\xe9\r\nx")
                                                  << QStringList{QString::fromUtf8("caf\xc3\xa9"), "x"};
    // The same holds for such a byte as the last byte of the file.
    QTest::newRow("Latin-1 byte at the file end") << QByteArray("x\r\ncaf\xe9")
                                                  << QStringList{"x", QString::fromUtf8("caf\xc3\xa9")};
    // The choice is made line by line: the first line decodes as UTF-8, and the second, invalid as
    // UTF-8, turns each of its bytes into one Latin-1 character.
    QTest::newRow("Latin-1 line after a UTF-8 line")
        << QByteArray("\xc3\xa4\r\n\xe4\xc3\r\n")
        << QStringList{QString::fromUtf8("\xc3\xa4"), QString::fromUtf8("\xc3\xa4\xc3\x83")};
    // A line of exactly MaxLineLength bytes is still accepted.
    const QByteArray longest(LogLineReader::MaxLineLength, 'x');
    QTest::newRow("longest line") << "ab\r\n" + longest + "\r\ncd"
                                  << QStringList{"ab", QString::fromLatin1(longest), "cd"};
    // The ASCII line after the longer non-ASCII line is checked on its own, unaffected by the line
    // before it.
    QTest::newRow("ASCII line after a longer non-ASCII line")
        << QByteArray("M\xc3\xa4rz 2006\r\nab\r\n")
        << QStringList{QString::fromUtf8("M\xc3\xa4rz 2006"), "ab"};
}

// Every block size from one byte on splits the lines differently: CR and LF
// apart, a UTF-8 character apart, a line over several blocks.
void TestLogLineReader::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);

    const QString path = m_dir.filePath(QStringLiteral("lines.klg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // Block sizes from 1 to 64 make CR and LF, the bytes of a UTF-8 character, and whole lines
    // fall across block ends in different places.
    for (const qsizetype blockSize : {1, 2, 3, 5, 64}) {
        LogLineReader reader(path, blockSize);
        QStringList read;
        while (!reader.atEnd())
            read << reader.next().toString();
        QCOMPARE(read, lines);
        // Once atEnd is true, next gives an empty string rather than throwing.
        QCOMPARE(reader.next().toString(), QString());
    }
}

// A directory path is refused with text that starts with "Cannot" and names the path in native
// separators. The error may come from the constructor or from the first next, and both are inside
// the try.
void TestLogLineReader::directoryCannotBeRead()
{
    QString error;
    try {
        LogLineReader reader(m_dir.path());
        reader.next();
    } catch (const KelvoraError &e) {
        error = e.text();
    }
    QVERIFY2(error.startsWith(QStringLiteral("Cannot ")), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(m_dir.path())), qPrintable(error));
}

// A device that never ends would otherwise be read until the line limit.
void TestLogLineReader::deviceIsRefusedUnread()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
        QSKIP("no /dev/zero here");
    QString error;
    try {
        LogLineReader reader(QStringLiteral("/dev/zero"));
        reader.next();
    } catch (const KelvoraError &e) {
        error = e.text();
    }
    // The path is refused as not a regular file, with nothing read from it.
    QCOMPARE(error, QStringLiteral("Cannot read file /dev/zero: it is not a regular file"));
}

void TestLogLineReader::overlongLineIsRefused_data()
{
    QTest::addColumn<QString>("path"); // empty: a file of content
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");

    // One byte over the limit is enough to refuse the line.
    const QByteArray overlong(LogLineReader::MaxLineLength + 1, 'x');
    // The second line is the overlong one, so exactly one line is read before the error.
    QTest::newRow("one byte over, CR LF") << QString() << "ab\r\n" + overlong + "\r\ncd\r\n" << 2;
    QTest::newRow("one byte over, last line") << QString() << "ab\n" + overlong << 2;
    QTest::newRow("no line end in a megabyte") << QString() << QByteArray(1 << 20, 'x') << 1;
}

void TestLogLineReader::overlongLineIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(int, line);

    // An empty path means the case's content is written to long.klg.
    if (path.isEmpty()) {
        path = m_dir.filePath(QStringLiteral("long.klg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }
    // A small block size and the default one must refuse the line the same way.
    for (const qsizetype blockSize : {qsizetype(7), LogLineReader::DefaultBlockSize}) {
        QString error;
        QStringList read;
        try {
            LogLineReader reader(path, blockSize);
            while (!reader.atEnd())
                read << reader.next().toString();
        } catch (const KelvoraError &e) {
            error = e.text();
        }
        // Every line before the overlong one is still returned.
        QCOMPARE(read.size(), line - 1);
        QCOMPARE(error,
                 QStringLiteral("Cannot read file %1: line %2 is longer than %3 bytes, so it is no log file")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(line)
                     .arg(LogLineReader::MaxLineLength));
    }
}

QTEST_GUILESS_MAIN(TestLogLineReader)
#include "tst_loglinereader.moc"
