/*
 * Backs up and restores the program's database, which is either an SQLite file in a directory or a
 * server database named by a location string. Each backup is written under a ".part" name and
 * renamed once whole; older backups in the backups folder are then pruned down to keep. Local
 * copies come from VACUUM INTO, and server copies from pg_dump. A restore checks the backup, saves
 * the current state as a fresh backup, and puts the data back in one transaction. It then runs the
 * schema upgrade.
 */
#include "backup.h"

#include "upgrade.h"

#include "platform/store/database.h"
#include "platform/store/schemasync.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using namespace store;

namespace tools {

namespace {

// A server database is backed up in the server's own custom format.
QString extensionFor(const QString &location)
{
    // Gives "dump" for a server location and "sqlite" for a directory; the pruning glob and the
    // name pattern are both built from it.
    return ServerAddress::isServer(location) ? QStringLiteral("dump") : QStringLiteral("sqlite");
}

QRegularExpression backupNamePattern(const QString &extension)
{
    // Group 1 is the stamp of eight date digits and six time digits, and group 2 is the optional
    // sequence number. The $ anchor keeps ".part" files and other names out.
    return QRegularExpression(QStringLiteral("^ordax-(\\d{8}-\\d{6})(?:-(\\d+))?\\.%1$").arg(extension));
}

QString connectionName(const char *what)
{
    // One counter serves all callers and is atomic, so concurrent callers never share a connection
    // name; the first call gets 0.
    static QAtomicInt seq;
    return QStringLiteral("Sejfo-%1-%2").arg(QLatin1String(what)).arg(seq.fetchAndAddRelaxed(1));
}

QString freeBackupName(const QDir &dir, const QString &extension)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("ordax-%1.%2").arg(stamp, extension);
    // Backups made in the same second get -2, -3 and so on. pruneBackups counts the unnumbered one
    // as 1, so their order survives.
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("ordax-%1-%2.%3").arg(stamp).arg(n).arg(extension);
    return dir.filePath(name);
}

// ---- the server's own tools

QString serverTool(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        // Debian keeps them per server version; the newest reads every older one.
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Versions are sorted by number, not text, so 16 comes before 9; directories whose names
        // are not numbers sort last, as 0.
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
            if (QFileInfo(candidate).isExecutable()) {
                found = candidate;
                break;
            }
        }
    }
    if (found.isEmpty())
        throw Error(QStringLiteral("Nie znaleziono programu %1 (pakiet postgresql-client).").arg(name));
    return found;
}

// Runs pg_dump or pg_restore on the database of `server`; returns its output.
// A password typed in this program reaches the tool through a password file
// of its own that only the user can read, never through its command line.
QString runServerTool(const ServerAddress &server, const QString &tool, const QStringList &arguments,
                      const QString &failureText)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The temporary directory, and the password file in it, is removed when this function returns.
    QTemporaryDir secrets;
    if (const auto password = rememberedPassword(server.account())) {
        if (!secrets.isValid())
            throw Error(QStringLiteral("%1: nie można utworzyć pliku tymczasowego.").arg(failureText));
        const QString file = secrets.filePath(QStringLiteral("pgpass"));
        // Backslashes are doubled before colons are escaped, so the escapes added for colons are
        // not doubled again: a:b\c becomes a\:b\\c.
        QString escaped = *password;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char(':'), QLatin1String("\\:"));
        createDataFile(file);
        QFile f(file);
        // Read and write rights for the owner only are set before the password is written. The
        // line written matches any host, port, database and user.
        if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner) || !f.open(QIODevice::WriteOnly)
            || f.write((QStringLiteral("*:*:*:*:") + escaped + QLatin1Char('\n')).toUtf8()) < 0)
            throw Error(QStringLiteral("%1: nie można zapisać pliku tymczasowego.").arg(failureText));
        f.close();
        env.insert(QStringLiteral("PGPASSFILE"), file);
    }
    // Never wait for a password on a terminal nobody watches.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    // --no-password and standard input from the null device make the tool fail rather than wait
    // for a typed password.
    p.start(serverTool(tool), QStringList{QStringLiteral("--no-password"),
                                          QStringLiteral("--dbname=") + server.connectionString()}
                                  + arguments);
    // The tool gets up to 30 seconds to start; the run itself has no time limit.
    if (!p.waitForStarted(30000))
        throw Error(QStringLiteral("%1: nie można uruchomić programu %2.").arg(failureText, tool));
    p.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // A failure reports the tool's standard error, or just the tool's name when it wrote none.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("%1: %2").arg(failureText, errors.isEmpty() ? tool : errors));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Writes a dump of the server database, without pruning older ones.
