// The data windows' grid: white text on the desktop colour, rows tinted by
// the owning window's callback, appended rows inserted and shown.
#include "storetestsupport.h"

#include "measure/cellcolours.h"
#include "measure/measuregrid.h"
#include "store/kelvoradatabase.h"
#include "store/measuretable.h"
#include "store/measuretablemodel.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Tests MeasureGrid, a view over a MeasureTable named MeaData that lives in a fresh database file
// which init creates and cleanup closes around each test. Each test appends readings with
// measureRecord, builds a grid on that table and shows it. It then checks the model's signals and
// the current index, the pixels of the grabbed viewport, or where keyboard focus goes. The colour
// tests install a row-to-colour callback through setDrawColumnCell and compare sampled pixels with
// the colour it returns. Pixels and visual rectangles are read only once the grid is shown and
// exposed.
class TestMeasureGrid : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendedRowsAreInsertedAndShown();
    void rowsDrawnInTheCallbacksColours();
    void currentCellKeepsItsRowsColour_data();
    void currentCellKeepsItsRowsColour();
    void tabLeavesTheGridArrowsMoveCells_data();
    void tabLeavesTheGridArrowsMoveCells();

private:
    // The grid's viewport as drawn.
    static QImage render(MeasureGrid &grid);

    QTemporaryDir m_dir;
    std::unique_ptr<KelvoraDatabase> m_db;
    std::unique_ptr<MeasureTable> m_table;
};

void TestMeasureGrid::init()
{
    QVERIFY(m_dir.isValid());
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("grid.mdb"));
    // The temporary directory lasts as long as the test object, so a file left by the previous
    // test is removed and each test starts with an empty table.
    QFile::remove(file);
    m_db = std::make_unique<KelvoraDatabase>();
    m_db->open(file);
    m_table = std::make_unique<MeasureTable>(*m_db, QStringLiteral("MeaData"));
    m_table->open();
}

void TestMeasureGrid::cleanup()
{
    // The table was built on *m_db, so it is released before the database.
    m_table.reset();
    m_db.reset();
}

QImage TestMeasureGrid::render(MeasureGrid &grid)
{
    // grab renders the viewport again into a pixmap, so a colour change made just before is in the
    // image.
    return grid.viewport()->grab().toImage();
}

void TestMeasureGrid::appendedRowsAreInsertedAndShown()
{
    MeasureGrid grid(*m_table);
    grid.resize(400, 150);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Appends should arrive as row insertions, not a full reset; the two spies count each kind.
    QSignalSpy inserted(grid.tableModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(grid.tableModel(), &QAbstractItemModel::modelReset);

    for (int i = 1; i <= 40; ++i) {
        m_table->append(measureRecord(i, 20.0 + i));
        // After the i-th append the new last row, i-1, is current; in a 150-pixel-high grid the
        // later of the 40 rows are inside the viewport only if the grid scrolls to them.
        QCOMPARE(grid.currentIndex().row(), i - 1);
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    }
    QCOMPARE(inserted.count(), 40);
    QCOMPARE(reset.count(), 0);

    // After a refresh the grid stays on the table's current row.
    m_table->first();
    // The refresh makes one model reset, after which the grid follows the table's cursor that
    // first() put on row 0.
    m_table->refresh();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
    QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
}

void TestMeasureGrid::rowsDrawnInTheCallbacksColours()
{
    // With the extremes 45.0 and 10.0, row 1 holds the maximum and row 2 the minimum, and rows 0
    // and 3 are neither.
    const QList<double> values{30.0, 45.0, 10.0, 25.0};
    for (int i = 0; i < values.size(); ++i)
        m_table->append(measureRecord(i + 1, values[i]));
    MeasureGrid grid(*m_table);
    grid.resize(500, 200);
    double maxReading = 45.0, minReading = 10.0;
    // The lambda captures maxReading and minReading by reference, so changing them later changes
    // the colours of the next paint.
    grid.setDrawColumnCell(
        [&](const MeasureRecord &row) { return extremesColour(row.meavalue, maxReading, minReading); });
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // The Ems column: away from the current cell, its text short and left.
    auto background = [&](const QImage &image, int row) {
        const QRect cell = grid.visualRect(grid.tableModel()->index(row, MeasureTableModel::Ems));
        // The sample is 3 pixels in from the right edge, clear of the short left-aligned text.
        return image.pixelColor(cell.right() - 3, cell.center().y());
    };
    auto hasWhiteText = [&](const QImage &image, int row) {
        const QRect cell = grid.visualRect(grid.tableModel()->index(row, MeasureTableModel::Ems));
        // The whole cell is scanned, since the text's position within it is not fixed.
        for (int x = cell.left(); x < cell.right(); ++x)
            for (int y = cell.top(); y < cell.bottom(); ++y)
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    return true;
        return false;
    };

    QImage image = render(grid);
    QCOMPARE(background(image, 0), desktopColour());
    QCOMPARE(background(image, 1), QColor(255, 0, 0));
    QCOMPARE(background(image, 2), QColor(128, 0, 128));
    QCOMPARE(background(image, 3), desktopColour());
    QVERIFY(hasWhiteText(image, 0));
    QVERIFY(hasWhiteText(image, 1));

    // The callback reads the window's current extremes at every repaint.
    maxReading = 30.0;
    // Now row 0 (30.0) is expected red as the maximum, and both row 2 (10.0) and row 3 (25.0)
    // purple at or below the minimum.
    minReading = 25.0;
    grid.viewport()->update();
    image = render(grid);
    QCOMPARE(background(image, 0), QColor(255, 0, 0));
    QCOMPARE(background(image, 2), QColor(128, 0, 128));
    QCOMPARE(background(image, 3), QColor(128, 0, 128));
}

void TestMeasureGrid::currentCellKeepsItsRowsColour_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("maximum, red") << 1 << QColor(255, 0, 0);
    QTest::newRow("minimum, purple") << 2 << QColor(128, 0, 128);
    // Row 3 holds recno 4, which the callback below paints yellow whatever its value.
    QTest::newRow("a file's colour") << 3 << QColor(255, 255, 0);
    // Row 0 (30.0) is neither extreme, so it keeps the grid's own background.
    QTest::newRow("the grid's own colour") << 0 << desktopColour();
}

