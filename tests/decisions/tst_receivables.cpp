/*
 * Exercises receivable handling on a small database built by the DecisionsDb fixture. Payments
 * checks typed amounts and settles or withdraws one-time and cyclic receivables together with the
 * decision's prepayment. CyclicGeneration issues the yearly cyclic receivables and moves the date
 * from which the next run is allowed. Handover passes due receivables to the reminders table
 * sfkrn. Most tests first approve a decision, which leaves receivable 100 (101 for a second
 * decision) to work on. Several tests add an SQLite trigger that aborts one write, then check that
 * the whole operation was undone, not just that write.
 */
#include "decisions/receivables/cyclic_generation.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/handover.h"
#include "decisions/receivables/payments.h"
#include "decisionsfixture.h"

#include <QtTest>

#include <functional>

using namespace decisions;

// Settlement, the yearly run and the hand-over, on a small database.
class TestReceivables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Polish default locale makes amounts format and parse with a decimal comma, which the
    // expected strings such as "70,00" rely on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void paidAmount_data();
    void paidAmount();
    void cyclicSettlementKeepsThePrepayment();
    void secondDeskIsRefused_data();
    void secondDeskIsRefused();
    void oneTimeSettlementAndWithdrawal();
    void takingBackFromReminders();

    void takesPart_data();
    void takesPart();
    void yearlyRun();
    void runThatFailsMakesNothing();
    void nextRunDate_data();
    void nextRunDate();

    void handOverState_data();
    void handOverState();
    void handedOverEntry();
    void handOverTwiceIsRefusedWhileTheEntryExists();
    void handOverThatFailsLeavesNoEntry();
};

// Each row gives the due amount, the prepayment, the proposed payment as formatted text, the text
// the user typed, the expected error (empty when accepted) and the prepayment left afterwards;
// every refused row expects a new prepayment of zero.
void TestReceivables::paidAmount_data()
{
    QTest::addColumn<double>("due");
    QTest::addColumn<double>("prepayment");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("newPrepayment");
    const QString ok;
    // The proposal is due minus prepayment: 100 - 30 gives 70,00. The new prepayment is prepayment
    // + typed - due, here 30 + 70 - 100 = 0.
    QTest::newRow("prepayment covers part") << 100.0 << 30.0 << "70,00" << "70,00" << ok << 0.0;
    // An overpayment becomes prepayment: 0 + 150 - 100 leaves 50.
    QTest::newRow("overpaid") << 100.0 << 0.0 << "100,00" << "150,00" << ok << 50.0;
    // The prepayment exceeds the due amount, so the proposal stops at 0,00 rather than going
    // negative, and 120 - 100 = 20 remains.
    QTest::newRow("prepayment covers all") << 100.0 << 120.0 << "0,00" << "0,00" << ok << 20.0;
    // A decimal point is read like the comma: 100.10 - 100 leaves 0.10.
    QTest::newRow("a point is read too") << 100.0 << 0.0 << "100,00" << "100.10" << ok << 0.1;
    QTest::newRow("short") << 100.0 << 30.0 << "70,00" << "60,00"
                           << QString::fromUtf8("Przedpłata i wpłacona kwota nie wystarczają do rozliczenia.") << 0.0;
    // A single grosz short is refused as well: 30 + 69,99 is below 100.
    QTest::newRow("a grosz short") << 100.0 << 30.0 << "70,00" << "69,99"
                                   << QString::fromUtf8("Przedpłata i wpłacona kwota nie wystarczają do rozliczenia.") << 0.0;
    QTest::newRow("letters") << 100.0 << 0.0 << "100,00" << "sto" << QString::fromUtf8("Błędnie wpisana kwota.") << 0.0;
    QTest::newRow("negative") << 100.0 << 0.0 << "100,00" << "-5" << QString::fromUtf8("Błędnie wpisana kwota.") << 0.0;
    QTest::newRow("empty") << 100.0 << 0.0 << "100,00" << "" << QString::fromUtf8("Błędnie wpisana kwota.") << 0.0;
    // In doubles 0.1 + 0.2 is not exactly 0.3, so a remainder of exactly zero here shows that the
    // check adds up in Currency and not in double.
    QTest::newRow("fractions add up") << 0.3 << 0.1 << "0,20" << "0,20" << ok << 0.0;
    const QString bad = QString::fromUtf8("Błędnie wpisana kwota.");
    QTest::newRow("a third decimal") << 100.0 << 0.0 << "100,00" << "100,005" << bad << 0.0;
    // "12.345" is refused rather than read as twelve thousand with a grouping point or as a
    // decimal with three places.
    QTest::newRow("a point before three digits") << 100.0 << 0.0 << "100,00" << "12.345" << bad << 0.0;
    QTest::newRow("nan") << 100.0 << 0.0 << "100,00" << "nan" << bad << 0.0;
    QTest::newRow("inf") << 100.0 << 0.0 << "100,00" << "inf" << bad << 0.0;
    QTest::newRow("exponent") << 100.0 << 0.0 << "100,00" << "1e3" << bad << 0.0;
    // A space is accepted as a thousands separator: 1234,56 - 100 leaves 1134,56.
    QTest::newRow("thousands spaced") << 100.0 << 0.0 << "100,00" << "1 234,56" << ok << 1134.56;
}

