#pragma once

#include "store/gridcolouring.h"

#include <QStringList>
#include <QTableView>
#include <QVector>

class QAction;

// The data view's table of statistics per file: a colour swatch and the
// texts of one file per row. Its rows copy to the clipboard as
// tab-separated text with the titles first: the selected rows, or all when
// none is selected (Ctrl+C or "Copy" in its context menu).
class FileStatisticsTable : public QTableView {
    Q_OBJECT
public:
    struct Row {
        CellColour colour; // of the file's series and grid rows
        QStringList cells; // one text per title
    };

    explicit FileStatisticsTable(QWidget *parent = nullptr);

    void setContents(const QStringList &titles, const QVector<Row> &rows);
    // What copy() puts on the clipboard.
    QString copiedText() const;
    void copy();
    QAction *copyAction() const { return m_copy; }

private:
    class Model;

    Model *m_model;
    QAction *m_copy;
};
