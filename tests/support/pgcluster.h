#pragma once

// A throw-away PostgreSQL cluster of the test's own, never the machine's:
// initdb and pg_ctl from Debian's packages run as a normal user (as "nobody"
// when the test runs as root, since initdb refuses root), and the server
// listens only on a Unix socket in a temporary folder. Logins need the
// password Password (the tests hand it over in PGPASSWORD). Stopped and
// removed at the end.
//
// Options add what some tests need beyond that:
// - tls: the server also listens on TCP at 127.0.0.1, on a free port, and
//   takes only TLS there. Its certificate is signed by a throw-away CA made
//   for this cluster (caCertPath()) and names DNS:localhost only, so that
//   "localhost" passes sslmode=verify-full and "127.0.0.1", although the same
//   server, is the wrong name for it.
// - messagesLocale: the server's lc_messages, e.g. "de_DE.UTF-8", for error
//   texts in another language. When the machine lacks that locale it is built
//   with localedef into the cluster's folder and handed to the server by
//   LOCPATH.
// - durable: fsync, synchronous_commit and full_page_writes stay on, as on a
//   real server, for benchmarks; otherwise they are off for speed.

#include "remote/serverschema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <locale.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

class PgCluster {
public:
    static constexpr const char *User = "kelvora";
    static constexpr const char *Password = "station-secret";
    static constexpr int Port = 5433;