void TestReceivables::paidAmount()
{
    QFETCH(double, due);
    QFETCH(double, prepayment);
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(double, newPrepayment);
    using text::Currency;
    // The proposal goes through formatAmount, so this also checks the display form with a comma
    // and two decimals.
    QCOMPARE(Payments::formatAmount(Payments::proposedPaid(Currency::fromDouble(due), Currency::fromDouble(prepayment))),
             proposed);
    const PaidCheck c = Payments::checkPaid(typed, Currency::fromDouble(due), Currency::fromDouble(prepayment));
    QCOMPARE(c.error, error);
    // Both sides are turned into Currency plain strings, so the comparison does not depend on
    // double rounding.
    QCOMPARE(c.newPrepayment.toPlainString(), Currency::fromDouble(newPrepayment).toPlainString());
}

void TestReceivables::cyclicSettlementKeepsThePrepayment()
{
    DecisionsDb f;
    // A cyclic ("C") decision; approving it creates receivable 100, the one every Payments call
    // below uses.
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 100);
    Decisions(*f.db).approve(7);
    f.db->execute(QStringLiteral("UPDATE red SET przedplata = 30"));
    Payments p(*f.db);
    QCOMPARE(p.prepaymentOf(100).toPlainString(), QStringLiteral("30.00"));
    // Settling with an empty paid amount returns 30.00, marks the receivable R with the payment
    // date and leaves the decision's prepayment at 0.
    QCOMPARE(p.settleCyclic(100, QDate(2006, 4, 2), {}).toPlainString(), QStringLiteral("30.00"));
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone FROM ren")).toString(), QStringLiteral("R"));
    QCOMPARE(f.value(QStringLiteral("SELECT datazaplaty FROM ren")).toString(), QStringLiteral("2006-04-02"));
    QCOMPARE(f.value(QStringLiteral("SELECT przedplata FROM red")).toDouble(), 0.0);
    // Withdrawal credits the whole amount: what was paid stays with the decision.
    f.db->execute(QStringLiteral("UPDATE red SET przedplata = 50"));
    // The 50 already held plus the receivable's 100 gives 150, and the R mark and the payment date
    // are cleared.
    QCOMPARE(p.withdrawCyclic(100).toPlainString(), QStringLiteral("150.00"));
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone FROM ren")).toString(), QString());
    QVERIFY(f.value(QStringLiteral("SELECT datazaplaty FROM ren")).isNull());
    QCOMPARE(f.value(QStringLiteral("SELECT przedplata FROM red")).toDouble(), 150.0);
    // Settlement and prepayment go together: a refused prepayment leaves the
    // receivable open.
    f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF przedplata ON red "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger aborts every prepayment update, so settleCyclic throws store::Error and the R
    // mark written in the same operation must be undone too.
    QVERIFY_THROWS_EXCEPTION(store::Error, p.settleCyclic(100, QDate(2006, 4, 2), text::Currency::fromUnits(500000)));
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone FROM ren")).toString(), QString());
    // Withdrawal also writes the prepayment, so it is refused in the same way.
    QVERIFY_THROWS_EXCEPTION(store::Error, p.withdrawCyclic(100));
    // A receivable whose decision is gone.
    f.db->execute(QStringLiteral("DROP TRIGGER refuse"));
    // With red emptied, the receivable has no decision, and prepaymentOf must throw with this
    // message instead of returning a value.
    f.db->execute(QStringLiteral("DELETE FROM red"));
    try {
        p.prepaymentOf(100);
        QFAIL("no decision");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Nie znaleziono decyzji !"));
    }
}

