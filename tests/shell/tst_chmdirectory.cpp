// The directory check of compiled help files: the built help file passes;
// files whose chunk links loop, lead outside the directory or nest deeper
// than their header says, and files cut short, are refused before the help
// library reads them.
#include "craftedhelpfile.h"
#include "shell/logic/chmdirectory.h"

#include <QBuffer>

#include <optional>
#include <QtTest>

using namespace CraftedHelpFile;

// Registering the fault enum as a metatype lets it be a column of craftedFiles_data.
Q_DECLARE_METATYPE(ChmDirectoryFault)

namespace {

// The built help file is looked for in the directory of the program path the build passes in.
const QString BuiltHelpFile =
    QFileInfo(QStringLiteral(KELVORA_PROGRAM_PATH)).dir().filePath(QStringLiteral("readme_en.chm"));

// A root entry "/" of length 0 and a "/#SYSTEM" entry in section 0 at offset 0 with length 4, the
// entries most crafted directories start from.
const QByteArray Parts = listingEntry("/", 0, 0, 0) + listingEntry("/#SYSTEM", 0, 0, 4);

ChmDirectoryFault check(const QByteArray &bytes)
{
    // Wrapping the bytes in an open read-only QBuffer lets checkChmDirectory read crafted data
    // through the same QIODevice interface as a file.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return checkChmDirectory(buffer);
}

Directory oneListing()
{
    Directory d;
    // A next link of -1 ends the chain, as the passing rows show, while -2 is refused; the four
    // zero bytes of content are what "/#SYSTEM" claims.
    d.chunks = {listingChunk(Parts, -1)};
    d.content = QByteArray(4, '\0');
    return d;
}

// Root index chunk 1 over the listing chunks 0 and 2.
Directory indexed()
{
    // Chunk 0 lists "/" and links on to chunk 2, which lists "/b" and ends the chain; root chunk 1
    // maps "/" to chunk 0 and "/b" to chunk 2, two levels deep.
    Directory d;
    d.depth = 2;
    d.root = 1;
    d.chunks = {listingChunk(listingEntry("/", 0, 0, 0), 2),
                indexChunk(indexEntry("/", 0) + indexEntry("/b", 2)),
                listingChunk(listingEntry("/b", 0, 0, 4), -1)};
    d.content = QByteArray(4, '\0');
    return d;
}

QByteArray resetTable(quint64 frameSize = ChmLayout::LzxFrameSize)
{
    // Fields of 4, 4, 4, 4, 8, 8 and 8 bytes make 40 bytes, the 0x28 that compressed() records as
    // the reset table's length; the last field is the frame size under test.
    return le(2, 4) + le(1, 4) + le(8, 4) + le(0x28, 4) + le(0, 8) + le(0, 8) + le(frameSize, 8);
}

// Control data as help compilers write it: version 2, sizes in frames.
QByteArray controlData(quint32 resetInterval, quint32 windowSize, quint32 windowsPerReset = 1,
                       quint32 version = 2)
{
    // Seven 4-byte fields, the signature among them, make 28 bytes, the 0x1c that compressed()
    // takes as the control data's usual length.
    return le(6, 4) + "LZXC" + le(version, 4) + le(resetInterval, 4) + le(windowSize, 4) +
           le(windowsPerReset, 4) + le(0, 4);
}

// One listing chunk with the compression settings stored after "/#SYSTEM".
Directory compressed(const QByteArray &table, const QByteArray &control, quint64 controlLength = 0x1c)
{
    Directory d = oneListing();
    // The content holds 4 zero bytes for "/#SYSTEM", the 0x28-byte reset table at offset 4 and the
    // control data at 4 + 0x28 = 0x2c; a controlLength other than 0x1c lets rows make the control
    // data run past the content or end early.
    d.chunks = {listingChunk(Parts + listingEntry(ChmLayout::ControlDataPart, 0, 4 + 0x28, controlLength) +
                                 listingEntry(ChmLayout::ResetTablePart, 0, 4, 0x28),
                             -1)};
    d.content = QByteArray(4, '\0') + table + control;
    return d;
}

// A reset table over compressed content: its header, then one offset per
// block (blocks, when given, in place of their number).
QByteArray blockTable(const QList<quint64> &offsets, quint64 uncompressed, quint64 compressed,
                      std::optional<quint32> blocks = std::nullopt)
{
    // The 40-byte header matches resetTable's layout, with the block count and the uncompressed
    // and compressed lengths filled in, followed by 8 bytes per offset; for offsets {0, 0x4000}
    // the table is 40 + 16 = 56 bytes.
    QByteArray t = le(2, 4) + le(blocks.value_or(quint32(offsets.size())), 4) + le(8, 4) + le(0x28, 4) +
                   le(uncompressed, 8) + le(compressed, 8) + le(ChmLayout::LzxFrameSize, 8);
    for (const quint64 offset : offsets)
        t += le(offset, 8);
    return t;
}

// Stored settings, the compressed content of contentLength bytes and a
// page in the compressed section that ends at pageEnd.
Directory compressedContent(const QByteArray &table, quint64 contentLength, quint64 pageEnd)
{
    Directory d = oneListing();
    // The control data follows the 4 bytes of "/#SYSTEM" and the table, and the content part
    // follows its 28 bytes, all listed in section 0.
    const quint64 control = 4 + quint64(table.size());
    // The page lies in section 1 at offset 0, so its end is what rows set past the uncompressed
    // length the table declares.
    d.chunks = {listingChunk(Parts + listingEntry(ChmLayout::ControlDataPart, 0, control, 0x1c) +
                                 listingEntry(ChmLayout::ResetTablePart, 0, 4, quint64(table.size())) +
                                 listingEntry(ChmLayout::ContentPart, 0, control + 0x1c, contentLength) +
                                 listingEntry("/page.htm", 1, 0, pageEnd),
                             -1)};
    // The control data always has a reset interval and window size of 2, so the block rows differ
    // only in the table, the content length and the page end.
    d.content = QByteArray(4, '\0') + table + controlData(2, 2) + QByteArray(int(contentLength), '\0');
    return d;
}

} // namespace

