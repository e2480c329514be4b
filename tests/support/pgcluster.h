#pragma once

// A throw-away PostgreSQL cluster of the test's own, never the machine's:
// initdb and pg_ctl from Debian's packages run as a normal user (as "nobody"
// when the test runs as root, since initdb refuses root), and the server
// listens only on a Unix socket in a temporary folder. Logins need the
// password Password (the tests hand it over in PGPASSWORD). Stopped and
// removed at the end.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <pwd.h>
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

    // Makes the cluster and starts it; error() says what failed.
    PgCluster()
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
        }
        const QString pwfile = m_home + QStringLiteral("/pwfile");
        if (!run({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                  QStringLiteral("umask 077; printf %s \"$0\" > \"$1\""), QLatin1String(Password), pwfile}))
            return;
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), dataDir(), QStringLiteral("-U"),
                  QLatin1String(User), QStringLiteral("--pwfile=") + pwfile, QStringLiteral("-A"),
                  QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")}))
            return;
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append)) {
            m_error = QStringLiteral("cannot extend %1").arg(conf.fileName());
            return;
        }
        conf.write(QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\nport = %2\n"
                                  "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n")
                       .arg(m_home)
                       .arg(Port)
                       .toUtf8());
        conf.close();
        start();
    }

    ~PgCluster()
    {
        QSqlDatabase::removeDatabase(QStringLiteral("pgcluster-check"));
        if (m_running)
            stop();
    }

    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    bool running() const { return m_running; }
    QString error() const { return m_error; }
    QString socketDir() const { return m_home; }

    // The URL of the cluster's database "postgres" for the user given.
    QString url(const QString &user = QLatin1String(User)) const
    {
        return QStringLiteral("postgresql://") + user + QLatin1Char('@') +
               QString::fromUtf8(QUrl::toPercentEncoding(m_home)) + QLatin1Char(':') + QString::number(Port) +
               QStringLiteral("/postgres");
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
        QSqlDatabase::database(QStringLiteral("pgcluster-check"), false).close();
        const bool stopped =
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        m_running = !stopped;
        return stopped;
    }

    // A connection of the test itself, for looking at the tables.
    QSqlDatabase check() const
    {
        const QString name = QStringLiteral("pgcluster-check");
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!db.isOpen()) {
            db.setHostName(m_home);
            db.setPort(Port);
            db.setUserName(QLatin1String(User));
            db.setPassword(QLatin1String(Password));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
        }
        return db;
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
    QString dataDir() const { return m_home + QStringLiteral("/data"); }

    bool run(QStringList command)
    {
        if (!m_runAs.isEmpty())
            command =
                QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), m_runAs, QStringLiteral("--")} +
                command;
        QProcess p;
        p.setWorkingDirectory(m_home);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(command.takeFirst(), command);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error =
                command.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_bin;
    QString m_runAs;
    QString m_error;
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
