/*
 * Tests backup and restore of a database directory. It covers file permissions under several
 * umasks, a restore that brings back the exact dumped state, counters raised when an older backup
 * is restored, refusal of files that are not valid backups, backup naming and rotation, and the
 * keep count read from the environment. Most tests make a fresh database with
 * tools::upgradeDatabase in a QTemporaryDir and compare testing::dump output before and after. The
 * anonymous-namespace helpers dump through a short-lived connection, read permission bits with
 * stat, and write raw file contents. initTestCase declares all tables before any test builds a
 * database.
 */
#include "dbcheck.h"

#include "tools/sejfo/backup.h"
#include "tools/upgrade/records.h"
#include "tools/upgrade/upgrade.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace store;
using testing::scalar;

namespace {

QStringList dumpOf(const QString &directory)
{
    // Each dump opens its own connection named "dump", which lives only for this call.
    Database db(QStringLiteral("dump"), directory);
    return testing::dump(db);
}

unsigned modeOf(const QString &path)
{
    struct stat st {};
    // A failing stat gives 0, so a missing file shows up as a mode mismatch in QCOMPARE rather
    // than stopping the helper.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Masks with 07777 to keep the permission, setuid, setgid and sticky bits and drop the
    // file-type bits, so a plain file compares directly with 0660u.
    return st.st_mode & 07777;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // In a void helper QVERIFY only returns from the helper on failure. The failure is recorded,
    // but the calling test carries on.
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
        // umask is process-wide, so the previous value is saved and put back once the files exist.
        const mode_t saved = ::umask(mode_t(umask));
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("dane"));
        // The directory and database files are created here under the umask of the current row.
        tools::upgradeDatabase(dir);
        QString backup;
        {
            // The journals exist while a connection writes.
            Database db(QStringLiteral("modes"), dir);
            // A no-op update forces a write, so the WAL and shared-memory files exist for the
            // checks below. 0660 is expected even under umask 077, which on its own would leave
            // 0600 for a file opened with 0666.
            db.run(QStringLiteral("UPDATE param SET checkauth = checkauth"));
            QCOMPARE(modeOf(dir + QStringLiteral("/ordax.sqlite-wal")), 0660u);
            QCOMPARE(modeOf(dir + QStringLiteral("/ordax.sqlite-shm")), 0660u);
            // The backup is taken while this connection is still open and has written.
            backup = tools::backupDatabase(dir, 5);
        }
        ::umask(saved);
        // The directory and files are expected group-accessible whatever the umask was. Under
        // umask 022, plain creation would give 0755 and 0644 instead.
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
        // Backups go into a "backups" subdirectory of the database directory.
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(tmp.path()).filePath(QStringLiteral("backups")));
        // The file name is a fixed prefix, 8 date digits, 6 time digits, an optional -N suffix and
        // the .sqlite extension.
        QVERIFY(QRegularExpression(QStringLiteral("^ordax-\\d{8}-\\d{6}(-\\d+)?\\.sqlite$"))
                    .match(QFileInfo(file).fileName()).hasMatch());

        // A second connection stays open across the restore. It deletes, updates and inserts, so
        // the dump no longer matches the backup state.
        Database other(QStringLiteral("other"), tmp.path());
        other.execute(QStringLiteral("DELETE FROM sfkrn WHERE NALZAP = 78"));
        other.execute(QStringLiteral("UPDATE ek SET Nazwa = 'Zmieniony', _ver = _ver + 1"));
        tools::insertRecord(other, QStringLiteral("ek"), {{QStringLiteral("Numer"), 99}});
        QVERIFY(dumpOf(tmp.path()) != atBackup);

        // The restore returns report lines, and the test only requires at least one.
        const QStringList lines = tools::restoreDatabase(tmp.path(), file);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(dumpOf(tmp.path()), atBackup);
        // The still-open connection no longer sees the record it inserted, so it reads the
        // restored contents.
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM ek WHERE Numer = 99")).toInt(), 0);
    }

    // A backup of an older version lacks a column, and its counters stand
    // below the numbers its records use (10|4|3 kept as 1|0|0): the column is
    // added, and the next numbers drawn repeat none already issued.
    void restoreOfOlderBackupRaisesCounters()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path(), true);
        const QString file = tools::backupDatabase(tmp.path(), 10);
        int usedEk = 0, usedUpn = 0, usedNumer = 0;
        {
            // A plain QSQLITE connection edits the backup file directly, without the store layer,
            // to make it look older: one column dropped and the counters set low.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE ek DROP COLUMN telefon")));
            QVERIFY(q.exec(QStringLiteral("UPDATE param SET id_ek = 1, id_upn = 0, up_numer = 0")));
            // Reads the highest numbers the records really use. The restored counters must end one
            // above each of them.
            QVERIFY(q.exec(QStringLiteral("SELECT (SELECT MAX(id_ek) FROM ek), (SELECT MAX(id_upn) FROM upn), "
                                          "(SELECT MAX(numer) FROM upn)")) && q.next());
            usedEk = q.value(0).toInt();
            usedUpn = q.value(1).toInt();
            usedNumer = q.value(2).toInt();
            raw.close();
        }
        // Called after the block, when q and raw are already destroyed, so no handle still uses
        // the connection name.
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        // Checks the premise: the sample data must use numbers above the lowered counters, or the
        // raised-counter checks would prove nothing.
        QVERIFY(usedEk > 1 && usedUpn > 0 && usedNumer > 0);

        const QStringList lines = tools::restoreDatabase(tmp.path(), file);
        // The report must name the raised Id_ek counter with its old value 1 and the new one. On
        // failure all report lines are printed.
        QVERIFY2(lines.contains(QStringLiteral("Licznik param.Id_ek podniesiono z 1 do %1.").arg(usedEk + 1)),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        Database db(QStringLiteral("check"), tmp.path());
        // The dropped Telefon column is back after the restore, with no non-empty value in it.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ek WHERE Telefon <> ''")).toInt(), 0);
        // Each counter is one above the highest used number. For example, if MAX(id_ek) was 10 the
        // counter becomes 11.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ek FROM param")).toInt(), usedEk + 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_upn FROM param")).toInt(), usedUpn + 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT up_numer FROM param")).toInt(), usedNumer + 1);
    }

    void badBackupIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // kind tells badBackupIsRefused how to prepare the file. Rows whose kind is SQL, or
        // DROP:param, change a copy of a real backup.
        QTest::newRow("text file") << "text" << "nie jest poprawną kopią bazy danych: nie jest to plik bazy danych albo jest on uszkodzony.";
        QTest::newRow("empty file") << "empty" << "nie jest poprawną kopią bazy danych: brak tabel: ddkn, ddkn_i, ddkn_w, ddknzo, dedzial, ";
        QTest::newRow("other database") << "other" << "nie jest poprawną kopią bazy danych: brak tabel: ddkn, ddkn_i, ddkn_w, ddknzo, dedzial, ";
        QTest::newRow("cut short") << "truncated" << "nie jest poprawną kopią bazy danych";
        // A copy of ours, changed afterwards by SQL of someone else's.
        QTest::newRow("param only") << "DROP:param"
                                    << "nie jest poprawną kopią bazy danych: brak tabel: ddkn, ddkn_i, ddkn_w, ddknzo, "
                                       "dedzial, dekonto, demiejsc, depar, deplac, desymbol, detyp, dparam, dplan, dver, ek, eus, "
                                       "ewoj, red, ren, rparam, rver, sfkrn, sfkzk, so, temp1, tytn, tytn_k, tytn_n, "
                                       "tytn_r, tytw, upkryt, upkrytk, upn, upp, user, ver, viopt, wyciag, wyciagp.";
        QTest::newRow("no version table") << "DROP TABLE ver" << "nie jest poprawną kopią bazy danych: brak tabel: ver.";
        QTest::newRow("newer version") << "UPDATE ver SET data_version = '8.10'"
                                       << "jest kopią bazy danych w wersji 8.10, nowszej niż wersja tych programów (8.00). "
                                          "Odtwórz go programami w wersji 8.10 lub nowszej.";
        QTest::newRow("virtual table") << "DROP TABLE ek; CREATE VIRTUAL TABLE ek USING fts4(numer, nazwa)"
                                       << "nie jest poprawną kopią bazy danych: tabele wirtualne w miejscu tabel programów: ek.";
        QTest::newRow("name too long") << "UPDATE ek SET nazwa = printf('%.*c', 5000000, 'x') WHERE _id = 2"
                                       << "nie jest poprawną kopią bazy danych: tabela ek, rekord 2: pole \"Nazwa\" zawiera wartość, której to pole nie może przechować.";
        // The row name gives the column width as 65. 66 characters is the smallest excess and must
        // already be refused.
        QTest::newRow("66 characters in 65") << "UPDATE ek SET nazwa = printf('%.*c', 66, 'x') WHERE _id = 1"
                                             << "nie jest poprawną kopią bazy danych: tabela ek, rekord 1: pole \"Nazwa\" zawiera wartość, której to pole nie może przechować.";
        QTest::newRow("text in a number") << "UPDATE upn SET koszty = 'dużo' WHERE _id = 1"
                                          << "nie jest poprawną kopią bazy danych: tabela upn, rekord 1: pole \"Koszty\" zawiera wartość, której to pole nie może przechować.";
        // An impossible calendar date in a date column is refused the same way as a value too big
        // for its field.
        QTest::newRow("no date") << "UPDATE upn SET data = '2026-02-30' WHERE _id = 1"
                                 << "nie jest poprawną kopią bazy danych: tabela upn, rekord 1: pole \"Data\" zawiera wartość, której to pole nie może przechować.";
        // A text value in the row version column is refused like a bad value in a declared field.
        QTest::newRow("row id not a number") << "UPDATE so SET _ver = 'x' WHERE _id = 1"
                                             << "nie jest poprawną kopią bazy danych: tabela so, rekord 1: pole \"_ver\" zawiera wartość, której to pole nie może przechować.";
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
            // raw is reset before removeDatabase so no QSqlDatabase copy still refers to the
            // connection "raw".
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        } else if (kind.startsWith(QLatin1String("DROP")) || kind.startsWith(QLatin1String("UPDATE"))) {
            // A real backup is copied so the SQL changes only this copy. The live database and the
            // backups directory stay as they were.
            QVERIFY(QFile::copy(tools::backupDatabase(tmp.path(), 10), file));
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // A kind may hold several statements joined by "; ". They are run one by one, since
            // QSqlQuery::exec runs one statement at a time.
            QStringList statements = kind.split(QStringLiteral("; "));
            // DROP:param is a marker, not SQL. It is replaced by one DROP TABLE for every table
            // except param, listed from sqlite_master.
            if (kind == QLatin1String("DROP:param")) {
                statements.clear();
                QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'param'")));
                while (q.next())
                    statements << QStringLiteral("DROP TABLE \"%1\"").arg(q.value(0).toString());
            }
            for (const QString &sql : statements)
                QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1String(": ") + q.lastError().text()));
            // The query is released before close so no statement is active when the connection is
            // removed.
            q = QSqlQuery();
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        } else if (kind == QLatin1String("truncated")) {
            QFile whole(tools::backupDatabase(tmp.path(), 10));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // Half of a real backup: the file starts like a valid database but its content is cut
            // off.
            writeFile(file, whole.read(whole.size() / 2));
        } else if (kind == QLatin1String("live")) {
            // Points the restore at the live database file itself.
            file = Alias::databaseFile(tmp.path());
        }
        // Both snapshots are taken after the file is prepared. The checks after the refusal then
        // show that neither the data nor the backups directory changed, so no copy was left behind
        // either.
        const QStringList before = dumpOf(tmp.path());
        const QStringList backupsBefore = QDir(tools::backupDirectory(tmp.path())).entryList(QDir::Files);

        try {
            tools::restoreDatabase(tmp.path(), file);
            // Reached only if the restore returns instead of throwing.
            QFAIL("restore accepted a bad file");
        } catch (const Error &e) {
            // Messages that start with "nie jest" and end with a period are compared whole,
            // prefixed with the quoted file name. The other messages, such as the cut-off table
            // lists, only have to appear somewhere in the error.
            if (message.endsWith(QLatin1Char('.')) && message.startsWith(QLatin1String("nie jest")))
                QCOMPARE(e.message(), QStringLiteral("Plik \"%1\" ").arg(file) + message);
            else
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
        // Five files: three follow the backup name pattern, and two do not follow it.
        for (const char *name : {"ordax-20200101-000000.sqlite", "ordax-20250101-120000.sqlite",
                                 "ordax-20250101-120000-2.sqlite", "notatki.txt", "ordax-reczna.sqlite"})
            writeFile(backups.filePath(QLatin1String(name)), "x");

        // With keep 2, the new copy and the -2 file, the later of two copies made in one second,
        // stay. The two other pattern files go, and the files outside the pattern are left in
        // place.
        const QString made = tools::backupDatabase(tmp.path(), 2);
        QStringList expected{QFileInfo(made).fileName(), QStringLiteral("notatki.txt"),
                             QStringLiteral("ordax-20250101-120000-2.sqlite"), QStringLiteral("ordax-reczna.sqlite")};
        // Sorted to match entryList, which is asked for in name order.
        expected.sort();
        QCOMPARE(backups.entryList(QDir::Files, QDir::Name), expected);
    }

    // Rotation keeps the last few, one a day for a month and one a month for
    // a year. Now is 13.12.2026, 15:00; names give the time of each copy.
    void rotation_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("rotatedOut");
        QStringList today;
        // Twelve copies made today, one a minute from 14:00 to 14:11, each an hour or less before
        // now.
        for (int i = 0; i < 12; ++i)
            today << QStringLiteral("ordax-20261213-14%1").arg(i, 2, 10, QLatin1Char('0')) + QStringLiteral("00.sqlite");
        // Eleven starts today push out only today's oldest; yesterday stays as its day's copy.
        QTest::newRow("many today") << (today + QStringList{"ordax-20261212-180000.sqlite"}) << 10
                                    << QStringList{"ordax-20261213-140100.sqlite", "ordax-20261213-140000.sqlite"};
        // Keep 1 holds only the newest copy overall. Of the three copies on the earlier day, only
        // the newest, the -2 name of the later second, stays as that day's copy.
        QTest::newRow("the newest of a day stays")
            << QStringList{"ordax-20261201-080000.sqlite", "ordax-20261201-170000.sqlite", "ordax-20261201-170000-2.sqlite",
                           "ordax-20261213-140000.sqlite"}
            << 1 << QStringList{"ordax-20261201-170000.sqlite", "ordax-20261201-080000.sqlite"};
        // Within the last month each day keeps its newest copy. Older copies keep one per calendar
        // month, the newest of that month, and nothing beyond a year is kept. So the older of two
        // copies in one month goes, a third copy in a month that already has daily copies goes,
        // and the copy just over a year old goes.
        QTest::newRow("a month back, then months")
            << QStringList{"ordax-20261114-090000.sqlite", "ordax-20261113-090000.sqlite", "ordax-20261110-090000.sqlite",
                           "ordax-20260105-090000.sqlite", "ordax-20260103-090000.sqlite", "ordax-20251231-090000.sqlite",
                           "ordax-20251130-090000.sqlite", "ordax-20261213-140000.sqlite"}
            << 1
            << QStringList{"ordax-20261110-090000.sqlite", "ordax-20260103-090000.sqlite", "ordax-20251130-090000.sqlite"};
        // Names with a suffix after the time and names outside the pattern never appear in the
        // result. Only the plain copy older than a year goes.
        QTest::newRow("copies before a restore and other files are left alone")
            << QStringList{"ordax-20200101-000000-przed-odtworzeniem.sqlite", "notatki.txt", "ordax-reczna.sqlite",
                           "ordax-20200101-000000.sqlite", "ordax-20261213-140000.sqlite"}
            << 1 << QStringList{"ordax-20200101-000000.sqlite"};
    }

    void rotation()
    {
        QFETCH(QStringList, names);
        QFETCH(int, keep);
        QFETCH(QStringList, rotatedOut);
        const QDateTime now(QDate(2026, 12, 13), QTime(15, 0));
        // now is fixed, so the outcome does not depend on the clock.
        QCOMPARE(tools::backupsToRotateOut(names, QStringLiteral("sqlite"), now, keep), rotatedOut);
    }

    // The copy made before a restore outlives any number of later backups.
    void copyBeforeRestoreStays()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path(), true);
        const QString file = tools::backupDatabase(tmp.path(), 10);
        const QStringList lines = tools::restoreDatabase(tmp.path(), file);
        const QString prefix = QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: ");
        // The first report line carries the path of the copy taken before the restore.
        QVERIFY(lines.first().startsWith(prefix));
        const QString before = lines.first().mid(prefix.size());
        QVERIFY2(QFileInfo(before).fileName().contains(QStringLiteral("-przed-odtworzeniem")), qPrintable(before));
        // Eleven backups with keep 1 would rotate out any ordinary copy. The folder must end with
        // two files: the newest ordinary backup and the copy taken before the restore.
        for (int i = 0; i < 11; ++i)
            tools::backupDatabase(tmp.path(), 1);
        QVERIFY(QFileInfo::exists(before));
        QCOMPARE(QDir(tools::backupDirectory(tmp.path())).entryList(QDir::Files).size(), 2);
    }

    void secondBackupInTheSameSecondGetsItsOwnName()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path());
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << tools::backupDatabase(tmp.path(), 10);
        names.removeDuplicates();
        // Three backups in quick succession, likely within one second, must still have three
        // distinct paths, the later ones taking the -N suffix the name pattern allows.
        QCOMPARE(names.size(), 3);
    }

    void keepSetting_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("keep");
        // Unset, zero and non-numeric values all give 10, while "3" is taken as given.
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
        // Unset afterwards so later rows and tests see no leftover value.
        qunsetenv("ORDAX_BACKUP_KEEP");
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
