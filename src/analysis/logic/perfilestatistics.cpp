/*
 * Keeps one FileStatistics per loaded file, computed from the shared row table and the file
 * bounds. addFile and recomputeFileOf first pass the limits to takeLimits. When the limits differ
 * from the stored ones, it recomputes every file, and otherwise only the touched file is redone.
 */
#include "analysis/logic/perfilestatistics.h"

#include <algorithm>

void PerFileStatistics::addFile(const QString &name, const QVector<MeasureRecord> &table,
                                const FileBounds &bounds, const AlarmLimits &limits)
{
    m_files.append({name, {}});
    // When the limits changed, takeLimits has already recomputed every file, the new one included.
    if (!takeLimits(limits, table, bounds))
        recompute(int(m_files.size()) - 1, table, bounds);
}

void PerFileStatistics::recomputeAll(const QVector<MeasureRecord> &table, const FileBounds &bounds,
                                     const AlarmLimits &limits)
{
    m_limits = limits;
    for (int k = 0; k < m_files.size(); ++k)
        recompute(k, table, bounds);
}

void PerFileStatistics::recomputeFileOf(qsizetype position, const QVector<MeasureRecord> &table,
                                        const FileBounds &bounds, const AlarmLimits &limits)
{
    if (takeLimits(limits, table, bounds))
        return;
    // Bound k is the record number after the file's last row, and position
    // p holds record number p + 1.
    for (int k = 0; k < m_files.size(); ++k) {
        // With bounds 101 and 251, position 100 holds record 101, which is not below 101, so it
        // falls in the second file.
        if (position + 1 < bounds[std::size_t(k)]) {
            recompute(k, table, bounds);
            return;
        }
    }
}

bool PerFileStatistics::takeLimits(const AlarmLimits &limits, const QVector<MeasureRecord> &table,
                                   const FileBounds &bounds)
{
    if (limits.high == m_limits.high && limits.low == m_limits.low)
        return false;
    recomputeAll(table, bounds, limits);
    return true;
}

void PerFileStatistics::recompute(int file, const QVector<MeasureRecord> &table, const FileBounds &bounds)
{
    const qsizetype size = table.size();
    // A file starts at the previous bound minus one, as a position. Clamping stops a bound past
    // the table from reading beyond its end and keeps to from falling below from.
    const qsizetype from = std::clamp<qsizetype>(file == 0 ? 0 : bounds[std::size_t(file - 1)] - 1, 0, size);
    const qsizetype to = std::clamp<qsizetype>(bounds[std::size_t(file)] - 1, from, size);
    m_files[file].figures = FileStatistics::of(table.constData() + from, table.constData() + to, m_limits);
}
