#pragma once

#include <QString>
#include <QStringList>

// The tables of the central database: "readings" and "alarms", and
// "kelvora_schema" with the version of their layout. The database's owner
// makes them once (kelvora-cli database-setup); stations only insert, so
// that a station's role needs no right to create, change or drop anything.
//
// readings: one row per reading, keyed by (station, run_id, recno); a
// second delivery of the same reading is a no-op. taken_at is NULL for a
// downloaded record (the thermometer stores no time); celsius holds the
// value in degrees Celsius whatever unit it was measured in; received_at
// is when the row reached the server, so that readers can tell rows that
// came late from a backlog. alarms: one row per alarm log entry, keyed by
// (station, run_id, kind, started_at); ended_at is NULL while it is open.
namespace ServerSchema {

constexpr int Version = 2;

// The value in Celsius of a row with the columns value and unit.
QString celsiusExpression(const QString &value = QStringLiteral("value"),
                          const QString &unit = QStringLiteral("unit"));

// The statements that make the tables from nothing.
QStringList createStatements();
// The statements that turn the tables of version 1 (keyed by the run's
// start, before run ids) into this version, keeping every row: an old run
// gets the id RemoteText::legacyRunId gives it.
QStringList upgradeFrom1Statements();
// The GRANTs a station's role needs, as statements for role.
QStringList stationGrants(const QString &role);

} // namespace ServerSchema
