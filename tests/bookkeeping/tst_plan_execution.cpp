/*
 * Builds small bookkeeping databases and checks two things against them: the budget plan execution
 * report and the budget classification check. add writes one document row into ddkn or ddknzo.
 * classify fills the paragraph dictionary depar and the plan table dplan, and both tests that
 * build a book call it before adding documents. describe flattens each PlanLine into one
 * pipe-joined string, so a whole report compares as a list. handWrittenBook checks two periods
 * against figures worked out by hand, while identityOverRandomBooks runs 25 seeded random books
 * and checks the arithmetic each line and each sum line must keep.
 */
#include "bookfixture.h"
#include "bookkeeping/budget/budget_classification.h"
#include "bookkeeping/budget/plan_execution.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace bookkeeping;
using text::Currency;

namespace {

// A document with the columns the report reads; the rest as the window
// leaves them.
struct Doc {
    // The value "N" marks a receivable; add treats any other value as a payment, so "Z" in the
    // tests puts the amount on the Ma side.
    const char *kind = "N";
    qint64 paragraph = 10;
    qint64 who = 1;
    const char *iden = "A";
    double amount = 0;           // Dkwotawn of a receivable, Dkwotama of a payment
    const char *booked = "2026-01-15"; // Ddatadow
    const char *due = nullptr;   // Ddataplatnosci
    const char *symbol = "FV";
    const char *posted = "K";
    const char *reversed = "";
    const char *table = "ddkn";
    int year = 2026;             // Drok
};

// Each call takes the next id from a counter shared by every test in the process, starting at 101,
// and uses it for both id_ddkn and dnumer. Accounts 221 and 720 and the other dictionary keys stay
// fixed. The booked date fills both ddatadow and ddatadok, and a null due becomes a typed null
// date. The table name is spliced into the SQL text rather than bound.
void add(BookDb &b, const Doc &d)
{
    static qint64 id = 100;
    // A receivable carries its amount on the Wn columns (dkwotawn, kwotawn) with 0 on Ma; a
    // payment the other way round.
    const bool receivable = QLatin1String(d.kind) == QLatin1String("N");
    b.sql(QStringLiteral("INSERT INTO %1 (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf, "
                         "kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, "
                         "zatwierdzony, storno, rozliczony, kwota, ddatadow, ddatadok, ddataplatnosci, dtresc) "
                         "VALUES (:id, :s, :id, :y, :i, :k, 221, 720, 0, :p, 0, 0, 0, :who, :wn, :ma, :wn, :ma, "
                         ":z, :x, '', 0, :d, :d, :due, '')")
              .arg(QLatin1String(d.table)),
          {{QStringLiteral("id"), ++id}, {QStringLiteral("s"), QString::fromLatin1(d.symbol)},
           {QStringLiteral("y"), d.year}, {QStringLiteral("i"), QString::fromLatin1(d.iden)},
           {QStringLiteral("k"), QString::fromLatin1(d.kind)}, {QStringLiteral("p"), d.paragraph},
           {QStringLiteral("who"), d.who}, {QStringLiteral("wn"), receivable ? d.amount : 0.0},
           {QStringLiteral("ma"), receivable ? 0.0 : d.amount}, {QStringLiteral("z"), QString::fromLatin1(d.posted)},
           {QStringLiteral("x"), QString::fromLatin1(d.reversed)},
           {QStringLiteral("d"), QDate::fromString(QString::fromLatin1(d.booked), Qt::ISODate)},
           {QStringLiteral("due"), d.due ? QVariant(QDate::fromString(QString::fromLatin1(d.due), Qt::ISODate))
                                         : QVariant(QMetaType(QMetaType::QDate))}});
}

// Paragraphs 10 and 11 in rozdział 75615, 20 in 70005, 30 without a
// classification; the plan of 2026 (one entry without a paragraph) and one of 2025.
void classify(BookDb &b)
{
    // Paragraph 30 gets empty classification codes, which the report shows as an Unclassified line
    // instead of placing it under a dział.
    b.sql("INSERT INTO depar (numer, paragraf, kl_dzial, kl_rozdzial, kl_paragraf) VALUES "
          "(10, 'Podatek od nieruchomości', '756', '75615', '0310'), (11, 'Podatek rolny', '756', '75615', '0320'), "
          "(20, 'Dzierżawa', '700', '70005', '0750'), (30, 'Różne', '', '', '')");
    // The 801 entry matches no depar paragraph, so it shows as a Paragraph line with "#-". The
    // 2025 entry must stay out of a 2026 report: the expected plan total 15300.00 is 10000 + 5000
    // + 300.
    b.sql("INSERT INTO dplan (rok, kl_dzial, kl_rozdzial, kl_paragraf, plan) VALUES "
          "(2026, '756', '75615', '0310', 10000), (2026, '700', '70005', '0750', 5000), "
          "(2026, '801', '80101', '0970', 300), (2025, '756', '75615', '0310', 999)");
}

// Section and chapter lines show only their own code; Paragraph lines show the full code and the
// depar number, or "-" when paragraph is negative. The six amounts follow in the order plan, due,
// paid, remaining, arrears, overpaid. A trailing "!" marks a leaf line whose breaksIdentity()
// holds; sum lines never get it.
QString describe(const PlanLine &l)
{
    QString head;
    switch (l.kind) {
    case PlanLine::Kind::Section: head = QStringLiteral("D ") + l.code.section; break;
    case PlanLine::Kind::Chapter: head = QStringLiteral("R ") + l.code.chapter; break;
    case PlanLine::Kind::Paragraph:
        head = QStringLiteral("P %1 #%2").arg(l.code.text(), l.paragraph < 0 ? QStringLiteral("-") : QString::number(l.paragraph));
        break;
    case PlanLine::Kind::Unclassified: head = QStringLiteral("U #%1").arg(l.paragraph); break;
    case PlanLine::Kind::Total: head = QStringLiteral("Razem"); break;
    }
    QStringList parts{head};
    for (Currency v : {l.plan, l.due, l.paid, l.remaining, l.arrears, l.overpaid})
        parts << v.toPlainString();
    if (!l.isSum() && l.breaksIdentity())
        parts << QStringLiteral("!");
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestPlanExecution : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets the default QLocale to Polish once for every test in the class, after the engine check.
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void classificationChecked_data();
    void classificationChecked();
    void handWrittenBook_data();
    void handWrittenBook();
    void identityOverRandomBooks();
};

// The rows fix which check reports first. A bad dział gives the dział message even when rozdział
// and paragraf are right. A rozdział must begin with the dział's digits, so 70005 under 756 fails.
// All three empty passes only when required is false.
void TestPlanExecution::classificationChecked_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("message");
    const QString section = QStringLiteral("Dział klasyfikacji budżetowej to trzy cyfry (np. 756).");
    const QString paragraph = QStringLiteral("Paragraf klasyfikacji budżetowej to cztery cyfry (np. 0310).");
    QTest::newRow("right") << "756" << "75615" << "0310" << true << QString();
    QTest::newRow("none, where none may be") << "" << "" << "" << false << QString();
    QTest::newRow("none, where it must be") << "" << "" << "" << true
                                             << "Podaj dział, rozdział i paragraf klasyfikacji budżetowej.";
    QTest::newRow("dział of two digits") << "75" << "75615" << "0310" << false << section;
    QTest::newRow("dział with a letter") << "75a" << "75615" << "0310" << false << section;
    QTest::newRow("only the dział") << "756" << "" << "" << false
                                    << "Rozdział klasyfikacji budżetowej to pięć cyfr zaczynających się od numeru "
                                       "działu (np. 75615).";
    QTest::newRow("rozdział of another dział") << "756" << "70005" << "0310" << false
                                               << "Rozdział klasyfikacji budżetowej to pięć cyfr zaczynających się "
                                                  "od numeru działu (np. 75615).";
    QTest::newRow("paragraf of three digits") << "756" << "75615" << "310" << false << paragraph;
    QTest::newRow("paragraf with a space") << "756" << "75615" << "03 1" << false << paragraph;
}

