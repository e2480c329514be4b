/*
 * Converts remote records to and from the text forms that the queue and the server share, and
 * derives the legacy run id.
 */
#include "remote/remoterecords.h"

#include <QCryptographicHash>

namespace RemoteText {

QString moment(const QDateTime &at)
{
    if (!at.isValid())
        return QStringLiteral(""); // empty, never null: a queue's column holds no NULL
    // The zzz form always writes three digits of milliseconds, and the value is shifted to UTC
    // first.
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QDateTime momentFrom(const QString &text)
{
    // Empty or malformed text gives an invalid QDateTime.
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : QDateTime();
}

QString source(RemoteReading::Source source)
{
    // Every value other than Live is written as download.
    return source == RemoteReading::Source::Live ? QStringLiteral("live") : QStringLiteral("download");
}

std::optional<RemoteReading::Source> sourceFrom(const QString &text)
{
    // Only the exact lower-case words are taken; any other text gives nullopt.
    if (text == QLatin1String("live"))
        return RemoteReading::Source::Live;
    if (text == QLatin1String("download"))
        return RemoteReading::Source::Download;
    return std::nullopt;
}

QString kind(RemoteAlarm::Kind kind)
{
    return kind == RemoteAlarm::Kind::High ? QStringLiteral("high") : QStringLiteral("low");
}

std::optional<RemoteAlarm::Kind> kindFrom(const QString &text)
{
    if (text == QLatin1String("high"))
        return RemoteAlarm::Kind::High;
    if (text == QLatin1String("low"))
        return RemoteAlarm::Kind::Low;
    return std::nullopt;
}

QUuid legacyRunId(const QString &station, const QDateTime &runStart)
{
    const QByteArray text = (station + QLatin1Char('|') + QString::number(runStart.toMSecsSinceEpoch())).toUtf8();
    // The MD5 digest is 16 bytes, exactly what fromRfc4122 reads in order.
    return QUuid::fromRfc4122(QCryptographicHash::hash(text, QCryptographicHash::Md5));
}

} // namespace RemoteText
