#include "dbcheck.h"

#include "tools/backup.h"
#include "tools/records.h"
#include "tools/upgrade.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace store;
using testing::scalar;

namespace {

QStringList dumpOf(const QString &directory)
{
    Database db(QStringLiteral("dump"), directory);
    return testing::dump(db);
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        tools::declareAllTables();
    }

    // Restored while another program keeps the database open and sees it.
    void fileModes_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 000") << 0000;
        QTest::newRow("umask 022") << 0022;
        QTest::newRow("umask 077") << 0077;
    }

    void fileModes()
    {
        QFETCH(int, umask);
        const mode_t saved = ::umask(mode_t(umask));
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("dane"));
        tools::upgradeDatabase(dir);
        QString backup;
        {
            // The journals exist while a connection writes.
            Database db(QStringLiteral("modes"), dir);
            db.run(QStringLiteral("UPDATE param SET checkauth = checkauth"));
            QCOMPARE(modeOf(dir + QStringLiteral("/ordax.sqlite-wal")), 0660u);
            QCOMPARE(modeOf(dir + QStringLiteral("/ordax.sqlite-shm")), 0660u);
            backup = tools::backupDatabase(dir, 5);
        }
        ::umask(saved);
        QCOMPARE(modeOf(dir), 0770u);
        QCOMPARE(modeOf(dir + QStringLiteral("/ordax.sqlite")), 0660u);
        QCOMPARE(modeOf(backup), 0660u);
    }

    void backupThenRestoreGivesBackupState()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path(), true);
        const QStringList atBackup = dumpOf(tmp.path());

        const QString file = tools::backupDatabase(tmp.path(), 10);
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(tmp.path()).filePath(QStringLiteral("backups")));
        QVERIFY(QRegularExpression(QStringLiteral("^ordax-\\d{8}-\\d{6}(-\\d+)?\\.sqlite$"))
                    .match(QFileInfo(file).fileName()).hasMatch());

        Database other(QStringLiteral("other"), tmp.path());
        other.execute(QStringLiteral("DELETE FROM sfkrn WHERE NALZAP = 78"));
        other.execute(QStringLiteral("UPDATE ek SET Nazwa = 'Zmieniony', _ver = _ver + 1"));
        tools::insertRecord(other, QStringLiteral("ek"), {{QStringLiteral("Numer"), 99}});
        QVERIFY(dumpOf(tmp.path()) != atBackup);

        const QStringList lines = tools::restoreDatabase(tmp.path(), file);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(dumpOf(tmp.path()), atBackup);
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM ek WHERE Numer = 99")).toInt(), 0);
    }

    // A backup made by an older version lacks columns and tables: they are
    // added and the rest restored.
    void restoreOfOlderBackup()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path());
        const QString old = tmp.filePath(QStringLiteral("stara.sqlite"));
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(old);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE param (_id INTEGER PRIMARY KEY, _ver INTEGER, kod1 INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO param VALUES (1, 4, 41)")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE ek (_id INTEGER PRIMARY KEY, _ver INTEGER, numer INTEGER, nazwa TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO ek VALUES (3, 1, 40, 'Wiesław Kędzierski')")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));

        const QStringList lines = tools::restoreDatabase(tmp.path(), old);
        QVERIFY(lines.contains(QStringLiteral("Tabeli sfkrn nie ma w kopii: pozostawiono ją bez zmian.")));
        Database db(QStringLiteral("check"), tmp.path());
        QCOMPARE(scalar(db, QStringLiteral("SELECT Nazwa || '/' || NIP || '/' || Numer FROM ek")).toString(),
                 QStringLiteral("Wiesław Kędzierski//40"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Kod1 FROM param")).toInt(), 41);
        // The rest of the restored parameters record is set up as on a new database.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ek FROM param")).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Data_version FROM ver")).toString(), QStringLiteral("8.00"));
    }

    void badBackupIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("text file") << "text" << "nie jest poprawną kopią bazy danych: nie jest to plik bazy danych albo jest on uszkodzony.";
        QTest::newRow("empty file") << "empty" << "nie jest poprawną kopią bazy danych: brak tabeli param.";
        QTest::newRow("other database") << "other" << "nie jest poprawną kopią bazy danych: brak tabeli param.";
        QTest::newRow("cut short") << "truncated" << "nie jest poprawną kopią bazy danych";
        QTest::newRow("missing") << "missing" << "Nie znaleziono pliku kopii:";
        QTest::newRow("live database") << "live" << "Wskazany plik jest bieżącą bazą danych, a nie jej kopią.";
    }

    void badBackupIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path(), true);
        QString file = tmp.filePath(QStringLiteral("kopia.sqlite"));
        if (kind == QLatin1String("text")) {
            writeFile(file, QByteArray("To nie jest kopia bazy danych.\n").repeated(200));
        } else if (kind == QLatin1String("empty")) {
            writeFile(file, QByteArray());
        } else if (kind == QLatin1String("other")) {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QVERIFY(QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE notatki (tekst TEXT)")));
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        } else if (kind == QLatin1String("truncated")) {
            QFile whole(tools::backupDatabase(tmp.path(), 10));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            writeFile(file, whole.read(whole.size() / 2));
        } else if (kind == QLatin1String("live")) {
            file = Alias::databaseFile(tmp.path());
        }
        const QStringList before = dumpOf(tmp.path());
        const QStringList backupsBefore = QDir(tools::backupDirectory(tmp.path())).entryList(QDir::Files);

        try {
            tools::restoreDatabase(tmp.path(), file);
            QFAIL("restore accepted a bad file");
        } catch (const Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(dumpOf(tmp.path()), before);
        QCOMPARE(QDir(tools::backupDirectory(tmp.path())).entryList(QDir::Files), backupsBefore);
    }

    void keepsNewestBackups()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path());
        const QDir backups(tools::backupDirectory(tmp.path()));
        QVERIFY(backups.mkpath(QStringLiteral(".")));
        for (const char *name : {"ordax-20200101-000000.sqlite", "ordax-20250101-120000.sqlite",
                                 "ordax-20250101-120000-2.sqlite", "notatki.txt", "ordax-reczna.sqlite"})
            writeFile(backups.filePath(QLatin1String(name)), "x");

        const QString made = tools::backupDatabase(tmp.path(), 2);
        QStringList expected{QFileInfo(made).fileName(), QStringLiteral("notatki.txt"),
                             QStringLiteral("ordax-20250101-120000-2.sqlite"), QStringLiteral("ordax-reczna.sqlite")};
        expected.sort();
        QCOMPARE(backups.entryList(QDir::Files, QDir::Name), expected);
    }

    void secondBackupInTheSameSecondGetsItsOwnName()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path());
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << tools::backupDatabase(tmp.path(), 10);
        names.removeDuplicates();
        QCOMPARE(names.size(), 3);
    }

    void keepSetting_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("keep");
        QTest::newRow("unset") << QByteArray() << 10;
        QTest::newRow("set") << QByteArray("3") << 3;
        QTest::newRow("zero") << QByteArray("0") << 10;
        QTest::newRow("not a number") << QByteArray("dużo") << 10;
    }

    void keepSetting()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, keep);
        if (value.isNull())
            qunsetenv("ORDAX_BACKUP_KEEP");
        else
            qputenv("ORDAX_BACKUP_KEEP", value);
        QCOMPARE(tools::backupKeepSetting(), keep);
        qunsetenv("ORDAX_BACKUP_KEEP");
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
