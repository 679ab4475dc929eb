#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace store {

// A PostgreSQL database named by an alias:
//   postgresql://user@host[:port]/database[?sslmode=require&connect_timeout=10]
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

} // namespace store
