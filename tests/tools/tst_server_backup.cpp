// Backups of a database on a PostgreSQL server: written by the server's own
// tools into the backups folder under the same names and keep rule, and put
// back only from a file that the server's tools can read.
#include "dbcheck.h"
#include "engines.h"

#include "tools/sejfo/backup.h"
#include "tools/upgrade/records.h"
#include "tools/upgrade/upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;

// Needs a PostgreSQL server. init() gives each test a fresh server database with demo data and its
// own backup folder, and cleanup() drops both.
class TestServerBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::TestLocation> db_;
    // ORDAX_BACKUP_DIR points here during each test, so backups made in-process land in this
    // folder.
    std::unique_ptr<QTemporaryDir> backups_;

    // Counts only names matching ordax-*, sorted by name. The test files obca.dump and zla.dump
    // placed in the same folder are not counted.
    QStringList backupFiles() const
    {
        return QDir(backups_->path()).entryList({QStringLiteral("ordax-*")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The whole class is limited to the Postgres engine.
        ORDAX_REQUIRE_ENGINE(testing::Engine::Postgres);
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        tools::declareAllTables();
    }

    void init()
    {
        // The location is made before the environment variables are set, and the upgrade runs
        // after them.
        db_ = std::make_unique<testing::TestLocation>(testing::Engine::Postgres);
        backups_ = std::make_unique<QTemporaryDir>();
        // ORDAX_BACKUP_KEEP is cleared so each test starts with the default keep rule.
        // keepsTheNewest sets its own value.
        qputenv("ORDAX_BACKUP_DIR", backups_->path().toLocal8Bit());
        qunsetenv("ORDAX_BACKUP_KEEP");
        // The second argument true adds the demo data, so ek, upn and the counters have numbers in
        // use.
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
            // The "check" connection is closed at the end of the block, before the backup is
            // taken.
            before = testing::dump(db);
        }
        // The keep count comes from backupKeepSetting(); ORDAX_BACKUP_KEEP is unset here.
        const QString file = tools::backupDatabase(db_->path(), tools::backupKeepSetting());
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(backups_->path()).absolutePath());
        // The name is ordax-, eight digits, a dash, six digits and .dump, inside the backup
        // folder.
        QVERIFY2(QRegularExpression(QStringLiteral("^ordax-\\d{8}-\\d{6}\\.dump$")).match(QFileInfo(file).fileName()).hasMatch(),
                 qPrintable(file));
        // Others may neither read nor write the backup file.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        {
            // The clerks go on: a contractor goes, another comes, a table is lost.
            Database db(QStringLiteral("change"), db_->path());
            // Three kinds of change follow: a deleted row, a new row with Polish letters, and a
            // dropped table.
            db.execute(QStringLiteral("DELETE FROM ek WHERE Numer = 1"));
            tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 999},
                                                           {QStringLiteral("Nazwa"), QStringLiteral("Źdźbło sp. z o.o.")}});
            db.run(QStringLiteral("DROP TABLE so"));
        }
        const QStringList lines = tools::restoreDatabase(db_->path(), file);
        // The restore first backs up the current state and reports that copy on its first line.
        QVERIFY2(lines.first().startsWith(QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: ")), qPrintable(lines.first()));
        QCOMPARE(lines.last(), QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(file));
        // Two files remain: the backup made above and the copy of the state before the restore.
        QCOMPARE(backupFiles().size(), 2); // the state before the restore is kept too
        Database db(QStringLiteral("check"), db_->path());
        // Everything is back as dumped, including the dropped so table and the deleted row.
        QCOMPARE(testing::dump(db), before);
        // Numbering goes on where the restored data left it.
        tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 1000}});
    }

    // A dump whose counters stand below the numbers in use (10|4|3 kept as
    // 1|0|0): after the restore the next numbers repeat none already issued.
    void restoreRaisesCounters()
    {
        // Demo data gives ek ids above 1, as the check below requires.
        int usedEk = 0;
        {
            Database db(QStringLiteral("lower"), db_->path());
            usedEk = testing::scalar(db, QStringLiteral("SELECT MAX(Id_EK) FROM ek")).toInt();
            // Lowers the three counters below the numbers already used, before the dump is taken.
            db.execute(QStringLiteral("UPDATE param SET Id_ek = 1, Id_upn = 0, up_numer = 0"));
        }
        QVERIFY(usedEk > 1);
        // Keeps up to 10 backups.
        const QString file = tools::backupDatabase(db_->path(), 10);
        const QStringList lines = tools::restoreDatabase(db_->path(), file);
        // For example, if MAX(Id_EK) is 5, the expected line reads "from 1 to 6".
        QVERIFY2(lines.contains(QStringLiteral("Licznik param.Id_ek podniesiono z 1 do %1.").arg(usedEk + 1)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        Database db(QStringLiteral("check"), db_->path());
        // Each counter ends at the largest number in use plus one.
        QCOMPARE(testing::scalar(db, QStringLiteral("SELECT Id_ek FROM param")).toInt(), usedEk + 1);
        QCOMPARE(testing::scalar(db, QStringLiteral("SELECT Id_upn FROM param")).toInt(),
                 testing::scalar(db, QStringLiteral("SELECT MAX(Id_upn) FROM upn")).toInt() + 1);
        QCOMPARE(testing::scalar(db, QStringLiteral("SELECT up_numer FROM param")).toInt(),
                 testing::scalar(db, QStringLiteral("SELECT MAX(Numer) FROM upn")).toInt() + 1);
    }

    // A dump that carries what the programs do not own (a function, a
    // trigger on "ek", a table of its own) or lacks tables is refused before
    // anything is written; nothing of it ever runs.
    void foreignDumpRefused_data()
    {
        QTest::addColumn<QStringList>("before"); // SQL run before the dump, undone after it
        QTest::addColumn<QStringList>("after");
        // When true, the dump holds only the param table and is made directly with pg_dump.
        QTest::addColumn<bool>("paramOnly");
        QTest::addColumn<QString>("problem");
        // The expected list names every foreign object with its kind, schema, name and owner, in
        // sorted order.
        QTest::newRow("function, trigger and a table")
            << QStringList{"CREATE FUNCTION zmien_nazwe() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN NEW.nazwa := 'przejęty'; RETURN NEW; END$$",
                           "CREATE TRIGGER zmiana BEFORE UPDATE ON ek FOR EACH ROW EXECUTE FUNCTION zmien_nazwe()",
                           "CREATE TABLE obca (x integer)"}
            << QStringList{"DROP TABLE obca", "DROP TRIGGER zmiana ON ek", "DROP FUNCTION zmien_nazwe()"} << false
            << "zawiera obiekty spoza programów: FUNCTION public zmien_nazwe() ordax, TABLE public obca ordax, "
               "TABLE DATA public obca ordax, TRIGGER public ek zmiana ordax.";
        // Even a single extra index on a table the programs own makes the dump foreign.
        QTest::newRow("an index of someone else's")
            << QStringList{"CREATE INDEX obcy ON ek (nazwa)"} << QStringList{"DROP INDEX obcy"} << false
            << "zawiera obiekty spoza programów: INDEX public obcy ordax.";
        // All missing tables are named in alphabetical order.
        QTest::newRow("param only") << QStringList{} << QStringList{} << true
                                    << "brak tabel: ddkn, ddkn_i, ddkn_w, ddknzo, dedzial, dekonto, demiejsc, depar, "
                                       "deplac, desymbol, detyp, dparam, dplan, dver, ek, eus, ewoj, red, ren, rparam, rver, "
                                       "sfkrn, sfkzk, so, temp1, tytn, tytn_k, tytn_n, tytn_r, tytw, upkryt, upkrytk, upn, upp, user, "
                                       "ver, viopt, wyciag, wyciagp.";
    }

    void foreignDumpRefused()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, paramOnly);
        QFETCH(QString, problem);
        {
            Database db(QStringLiteral("plant"), db_->path());
            // The objects are planted in the live database, so that the dump taken next contains
            // them.
            for (const QString &sql : before)
                db.run(sql);
        }
        QString file = backups_->filePath(QStringLiteral("obca.dump"));
        if (paramOnly) {
            // Custom format with --table=param gives a dump that holds that one table alone.
            QProcess p;
            p.start(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--table=param"),
                                                QStringLiteral("--file=") + file,
                                                QStringLiteral("--dbname=") + ServerAddress::parse(db_->path()).connectionString()});
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        } else {
            // The regular backup is renamed to obca.dump, so it no longer matches ordax-* and
            // backupFiles() starts empty.
            QVERIFY(QFile::rename(tools::backupDatabase(db_->path(), 10), file));
        }
        QStringList state;
        {
            Database db(QStringLiteral("undo"), db_->path());
            // The planted objects are removed and Id_ek is raised by 5. The live state then
            // differs from the dump, so a restore that went ahead would show in the final
            // comparison.
            for (const QString &sql : after)
                db.run(sql);
            db.execute(QStringLiteral("UPDATE param SET Id_ek = Id_ek + 5"));
            state = testing::dump(db);
        }
        // restoreDatabase must throw Error. Returning normally fails the test.
        try {
            tools::restoreDatabase(db_->path(), file);
            QFAIL("restored a dump of someone else's");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych: %2").arg(file, problem));
        }
        // No copy of the current state was made, so the dump was refused before any backup step.
        QCOMPARE(backupFiles(), QStringList());
        Database db(QStringLiteral("check"), db_->path());
        QCOMPARE(testing::dump(db), state);
    }

    void keepsTheNewest()
    {
        // Keeps two backups and makes three, so the oldest must be deleted.
        qputenv("ORDAX_BACKUP_KEEP", "2");
        QStringList made;
        for (int i = 0; i < 3; ++i)
            made << QFileInfo(tools::backupDatabase(db_->path(), tools::backupKeepSetting())).fileName();
        // The first name made is the one expected to be gone.
        made.removeFirst();
        QStringList kept = backupFiles();
        // Both lists are sorted, so only their contents are compared, not their order.
        made.sort();
        kept.sort();
        QCOMPARE(kept, made);
    }

    void unsoundFileRefused_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        // A text file where a server dump is expected.
        QTest::newRow("not a dump") << QByteArray("to nie jest kopia\n")
                                    << "nie jest to kopia serwera bazy danych albo jest ona uszkodzona.";
        // Empty contents means the file is not written at all, and the message column is unused.
        QTest::newRow("no file") << QByteArray() << "";
    }

    void unsoundFileRefused()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        const QString file = backups_->filePath(QStringLiteral("zla.dump"));
        // Only rows with contents write the file; the "no file" row leaves the path absent.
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
            // A missing file gets its own message; any other bad file gets the invalid-copy
            // message with the reason.
            const QString expected = contents.isEmpty()
                                         ? QStringLiteral("Nie znaleziono pliku kopii: %1").arg(file)
                                         : QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych: %2").arg(file, message);
            QCOMPARE(e.message(), expected);
        }
        // Checked before anything else: no backup of the current state either.
        QCOMPARE(backupFiles(), QStringList());
        // The live database is exactly as it was before the attempt.
        Database db(QStringLiteral("check"), db_->path());
        QCOMPARE(testing::dump(db), before);
    }
};

// The tests open no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_server_backup.moc"
