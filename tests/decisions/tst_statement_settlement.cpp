/*
 * Tests StatementSettlement on parsed bank statements (common::BankStatement with StatementLine
 * entries). load() keeps the credit lines and throws store::Error for a statement already imported
 * or one of another account. settle() then finds, from each line's title, an open receivable and
 * settles it with the same amount rules and messages as Payments, returning the count settled.
 * Every listed line gets an outcome text. Each test creates decisions through DecisionsDb and
 * inserts receivables into ren directly.
 */
#include "decisions/receivables/statement_settlement.h"

#include "decisionsfixture.h"

#include <QtTest>

using namespace decisions;

namespace {

// Builds a credit line dated 2026-03-12, paid to the account the test statements use, with the
// amount in zloty converted from a double; tests then change credit, reversal or currency where
// they need to.
common::StatementLine payment(int fileLine, const char *title, double zl)
{
    common::StatementLine l;
    l.fileLine = fileLine;
    l.credit = true;
    l.date = QDate(2026, 3, 12);
    l.amount = text::Currency::fromDouble(zl);
    l.title = QString::fromUtf8(title);
    l.paidTo << QStringLiteral("61109010140000071219812874");
    return l;
}

} // namespace

class TestStatementSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void linesSettleAsRozliczDoes();
    void paymentSettlesOnlyWhatItPays_data();
    void paymentSettlesOnlyWhatItPays();
    void linesNeverSettledByThemselves();
};

// A one-time receivable takes the payment's date; a cyclic one the amount
// with the decision's prepayment, refused when both fall short; a line
// naming nothing is listed. A second import of the statement changes nothing.
void TestStatementSettlement::linesSettleAsRozliczDoes()
{
    DecisionsDb f;
    // A one-time decision with 50 due.
    f.addDecision(10, QStringLiteral("D/1/2026"), QStringLiteral("-"), 50, 0, QStringLiteral("Z"));
    // A cyclic decision whose last argument gives it a prepayment of 5, so a payment of 25 covers
    // 30.
    f.addDecision(11, QStringLiteral("D/2/2026"), QStringLiteral("C"), 0, 30, QStringLiteral("Z"), QStringLiteral("T"),
                  QDate(), QStringLiteral("N"), 1, 5);
    // A cyclic decision without prepayment, so 20 paid against 30 falls short.
    f.addDecision(12, QStringLiteral("D/3/2026"), QStringLiteral("C"), 0, 30, QStringLiteral("Z"));
    // The receivables are open (empty rozliczone) and not cancelled, and their numbers are the
    // ones the payment titles mention.
    f.db->execute(QStringLiteral(
        "INSERT INTO ren (id_ren, id_red, id_ek, ek_numer, ek_nazwa, typ, kwota, dataplatnosci, rozliczone, anulowane, numer)"
        " VALUES (100, 10, 1, 5, 'Łucja Śliwińska', '-', 50, '2026-03-31', '', 'N', 'D/1/2026'),"
        " (101, 11, 1, 5, 'Łucja Śliwińska', 'C', 30, '2026-03-31', '', 'N', 'D/2/2026/1'),"
        " (102, 12, 1, 5, 'Łucja Śliwińska', 'C', 30, '2026-03-31', '', 'N', 'D/3/2026/1')"));
    common::BankStatement st;
    st.account = QStringLiteral("61109010140000071219812874");
    st.number = QStringLiteral("12/2026");
    st.date = QDate(2026, 3, 12);
    st.lines << payment(5, "Opłata D/1/2026", 50) << payment(7, "D/2/2026/1 rata", 25)
             << payment(9, "D/3/2026/1", 20) << payment(11, "Darowizna", 5);
    // A debit line, a bank fee, which load() leaves out.
    common::StatementLine fee = payment(13, "Prowizja", 1);
    fee.credit = false;
    st.lines << fee;

    StatementSettlement s(*f.db);
    s.load({st});
    // Four credit lines are kept and the fee is dropped.
    QCOMPARE(s.lines().size(), 4);
    // Only receivables 100 and 101 are settled.
    QCOMPARE(s.settle(), 2);
    QStringList outcomes;
    for (const StatementSettlement::Line &l : s.lines())
        outcomes << QStringLiteral("%1: %2").arg(l.line.fileLine).arg(l.outcome);
    QCOMPARE(outcomes, QStringList({QString::fromUtf8("5: rozliczono należność D/1/2026"),
                                    QString::fromUtf8("7: rozliczono należność D/2/2026/1"),
                                    QString::fromUtf8("9: nie rozliczono: Przedpłata i wpłacona kwota nie wystarczają "
                                                      "do rozliczenia."),
                                    QString::fromUtf8("11: nie rozliczono: nie dopasowano należności")}));
    // Returns a receivable's mark and payment date joined by a space; an open receivable gives a
    // single space.
    auto state = [&f](int id) -> QString {
        store::Query q(*f.db);
        q.setSql(QStringLiteral("SELECT * FROM ren WHERE id_ren = %1").arg(id));
        q.open();
        return q.text(QStringLiteral("Rozliczone")) + QLatin1Char(' ') +
               q.date(QStringLiteral("DataZaplaty")).toString(Qt::ISODate);
    };
    // The payment date written is the statement line's date.
    QCOMPARE(state(100), QStringLiteral("R 2026-03-12"));
    QCOMPARE(state(101), QStringLiteral("R 2026-03-12"));
    QCOMPARE(state(102), QStringLiteral(" "));
    // The prepayment of 5 plus 25 paid minus 30 due leaves 0.
    QCOMPARE(f.value(QStringLiteral("SELECT przedplata FROM red WHERE id_red = 11")).toDouble(), 0.0);

    StatementSettlement again(*f.db);
    try {
        // Loading the same statement again is refused as a whole, with a message naming its
        // number, date and account.
        again.load({st});
        QFAIL("settled twice");
    } catch (const store::Error &e) {
        QVERIFY2(e.message().startsWith(QString::fromUtf8("Wyciąg nr 12/2026 z dnia 12.03.2026 (rachunek "
                                                          "61109010140000071219812874) został już zaimportowany ")),
                 qPrintable(e.message()));
    }
}