// Two desks showed the same receivable (open, prepayment 80,00). What one
// does first, the other is refused, and nothing is counted twice.
void TestReceivables::secondDeskIsRefused_data()
{
    // Each row names which action both desks attempt and the message the second desk must get.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after"); // rozliczone|przedplata|receivables
    // After the double settle, the mark is R, the prepayment of 80 is used up to 0, and there is
    // still one receivable.
    QTest::newRow("settle twice") << "settle"
                                  << QString::fromUtf8("Należność została już rozliczona na innym stanowisku.")
                                  << "R|0|1";
    // The settlement made beforehand is withdrawn once, so the prepayment is 0 + 100 = 100 and the
    // mark is empty.
    QTest::newRow("withdraw twice") << "withdraw"
                                    << QString::fromUtf8("Rozliczenie należności zostało już wycofane na innym "
                                                         "stanowisku.")
                                    << "|100|1";
    // Desk B's prepayment of 50 stands, and desk A's settlement against the 80 it showed is
    // refused.
    QTest::newRow("prepayment changed meanwhile")
        << "prepayment"
        << QString::fromUtf8("Przedpłata decyzji została zmieniona na innym stanowisku. Rozlicz należność ponownie.")
        << "|50|1";
    // One-time receivables leave the prepayment at 80 throughout.
    QTest::newRow("one-time settle twice") << "one-time settle"
                                           << QString::fromUtf8("Należność została już rozliczona na innym "
                                                                "stanowisku.")
                                           << "R|80|1";
    QTest::newRow("one-time withdraw twice") << "one-time withdraw"
                                             << QString::fromUtf8("Rozliczenie należności zostało już wycofane na "
                                                                  "innym stanowisku.")
                                             << "|80|1";
    // The first run issued a second receivable (count 2) and moved the allowed date, so the
    // identical second run fails on the date limit.
    QTest::newRow("yearly run twice") << "run" << QString::fromUtf8("Nie osiągnięto daty granicznej (zobacz menu->parametry)")
                                      << "|80|2";
}

