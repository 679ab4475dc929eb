/*
 * Saves a file all or nothing. The content goes into a new temporary file beside the target, which
 * is flushed to disk and then renamed over the target, so the name holds either the old file or
 * the whole new one. Any failure leaves the target as it was and reports a Polish message through
 * the optional error pointer.
 */
#include "platform/files/saved_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool standsAt(const QString &file)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a dangling link still counts as standing there.
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0;
}

bool writeFile(const QString &target, const std::function<bool(QFile &file, QString *error)> &write,
               QString *error)
{
    const QString shown = QDir::toNativeSeparators(target);
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo info(target);
    struct stat st {};
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // A file the clerk may not change stays refused, as it would be written in place.
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), W_OK) != 0)
        return fail(QStringLiteral("Nie można zapisać pliku %1: plik jest tylko do odczytu.").arg(shown));
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(QStringLiteral("Nie można zapisać pliku %1: to jest katalog.").arg(shown));

    // Beside the target, so that the rename never crosses file systems; made
    // anew (O_EXCL), so nothing planted there is written through.
    QTemporaryFile out(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    // The temporary file gets its mode from fchmod, so the owner and group permissions hold
    // whatever the umask is.
    if (!info.absoluteDir().exists() || !out.open()
        || ::fchmod(out.handle(), kSavedFileMode) != 0)
        return fail(QStringLiteral("Nie można utworzyć pliku %1.").arg(shown));
    QString why;
    if (!write(out, &why))
        return fail(why.isEmpty() ? QStringLiteral("Nie można zapisać pliku %1.").arg(shown) : why);
    // The data is forced to disk before the rename, so that a crash cannot leave the target's name
    // on a file whose content never arrived.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail(QStringLiteral("Nie można zapisać pliku %1.").arg(shown));
    const QByteArray from = QFile::encodeName(out.fileName());
    if (::rename(from.constData(), path.constData()) != 0)
        return fail(QStringLiteral("Nie można zapisać pliku %1.").arg(shown));
    // Auto-removal stays on for every earlier return, so a failed save deletes its temporary file.
    // It is turned off only once the rename has moved that file to the target.
    out.setAutoRemove(false);
    return true;
}

} // namespace files