void TestPlanExecution::classificationChecked()
{
    QFETCH(QString, section);
    QFETCH(QString, chapter);
    QFETCH(QString, paragraph);
    QFETCH(bool, required);
    QFETCH(QString, message);
    // An empty QString means no error.
    QCOMPARE(classificationError({section, chapter, paragraph}, required), message);
}

// month is the last month of the 2026 period the report covers, starting from January.
void TestPlanExecution::handWrittenBook_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("expected");
    // Through March (31.03.2026). Paragraph 10: debt A, 300,00 opening
    // balance long due, 100,00 paid on paragraph 0 (moves to 10) - 200,00
    // left, overdue; B 1000,00 due 15.03 paid whole; C 500,00 paid 700,00 -
    // 200,00 over; D 250,00 due 15.04, after the period - left, not overdue,
    // and the reason the line breaks the identity; E an opening overpayment
    // of 40,00. Należności 300 + 1000 + 500 - 40 = 1760,00; paid 100 + 1000 +
    // 700 = 1800,00; left 200 + 250 = 450,00, of it overdue 200,00; over 200
    // + 40 = 240,00. Paragraph 11 paid whole, from the closed years. 20: a
    // payment with no receivable, 35,50 over. 0: a payment that belongs to
    // no debt. 30 (no classification): 20,00 left, overdue.
    QTest::newRow("March") << 3
                           << QStringList{
                                  "D 700|5000.00|0.00|35.50|0.00|0.00|35.50",
                                  "R 70005|5000.00|0.00|35.50|0.00|0.00|35.50",
                                  "P 700 70005 0750 #20|5000.00|0.00|35.50|0.00|0.00|35.50",
                                  "D 756|10000.00|1820.00|1860.00|450.00|200.00|240.00",
                                  "R 75615|10000.00|1820.00|1860.00|450.00|200.00|240.00",
                                  "P 756 75615 0310 #10|10000.00|1760.00|1800.00|450.00|200.00|240.00|!",
                                  "P 756 75615 0320 #11|0.00|60.00|60.00|0.00|0.00|0.00",
                                  "D 801|300.00|0.00|0.00|0.00|0.00|0.00",
                                  "R 80101|300.00|0.00|0.00|0.00|0.00|0.00",
                                  "P 801 80101 0970 #-|300.00|0.00|0.00|0.00|0.00|0.00",
                                  "U #0|0.00|0.00|12.00|0.00|0.00|12.00",
                                  "U #30|0.00|20.00|0.00|20.00|20.00|0.00",
                                  "Razem|15300.00|1840.00|1907.50|470.00|220.00|287.50",
                              };
    // Through January: A 300,00 unpaid; B booked, due after the period:
    // 1000,00 left, none overdue; E 40,00 over. Paragraph 11 paid whole.
    QTest::newRow("January") << 1
                             << QStringList{
                                    "D 700|5000.00|0.00|0.00|0.00|0.00|0.00",
                                    "R 70005|5000.00|0.00|0.00|0.00|0.00|0.00",
                                    "P 700 70005 0750 #20|5000.00|0.00|0.00|0.00|0.00|0.00",
                                    "D 756|10000.00|320.00|60.00|1300.00|300.00|40.00",
                                    "R 75615|10000.00|320.00|60.00|1300.00|300.00|40.00",
                                    "P 756 75615 0310 #10|10000.00|260.00|0.00|1300.00|300.00|40.00|!",
                                    "P 756 75615 0320 #11|0.00|60.00|60.00|0.00|0.00|0.00",
                                    "D 801|300.00|0.00|0.00|0.00|0.00|0.00",
                                    "R 80101|300.00|0.00|0.00|0.00|0.00|0.00",
                                    "P 801 80101 0970 #-|300.00|0.00|0.00|0.00|0.00|0.00",
                                    "Razem|15300.00|320.00|60.00|1300.00|300.00|40.00",
                                };
}

