#pragma once

#include "analysis/logic/filestatistics.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the data view's statistics table: one line per file with its
// name and figures, under titles that carry the unit and the alarm limits.
// Temperatures show with one decimal ("0.0"), dates and times as stored.
namespace FileStatisticsText {

// The column titles, for a table in Celsius (celsius true) or Fahrenheit.
QStringList titles(bool celsius, const AlarmLimits &limits);

// One file's line: name, readings, first and last date and time, duration,
// minimum, maximum, average, standard deviation, readings above the high and
// below the low limit. A file without readings shows only its name and the
// counts; the deviation stays empty below two readings.
QStringList cells(const QString &fileName, const FileStatistics &figures);

// Seconds as hours, minutes and seconds ("0:05:00", "49:00:01"); empty when
// not a number or negative (rows not in time order).
QString duration(double seconds);

// Lines of cells as tab-separated text, each line ended by a line feed, as
// spreadsheets take it from the clipboard. Control characters within a
// cell (a tab or line break in a file name) become blanks.
QString tabSeparated(const QList<QStringList> &lines);

} // namespace FileStatisticsText
