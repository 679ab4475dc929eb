/*
 * Checks the decision rules against a DecisionsDb fixture, without any window. It covers the
 * payment term worked out from a receipt date, the editor's field checks and the order of their
 * messages, and the receivable number built from a decision number and an ordinal. It also covers
 * drawing ids from the rparam counters, and approval, withdrawal and deletion. Each data-driven
 * slot pairs a _data table with a body that fetches its columns, and every body builds its own
 * fixture, so no state passes between rows. Approval tests read ren, red and rparam after a thrown
 * store::Error to show that a refused or failed approval leaves counters, receivables and the
 * decision as they were.
 */
#include "decisions/receivables/cyclic_generation.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/handover.h"
#include "decisions/receivables/payments.h"
#include "decisionsfixture.h"
#include "platform/store/table.h"

#include <QtTest>

using namespace decisions;

// QtTest runs the private slots in declaration order, and each slot ending in _data feeds the slot
// of the same name without that suffix, one run per row.
class TestDecisionRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the default locale to Polish so results don't depend on the locale of the machine
    // running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void termAfterReceipt_data();
    void termAfterReceipt();
    void editorChecks_data();
    void editorChecks();
    void receivableNumber_data();
    void receivableNumber();
    void newDecisionDrawsItsNumber();
    void approvalMakesTheFirstReceivable_data();
    void approvalMakesTheFirstReceivable();
    void approvalRefusedByDatesWritesNothing();
    void approvalThatFailsHalfwayWritesNothing();
    void withdrawalDeletesEveryReceivable();
    void approvedDecisionIsNotDeleted();
};

// The rows fit a term 28 days after receipt, with a term that falls on Saturday or Sunday pushed
// to the next Monday. Saturday 4 March 2006 plus 28 days is Saturday 1 April, given as Monday 3
// April. Sunday 5 March gives Sunday 2 April, also Monday 3 April. Friday 15 December gives Friday
// 12 January.
void TestDecisionRules::termAfterReceipt_data()
{
    QTest::addColumn<QDate>("receipt");
    QTest::addColumn<QDate>("term");
    QTest::newRow("Friday to Friday") << QDate(2006, 3, 3) << QDate(2006, 3, 31);
    QTest::newRow("Monday to Monday") << QDate(2006, 3, 6) << QDate(2006, 4, 3);
    QTest::newRow("Saturday moves to Monday") << QDate(2006, 3, 4) << QDate(2006, 4, 3);
    QTest::newRow("Sunday moves to Monday") << QDate(2006, 3, 5) << QDate(2006, 4, 3);
    QTest::newRow("over the year's end") << QDate(2006, 12, 15) << QDate(2007, 1, 12);
    // An invalid receipt date yields an invalid term rather than a date counted from nothing.
    QTest::newRow("no receipt date") << QDate() << QDate();
}

void TestDecisionRules::termAfterReceipt()
{
    QFETCH(QDate, receipt);
    QFETCH(QDate, term);
    QCOMPARE(Decisions::termAfterReceipt(receipt), term);
}

