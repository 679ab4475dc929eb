/*
 * Checks the report selection functions against small books built by BookDb: document selection
 * with its filters, account balance, contractor totals, unsettled documents, confirmation and the
 * date span of documents. Each test builds its own BookDb from fixture documents, then adjusts
 * columns with SQL updates. Fixture defaults such as contractor 5 and the record date of 2 March
 * 2026 therefore show through in the expected values. Query-based selections fill a store::Query,
 * which idens or the test reads row by row.
 */
#include "bookfixture.h"
#include "bookkeeping/reports/report_selections.h"

#include <QtTest>

using namespace bookkeeping;

namespace {

// Walks the rows in result order; first() returning false on an empty result yields an empty list.
QStringList idens(store::Query &q)
{
    QStringList out;
    for (bool more = q.first(); more; more = q.next())
        out << q.text(QStringLiteral("Diden"));
    return out;
}

} // namespace

class TestReportSelections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentConditions_data();
    void documentConditions();
    void documentsCarryTheirDictionaryNames();
    void accountBalance_data();
    void accountBalance();
    void contractorTotals();
    void unsettledOpenPaymentsLowerWhatIsOwed();
    void confirmation();
    void dateSpan();
};

// The default selection covers all of 2026 with every other field as DocumentSelection initializes
// it. Each row runs an optional setup statement, then changes at most one field.
void TestReportSelections::documentConditions_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("change"); // which field of the default selection changes
    QTest::addColumn<QStringList>("expected");
    // The book: A posted receivable 100 on 2 March, B entered receivable on
    // 2 March, C posted payment 40 of 10 April, D reversed on 2 March, E posted
    // settled receivable with outpost 7 (unknown) on 2 March.
    QTest::newRow("default: posted only") << QString() << QString() << QStringList{"A", "C"};
    QTest::newRow("entered ones when asked") << QString() << "all" << QStringList{"A", "B", "C"};
    QTest::newRow("receivables") << QString() << "receivables" << QStringList{"A"};
    QTest::newRow("payments") << QString() << "payments" << QStringList{"C"};
    QTest::newRow("period of March") << QString() << "march" << QStringList{"A"};
    // An invalid from drops the lower bound, while an invalid to leaves nothing selected.
    QTest::newRow("empty lower bound") << QString() << "no from" << QStringList{"A", "C"};
    QTest::newRow("empty upper bound selects nothing") << QString() << "no to" << QStringList{};
    QTest::newRow("only open") << "UPDATE ddkn SET rozliczony = 'R' WHERE diden = 'A'" << "open" << QStringList{"C"};
    QTest::newRow("symbol") << QString() << "symbol WB" << QStringList{"C"};
    // The quote is matched as part of the symbol: the query still runs and finds nothing.
    QTest::newRow("symbol with a quote is a value") << QString() << "symbol F'" << QStringList{};
    QTest::newRow("debit account") << "UPDATE ddkn SET kwn = 130 WHERE diden = 'C'" << "kwn 130" << QStringList{"C"};
    // A is moved to contractor 0, so only C keeps contractor 5; B is entered and D reversed.
    QTest::newRow("contractor") << "UPDATE ddkn SET kkontrahent = 0 WHERE diden = 'A'" << "contractor 5"
                                << QStringList{"C"};
    QTest::newRow("due dates") << QString() << "due April" << QStringList{"C"};
    // C is a payment with its 40 on the Ma side, yet the amount filter finds it.
    QTest::newRow("amount on either side") << QString() << "amount 40" << QStringList{"C"};
}

void TestReportSelections::documentConditions()
{
    QFETCH(QString, setup);
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"), {}, 100);
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 100);
    const qint64 c = b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("C"), 40,
                                   QStringLiteral("K"), {}, 40);
    // Moves C to April, so a March period keeps only A, and a due range of April matches only C.
    b.sql(QStringLiteral("UPDATE ddkn SET ddatadow = '2026-04-10', ddataplatnosci = '2026-04-20' WHERE id_ddkn = %1")
              .arg(c));
    const qint64 d = b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("D"), 10, QStringLiteral("K"));
    b.sql(QStringLiteral("UPDATE ddkn SET storno = 'X' WHERE id_ddkn = %1").arg(d));
    const qint64 e = b.addDocument(QStringLiteral("FV"), 4, QStringLiteral("N"), QStringLiteral("E"), 10, QStringLiteral("K"),
                                   QStringLiteral("R"));
    b.sql(QStringLiteral("UPDATE ddkn SET kplacowka = 7 WHERE id_ddkn = %1").arg(e));
    if (!setup.isEmpty())
        b.sql(setup);

    DocumentSelection s;
    s.from = QDate(2026, 1, 1);
    s.to = QDate(2026, 12, 31);
    if (change == QLatin1String("all"))
        s.onlyPosted = false;
    else if (change == QLatin1String("receivables"))
        s.kind = DocumentSelection::Kind::Receivables;
    else if (change == QLatin1String("payments"))
        s.kind = DocumentSelection::Kind::Payments;
    else if (change == QLatin1String("march"))
        s.from = QDate(2026, 3, 1), s.to = QDate(2026, 3, 31);
    else if (change == QLatin1String("no from"))
        s.from = QDate();
    else if (change == QLatin1String("no to"))
        s.to = QDate();
    else if (change == QLatin1String("open"))
        s.onlyOpen = true;
    else if (change.startsWith(QLatin1String("symbol ")))
        s.symbol = change.mid(7);
    else if (change == QLatin1String("kwn 130"))
        s.debitAccount = 130;
    else if (change == QLatin1String("contractor 5"))
        s.contractor = 5;
    else if (change == QLatin1String("due April"))
        s.due = std::make_pair(QDate(2026, 4, 1), QDate(2026, 4, 30));
    else if (change == QLatin1String("amount 40"))
        s.amount = text::Currency::fromUnits(400000);
    store::Query q(*b.db);
    selectDocuments(q, s);
    QCOMPARE(idens(q), expected);
}

