/*
 * Starts other programs from a command-line string without a shell. The string is split into
 * arguments, the first one is resolved to a runnable file, and that file is started detached, with
 * the outcome given as a StartCode. The search tries every candidate name in each directory before
 * moving on. It remembers a match that exists but cannot run, which turns "not found" into
 * BadFormat. Two test hooks, kept in function-local statics, replace the first search directory or
 * the whole start.
 */
#include "launcher.h"

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace launcher {

namespace {

QString &programDirectoryOverride()
{
    static QString dir;
    return dir;
}

QString programDirectory()
{
    const QString &overridden = programDirectoryOverride();
    if (!overridden.isEmpty())
        return overridden;
    // Without an application object there is no program directory. The empty string returned is
    // skipped by search.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return {};
}

// The names a program may carry here: as given, then without ".exe" (or with
// it, for a name given without).
QStringList candidateNames(const QString &name)
{
    static const QString exe = QStringLiteral(".exe");
    // "Upgrade.exe" gives {"Upgrade.exe", "Upgrade"} and "Upgrade" gives {"Upgrade",
    // "Upgrade.exe"}. The test ignores case, so "Upgrade.EXE" is also chopped.
    if (name.endsWith(exe, Qt::CaseInsensitive))
        return {name, name.chopped(exe.size())};
    return {name, name + exe};
}

bool hasProgramHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Four bytes are enough to see a "#!" script line or the ELF magic number.
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head == "\x7f" "ELF";
}

enum class Probe { Missing, Runnable, NotRunnable };

Probe probe(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Probe::Missing;
    // execve refuses files that are neither binaries nor scripts; tell it early.
    if (info.isFile() && info.isExecutable() && hasProgramHeader(path))
        return Probe::Runnable;
    return Probe::NotRunnable;
}

struct Found
{
    QString path;
    bool sawNotRunnable = false;
};

// Looks for the first runnable candidate in the given directories.
Found search(const QStringList &directories, const QStringList &names)
{
    Found found;
    for (const QString &dir : directories) {
        if (dir.isEmpty())
            continue;
        for (const QString &name : names) {
            const QString path = QDir(dir).absoluteFilePath(name);
            switch (probe(path)) {
            // The first runnable match ends the search. The order is the directory order, then the
            // order of the names.
            case Probe::Runnable:
                found.path = path;
                return found;
            case Probe::NotRunnable:
                // A match that cannot run does not stop the search, because a later directory may
                // still hold a runnable one.
                found.sawNotRunnable = true;
                break;
            case Probe::Missing:
                break;
            }
        }
    }
    return found;
}

} // namespace

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList parts;
    QString current;
    bool inQuotes = false;
    bool hasPart = false;
    // Example: "\"My Tool.exe\" \"a b\"" gives ["My Tool.exe", "a b"], and "\"say \"\"hi\"\"\""
    // gives [say "hi"].
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (c == u'"') {
            // A doubled quote is literal only inside quotes. Outside them, "" just opens and
            // closes, which still marks an empty argument through hasPart.
            if (inQuotes && i + 1 < commandLine.size() && commandLine.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            hasPart = true;
        } else if (!inQuotes && c.isSpace()) {
            if (hasPart)
                parts << current;
            current.clear();
            hasPart = false;
        } else {
            current += c;
            hasPart = true;
        }
    }
    if (hasPart)
        parts << current;
    return parts;
}

static std::function<int(const QString &)> &starterOverride()
{
    static std::function<int(const QString &)> f;
    return f;
}

void setStarterForTests(std::function<int(const QString &)> starter)
{
    starterOverride() = std::move(starter);
}

int startProgram(const QString &commandLine)
{
    if (starterOverride())
        return starterOverride()(commandLine);
    QStringList arguments = splitCommandLine(commandLine);
    // An empty line, or a first argument written as "", has no program to look for.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return FileNotFound;
    QString name = arguments.takeFirst();
    // Backslashes become slashes, so a Windows-style path such as "tools\\Upgrade.exe" is searched
    // in its directory.
    name.replace(u'\\', u'/');

    Found found;
    const QFileInfo named(name);
    // A name with a directory part is looked for only in that directory, resolved against the
    // current directory, and never on PATH.
    if (name.contains(u'/')) {
        const QDir dir = named.absoluteDir();
        if (!dir.exists())
            return PathNotFound;
        found = search({dir.absolutePath()}, candidateNames(named.fileName()));
    } else {
        QStringList directories{programDirectory()};
        directories += qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
        found = search(directories, candidateNames(name));
    }
    if (found.path.isEmpty())
        return found.sawNotRunnable ? BadFormat : FileNotFound;

    // errno is cleared first so that a value left by an earlier call is not read as the cause. A
    // failure that sets none falls through to OtherFailure.
    errno = 0;
    if (QProcess::startDetached(found.path, arguments))
        return Started;
    const int error = errno;
    if (error == ENOMEM || error == EAGAIN)
        return OutOfResources;
    if (error == ENOEXEC || error == EACCES)
        return BadFormat;
    return OtherFailure;
}

QString startErrorText(int code, const QString &suffix)
{
    switch (code) {
    case OutOfResources:
        return QStringLiteral("BRAK PAMIĘCI");
    case FileNotFound:
        return QStringLiteral("NIE ZNALEZIONO PLIKU") + suffix;
    case PathNotFound:
        return QStringLiteral("NIE ZNALEZIONO ŚCIEŻKI") + suffix;
    case BadFormat:
        return QStringLiteral("ZŁY FORMAT");
    default:
        // Codes of 32 or more mean the program started, so there is no text. Any other code, such
        // as OtherFailure (31), is an unknown error.
        return code >= 32 ? QString() : QStringLiteral("NIEZNANY BŁĄD");
    }
}

void setProgramDirectoryForTests(const QString &directory)
{
    programDirectoryOverride() = directory;
}

} // namespace launcher
