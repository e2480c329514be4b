/*
 * Thins a series whose x is its index down to the points inside a visible x window. Each of a
 * given number of buckets keeps only its smallest and largest value, and the window's two edge
 * points are kept as well. One template clips the range and cuts it into buckets. The overloads
 * supply how a bucket's extremes are found, either by scanning the values or by querying an
 * IndexedSeries.
 */
#include "seriesdecimation.h"

#include "measure/logic/indexedseries.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// extremesOf(from, to) gives the positions of the first smallest and first
// largest of the values from to to (inclusive).
template <typename ExtremesOf>
QList<QPointF> decimate(const QVector<double> &ys, qsizetype firstIndex, qsizetype lastIndex, double xFrom,
                        double xTo, int buckets, ExtremesOf extremesOf)
{
    QList<QPointF> out;
    // The requested index range is clipped to the vector, and an empty result gives no points.
    firstIndex = std::max<qsizetype>(firstIndex, 0);
    lastIndex = std::min(lastIndex, ys.size() - 1);
    if (firstIndex > lastIndex)
        return out;
    if (xFrom > xTo)
        std::swap(xFrom, xTo);
    if (xTo < double(firstIndex) || xFrom > double(lastIndex))
        return out;
    // floor and ceil take in the neighbour just outside each edge.
    const qsizetype first = qsizetype(std::max(double(firstIndex), std::floor(xFrom)));
    const qsizetype last = qsizetype(std::min(double(lastIndex), std::ceil(xTo)));
    const qsizetype count = last - first + 1;
    buckets = std::max(buckets, 1);

    // When there are no more points than two per bucket, every point is returned unchanged.
    if (count <= 2 * qsizetype(buckets)) {
        out.reserve(count);
        for (qsizetype i = first; i <= last; ++i)
            out.append(QPointF(double(i), ys[i]));
        return out;
    }

    // At most two points per bucket, plus the two edge points.
    out.reserve(2 * buckets + 2);
    out.append(QPointF(double(first), ys[first]));
    // The points strictly between first and last, cut into equal buckets.
    const qsizetype innerFirst = first + 1;
    const qsizetype inner = count - 2;
    for (int b = 0; b < buckets; ++b) {
        // With 10 inner points and 4 buckets, the bucket starts fall at offsets 0, 2, 5 and 7,
        // with the end at 10, giving buckets of 2, 3, 2 and 3 points.
        const qsizetype from = innerFirst + inner * b / buckets;
        const qsizetype to = innerFirst + inner * (b + 1) / buckets;
        if (from >= to)
            continue;
        const auto [lo, hi] = extremesOf(from, to - 1);
        // The bucket's two points are emitted in index order, so the polyline always runs forward
        // in x.
        const qsizetype a = std::min(lo, hi);
        const qsizetype c = std::max(lo, hi);
        out.append(QPointF(double(a), ys[a]));
        // A bucket whose smallest and largest value are at the same index gives a single point.
        if (c != a)
            out.append(QPointF(double(c), ys[c]));
    }
    out.append(QPointF(double(last), ys[last]));
    return out;
}

} // namespace

QList<QPointF> decimateMinMax(const QVector<double> &ys, double xFrom, double xTo, int buckets)
{
    // The whole vector serves as the index range.
    return decimateMinMax(ys, 0, ys.size() - 1, xFrom, xTo, buckets);
}

QList<QPointF> decimateMinMax(const QVector<double> &ys, qsizetype firstIndex, qsizetype lastIndex,
                              double xFrom, double xTo, int buckets)
{
    return decimate(ys, firstIndex, lastIndex, xFrom, xTo, buckets, [&ys](qsizetype from, qsizetype to) {
        const IndexedSeries::Extremes e = IndexedSeries::scannedExtremes(ys, from, to);
        return std::pair{e.lowest, e.highest};
    });
}

QList<QPointF> decimateMinMax(const IndexedSeries &series, qsizetype firstIndex, qsizetype lastIndex,
                              double xFrom, double xTo, int buckets)
{
    return decimate(series.values(), firstIndex, lastIndex, xFrom, xTo, buckets,
                    [&series](qsizetype from, qsizetype to) {
                        const IndexedSeries::Extremes e = series.extremes(from, to);
                        return std::pair{e.lowest, e.highest};
                    });
}
