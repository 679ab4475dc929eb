#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

namespace store {

class Database;
class TableLayout;

// A PostgreSQL database named by an alias:
//   postgresql://user@host[:port]/database[?sslmode=require&connect_timeout=10]
// A host that is not this machine gets sslmode=verify-full unless the alias
// names another: the server's certificate is checked against the office's
// certificate authority (~/.postgresql/root.crt, or sslrootcert=...).
// Control characters anywhere in the alias are refused.
// The host may be a socket directory written with %2F for "/" or given as
// "?host=/path". A password is never taken from the alias: the server's
// password file (~/.pgpass or $PGPASSFILE) gives it, or the user is asked.
struct ServerAddress {
    QString host; // empty: the local socket
    int port = 0; // 0: the default
    QString user;
    QString database;
    QMap<QString, QString> options; // further connection options (sslmode ...)

    // True when `location` names a server rather than a directory.
    static bool isServer(const QString &location);
    // Throws Error with a Polish message for an address that cannot be used.
    static ServerAddress parse(const QString &location);

    // The socket directory, or a loopback name or address.
    bool isLocal() const;
    // The address as shown to the user (never with a password).
    QString display() const;
    // Connection string for the server's own tools (pg_dump, pg_restore).
    QString connectionString() const;
    // Key of the password remembered for this process.
    QString account() const;
};

// Asks for the password of a server account when the password file has none;
// nullopt when the user declines. Programs with windows install a dialog; the
// default asks on the terminal, and without one gives up.
using PasswordPrompt = std::function<std::optional<QString>(const QString &account)>;
void setPasswordPrompt(PasswordPrompt prompt);
std::optional<QString> askPassword(const QString &account);

// A password the user typed for an account in this process (kept in memory
// only), so that further connections and the server's tools need not ask again.
std::optional<QString> rememberedPassword(const QString &account);
void rememberPassword(const QString &account, const QString &password);

// Loads rows given in the server's COPY text format (one row a line, values
// separated by tabs) into `columns` (physical names, the row id among them
// perhaps) of `table`, inside the caller's transaction; `next` hands out the
// lines a chunk at a time and an empty chunk at the end. Then the row ids
// drawn from now on go above those loaded. Throws Error.
void copyTextRows(Database &db, const TableLayout &table, const QStringList &columns,
                  const std::function<QByteArray()> &next);

} // namespace store
