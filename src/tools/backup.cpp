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
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

using namespace store;

namespace tools {

namespace {

const QRegularExpression &backupNamePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^ordax-(\\d{8}-\\d{6})(?:-(\\d+))?\\.sqlite$"));
    return re;
}

QString connectionName(const char *what)
{
    static QAtomicInt seq;
    return QStringLiteral("Sejfo-%1-%2").arg(QLatin1String(what)).arg(seq.fetchAndAddRelaxed(1));
}

QString freeBackupName(const QDir &dir)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("ordax-%1.sqlite").arg(stamp);
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("ordax-%1-%2.sqlite").arg(stamp).arg(n);
    return dir.filePath(name);
}

// Writes the copy, without pruning older ones.
QString writeBackup(const QString &directory)
{
    Database db(connectionName("backup"), directory, false);
    const QString folder = backupDirectory(directory);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć katalogu kopii: %1").arg(folder));
    const QString file = freeBackupName(QDir(folder));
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
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(e.message()));
    }
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(file));
    }
    return file;
}

void pruneBackups(const QString &folder, int keep)
{
    struct Found {
        QString stamp;
        int seq;
        QString name;
    };
    QList<Found> found;
    const QStringList names = QDir(folder).entryList({QStringLiteral("ordax-*.sqlite")}, QDir::Files);
    for (const QString &name : names) {
        const auto m = backupNamePattern().match(name);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), name});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.seq < b.seq;
    });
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
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(file);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const QString unreadable = QStringLiteral("nie jest to plik bazy danych albo jest on uszkodzony");
        if (!check.open()) {
            problem = unreadable;
        } else {
            QSqlQuery q(check);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                problem = unreadable;
            else if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("plik jest uszkodzony");
            else if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'param'")) || !q.next())
                problem = QStringLiteral("brak tabeli param");
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw Error(QStringLiteral("%1: %2.").arg(bad, problem));
}

QStringList columnsOf(Database &db, const QString &schema, const QString &table)
{
    QStringList cols;
    QSqlQuery q = db.run(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, TableLayout::quote(table)));
    while (q.next())
        cols << q.value(1).toString().toLower();
    return cols;
}

QStringList tablesOf(Database &db, const QString &schema)
{
    QStringList names;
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
    const int keep = qEnvironmentVariableIntValue("ORDAX_BACKUP_KEEP", &ok);
    return ok && keep > 0 ? keep : 10;
}

QString backupDirectory(const QString &directory)
{
    return QDir(directory).filePath(QStringLiteral("backups"));
}

QString backupDatabase(const QString &directory, int keep)
{
    const QString file = writeBackup(directory);
    // The copy just made always stays.
    pruneBackups(backupDirectory(directory), qMax(keep, 1));
    return file;
}

QStringList restoreDatabase(const QString &directory, const QString &backupFile)
{
    declareAllTables();
    const QString live = Alias::databaseFile(directory);
    if (!QFileInfo::exists(live))
        throw Error(QStringLiteral("Nie znaleziono bazy danych: %1").arg(live));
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
            const QStringList liveTables = tablesOf(db, QStringLiteral("main"));
            const QStringList backupTables = tablesOf(db, QStringLiteral("bak"));
            int restored = 0;
            for (const QString &table : backupTables) {
                if (!liveTables.contains(table)) {
                    lines << QStringLiteral("Pominięto tabelę %1 z kopii: program jej nie zna.").arg(table);
                    continue;
                }
                const QStringList have = columnsOf(db, QStringLiteral("main"), table);
                QStringList common;
                for (const QString &c : columnsOf(db, QStringLiteral("bak"), table))
                    if (have.contains(c))
                        common << TableLayout::quote(c);
                const QString quoted = TableLayout::quote(table);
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
            try {
                db.run(QStringLiteral("DETACH DATABASE bak"));
            } catch (const Error &) {
            }
            throw;
        }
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
