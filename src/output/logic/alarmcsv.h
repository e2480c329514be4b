#pragma once

#include "store/alarmentry.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The alarm log of a saved run as a CSV file beside its log file: a header
// line "limit,limit_value,unit,start,end,duration_s,readings,peak,state" and
// one line per entry, lines ended by "\n". Times are ISO 8601 local times
// (2026-12-11T10:00:05); an open entry has no end and the state "open".
QByteArray alarmCsvBytes(const QVector<AlarmEntry> &entries);

// NAME.alarms.csv beside the series file NAME.EXT (NAME when it has no
// extension): "run1.klg" gives "run1.alarms.csv".
QString alarmsFilePath(const QString &seriesPath);

// Writes the entries to the alarms file beside the series file, replacing
// it atomically as the log file is; a header alone when there are none, so
// that no older file of that name is left to tell of another run. Throws
// KelvoraError naming the file when it cannot be written.
void writeAlarmsFile(const QString &seriesPath, const QVector<AlarmEntry> &entries);