// The current cell, selected and with the keyboard focus, is drawn in its
// row's colour like every other cell of the row, not in the highlight colour.
void TestMeasureGrid::currentCellKeepsItsRowsColour()
{
    QFETCH(int, row);
    QFETCH(QColor, colour);
    const QList<double> values{30.0, 45.0, 10.0, 25.0};
    for (int i = 0; i < values.size(); ++i)
        m_table->append(measureRecord(i + 1, values[i]));
    MeasureGrid grid(*m_table);
    grid.resize(720, 200); // every column in view
    grid.setDrawColumnCell([](const MeasureRecord &r) {
        return r.recno == 4 ? CellColour::Yellow : extremesColour(r.meavalue, 45.0, 10.0);
    });
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.activateWindow();
    grid.setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    // As after moving to the cell with the keyboard, when styles draw the
    // focus most visibly.
    grid.setAttribute(Qt::WA_KeyboardFocusChange);

    // Each column becomes current in turn, and every cell of the row must still show the row
    // colour while it is.
    for (int column = 0; column < MeasureTableModel::ColumnCount; ++column) {
        const QModelIndex current = grid.tableModel()->index(row, column);
        grid.setCurrentIndex(current);
        QVERIFY(grid.hasFocus());
        QVERIFY(grid.selectionModel()->isSelected(current));
        const QImage image = render(grid);
        // Every cell of the row, along a line right of its text and inside
        // the focus frame.
        for (int c = 0; c < MeasureTableModel::ColumnCount; ++c) {
            const QRect cell = grid.visualRect(grid.tableModel()->index(row, c));
            // The 2-pixel inset at top and bottom keeps the sample off the cell's borders.
            for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
                QVERIFY2(image.pixelColor(cell.right() - 3, y) == colour,
                         qPrintable(QStringLiteral("current column %1, cell %2, y %3: %4")
                                        .arg(column)
                                        .arg(c)
                                        .arg(y)
                                        .arg(image.pixelColor(cell.right() - 3, y).name())));
        }
    }
}

void TestMeasureGrid::tabLeavesTheGridArrowsMoveCells_data()
{
    QTest::addColumn<bool>("editable");
    // Both modes are run, since an editable grid must also let Tab leave it rather than move
    // between cells.
    QTest::newRow("read-only") << false;
    QTest::newRow("editable") << true;
}

// Tab and Shift+Tab go on to the controls before and after the grid; the
// arrow keys move from cell to cell.
void TestMeasureGrid::tabLeavesTheGridArrowsMoveCells()
{
    QFETCH(bool, editable);
    for (int i = 1; i <= 3; ++i)
        m_table->append(measureRecord(i, 20.0 + i));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *grid = new MeasureGrid(*m_table, &window);
    auto *after = new QPushButton(QStringLiteral("After"), &window);
    for (QWidget *w :
         {static_cast<QWidget *>(before), static_cast<QWidget *>(grid), static_cast<QWidget *>(after)})
        layout->addWidget(w);
    grid->setEditable(editable);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    grid->setFocus(Qt::TabFocusReason);
    // Starting at the top-left cell, Down and then Right should land on row 1, column 1.
    grid->setCurrentIndex(grid->tableModel()->index(0, 0));

    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex(), grid->tableModel()->index(1, 1));
    // Tab takes focus from the grid to the next button instead of to the next cell.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    // Leaving and re-entering the grid with Tab keeps its current cell where the arrows left it.
    QCOMPARE(grid->currentIndex(), grid->tableModel()->index(1, 1));
}

QTEST_MAIN(TestMeasureGrid)
#include "tst_measuregrid.moc"