void TestReceivables::secondDeskIsRefused()
{
    using text::Currency;
    QFETCH(QString, step);
    QFETCH(QString, message);
    QFETCH(QString, after);
    DecisionsDb f;
    // Rows whose name starts with "one-time" use a one-time ("-") decision; all others use a
    // cyclic one.
    const bool oneTime = step.startsWith(QLatin1String("one-time"));
    f.addDecision(7, QStringLiteral("12/2006"), oneTime ? QStringLiteral("-") : QStringLiteral("C"), 100, 100);
    Decisions(*f.db).approve(7);
    f.db->execute(QStringLiteral("UPDATE red SET przedplata = 80"));
    // A second connection on the fixture's directory plays desk B: it sees the same data but has
    // its own Database object.
    store::Database other(QStringLiteral("desk B"), f.dir.path());
    const QDate paid(2006, 4, 2);
    // This is the prepayment desk A is treated as having shown, passed as the fourth settleCyclic
    // argument; the "prepayment" row checks that a prepayment changed since then causes a refusal.
    const Currency shown = Currency::fromUnits(800000);
    using Step = std::function<void(store::Database &)>;
    const Step settleCyclic = [&](store::Database &db) { Payments(db).settleCyclic(100, paid, {}, shown); };
    const Step settle = [&](store::Database &db) { Payments(db).settle(100, paid); };
    Step deskB, deskA;
    if (step == QLatin1String("settle")) {
        deskB = deskA = settleCyclic;
    } else if (step == QLatin1String("withdraw")) {
        // For the withdraw row, the receivable is settled beforehand, so both desks then try to
        // withdraw that same settlement.
        settleCyclic(other);
        deskB = deskA = [](store::Database &db) { Payments(db).withdrawCyclic(100); };
    } else if (step == QLatin1String("prepayment")) {
        // Desk B changes the prepayment and bumps _ver, then desk A settles while still holding
        // the 80 it showed.
        deskB = [](store::Database &db) { db.execute(QStringLiteral("UPDATE red SET przedplata = 50, _ver = _ver + 1")); };
        deskA = settleCyclic;
    } else if (step == QLatin1String("one-time settle")) {
        deskB = deskA = settle;
    } else if (step == QLatin1String("one-time withdraw")) {
        settle(other);
        deskB = deskA = [](store::Database &db) { Payments(db).withdraw(100); };
    } else {
        deskB = deskA = [](store::Database &db) {
            // The arguments are the issue date, the payment date and today (see yearlyRun). After
            // desk B's run the allowed date has moved a year on.
            CyclicGeneration(db).run(QDate(2007, 1, 10), QDate(2007, 1, 15), QDate(2007, 1, 10));
        };
    }
    // Desk B always acts first, and desk A must then be refused with the row's message.
    deskB(other);
    try {
        deskA(*f.db);
        QFAIL("the second desk was not refused");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), message);
    }
    // red holds one decision, so the cross join ren × red has one row per receivable and COUNT
    // gives the number of receivables; MIN picks the single mark and prepayment.
    QCOMPARE(f.value(QStringLiteral("SELECT MIN(ren.rozliczone) || '|' || CAST(MIN(red.przedplata) AS INTEGER) || '|' || COUNT(*) "
                                    "FROM ren, red"))
                 .toString(),
             after);
}

void TestReceivables::oneTimeSettlementAndWithdrawal()
{
    DecisionsDb f;
    // A one-time decision; approving it creates receivable 100.
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    Decisions(*f.db).approve(7);
    Payments p(*f.db);
    // Settlement writes the R mark and the payment date, read back here joined into one string.
    p.settle(100, QDate(2006, 4, 1));
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone || datazaplaty FROM ren")).toString(), QStringLiteral("R2006-04-01"));
    p.withdraw(100);
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone FROM ren")).toString(), QString());
    QVERIFY(f.value(QStringLiteral("SELECT datazaplaty FROM ren")).isNull());
    // A null payment date is refused.
    QVERIFY_THROWS_EXCEPTION(store::Error, p.settle(100, QDate()));
}

void TestReceivables::takingBackFromReminders()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    Decisions(*f.db).approve(7);
    // The hand-over writes an sfkrn entry whose ident is the receivable's number "12/2006-1" and
    // marks the receivable.
    Handover(*f.db).handOver(100, QDate(2006, 4, 1));
    // This second entry's ident "12/2006-10" begins with the same text as "12/2006-1", so it
    // checks that take-back matches the whole number and not a prefix.
    f.db->execute(QStringLiteral("INSERT INTO sfkrn (id_fkrn, nalzap, ident_) VALUES (1, 78, '12/2006-10')"));
    Payments p(*f.db);
    // It returns true once it has removed the matching entry, and the receivable's hand-over mark
    // is cleared.
    QVERIFY(p.takeBackFromReminders(100));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 1); // only the other number stays
    QCOMPARE(f.value(QStringLiteral("SELECT wyslaneupomnienia FROM ren")).toString(), QString());
    // An entry another program removed: nothing changes, the mark stays.
    f.db->execute(QStringLiteral("UPDATE ren SET wyslaneupomnienia = 'U'"));
    // When no entry matches, it returns false and leaves the U mark as it was.
    QVERIFY(!p.takeBackFromReminders(100));
    QCOMPARE(f.value(QStringLiteral("SELECT wyslaneupomnienia FROM ren")).toString(), QStringLiteral("U"));
}

