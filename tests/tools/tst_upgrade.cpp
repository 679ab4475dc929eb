/*
 * Checks tools::upgradeDatabase on the engine under test. A new database must get every declared
 * table, column and index plus its starting records, and a second run must change nothing. Layouts
 * left by older programs gain missing columns and counters, clear passwords become hashes, and
 * amounts become exact; a failing run leaves the database as it was; demo data is added only once.
 * Tests build old layouts with rawSql, run the upgrade, then read the result through new Database
 * connections with the scalar, countRows and dump helpers.
 */
#include "dbcheck.h"
#include "engines.h"

#include "common/passwords.h"
#include "platform/store/schemasync.h"
#include "tools/upgrade/records.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;
using testing::scalar;

namespace {

// Runs statements on a database the way an older program left it; "%ID"
// stands for the engine's row-id column.
void rawSql(const testing::TestLocation &where, const QStringList &statements)
{
    // st is taken by value, so replace() edits a copy. Every "%ID" in each statement becomes the
    // dialect's row-id column definition.
    Database db(QStringLiteral("raw"), where.path(), true);
    for (QString st : statements)
        db.run(st.replace(QLatin1String("%ID"), db.dialect().rowIdColumn()));
}

} // namespace

// initTestCase runs before any test and prepares the catalog and environment that each upgrade
// depends on.
class TestUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        // Without the variable the first user gets the default password; newDatabaseRecords sets
        // it only around its own upgrade.
        qunsetenv("ORDAX_INITIAL_PASSWORD");
        // Fills Catalog, which the layout checks below walk through.
        tools::declareAllTables();
    }

    // Every declared table, column and index exists with its declared columns.
    void newDatabaseHasDeclaredLayout()
    {
        testing::TestLocation tmp;
        const QString dir = tmp.path();
        const tools::UpgradeReport report = tools::upgradeDatabase(dir);
        // A new database counts as both created and changed.
        QVERIFY(report.created);
        QVERIFY(report.changed);

        Database db(QStringLiteral("check"), dir);
        const QStringList tables = Catalog::instance().tableNames();
        // A guard that the catalog was actually filled before the loop checks each table.
        QVERIFY(tables.size() > 30);
        for (const QString &name : tables) {
            const auto t = Catalog::instance().find(name);
            QVERIFY2(db.hasTable(name), qPrintable(name));

            // Column names come back in lower case, so declared names are lowered before the
            // comparison.
            const QStringList columns = db.dialect().columns(db, name);
            for (int i = 0; i < t->fieldCount(); ++i)
                QVERIFY2(columns.contains(t->field(i).name.toLower()),
                         qPrintable(name + QLatin1Char('.') + t->field(i).name));
            // Every table has the _id row column.
            QVERIFY(columns.contains(QLatin1String("_id")));
            // Exactly two columns beyond the declared fields, _id being one of them; any extra
            // column fails here.
            QCOMPARE(columns.size(), t->fieldCount() + 2);

            for (const IndexDef &ix : t->def().indexes) {
                // Maps the declared index to the name it has in the database.
                const QString phys = physicalIndexName(*t, ix);
                const QStringList keyColumns = db.dialect().indexColumns(db, phys);
                QVERIFY2(!keyColumns.isEmpty(), qPrintable(name + QLatin1Char('.') + ix.name));
                QStringList declared;
                for (const QString &f : ix.fields)
                    declared << f.toLower();
                // The server's index carries the row id at its end.
                if (db.isServer())
                    declared << QStringLiteral("_id");
                // Key columns must match in the declared order.
                QCOMPARE(keyColumns, declared);
            }
        }
    }

    void newDatabaseRecords()
    {
        testing::TestLocation tmp;
        // Set just around this upgrade and cleared after it, so no later test sees it.
        qputenv("ORDAX_INITIAL_PASSWORD", "Start2026");
        tools::upgradeDatabase(tmp.path());
        qunsetenv("ORDAX_INITIAL_PASSWORD");
        Database db(QStringLiteral("check"), tmp.path());

        // Each of these tables holds exactly one row in a new database.
        for (const char *single : {"param", "user", "ver", "dver", "rver", "dparam", "rparam", "viopt", "temp1"})
            QVERIFY2(tools::countRows(db, QLatin1String(single)) == 1, single);
        QCOMPARE(tools::countRows(db, QStringLiteral("ek")), 0);
        QCOMPARE(tools::countRows(db, QStringLiteral("tytw")), 0);

        // Every listed counter starts at 1.
        for (const char *counter : {"Id_ek", "Id_sfkrn", "Id_upn", "Id_upp", "Id_tytn", "Id_tytp", "Id_eus",
                                    "Id_ewoj", "Kod1", "Kod4", "Id_tytn_n", "Id_tytn_k", "up_numer",
                                    "tyt_numer"})
            QVERIFY2(scalar(db, QStringLiteral("SELECT %1 FROM param").arg(TableLayout::quote(QLatin1String(counter)))) == 1,
                     counter);
        // The first user has number 1: the next one gets 2.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_user FROM param")).toInt(), 2);
        // CheckAuth N and the four option flags 0 joined together: log-in checks start switched
        // off.
        QCOMPARE(scalar(db, QStringLiteral("SELECT CheckAuth || opcje1 || opcje2 || opcje3 || opcje4 FROM param")).toString(),
                 QStringLiteral("N0000"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Rok FROM dparam")).toInt(), QDate::currentDate().year());
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ddkn FROM dparam")).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_red || '/' || Id_ren FROM rparam")).toString(), QStringLiteral("1/1"));
        // All three version tables record 8.00.
        for (const char *v : {"ver", "dver", "rver"})
            QCOMPARE(scalar(db, QStringLiteral("SELECT Data_version FROM %1").arg(QLatin1String(v))).toString(),
                     QStringLiteral("8.00"));

        QSqlQuery user = db.run(QStringLiteral("SELECT Id_user, Login, Password, Password_hash, Zmien_haslo FROM user"));
        QVERIFY(user.next());
        QCOMPARE(user.value(0).toInt(), 1);
        QCOMPARE(user.value(1).toString(), QStringLiteral("admin"));
        // The clear Password column stays empty; only the hash is stored.
        QCOMPARE(user.value(2).toString(), QString(QLatin1String("")));
        // The hash accepts the password from ORDAX_INITIAL_PASSWORD and rejects any other.
        QVERIFY(common::verifyPassword(QStringLiteral("Start2026"), user.value(3).toString()));
        QVERIFY(!common::verifyPassword(QStringLiteral("wefro"), user.value(3).toString()));
        QCOMPARE(user.value(4).toInt(), 1); // to be changed at the first log-in
    }

    void secondRunChangesNothing()
    {
        testing::TestLocation tmp;
        tools::upgradeDatabase(tmp.path());
        QStringList before;
        {
            Database db(QStringLiteral("check"), tmp.path());
            // A row with Polish letters and typographic quotes makes the dump non-trivial and
            // tests the round trip.
            tools::insertRecord(db, QStringLiteral("ek"),
                                {{QStringLiteral("Id_EK"), 1}, {QStringLiteral("Numer"), 1},
                                 {QStringLiteral("Nazwa"), QStringLiteral("Zakład Usług Wodnych „Źródło”")}});
            before = testing::dump(db);
        }
        const tools::UpgradeReport again = tools::upgradeDatabase(tmp.path());
        QVERIFY(!again.created);
        QVERIFY(!again.changed);
        // An upgrade with nothing to do reports this single line.
        QCOMPARE(again.lines, QStringList{QStringLiteral("Nie wprowadzono żadnych zmian.")});
        Database db(QStringLiteral("check"), tmp.path());
        QCOMPARE(testing::dump(db), before);
    }

    // A database of an older version: a table short of columns, an old data
    // version and no parameters record yet.
    void olderDatabaseIsBroughtUp()
    {
        testing::TestLocation tmp;
        // The old layout: ek with three columns and one row, ver at 7.50, and no param table at
        // all.
        rawSql(tmp, {
            QStringLiteral("CREATE TABLE ek (%ID, _ver INTEGER NOT NULL DEFAULT 1, "
                           "id_ek INTEGER, numer INTEGER, nazwa VARCHAR(65) NOT NULL DEFAULT '')"),
            QStringLiteral("INSERT INTO ek (id_ek, numer, nazwa) VALUES (7, 12, 'Łukasz Żmuda')"),
            QStringLiteral("CREATE TABLE ver (%ID, _ver INTEGER NOT NULL DEFAULT 1, "
                           "data_version VARCHAR(6) NOT NULL DEFAULT '')"),
            QStringLiteral("INSERT INTO ver (data_version) VALUES ('7.50')"),
        });

        const tools::UpgradeReport report = tools::upgradeDatabase(tmp.path());
        QVERIFY(!report.created);
        // Missing fields are reported one by one; NIP is one of them.
        QVERIFY(report.lines.contains(QStringLiteral("Dodano pole ek.NIP")));

        Database db(QStringLiteral("check"), tmp.path());
        QSqlQuery ek = db.run(QStringLiteral("SELECT Id_EK, Numer, Nazwa, NIP, Saldo FROM ek"));
        QVERIFY(ek.next());
        QCOMPARE(ek.value(0).toInt(), 7);
        QCOMPARE(ek.value(1).toInt(), 12);
        QCOMPARE(ek.value(2).toString(), QStringLiteral("Łukasz Żmuda"));
        // Existing rows get an empty string in the new text column, while Saldo stays NULL.
        QCOMPARE(ek.value(3).toString(), QString(QLatin1String("")));
        QVERIFY(ek.isNull(4));
        QVERIFY(!ek.next());

        // ver still has one row, now at 8.00; MIN and COUNT are checked together.
        QCOMPARE(scalar(db, QStringLiteral("SELECT MIN(Data_version) || '/' || COUNT(*) FROM ver")).toString(), QStringLiteral("8.00/1"));
        // New counters go on after the numbers already in use.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ek FROM param")).toInt(), 8);
        // Counters start after the highest number in use: Id_ek is 7 + 1 = 8 and Kod1 is numer 12
        // + 1 = 13. Id_sfkrn starts at 1 because no entries exist.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Kod1 FROM param")).toInt(), 13);
        QCOMPARE(scalar(db, QStringLiteral("SELECT Id_sfkrn FROM param")).toInt(), 1);
    }

    // Amounts an older program left as doubles with their binary dust become
    // whole grosze: NUMERIC columns on a server, rounded values on SQLite.
    void amountsBecomeWholeGrosze()
    {
        testing::TestLocation tmp;
        rawSql(tmp, {
            QStringLiteral("CREATE TABLE ek (%ID, _ver INTEGER NOT NULL DEFAULT 1, "
                           "id_ek INTEGER, numer INTEGER, saldo DOUBLE PRECISION)"),
            QStringLiteral("INSERT INTO ek (id_ek, numer, saldo) VALUES (1, 1, 19.999999999999996), "
                           "(2, 2, 0.30000000000000004), (3, 3, 45.67), (4, 4, NULL)"),
            QStringLiteral("CREATE TABLE ver (%ID, _ver INTEGER NOT NULL DEFAULT 1, "
                           "data_version VARCHAR(6) NOT NULL DEFAULT '')"),
            QStringLiteral("INSERT INTO ver (data_version) VALUES ('8.00')"),
        });
        const tools::UpgradeReport report = tools::upgradeDatabase(tmp.path());
        // The engine decides which of two expected report lines applies.
        const bool server = tmp.engine() == testing::Engine::Postgres;
        // On SQLite, two values change: 19.999999999999996 becomes 20 and 0.30000000000000004
        // becomes 0.3. 45.67 already has two decimals and NULL is left alone.
        QVERIFY2(report.lines.contains(
                     server ? QStringLiteral("Pole ek.Saldo przechowuje kwoty dokładnie (do 2 miejsc po przecinku)")
                            : QStringLiteral("Zaokrąglono kwoty w polu ek.Saldo do 2 miejsc po przecinku (2)")),
                 qPrintable(report.lines.join(QLatin1Char('\n'))));
        Database db(QStringLiteral("check"), tmp.path());
        QSqlQuery q = db.run(QStringLiteral("SELECT saldo FROM ek ORDER BY id_ek"));
        QStringList values;
        while (q.next())
            values << (q.isNull(0) ? QStringLiteral("NULL") : QString::number(q.value(0).toDouble(), 'g', 17));
        QCOMPARE(values, (QStringList{"20", "0.29999999999999999", "45.670000000000002", "NULL"}));
        // A second run finds nothing left to do.
        QVERIFY(!tools::upgradeDatabase(tmp.path()).changed);
    }

    void clearPasswordsAreReplaced_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("hashOf"); // empty: no hash stored
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("mustChange");
        // A clear password alone is hashed, then cleared, and the user need not change it.
        QTest::newRow("clear only") << "Tajne123" << "" << "Tajne123" << "wefro" << 0;
        // Where a hash already exists it wins, and the old clear password no longer works.
        QTest::newRow("clear beside a hash") << "Stare123" << "Nowe4567" << "Nowe4567" << "Stare123" << 0;
        // With neither a password nor ORDAX_INITIAL_PASSWORD, the hash accepts "wefro" and the
        // user must change it at log-in.
        QTest::newRow("no password at all") << "" << "" << "wefro" << "" << 1;
    }

    // Older databases kept the password in clear in "Password".
    void clearPasswordsAreReplaced()
    {
        QFETCH(QString, clear);
        QFETCH(QString, hashOf);
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        QFETCH(int, mustChange);
        // The default initial password must apply in the "no password at all" row.
        qunsetenv("ORDAX_INITIAL_PASSWORD");
        testing::TestLocation tmp;
        rawSql(tmp, {
            QStringLiteral("CREATE TABLE \"user\" (%ID, _ver INTEGER NOT NULL DEFAULT 1, "
                           "id_user INTEGER, login VARCHAR(20) NOT NULL DEFAULT '', "
                           "password VARCHAR(20) NOT NULL DEFAULT '', password_hash VARCHAR(120) NOT NULL DEFAULT '')"),
            QStringLiteral("INSERT INTO \"user\" (id_user, login, password, password_hash) VALUES (1, 'admin', '%1', '%2')")
                .arg(clear, hashOf.isEmpty() ? QString() : common::hashPassword(hashOf)),
        });
        tools::upgradeDatabase(tmp.path());

        Database db(QStringLiteral("check"), tmp.path());
        QCOMPARE(tools::countRows(db, QStringLiteral("user")), 1);
        // The clear password is emptied in every row.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Password FROM user")).toString(), QString(QLatin1String("")));
        const QString hash = scalar(db, QStringLiteral("SELECT Password_hash FROM user")).toString();
        QVERIFY(common::verifyPassword(accepted, hash));
        // An empty refused value skips the negative check.
        if (!refused.isEmpty())
            QVERIFY(!common::verifyPassword(refused, hash));
        QCOMPARE(scalar(db, QStringLiteral("SELECT Zmien_haslo FROM user")).toInt(), mustChange);
    }

    // "viopt" is reached after most tables were created; its failure must undo
    // them all.
    void failureLeavesDatabaseAsItWas()
    {
        // viopt's layout makes the upgrade fail after it has already created other tables.
        testing::TestLocation tmp;
        rawSql(tmp, {
            QStringLiteral("CREATE TABLE ek (%ID, _ver INTEGER NOT NULL DEFAULT 1, nazwa VARCHAR(65))"),
            QStringLiteral("INSERT INTO ek (nazwa) VALUES ('Bożena Śliwińska')"),
            QStringLiteral("CREATE TABLE viopt (id_viopt INTEGER)"),
        });
        // The failure surfaces as an Error exception.
        QVERIFY_THROWS_EXCEPTION(Error, tools::upgradeDatabase(tmp.path()));

        Database db(QStringLiteral("check"), tmp.path());
        // Only the two original tables remain; every table the upgrade created is gone.
        QCOMPARE(testing::tableNamesIn(db), (QStringList{QStringLiteral("ek"), QStringLiteral("viopt")}));
        // ek still holds its one row with no columns added.
        QCOMPARE(testing::dump(db), QStringList{QStringLiteral("ek:1|1|Bożena Śliwińska")});
    }

    void demoData()
    {
        testing::TestLocation tmp;
        // true adds the demo data to the new database.
        tools::upgradeDatabase(tmp.path(), true);
        QStringList before;
        {
            Database db(QStringLiteral("check"), tmp.path());
            const qint64 contractors = tools::countRows(db, QStringLiteral("ek"));
            const qint64 entries = tools::countRows(db, QStringLiteral("sfkrn"));
            QVERIFY(contractors >= 5);
            QVERIFY(entries >= 20);
            // 16 rows in ewoj, so its counter reads 17 below.
            QCOMPARE(tools::countRows(db, QStringLiteral("ewoj")), 16);
            QVERIFY(tools::countRows(db, QStringLiteral("so")) > 0);
            QVERIFY(tools::countRows(db, QStringLiteral("eus")) > 0);

            // Numbers drawn from the counters, which now point past them.
            QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ek FROM param")).toLongLong(), contractors + 1);
            // The book's "none" contractor is numbered 0, not from the counter.
            QCOMPARE(scalar(db, QStringLiteral("SELECT Numer FROM ek WHERE Nazwa = 'Brak kontrahenta'")).toInt(), 0);
            // The "none" contractor takes 0, so the others use 1 to contractors − 1. With 5
            // contractors the numbers are 0 to 4 and Kod1 is 5.
            QCOMPARE(scalar(db, QStringLiteral("SELECT Kod1 FROM param")).toLongLong(), contractors);
            // A small book: entered, posted and reversed documents of several symbols.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) || '/' || SUM(CASE WHEN zatwierdzony = 'K' THEN 1 ELSE 0 END) || '/' || "
                                               "SUM(CASE WHEN storno = 'X' THEN 1 ELSE 0 END) || '/' || "
                                               "COUNT(DISTINCT dsymbol) FROM ddkn")).toString(),
                     QStringLiteral("9/7/1/4"));
            QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ddkn FROM dparam")).toInt(), 10);
            QCOMPARE(scalar(db, QStringLiteral("SELECT Id_sfkrn FROM param")).toLongLong(), entries + 1);
            QCOMPARE(scalar(db, QStringLiteral("SELECT Id_ewoj FROM param")).toInt(), 17);
            // Contractor numbers and entry ids are all distinct.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(DISTINCT Numer) FROM ek")).toLongLong(), contractors);
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(DISTINCT Id_FKRN) FROM sfkrn")).toLongLong(), entries);

            // Every entry belongs to a contractor, and "U" marks exactly those with entries.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE ID_KOP NOT IN (SELECT Numer FROM ek)")).toInt(), 0);
            // Opcje is U exactly for contractors that have at least one sfkrn entry.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ek WHERE (Opcje = 'U') <> "
                                               "EXISTS (SELECT 1 FROM sfkrn WHERE ID_KOP = ek.Numer)")).toInt(), 0);
            QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ek WHERE Opcje = ''")).toInt() > 0);
            // NALZAP takes only the values 78 and 90, and both occur in the data.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE NALZAP NOT IN (78, 90)")).toInt(), 0);
            QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE NALZAP = 90")).toInt() >= 1);
            QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE KWNDAT_1 = 221 AND NALZAP = 78")).toInt() >= 1);
            // At least one contractor has Polish letters in its data.
            QVERIFY(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ek WHERE Nazwa LIKE '%ż%' OR Miasto = 'Łódź'")).toInt() >= 1);
            QCOMPARE(scalar(db, QStringLiteral("SELECT f_nazwa1 FROM param")).toString(), QStringLiteral("Urząd Gminy Przykładowo"));

            // Reminders of receivables, and one title of each kind made from them.
            QCOMPARE(tools::countRows(db, QStringLiteral("upn")), 3);
            // Every upp row refers to an entry whose nalzap is 78.
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM upp WHERE faktura NOT IN "
                                               "(SELECT ident_ FROM sfkrn WHERE nalzap = 78)")).toInt(), 0);
            // Two titles, one of typ 1 and one of typ 2, so tyt_numer stands at 3.
            QCOMPARE(scalar(db, QStringLiteral("SELECT MIN(typ) || ',' || MAX(typ) || ',' || COUNT(*) FROM tytn")).toString(),
                     QStringLiteral("1,2,2"));
            QCOMPARE(tools::countRows(db, QStringLiteral("tytn_n")), 2);
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM upp WHERE tytul = 1")).toInt(), 4);
            QCOMPARE(scalar(db, QStringLiteral("SELECT tyt_numer FROM param")).toInt(), 3);
            // The typ 2 title carries a positive interest amount.
            QVERIFY(scalar(db, QStringLiteral("SELECT MIN(r37_kwota_odsetek) FROM tytn WHERE typ = '2'")).toDouble() > 0);
            before = testing::dump(db);
        }

        // Once only.
        const tools::UpgradeReport again = tools::upgradeDatabase(tmp.path(), true);
        // A second run with demo requested adds nothing, and the dump below is unchanged.
        QVERIFY(!again.changed);
        Database db(QStringLiteral("check"), tmp.path());
        QCOMPARE(testing::dump(db), before);
    }

    // The throw-away test server runs with fsync, synchronous_commit and
    // full_page_writes off, as no office's server may: the administrator is told.
    void serverThatMayLoseCommitsIsNamed()
    {
        testing::TestLocation tmp;
        const tools::UpgradeReport report = tools::upgradeDatabase(tmp.path());
        // SQLite gets no server warnings.
        if (tmp.engine() != testing::Engine::Postgres) {
            QCOMPARE(report.warnings, QStringList());
            return;
        }
        Database db(QStringLiteral("check"), tmp.path());
        // The warning is expected only when fsync is off; a server that syncs its commits skips
        // the test.
        if (scalar(db, QStringLiteral("SHOW fsync")).toString() != QLatin1String("off"))
            QSKIP("This server syncs its commits.");
        QCOMPARE(report.warnings,
                 QStringList{QStringLiteral(
                     "Uwaga: serwer bazy danych ma wyłączone ustawienia, od których zależy trwałość zapisanych "
                     "danych (fsync=off, full_page_writes=off, synchronous_commit=off). Po awarii zasilania albo "
                     "systemu serwera zmiany, które programy zgłosiły jako zapisane, mogą zginąć. Administrator "
                     "serwera powinien je włączyć (README, \"Several workstations\").")});
    }
};

// The tests open no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
