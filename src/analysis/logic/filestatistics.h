#pragma once

#include "store/measurerecord.h"

#include <QString>

// Mean, spread and extremes of a stream of readings in one pass (Welford's
// method): each reading moves the mean by its share of the difference, so a
// million readings far from zero keep their spread, where summing squares
// would cancel it away.
class ReadingAccumulator {
public:
    void add(double value);

    qint64 count() const { return m_count; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double mean() const { return m_mean; }
    // The sample standard deviation (divided by count - 1), the spread of
    // the process the readings were taken from; not a number below two
    // readings.
    double sampleStandardDeviation() const;

private:
    qint64 m_count = 0;
    double m_mean = 0.0;
    double m_squaredDeviations = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
};

// The high and low alarm limits in the unit of a table's values.
struct AlarmLimits {
    double high = 0.0;
    double low = 0.0;

    // The limits of the settings, held in degrees Celsius, in the unit of a
    // table (celsius true: Celsius) and rounded to one decimal as the
    // table's values are, so that a reading on a limit stays on it through a
    // change of unit.
    static AlarmLimits fromSettings(double highCelsius, double lowCelsius, bool celsius);
};

// The figures of one loaded file, over its rows in file order.
struct FileStatistics {
    QString firstDate; // of the first row, as stored
    QString firstTime;
    QString lastDate; // of the last row
    QString lastTime;
    // Seconds from the first row's date and time to the last's; not a
    // number when either is not of the form yyyy-MM-dd and HH:mm:ss.
    double durationSeconds = 0.0;
    // The number of readings, their extremes, average and sample standard
    // deviation; all but the count meaningful from one reading on (the
    // deviation from two).
    ReadingAccumulator values;
    qint64 aboveHigh = 0; // readings strictly above the high limit
    qint64 belowLow = 0;  // readings strictly below the low limit

    // The figures of the rows [first, end).
    static FileStatistics of(const MeasureRecord *first, const MeasureRecord *end, const AlarmLimits &limits);
};
