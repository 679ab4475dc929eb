// Backups of a database on a PostgreSQL server: written by the server's own
// tools into the backups folder under the same names and keep rule, and put
// back only from a file that the server's tools can read.
#include "dbcheck.h"
#include "engines.h"

#include "tools/backup.h"
#include "tools/records.h"
#include "tools/upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;

class TestServerBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestLocation> db_;
    std::unique_ptr<QTemporaryDir> backups_;

    QStringList backupFiles() const
    {
        return QDir(backups_->path()).entryList({QStringLiteral("ordax-*")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::Engine::Postgres);
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        tools::declareAllTables();
    }

    void init()
    {
        db_ = std::make_unique<testing::TestLocation>(testing::Engine::Postgres);
        backups_ = std::make_unique<QTemporaryDir>();
        qputenv("ORDAX_BACKUP_DIR", backups_->path().toLocal8Bit());
        qunsetenv("ORDAX_BACKUP_KEEP");
        tools::upgradeDatabase(db_->path(), true);
    }

    void cleanup()
    {
        db_.reset();
        backups_.reset();
        qunsetenv("ORDAX_BACKUP_DIR");
    }

    void backupThenRestore()
    {
        QStringList before;
        {
            Database db(QStringLiteral("check"), db_->path());
            before = testing::dump(db);
        }
        const QString file = tools::backupDatabase(db_->path(), tools::backupKeepSetting());
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(backups_->path()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^ordax-\\d{8}-\\d{6}\\.dump$")).match(QFileInfo(file).fileName()).hasMatch(),
                 qPrintable(file));
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        {
            // The clerks go on: a contractor goes, another comes, a table is lost.
            Database db(QStringLiteral("change"), db_->path());
            db.execute(QStringLiteral("DELETE FROM ek WHERE Numer = 1"));
            tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 999},
                                                           {QStringLiteral("Nazwa"), QStringLiteral("Źdźbło sp. z o.o.")}});
            db.run(QStringLiteral("DROP TABLE so"));
        }
        const QStringList lines = tools::restoreDatabase(db_->path(), file);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: ")), qPrintable(lines.first()));
        QCOMPARE(lines.last(), QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(file));
        QCOMPARE(backupFiles().size(), 2); // the state before the restore is kept too
        Database db(QStringLiteral("check"), db_->path());
        QCOMPARE(testing::dump(db), before);
        // Numbering goes on where the restored data left it.
        tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 1000}});
    }

    void keepsTheNewest()
    {
        qputenv("ORDAX_BACKUP_KEEP", "2");
        QStringList made;
        for (int i = 0; i < 3; ++i)
            made << QFileInfo(tools::backupDatabase(db_->path(), tools::backupKeepSetting())).fileName();
        made.removeFirst();
        QStringList kept = backupFiles();
        made.sort();
        kept.sort();
        QCOMPARE(kept, made);
    }

    void unsoundFileRefused_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a dump") << QByteArray("to nie jest kopia\n")
                                    << "nie jest to kopia serwera bazy danych albo jest ona uszkodzona.";
        QTest::newRow("no file") << QByteArray() << "";
    }

    void unsoundFileRefused()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        const QString file = backups_->filePath(QStringLiteral("zla.dump"));
        if (!contents.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        QStringList before;
        {
            Database db(QStringLiteral("check"), db_->path());
            before = testing::dump(db);
        }
        try {
            tools::restoreDatabase(db_->path(), file);
            QFAIL("restored from an unsound file");
        } catch (const Error &e) {
            const QString expected = contents.isEmpty()
                                         ? QStringLiteral("Nie znaleziono pliku kopii: %1").arg(file)
                                         : QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych: %2").arg(file, message);
            QCOMPARE(e.message(), expected);
        }
        // Checked before anything else: no backup of the current state either.
        QCOMPARE(backupFiles(), QStringList());
        Database db(QStringLiteral("check"), db_->path());
        QCOMPARE(testing::dump(db), before);
    }
};

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_server_backup.moc"
