#include "remote/databaseurl.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Longest URL accepted: anything longer is no server address.
constexpr int MaxUrlLength = 1024;
// Used by serverKey when neither the URL nor PGPORT gives a valid port.
constexpr int DefaultPort = 5432;
// How long one statement of a station may run, and wait for a lock: a
// locked table or a stuck server ends the statement, which is tried again
// later, instead of holding the station.
constexpr int StatementTimeoutMs = 10000;
constexpr int LockTimeoutMs = 2000;

QString decoded(const QString &part)
{
    // Parts are percent-decoded as UTF-8 bytes.
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString &part)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(part));
}

// The effective user's name from the password database, or USER when there is no entry; USERNAME
// on Windows. serverKey uses it as the default user and database.
QString loginName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
#endif
}

QString orEnvironment(const QString &value, const char *variable)
{
    return value.isEmpty() ? qEnvironmentVariable(variable) : value;
}

// One name for each spelling of a host: the loopback addresses are
// localhost, and a socket folder is its real path.
QString canonicalHost(QString host)
{
    // An empty host means the default: localhost on Windows, the socket folder elsewhere.
    if (host.isEmpty()) {
#ifdef Q_OS_WIN
        host = QStringLiteral("localhost");
#else
        host = QStringLiteral("/var/run/postgresql");
#endif
    }
    if (host.startsWith(QLatin1Char('/'))) {
        // canonicalFilePath resolves links and is empty when the path does not exist. In that case
        // cleanPath only normalises the text, turning "/tmp//pg/" into "/tmp/pg".
        const QString real = QFileInfo(host).canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(host) : real;
    }
    host = host.toLower();
    if (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
        host == QLatin1String("localhost") || host == QLatin1String("localhost."))
        return QStringLiteral("localhost");
    return host;
}

// "user@host:port/database" with the host in brackets when it is an IPv6
// address and percent-encoded when it is a socket folder.
QString authorityAndPath(const QString &user, const QString &host, int port, const QString &database)
{
    QString out;
    // The user is encoded so that an '@' inside it cannot end the user part.
    if (!user.isEmpty())
        out += encoded(user) + QLatin1Char('@');
    // A socket folder is encoded whole, so "/tmp" becomes "%2Ftmp" and its slashes are not read as
    // the path.
    if (host.startsWith(QLatin1Char('/')))
        out += encoded(host);
    else if (host.contains(QLatin1Char(':')))
        out += QLatin1Char('[') + host + QLatin1Char(']');
    else
        out += host;
    // A port of 0 means none was given, and it is left out.
    if (port != 0)
        out += QLatin1Char(':') + QString::number(port);
    if (!database.isEmpty())
        out += QLatin1Char('/') + encoded(database);
    return out;
}

// The user information of a URL holds a password when it has a ':' before
// its last '@'. Checked first, so that no later message quotes it.
bool holdsPassword(const QString &afterScheme)
{
    // The last '@' is used. For "u:x@h" the user part is "u:x", which holds a ':', so the result
    // is true. For "[fe80::1]/db?a=b@c" the part before the '@' begins with '[', so the result is
    // false.
    const int at = afterScheme.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString userInfo = afterScheme.left(at);
    return userInfo.contains(QLatin1Char(':')) && !userInfo.startsWith(QLatin1Char('['));
}

bool readPort(const QString &text, int *port)
{
    // *port is written even when the text is not a valid port, and the caller refuses in that
    // case.
    bool ok = false;
    *port = text.toInt(&ok);
    // Only 1 to 65535 is accepted: "0", "70000" and "" are all refused.
    return ok && *port >= 1 && *port <= 65535;
}

} // namespace

QString DatabaseUrl::text() const
{
    QString out = QStringLiteral("postgresql://") + authorityAndPath(user, host, port, database);
    QStringList query;
    // Only these four options are written, in this fixed order and only when set; connectTimeoutS
    // is not written.
    for (const auto &[key, value] : {std::pair{"sslmode", &sslmode}, std::pair{"sslrootcert", &sslrootcert},
                                     std::pair{"sslcert", &sslcert}, std::pair{"sslkey", &sslkey}})
        if (!value->isEmpty())
            query << QLatin1String(key) + QLatin1Char('=') + encoded(*value);
    if (!query.isEmpty())
        out += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return out;
}