void TestPlanExecution::handWrittenBook()
{
    QFETCH(int, month);
    QFETCH(QStringList, expected);
    // Each row gets a fresh BookDb, so the add counter is the only thing the rows share.
    BookDb b;
    classify(b);
    // Paragraph 10.
    add(b, {.amount = 300, .booked = "2026-01-02", .due = "2025-11-15", .symbol = "BO"});
    // The defaults who 1 and iden "A" are what tie this paragraph-0 payment to A.
    add(b, {.kind = "Z", .paragraph = 0, .amount = 100, .booked = "2026-02-10"});
    add(b, {.who = 2, .iden = "B", .amount = 1000, .booked = "2026-01-10", .due = "2026-03-15"});
    add(b, {.kind = "Z", .who = 2, .iden = "B", .amount = 1000, .booked = "2026-03-10"});
    add(b, {.who = 3, .iden = "C", .amount = 500, .booked = "2026-02-01", .due = "2026-02-15"});
    add(b, {.kind = "Z", .who = 3, .iden = "C", .amount = 700, .booked = "2026-03-20"});
    add(b, {.who = 4, .iden = "D", .amount = 250, .booked = "2026-03-01", .due = "2026-04-15"});
    // E is an opening payment with no receivable, so it lowers due by 40,00 and shows as overpaid;
    // it is not added to paid.
    add(b, {.kind = "Z", .who = 5, .iden = "E", .amount = 40, .booked = "2026-01-02", .symbol = "BO"});
    // Left out: reversed, booked after March, entered only, of the year before.
    add(b, {.who = 6, .iden = "F", .amount = 999, .booked = "2026-02-01", .due = "2026-02-15", .reversed = "X"});
    add(b, {.who = 7, .iden = "G", .amount = 80, .booked = "2026-04-05", .due = "2026-04-19"});
    add(b, {.kind = "Z", .amount = 50, .booked = "2026-03-01", .posted = ""});
    // H lies in ddknzo with drok 2025, so the year alone keeps it out.
    add(b, {.who = 8, .iden = "H", .amount = 70, .booked = "2025-12-01", .due = "2025-12-15", .table = "ddknzo",
            .year = 2025});
    // Paragraph 11, settled and moved to the closed years.
    add(b, {.paragraph = 11, .iden = "H", .amount = 60, .booked = "2026-01-20", .due = "2026-01-31", .table = "ddknzo"});
    add(b, {.kind = "Z", .paragraph = 11, .iden = "H", .amount = 60, .booked = "2026-01-25", .table = "ddknzo"});
    // Paragraph 20: a payment with no receivable. Paragraph 0: one of no debt.
    add(b, {.kind = "Z", .paragraph = 20, .who = 8, .iden = "X", .amount = 35.50, .booked = "2026-02-02"});
    add(b, {.kind = "Z", .paragraph = 0, .who = 9, .iden = "Y", .amount = 12, .booked = "2026-03-03"});
    // Paragraph 30, without a classification.
    add(b, {.paragraph = 30, .who = 10, .iden = "U", .amount = 20, .booked = "2026-03-05", .due = "2026-03-19"});

    QStringList got;
    // Lines come in report order: each dział, then its rozdział, then its paragraphs, then
    // Unclassified lines, then the total. In January no U lines appear, since the paragraph 0 and
    // 30 documents are booked in March.
    for (const PlanLine &l : PlanExecution(*b.db).lines(2026, month))
        got << describe(l);
    QCOMPARE(got, expected);
}