class TestChmDirectory : public QObject {
    Q_OBJECT
private slots:
    void builtHelpFilePasses();
    void builtHelpFileWithAnOverlongBlockIsRefused();
    void craftedFiles_data();
    void craftedFiles();
    void everyCutOfTheBuiltFileIsRefusedOrWhole();
};

void TestChmDirectory::builtHelpFilePasses()
{
    QFile file(BuiltHelpFile);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(BuiltHelpFile));
    // The unmodified help file beside the program must pass with no fault.
    QCOMPARE(checkChmDirectory(file), ChmDirectoryFault::None);
}

// The built help file, its reset table changed to one block of 2 MiB, with
// 256 KiB appended: the help library read that block into a buffer of one
// block and 6144 bytes, and the program crashed.
void TestChmDirectory::builtHelpFileWithAnOverlongBlockIsRefused()
{
    QFile file(BuiltHelpFile);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(BuiltHelpFile));
    QByteArray bytes = file.readAll();
    const QByteArray name(ChmLayout::ResetTablePart);
    // The reset table's name is found as raw bytes in the directory, and the three variable-length
    // numbers right after it are read.
    qsizetype at = bytes.indexOf(name);
    QVERIFY(at > 0);
    at += name.size();
    QList<quint64> numbers; // section, offset, length
    while (numbers.size() < 3) {
        quint64 value = 0;
        quint8 byte = 0;
        // Each byte shifts the value left by 7 and adds its low 7 bits, and a set high bit means
        // more bytes follow; bytes 0x81 0x00, for example, decode to 1 << 7 | 0 = 128.
        do {
            byte = quint8(bytes.at(at++));
            value = value << 7 | (byte & 0x7f);
        } while (byte >= 0x80);
        numbers << value;
    }
    // The table must lie in section 0, so its offset can be turned directly into a position in the
    // file.
    QCOMPARE(numbers[0], quint64(0));
    quint64 dataOffset = 0;
    // Reads the eight bytes at 0x58 as a little-endian number, lowest byte first in the file, to
    // which the table's offset is added.
    for (int i = 7; i >= 0; --i)
        dataOffset = dataOffset << 8 | quint8(bytes.at(0x58 + i));
    const qsizetype table = qsizetype(dataOffset + numbers[1]);
    // In the layout blockTable builds, the 4 bytes at +4 hold the block count and the 8 bytes at
    // +0x18 the compressed length, so the table now describes one block of 2 MiB over content
    // extended by 256 KiB.
    bytes.replace(table + 4, 4, le(1, 4));
    bytes.replace(table + 0x18, 8, le(0x200000, 8));
    bytes += QByteArray(256 * 1024, '\0');
    QCOMPARE(check(bytes), ChmDirectoryFault::Compression);
}