QString writeServerBackup(const QString &location)
{
    const ServerAddress server = ServerAddress::parse(location);
    {
        // Connecting first asks for the password once, and says plainly when
        // the server cannot be reached.
        Database db(connectionName("backup"), location, false);
    }
    const QString folder = backupDirectory(location);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć katalogu kopii: %1").arg(folder));
    const QString file = freeBackupName(QDir(folder), extensionFor(location));
    const QString partial = file + QStringLiteral(".part");
    // Removes a partial file left by an earlier failed attempt.
    QFile::remove(partial);
    try {
        createDataFile(partial);
        // pg_dump reads one snapshot: the programs go on working meanwhile.
        runServerTool(server, QStringLiteral("pg_dump"),
                      {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                       QStringLiteral("--no-privileges"), QStringLiteral("--file=") + partial},
                      QStringLiteral("Nie udało się zapisać kopii bazy danych"));
    } catch (const Error &) {
        QFile::remove(partial);
        // The error is rethrown unchanged, because runServerTool's message already names the
        // failure.
        throw;
    }
    // The file is renamed only after pg_dump succeeds, so the finished name, which pruning and
    // restore look for, never holds an incomplete dump.
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(file));
    }
    return file;
}

// Writes the copy, without pruning older ones.
QString writeBackup(const QString &directory)
{
    if (ServerAddress::isServer(directory))
        return writeServerBackup(directory);
    // The database is opened before the folder is made, so one that cannot be opened leaves no
    // backups folder behind. The connection stays open for VACUUM INTO.
    Database db(connectionName("backup"), directory, false);
    const QString folder = backupDirectory(directory);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć katalogu kopii: %1").arg(folder));
    const QString file = freeBackupName(QDir(folder), extensionFor(directory));
    // Written under a name that no pruning or restore takes for a backup, and
    // renamed once complete.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        // Made empty first so that the copy never has wider permissions.
        createDataFile(partial);
        // VACUUM INTO reads one snapshot, so writers in other programs neither
        // wait for the copy nor tear it.
        db.run(QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), partial}});
    } catch (const Error &e) {
        QFile::remove(partial);
        // Wraps the store's message in this function's own failure text.
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(e.message()));
    }
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(file));
    }
    return file;
}

void pruneBackups(const QString &folder, const QString &extension, int keep)
{
    const QRegularExpression pattern = backupNamePattern(extension);
    struct Found {
        QString stamp;
        int seq;
        QString name;
    };
    QList<Found> found;
    // The glob narrows the listing, and the pattern then drops any name not shaped like those
    // freeBackupName makes.
    const QStringList names = QDir(folder).entryList({QStringLiteral("ordax-*.") + extension}, QDir::Files);
    for (const QString &name : names) {
        const auto m = pattern.match(name);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), name});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        // Stamps are fixed-width digits, so text order is time order; equal stamps are ordered by
        // sequence number.
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.seq < b.seq;
    });
    // Removes the oldest until keep remain. With five backups and keep 3, indices 0 and 1 go; a
    // keep at or above the count removes nothing.
    for (qsizetype i = 0; i + keep < found.size(); ++i)
        QFile::remove(QDir(folder).filePath(found[i].name));
}

