// Prints what the data view's statistics per file cost: the figures of one
// file of 1,000,000 rows, taken once at the end of its load and again after
// an edited cell, and of ten such files after a change of unit or limits.

#include "analysis/logic/perfilestatistics.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int FileRows = 1000000;
constexpr int Files = 10;
constexpr int Runs = 5;

// The median of runs of work, in milliseconds.
template <typename Work>
double medianMs(Work work)
{
    std::vector<double> ms;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    QVector<MeasureRecord> table;
    table.reserve(Files * FileRows);
    FileBounds bounds{};
    for (int k = 0; k < Files; ++k) {
        for (int i = 0; i < FileRows; ++i)
            table.append({qint64(table.size()) + 1, QStringLiteral("2024-05-01"), QStringLiteral("10:00:00"),
                          0.95, 200.0 + i % 3000 / 10.0, QStringLiteral("C")});
        bounds[std::size_t(k)] = qint32(table.size()) + 1;
    }
    const AlarmLimits limits{450.0, 250.0};

    PerFileStatistics stats;
    FileBounds firstOnly{};
    firstOnly[0] = bounds[0];
    const double load = medianMs([&] {
        stats = PerFileStatistics();
        stats.addFile(QStringLiteral("a.klg"), table, firstOnly, limits);
    });
    std::printf("statistics of one file of %d rows at the end of its load: %.1f ms\n", FileRows, load);
    const double edit = medianMs([&] { stats.recomputeFileOf(FileRows / 2, table, firstOnly, limits); });
    std::printf("statistics of that file after an edited cell: %.1f ms\n", edit);

    for (int k = 1; k < Files; ++k)
        stats.addFile(QStringLiteral("more.klg"), table, bounds, limits);
    const double all = medianMs([&] { stats.recomputeAll(table, bounds, limits); });
    std::printf("statistics of %d files of %d rows after a change of unit or limits: %.1f ms\n", Files,
                FileRows, all);
    return 0;
}
