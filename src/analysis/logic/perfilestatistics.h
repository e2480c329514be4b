#pragma once

#include "analysis/logic/filestatistics.h"
#include "store/gridcolouring.h"
#include "store/measurerecord.h"

#include <QVector>

// The figures of each file the data view has loaded, in loading order, kept
// up to date from the rows of LoadData: a file's rows lie between its bounds
// by table position, as the chart's series do, whatever record numbers
// edits give them. Every call takes the alarm limits that hold now, in the
// table's unit: when they differ from the last ones, every file's counts
// are taken afresh.
class PerFileStatistics {
public:
    struct File {
        QString name;
        FileStatistics figures;
    };

    const QVector<File> &files() const { return m_files; }
    const AlarmLimits &limits() const { return m_limits; }

    // The file loaded last, whose bound has just been set: its figures over
    // its rows of table.
    void addFile(const QString &name, const QVector<MeasureRecord> &table, const FileBounds &bounds,
                 const AlarmLimits &limits);
    // Every file afresh, after a change of unit.
    void recomputeAll(const QVector<MeasureRecord> &table, const FileBounds &bounds,
                      const AlarmLimits &limits);
    // The file that holds the row at position (from 0), after an edit of
    // that row.
    void recomputeFileOf(qsizetype position, const QVector<MeasureRecord> &table, const FileBounds &bounds,
                         const AlarmLimits &limits);
    // Every file afresh when the limits have changed; false when they have not.
    bool takeLimits(const AlarmLimits &limits, const QVector<MeasureRecord> &table, const FileBounds &bounds);

private:
    void recompute(int file, const QVector<MeasureRecord> &table, const FileBounds &bounds);

    QVector<File> m_files;
    AlarmLimits m_limits;
};