    // Where initdb and pg_ctl are; empty when PostgreSQL is not installed.
    static QString binDir()
    {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
            const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
            if (QFile::exists(bin + QStringLiteral("/initdb")) &&
                QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    struct Options {
        bool tls = false;
        QString messagesLocale;
        bool durable = false;
    };

    // Makes the cluster and starts it; error() says what failed.
    PgCluster() : PgCluster(Options()) {}

    explicit PgCluster(const Options &options) : m_tls(options.tls)
    {
        m_bin = binDir();
        m_home = m_dir.filePath(QStringLiteral("pg"));
        if (m_bin.isEmpty() || !QDir().mkpath(m_home)) {
            m_error = QStringLiteral("no PostgreSQL binaries");
            return;
        }
        // The server's user must reach its folder.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        if (::geteuid() == 0) {
            const passwd *nobody = ::getpwnam("nobody");
            if (!nobody ||
                ::chown(QFile::encodeName(m_home).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand %1 to nobody").arg(m_home);
                return;
            }
            m_runAs = QStringLiteral("nobody");
            m_uid = nobody->pw_uid;
            m_gid = nobody->pw_gid;
        }
        if (!options.messagesLocale.isEmpty() && !provideLocale(options.messagesLocale))
            return;
        const QString pwfile = m_home + QStringLiteral("/pwfile");
        if (!run({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("umask 077; printf %s \"$0\" > \"$1\""), QLatin1String(Password), pwfile}))
            return;
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), dataDir(), QStringLiteral("-U"),
                  QLatin1String(User), QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"),
                  QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
            return;
        if (m_tls && !makeCertificates())
            return;
        QString settings =
            QStringLiteral("listen_addresses = '%1'\nunix_socket_directories = '%2'\nport = %3\n")
                .arg(m_tls ? QStringLiteral("127.0.0.1") : QString(), m_home)
                .arg(Port);
        if (!options.durable)
            settings += QStringLiteral("fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n");
        if (m_tls)
            settings +=
                QStringLiteral("ssl = on\nssl_cert_file = '%1'\nssl_key_file = '%2'\n")
                    .arg(tlsDir() + QStringLiteral("/server.crt"), tlsDir() + QStringLiteral("/server.key"));
        if (!options.messagesLocale.isEmpty())
            settings += QStringLiteral("lc_messages = '%1'\n").arg(options.messagesLocale);
        if (!appendSettings(settings))
            return;
        if (m_tls) {
            // The socket for the test's own connection, and TCP for TLS only:
            // a client that does not use TLS is turned away.
            QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
            if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                hba.write("local all all scram-sha-256\nhostssl all all 127.0.0.1/32 scram-sha-256\n") < 0) {
                m_error = QStringLiteral("cannot write %1").arg(hba.fileName());
                return;
            }
            hba.close();
            // The port is free when picked but may be taken before the
            // server binds it; then another one is tried.
            for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
                m_port = freeTcpPort();
                if (m_port == 0) {
                    m_error = QStringLiteral("no free TCP port on 127.0.0.1");
                    return;
                }
                if (!appendSettings(QStringLiteral("port = %1\n").arg(m_port)))
                    return;
                if (start())
                    m_error.clear();
            }
            return;
        }
        start();
    }

    ~PgCluster()
    {
        QSqlDatabase::removeDatabase(checkName());
        if (m_running)
            stop();
    }

    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    bool running() const { return m_running; }
    QString error() const { return m_error; }
    QString socketDir() const { return m_home; }
    // The port number in the socket's name: Port, or with tls the TCP port.
    int port() const { return m_port; }

    // The URL of the cluster's database "postgres" for the user given.
    QString url(const QString &user = QLatin1String(User)) const
    {
        return QStringLiteral("postgresql://") + user + QLatin1Char('@') +
               QString::fromUtf8(QUrl::toPercentEncoding(m_home)) + QLatin1Char(':') +
               QString::number(m_port) + QStringLiteral("/postgres");
    }

    // With tls: the CA certificate the server's certificate is signed by,
    // and the server's TCP port (0 without tls).
    QString caCertPath() const { return m_tls ? tlsDir() + QStringLiteral("/ca.crt") : QString(); }
    int tcpPort() const { return m_tls ? m_port : 0; }

    // The URL of the database "postgres" over TCP, with host the name the
    // client uses for 127.0.0.1 ("localhost" matches the certificate,
    // "127.0.0.1" does not) and query e.g. "sslmode=verify-full&sslrootcert=...".
    QString tcpUrl(const QString &host, const QString &user = QLatin1String(User),
                   const QString &query = QString()) const
    {
        QString out = QStringLiteral("postgresql://") + user + QLatin1Char('@') + host + QLatin1Char(':') +
                      QString::number(tcpPort()) + QStringLiteral("/postgres");
        if (!query.isEmpty())
            out += QLatin1Char('?') + query;
        return out;
    }

    bool start()
    {
        m_running =
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
                 m_home + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")});
        return m_running;
    }

    bool stop()
    {
        QSqlDatabase::database(checkName(), false).close();
        const bool stopped =
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = !stopped;
        return stopped;
    }

    // A connection of the test itself, for looking at the tables.
    QSqlDatabase check() const
    {
        const QString name = checkName();
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isOpen()) {
            db.setHostName(m_home);
            db.setPort(m_port);
            db.setUserName(QLatin1String(User));
            db.setPassword(QLatin1String(Password));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
        }
        return db;
    }

    // Runs a statement as the superuser, e.g. to make roles and grants.
    bool exec(const QString &sql, QString *error = nullptr) const
    {
        QSqlQuery q(check());
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    }

    // The central database's tables as database-setup makes them, anew and
    // empty; error() says why not.
    bool resetStationTables()
    {
        QString why;
        const QStringList statements =
            QStringList{QStringLiteral("DROP TABLE IF EXISTS readings, alarms, kelvora_schema")} +
            ServerSchema::createStatements();
        for (const QString &statement : statements)
            if (!exec(statement, &why)) {
                m_error = statement + QStringLiteral(": ") + why;
                return false;
            }
        return true;
    }

    // The rows of a query, each row its columns as text.
    QList<QStringList> rows(const QString &sql) const
    {
        QSqlQuery q(check());
        QList<QStringList> out;
        if (!q.exec(sql)) {
            out.append({QStringLiteral("query failed: ") + q.lastError().text()});
            return out;
        }
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out.append(row);
        }
        return out;
    }