// A payment settles its receivable only when it pays what is due, with the
// decision's prepayment for a cyclic one; an overpayment is shown.
void TestStatementSettlement::paymentSettlesOnlyWhatItPays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<double>("prepayment");
    const QString oneTime = QStringLiteral("-"), cyclic = QStringLiteral("C");
    // Even one grosz below 386,40 is refused for a one-time receivable.
    QTest::newRow("one-time, a grosz") << oneTime << 0.01
                                       << QString::fromUtf8("nie rozliczono: Kwota wpłaty niższa niż należność")
                                       << QString() << 0.0;
    QTest::newRow("one-time, a grosz short") << oneTime << 386.39
                                             << QString::fromUtf8("nie rozliczono: Kwota wpłaty niższa niż należność")
                                             << QString() << 0.0;
    QTest::newRow("one-time, what is due") << oneTime << 386.40
                                           << QString::fromUtf8("rozliczono należność D/1/2026") << QStringLiteral("R")
                                           << 0.0;
    // The one-time overpayment of 400 - 386,40 = 13,60 is reported in the outcome but not kept as
    // prepayment.
    QTest::newRow("one-time, more") << oneTime << 400.0
                                    << QString::fromUtf8("rozliczono należność D/1/2026, nadpłata 13,60 zł")
                                    << QStringLiteral("R") << 0.0;
    QTest::newRow("cyclic, a grosz short") << cyclic << 386.39
                                           << QString::fromUtf8("nie rozliczono: Przedpłata i wpłacona kwota nie "
                                                                "wystarczają do rozliczenia.")
                                           << QString() << 0.0;
    QTest::newRow("cyclic, what is due") << cyclic << 386.40 << QString::fromUtf8("rozliczono należność D/1/2026")
                                         << QStringLiteral("R") << 0.0;
    // For a cyclic receivable, 390 - 386,40 = 3,60 goes to the decision's prepayment.
    QTest::newRow("cyclic, more") << cyclic << 390.0
                                  << QString::fromUtf8("rozliczono należność D/1/2026, nadpłata 3,60 zł")
                                  << QStringLiteral("R") << 3.60;
}

void TestStatementSettlement::paymentSettlesOnlyWhatItPays()
{
    QFETCH(QString, kind);
    QFETCH(double, paid);
    QFETCH(QString, outcome);
    QFETCH(QString, settled);
    QFETCH(double, prepayment);
    DecisionsDb f;
    // Only cyclic rows get a cyclic amount, 386,40, equal to the one-time amount.
    f.addDecision(10, QStringLiteral("D/1/2026"), kind, 386.40, kind == QLatin1String("C") ? 386.40 : 0,
                  QStringLiteral("Z"));
    f.db->execute(QStringLiteral(
        "INSERT INTO ren (id_ren, id_red, id_ek, ek_numer, ek_nazwa, typ, kwota, dataplatnosci, rozliczone, anulowane, numer)"
        " VALUES (100, 10, 1, 5, 'Łucja Śliwińska', :typ, 386.40, '2026-03-31', '', 'N', 'D/1/2026')"),
                  {{QStringLiteral("typ"), kind}});
    common::BankStatement st;
    st.account = QStringLiteral("61109010140000071219812874");
    st.number = QStringLiteral("12/2026");
    st.date = QDate(2026, 3, 12);
    st.lines << payment(5, "Opłata D/1/2026", paid);
    StatementSettlement s(*f.db);
    s.load({st});
    s.settle();
    QCOMPARE(s.lines().first().outcome, outcome);
    QCOMPARE(f.value(QStringLiteral("SELECT rozliczone FROM ren WHERE id_ren = 100")).toString(), settled);
    // The prepayment is compared as Currency values rather than as doubles.
    QCOMPARE(text::Currency::fromVariant(f.value(QStringLiteral("SELECT przedplata FROM red WHERE id_red = 10"))),
             text::Currency::fromDouble(prepayment));
}

