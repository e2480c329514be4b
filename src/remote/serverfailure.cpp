/*
 * Classifies server errors by SQLSTATE and gives text for the operator. kindOf looks only at the
 * first two characters of a five-character state. fromSqlState and fromError build a failure with
 * that kind and whitespace-collapsed text. describe and whatToDo turn the failure into messages.
 */
#include "remote/serverfailure.h"

#include <QSqlError>

ServerFailure::Kind ServerFailure::kindOf(const QString &sqlState)
{
    // Empty or malformed states, such as those built with no SQLSTATE, count as outages.
    if (sqlState.size() != 5)
        return Kind::Outage;
    const QString cls = sqlState.left(2);
    // The match is exact and case-sensitive: for example, 42P01 has class 42 and so is a Refusal.
    for (const char *content : {"22", "23", "44"})
        if (cls == QLatin1String(content))
            return Kind::Content;
    for (const char *refusal : {"28", "42", "3D", "3F", "0A", "0L", "0P"})
        if (cls == QLatin1String(refusal))
            return Kind::Refusal;
    // 08 connection, 53 resources, 57 operator intervention (a shutdown, a
    // cancelled or timed-out statement), 40 rollback, 55 a lock not
    // available, 58 and XX the server's own trouble, and what else may pass.
    return Kind::Outage;
}

ServerFailure ServerFailure::fromSqlState(const QString &sqlState, const QString &text)
{
    ServerFailure f;
    f.kind = kindOf(sqlState);
    f.sqlState = sqlState;
    // Collapses line breaks and runs of spaces, so a server message fits on one line.
    f.text = text.simplified();
    return f;
}

ServerFailure ServerFailure::fromError(const QSqlError &error)
{
    // The server's own words are preferred, and the driver's text is used only when those words
    // are empty.
    const QString words = error.databaseText().trimmed();
    return fromSqlState(error.nativeErrorCode(), words.isEmpty() ? error.text() : words);
}

QString ServerFailure::describe() const
{
    if (sqlState.isEmpty())
        return text;
    return QStringLiteral("SQLSTATE %1: %2").arg(sqlState, text);
}

QString ServerFailure::whatToDo() const
{
    // The order matters: set advice, then TLS, then the exact states 42501 and 42P01 before the
    // general class 42; checking class 42 first would hide those two.
    if (!advice.isEmpty())
        return advice;
    if (tls)
        return QStringLiteral("check the server's certificate, the sslrootcert file and that the host in "
                              "the URL is the name in the certificate");
    const QString cls = sqlState.left(2);
    if (cls == QLatin1String("28"))
        return QStringLiteral("check the user in the URL and the password in ~/.pgpass or PGPASSWORD, and "
                              "the server's pg_hba.conf");
    if (cls == QLatin1String("3D"))
        return QStringLiteral("check the database name in the URL");
    if (sqlState == QLatin1String("42501"))
        return QStringLiteral("grant the station's role the rights that 'kelvora-cli database-setup' prints");
    if (sqlState == QLatin1String("42P01"))
        return QStringLiteral("the tables are missing: run database-setup first ('kelvora-cli database-setup "
                              "--database URL', as the database's owner)");
    if (cls == QLatin1String("42") || cls == QLatin1String("3F"))
        return QStringLiteral("the tables are not as this station writes them: have the database's owner run "
                              "'kelvora-cli database-setup --database URL'");
    // Reached only for Content failures whose state matched none of the checks above.
    if (kind == Kind::Content)
        return QStringLiteral("the rows the server refuses are kept apart: 'kelvora-cli flush --list-rejected' "
                              "lists them");
    // Outages, and refusals without specific advice, fall through to this.
    return QStringLiteral("ask the database's administrator");
}
