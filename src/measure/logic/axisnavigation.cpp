/*
 * Implements the range arithmetic and the zoom and undo state for a chart's four axes. range
 * resolves each axis from its fixed ends, or from the data extent given to setDataExtent for an
 * automatic end. zoomPercent zooms from those resolved ranges and fixes the results through
 * setRange, which clears the automatic flags. undoZoom puts back the state saved at the first
 * zoom.
 */
#include "axisnavigation.h"

#include <utility>

AxisRange zoomedRange(AxisRange r, double percent, double anchor)
{
    // For [0, 10] at 120 the delta is 2, so anchor 0.5 gives [2, 8] and anchor 0 gives [0, 6].
    const double delta = (r.maximum - r.minimum) * (percent - 100.0) * 0.01;
    return {r.minimum + 2.0 * delta * anchor, r.maximum - 2.0 * delta * (1.0 - anchor)};
}

AxisRange scrolledRange(AxisRange r, double percent)
{
    const double d = (r.maximum - r.minimum) * percent / 100.0;
    return {r.minimum + d, r.maximum + d};
}

AxisRange AxisNavigation::range(ChartAxis axis) const
{
    const AxisState &s = m_axes[index(axis)];
    const std::optional<AxisRange> &extent = m_extents[index(axis)];
    double lo = s.automaticMinimum && extent ? extent->minimum : s.minimum;
    double hi = s.automaticMaximum && extent ? extent->maximum : s.maximum;
    if (lo > hi)
        std::swap(lo, hi);
    // A zero-width range such as 5 to 5 becomes [4, 6], so zooming and scaling never divide by a
    // zero width.
    if (lo == hi) {
        lo -= 1.0;
        hi += 1.0;
    }
    return {lo, hi};
}

void AxisNavigation::setRange(ChartAxis axis, double minimum, double maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    m_axes[index(axis)] = {minimum, maximum, false, false};
}

void AxisNavigation::setAutomatic(ChartAxis axis, bool automatic)
{
    AxisState &s = m_axes[index(axis)];
    s.automaticMinimum = s.automaticMaximum = automatic;
}

bool AxisNavigation::isAutomatic(ChartAxis axis) const
{
    const AxisState &s = m_axes[index(axis)];
    return s.automaticMinimum && s.automaticMaximum;
}

void AxisNavigation::setDataExtent(ChartAxis axis, std::optional<AxisRange> extent)
{
    m_extents[index(axis)] = extent;
}

void AxisNavigation::zoomPercent(double percent, double horizontalAnchor, double verticalAnchor)
{
    std::array<AxisRange, 4> zoomed;
    for (ChartAxis axis : allChartAxes) {
        const bool vertical = axis == ChartAxis::Left || axis == ChartAxis::Right;
        // Because zooming starts from the resolved range, an automatic axis zooms from its data
        // extent and is then fixed.
        zoomed[index(axis)] = zoomedRange(range(axis), percent, vertical ? verticalAnchor : horizontalAnchor);
    }
    // Later zooms keep the first saved state, so an undo returns to the axes as they were before
    // any zooming.
    if (!m_restorePending) {
        m_saved = m_axes;
        m_restorePending = true;
    }
    for (ChartAxis axis : allChartAxes)
        setRange(axis, zoomed[index(axis)].minimum, zoomed[index(axis)].maximum);
    m_zoomed = true;
}

void AxisNavigation::undoZoom()
{
    if (m_restorePending) {
        m_axes = m_saved;
        m_restorePending = false;
    }
    // The zoomed flag is cleared even when nothing was pending.
    m_zoomed = false;
}
