#include "measure/logic/axisticks.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds the search for a step on ranges of any width.
constexpr int MaxSteps = 4000;

// A step of the 1, 2, 5 series as its power of ten and its leading digit.
struct SeriesStep {
    double decade;
    long mantissa;
};

SeriesStep seriesStep(double step)
{
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    return {decade, std::lround(step / decade)};
}

// The neighbours of a step in the 1, 2, 5 series.
double coarserStep(double step)
{
    const auto [decade, mantissa] = seriesStep(step);
    if (mantissa >= 5)
        return 10.0 * decade;
    return (mantissa >= 2 ? 5.0 : 2.0) * decade;
}

double finerStep(double step)
{
    const auto [decade, mantissa] = seriesStep(step);
    if (mantissa >= 5)
        return 2.0 * decade;
    return (mantissa >= 2 ? 1.0 : 0.5) * decade;
}

double stepThatFits(AxisRange range, int maxTicks, double minimumStep)
{
    double step = minimumStep;
    for (int i = 0; i < MaxSteps && AxisTicks::withStep(range, step).tickCount() > maxTicks; ++i)
        step = coarserStep(step);
    if (AxisTicks::withStep(range, step).tickCount() >= 2 || !(range.maximum > range.minimum))
        return step;
    for (int i = 0; i < MaxSteps && AxisTicks::withStep(range, finerStep(step)).tickCount() <= maxTicks; ++i)
        step = finerStep(step);
    return step;
}

} // namespace

AxisTicks AxisTicks::fit(AxisRange range, double axisPixels, const LabelExtent &labelExtent,
                         double minimumStep)
{
    if (!(minimumStep > 0.0) || !std::isfinite(minimumStep))
        minimumStep = 1.0;
    const auto stepFor = [&](int decimals) {
        const double fitting = std::floor(std::max(axisPixels, 0.0) / std::max(labelExtent(decimals), 1.0));
        // Two ticks at the least, even where they do not fit.
        return stepThatFits(range, int(std::clamp(fitting, 2.0, 1e6)), minimumStep);
    };
    // A label's size may depend on its decimals, and they on the step: the
    // step found for whole-number labels names the decimals to measure.
    const double whole = stepFor(0);
    return withStep(range, std::max(whole, stepFor(axisLabelDecimals(whole))));
}

AxisTicks AxisTicks::withStep(AxisRange range, double step)
{
    AxisTicks ticks;
    ticks.m_step = step;
    ticks.m_decimals = axisLabelDecimals(step);
    if (step > 0.0 && std::isfinite(range.minimum) && std::isfinite(range.maximum)) {
        // Multiples of the step, allowing for binary rounding at the ends.
        const double slack = 1e-9;
        const double first = std::ceil(range.minimum / step - slack);
        const double last = std::floor(range.maximum / step + slack);
        ticks.m_tickCount = int(std::clamp(last - first + 1.0, 0.0, 1e9));
    }
    return ticks;
}

QString AxisTicks::labelFormat() const
{
    return QStringLiteral("%.%1f").arg(m_decimals);
}

int axisLabelDecimals(double step)
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    // The smallest d with step * 10^d whole, allowing for binary rounding.
    for (int d = 1; d < 15; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return d;
    }
    return 15;
}
