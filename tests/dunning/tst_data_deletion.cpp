/*
 * Checks DataDeletion::run on a small dated database: each test builds a fresh Db, runs one
 * DeletionChoice of a date range and record kinds, and compares what remains through Db::left. The
 * ranges rows cover included range ends, empty dates and each kind alone; failureDeletesNothing
 * makes title deletion fail through a trigger and expects nothing removed.
 */
#include "dunning/maintenance/data_deletion.h"
#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;

// Entries, reminders and titles dated around January 2024, one of each kind
// without a date. Title 1 (20.01) took position 21 of reminder 2 (1.02);
// title 2 (5.02) took positions 22 and 23; title 3 has no date and took 24.
struct Db {
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    Db()
    {
        // The schema has to exist before the Database opens the directory, since every insert
        // below needs its tables.
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("deletion"), dir.path());
        db->execute(QStringLiteral("INSERT INTO sfkrn (id_fkrn, ident_, datdow) VALUES (1, 'E1', NULL), "
                                   "(2, 'E2', '2024-01-01'), (3, 'E3', '2024-01-02'), (4, 'E4', '2024-01-31'), "
                                   "(5, 'E5', '2024-02-01')"));
        db->execute(QStringLiteral("INSERT INTO upn (id_upn, numer, data) VALUES (1, 1, '2024-01-15'), "
                                   "(2, 2, '2024-02-01'), (3, 3, NULL), (4, 4, '2024-01-31')"));
        db->execute(QStringLiteral(
            "INSERT INTO upp (id_upp, id_upn, lp, faktura, tytul, tytul_s, tytul_num, tytul_num_s) VALUES "
            "(11, 1, 1, 'F11', 0, '', 0, ''), (21, 2, 1, 'F21', 1, 'T', 1, 'T/1'), (22, 2, 2, 'F22', 1, 'T', 2, 'T/2'), "
            "(23, 2, 3, 'F23', 1, 'T', 2, 'T/2'), (24, 2, 4, 'F24', 1, 'T', 3, 'T/3'), (31, 3, 1, 'F31', 0, '', 0, ''), "
            "(41, 4, 1, 'F41', 0, '', 0, '')"));
        // id_upp to id_upp4 hold the positions a title took; unused slots hold 0.
        db->execute(QStringLiteral(
            "INSERT INTO tytn (id_tytn, 05_numer, 06_data, id_upp, id_upp1, id_upp2, id_upp3, id_upp4) VALUES "
            "(1, 1, '2024-01-20', 21, 0, 0, 0, 0), (2, 2, '2024-02-05', 0, 22, 23, 0, 0), "
            "(3, 3, NULL, 0, 24, 0, 0, 0)"));
        db->execute(QStringLiteral("INSERT INTO tytn_n (id_tytn_n, id_tytn) VALUES (1, 1), (2, 2), (3, 3)"));
        db->execute(QStringLiteral("INSERT INTO tytn_r (id_tytn_r, id_tytn) VALUES (1, 1)"));
    }
    // Joins the query's first column with single spaces, in the query's order; no rows give an
    // empty string.
    QString ids(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db->run(sql);
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(' '));
    }
    // What is left: entries | reminders | positions | titles | section N | taken positions.
    QString left()
    {
        // Each part is ordered so equal states give equal strings; the last part glues a marked
        // position to its marks, e.g. 21, 'T', 1, 'T/1' become 21T1T/1.
        return QStringList{ids(QStringLiteral("SELECT ident_ FROM sfkrn ORDER BY id_fkrn")),
                           ids(QStringLiteral("SELECT id_upn FROM upn ORDER BY id_upn")),
                           ids(QStringLiteral("SELECT id_upp FROM upp ORDER BY id_upp")),
                           ids(QStringLiteral("SELECT id_tytn FROM tytn ORDER BY id_tytn")),
                           ids(QStringLiteral("SELECT id_tytn FROM tytn_n ORDER BY id_tytn")),
                           ids(QStringLiteral("SELECT id_upp || tytul_s || tytul_num || tytul_num_s FROM upp "
                                              "WHERE tytul = 1 ORDER BY id_upp"))}
            .join(QStringLiteral(" | "));
    }
};

class TestDataDeletion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ranges_data();
    void ranges();
    void failureDeletesNothing();
};

