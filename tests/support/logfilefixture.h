#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A log file as the measurement window saves it: one record line per value,
// a second apart from 2024-05-01 10:00:00.
inline QByteArray logFile(const QList<double> &values, const QString &unit = QStringLiteral("C"))
{
    QByteArray out = "@Quellmarkon KLG File\r\nTotal:" + QByteArray::number(values.size()) + "\r\n";
    for (int i = 0; i < values.size(); ++i)
        out += QStringLiteral("2024-05-01,10:%1:%2,%3,0.95,%4\r\n")
                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(QString::number(values.at(i), 'f', 1), -6)
                   .arg(unit)
                   .toLatin1();
    return out;
}