QString DatabaseUrl::serverKey() const
{
    // The user from the URL, else PGUSER, else the login name.
    const QString login = orEnvironment(user, "PGUSER").isEmpty() ? loginName() : orEnvironment(user, "PGUSER");
    int serverPort = port;
    // Port 0 falls back to PGPORT when it holds a valid port, else to 5432.
    if (serverPort == 0 && !readPort(qEnvironmentVariable("PGPORT"), &serverPort))
        serverPort = DefaultPort;
    const QString name = orEnvironment(database, "PGDATABASE").isEmpty() ? login
                                                                           : orEnvironment(database, "PGDATABASE");
    return QStringLiteral("postgresql://") +
           authorityAndPath(login, canonicalHost(orEnvironment(host, "PGHOST")), serverPort, name);
}

QVector<QPair<QString, QString>> DatabaseUrl::connectionParameters() const
{
    QVector<QPair<QString, QString>> out;
    // Empty values are skipped, which leaves those settings to the client library's own defaults
    // and environment.
    const auto add = [&out](const char *key, const QString &value) {
        if (!value.isEmpty())
            out.append({QLatin1String(key), value});
    };
    add("host", host);
    add("port", port == 0 ? QString() : QString::number(port));
    add("user", user);
    add("dbname", database);
    add("sslmode", sslmode);
    add("sslrootcert", sslrootcert);
    add("sslcert", sslcert);
    add("sslkey", sslkey);
    // Always added, since connectTimeoutS is always a number; diagnose replaces this value with
    // its own shorter wait.
    add("connect_timeout", QString::number(connectTimeoutS));
    add("application_name", QStringLiteral("kelvora-cli"));
    // A peer that stops answering is noticed within about 15 s.
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("5"));
    add("keepalives_interval", QStringLiteral("2"));
    add("keepalives_count", QStringLiteral("3"));
    // The time, in milliseconds, that sent data may go unacknowledged before the connection is
    // dropped.
    add("tcp_user_timeout", QStringLiteral("15000"));
    // Server settings for the session: the statement and lock timeouts defined above, only
    // warnings and worse sent to the client, and standard string literals.
    add("options", QStringLiteral("-c statement_timeout=%1 -c lock_timeout=%2 -c client_min_messages=warning "
                                      "-c standard_conforming_strings=on")
                       .arg(StatementTimeoutMs)
                       .arg(LockTimeoutMs));
    return out;
}