// Renaming the dictionary rows numbered 0 shows that type and outpost names come from the
// dictionaries through the document's keys. from is left invalid, so there is no lower bound.
void TestReportSelections::documentsCarryTheirDictionaryNames()
{
    BookDb b;
    b.sql("UPDATE detyp SET typ = 'Opłata' WHERE numer = 0");
    b.sql("UPDATE deplac SET placowka = 'Filia' WHERE numer = 0");
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"));
    // A ddknzo row with contractor 5 and zero dictionary keys, for the closedYears case.
    b.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, diden, drok, ddatadow, zatwierdzony, storno, kkontrahent, ktyp,"
          " kparagraf, koddzial, kplacowka) VALUES (9, 'FV', 'OLD', 2025, '2025-05-05', 'K', '', 5, 0, 0, 0, 0)");
    DocumentSelection s;
    s.to = QDate(2026, 12, 31);
    store::Query q(*b.db);
    selectDocuments(q, s);
    QCOMPARE(q.text(QStringLiteral("EKnazwa")), QStringLiteral("Łucja Śliwińska"));
    QCOMPARE(q.text(QStringLiteral("Etyp")), QStringLiteral("Opłata"));
    QCOMPARE(q.text(QStringLiteral("Eplacowka")), QStringLiteral("Filia"));
    QCOMPARE(q.date(QStringLiteral("Ddatadok")), QDate(2026, 3, 2));
    // With closedYears the selection reads ddknzo: only OLD comes back, and the ddkn document does
    // not.
    s.closedYears = true;
    selectDocuments(q, s);
    QCOMPARE(idens(q), QStringList{"OLD"});
}

void TestReportSelections::accountBalance_data()
{
    // 0 selects by record date and 2 by due date; the range moves to April for the due date.
    QTest::addColumn<int>("dateColumn");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected"); // debit|credit|balance
    QTest::newRow("by record date") << 0 << QString() << "200|150|50";
    QTest::newRow("by due date, April") << 2 << QString() << "0|150|-150";
    QTest::newRow("another contractor") << 0 << "contractor 0" << "0|0|0";
    QTest::newRow("outpost without a dictionary record still counts") << 0 << "outpost 7" << "200|0|200";
}

void TestReportSelections::accountBalance()
{
    QFETCH(int, dateColumn);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    BookDb b;
    b.sql("INSERT INTO dekonto (numer, konto) VALUES (130, 'Rachunek bieżący')");
    const qint64 r = b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 200, QStringLiteral("K"));
    const qint64 p = b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("A"), 150, QStringLiteral("K"));
    const qint64 x = b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 999, QStringLiteral("K"));
    const qint64 e = b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("C"), 77);
    // r, x and e go on debit account 130 with outpost 7, and p on the credit side. x is reversed
    // and e entered, so by record date only r's 200 and p's 150 count: 200 - 150 = 50. By due date
    // only p's 15 April falls in April, giving 0|150|-150. Outpost 7 keeps r but not p, whose
    // outpost is unchanged.
    b.sql(QStringLiteral("UPDATE ddkn SET kwn = 130, kplacowka = 7 WHERE id_ddkn IN (%1, %2, %3)").arg(r).arg(x).arg(e));
    b.sql(QStringLiteral("UPDATE ddkn SET kma = 130, ddataplatnosci = '2026-04-15' WHERE id_ddkn = %1").arg(p));
    b.sql(QStringLiteral("UPDATE ddkn SET storno = 'X' WHERE id_ddkn = %1").arg(x));
    AccountSelection s;
    s.account = 130;
    s.dateColumn = AccountSelection::DateColumn(dateColumn);
    s.from = dateColumn == 2 ? QDate(2026, 4, 1) : QDate(2026, 1, 1);
    s.to = dateColumn == 2 ? QDate(2026, 4, 30) : QDate(2026, 12, 31);
    if (filter == QLatin1String("contractor 0"))
        s.contractor = 0;
    else if (filter == QLatin1String("outpost 7"))
        s.outpost = 7;
    const AccountBalance a = bookkeeping::accountBalance(*b.db, s);
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(a.debit.toDouble()).arg(a.credit.toDouble()).arg(a.balance().toDouble()), expected);
}