// Each row fills decision 2, numbered 14/2006, and expects the message check() returns, where an
// empty string means accepted. Several rows break more than one rule at once, so they also fix the
// order: the blank number of the first row wins over its zero amount and zero ordinal.
void TestDecisionRules::editorChecks_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<double>("kwota");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<double>("cyclic");
    QTest::addColumn<QString>("bezterminowa");
    QTest::addColumn<int>("untilFromToday"); // days; 99 = no date
    QTest::addColumn<QString>("message");
    // ok is an empty QString, the value check() gives when every rule passes.
    const QString ok;
    // A number of a single space is refused as missing.
    QTest::newRow("no number") << " " << 0.0 << 0 << "-" << 0.0 << "T" << 99 << "Brak numeru dokumentu.";
    QTest::newRow("no amount") << "13/2006" << 0.0 << 1 << "-" << 0.0 << "T" << 99 << "Brak kwoty.";
    // Both zero and -5 are refused with the same message, while 10 in the later rows passes.
    QTest::newRow("negative amount") << "13/2006" << -5.0 << 1 << "-" << 0.0 << "T" << 99 << "Brak kwoty.";
    QTest::newRow("ordinal zero") << "13/2006" << 10.0 << 0 << "-" << 0.0 << "T" << 99
                                  << QString::fromUtf8("Numer płatności musi być większy od zera.");
    // Type C needs a cyclic amount above zero; the one-time row below passes with the same zero.
    QTest::newRow("cyclic without its amount") << "13/2006" << 10.0 << 1 << "C" << 0.0 << "T" << 99
                                               << "Brak kwoty cyklicznej.";
    QTest::newRow("one-time needs no cyclic amount") << "13/2006" << 10.0 << 1 << "-" << 0.0 << "T" << 99 << ok;
    // With today 10 March 2006, -1 sets DataWaznosci to 9 March. For a limited decision a date in
    // the past gets the same message as no date at all, while 0, today itself, passes.
    QTest::newRow("valid until yesterday") << "13/2006" << 10.0 << 1 << "-" << 0.0 << "N" << -1
                                           << QString::fromUtf8("Brak daty ważności.");
    QTest::newRow("valid until today") << "13/2006" << 10.0 << 1 << "-" << 0.0 << "N" << 0 << ok;
    QTest::newRow("limited without a date") << "13/2006" << 10.0 << 1 << "-" << 0.0 << "N" << 99
                                            << QString::fromUtf8("Brak daty ważności.");
    // Decision 1 already holds 12/2006. The row is cyclic with a cyclic amount of 5, so every
    // earlier rule passes and the duplicate check is reached.
    QTest::newRow("number of another decision") << "12/2006" << 10.0 << 1 << "C" << 5.0 << "T" << 99
                                                << QString::fromUtf8("Podany numer dokumentu już istnieje !.");
    // 14/2006 is the number of the edited row itself, so the duplicate check leaves out the
    // decision being edited.
    QTest::newRow("own number again") << "14/2006" << 10.0 << 1 << "C" << 5.0 << "T" << 99 << ok;
    // Its receivables add "-" and the ordinal within the 30 characters.
    QTest::newRow("longest number") << "DP.7021.1.2006.ZAJ-PAS-001" << 10.0 << 1 << "-" << 0.0 << "T" << 99 << ok;
    // This number has 27 characters, one over the 26 of the row above; 26 plus the dash and a
    // three-digit ordinal reaches 30.
    QTest::newRow("number too long") << "DP.7021.1.2006.ZAJ-PAS-0012" << 10.0 << 1 << "-" << 0.0 << "T" << 99
                                     << QString::fromUtf8("Numer decyzji może mieć najwyżej 26 znaków.");
}

// Expected numbers are the decision number, a dash and the ordinal, with the decision number cut
// from its right end so the whole stays within 30 characters.
void TestDecisionRules::receivableNumber_data()
{
    QTest::addColumn<QString>("decision");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("receivable");
    QTest::newRow("short") << "12/2006" << 2 << "12/2006-2";
    // An older number of all 30 characters gives way to the ending.
    QTest::newRow("30 characters") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" << 1 << "ABCDEFGHIJKLMNOPQRSTUVWXYZ01-1";
    // With ordinal 10 the ending -10 takes three characters, so only 27 characters of the decision
    // number are kept: 27 + 3 = 30.
    QTest::newRow("30 characters, tenth") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" << 10 << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0-10";
}

void TestDecisionRules::receivableNumber()
{
    QFETCH(QString, decision);
    QFETCH(int, ordinal);
    QFETCH(QString, receivable);
    QCOMPARE(Decisions::receivableNumber(decision, ordinal), receivable);
}

