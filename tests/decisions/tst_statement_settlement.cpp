#include "decisions/receivables/statement_settlement.h"

#include "decisionsfixture.h"

#include <QtTest>

using namespace decisions;

namespace {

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
};

// A one-time receivable takes the payment's date; a cyclic one the amount
// with the decision's prepayment, refused when both fall short; a line
// naming nothing is listed. A second import of the statement changes nothing.
void TestStatementSettlement::linesSettleAsRozliczDoes()
{
    DecisionsDb f;
    f.addDecision(10, QStringLiteral("D/1/2026"), QStringLiteral("-"), 50, 0, QStringLiteral("Z"));
    f.addDecision(11, QStringLiteral("D/2/2026"), QStringLiteral("C"), 0, 30, QStringLiteral("Z"), QStringLiteral("T"),
                  QDate(), QStringLiteral("N"), 1, 5);
    f.addDecision(12, QStringLiteral("D/3/2026"), QStringLiteral("C"), 0, 30, QStringLiteral("Z"));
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
    common::StatementLine fee = payment(13, "Prowizja", 1);
    fee.credit = false;
    st.lines << fee;

    StatementSettlement s(*f.db);
    s.load({st});
    QCOMPARE(s.lines().size(), 4);
    QCOMPARE(s.settle(), 2);
    QStringList outcomes;
    for (const StatementSettlement::Line &l : s.lines())
        outcomes << QStringLiteral("%1: %2").arg(l.line.fileLine).arg(l.outcome);
    QCOMPARE(outcomes, QStringList({QString::fromUtf8("5: rozliczono należność D/1/2026"),
                                    QString::fromUtf8("7: rozliczono należność D/2/2026/1"),
                                    QString::fromUtf8("9: nie rozliczono: Przedpłata i wpłacona kwota nie wystarczają "
                                                      "do rozliczenia."),
                                    QString::fromUtf8("11: nie rozliczono: nie dopasowano należności")}));
    auto state = [&f](int id) -> QString {
        store::Query q(*f.db);
        q.setSql(QStringLiteral("SELECT * FROM ren WHERE id_ren = %1").arg(id));
        q.open();
        return q.text(QStringLiteral("Rozliczone")) + QLatin1Char(' ') +
               q.date(QStringLiteral("DataZaplaty")).toString(Qt::ISODate);
    };
    QCOMPARE(state(100), QStringLiteral("R 2026-03-12"));
    QCOMPARE(state(101), QStringLiteral("R 2026-03-12"));
    QCOMPARE(state(102), QStringLiteral(" "));
    QCOMPARE(f.value(QStringLiteral("SELECT przedplata FROM red WHERE id_red = 11")).toDouble(), 0.0);

    StatementSettlement again(*f.db);
    try {
        again.load({st});
        QFAIL("settled twice");
    } catch (const store::Error &e) {
        QVERIFY2(e.message().startsWith(QString::fromUtf8("Wyciąg nr 12/2026 z dnia 12.03.2026 (rachunek "
                                                          "61109010140000071219812874) został już zaimportowany ")),
                 qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestStatementSettlement)
#include "tst_statement_settlement.moc"