// Rows start from a decision that takes part (cyclic, approved "Z", not cancelled, without end
// "T") and change one property at a time.
void TestReceivables::takesPart_data()
{
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("approved");
    QTest::addColumn<QString>("anulowane");
    QTest::addColumn<QString>("bezterminowa");
    QTest::addColumn<QDate>("until");
    QTest::addColumn<bool>("takesPart");
    const QDate today(2007, 1, 10);
    QTest::newRow("approved, without end") << "C" << "Z" << "N" << "T" << QDate() << true;
    QTest::newRow("valid until today") << "C" << "Z" << "N" << "N" << today << true;
    // The end date is inclusive: valid until today takes part, valid until yesterday does not.
    QTest::newRow("valid until yesterday") << "C" << "Z" << "N" << "N" << today.addDays(-1) << false;
    // A limited ("N") decision with no end date never takes part.
    QTest::newRow("limited without a date") << "C" << "Z" << "N" << "N" << QDate() << false;
    QTest::newRow("not approved") << "C" << "" << "N" << "T" << QDate() << false;
    QTest::newRow("one-time") << "-" << "Z" << "N" << "T" << QDate() << false;
    QTest::newRow("cancelled") << "C" << "Z" << "T" << "T" << QDate() << false;
}

void TestReceivables::takesPart()
{
    QFETCH(QString, typ);
    QFETCH(QString, approved);
    QFETCH(QString, anulowane);
    QFETCH(QString, bezterminowa);
    QFETCH(QDate, until);
    QFETCH(bool, takesPart);
    DecisionsDb f;
    // The type, approval mark, open-end flag, end date and cancel flag come from the row.
    f.addDecision(7, QStringLiteral("12/2006"), typ, 100, 80, approved, bezterminowa, until, anulowane, 2);
    const QDate today(2007, 1, 10);
    store::Query red(*f.db);
    red.setSql(QStringLiteral("SELECT * FROM red"));
    red.open();
    // takesPart judges the open red record as of today.
    QCOMPARE(CyclicGeneration::takesPart(red, today), takesPart);
    // The run itself chooses the same decisions.
    QCOMPARE(CyclicGeneration(*f.db).run(today, QDate(2007, 1, 15), today), takesPart ? 1 : 0);
}

