/*
 * Tests two summaries over the book: the monthly payment totals of a year set against the year
 * before, and the open receivables and payments of a given day grouped into age bands. Each test
 * fills a fresh BookDb through add(), which writes one row per Doc into the book table or the
 * closed-years table. The results are then flattened into short strings and compared with expected
 * lists. months() keeps only months with revenue in either year, so an expected list names just
 * those months.
 */
#include "bookfixture.h"
#include "bookkeeping/summary/revenue_summary.h"

#include <QtTest>

using namespace bookkeeping;

namespace {

// A document of the book ("ddkn") or of the closed years ("ddknzo"), with
// the columns the summary reads; the rest as the window leaves them.
struct Doc {
    // Substituted into the INSERT as the table name, so a Doc goes either to the book or to the
    // closed years.
    const char *table = "ddkn";
    const char *kind = "Z";
    const char *date = "2026-01-15"; // Ddatadow
    // add() writes this to the debit-side columns when kind is "N" and to the credit side for any
    // other kind.
    double amount = 0;               // Dkwotama of a payment, Dkwotawn of a receivable
    // The By::Account rows depend on these defaults: debit 133, credit 221.
    qint64 paragraph = 0, debit = 133, credit = 221;
    const char *posted = "K";
    const char *reversed = "";
    const char *symbol = "WB";
    double toSettle = 0;             // Kwota
    const char *settled = "R";
    // A null pointer is written as a null QVariant, so the row gets no due date rather than an
    // empty string.
    const char *due = nullptr;       // Ddataplatnosci
};

// The same counter value fills id_ddkn and dnumer, and the symbol also fills diden. drok is always
// 2026 and the contractor is always 5, whatever the date.
void add(BookDb &b, const Doc &d)
{
    // Static, so ids keep rising across tests and data rows even though each test builds a new
    // BookDb; the first row gets 101.
    static qint64 id = 100;
    const bool receivable = QLatin1String(d.kind) == QLatin1String("N");
    b.sql(QStringLiteral("INSERT INTO %1 (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf, "
                         "kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, "
                         "zatwierdzony, storno, rozliczony, kwota, ddatadow, ddatadok, ddataplatnosci, dtresc) "
                         "VALUES (:id, :s, :id, 2026, :s, :k, :wn, :ma, 0, :p, 0, 0, 0, 5, :dwn, :dma, :dwn, :dma, "
                         ":z, :x, :r, :kw, :d, :d, :due, '')")
              .arg(QLatin1String(d.table)),
          {{QStringLiteral("id"), ++id}, {QStringLiteral("s"), QString::fromLatin1(d.symbol)},
           {QStringLiteral("k"), QString::fromLatin1(d.kind)}, {QStringLiteral("wn"), d.debit},
           {QStringLiteral("ma"), d.credit}, {QStringLiteral("p"), d.paragraph},
           {QStringLiteral("dwn"), receivable ? d.amount : 0.0}, {QStringLiteral("dma"), receivable ? 0.0 : d.amount},
           {QStringLiteral("z"), QString::fromLatin1(d.posted)}, {QStringLiteral("x"), QString::fromLatin1(d.reversed)},
           {QStringLiteral("r"), QString::fromLatin1(d.settled)}, {QStringLiteral("kw"), d.toSettle},
           {QStringLiteral("d"), QString::fromLatin1(d.date)},
           {QStringLiteral("due"), d.due ? QVariant(QString::fromLatin1(d.due)) : QVariant()}});
}

// The months with any revenue: "MM count:amount previousCount:previous".
QStringList months(const QList<RevenueSummary::Month> &all)
{
    QStringList out;
    // The month is padded to two digits, giving "01" and "12". A month with no documents in either
    // year is dropped.
    for (const auto &m : all)
        if (m.count || m.previousCount)
            out << QStringLiteral("%1 %2:%3 %4:%5")
                       .arg(m.month, 2, 10, QLatin1Char('0'))
                       .arg(m.count)
                       .arg(m.amount.toPlainString())
                       .arg(m.previousCount)
                       .arg(m.previous.toPlainString());
    return out;
}

} // namespace

class TestRevenueSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void yearAgainstTheYearBefore_data();
    void yearAgainstTheYearBefore();
    void openByAge();
};

void TestRevenueSummary::yearAgainstTheYearBefore_data()
{
    // The grouping is carried as an int and cast back to RevenueSummary::By in the test.
    QTest::addColumn<int>("by");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << int(RevenueSummary::By::All) << qint64(0)
                         << QStringList{"01 2:300.30 1:300.00", "12 1:50.00 1:0.30"};
    QTest::newRow("paragraph 756") << int(RevenueSummary::By::Paragraph) << qint64(756)
                                   << QStringList{"01 1:100.10 1:300.00", "12 1:50.00 0:0.00"};
    // No document has paragraph 1, so every month is empty and months() returns an empty list.
    QTest::newRow("paragraph with none") << int(RevenueSummary::By::Paragraph) << qint64(1) << QStringList{};
    // The 31 December 2026 document has debit 130, so December 2026 shows 0. The 2025 December
    // 0.30 keeps debit 133 and still counts.
    QTest::newRow("account 133 on the debit side") << int(RevenueSummary::By::Account) << qint64(133)
                                                   << QStringList{"01 2:300.30 1:300.00", "12 0:0.00 1:0.30"};
    // The 31 January document has credit 222, so January counts only the 100.10.
    QTest::newRow("account 221 on the credit side") << int(RevenueSummary::By::Account) << qint64(221)
                                                    << QStringList{"01 1:100.10 1:300.00", "12 1:50.00 1:0.30"};
}

