/*
 * Summarizes one file's rows in a single pass. ReadingAccumulator folds each reading into the
 * count, extremes, running mean and summed squared deviations. AlarmLimits brings the Celsius
 * settings into the table's unit, and FileStatistics::of applies both over a half-open range of
 * rows.
 */
#include "analysis/logic/filestatistics.h"

#include "store/decimalformat.h"
#include "store/rowseconds.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ReadingAccumulator::add(double value)
{
    ++m_count;
    if (m_count == 1) {
        m_minimum = m_maximum = value;
    } else {
        m_minimum = std::min(m_minimum, value);
        m_maximum = std::max(m_maximum, value);
    }
    // before is measured against the old mean and multiplied by the distance from the new one.
    // Readings 10 then 14 give a mean of 12 and squared deviations of 4 × 2 = 8, so a deviation of
    // √8 ≈ 2.83.
    const double before = value - m_mean;
    m_mean += before / double(m_count);
    m_squaredDeviations += before * (value - m_mean);
}

double ReadingAccumulator::sampleStandardDeviation() const
{
    if (m_count < 2)
        return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(m_squaredDeviations / double(m_count - 1));
}

AlarmLimits AlarmLimits::fromSettings(double highCelsius, double lowCelsius, bool celsius)
{
    const auto inUnit = [celsius](double degreesCelsius) {
        return roundOneDecimal(celsius ? degreesCelsius : degreesCelsius * 1.8 + 32.0);
    };
    return {inUnit(highCelsius), inUnit(lowCelsius)};
}

FileStatistics FileStatistics::of(const MeasureRecord *first, const MeasureRecord *end,
                                  const AlarmLimits &limits)
{
    FileStatistics s;
    if (first == end)
        return s;
    const MeasureRecord &last = *(end - 1);
    s.firstDate = first->date;
    s.firstTime = first->time;
    s.lastDate = last.date;
    s.lastTime = last.time;
    s.durationSeconds = rowSeconds(last.date, last.time) - rowSeconds(first->date, first->time);
    for (const MeasureRecord *row = first; row != end; ++row) {
        const double x = row->meavalue;
        s.values.add(x);
        // Each comparison adds 1 or 0, and a reading exactly on a limit counts in neither.
        s.aboveHigh += x > limits.high;
        s.belowLow += x < limits.low;
    }
    return s;
}