// Opens the file read-only on a connection of its own and checks that it is a
// whole database of ours. Throws Error.
void checkBackupFile(const QString &file)
{
    const QString bad = QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych").arg(file);
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("Nie znaleziono pliku kopii: %1").arg(file));
    const QString name = connectionName("check");
    QString problem;
    {
        // A separate read-only connection is used, so the check neither touches the program's
        // other connections nor writes to the backup.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(file);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const QString unreadable = QStringLiteral("nie jest to plik bazy danych albo jest on uszkodzony");
        if (!check.open()) {
            problem = unreadable;
        } else {
            QSqlQuery q(check);
            // The first row of integrity_check is "ok" only for a sound file; a param table marks
            // the file as this program's database.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                problem = unreadable;
            else if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("plik jest uszkodzony");
            else if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'param'")) || !q.next())
                problem = QStringLiteral("brak tabeli param");
        }
        check.close();
    }
    // The inner scope has ended, so no QSqlDatabase or QSqlQuery on the connection remains when it
    // is removed. The error is thrown only after this cleanup.
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw Error(QStringLiteral("%1: %2.").arg(bad, problem));
}

QStringList columnsOf(Database &db, const QString &schema, const QString &table)
{
    QStringList cols;
    // The schema goes in as plain text, with callers passing main or bak, while the table name is
    // quoted. Names come from column 1 and are lowercased so the two schemas compare without
    // regard to case.
    QSqlQuery q = db.run(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, TableLayout::quote(table)));
    while (q.next())
        cols << q.value(1).toString().toLower();
    return cols;
}

QStringList tablesOf(Database &db, const QString &schema)
{
    QStringList names;
    // The escaped underscore in LIKE otherwise matches any character; escaping it means only
    // SQLite's own sqlite_ tables are left out.
    QSqlQuery q = db.run(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
                             .arg(schema));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

int backupKeepSetting()
{
    bool ok = false;
    // An unset value, one that is not a number, zero or a negative number gives 10; "3" gives 3.
    const int keep = qEnvironmentVariableIntValue("ORDAX_BACKUP_KEEP", &ok);
    return ok && keep > 0 ? keep : 10;
}

QString backupDirectory(const QString &directory)
{
    // A server's backups go to ORDAX_BACKUP_DIR when it is set, else under the home directory; a
    // local database keeps its backups in its own backups subdirectory.
    if (ServerAddress::isServer(directory)) {
        const QString over = qEnvironmentVariable("ORDAX_BACKUP_DIR");
        return over.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/ordax/backups") : over;
    }
    return QDir(directory).filePath(QStringLiteral("backups"));
}

QString backupDatabase(const QString &directory, int keep)
{
    const QString file = writeBackup(directory);
    // The copy just made always stays.
    pruneBackups(backupDirectory(directory), extensionFor(directory), qMax(keep, 1));
    return file;
}

// The server's restore: the dump is checked by the server's own tool, the
// current state saved, and the dump put back in one transaction.
QStringList restoreServerDatabase(const QString &location, const QString &backupFile)
{
    const ServerAddress server = ServerAddress::parse(location);
    if (!QFileInfo(backupFile).isFile())
        throw Error(QStringLiteral("Nie znaleziono pliku kopii: %1").arg(backupFile));
    const QString bad = QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych").arg(backupFile);
    QString contents;
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        // --list only reads the archive's table of contents with no server connection, so a bad
        // file is rejected before the server is touched.
        p.start(serverTool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), backupFile});
        if (!p.waitForStarted(30000))
            throw Error(QStringLiteral("Nie można uruchomić programu pg_restore."));
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw Error(QStringLiteral("%1: nie jest to kopia serwera bazy danych albo jest ona uszkodzona.").arg(bad));
        contents = QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    // The contents must list data for a param table, the mark of this program's database.
    static const QRegularExpression paramData(QStringLiteral("\\bTABLE DATA \\S+ param\\b"));
    if (!paramData.match(contents).hasMatch())
        throw Error(QStringLiteral("%1: brak tabeli param.").arg(bad));

    QStringList lines;
    // The safety copy is made before the restore; if it fails, the exception ends the restore with
    // nothing changed.
    lines << QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: %1").arg(writeServerBackup(location));
    // --clean with --if-exists drops existing objects first; --single-transaction with
    // --exit-on-error undoes everything on the first error.
    runServerTool(server, QStringLiteral("pg_restore"),
                  {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                   QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                   QStringLiteral("--exit-on-error"), backupFile},
                  QStringLiteral("Nie udało się odtworzyć bazy danych; pozostała bez zmian"));
    const UpgradeReport upgrade = upgradeDatabase(location, false);
    if (upgrade.changed)
        lines << upgrade.lines;
    lines << QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(backupFile);
    return lines;
}