void TestRevenueSummary::yearAgainstTheYearBefore()
{
    QFETCH(int, by);
    QFETCH(qint64, code);
    QFETCH(QStringList, expected);
    BookDb b;
    // 2026 in the book: 15 and 31 January, 31 December; left out: a reversed,
    // an entered, a receivable, the opening balance and one of 2027.
    add(b, {.date = "2026-01-15", .amount = 100.10, .paragraph = 756});
    add(b, {.date = "2026-01-31", .amount = 200.20, .paragraph = 690, .credit = 222});
    add(b, {.date = "2026-12-31", .amount = 50, .paragraph = 756, .debit = 130});
    add(b, {.date = "2026-02-01", .amount = 999, .paragraph = 756, .reversed = "X"});
    add(b, {.date = "2026-02-01", .amount = 888, .paragraph = 756, .posted = ""});
    add(b, {.kind = "N", .date = "2026-03-01", .amount = 777, .paragraph = 756});
    // Dated 2 January with paragraph 756, yet January in "all" still counts only two documents, so
    // symbol "BO" is left out.
    add(b, {.date = "2026-01-02", .amount = 555, .paragraph = 756, .symbol = "BO"});
    add(b, {.date = "2027-01-01", .amount = 11, .paragraph = 756});
    // 2025 in the closed years: 1 January and 31 December; left out: one of
    // 2024 and a reversed one.
    add(b, {.table = "ddknzo", .date = "2025-01-01", .amount = 300, .paragraph = 756});
    add(b, {.table = "ddknzo", .date = "2025-12-31", .amount = 0.30, .paragraph = 690});
    add(b, {.table = "ddknzo", .date = "2024-12-31", .amount = 5, .paragraph = 756});
    add(b, {.table = "ddknzo", .date = "2025-06-15", .amount = 7, .paragraph = 756, .reversed = "X"});
    RevenueSummary s(*b.db);
    // 2026 is read from ddkn and compared with 2025 read from ddknzo.
    QCOMPARE(months(s.byMonth(2026, RevenueSummary::By(by), code)), expected);
}

// Expected bands, traced: due that day (10.00) and the payment of 1 July (2.50) fall in the first
// band. 30 days (20.20) and the payment of 29 June (5.00) fall in the second. 31 days falls in the
// third, and 366 days (2025-06-29) in the sixth; bands four and five stay empty.
void TestRevenueSummary::openByAge()
{
    BookDb b;
    // On 30 June 2026: receivables due that day, 30, 31 and 366 days before
    // (the 31-day one partly settled); payments of the day before and of the
    // day after. Left out: a settled one, one with nothing left, an entered
    // one and a reversed one.
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 10, .toSettle = 10, .settled = "", .due = "2026-06-30"});
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 20.20, .toSettle = 20.20, .settled = "", .due = "2026-05-31"});
    // Marked "C" with 30 of 50 left; the band sums the 30 still to settle, not the document's 50.
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 50, .toSettle = 30, .settled = "C", .due = "2026-05-30"});
    add(b, {.kind = "N", .date = "2025-01-01", .amount = 40, .toSettle = 40, .settled = "", .due = "2025-06-29"});
    add(b, {.kind = "Z", .date = "2026-06-29", .amount = 5, .toSettle = 5, .settled = ""});
    add(b, {.kind = "Z", .date = "2026-07-01", .amount = 2.50, .toSettle = 2.50, .settled = ""});
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 60, .toSettle = 60, .settled = "R", .due = "2025-01-01"});
    // Unmarked but with nothing left to settle, and still left out.
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 60, .toSettle = 0, .settled = "", .due = "2025-01-01"});
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 60, .posted = "", .toSettle = 60, .settled = "", .due = "2025-01-01"});
    add(b, {.kind = "N", .date = "2026-01-01", .amount = 60, .reversed = "X", .toSettle = 60, .settled = "",
            .due = "2025-01-01"});
    RevenueSummary s(*b.db);
    QStringList got;
    for (const auto &band : s.openByAge(QDate(2026, 6, 30)))
        got << QStringLiteral("%1:%2 %3:%4")
                   .arg(band.receivables)
                   .arg(band.receivablesAmount.toPlainString())
                   .arg(band.payments)
                   .arg(band.paymentsAmount.toPlainString());
    // Six bands, always in this order, listed even when empty.
    QCOMPARE(got, (QStringList{"1:10.00 1:2.50", "1:20.20 1:5.00", "1:30.00 0:0.00", "0:0.00 0:0.00",
                               "0:0.00 0:0.00", "1:40.00 0:0.00"}));
}

QTEST_MAIN(TestRevenueSummary)
#include "tst_revenue_summary.moc"