void TestDataDeletion::ranges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("kinds"); // E entries, U reminders, T titles
    QTest::addColumn<QString>("left");
    const QString all = QStringLiteral("E1 E2 E3 E4 E5 | 1 2 3 4 | 11 21 22 23 24 31 41 | 1 2 3 | 1 2 3 | "
                                       "21T1T/1 22T2T/2 23T2T/2 24T3T/3");
    QTest::newRow("nothing chosen") << QDate(2024, 1, 1) << QDate(2024, 12, 31) << QString() << all;
    // E2, E3 and E4 go but not undated E1 or E5 on 1.02; reminders 1 and 4 go with positions 11
    // and 41; title 1 goes, and position 21 stays but unmarked.
    QTest::newRow("January, both ends included")
        << QDate(2024, 1, 1) << QDate(2024, 1, 31) << QStringLiteral("EUT")
        << QStringLiteral("E1 E5 | 2 3 | 21 22 23 24 31 | 2 3 | 2 3 | 22T2T/2 23T2T/2 24T3T/3");
    // E2 on 1.01 and E4 on 31.01 lie just outside, so only E3 and reminder 1 go.
    QTest::newRow("the day after the end is kept")
        << QDate(2024, 1, 2) << QDate(2024, 1, 30) << QStringLiteral("EU")
        << QStringLiteral("E1 E2 E4 E5 | 2 3 4 | 21 22 23 24 31 41 | 1 2 3 | 1 2 3 | "
                          "21T1T/1 22T2T/2 23T2T/2 24T3T/3");
    // E1, reminder 3 with position 31, and title 3, which frees position 24.
    QTest::newRow("both ends empty: only records without a date")
        << QDate() << QDate() << QStringLiteral("EUT")
        << QStringLiteral("E2 E3 E4 E5 | 1 2 4 | 11 21 22 23 24 41 | 1 2 | 1 2 | 21T1T/1 22T2T/2 23T2T/2");
    // Undated E1 goes too, with E2 and E3.
    QTest::newRow("empty start: everything up to the end")
        << QDate() << QDate(2024, 1, 2) << QStringLiteral("E")
        << QStringLiteral("E4 E5 | 1 2 3 4 | 11 21 22 23 24 31 41 | 1 2 3 | 1 2 3 | "
                          "21T1T/1 22T2T/2 23T2T/2 24T3T/3");
    QTest::newRow("empty end after a start: nothing") << QDate(2024, 1, 1) << QDate() << QStringLiteral("EUT") << all;
    // Titles 1 and 2 go and free 21, 22 and 23; undated title 3 stays and no position row is
    // deleted.
    QTest::newRow("titles only: their positions free, reminders kept")
        << QDate(2024, 1, 1) << QDate(2024, 2, 28) << QStringLiteral("T")
        << QStringLiteral("E1 E2 E3 E4 E5 | 1 2 3 4 | 11 21 22 23 24 31 41 | 3 | 3 | 24T3T/3");
}

void TestDataDeletion::ranges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, kinds);
    QFETCH(QString, left);
    Db d;
    // Each letter of kinds turns on one of the three flags after the dates; an empty kinds leaves
    // all three off.
    DeletionChoice c{from, to, kinds.contains(QLatin1Char('E')), kinds.contains(QLatin1Char('U')),
                     kinds.contains(QLatin1Char('T'))};
    DataDeletion(*d.db).run(c);
    QCOMPARE(d.left(), left);
    // The titles' other records stay.
    QCOMPARE(d.ids(QStringLiteral("SELECT id_tytn FROM tytn_r")), QStringLiteral("1"));
}

void TestDataDeletion::failureDeletesNothing()
{
    Db d;
    const QString before = d.left();
    // A title that cannot go stops the deletion after entries and reminders went.
    d.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tytn BEGIN SELECT RAISE(ABORT, 'zablokowane'); END"));
    // Only the dates are given; the kind flags keep DeletionChoice's defaults.
    QVERIFY_THROWS_EXCEPTION(store::Error, DataDeletion(*d.db).run({QDate(2024, 1, 1), QDate(2024, 12, 31)}));
    // Equality with the snapshot means the entries and reminders deleted before the failure were
    // put back too.
    QCOMPARE(d.left(), before);
}

QTEST_GUILESS_MAIN(TestDataDeletion)
#include "tst_data_deletion.moc"
