/*
 * Runs one load with no window for "--start": it reads the options, gets the database password,
 * opens the data module, runs the loader and reports the counts on standard error. The password
 * comes from the first line of a file that only its owner can read, or else from standard input,
 * with echo off when that is a terminal. The exit code is 2 for bad options or no password, 1 when
 * the data module cannot open or the load fails, and 0 on success. The password goes into the
 * fixed login prompt and the local copy is then wiped.
 */
#include "batch.h"

#include "datamodule.h"
#include "external.h"
#include "load.h"
#include "prompter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace loader {

using store::Error;

namespace {

QString usage()
{
    return QStringLiteral("Użycie: Rivlo [--start [--password-file PLIK]]\n"
                          "  --start               jedno ładowanie bez okna; komunikaty na standardowe wyjście błędów\n"
                          "  --password-file PLIK  hasło do bazy KW_RIVOVO02_ODBC w pierwszym wierszu pliku,\n"
                          "                        który może czytać tylko jego właściciel;\n"
                          "                        bez tej opcji hasło jest czytane ze standardowego wejścia");
}

// Takes its argument by value so it can zero that copy after converting it. It cuts at the first
// '\n' and drops a trailing '\r': "abc\r\nxyz" gives "abc".
QString firstLine(QByteArray bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString line = QString::fromLocal8Bit(bytes);
    bytes.fill('\0');
    return line;
}

// The prompt goes to stderr and echo is off while typing. Echo is restored afterwards, and a
// newline is printed because the user's Enter was not shown. A lone "\n" counts as input and gives
// an empty password; end of input before any character throws.
QString readPasswordInput(std::FILE *input)
{
    const int fd = fileno(input);
    const bool terminal = isatty(fd);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "Hasło użytkownika %s do bazy %s: ",
                     QString::fromUtf16(kOdbcUser).toLocal8Bit().constData(),
                     QString::fromUtf16(kDataSource).toLocal8Bit().constData());
        std::fflush(stderr);
        tcgetattr(fd, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray bytes;
    bool any = false;
    for (int c; (c = std::fgetc(input)) != EOF;) {
        any = true;
        if (c == '\n')
            break;
        bytes.append(char(c));
    }
    if (terminal) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!any)
        throw Error(QStringLiteral("Nie podano hasła do bazy danych %1 na standardowym wejściu.")
                        .arg(QString::fromUtf16(kDataSource)));
    return firstLine(bytes);
}

} // namespace

bool wantsBatch(const QStringList &arguments)
{
    // Skips arguments[0], the program name.
    return arguments.mid(1).contains(QStringLiteral("--start"));
}

QString readPasswordFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal path from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw Error(QStringLiteral("Nie można otworzyć pliku hasła %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The file that was opened is the one checked.
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        throw Error(QStringLiteral("Nie można sprawdzić pliku hasła %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        throw Error(QStringLiteral("Plik hasła %1 nie jest zwykłym plikiem.").arg(path));
    // Any group or other read bit rejects the file: 0640 is refused, 0600 is accepted. Closer
    // closes the descriptor on every path, including the throws.
    if (st.st_mode & (S_IRGRP | S_IROTH))
        throw Error(QStringLiteral("Plik hasła %1 mogą czytać inni użytkownicy, więc hasło nie zostało użyte. "
                                   "Pozwól na odczyt tylko właścicielowi: chmod 600 %1")
                        .arg(path));
    QByteArray bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // An interrupted read is retried, not reported. The stack buffer is zeroed once
            // everything is read.
            if (errno == EINTR)
                continue;
            throw Error(QStringLiteral("Nie można odczytać pliku hasła %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    std::memset(buf, 0, sizeof buf);
    return firstLine(bytes);
}

int runBatch(const QStringList &arguments, std::FILE *input)
{
    prompt::StderrPrompter out;
    QString passwordFile;
    bool havePasswordFile = false;
    // A "--password-file" with no following value falls through to the unknown-option error. When
    // the option is given twice, the later value wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--start"))
            continue;
        if (a == QLatin1String("--password-file") && i + 1 < arguments.size()) {
            passwordFile = arguments[++i];
            havePasswordFile = true;
        } else if (a.startsWith(QLatin1String("--password-file="))) {
            passwordFile = a.mid(int(std::strlen("--password-file=")));
            havePasswordFile = true;
        } else {
            out.error(QStringLiteral("Nieznana opcja: %1").arg(a), {});
            out.error(usage(), {});
            return 2;
        }
    }
    // "--password-file=" with nothing after it arrives here as an empty path.
    if (havePasswordFile && passwordFile.isEmpty()) {
        out.error(QStringLiteral("Nie podano nazwy pliku hasła."), {});
        return 2;
    }

    QString password;
    try {
        password = havePasswordFile ? readPasswordFile(passwordFile) : readPasswordInput(input);
    } catch (const Error &e) {
        out.error(e.message(), {});
        return 2;
    }
    // The login prompt receives the password before the local copy is wiped.
    FixedLoginPrompt login(Credentials{QString::fromUtf16(kOdbcUser), password});
    wipe(password);

    std::unique_ptr<TDM> dm;
    try {
        dm = TDM::openAlias();
    } catch (const Error &e) {
        out.error(e.message(), {});
        return 1;
    }
    OdbcSource source(login);
    Loader loader(*dm, source);
    const bool ok = loader.start(out);
    if (ok) {
        const LoadResult &r = loader.result();
        QStringList parts;
        if (r.receivablesLoaded)
            parts << QStringLiteral("należności: %1 (pominięte bez numeru kontrahenta: %2)")
                         .arg(r.receivablesStored)
                         .arg(r.receivablesSkipped);
        if (r.contractorsLoaded)
            parts << QStringLiteral("kontrahenci: %1").arg(r.contractorsStored);
        // Only the enabled kinds appear in the message. When neither kind loaded, the message says
        // both are switched off in the options.
        out.information(parts.isEmpty() ? QStringLiteral("Nie załadowano danych: oba rodzaje danych są wyłączone w opcjach.")
                                        : QStringLiteral("Załadowano %1.").arg(parts.join(QStringLiteral(", "))),
                        {});
    }
    return ok ? 0 : 1;
}

} // namespace loader
