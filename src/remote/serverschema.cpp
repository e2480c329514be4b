/*
 * Gives the SQL that builds the central tables, either from nothing or from the layout of version
 * 1, plus the grants for a station's role. Each function returns plain statement text; the caller
 * runs the statements in list order. The index and the version table come from shared helpers, so
 * a created database and an upgraded one end with the same index and the same version row.
 */
#include "remote/serverschema.h"

namespace ServerSchema {

namespace {

// The run id that RemoteText::legacyRunId gives a run of version 1.
QString legacyRunId()
{
    return QStringLiteral("md5(station || '|' || (extract(epoch FROM run_start) * 1000)::bigint::text)::uuid");
}

QString readingsIndex()
{
    return QStringLiteral("CREATE INDEX readings_station_taken_at ON readings (station, taken_at)");
}

// Puts Version into the single row; createStatements runs it first, upgradeFrom1Statements runs it
// after all its layout changes.
QStringList versionTable()
{
    return {QStringLiteral("CREATE TABLE kelvora_schema (version integer NOT NULL)"),
            QStringLiteral("INSERT INTO kelvora_schema (version) VALUES (%1)").arg(Version)};
}

// Doubles each double quote and wraps the name in quotes, so a role name keeps its case and any
// character; my"role becomes "my""role".
QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QString celsiusExpression(const QString &value, const QString &unit)
{
    // %1 is the value and %2 the unit. Any unit other than 'F' passes through unchanged, and the
    // tables' CHECK allows only 'C' and 'F'. Example: 212 with unit 'F' gives (212 - 32) / 1.8 =
    // 100.
    return QStringLiteral("CASE %2 WHEN 'F' THEN (%1 - 32) / 1.8 ELSE %1 END").arg(value, unit);
}

QStringList createStatements()
{
    return versionTable() +
           QStringList{QStringLiteral("CREATE TABLE readings ("
                                      "station text NOT NULL, "
                                      "run_id uuid NOT NULL, "
                                      "run_start timestamptz NOT NULL, "
                                      "source text NOT NULL CHECK (source IN ('live', 'download')), "
                                      "recno bigint NOT NULL, "
                                      "taken_at timestamptz, "
                                      "value double precision NOT NULL, "
                                      "unit text NOT NULL CHECK (unit IN ('C', 'F')), "
                                      "celsius double precision GENERATED ALWAYS AS (%1) STORED, "
                                      "emissivity double precision NOT NULL, "
                                      "received_at timestamptz NOT NULL DEFAULT now(), "
                                      "PRIMARY KEY (station, run_id, recno))")
                           .arg(celsiusExpression()),
                       readingsIndex(),
                       QStringLiteral("CREATE TABLE alarms ("
                                      "station text NOT NULL, "
                                      "run_id uuid NOT NULL, "
                                      "run_start timestamptz NOT NULL, "
                                      "kind text NOT NULL CHECK (kind IN ('high', 'low')), "
                                      "limit_value double precision NOT NULL, "
                                      "unit text NOT NULL CHECK (unit IN ('C', 'F')), "
                                      "started_at timestamptz NOT NULL, "
                                      "ended_at timestamptz, "
                                      "readings integer NOT NULL, "
                                      "peak double precision NOT NULL, "
                                      "received_at timestamptz NOT NULL DEFAULT now(), "
                                      "PRIMARY KEY (station, run_id, kind, started_at))")};
}

QStringList upgradeFrom1Statements()
{
    QStringList out;
    for (const char *table : {"readings", "alarms"}) {
        const QString t = QLatin1String(table);
        // run_id is added as nullable, filled from legacyRunId, and only then made NOT NULL,
        // because existing rows have no value when the column is added. received_at gets the time
        // of the upgrade on existing rows through its default. %1_pkey is PostgreSQL's default
        // name for the old primary key.
        out << QStringLiteral("ALTER TABLE %1 ADD COLUMN run_id uuid").arg(t)
            << QStringLiteral("UPDATE %1 SET run_id = %2").arg(t, legacyRunId())
            << QStringLiteral("ALTER TABLE %1 ALTER COLUMN run_id SET NOT NULL").arg(t)
            << QStringLiteral("ALTER TABLE %1 ADD COLUMN received_at timestamptz NOT NULL DEFAULT now()").arg(t)
            << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %1_pkey").arg(t);
    }
    // These run after every table has its run_id, so the new keys can include it. The generated
    // celsius column is computed for rows already there.
    out << QStringLiteral("ALTER TABLE readings ALTER COLUMN taken_at DROP NOT NULL")
        << QStringLiteral("ALTER TABLE readings ADD COLUMN celsius double precision GENERATED ALWAYS AS (%1) "
                          "STORED")
               .arg(celsiusExpression())
        << QStringLiteral("ALTER TABLE readings ADD PRIMARY KEY (station, run_id, recno)") << readingsIndex()
        << QStringLiteral("ALTER TABLE alarms ALTER COLUMN ended_at DROP NOT NULL")
        << QStringLiteral("ALTER TABLE alarms ADD PRIMARY KEY (station, run_id, kind, started_at)");
    return out + versionTable();
}

QStringList stationGrants(const QString &role)
{
    // Every GRANT uses the quoted name, so the role is never read as SQL.
    const QString r = quotedIdentifier(role);
    // SELECT lets the station compare a second delivery with the row that
    // is there; UPDATE of the three columns lets it close an open alarm.
    return {QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(r),
            QStringLiteral("GRANT SELECT ON kelvora_schema TO %1").arg(r),
            QStringLiteral("GRANT SELECT, INSERT ON readings TO %1").arg(r),
            QStringLiteral("GRANT SELECT, INSERT, UPDATE (ended_at, readings, peak) ON alarms TO %1").arg(r)};
}

} // namespace ServerSchema