void TestReceivables::yearlyRun()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("C"), 50, 40);
    f.addDecision(9, QStringLiteral("14/2006"), QStringLiteral("C"), 50, 40); // never approved
    Decisions d(*f.db);
    d.approve(7);
    d.approve(8);
    CyclicGeneration g(*f.db);
    // The fixture's initial allowed date. allowed() is false the day before it and true from that
    // day on.
    QCOMPARE(g.allowedFrom(), QDate(2007, 1, 1));
    QVERIFY(!CyclicGeneration::allowed(g.allowedFrom(), QDate(2006, 12, 31)));
    QVERIFY(CyclicGeneration::allowed(g.allowedFrom(), QDate(2007, 1, 1)));
    // run returns the number of receivables issued: only decisions 7 and 8 are approved.
    QCOMPARE(g.run(QDate(2007, 1, 10), QDate(2007, 1, 15), QDate(2007, 1, 10)), 2);
    store::Query ren(*f.db);
    // Approval made the "-1" receivables, so the run's receivables carry the decision number plus
    // "-2".
    ren.setSql(QStringLiteral("SELECT * FROM ren WHERE numer LIKE '%-2' ORDER BY id_ren"));
    ren.open();
    QCOMPARE(ren.recordCount(), 2);
    // Ids continue from rparam's counter: the approvals took 100 and 101, and the run takes 102
    // and 103.
    QCOMPARE(ren.integer(QStringLiteral("Id_ren")), 102);
    QCOMPARE(ren.text(QStringLiteral("Numer")), QStringLiteral("12/2006-2"));
    // The amount is the fifth addDecision argument (80), not the 100 passed before it.
    QCOMPARE(ren.number(QStringLiteral("Kwota")), 80.0);
    // DataWystawienia comes from the first run argument and DataPlatnosci from the second.
    QCOMPARE(ren.date(QStringLiteral("DataWystawienia")), QDate(2007, 1, 10));
    QCOMPARE(ren.date(QStringLiteral("DataPlatnosci")), QDate(2007, 1, 15));
    QCOMPARE(ren.text(QStringLiteral("Ek_Symbol")), QString::fromUtf8("ŚLIW"));
    QCOMPARE(ren.integer(QStringLiteral("Ek_Numer")), 5);
    QCOMPARE(ren.text(QStringLiteral("Rozliczone")), QString());
    ren.next();
    QCOMPARE(ren.text(QStringLiteral("Numer")), QStringLiteral("13/2006-2"));
    QCOMPARE(ren.integer(QStringLiteral("Id_ren")), 103);
    // rparam.id_ren holds the next free receivable id, 104 after 103 was used.
    QCOMPARE(f.count(QStringLiteral("SELECT id_ren FROM rparam")), 104);
    // numerplatnosci holds the next payment number: 3 for each of 7 and 8 after their second
    // receivable, 6 in sum, while decision 9, never approved, keeps 1.
    QCOMPARE(f.count(QStringLiteral("SELECT SUM(numerplatnosci) FROM red WHERE id_red IN (7, 8)")), 6);
    QCOMPARE(f.count(QStringLiteral("SELECT numerplatnosci FROM red WHERE id_red = 9")), 1);
    // A successful run moves the allowed date one year on, so a run is again refused until then.
    QCOMPARE(g.allowedFrom(), QDate(2008, 1, 1));
    QVERIFY(!CyclicGeneration::allowed(g.allowedFrom(), QDate(2007, 12, 31)));
}

void TestReceivables::runThatFailsMakesNothing()
{
    DecisionsDb f;
    // Five approved cyclic decisions without end, each with next payment number 2 (sum 10) and no
    // receivable yet.
    for (int i = 1; i <= 5; ++i)
        f.addDecision(i, QStringLiteral("%1/2006").arg(i), QStringLiteral("C"), 100, 80, QStringLiteral("Z"),
                      QStringLiteral("T"), QDate(), QStringLiteral("N"), 2);
    // Only the fourth decision's insert is aborted, so inserts the same run made for other
    // decisions must be undone as well.
    f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ren WHEN NEW.numer = '4/2006-2' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY_THROWS_EXCEPTION(store::Error, CyclicGeneration(*f.db).run(QDate(2007, 1, 10), QDate(2007, 1, 15),
                                                                       QDate(2007, 1, 10)));
    // No receivable, unchanged payment numbers, id counter and allowed date: a failed run leaves
    // nothing behind.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT SUM(numerplatnosci) FROM red")), 10);
    QCOMPARE(f.count(QStringLiteral("SELECT id_ren FROM rparam")), 100);
    QCOMPARE(CyclicGeneration(*f.db).allowedFrom(), QDate(2007, 1, 1));
}

// Each row gives the stored allowed date, the day of the run and the expected next allowed date,
// which is the first anniversary of the stored date falling after today.
void TestReceivables::nextRunDate_data()
{
    QTest::addColumn<QDate>("allowedFrom");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("next");
    QTest::newRow("a year on") << QDate(2007, 1, 1) << QDate(2007, 1, 10) << QDate(2008, 1, 1);
    // 2029 has no 29 February, so the date becomes the 28th.
    QTest::newRow("29 February gives 28 February") << QDate(2028, 2, 29) << QDate(2028, 3, 1) << QDate(2029, 2, 28);
    QTest::newRow("a date left years behind moves past today")
        << QDate(2003, 5, 1) << QDate(2007, 1, 10) << QDate(2007, 5, 1);
    // The anniversary on today itself does not count as after today, so the next allowed date is a
    // full year on.
    QTest::newRow("run on the day itself") << QDate(2007, 1, 10) << QDate(2007, 1, 10) << QDate(2008, 1, 10);
}