// Random books: every line keeps Należności - Dochody wykonane = Należności
// pozostałe - Nadpłaty but for the receivables not yet due, the sums add up
// to their lines, and the totals match the documents counted directly.
void TestPlanExecution::identityOverRandomBooks()
{
    BookDb b;
    classify(b);
    // The fixed seed 47 draws the same 25 books on every run, so a failure naming a book number
    // can be replayed.
    QRandomGenerator random(47);
    const QDate end(2026, 3, 31);
    const char *idens[] = {"A", "B", "C"};
    const qint64 paragraphs[] = {0, 10, 11, 20, 30};
    for (int book = 0; book < 25; ++book) {
        // Only documents are cleared between books; the dictionaries and plan stay, and add's
        // counter keeps rising, so ids never repeat.
        b.sql("DELETE FROM ddkn");
        b.sql("DELETE FROM ddknzo");
        // Every fifth book without receivables due after the period.
        const bool onlyDue = book % 5 == 0;
        // Expected totals for the Total line, counted here independently of the report.
        Currency payments, receivables;
        for (int n = 0; n < 40; ++n) {
            const bool receivable = random.bounded(2) == 0;
            const bool opening = random.bounded(6) == 0;
            // booked spans 150 days from 1 January, so some documents fall after 31 March. A
            // receivable's due date lies from 30 days before to 59 days after booked; a payment's
            // due equals booked.
            const QDate booked = QDate(2026, 1, 1).addDays(random.bounded(150));
            QDate due = receivable ? booked.addDays(int(random.bounded(90)) - 30) : booked;
            // Clamping due to 31 March leaves nothing not yet due in these books.
            if (onlyDue && due > end)
                due = end;
            // From 1 to 100000 grosze, that is 0,01 to 1000,00.
            const qint64 grosze = 1 + random.bounded(100000);
            // Opening documents count whatever their booked date; other ones only up to the end of
            // March.
            const bool counted = opening || booked <= end;
            const bool posted = random.bounded(10) != 0, reversed = random.bounded(10) == 0;
            // The QByteArrays keep the text alive while add reads the const char pointers in Doc.
            const QByteArray bookedText = booked.toString(Qt::ISODate).toLatin1(),
                             dueText = due.toString(Qt::ISODate).toLatin1();
            add(b, {.kind = receivable ? "N" : "Z", .paragraph = paragraphs[random.bounded(5)],
                    .who = 1 + random.bounded(3), .iden = idens[random.bounded(3)], .amount = grosze / 100.0,
                    .booked = bookedText.constData(), .due = dueText.constData(), .symbol = opening ? "BO" : "FV",
                    .posted = posted ? "K" : "", .reversed = reversed ? "X" : "",
                    .table = random.bounded(4) == 0 ? "ddknzo" : "ddkn"});
            // Mirrors what the report leaves out: uncounted, entered-only or reversed documents.
            if (!counted || !posted || reversed)
                continue;
            // Currency units are ten-thousandths (40,00 is fromUnits(400000) in the selection
            // tests). 1234 grosze thus becomes 123400 units, 12,34.
            const Currency amount = Currency::fromUnits(grosze * 100);
            // An opening payment lowers due, as E does by hand. A non-opening receivable counts
            // only once due by 31 March. Only non-opening payments count as paid.
            if (opening)
                receivables += receivable ? amount : -amount;
            else if (receivable && due <= end)
                receivables += amount;
            else if (!receivable)
                payments += amount;
        }
        const QList<PlanLine> lines = PlanExecution(*b.db).lines(2026, 3);
        QVERIFY(!lines.isEmpty());
        // leaves adds up every Paragraph and Unclassified line. section and chapter hold a copy of
        // the last sum line, and each Paragraph under it is subtracted from them.
        PlanLine leaves, section, chapter;
        for (const PlanLine &l : lines) {
            const QString where = QStringLiteral("book %1, %2").arg(book).arg(describe(l));
            // Adding notYetDue back makes the identity hold on every line, even those marked "!".
            // For D in March: 1760 - 1800 + 250 = 450 - 240.
            QVERIFY2(l.due - l.paid + l.notYetDue == l.remaining - l.overpaid, qPrintable(where));
            // Arrears lie between 0 and remaining; overpaid is never negative.
            QVERIFY2(!l.arrears.isNegative() && l.arrears <= l.remaining && !l.overpaid.isNegative(), qPrintable(where));
            // With no receivable due after the period, no leaf line may break the identity.
            if (onlyDue)
                QVERIFY2(!l.breaksIdentity(), qPrintable(where));
            auto sum = [](PlanLine &to, const PlanLine &l) {
                to.plan += l.plan; to.due += l.due; to.paid += l.paid; to.remaining += l.remaining;
                to.arrears += l.arrears; to.overpaid += l.overpaid;
            };
            auto same = [&where](const PlanLine &a, const PlanLine &b) {
                QVERIFY2(a.plan == b.plan && a.due == b.due && a.paid == b.paid && a.remaining == b.remaining
                             && a.arrears == b.arrears && a.overpaid == b.overpaid,
                         qPrintable(where));
            };
            // A sum line, less the paragraphs under it, comes to nothing by the next one.
            switch (l.kind) {
            // A new dział may start only once the previous dział and rozdział have been used up to
            // zero by their paragraphs.
            case PlanLine::Kind::Section:
                same(section, PlanLine{});
                same(chapter, PlanLine{});
                section = l;
                chapter = {};
                break;
            case PlanLine::Kind::Chapter:
                same(chapter, PlanLine{});
                chapter = l;
                break;
            case PlanLine::Kind::Paragraph:
                sum(leaves, l);
                chapter.plan -= l.plan; chapter.due -= l.due; chapter.paid -= l.paid;
                chapter.remaining -= l.remaining; chapter.arrears -= l.arrears; chapter.overpaid -= l.overpaid;
                section.plan -= l.plan; section.due -= l.due; section.paid -= l.paid;
                section.remaining -= l.remaining; section.arrears -= l.arrears; section.overpaid -= l.overpaid;
                break;
            case PlanLine::Kind::Unclassified:
                sum(leaves, l);
                break;
            case PlanLine::Kind::Total:
                // The total must equal the sum of leaf lines and the directly counted payments and
                // receivables.
                same(l, leaves);
                QCOMPARE(l.paid, payments);
                QCOMPARE(l.due, receivables);
                break;
            }
            // Unclassified lines and the total follow every classified paragraph, so by then the
            // last dział and rozdział must be used up.
            if (l.kind == PlanLine::Kind::Total || l.kind == PlanLine::Kind::Unclassified) {
                same(section, PlanLine{});
                same(chapter, PlanLine{});
            }
        }
    }
}

QTEST_MAIN(TestPlanExecution)
#include "tst_plan_execution.moc"
