#pragma once

#include <QStringView>

// A row's date ("yyyy-MM-dd") and time ("HH:mm:ss") as seconds on one
// running scale (days since the Julian epoch times 86,400 plus the time of
// day), so that the difference of two rows is the seconds between them. Not
// a number when the date or time is not of that form. Read by hand: a
// million rows through QDateTime::fromString would cost seconds.
double rowSeconds(QStringView date, QStringView time);
