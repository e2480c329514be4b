#include "remote/databaseurl.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Longest URL accepted: anything longer is no server address.
constexpr int MaxUrlLength = 1024;

QString decoded(const QString &part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

} // namespace

QString DatabaseUrl::text() const
{
    QString out = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        out += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    if (host.startsWith(QLatin1Char('/')))
        out += QString::fromUtf8(QUrl::toPercentEncoding(host));
    else if (host.contains(QLatin1Char(':')))
        out += QLatin1Char('[') + host + QLatin1Char(']');
    else
        out += host;
    if (port != 0)
        out += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        out += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(database));
    if (!sslmode.isEmpty())
        out += QStringLiteral("?sslmode=") + sslmode;
    return out;
}

std::optional<DatabaseUrl> DatabaseUrl::parse(const QString &url, QString *error)
{
    const auto refuse = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    if (url.size() > MaxUrlLength)
        return refuse(QStringLiteral("the database URL is longer than %1 characters").arg(MaxUrlLength));
    static const QRegularExpression schemeForm(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch scheme = schemeForm.match(url);
    if (!scheme.hasMatch())
        return refuse(
            QStringLiteral("not a database URL: '%1' (expected postgresql://user@host:port/database)")
                .arg(url));
    const QString name = scheme.captured(1).toLower();
    if (name != QLatin1String("postgresql") && name != QLatin1String("postgres"))
        return refuse(QStringLiteral("unknown database URL scheme '%1' (expected postgresql://)")
                          .arg(scheme.captured(1)));

    // user@host:port/database?query, each part optional; the host may be an
    // IPv6 address in brackets or a percent-encoded socket folder.
    static const QRegularExpression form(QStringLiteral("^(?:([^@/?#:]*)(:[^@/?#]*)?@)?"
                                                        "(\\[[0-9A-Fa-f:.]+\\]|[^:/?#@\\[\\]]*)"
                                                        "(?::([^/?#]*))?"
                                                        "(?:/([^?#]*))?"
                                                        "(?:\\?([^#]*))?$"));
    const QRegularExpressionMatch m = form.match(url.mid(scheme.capturedLength()));
    if (!m.hasMatch())
        return refuse(QStringLiteral("malformed database URL '%1'").arg(url));
    if (m.capturedLength(2) > 0)
        return refuse(QStringLiteral("the database URL must not hold a password: give it in PGPASSWORD or "
                                     "~/.pgpass"));
    DatabaseUrl out;
    out.user = decoded(m.captured(1));
    out.host = decoded(m.captured(3));
    if (out.host.startsWith(QLatin1Char('[')))
        out.host = out.host.mid(1, out.host.size() - 2);
    if (m.capturedLength(4) > 0) {
        bool ok = false;
        out.port = m.captured(4).toInt(&ok);
        if (!ok || out.port < 1 || out.port > 65535)
            return refuse(QStringLiteral("bad port '%1' in the database URL").arg(m.captured(4)));
    } else if (m.capturedStart(4) >= 0) {
        return refuse(QStringLiteral("empty port in the database URL"));
    }
    out.database = decoded(m.captured(5));
    if (out.database.contains(QLatin1Char('/')))
        return refuse(QStringLiteral("malformed database name '%1' in the database URL").arg(out.database));

    const QUrlQuery query(m.captured(6));
    for (const auto &[key, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
        const QString &value = rawValue;
        if (key == QLatin1String("host")) {
            out.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            out.port = value.toInt(&ok);
            if (!ok || out.port < 1 || out.port > 65535)
                return refuse(QStringLiteral("bad port '%1' in the database URL").arg(value));
        } else if (key == QLatin1String("sslmode")) {
            static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                           QStringLiteral("prefer"),    QStringLiteral("require"),
                                           QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
            if (!modes.contains(value))
                return refuse(QStringLiteral("bad sslmode '%1' in the database URL").arg(value));
            out.sslmode = value;
        } else if (key == QLatin1String("connect_timeout")) {
            bool ok = false;
            out.connectTimeoutS = value.toInt(&ok);
            if (!ok || out.connectTimeoutS < 1 || out.connectTimeoutS > 600)
                return refuse(QStringLiteral("bad connect_timeout '%1' in the database URL").arg(value));
        } else if (key == QLatin1String("password")) {
            return refuse(QStringLiteral("the database URL must not hold a password: give it in PGPASSWORD "
                                         "or ~/.pgpass"));
        } else {
            return refuse(QStringLiteral("unknown parameter '%1' in the database URL").arg(key));
        }
    }
    return out;
}
