/*
 * Turns alarm entries into CSV bytes and stores them beside a series file. alarmCsvBytes builds
 * the text, alarmsFilePath derives the file name from the series path, and writeAlarmsFile joins
 * the two through writeWholeFile.
 */
#include "output/logic/alarmcsv.h"

#include "store/decimalformat.h"
#include "store/wholefile.h"

#include <QDir>
#include <QFileInfo>

QByteArray alarmCsvBytes(const QVector<AlarmEntry> &entries)
{
    QByteArray out("limit,limit_value,unit,start,end,duration_s,readings,peak,state\n");
    for (const AlarmEntry &e : entries) {
        out +=
            QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\n")
                .arg(limitName(e.limit), formatOneDecimal(e.limitValue), e.unit,
                     e.start.toString(Qt::ISODate), e.isOpen() ? QString() : e.end.toString(Qt::ISODate),
                     QString::number(e.durationSeconds()), QString::number(e.readings),
                     formatOneDecimal(e.peak), e.isOpen() ? QStringLiteral("open") : QStringLiteral("closed"))
                .toUtf8();
    }
    return out;
}

QString alarmsFilePath(const QString &seriesPath)
{
    const QFileInfo series(seriesPath);
    // completeBaseName drops only the last suffix, so "a.b.klg" becomes "a.b"; a name without a
    // suffix is kept whole.
    const QString name = series.suffix().isEmpty() ? series.fileName() : series.completeBaseName();
    return series.dir().filePath(name + QStringLiteral(".alarms.csv"));
}

void writeAlarmsFile(const QString &seriesPath, const QVector<AlarmEntry> &entries)
{
    writeWholeFile(alarmsFilePath(seriesPath), alarmCsvBytes(entries));
}