// The same payment in a second file under another number, twice in one
// file, a reversal and a payment in euro are listed and settle nothing; a
// statement of another account is refused.
void TestStatementSettlement::linesNeverSettledByThemselves()
{
    // A cyclic decision with no prepayment (last argument 0) and two open instalments of 30.
    DecisionsDb f;
    f.addDecision(11, QStringLiteral("D/2/2026"), QStringLiteral("C"), 0, 30, QStringLiteral("Z"), QStringLiteral("T"),
                  QDate(), QStringLiteral("N"), 1, 0);
    f.db->execute(QStringLiteral(
        "INSERT INTO ren (id_ren, id_red, id_ek, ek_numer, ek_nazwa, typ, kwota, dataplatnosci, rozliczone, anulowane, numer)"
        " VALUES (101, 11, 1, 5, 'Łucja Śliwińska', 'C', 30, '2026-03-31', '', 'N', 'D/2/2026/1'),"
        " (102, 11, 1, 5, 'Łucja Śliwińska', 'C', 30, '2026-04-30', '', 'N', 'D/2/2026/2')"));
    common::BankStatement st;
    st.account = QStringLiteral("61109010140000071219812874");
    st.number = QStringLiteral("12/2026");
    st.date = QDate(2026, 3, 12);
    st.lines << payment(5, "D/2/2026/1 rata", 30);
    StatementSettlement first(*f.db);
    first.load({st});
    // The first statement settles instalment 1.
    QCOMPARE(first.settle(), 1);

    common::BankStatement again = st;
    again.number = QStringLiteral("12/2026/KOREKTA");
    common::StatementLine reversal = payment(7, "D/2/2026/2 rata", 30);
    reversal.reversal = true;
    common::StatementLine euro = payment(9, "D/2/2026/2 rata", 30);
    euro.currency = QStringLiteral("EUR");
    again.lines << reversal << euro;
    common::BankStatement twice = again;
    twice.number = QStringLiteral("13/2026");
    // A third statement with a single short payment, loaded twice in the same call.
    twice.lines = {payment(11, "D/2/2026/2 rata", 10)};
    StatementSettlement second(*f.db);
    second.load({again, twice, twice});
    QCOMPARE(second.settle(), 0);
    QStringList outcomes;
    for (const StatementSettlement::Line &l : second.lines())
        outcomes << QStringLiteral("%1: %2").arg(l.line.fileLine).arg(l.outcome);
    QCOMPARE(outcomes,
             QStringList({QString::fromUtf8("5: nie rozliczono: już zaksięgowana z wyciągu nr 12/2026 z dnia 12.03.2026"),
                          QString::fromUtf8("7: nie rozliczono: storno banku: nie księguje się samo, do decyzji "
                                            "księgowego"),
                          QString::fromUtf8("9: nie rozliczono: wpłata w walucie EUR: nie księguje się"),
                          QString::fromUtf8("11: nie rozliczono: Przedpłata i wpłacona kwota nie wystarczają do "
                                            "rozliczenia."),
                          QString::fromUtf8("11: nie rozliczono: powtórzona w pliku (wiersz 11)")}));
    // Only the instalment from the first statement is settled.
    QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM ren WHERE rozliczone = 'R'")), 1);

    // The office account is stored grouped in fours with spaces.
    f.db->execute(QStringLiteral("UPDATE param SET f_konto = '61 1090 1014 0000 0712 1981 2874'"));
    common::BankStatement other = st;
    other.account = QStringLiteral("27105014451000000012345678");
    other.number = QStringLiteral("14/2026");
    try {
        StatementSettlement(*f.db).load({other});
        QFAIL("a statement of another account was read");
    } catch (const store::Error &e) {
        // The refusal prints both accounts grouped in fours and says that nothing was saved.
        QCOMPARE(e.message(), QString::fromUtf8("Wyciąg nr 14/2026 jest wyciągiem rachunku 27 1050 1445 1000 0000 1234 "
                                                "5678, a nie rachunku urzędu (\"Opcje programu\": 61 1090 1014 0000 "
                                                "0712 1981 2874). Nic nie zapisano."));
    }
}

QTEST_GUILESS_MAIN(TestStatementSettlement)
#include "tst_statement_settlement.moc"
