/*
 * Decides at start whether the last run ended without its own close, by whether a marker file
 * exists in the folder. markRunning() creates the marker and markClosed() removes it. recover()
 * writes the cached rows and the alarm log to a new file, turning a KelvoraError into a Failed
 * result instead of letting it through.
 */
#include "store/runrecovery.h"

#include "common/kelvoraerror.h"
#include "output/logic/alarmcsv.h"
#include "store/alarmtable.h"
#include "store/logfilewriter.h"
#include "store/measuretable.h"

#include <QDir>
#include <QFile>

RunRecovery::RunRecovery(const QString &folder) : m_folder(folder)
{
}

QString RunRecovery::fileName(const QDateTime &now)
{
    // Hyphens separate the time's parts, since file names on Windows cannot hold colons.
    return QStringLiteral("Recovered %1.klg").arg(now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

RunRecovery::Result RunRecovery::recover(MeasureTable &meaData, const AlarmTable &alarms,
                                         const QDateTime &now) const
{
    // No marker, or no rows to save, gives the default result, Outcome::Nothing.
    if (!QFile::exists(markerPath()) || meaData.isEmpty())
        return {};
    const QString path = QDir(m_folder).absoluteFilePath(fileName(now));
    try {
        writeLogFile(path, meaData, LogValueText::OneDecimal);
        writeAlarmsFile(path, alarms.entries());
    } catch (const KelvoraError &e) {
        // The path is reported even on failure, so the message can name the file that could not be
        // written.
        return {Outcome::Failed, path, e.text()};
    }
    return {Outcome::Written, path, QString()};
}

void RunRecovery::markRunning() const
{
    // Opening for writing creates an empty marker; the file is closed when the temporary QFile is
    // destroyed.
    QFile(markerPath()).open(QIODevice::WriteOnly);
}

void RunRecovery::markClosed() const
{
    // The result of the removal is ignored, so a missing marker does not count as a failure.
    QFile::remove(markerPath());
}

QString RunRecovery::markerPath() const
{
    return QDir(m_folder).absoluteFilePath(QString::fromLatin1(MarkerFileName));
}