void TestReceivables::nextRunDate()
{
    QFETCH(QDate, allowedFrom);
    QFETCH(QDate, today);
    QFETCH(QDate, next);
    DecisionsDb f;
    f.db->execute(QStringLiteral("UPDATE rparam SET datacykliczna = :d"),
                  {{QStringLiteral("d"), allowedFrom.toString(Qt::ISODate)}});
    CyclicGeneration g(*f.db);
    // The fixture has no decision that takes part, so nothing is issued, yet the allowed date
    // still moves.
    QCOMPARE(g.run(today, today, today), 0);
    QCOMPARE(g.allowedFrom(), next);
}

// Each row gives the settled and handed-over marks, how many days after today the due date lies,
// and the expected state.
void TestReceivables::handOverState_data()
{
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("handedOver");
    QTest::addColumn<int>("dueFromToday");
    QTest::addColumn<int>("state");
    QTest::newRow("due today") << "" << "" << 0 << int(Handover::State::Ready);
    QTest::newRow("due yesterday") << "" << "" << -1 << int(Handover::State::Ready);
    QTest::newRow("due tomorrow") << "" << "" << 1 << int(Handover::State::NotDue);
    // Settled takes precedence over the due date, whether it has passed or not.
    QTest::newRow("settled") << "R" << "" << -10 << int(Handover::State::Settled);
    QTest::newRow("settled, not due") << "R" << "" << 10 << int(Handover::State::Settled);
    QTest::newRow("handed over") << "" << "U" << -1 << int(Handover::State::HandedOver);
}

void TestReceivables::handOverState()
{
    QFETCH(QString, settled);
    QFETCH(QString, handedOver);
    QFETCH(int, dueFromToday);
    QFETCH(int, state);
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    Decisions(*f.db).approve(7);
    f.db->execute(QStringLiteral("UPDATE ren SET rozliczone = :r, wyslaneupomnienia = :u"),
                  {{QStringLiteral("r"), settled}, {QStringLiteral("u"), handedOver}});
    // The fixture's receivable is due 2006-03-31, and today is shifted so that the due date lies
    // dueFromToday days after it; for example 1 gives 2006-03-30 and NotDue.
    const QDate today = QDate(2006, 3, 31).addDays(-dueFromToday);
    Handover h(*f.db);
    QCOMPARE(int(h.state(100, today)), state);
    // Hand-over of a receivable that is not due or is settled must throw and write nothing to
    // sfkrn.
    if (state == int(Handover::State::NotDue) || state == int(Handover::State::Settled)) {
        QVERIFY_THROWS_EXCEPTION(store::Error, h.handOver(100, today));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 0);
    }
}