// Edits decision 2 in place with the row's values and calls check() with today pinned, so the
// until-date rows count their days from a fixed day.
void TestDecisionRules::editorChecks()
{
    QFETCH(QString, numer);
    QFETCH(double, kwota);
    QFETCH(int, ordinal);
    QFETCH(QString, typ);
    QFETCH(double, cyclic);
    QFETCH(QString, bezterminowa);
    QFETCH(int, untilFromToday);
    QFETCH(QString, message);
    DecisionsDb f;
    // Two decisions give the duplicate rows a foreign number, 12/2006, and an own number, 14/2006.
    f.addDecision(1, QStringLiteral("12/2006"), QStringLiteral("-"), 10);
    f.addDecision(2, QStringLiteral("14/2006"), QStringLiteral("-"), 10);
    const QDate today(2006, 3, 10);
    store::Table red(*f.db, QStringLiteral("red"));
    red.open();
    // locate must succeed, or the edits below would land on another row.
    QVERIFY(red.locate(QStringLiteral("Id_red"), 2));
    // The table is in edit state when check() runs, so the check sees values that have not been
    // posted.
    red.edit();
    red.setText(QStringLiteral("Numer"), numer);
    red.setNumber(QStringLiteral("Kwota"), kwota);
    red.setInteger(QStringLiteral("NumerPlatnosci"), ordinal);
    red.setText(QStringLiteral("Typ"), typ);
    red.setNumber(QStringLiteral("KwotaCykliczna"), cyclic);
    red.setText(QStringLiteral("Bezterminowa"), bezterminowa);
    // The 99 from the data table stands for a cleared date; any other value is an offset in days
    // from 10 March 2006.
    red.setDate(QStringLiteral("DataWaznosci"), untilFromToday == 99 ? QDate() : today.addDays(untilFromToday));
    Decisions d(*f.db);
    QCOMPARE(d.check(red, today), message);
}

// fillNew draws the decision id from rparam as soon as it is called, not when the row is posted.
void TestDecisionRules::newDecisionDrawsItsNumber()
{
    DecisionsDb f;
    store::Table ek(*f.db, QStringLiteral("ek"));
    ek.open();
    // The contractor with register number 6 becomes current, and fillNew copies its number and
    // symbol into the new decision.
    QVERIFY(ek.locate(QStringLiteral("Numer"), 6));
    store::Table red(*f.db, QStringLiteral("red"));
    red.open();
    red.append();
    Decisions d(*f.db);
    d.fillNew(red, ek);
    // The number is used up even when the decision is cancelled.
    red.cancel();
    // The counter reads 11 after the first draw, so rparam keeps the next id to hand out and the
    // cancelled row used up the one before it.
    QCOMPARE(f.count(QStringLiteral("SELECT id_red FROM rparam")), 11);
    red.append();
    d.fillNew(red, ek);
    // The second draw receives 11, the value the counter showed, so the id lost to the cancelled
    // row is not given again.
    QCOMPARE(red.integer(QStringLiteral("Id_red")), 11);
    QCOMPARE(red.integer(QStringLiteral("Ek_Numer")), 6);
    QCOMPARE(red.text(QStringLiteral("Ek_Symbol")), QStringLiteral("INNY"));
    // Defaults of a new decision: one-time type, valid without end, not cancelled, and payment
    // ordinal 1.
    QCOMPARE(red.text(QStringLiteral("Typ")), QStringLiteral("-"));
    QCOMPARE(red.text(QStringLiteral("Bezterminowa")), QStringLiteral("T"));
    QCOMPARE(red.text(QStringLiteral("Anulowane")), QStringLiteral("N"));
    QCOMPARE(red.integer(QStringLiteral("NumerPlatnosci")), 1);
    // A valid-without-end decision loses a date typed before.
    red.setText(QStringLiteral("Numer"), QStringLiteral("1/2007"));
    red.setNumber(QStringLiteral("Kwota"), 5);
    red.setDate(QStringLiteral("DataWystawienia"), QDate(2007, 2, 1)); // the editor offers today
    red.setDate(QStringLiteral("DataWaznosci"), QDate(2007, 1, 1));
    // check() accepts the row and, because Bezterminowa is T, empties DataWaznosci on the edited
    // row as a side effect.
    QCOMPARE(d.check(red, QDate(2007, 2, 1)), QString());
    QVERIFY(red.isEmpty(QStringLiteral("DataWaznosci")));
}