// Totals are grouped by contractor name. Contractor 7 bears contractor 5's name, so C's 5 joins
// A's 100 debit and 100 credit, giving 105 100 5. The entered D of 1000 is not counted. Once C is
// deleted that line's balance is 0, and nonZero drops it.
void TestReportSelections::contractorTotals()
{
    BookDb b;
    b.sql("INSERT INTO ek (id_ek, numer, nazwa) VALUES (3, 6, 'Zakład Wodociągów'), (4, 7, 'Łucja Śliwińska')");
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"));
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("A"), 100, QStringLiteral("K"));
    const qint64 w = b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 80, QStringLiteral("K"));
    const qint64 same = b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("C"), 5, QStringLiteral("K"));
    b.addDocument(QStringLiteral("FV"), 4, QStringLiteral("N"), QStringLiteral("D"), 1000); // entered
    b.sql(QStringLiteral("UPDATE ddkn SET kkontrahent = 6 WHERE id_ddkn = %1").arg(w));
    // Another contractor of the same name shares the line.
    b.sql(QStringLiteral("UPDATE ddkn SET kkontrahent = 7 WHERE id_ddkn = %1").arg(same));
    auto lines = [&b](bool nonZero) {
        store::Query q(*b.db);
        selectContractorTotals(q, nonZero);
        QStringList out;
        for (bool more = q.first(); more; more = q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.text(QStringLiteral("EKnazwa"))).arg(q.number(QStringLiteral("WNsum")))
                       .arg(q.number(QStringLiteral("MAsum"))).arg(q.number(QStringLiteral("saldo1")));
        return out;
    };
    QCOMPARE(lines(false), (QStringList{"Zakład Wodociągów 80 0 80", "Łucja Śliwińska 105 100 5"}));
    b.sql(QStringLiteral("DELETE FROM ddkn WHERE id_ddkn = %1").arg(same));
    QCOMPARE(lines(true), (QStringList{"Zakład Wodociągów 80 0 80"}));
}

// A is settled and C only entered, so the one line left is B's 30,00. The payment's still-open
// 20,00 lowers it to 10,00. With 0 as the second argument no row is selected.
void TestReportSelections::unsettledOpenPaymentsLowerWhatIsOwed()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("A"), 120, QStringLiteral("K"),
                  QStringLiteral("C"), 20);
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 30, QStringLiteral("K"), {}, 30);
    b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("C"), 30, {}, {}, 30); // entered
    store::Query q(*b.db);
    selectUnsettled(q);
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.number(QStringLiteral("KR")), 10.0); // 30,00 owed less 20,00 paid over
    QCOMPARE(q.text(QStringLiteral("nazwa")), QStringLiteral("Łucja Śliwińska"));
    selectUnsettled(q, 0);
    QCOMPARE(q.recordCount(), 0);
}

// True when contractor 5 has a document by the date. A, open with "C", is listed; B, settled with
// "R", is not.
void TestReportSelections::confirmation()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"),
                  QStringLiteral("C"), 60);
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 100, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    store::Query q(*b.db);
    QVERIFY(selectConfirmation(*b.db, q, 5, QDate(2026, 3, 2)));
    QCOMPARE(idens(q), QStringList{"A"});
    // 1 March is before the fixture record date of 2 March.
    QVERIFY(!selectConfirmation(*b.db, q, 5, QDate(2026, 3, 1)));  // before every document
    QVERIFY(!selectConfirmation(*b.db, q, 5, QDate()));            // no date
    QVERIFY(!selectConfirmation(*b.db, q, 44, QDate(2026, 12, 31))); // no such contractor
    // Every document is given outpost 7, which has no dictionary record, so none qualifies.
    b.sql("UPDATE ddkn SET kplacowka = 7");
    QVERIFY(!selectConfirmation(*b.db, q, 5, QDate(2026, 12, 31))); // outpost unknown
}

// An empty book gives an empty result. Afterwards the span runs from the earliest to the latest
// ddatadow: the fixture's 2 March and the updated 30 November.
void TestReportSelections::dateSpan()
{
    BookDb b;
    QVERIFY(!documentDateSpan(*b.db));
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100);
    const qint64 later = b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 100);
    b.sql(QStringLiteral("UPDATE ddkn SET ddatadow = '2026-11-30' WHERE id_ddkn = %1").arg(later));
    QCOMPARE(*documentDateSpan(*b.db), std::make_pair(QDate(2026, 3, 2), QDate(2026, 11, 30)));
}

QTEST_GUILESS_MAIN(TestReportSelections)
#include "tst_report_selections.moc"