void TestReceivables::handedOverEntry()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 123.45);
    Decisions(*f.db).approve(7);
    // The returned value is the new sfkrn id, taken from param.id_sfkrn (500), which then holds
    // 501.
    QCOMPARE(Handover(*f.db).handOver(100, QDate(2006, 3, 31)), 500);
    store::Query e(*f.db);
    e.setSql(QStringLiteral("SELECT * FROM sfkrn"));
    e.open();
    QCOMPARE(e.recordCount(), 1);
    QCOMPARE(e.integer(QStringLiteral("Id_FKRN")), 500);
    QCOMPARE(e.integer(QStringLiteral("NALZAP")), 78);
    QCOMPARE(e.text(QStringLiteral("SYMDOW")), QStringLiteral("D"));
    // NUMDOW is the decision id 7, IDENT_ the receivable's number, DATPLA its due date and KWOTAW
    // its amount.
    QCOMPARE(e.integer(QStringLiteral("NUMDOW")), 7);
    QCOMPARE(e.text(QStringLiteral("IDENT_")), QStringLiteral("12/2006-1"));
    QCOMPARE(e.date(QStringLiteral("DATDOW")), QDate(2006, 3, 1));
    QCOMPARE(e.date(QStringLiteral("DATDOK")), QDate(2006, 3, 1));
    QCOMPARE(e.date(QStringLiteral("DATPLA")), QDate(2006, 3, 31));
    QCOMPARE(e.number(QStringLiteral("KWOTAW")), 123.45);
    QCOMPARE(e.text(QStringLiteral("TRESC_")), QStringLiteral("Decyzja"));
    QCOMPARE(e.integer(QStringLiteral("ID_KOP")), 5);
    // FieldReader::isEmpty is called explicitly on the base class; each field name is printed if
    // its check fails.
    for (const char *empty : {"KWOTAM", "KWNDAT_1", "KMADAT_1", "Opcje1", "Opcje2"})
        QVERIFY2(e.FieldReader::isEmpty(QString::fromLatin1(empty)), empty);
    QCOMPARE(f.count(QStringLiteral("SELECT id_sfkrn FROM param")), 501);
    // The receivable is marked U once the entry is written.
    QCOMPARE(f.value(QStringLiteral("SELECT wyslaneupomnienia FROM ren")).toString(), QStringLiteral("U"));
}

void TestReceivables::handOverTwiceIsRefusedWhileTheEntryExists()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    Decisions(*f.db).approve(7);
    Handover h(*f.db);
    h.handOver(100, QDate(2006, 4, 1));
    // The state follows the U mark written by the hand-over.
    QVERIFY(h.state(100, QDate(2006, 4, 1)) == Handover::State::HandedOver);
    QVERIFY(h.entryExists(100));
    try {
        // A second hand-over is refused while the sfkrn entry still exists.
        h.handOver(100, QDate(2006, 4, 1));
        QFAIL("handed over twice");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QString::fromUtf8("Najpierw usuń należność z Upomnień."));
    }
    // Removed by another program: sent again as a new entry.
    f.db->execute(QStringLiteral("DELETE FROM sfkrn"));
    QVERIFY(!h.entryExists(100));
    // The U mark is still set, yet with the entry gone a new one is written with the next id 501,
    // so the refusal depends on entryExists and not on the mark.
    QCOMPARE(h.handOver(100, QDate(2006, 4, 1)), 501);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 1);
}

void TestReceivables::handOverThatFailsLeavesNoEntry()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 100);
    Decisions(*f.db).approve(7);
    Decisions(*f.db).approve(8);
    // The trigger refuses only the marking of receivable 101, decision 8's "13/2006-1".
    f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF wyslaneupomnienia ON ren "
                                 "WHEN NEW.numer = '13/2006-1' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Handover h(*f.db);
    QVERIFY_THROWS_EXCEPTION(store::Error, h.handOver(101, QDate(2006, 4, 1)));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 0);
    // The id counter stays at 500: a failed hand-over does not use up an entry number.
    QCOMPARE(f.count(QStringLiteral("SELECT id_sfkrn FROM param")), 500);
    // Many at once: one refused mark undoes the whole run.
    QVERIFY_THROWS_EXCEPTION(store::Error, h.handOverAll({100, 101}, QDate(2006, 4, 1)));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 0);
    // Receivable 100, handed over before 101 in the same call, is left unmarked too.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren WHERE wyslaneupomnienia = 'U'")), 0);
    f.db->execute(QStringLiteral("DROP TRIGGER refuse"));
    // Without the trigger, both are handed over.
    QCOMPARE(h.handOverAll({100, 101}, QDate(2006, 4, 1)), 2);
    // Receivables already handed over are skipped without error, so a repeat call returns 0.
    QCOMPARE(h.handOverAll({100, 101}, QDate(2006, 4, 1)), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), 2);
}

QTEST_GUILESS_MAIN(TestReceivables)
#include "tst_receivables.moc"