// The two kinds differ in the ordinal left behind: a cyclic decision moves on to 2, ready for its
// next generated receivable, while a one-time decision stays at 1.
void TestDecisionRules::approvalMakesTheFirstReceivable_data()
{
    QTest::addColumn<QString>("typ");
    QTest::addColumn<int>("ordinalAfter");
    QTest::newRow("one-time") << "-" << 1;
    QTest::newRow("cyclic") << "C" << 2;
}

void TestDecisionRules::approvalMakesTheFirstReceivable()
{
    QFETCH(QString, typ);
    QFETCH(int, ordinalAfter);
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), typ, 250.5, 99);
    Decisions d(*f.db);
    // approve returns the id of the new receivable, 100, drawn from rparam.id_ren, which then
    // reads 101 as checked at the end.
    QCOMPARE(d.approve(7), 100);
    store::Query ren(*f.db);
    ren.setSql(QStringLiteral("SELECT * FROM ren"));
    ren.open();
    QCOMPARE(ren.recordCount(), 1);
    // The first receivable gets ordinal 1, so its number is 12/2006-1.
    QCOMPARE(ren.text(QStringLiteral("Numer")), QStringLiteral("12/2006-1"));
    QCOMPARE(ren.number(QStringLiteral("Kwota")), 250.5);
    QCOMPARE(ren.date(QStringLiteral("DataWystawienia")), QDate(2006, 3, 1));
    QCOMPARE(ren.date(QStringLiteral("DataPlatnosci")), QDate(2006, 3, 31));
    QCOMPARE(ren.integer(QStringLiteral("Id_red")), 7);
    QCOMPARE(ren.integer(QStringLiteral("Ek_Numer")), 5);
    QCOMPARE(ren.text(QStringLiteral("Ek_Nazwa")), QString::fromUtf8("Łucja Śliwińska"));
    QCOMPARE(ren.text(QStringLiteral("Typ")), typ);
    QCOMPARE(ren.text(QStringLiteral("Droga")), QStringLiteral("DP 1234L"));
    QCOMPARE(ren.text(QStringLiteral("Anulowane")), QStringLiteral("N"));
    QCOMPARE(ren.text(QStringLiteral("Uwagi")), QStringLiteral("pas drogowy"));
    // A new receivable carries neither a settled mark nor a handed-over mark.
    QCOMPARE(ren.text(QStringLiteral("Rozliczone")), QString());
    QCOMPARE(ren.text(QStringLiteral("WyslaneUpomnienia")), QString());
    // Approval marks the decision with Z in zatwierdzone.
    QCOMPARE(f.value(QStringLiteral("SELECT zatwierdzone FROM red")).toString(), QStringLiteral("Z"));
    QCOMPARE(f.count(QStringLiteral("SELECT numerplatnosci FROM red")), ordinalAfter);
    QCOMPARE(f.count(QStringLiteral("SELECT id_ren FROM rparam")), 101);
}

// Decisions 7, 8 and 9 each break one date rule. approvalDateError is checked on them row by row,
// then approve() must throw for each without writing anything.
void TestDecisionRules::approvalRefusedByDatesWritesNothing()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 10);
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 10);
    // A receipt on 28 February gives the message about a receipt earlier than the document date.
    f.db->execute(QStringLiteral("UPDATE red SET dataodbioru = '2006-02-28' WHERE id_red = 7"));
    f.db->execute(QStringLiteral("UPDATE red SET dataplatnosci = '2006-03-02' WHERE id_red = 8"));
    f.addDecision(9, QStringLiteral("14/2006"), QStringLiteral("-"), 10);
    f.db->execute(QStringLiteral("UPDATE red SET datawystawienia = NULL WHERE id_red = 9"));
    Decisions d(*f.db);
    store::Query red(*f.db);
    // Ordered by id, so next() steps through 7, 8 and 9 in that order, matching the expected
    // messages.
    red.setSql(QStringLiteral("SELECT * FROM red ORDER BY id_red"));
    red.open();
    QCOMPARE(Decisions::approvalDateError(red), QString::fromUtf8("Data odbioru wcześniejsza niż data dokumentu."));
    red.next();
    QCOMPARE(Decisions::approvalDateError(red), QString::fromUtf8("Data płatności wcześniejsza niż data odbioru."));
    // Without a date of issue it would be in no register.
    red.next();
    QCOMPARE(Decisions::approvalDateError(red), QString::fromUtf8("Brak daty wystawienia."));
    // approve() refuses with store::Error; the counts below show that no receivable and no
    // approval mark were left behind.
    QVERIFY_THROWS_EXCEPTION(store::Error, d.approve(7));
    QVERIFY_THROWS_EXCEPTION(store::Error, d.approve(8));
    QVERIFY_THROWS_EXCEPTION(store::Error, d.approve(9));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM red WHERE zatwierdzone = 'Z'")), 0);
}