std::optional<DatabaseUrl> DatabaseUrl::parse(const QString &url, QString *error)
{
    // error must not be null, since every refusal writes to it.
    const auto refuse = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    const QString expected = QStringLiteral("(expected postgresql://user@host:port/database)");
    // Length is checked first, and this message does not quote the URL.
    if (url.size() > MaxUrlLength)
        return refuse(QStringLiteral("the database URL is longer than %1 characters").arg(MaxUrlLength));
    static const QRegularExpression schemeForm(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch scheme = schemeForm.match(url);
    // Without a scheme the whole text is checked for a password, so the next refusal, which quotes
    // url, never receives one.
    const QString afterScheme = scheme.hasMatch() ? url.mid(scheme.capturedLength()) : url;
    if (holdsPassword(afterScheme))
        return refuse(QStringLiteral("the database URL must not hold a password: give it in PGPASSWORD or "
                                     "~/.pgpass"));
    if (!scheme.hasMatch())
        return refuse(QStringLiteral("not a database URL: '%1' %2").arg(url, expected));
    const QString name = scheme.captured(1).toLower();
    // The scheme is compared in lower case, and both names are accepted.
    if (name != QLatin1String("postgresql") && name != QLatin1String("postgres"))
        return refuse(QStringLiteral("unknown database URL scheme '%1' %2").arg(scheme.captured(1), expected));

    // user@host:port/database?query, each part optional; the host may be an
    // IPv6 address in brackets or a percent-encoded socket folder.
    static const QRegularExpression form(QStringLiteral("^(?:([^@/?#:]*)@)?"
                                                        "(\\[[0-9A-Fa-f:.]+\\]|[^:/?#@\\[\\]]*)"
                                                        "(?::([^/?#]*))?"
                                                        "(?:/([^?#]*))?"
                                                        "(?:\\?([^#]*))?$"));
    // For "op@[::1]:6543/plant?sslmode=require" this captures the user op, the host [::1], the
    // port 6543, the database plant and the query sslmode=require.
    const QRegularExpressionMatch m = form.match(afterScheme);
    if (!m.hasMatch())
        return refuse(QStringLiteral("malformed database URL '%1' %2").arg(url, expected));
    DatabaseUrl out;
    out.user = decoded(m.captured(1));
    out.host = decoded(m.captured(2));
    // The brackets around an IPv6 host are removed, so "[::1]" is stored as "::1".
    if (out.host.startsWith(QLatin1Char('[')))
        out.host = out.host.mid(1, out.host.size() - 2);
    // A captured port with text is checked. A ':' with nothing after it, as in "h:/db", is
    // captured with length 0 and refused next.
    if (m.capturedLength(3) > 0) {
        if (!readPort(m.captured(3), &out.port))
            return refuse(QStringLiteral("bad port '%1' in the database URL").arg(m.captured(3)));
    } else if (m.capturedStart(3) >= 0) {
        return refuse(QStringLiteral("empty port in the database URL"));
    }
    out.database = decoded(m.captured(4));
    // Checked after decoding, so an encoded slash such as "a%2Fb" is refused as well.
    if (out.database.contains(QLatin1Char('/')))
        return refuse(QStringLiteral("malformed database name '%1' in the database URL").arg(out.database));

    // Items are taken in order, so a key given twice keeps its last value.
    const QUrlQuery query(m.captured(5));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // A host in the query replaces the one in the authority, as given and without brackets
        // removed.
        if (key == QLatin1String("host")) {
            out.host = value;
        } else if (key == QLatin1String("port")) {
            if (!readPort(value, &out.port))
                return refuse(QStringLiteral("bad port '%1' in the database URL").arg(value));
        } else if (key == QLatin1String("sslmode")) {
            // Only these six lower-case modes are accepted.
            static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                           QStringLiteral("prefer"),    QStringLiteral("require"),
                                           QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
            if (!modes.contains(value))
                return refuse(QStringLiteral("bad sslmode '%1' in the database URL").arg(value));
            out.sslmode = value;
        } else if (key == QLatin1String("sslrootcert") || key == QLatin1String("sslcert") ||
                   key == QLatin1String("sslkey")) {
            if (value.isEmpty())
                return refuse(QStringLiteral("empty %1 in the database URL").arg(key));
            // Chooses which of the three file fields receives the value.
            QString &file = key == QLatin1String("sslrootcert") ? out.sslrootcert
                            : key == QLatin1String("sslcert")   ? out.sslcert
                                                                : out.sslkey;
            file = value;
        } else if (key == QLatin1String("connect_timeout")) {
            bool ok = false;
            // The timeout must be a whole number of seconds from 2 to 600.
            out.connectTimeoutS = value.toInt(&ok);
            if (!ok || out.connectTimeoutS < 2 || out.connectTimeoutS > 600)
                return refuse(QStringLiteral("bad connect_timeout '%1' in the database URL (2 to 600 seconds)")
                                  .arg(value));
        } else if (key == QLatin1String("password")) {
            // A password is refused in the query just as in the user part.
            return refuse(QStringLiteral("the database URL must not hold a password: give it in PGPASSWORD "
                                         "or ~/.pgpass"));
        } else {
            // Any other key is refused instead of being ignored.
            return refuse(QStringLiteral("unknown parameter '%1' in the database URL").arg(key));
        }
    }
    return out;
}