void TestChmDirectory::craftedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChmDirectoryFault>("fault");

    // Each row turns a directory into file bytes with archive and names the one fault the check
    // must report, None for files that pass.
    QTest::newRow("one listing chunk") << archive(oneListing()) << ChmDirectoryFault::None;
    QTest::newRow("index over two listing chunks") << archive(indexed()) << ChmDirectoryFault::None;

    Directory selfLinked = oneListing();
    // A chunk linking back to itself, and in the ring row chunk 2 linking back to chunk 0, must
    // both be reported as a loop rather than followed on.
    selfLinked.chunks = {listingChunk(Parts, 0)};
    QTest::newRow("listing chunk linking to itself") << archive(selfLinked) << ChmDirectoryFault::Loop;
    Directory ring = indexed();
    ring.chunks[2] = listingChunk(listingEntry("/b", 0, 0, 4), 0);
    QTest::newRow("listing chunks linking in a ring") << archive(ring) << ChmDirectoryFault::Loop;

    Directory selfIndexed = indexed();
    // An index chunk naming itself as its own child is expected as a loop fault, with the depth
    // raised to 16.
    selfIndexed.depth = 16;
    selfIndexed.chunks[1] = indexChunk(indexEntry("/", 1));
    QTest::newRow("index chunk pointing at itself") << archive(selfIndexed) << ChmDirectoryFault::Loop;
    Directory tooDeep = indexed();
    tooDeep.chunks.append(indexChunk(indexEntry("/", 1)));
    tooDeep.root = 3; // index over index over listing, with a depth of 2
    QTest::newRow("index nested deeper than the header says")
        << archive(tooDeep) << ChmDirectoryFault::TooDeep;

    // Links and roots outside the chunks, such as next link 1 with one chunk, next link -2, child
    // 3 of three chunks, head 5 or root 7, are each reported as ChunkIndex.
    Directory nextOutside = oneListing();
    nextOutside.chunks = {listingChunk(Parts, 1)};
    QTest::newRow("next link past the last chunk") << archive(nextOutside) << ChmDirectoryFault::ChunkIndex;
    Directory nextNegative = oneListing();
    nextNegative.chunks = {listingChunk(Parts, -2)};
    QTest::newRow("negative next link") << archive(nextNegative) << ChmDirectoryFault::ChunkIndex;
    Directory childOutside = indexed();
    childOutside.chunks[1] = indexChunk(indexEntry("/", 0) + indexEntry("/b", 3));
    QTest::newRow("index entry past the last chunk")
        << archive(childOutside) << ChmDirectoryFault::ChunkIndex;
    Directory headOutside = oneListing();
    headOutside.head = 5;
    QTest::newRow("first listing chunk outside") << archive(headOutside) << ChmDirectoryFault::ChunkIndex;
    Directory rootOutside = indexed();
    rootOutside.root = 7;
    QTest::newRow("root outside") << archive(rootOutside) << ChmDirectoryFault::ChunkIndex;

    Directory notAChunk = indexed();
    // A root filled with 'x' bytes is neither a listing nor an index chunk.
    notAChunk.chunks[1] = QByteArray(ChunkSize, 'x');
    QTest::newRow("root of neither kind") << archive(notAChunk) << ChmDirectoryFault::Chunk;
    Directory indexInChain = indexed();
    // Chunk 0's next link now leads to index chunk 1, which may not appear in the chain of listing
    // chunks.
    indexInChain.chunks[0] = listingChunk(listingEntry("/", 0, 0, 0), 1);
    QTest::newRow("index chunk in the listing chain") << archive(indexInChain) << ChmDirectoryFault::Chunk;
    Directory longName = oneListing();
    longName.chunks = {listingChunk(Parts + encint(300) + "a", -1)}; // a name of 300 bytes, 1 there
    QTest::newRow("entry running past its chunk") << archive(longName) << ChmDirectoryFault::Chunk;
    Directory moreFree = oneListing();
    // Overwrites the 4 bytes at offset 4 of the chunk with the whole chunk size, the free-space
    // value this row tests.
    moreFree.chunks[0].replace(4, 4, le(ChunkSize, 4));
    QTest::newRow("free space larger than the chunk") << archive(moreFree) << ChmDirectoryFault::Chunk;
    Directory emptyName = oneListing();
    emptyName.chunks = {listingChunk(listingEntry("", 0, 0, 0), -1)};
    QTest::newRow("entry without a name") << archive(emptyName) << ChmDirectoryFault::Chunk;

    Directory tinyChunks = oneListing();
    tinyChunks.chunkSize = 0;
    QTest::newRow("chunk size 0") << archive(tinyChunks) << ChmDirectoryFault::ChunkSize;
    Directory hugeChunks = oneListing();
    hugeChunks.chunkSize = 0x40000000;
    QTest::newRow("chunk size of a gigabyte") << archive(hugeChunks) << ChmDirectoryFault::ChunkSize;
    Directory noDepth = indexed();
    // A depth of 0 is refused as TooDeep although the same chunks pass at depth 2.
    noDepth.depth = 0;
    QTest::newRow("depth 0") << archive(noDepth) << ChmDirectoryFault::TooDeep;

    Directory section2 = oneListing();
    // The passing rows use sections 0 and 1 only; an entry naming section 2 is a chunk fault.
    section2.chunks = {listingChunk(Parts + listingEntry("/x", 2, 0, 4), -1)};
    QTest::newRow("entry in section 2") << archive(section2) << ChmDirectoryFault::Chunk;

    // The library divides by half the window size and by the frames per
    // reset, even for settings it then ignores.
    QTest::newRow("compression: usual settings")
        << archive(compressed(resetTable(), controlData(2, 2))) << ChmDirectoryFault::None;
    // Each compression row changes one value from the usual settings of reset interval 2, window
    // size 2, one window per reset, version 2 and the standard frame size, and the whole file must
    // be refused.
    QTest::newRow("compression: window size 0")
        << archive(compressed(resetTable(), controlData(2, 0))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: window size 1 byte")
        << archive(compressed(resetTable(), controlData(2, 1, 1, 1))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: window size wrapping to 0")
        << archive(compressed(resetTable(), controlData(2, 0x20000))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: window of 4 MiB")
        << archive(compressed(resetTable(), controlData(2, 128))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: reset interval 0")
        << archive(compressed(resetTable(), controlData(0, 2))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: reset interval below half the window")
        << archive(compressed(resetTable(), controlData(1, 4))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: 0 windows per reset")
        << archive(compressed(resetTable(), controlData(2, 2, 0))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: frame size 0")
        << archive(compressed(resetTable(0), controlData(2, 2))) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: no LZXC signature")
        << archive(compressed(resetTable(), controlData(2, 2).replace("LZXC", "LZXD")))
        << ChmDirectoryFault::Compression;
    // From offset 0x2c, a length of 0x40 ends at 0x6c, past the content's end at 0x2c + 0x1c =
    // 0x48, while a length of 0x10 stops short of the 28 bytes of control data.
    QTest::newRow("compression: control data past the end")
        << archive(compressed(resetTable(), controlData(2, 2), 0x40)) << ChmDirectoryFault::Compression;
    QTest::newRow("compression: control data cut short")
        << archive(compressed(resetTable(), controlData(2, 2), 0x10)) << ChmDirectoryFault::Compression;
    Directory compressedSettings = compressed(resetTable(), controlData(2, 2));
    // The same entries, but with the control data listed in section 1, where the check must not
    // take it.
    compressedSettings.chunks = {listingChunk(Parts +
                                                  listingEntry(ChmLayout::ControlDataPart, 1, 0x2c, 0x1c) +
                                                  listingEntry(ChmLayout::ResetTablePart, 0, 4, 0x28),
                                              -1)};
    QTest::newRow("compression: control data in the compressed section")
        << archive(compressedSettings) << ChmDirectoryFault::Compression;
    Directory upperCase = compressed(resetTable(), controlData(2, 0));
    // The upper-cased name with a zero byte and a trailing "x" must still be found as the control
    // data, since only then is its window size of 0 read and refused.
    upperCase.chunks = {listingChunk(
        Parts + listingEntry(QByteArray(ChmLayout::ControlDataPart).toUpper() + '\0' + "x", 0, 0x2c, 0x1c) +
            listingEntry(ChmLayout::ResetTablePart, 0, 4, 0x28),
        -1)};
    QTest::newRow("compression: name matched as the library does")
        << archive(upperCase) << ChmDirectoryFault::Compression;

    // What the library trusts when it decompresses a block.
    const quint64 block = ChmLayout::LzxFrameSize;
    // longest is the largest compressed block the check allows, one frame plus the slack the
    // library's buffer has.
    const quint64 longest = block + ChmLayout::LzxBlockSlack;
    // Offsets 0 and 0x4000 in 0x6000 bytes of content give blocks of 0x4000 and 0x2000 bytes,
    // covering two frames of uncompressed data.
    QTest::newRow("blocks: as a help compiler writes them")
        << archive(compressedContent(blockTable({0, 0x4000}, 2 * block, 0x6000), 0x6000, 2 * block))
        << ChmDirectoryFault::None;
    QTest::newRow("blocks: none")
        << archive(compressedContent(blockTable({}, 0, 0), 0x100, 0)) << ChmDirectoryFault::Compression;
    // Declaring 2 blocks while storing one offset makes the table claim an offset beyond the bytes
    // its part covers.
    QTest::newRow("blocks: table past its part")
        << archive(compressedContent(blockTable({0}, 2 * block, 0x100, 2), 0x100, 0x10))
        << ChmDirectoryFault::Compression;
    QTest::newRow("blocks: offsets going back")
        << archive(compressedContent(blockTable({0, 0x200, 0x100}, 3 * block, 0x300), 0x300, 0x10))
        << ChmDirectoryFault::Compression;
    // With offsets 0 and longest + 1 and a compressed length of longest + 2, the first block is
    // longest + 1 bytes, one too many; with offsets 0 and longest it is exactly longest and the
    // row passes.
    QTest::newRow("blocks: a block longer than the buffer")
        << archive(compressedContent(blockTable({0, longest + 1}, 2 * block, longest + 2), longest + 2, 0x10))
        << ChmDirectoryFault::Compression;
    QTest::newRow("blocks: a block as long as the buffer")
        << archive(compressedContent(blockTable({0, longest}, 2 * block, longest + 2), longest + 2, 0x10))
        << ChmDirectoryFault::None;
    // The file that overran the library's buffer: one block, a compressed
    // length of 2 MiB and 256 KiB of content.
    QTest::newRow("blocks: last block past the buffer")
        << archive(compressedContent(blockTable({0}, block, 0x200000), 0x40000, 0x10))
        << ChmDirectoryFault::Compression;
    // A compressed length of 0x200 over 0x100 bytes of content, a page ending one byte past a
    // single frame, and an uncompressed length one byte more than one block holds are each
    // refused.
    QTest::newRow("blocks: compressed length past the content")
        << archive(compressedContent(blockTable({0}, block, 0x200), 0x100, 0x10)) << ChmDirectoryFault::Compression;
    QTest::newRow("blocks: a page past the uncompressed length")
        << archive(compressedContent(blockTable({0}, block, 0x100), 0x100, block + 1))
        << ChmDirectoryFault::Compression;
    QTest::newRow("blocks: uncompressed length past the blocks")
        << archive(compressedContent(blockTable({0}, block + 1, 0x100), 0x100, 0x10))
        << ChmDirectoryFault::Compression;

    const QByteArray whole = archive(indexed());
    // Cuts of the indexed archive: one inside the first header gives a Header fault, while the
    // later cuts are expected as Outside.
    QTest::newRow("cut inside the ITSF header") << whole.left(0x50) << ChmDirectoryFault::Header;
    QTest::newRow("cut inside the ITSP header") << whole.left(0x78 + 0x30) << ChmDirectoryFault::Outside;
    // Drops the last 4 bytes and half a chunk more from the end.
    QTest::newRow("cut inside the chunks")
        << whole.left(whole.size() - 4 - ChunkSize / 2) << ChmDirectoryFault::Outside;
    QTest::newRow("empty") << QByteArray() << ChmDirectoryFault::Header;
    QByteArray version4 = whole;
    // Setting the byte at index 4 to 4, or writing "ITSQ" over the 4 bytes at 0x78, each gives a
    // Header fault.
    version4[4] = 4;
    QTest::newRow("ITSF version 4") << version4 << ChmDirectoryFault::Header;
    QByteArray notItsp = whole;
    notItsp.replace(0x78, 4, "ITSQ");
    QTest::newRow("no ITSP header") << notItsp << ChmDirectoryFault::Header;
}

void TestChmDirectory::craftedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ChmDirectoryFault, fault);
    // The fault must match the row's exactly, so a file refused for another reason also fails.
    QCOMPARE(check(bytes), fault);
}

// A file cut anywhere within its directory is refused; the check never
// reads past the end.
void TestChmDirectory::everyCutOfTheBuiltFileIsRefusedOrWhole()
{
    QFile file(BuiltHelpFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const qint64 directoryEnd = 0x78 + 0x54 + 0x1000; // the built file's single chunk
    // Cuts step by 7 bytes from 0, the empty file, up to the end of the directory, and each prefix
    // must give some fault; the cut's size names a failing one.
    for (qsizetype cut = 0; cut < directoryEnd; cut += 7)
        QVERIFY2(check(whole.left(cut)) != ChmDirectoryFault::None, qPrintable(QString::number(cut)));
}

QTEST_GUILESS_MAIN(TestChmDirectory)
#include "tst_chmdirectory.moc"
