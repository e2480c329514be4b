#pragma once

// Whether a data grid shows all its columns whole.

#include "measure/measuregrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QString>

// Empty when the grid's viewport holds every column and each column is
// wider than its longest text (the time and date of a row, a long value);
// else what is cut off. Meant for a grid with rows enough to scroll.
inline QString gridColumnsFault(const MeasureGrid *grid, const QString &time, const QString &date)
{
    if (!grid->verticalScrollBar()->isVisible())
        return QStringLiteral("no vertical scroll bar beside the columns");
    if (grid->viewport()->width() < grid->horizontalHeader()->length())
        return QStringLiteral("viewport %1 < columns %2")
            .arg(grid->viewport()->width())
            .arg(grid->horizontalHeader()->length());
    const QFontMetrics metrics = grid->fontMetrics();
    const std::pair<int, QString> longest[] = {{1, QStringLiteral("-1000.0")}, {4, time}, {5, date}};
    for (const auto &[column, text] : longest)
        if (grid->columnWidth(column) <= metrics.horizontalAdvance(text))
            return QStringLiteral("column %1 narrower than \"%2\"").arg(column).arg(text);
    return QString();
}
