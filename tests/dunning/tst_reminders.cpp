/*
 * Checks the reminder rules of dunning::Reminders against a database rebuilt in a fresh temporary
 * directory for every test, with no program or window started. init() sets the param counters to
 * known values and adds contractor 5, so every id and number a test expects follows from those
 * counters. Tests create reminders on the row contractor() locates, then read the tables back with
 * rows(), which joins each result row into one string so a single comparison checks a whole row.
 * The static rules roomForPosition and coveredByRange are driven from data tables.
 */
#include "dunning/reminders/reminders.h"

#include "platform/store/database.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace text::literals;
using dunning::EntryForReminder;
using dunning::Reminders;

// The reminder rules on a small database of their own: no program is booted
// and no window is opened.
class TestReminders : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<store::Database> db_;

    // Runs the query and returns one string per result row, its columns joined with '|' in select
    // order. A NULL column reads as an empty string, and an empty result gives an empty list.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = db_->run(sql);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // A view of "ek" on contractor 5.
    std::unique_ptr<store::Table> contractor()
    {
        auto ek = std::make_unique<store::Table>(*db_, QStringLiteral("ek"));
        ek->open();
        // QVERIFY returns from the function it sits in, which must return void. Wrapping it in a
        // lambda lets this function still return the table; a failed locate only marks the test
        // failed.
        [&] { QVERIFY(ek->locate(QStringLiteral("Numer"), 5)); }();
        return ek;
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        tools::upgradeDatabase(dir_->path());
        db_ = std::make_unique<store::Database>(QStringLiteral("reminders"), dir_->path());
        // param holds the next value each counter hands out. The first reminder created gets id
        // 20, number 7 and position ids from 40.
        db_->execute(QStringLiteral("UPDATE param SET id_upn = 20, id_upp = 40, up_numer = 7, koszt = 11.6"));
        db_->execute(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, nazwa, adres, nr_domu, miasto, miasto_kod, nip) VALUES "
            "(1, 5, 'Łucja Śliwińska', 'Żytnia', '7', 'Łódź', '90-100', '725-000-00-01')"));
    }

    void cleanup()
    {
        // The database is closed first, because the directory's destruction removes the files it
        // uses.
        db_.reset();
        dir_.reset();
    }

    // One reminder with a position per entry, in the order given; interest
    // from the day after the due date; the sums kept as currency.
    // Two desks making a reminder of the same entries on one day: the second
    // is refused and draws no number.
    void sameEntriesTwiceOnOneDay()
    {
        auto ek = contractor();
        Reminders reminders(*db_);
        // The fields are invoice date, invoice number, amount and due date. The stored columns
        // show where each goes: data_fakt, faktura, kwota, and odsetki_od as the due date plus one
        // day.
        const QList<EntryForReminder> shown{{QDate(2024, 5, 9), QStringLiteral("FV/10"), 100_zl, QDate(2024, 5, 20)}};
        reminders.createFromEntries(*ek, shown, QDate(2024, 6, 3), 0_zl, {});
        try {
            reminders.createFromEntries(*ek, shown, QDate(2024, 6, 3), 0_zl, {});
            QFAIL("a second reminder of the same entry");
        } catch (const store::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Należność FV/10 jest już w upomnieniu nr 7 z tego dnia."));
        }
        // Cross-joining upn with the single param row gives the header count and the next number
        // in one row: one header, and up_numer still 8.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) || '|' || MIN(up_numer) FROM upn, param")), QStringList{"1|8"});
        // Another day it is a reminder of its own.
        reminders.createFromEntries(*ek, shown, QDate(2024, 7, 3), 0_zl, {});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM upn")), QStringList{"2"});
    }

    void createFromEntries()
    {
        auto ek = contractor();
        Reminders reminders(*db_);
        // Entries keep the order passed and are not sorted by date, so the later-dated FV/10
        // becomes lp 1.
        const qint64 id = reminders.createFromEntries(
            *ek,
            {{QDate(2024, 5, 9), QStringLiteral("FV/10"), 0.1_zl, QDate(2024, 2, 28)},
             {QDate(2024, 5, 1), QStringLiteral("FV/02"), 0.2_zl, QDate(2024, 12, 31)}},
            QDate(2024, 6, 3), 11.6_zl, QStringLiteral("Czynsz"));
        QCOMPARE(id, 20);
        // 0.3 is exactly 0.1 + 0.2, and razem adds the 11.6 costs to give 11.9. The k_ columns are
        // copied from contractor 5, and anulowane starts at 0.
        QCOMPARE(rows(QStringLiteral("SELECT id_upn, numer, data, kwota, koszty, razem, opis, k_numer, k_nazwa, "
                                     "k_miasto, k_nr_domu, anulowane FROM upn")),
                 QStringList{"20|7|2024-06-03|0.3|11.6|11.9|Czynsz|5|Łucja Śliwińska|Łódź|7|0"});
        // odsetki_od is the due date plus one day, which crosses a leap-year February end and a
        // year end. Both positions carry number 7, tytul 0 and an empty tytul_s.
        QCOMPARE(rows(QStringLiteral("SELECT id_upp, id_upn, numer_up, lp, faktura, data_fakt, kwota, odsetki_od, "
                                     "tytul, tytul_s FROM upp ORDER BY lp")),
                 (QStringList{"40|20|7|1|FV/10|2024-05-09|0.1|2024-02-29|0|",
                              "41|20|7|2|FV/02|2024-05-01|0.2|2025-01-01|0|"}));
        QCOMPARE(rows(QStringLiteral("SELECT id_upn, id_upp, up_numer FROM param")), QStringList{"21|42|8"});
    }

    // A position added by hand starts after the last one, with the same
    // defaults as a created one; the number it drew stays used when it is
    // dropped.
    void appendPosition()
    {
        auto ek = contractor();
        Reminders reminders(*db_);
        const qint64 idUpn = reminders.createFromEntries(
            *ek, {{QDate(2024, 5, 9), QStringLiteral("FV/10"), 100_zl, QDate(2024, 5, 20)}}, QDate(2024, 6, 3), 0_zl, {});
        store::Table headers(*db_, QStringLiteral("upn"));
        headers.open();
        store::Table positions(*db_, QStringLiteral("upp"));
        positions.setOrderFields({QStringLiteral("Id_upn")});
        // positions follows the current header through Id_upn, so appending and posting act on the
        // header located below.
        positions.setMaster(&headers, QStringLiteral("Id_upn"), QStringLiteral("Id_upn"));
        positions.open();
        QVERIFY(headers.locate(QStringLiteral("Id_upn"), idUpn));

        QCOMPARE(reminders.appendPosition(positions, headers), 41);
        // Cancelling drops the unsaved row but not its id. The next append gets 42, and 41 never
        // reaches upp.
        positions.cancel();
        QCOMPARE(reminders.appendPosition(positions, headers), 42);
        positions.setText(QStringLiteral("Faktura"), QStringLiteral("FV/11"));
        positions.setMoney(QStringLiteral("Kwota"), 50_zl);
        // Posting stores the row and updates the header: kwota is 100 + 50 = 150, and razem is
        // also 150 because this reminder's costs are 0.
        reminders.postPosition(positions, headers);
        QCOMPARE(rows(QStringLiteral("SELECT id_upp, id_upn, numer_up, lp, faktura, tytul, tytul_s FROM upp "
                                     "ORDER BY lp")),
                 (QStringList{"40|20|7|1|FV/10|0|", "42|20|7|2|FV/11|0|"}));
        QCOMPARE(rows(QStringLiteral("SELECT kwota, razem FROM upn")), QStringList{"150|150"});
    }

    void roomForPosition_data()
    {
        QTest::addColumn<int>("positions");
        QTest::addColumn<bool>("room");
        // roomForPosition takes the count already present, so a fifth position is refused, and so
        // is any count above four.
        QTest::newRow("none") << 0 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("four") << 4 << false;
        QTest::newRow("five, from an older program") << 5 << false;
    }

    void roomForPosition()
    {
        QFETCH(int, positions);
        QFETCH(bool, room);
        QCOMPARE(Reminders::roomForPosition(positions), room);
    }

    // Reminders 5, 6, 7 and 9 (ids 1-4), by name in the order 9, 5, 7, 6: a
    // range starts at its first number and runs in the view's order up to the
    // first reminder numbered above its end.
    void coveredByRange_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("by number") << "numer1" << qint64(5) << qint64(7) << QList<qint64>{1, 2, 3};
        QTest::newRow("by number, one") << "numer1" << qint64(6) << qint64(6) << QList<qint64>{2};
        // No reminder is numbered 8, so the range is empty even though 9 lies inside it.
        QTest::newRow("start not issued") << "numer1" << qint64(8) << qint64(9) << QList<qint64>{};
        // Reminder 5 is taken first. The next row by name is 7, which is above 6 and stops the run
        // before 6 is reached.
        QTest::newRow("by name, stops above the end") << "k_nazwa1" << qint64(5) << qint64(6) << QList<qint64>{1};
        // 9 is the first row by name and no later row exceeds 9, so 5, 7 and 6 all follow it.
        QTest::newRow("by name, lower numbers after the start")
            << "k_nazwa1" << qint64(9) << qint64(9) << QList<qint64>{4, 1, 3, 2};
    }

    void coveredByRange()
    {
        QFETCH(QString, index);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QList<qint64>, ids);
        db_->execute(QStringLiteral("INSERT INTO upn (id_upn, numer, k_nazwa) VALUES "
                                    "(1, 5, 'B'), (2, 6, 'D'), (3, 7, 'C'), (4, 9, 'A')"));
        store::Table headers(*db_, QStringLiteral("upn"));
        headers.setIndexName(index);
        headers.open();
        // The cursor starts on id 2 so the last check can show that coveredByRange leaves it where
        // it found it.
        QVERIFY(headers.locate(QStringLiteral("Id_upn"), 2));
        QCOMPARE(Reminders::coveredByRange(headers, from, to), ids);
        QCOMPARE(headers.integer(QStringLiteral("Id_upn")), 2);
    }

    // Deleting takes the positions with it; the number goes back only when asked.
    void remove_data()
    {
        QTest::addColumn<bool>("decrease");
        QTest::addColumn<int>("number");
        QTest::newRow("number kept") << false << 8;
        QTest::newRow("number lowered") << true << 7;
    }

    void remove()
    {
        QFETCH(bool, decrease);
        QFETCH(int, number);
        auto ek = contractor();
        Reminders reminders(*db_);
        const qint64 id = reminders.createFromEntries(
            *ek, {{QDate(2024, 5, 9), QStringLiteral("FV/10"), 100_zl, QDate(2024, 5, 20)}}, QDate(2024, 6, 3), 0_zl, {});
        // The flag decides whether up_numer goes back from 8 to 7.
        reminders.remove(id, decrease);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM upn")), QStringList{"0"});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM upp")), QStringList{"0"});
        QCOMPARE(rows(QStringLiteral("SELECT up_numer FROM param")), QStringList{QString::number(number)});
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
