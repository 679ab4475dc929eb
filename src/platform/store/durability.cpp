/*
 * Decides whether a database location can keep what it commits. networkFolderProblem climbs from
 * the folder to its nearest existing ancestor and asks statfs for its file-system type.
 * networkFileSystemName maps that type to a name, and a non-empty name produces the message shown
 * to the user. For a server location, serverDurabilityGaps reads three PostgreSQL settings in one
 * query and lists those that are off, and serverDurabilityWarning turns that list into a message.
 * The functions share no state; only the server check needs an open Database.
 */
#include "durability.h"
#include "database.h"
#include "server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <sys/vfs.h>

namespace store {

// Any type not listed returns empty, so an unknown file system counts as local and the folder is
// allowed.
QString networkFileSystemName(qint64 statfsType)
{
    // The values of linux/magic.h; the kernel reports them the same on every
    // architecture once taken as unsigned 32 bits.
    switch (quint32(statfsType)) {
    case 0x6969u: return QStringLiteral("NFS");
    case 0x517Bu: return QStringLiteral("SMB");
    case 0xFF534D42u: return QStringLiteral("CIFS");
    case 0xFE534D42u: return QStringLiteral("SMB2");
    case 0x65735546u: return QStringLiteral("FUSE");
    case 0x5346414Fu:
    case 0x6B414653u: return QStringLiteral("AFS");
    case 0x00C36400u: return QStringLiteral("Ceph");
    case 0x73757245u: return QStringLiteral("Coda");
    case 0x564Cu: return QStringLiteral("NCP");
    case 0x01021997u: return QStringLiteral("9P");
    default: return QString();
    }
}

QString networkFolderProblem(const QString &directory)
{
    // A server address has no folder to test; its settings are checked by serverDurabilityGaps
    // instead.
    if (ServerAddress::isServer(directory))
        return QString();
    // A folder still to be made lies where its nearest existing parent lies.
    QString probe = QDir(directory).absolutePath();
    // Each pass moves one level up, so "/a/b/c" becomes "/a/b". At the root the path no longer
    // changes, which ends the loop with no message even if nothing along the way exists.
    while (!QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe)
            return QString();
        probe = up;
    }
    struct statfs fs {};
    // When statfs fails, no message is given and the folder is treated as local.
    if (::statfs(QFile::encodeName(probe).constData(), &fs) != 0)
        return QString();
    const QString name = networkFileSystemName(qint64(fs.f_type));
    if (name.isEmpty())
        return QString();
    return QStringLiteral("Katalog bazy danych %1 leży na dysku sieciowym (%2). Baza danych w pliku na dysku "
                          "sieciowym ulega uszkodzeniu, gdy pracuje na niej kilka stanowisk, dlatego programy "
                          "jej tam nie otwierają. Przenieś katalog na dysk tego komputera albo, dla kilku "
                          "stanowisk, umieść bazę na serwerze PostgreSQL (README, \"Several workstations\").")
        .arg(QDir::toNativeSeparators(directory), name);
}

QStringList serverDurabilityGaps(Database &db)
{
    // The embedded database has no server settings, so it has no gaps.
    if (!db.isServer())
        return {};
    QStringList gaps;
    // One round trip for the three; "local" commits still wait for the disk.
    QSqlQuery q = db.run(QStringLiteral("SELECT name, setting FROM pg_settings "
                                        "WHERE name IN ('fsync', 'synchronous_commit', 'full_page_writes') "
                                        "ORDER BY name"));
    // Only the value "off" counts. Because rows come ordered by name, two gaps read "fsync=off",
    // then "full_page_writes=off".
    while (q.next())
        if (q.value(1).toString() == QLatin1String("off"))
            gaps << q.value(0).toString() + QStringLiteral("=off");
    return gaps;
}

QString serverDurabilityWarning(Database &db)
{
    const QStringList gaps = serverDurabilityGaps(db);
    // An empty list means no warning, which covers the embedded database too.
    if (gaps.isEmpty())
        return QString();
    return QStringLiteral("Uwaga: serwer bazy danych ma wyłączone ustawienia, od których zależy trwałość "
                          "zapisanych danych (%1). Po awarii zasilania albo systemu serwera zmiany, które "
                          "programy zgłosiły jako zapisane, mogą zginąć. Administrator serwera powinien je "
                          "włączyć (README, \"Several workstations\").")
        .arg(gaps.join(QStringLiteral(", ")));
}

} // namespace store