private:
    // One connection of the test's own per cluster: a test may run two.
    QString checkName() const { return QStringLiteral("pgcluster-check-%1").arg(quintptr(this)); }

    QString dataDir() const { return m_home + QStringLiteral("/data"); }
    QString tlsDir() const { return m_home + QStringLiteral("/tls"); }

    // Runs a command as the server's user.
    bool run(QStringList command)
    {
        if (!m_runAs.isEmpty())
            command =
                QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), m_runAs, QStringLiteral("--")} +
                command;
        return runHere(command);
    }

    // Runs a command as the test's own user.
    bool runHere(QStringList command)
    {
        QProcess p;
        p.setWorkingDirectory(m_home);
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (!m_environment.isEmpty())
            p.setProcessEnvironment(m_environment);
        p.start(command.takeFirst(), command);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error =
                command.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

    bool appendSettings(const QString &settings)
    {
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append) || conf.write(settings.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot extend %1").arg(conf.fileName());
            return false;
        }
        return true;
    }

    // A TCP port on 127.0.0.1 that nobody listens on just now, 0 if none.
    static int freeTcpPort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    // A CA and a server certificate for "localhost" signed by it; the key
    // and certificate the server reads belong to its user, the key with no
    // access for others, else the server refuses it.
    bool makeCertificates()
    {
        const QString dir = tlsDir();
        if (!QDir().mkpath(dir)) {
            m_error = QStringLiteral("cannot make %1").arg(dir);
            return false;
        }
        QFile extensions(dir + QStringLiteral("/server.ext"));
        if (!extensions.open(QIODevice::WriteOnly) ||
            extensions.write("basicConstraints = CA:FALSE\n"
                             "keyUsage = critical, digitalSignature\n"
                             "extendedKeyUsage = serverAuth\n"
                             "subjectAltName = DNS:localhost\n") < 0) {
            m_error = QStringLiteral("cannot write %1").arg(extensions.fileName());
            return false;
        }
        extensions.close();
        const QString openssl = QStringLiteral("openssl");
        const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        if (!runHere(QStringList{openssl, QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                     QStringList{
                         QStringLiteral("-keyout"), dir + QStringLiteral("/ca.key"), QStringLiteral("-out"),
                         dir + QStringLiteral("/ca.crt"), QStringLiteral("-days"), QStringLiteral("30"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Kelvora test CA"),
                         QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                         QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
            return false;
        if (!runHere(QStringList{openssl, QStringLiteral("req"), QStringLiteral("-new")} + newKey +
                     QStringList{QStringLiteral("-keyout"), dir + QStringLiteral("/server.key"),
                                 QStringLiteral("-out"), dir + QStringLiteral("/server.csr"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}))
            return false;
        if (!runHere({openssl, QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      dir + QStringLiteral("/server.csr"), QStringLiteral("-CA"),
                      dir + QStringLiteral("/ca.crt"), QStringLiteral("-CAkey"),
                      dir + QStringLiteral("/ca.key"), QStringLiteral("-set_serial"), QStringLiteral("2"),
                      QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"),
                      extensions.fileName(), QStringLiteral("-out"), dir + QStringLiteral("/server.crt")}))
            return false;
        for (const char *name : {"server.key", "server.crt"}) {
            const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(name));
            if ((!m_runAs.isEmpty() && ::chown(path.constData(), m_uid, m_gid) != 0) ||
                ::chmod(path.constData(), 0600) != 0) {
                m_error =
                    QStringLiteral("cannot hand %1 to the server's user").arg(QString::fromLocal8Bit(path));
                return false;
            }
        }
        return true;
    }

    // Makes the locale name (language_TERRITORY.charset[@modifier]) usable
    // by the server: the machine's own when it has it, else built here.
    bool provideLocale(const QString &name)
    {
        // runuser and pg_ctl pass the environment on to the server. LANGUAGE
        // would take precedence over lc_messages in the message lookup.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.remove(QStringLiteral("LANGUAGE"));
        if (locale_t installed = ::newlocale(LC_MESSAGES_MASK, name.toLocal8Bit().constData(), locale_t(0))) {
            ::freelocale(installed);
            return true;
        }
        QString base = name;
        QString modifier;
        if (const int at = base.indexOf(QLatin1Char('@')); at >= 0) {
            modifier = base.mid(at);
            base.truncate(at);
        }
        QString charmap = QStringLiteral("UTF-8");
        if (const int dot = base.indexOf(QLatin1Char('.')); dot >= 0) {
            charmap = base.mid(dot + 1);
            base.truncate(dot);
        }
        const QString locales = m_dir.filePath(QStringLiteral("locale"));
        if (!QDir().mkpath(locales)) {
            m_error = QStringLiteral("cannot make %1").arg(locales);
            return false;
        }
        if (!runHere({QStringLiteral("localedef"), QStringLiteral("-i"), base + modifier,
                      QStringLiteral("-f"), charmap, locales + QLatin1Char('/') + name}))
            return false;
        m_environment.insert(QStringLiteral("LOCPATH"), locales);
        return true;
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_bin;
    QString m_runAs;
    QString m_error;
    QProcessEnvironment m_environment;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_port = Port;
    bool m_tls = false;
    bool m_running = false;
};

// Skips the test when PostgreSQL is not installed here; CI installs it, so
// that there the tests always run.
#define REQUIRE_PG_CLUSTER(cluster)                                                                          \
    do {                                                                                                     \
        if (PgCluster::binDir().isEmpty())                                                                   \
            QSKIP("PostgreSQL's initdb and pg_ctl are not installed (apt-get install postgresql)");          \
        QVERIFY2((cluster).ok(), qPrintable((cluster).error()));                                             \
    } while (false)
