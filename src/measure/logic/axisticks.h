#pragma once

#include "measure/logic/axisnavigation.h"

#include <QString>

#include <functional>

// The ticks of a value axis that its labels fit: a tick at every multiple of
// a step from the series ... 0.1, 0.2, 0.5, 1, 2, 5, 10 ..., each labelled
// with the decimals that step needs. A chart gives each tick an equal share
// of the axis' length and elides a label that does not fit into its share
// ("..."), so the tick count is bounded by the shares the axis has room for.
//
// The step is the smallest one from minimumStep up whose ticks fit. A range
// too narrow for two ticks of minimumStep (zoomed far in) takes the finest
// smaller step whose ticks fit instead.
class AxisTicks {
public:
    // Pixels one label takes along the axis, with the space around it, when
    // it shows the given number of decimals.
    using LabelExtent = std::function<double(int decimals)>;

    // axisPixels is the axis' length on screen.
    static AxisTicks fit(AxisRange range, double axisPixels, const LabelExtent &labelExtent,
                         double minimumStep = 1.0);
    // The ticks of a given step.
    static AxisTicks withStep(AxisRange range, double step);

    double step() const { return m_step; }
    int decimals() const { return m_decimals; }
    // The multiples of the step that lie on the range, its ends included.
    int tickCount() const { return m_tickCount; }
    // The printf-style format of a label: "%.1f" for one decimal.
    QString labelFormat() const;

private:
    double m_step = 1.0;
    int m_decimals = 0;
    int m_tickCount = 0;
};

// Decimals a label needs to show multiples of step exactly (0 for steps of
// 1 and more).
int axisLabelDecimals(double step);