// A trigger makes approval's own update of the decision fail after the id draw and the receivable
// insert. The checks show that all the steps are undone together.
void TestDecisionRules::approvalThatFailsHalfwayWritesNothing()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 10, 5);
    // The decision's own update is refused after its receivable was written.
    f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF zatwierdzone ON red "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Decisions d(*f.db);
    // The abort raised by the trigger surfaces as a store::Error from approve().
    QVERIFY_THROWS_EXCEPTION(store::Error, d.approve(7));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren")), 0);
    // id_ren is back at 100 and numerplatnosci at 1, so the counter draw and the ordinal step were
    // rolled back together with the insert.
    QCOMPARE(f.count(QStringLiteral("SELECT id_ren FROM rparam")), 100);
    QCOMPARE(f.count(QStringLiteral("SELECT numerplatnosci FROM red")), 1);
}

// Cyclic decision 7 gets receivable -1 at approval and -2 and -3 from the two yearly runs. The
// single receivable of decision 8 must survive the withdrawal of 7.
void TestDecisionRules::withdrawalDeletesEveryReceivable()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 10, 5);
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 10);
    Decisions d(*f.db);
    d.approve(7);
    d.approve(8);
    CyclicGeneration(*f.db).run(QDate(2007, 1, 10), QDate(2007, 1, 15), QDate(2007, 1, 10));
    CyclicGeneration(*f.db).run(QDate(2008, 1, 10), QDate(2008, 1, 15), QDate(2008, 1, 10));
    // One receivable marked settled, another handed over, and a prepayment of 30 show that
    // withdrawal deletes marked receivables too and clears the prepayment.
    f.db->execute(QStringLiteral("UPDATE ren SET rozliczone = 'R' WHERE numer = '12/2006-1'"));
    f.db->execute(QStringLiteral("UPDATE ren SET wyslaneupomnienia = 'U' WHERE numer = '12/2006-2'"));
    f.db->execute(QStringLiteral("UPDATE red SET przedplata = 30 WHERE id_red = 7"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren WHERE id_red = 7")), 3);
    // withdrawApproval returns the number of receivables it deleted.
    QCOMPARE(d.withdrawApproval(7), 3);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren WHERE id_red = 7")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ren WHERE id_red = 8")), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT zatwierdzone FROM red WHERE id_red = 7")).toString(), QString());
    QCOMPARE(f.value(QStringLiteral("SELECT przedplata FROM red WHERE id_red = 7")).toDouble(), 0.0);
    // The numbering goes on after a renewed approval.
    QCOMPARE(f.count(QStringLiteral("SELECT numerplatnosci FROM red WHERE id_red = 7")), 4);
    d.approve(7);
    QCOMPARE(f.value(QStringLiteral("SELECT numer FROM ren WHERE id_red = 7")).toString(), QStringLiteral("12/2006-4"));
}

// The last fixture argument Z creates decision 7 already approved. remove() refuses it with
// store::Error, while unapproved decision 8 is deleted, leaving one row.
void TestDecisionRules::approvedDecisionIsNotDeleted()
{
    DecisionsDb f;
    f.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 10, 0, QStringLiteral("Z"));
    f.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 10);
    Decisions d(*f.db);
    QVERIFY_THROWS_EXCEPTION(store::Error, d.remove(7));
    d.remove(8);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM red")), 1);
}

// Starts without a GUI application object, since these checks use tables and queries only.
QTEST_GUILESS_MAIN(TestDecisionRules)
#include "tst_decision_rules.moc"
