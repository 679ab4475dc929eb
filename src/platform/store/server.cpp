/*
 * Parses PostgreSQL aliases into a ServerAddress and renders one back as a display text, a libpq
 * connection string and an account key. It also keeps the process's password handling. parse
 * refuses control characters, passwords, unknown options and values that could break the
 * connection string, and it adds sslmode=verify-full for a host that is not local. account() gives
 * the key under which rememberPassword stores a typed password in a locked in-memory map, and
 * rememberedPassword reads it back. askPassword uses an installed prompt when there is one and the
 * terminal otherwise.
 */
#include "server.h"

#include "database.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace store {

namespace {

QString decoded(const QString &part)
{
    // Percent-decodes a piece of the alias as UTF-8; for example, my%20db gives "my db", while
    // text without escapes passes unchanged.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8()));
}

// A value in a libpq connection string: quoted, with ' and \ escaped.
QString quotedValue(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash added
    // before a quote would itself be doubled. Example: a'b gives 'a\'b'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Every read and write of the password map below holds this lock.
QMutex passwordsLock;
QHash<QString, QString> &passwords()
{
    // A function-local static is built on first use and lives for the process, so typed passwords
    // stay in memory only.
    static QHash<QString, QString> map;
    return map;
}

std::optional<QString> terminalPassword(const QString &account)
{
    // Without a terminal on standard input nobody can answer, so nullopt is returned before any
    // prompt is printed.
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    std::fprintf(stderr, "Hasło dla %s: ", account.toLocal8Bit().constData());
    std::fflush(stderr);
    termios old{};
    // Echo is turned off, and later restored, only when the terminal settings could be read;
    // otherwise the password is still read but shown as typed.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios noEcho = old;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    char buf[512];
    const bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
    // Echo is restored before anything else, also when reading failed at the end of input.
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The user's Enter was not echoed, so a newline is written to keep later output on its own
    // line.
    std::fputc('\n', stderr);
    if (!got)
        return std::nullopt;
    // fgets keeps the line ending, so trailing \n and \r are stripped and a line typed with CRLF
    // gives the bare password. A line longer than the buffer is cut at 511 bytes.
    QString line = QString::fromLocal8Bit(buf);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

PasswordPrompt &installedPrompt()
{
    // Empty until setPasswordPrompt installs one; askPassword tests it for that.
    static PasswordPrompt prompt;
    return prompt;
}

} // namespace

bool ServerAddress::isServer(const QString &location)
{
    const QString t = location.trimmed();
    // Only the scheme is checked, in either letter case, after trimming; everything else is left
    // to parse.
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerAddress ServerAddress::parse(const QString &location)
{
    const QString text = location.trimmed();
    // A tab or line break would end a value in the driver's connection string
    // and start an option of its own; such an alias is refused, decoded or not.
    const auto hasControl = [](const QString &t) {
        return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    const auto bad = [&](const QString &why) {
        QString shown = text;
        shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        return Error(QStringLiteral("Błędny adres serwera bazy danych \"%1\": %2").arg(shown, why));
    };
    if (!isServer(text))
        throw bad(QStringLiteral("adres musi zaczynać się od postgresql://"));
    // The alias is checked both raw and after percent-decoding, so %0A is refused just as a real
    // line break is.
    if (hasControl(text) || hasControl(decoded(text)))
        throw bad(QStringLiteral("adres zawiera znaki sterujące"));
    // Everything after :// is kept. The query is split off first so that a '/' or '@' inside it
    // cannot be taken for the path or the user.
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    ServerAddress a;
    QString query;
    const int q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    const int slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash >= 0 ? rest.left(slash) : rest;
    a.database = slash >= 0 ? decoded(rest.mid(slash + 1)) : QString();
    // The last '@' separates the user from the host. A ':' in the user part means a password was
    // written.
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString user = authority.left(at);
        // A password in the alias would sit in a file or a process list for
        // anyone to read: refused, not ignored, so that nobody thinks it used.
        if (user.contains(QLatin1Char(':')))
            throw bad(QStringLiteral("hasło nie może być częścią adresu; zapisz je w pliku haseł serwera (~/.pgpass)"));
        a.user = decoded(user);
        authority = authority.mid(at + 1);
    }
    // host[:port], the host perhaps "[ipv6]".
    QString hostPart = authority;
    QString portPart;
    // A bracketed IPv6 host keeps its colons, and only text after ']' may hold a port; for
    // example, [::1]:5433 gives host ::1 and port 5433.
    if (hostPart.startsWith(QLatin1Char('['))) {
        const int close = hostPart.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw bad(QStringLiteral("niedomknięty adres IPv6"));
        portPart = hostPart.mid(close + 1);
        hostPart = hostPart.mid(1, close - 1);
        if (!portPart.isEmpty() && !portPart.startsWith(QLatin1Char(':')))
            throw bad(QStringLiteral("błędny port"));
        portPart = portPart.mid(1);
    } else {
        // Otherwise the last ':' starts the port; for example, db.local:5432 gives host db.local
        // and port 5432.
        const int colon = hostPart.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            portPart = hostPart.mid(colon + 1);
            hostPart.truncate(colon);
        }
    }
    a.host = decoded(hostPart);
    // An empty port part leaves port at 0, the default; anything else must be a whole number from
    // 1 to 65535.
    if (!portPart.isEmpty()) {
        bool ok = false;
        a.port = portPart.toInt(&ok);
        if (!ok || a.port <= 0 || a.port > 65535)
            throw bad(QStringLiteral("błędny port"));
    }
    // Query options may override the host, port, user and database taken from the path, and a
    // later pair overrides an earlier one.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // Keys are matched in lower case after decoding; a key without '=' gets a null value.
        const QString key = decoded(eq >= 0 ? pair.left(eq) : pair).trimmed().toLower();
        const QString value = eq >= 0 ? decoded(pair.mid(eq + 1)) : QString();
        if (key == QLatin1String("password") || key == QLatin1String("passfile"))
            throw bad(QStringLiteral("hasło nie może być częścią adresu; zapisz je w pliku haseł serwera (~/.pgpass)"));
        static const QStringList allowed{QStringLiteral("sslmode"), QStringLiteral("sslrootcert"),
                                         QStringLiteral("sslcert"), QStringLiteral("sslkey"),
                                         QStringLiteral("connect_timeout"), QStringLiteral("application_name")};
        if (key == QLatin1String("host"))
            a.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            a.port = value.toInt(&ok);
            if (!ok || a.port <= 0 || a.port > 65535)
                throw bad(QStringLiteral("błędny port"));
        } else if (key == QLatin1String("user"))
            a.user = value;
        else if (key == QLatin1String("dbname"))
            a.database = value;
        else if (allowed.contains(key))
            a.options.insert(key, value);
        else
            throw bad(QStringLiteral("nieznana opcja \"%1\"").arg(key));
        // Values go to the driver separated by spaces; one with a space or a
        // quote could add options of its own.
        if (value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char('\'')) || value.contains(QLatin1Char(';')))
            throw bad(QStringLiteral("niedozwolony znak w opcji \"%1\"").arg(key));
    }
    // A database name is required, whether it comes from the path or from dbname.
    if (a.database.isEmpty())
        throw bad(QStringLiteral("brak nazwy bazy danych"));
    // Over the network the server proves who it is with a certificate signed
    // by the office's authority; on this machine there is nobody in between.
    if (!a.options.contains(QStringLiteral("sslmode")) && !a.isLocal())
        a.options.insert(QStringLiteral("sslmode"), QStringLiteral("verify-full"));
    return a;
}