QStringList restoreDatabase(const QString &directory, const QString &backupFile)
{
    declareAllTables();
    if (ServerAddress::isServer(directory))
        return restoreServerDatabase(directory, backupFile);
    const QString live = Alias::databaseFile(directory);
    if (!QFileInfo::exists(live))
        throw Error(QStringLiteral("Nie znaleziono bazy danych: %1").arg(live));
    // Canonical paths see through symlinks and relative names. A missing backup gives an empty
    // path, which differs from the live one, and checkBackupFile then reports it.
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        throw Error(QStringLiteral("Wskazany plik jest bieżącą bazą danych, a nie jej kopią."));
    checkBackupFile(backupFile);

    QStringList lines;
    lines << QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: %1").arg(writeBackup(directory));

    {
        Database db(connectionName("restore"), directory, false);
        // ATTACH cannot run inside a transaction; the name goes in as a value.
        db.run(QStringLiteral("ATTACH DATABASE :file AS bak"), {{QStringLiteral("file"), backupFile}});
        try {
            Transaction tx(db);
            // Every declared table exists before the copy, so that a table the
            // backup has and this database lacks is restored too.
            syncSchema(db, Catalog::instance().tableNames());
            // Read after syncSchema, so a backup table missing from this list is one neither
            // declared nor already in this database.
            const QStringList liveTables = tablesOf(db, QStringLiteral("main"));
            const QStringList backupTables = tablesOf(db, QStringLiteral("bak"));
            int restored = 0;
            for (const QString &table : backupTables) {
                if (!liveTables.contains(table)) {
                    lines << QStringLiteral("Pominięto tabelę %1 z kopii: program jej nie zna.").arg(table);
                    continue;
                }
                // Only columns both sides have are copied. For example, backup columns a, b, c
                // into live columns a, c, d copies a and c, and d takes its default.
                const QStringList have = columnsOf(db, QStringLiteral("main"), table);
                QStringList common;
                for (const QString &c : columnsOf(db, QStringLiteral("bak"), table))
                    if (have.contains(c))
                        common << TableLayout::quote(c);
                const QString quoted = TableLayout::quote(table);
                // The live rows are always cleared, so a table with no common column ends up empty
                // and still counts as restored.
                db.run(QStringLiteral("DELETE FROM main.%1").arg(quoted));
                if (!common.isEmpty()) {
                    const QString cols = common.join(QLatin1String(", "));
                    db.run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM bak.%1").arg(quoted, cols));
                }
                ++restored;
            }
            for (const QString &table : liveTables)
                if (!backupTables.contains(table))
                    lines << QStringLiteral("Tabeli %1 nie ma w kopii: pozostawiono ją bez zmian.").arg(table);
            tx.commit();
            lines << QStringLiteral("Odtworzono tabele z kopii: %1.").arg(restored);
        } catch (const Error &) {
            // The DETACH on failure ignores its own error so that the original error is the one
            // rethrown.
            try {
                db.run(QStringLiteral("DETACH DATABASE bak"));
            } catch (const Error &) {
            }
            throw;
        }
        // The backup is detached after the commit, outside the transaction, like the ATTACH.
        db.run(QStringLiteral("DETACH DATABASE bak"));
        // Tell views of this connection that everything may have changed.
        db.notifyWritten(QString(), nullptr);
    }

    // The backup may come from an older version of the programs.
    const UpgradeReport upgrade = upgradeDatabase(directory, false);
    if (upgrade.changed)
        lines << upgrade.lines;
    lines << QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(backupFile);
    return lines;
}

} // namespace tools
