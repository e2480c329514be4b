/*
 * Shows per-file statistics in a read-only table whose first column is a colour swatch and whose
 * other columns are the given texts, and copies them as tab-separated text. setContents replaces
 * the model's titles and rows in one reset; the view reads them back through data and headerData,
 * and copiedText reads the same stored rows, so a copy holds the texts the table shows. The copy
 * action is bound to the standard copy shortcut and the context menu, and copies the selected
 * rows, or every row when none is selected.
 */
#include "analysis/filestatisticstable.h"

#include "analysis/logic/filestatisticstext.h"
#include "measure/cellcolours.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <set>

namespace {

// The swatch in words, for screen readers and tool tips.
QString colourName(CellColour colour)
{
    // CellColour::Default breaks out to the empty string, so a cell without a colour gets an empty
    // name for its tool tip and accessible text.
    switch (colour) {
    case CellColour::Red: return QStringLiteral("Red");
    case CellColour::Purple: return QStringLiteral("Purple");
    case CellColour::Blue: return QStringLiteral("Blue");
    case CellColour::Green: return QStringLiteral("Green");
    case CellColour::Navy: return QStringLiteral("Navy");
    case CellColour::Maroon: return QStringLiteral("Maroon");
    case CellColour::ButtonShadow: return QStringLiteral("Grey");
    case CellColour::Desktop: return QStringLiteral("Teal");
    case CellColour::MoneyGreen: return QStringLiteral("Pale green");
    case CellColour::Yellow: return QStringLiteral("Yellow");
    case CellColour::Default: break;
    }
    return {};
}

} // namespace

// Column 0 holds the swatch; the texts follow from column 1 on.
class FileStatisticsTable::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setContents(const QStringList &titles, const QVector<Row> &rows)
    {
        // A full reset, since new titles can change the column count as well as the rows.
        beginResetModel();
        m_titles = titles;
        m_rows = rows;
        endResetModel();
    }
    const QStringList &titles() const { return m_titles; }
    const QVector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // One column more than there are titles, for the swatch: three titles give four columns,
        // and columnCount of a valid parent is 0 since the table is flat.
        return parent.isValid() ? 0 : int(m_titles.size()) + 1;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Guards against an index from before a reset that points past the current rows.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &row = m_rows.at(index.row());
        if (index.column() == 0) {
            switch (role) {
            case Qt::DecorationRole: return toColor(row.colour);
            case Qt::ToolTipRole:
            case Qt::AccessibleTextRole: return colourName(row.colour);
            default: return {};
            }
        }
        // A row with fewer cells than titles leaves its last columns blank instead of reading past
        // its list.
        if (role == Qt::DisplayRole && index.column() - 1 < row.cells.size())
            return row.cells.at(index.column() - 1);
        // Figures line up on the right, the file name on the left.
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignVCenter | (index.column() == 1 ? Qt::AlignLeft : Qt::AlignRight));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Sections run from 0 to the number of titles, matching columnCount; section 0 shows no
        // title but is named for screen readers.
        if (orientation != Qt::Horizontal || section < 0 || section > m_titles.size())
            return {};
        if (role == Qt::DisplayRole)
            return section == 0 ? QString() : m_titles.at(section - 1);
        if (role == Qt::AccessibleTextRole && section == 0)
            return QStringLiteral("Colour");
        return {};
    }

private:
    QStringList m_titles;
    QVector<Row> m_rows;
};

FileStatisticsTable::FileStatisticsTable(QWidget *parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setAccessibleName(QStringLiteral("Statistics per file"));

    m_copy = new QAction(QStringLiteral("&Copy"), this);
    m_copy->setShortcut(QKeySequence::Copy);
    // The shortcut acts only while the table itself has focus, so it does not take the copy keys
    // from other widgets in the window.
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copy->setShortcutVisibleInContextMenu(true);
    connect(m_copy, &QAction::triggered, this, &FileStatisticsTable::copy);
    addAction(m_copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // A header and four files at a time; the rest scroll.
    setFixedHeight(horizontalHeader()->sizeHint().height() + 4 * verticalHeader()->defaultSectionSize() +
                   horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
}

void FileStatisticsTable::setContents(const QStringList &titles, const QVector<Row> &rows)
{
    m_model->setContents(titles, rows);
}

QString FileStatisticsTable::copiedText() const
{
    std::set<int> chosen;
    // The set only answers which rows are chosen; rows are copied in the model's order, whatever
    // order they were selected in.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        chosen.insert(index.row());
    // The titles always come first and have no entry for the swatch column, matching the rows'
    // cells, which start from column 1.
    QList<QStringList> lines{m_model->titles()};
    const QVector<Row> &rows = m_model->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (chosen.empty() || chosen.count(r))
            lines << rows.at(r).cells;
    return FileStatisticsText::tabSeparated(lines);
}

void FileStatisticsTable::copy()
{
    QGuiApplication::clipboard()->setText(copiedText());
}