bool ServerAddress::isLocal() const
{
    static const QStringList loopback{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    // An empty host means the default local socket, so it counts as local.
    if (host.isEmpty())
        return true;
    // The library reads "a,b" as a list of hosts tried in turn: local only
    // when every one of them is.
    const QStringList hosts = host.split(QLatin1Char(','));
    return std::all_of(hosts.cbegin(), hosts.cend(), [](const QString &h) {
        // Hosts starting with '/' or '@' count as local, as do the loopback names in any letter
        // case. Example: "localhost,db.example" is not local, because the second host fails.
        return h.startsWith(QLatin1Char('/')) || h.startsWith(QLatin1Char('@')) || loopback.contains(h.toLower());
    });
}

QString ServerAddress::display() const
{
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        s += user + QLatin1Char('@');
    // A socket directory is percent-encoded so that its slashes do not read as the path; for
    // example, /var/run/postgresql becomes %2Fvar%2Frun%2Fpostgresql.
    s += host.startsWith(QLatin1Char('/')) ? QString::fromUtf8(QUrl::toPercentEncoding(host)) : host;
    if (port > 0)
        s += QLatin1Char(':') + QString::number(port);
    return s + QLatin1Char('/') + database;
}

QString ServerAddress::connectionString() const
{
    QStringList parts;
    // Host and user are written only when set; the port is written unquoted since it is a number.
    // dbname is always written, and every option follows it.
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + quotedValue(host);
    if (port > 0)
        parts << QStringLiteral("port=%1").arg(port);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + quotedValue(user);
    parts << QStringLiteral("dbname=") + quotedValue(database);
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + quotedValue(it.value());
    return parts.join(QLatin1Char(' '));
}

QString ServerAddress::account() const
{
    // All four parts go into the key, so two addresses share a remembered password only when user,
    // host, port and database all match. An empty user or host leaves its place empty.
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

void setPasswordPrompt(PasswordPrompt prompt) { installedPrompt() = std::move(prompt); }

std::optional<QString> askPassword(const QString &account)
{
    // An installed prompt takes over completely; the terminal is used only when none is set.
    if (installedPrompt())
        return installedPrompt()(account);
    return terminalPassword(account);
}

std::optional<QString> rememberedPassword(const QString &account)
{
    QMutexLocker lock(&passwordsLock);
    auto it = passwords().constFind(account);
    if (it == passwords().cend())
        return std::nullopt;
    return *it;
}

void rememberPassword(const QString &account, const QString &password)
{
    QMutexLocker lock(&passwordsLock);
    passwords().insert(account, password);
}

} // namespace store
