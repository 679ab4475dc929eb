/*
 * Tests the settlement run, the export of open receivables and a contractor balance report. The
 * settlement pairs payments ("Z") with receivables ("N") of one identifier and writes each
 * document's amount left (kwota) and mark (rozliczony: "R", "C" or empty). enterBook builds a book
 * from short strings, and bookState reads back "amount|mark" per document in id order for
 * comparison. Data rows, named after normal (0), full rebuild (1) and withdrawal (2) modes, pin
 * down single cases. Other tests check random splits to the grosz and failures in the middle of a
 * run. A killed worker process must leave the book, sfkrn and its id counter as they were.
 */
#include "bookfixture.h"
#include "bookkeeping/reports/report_selections.h"
#include "bookkeeping/settlement/settlement.h"
#include "platform/text/currency.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using bookkeeping::Settlement;
using Mode = bookkeeping::Settlement::Mode;

namespace {

// Enters the book written as "N 100 A": kind, amount, identifier, then any of
// "c6" (contractor 6 instead of 5), "x" (reversed), "e" (entered, not posted)
// and "=60C" (stored amount to settle and mark, instead of the full amount
// and open).
void enterBook(BookDb &b, const QStringList &docs)
{
    // Document numbers restart at 1 on each call: field 0 is the kind, field 1 the amount, field 2
    // the identifier, and flags start at field 3.
    qint64 number = 1;
    for (const QString &line : docs) {
        const QStringList w = line.split(QLatin1Char(' '));
        const double amount = w[1].toDouble();
        QString posted = QStringLiteral("K"), settled;
        double toSettle = amount;
        QString extra;
        // Flags are read in order: "e" clears posted, "=..." sets the stored state, and any other
        // flag lands in extra, with the last one winning.
        for (const QString &flag : w.mid(3)) {
            if (flag == QLatin1String("e"))
                posted.clear();
            else if (flag.startsWith(QLatin1Char('='))) {
                const QString v = flag.mid(1);
                // "=60C" gives v "60C": marked, toSettle 60, settled "C". "=70" is not marked, so
                // toSettle is 70 and settled stays empty.
                const bool marked = v.endsWith(QLatin1Char('C')) || v.endsWith(QLatin1Char('R'));
                toSettle = (marked ? v.chopped(1) : v).toDouble();
                settled = marked ? v.right(1) : QString();
            } else {
                extra = flag;
            }
        }
        const qint64 id = b.addDocument(QStringLiteral("FV"), number++, w[0], w[2], amount, posted, settled, toSettle);
        // Reversal and contractor are applied by an UPDATE after the insert, and only one of them
        // per line, since extra holds a single flag.
        if (extra == QLatin1String("x"))
            b.sql(QStringLiteral("UPDATE ddkn SET storno = 'X' WHERE id_ddkn = %1").arg(id));
        else if (extra.startsWith(QLatin1Char('c')))
            b.sql(QStringLiteral("UPDATE ddkn SET kkontrahent = %1 WHERE id_ddkn = %2").arg(extra.mid(1)).arg(id));
    }
}

// Each document's amount to settle and mark, in the order entered.
QStringList bookState(BookDb &b)
{
    store::Query q(*b.db);
    q.setSql(QStringLiteral("SELECT kwota, rozliczony FROM ddkn ORDER BY id_ddkn"));
    q.open();
    QStringList out;
    // QString::number prints 0 as "0" and 60 as "60", the form the expected rows use.
    for (bool more = q.first(); more; more = q.next())
        out << QString::number(q.number(QStringLiteral("kwota"))) + QLatin1Char('|') + q.text(QStringLiteral("rozliczony"));
    return out;
}

} // namespace

class TestSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ORDAX_REQUIRE_ENGINE(testing::engineUnderTest()); }
    void modes_data();
    void modes();
    void randomSplitsSettleToTheGrosz();
    void paidContractorsHaveNoBalance_data();
    void paidContractorsHaveNoBalance();
    void failureLeavesTheBook();
    void exportReplacesUnsettledEntries();
    void exportFailureLeavesUnsettledEntries();
    void killedRunLeavesNothing_data();
    void killedRunLeavesNothing();
};

void TestSettlement::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two payments settle one receivable")
        << 1 << QStringList{"N 100 A", "Z 30 A", "Z 70 A"} << QStringList{"0|R", "0|R", "0|R"};
    QTest::newRow("partial payment")
        << 1 << QStringList{"N 100 A", "Z 40 A"} << QStringList{"60|C", "0|R"};
    // Z150 clears N100, and the 50 left serves N80, which keeps 30 marked "C"; the payment is used
    // up and marked "R".
    QTest::newRow("overpayment serves the next receivable")
        << 1 << QStringList{"N 100 A", "Z 150 A", "N 80 A"} << QStringList{"0|R", "0|R", "30|C"};
    // With no later receivable the payment keeps its 50 and is marked "C".
    QTest::newRow("overpayment with nothing after it")
        << 1 << QStringList{"N 100 A", "Z 150 A"} << QStringList{"0|R", "50|C"};
    // Contractor 6 paying identifier A of contractor 5 is not matched, so both stay at full amount
    // and unmarked.
    QTest::newRow("payment of another contractor")
        << 1 << QStringList{"N 100 A", "Z 100 A c6"} << QStringList{"100|", "100|"};
    // Identifier C has no receivable, so its payment of 20 stays open and unmarked.
    QTest::newRow("several identifiers")
        << 1 << QStringList{"N 100 A", "N 50 B", "Z 50 B", "Z 100 A", "Z 20 C"}
        << QStringList{"0|R", "0|R", "0|R", "0|R", "20|"};
    QTest::newRow("reversed and entered payments are never used")
        << 1 << QStringList{"N 100 A", "Z 100 A x", "Z 100 A e"} << QStringList{"100|", "100|", "100|"};
    QTest::newRow("a reversed receivable is never served")
        << 1 << QStringList{"N 50 B x", "Z 50 B"} << QStringList{"50|", "50|"};
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet the receivable must end at 0 marked "R".
    QTest::newRow("floating remainders are no debt")
        << 1 << QStringList{"N 0.3 A", "Z 0.1 A", "Z 0.2 A"} << QStringList{"0|R", "0|R", "0|R"};
    QTest::newRow("a rest of 0.00005 counts as settled")
        << 1 << QStringList{"N 100.00005 A", "Z 100 A"} << QStringList{"0|R", "0|R"};
    // 33.33 + 12.34 = 45.67 clears the receivable, so the third payment of 20 is never touched.
    QTest::newRow("paid exactly by two, the third payment untouched")
        << 1 << QStringList{"N 45.67 A", "Z 33.33 A", "Z 12.34 A", "Z 20 A"}
        << QStringList{"0|R", "0|R", "0|R", "20|"};
    // The stored 0R marks are ignored and the run starts from full amounts: 100 - 40 = 60, marked
    // "C".
    QTest::newRow("full rebuild forgets earlier marks")
        << 1 << QStringList{"N 100 A =0R", "Z 40 A =0R"} << QStringList{"60|C", "0|R"};
    // Starts from the stored state: the receivable's 60 less the new Z25 gives 35 "C". The
    // already-used Z40 (0R) is not applied again.
    QTest::newRow("normal builds on the earlier state")
        << 0 << QStringList{"N 100 A =60C", "Z 40 A =0R", "Z 25 A"} << QStringList{"35|C", "0|R", "0|R"};
    // The receivable is already settled, so the payment of 50 finds nothing and stays open.
    QTest::newRow("normal leaves settled receivables out")
        << 0 << QStringList{"N 100 A =0R", "Z 50 A"} << QStringList{"0|R", "50|"};
    // The stored 70 is kept because no payment of identifier A exists.
    QTest::newRow("normal: no payment matched keeps the receivable")
        << 0 << QStringList{"N 100 A =70", "Z 30 B"} << QStringList{"70|", "30|"};
    // Every document returns to its full amount with no mark, entered and reversed ones included.
    QTest::newRow("withdrawal opens everything with full amounts")
        << 2 << QStringList{"N 100 A =0R", "Z 100 A =0R", "Z 50 B =20C e", "N 10 C x"}
        << QStringList{"100|", "100|", "50|", "10|"};
}

void TestSettlement::modes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, book);
    QFETCH(QStringList, expected);
    BookDb b;
    enterBook(b, book);
    Settlement(*b.db).run(Mode(mode));
    QCOMPARE(bookState(b), expected);
    // Once settled, settling again in the same mode changes nothing.
    if (mode == 1) {
        Settlement(*b.db).run(Mode(mode));
        QCOMPARE(bookState(b), expected);
    }
}

// Thousands of receivables, each paid by a random split of its amount, of
// more or of less. Whatever the split, a settlement leaves whole grosze, never
// both an open receivable and an open payment of one identifier, keeps what
// was owed and paid, and touches no payment the receivable did not need.
void TestSettlement::randomSplitsSettleToTheGrosz()
{
    using text::Currency;
    BookDb b;
    // A fixed seed makes every run draw the same book.
    QRandomGenerator rng(20261213);
    struct Group {
        qint64 receivable = 0;    // grosze
        QList<qint64> payments;   // grosze, in the order entered
    };
    QHash<QString, Group> groups;
    {
        store::Transaction tx(*b.db);
        qint64 number = 1;
        for (int g = 0; g < 1500; ++g) {
            const QString iden = QStringLiteral("R/%1").arg(g);
            Group gr;
            // bounded excludes its upper end, so a receivable is 2 to 999999 grosze.
            gr.receivable = rng.bounded(2, 1000000);
            // g % 3 gives 500 groups each of exact, over and under payment.
            const int kind = g % 3; // exact, more, less
            // Overpayment adds 1 to 49999 grosze; underpayment pays 1 to receivable - 1 grosze.
            const qint64 paid = kind == 0 ? gr.receivable
                                : kind == 1 ? gr.receivable + rng.bounded(1, 50000)
                                            : rng.bounded(1, int(gr.receivable));
            // 1 to 4 parts, never more than paid, so each part can be at least one grosz.
            const int parts = int(std::min<qint64>(rng.bounded(1, 5), paid));
            QList<qint64> cuts;
            // Distinct cuts in [1, paid) keep every part positive. There are paid - 1 possible
            // cuts and at most parts - 1 are needed, so the loop ends.
            while (cuts.size() < parts - 1) {
                const qint64 c = rng.bounded(1, int(paid));
                if (!cuts.contains(c))
                    cuts << c;
            }
            // Sorted cuts turn into differences: paid 1000 with cuts 300 and 700 gives payments
            // 300, 400 and 300.
            std::sort(cuts.begin(), cuts.end());
            qint64 from = 0;
            for (qint64 c : cuts) {
                gr.payments << c - from;
                from = c;
            }
            gr.payments << paid - from;
            // One more payment after an exact split: it must stay as it is.
            if (kind == 0)
                gr.payments << rng.bounded(1, 100000);
            // Grosze divided by 100 give doubles such as 0.1, so binary rounding is exercised on
            // every group.
            b.addDocument(QStringLiteral("FV"), number++, QStringLiteral("N"), iden, gr.receivable / 100.0,
                          QStringLiteral("K"), {}, gr.receivable / 100.0);
            for (qint64 p : gr.payments)
                b.addDocument(QStringLiteral("WB"), number++, QStringLiteral("Z"), iden, p / 100.0, QStringLiteral("K"),
                              {}, p / 100.0);
            groups.insert(iden, gr);
        }
        tx.commit();
    }
    Settlement(*b.db).run(Mode(1));

    struct Doc {
        QString kind, mark;
        QVariant stored;
    };
    QHash<QString, QList<Doc>> book;
    store::Query q(*b.db);
    q.setSql(QStringLiteral("SELECT diden, rodzaj, kwota, rozliczony FROM ddkn ORDER BY id_ddkn"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        book[q.text(QStringLiteral("diden"))] << Doc{q.text(QStringLiteral("rodzaj")), q.text(QStringLiteral("rozliczony")),
                                                    q.value(QStringLiteral("kwota"))};
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const Group &g = it.value();
        const QList<Doc> &docs = book.value(it.key());
        QCOMPARE(docs.size(), g.payments.size() + 1);
        const QString where = it.key() + QLatin1Char(' ');
        for (const Doc &d : docs) {
            // No dust: the stored value is its own rounding to grosze.
            const double v = d.stored.toDouble();
            // The stored double must equal its own rounding to grosze, so no fraction of a grosz
            // is left behind.
            QVERIFY2(v == Currency::fromVariant(d.stored).rounded().toDouble(),
                     qPrintable(where + QString::number(v, 'g', 17)));
        }
        const Currency owed = Currency::fromVariant(docs[0].stored);
        Currency open, paid;
        for (qint64 p : g.payments)
            paid += Currency::fromUnits(p * 100);
        for (int i = 1; i < docs.size(); ++i)
            open += Currency::fromVariant(docs[i].stored);
        const Currency receivable = Currency::fromUnits(g.receivable * 100);
        // What left the receivable equals what left the payments: owed - open must match
        // receivable - paid.
        QVERIFY2(owed - open == receivable - paid, qPrintable(where + owed.toPlainString() + QLatin1Char('/') + open.toPlainString()));
        QVERIFY2(owed.isZero() || open.isZero(), qPrintable(where));
        QCOMPARE(docs[0].mark, owed.isZero() ? QStringLiteral("R") : QStringLiteral("C"));
        // Payments after the one that covered the receivable are untouched.
        Currency covered;
        // Payments are walked in order. Each is "R" until one takes the running total past the
        // receivable, which gets "C", and the rest stay untouched. With receivable 100 and
        // payments 30, 90, 20: 30 gives "R", 90 gives 120 > 100 and "C", and 20 is untouched.
        for (int i = 0; i < g.payments.size(); ++i) {
            const Doc &d = docs[i + 1];
            const Currency amount = Currency::fromUnits(g.payments[i] * 100);
            if (covered >= receivable) {
                QVERIFY2(d.mark.isEmpty() && Currency::fromVariant(d.stored) == amount, qPrintable(where));
            } else {
                covered += amount;
                QCOMPARE(d.mark, covered > receivable ? QStringLiteral("C") : QStringLiteral("R"));
            }
        }
    }
}

// "Sumy stron wg kontrahentów - salda <> 0": a contractor whose documents
// balance to the grosz is not listed, one a grosz short is.
void TestSettlement::paidContractorsHaveNoBalance_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("listed");
    // 155.55 + 650.37 = 805.92, so the balance is zero and no row is expected.
    QTest::newRow("two receivables paid by one transfer")
        << QStringList{"N 155.55 A", "N 650.37 B", "Z 805.92 A"} << QStringList{};
    QTest::newRow("tenths that do not add up in binary")
        << QStringList{"N 0.1 A", "N 0.2 A", "Z 0.3 A"} << QStringList{};
    // 805.91 leaves 0.01, so the single contractor is listed with that balance.
    QTest::newRow("a grosz short")
        << QStringList{"N 155.55 A", "N 650.37 B", "Z 805.91 A"} << QStringList{QString::fromUtf8("Łucja Śliwińska|0.01")};
}

void TestSettlement::paidContractorsHaveNoBalance()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, listed);
    BookDb b;
    enterBook(b, book);
    store::Query q(*b.db);
    bookkeeping::selectContractorTotals(q, true);
    QStringList rows;
    for (bool more = q.first(); more; more = q.next())
        rows << q.text(QStringLiteral("EKnazwa")) + QLatin1Char('|') + q.money(QStringLiteral("saldo1")).toPlainString();
    QCOMPARE(rows, listed);
}

void TestSettlement::failureLeavesTheBook()
{
    BookDb b;
    QStringList book;
    // 3000 documents, so that writing is still going on when the callback reaches done > 1000.
    for (int i = 0; i < 1500; ++i)
        book << QStringLiteral("N 100 I%1").arg(i) << QStringLiteral("Z 100 I%1").arg(i);
    enterBook(b, book);
    const QStringList before = bookState(b);
    int calls = 0;
    try {
        // The first call never throws, so the failure comes in the middle of the writing rather
        // than before it.
        Settlement(*b.db).run(Mode::Rebuild, [&calls](int done, int) {
            // Halfway through the writing the store gives up.
            if (++calls > 1 && done > 1000)
                throw store::Error(QStringLiteral("dysk pełny"));
        });
        QFAIL("the run went through");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("dysk pełny"));
    }
    QCOMPARE(bookState(b), before);
    // After the throw no transaction is left open and every change of the run is undone.
    QCOMPARE(b.db->transactionDepth(), 0);
}

void TestSettlement::exportReplacesUnsettledEntries()
{
    BookDb b;
    b.sql("UPDATE param SET id_sfkrn = 40");
    // An existing export row; the run must replace it, not add to it.
    b.sql("INSERT INTO sfkrn (id_fkrn, nalzap, ident_, kwotaw) VALUES (7, 78, 'STARY', 5)");
    // Only A (100 - 40 = 60 left) and B (30) are open. C is paid, D is zero, E is reversed and F
    // is a payment, so two rows are exported.
    enterBook(b, {"N 100 A", "Z 40 A", "N 30 B", "N 80 C", "Z 80 C", "N 0 D", "N 55 E x", "Z 10 F"});
    b.sql("UPDATE ddkn SET dtresc = 'Czynsz za lokal użytkowy przy ul. Długiej', ddatadok = '2026-02-27' "
          "WHERE diden = 'A'");
    Settlement settlement(*b.db);
    settlement.run(Mode::Rebuild);
    QCOMPARE(settlement.exportOpenReceivables(), 2);
    QCOMPARE(b.value("SELECT COUNT(*) FROM sfkrn").toInt(), 2);
    // The content is cut to 20 characters ("Czynsz za lokal użyt"), and ids continue from the
    // param counter at 40.
    QCOMPARE(b.row("SELECT id_fkrn, nalzap, kwndat_1, symdow, numdow, ident_, datdow, datpla, datdok, kwotaw, tresc_,"
                   " id_kop, kwotam, kmadat_1 FROM sfkrn ORDER BY id_fkrn LIMIT 1"),
             QStringLiteral("40|78|221|FV|1|A|2026-03-02|2026-03-16|2026-02-27|60|Czynsz za lokal użyt|5||"));
    QCOMPARE(b.row("SELECT id_fkrn, ident_, kwotaw FROM sfkrn ORDER BY id_fkrn DESC LIMIT 1"),
             QStringLiteral("41|B|30"));
    // Two rows were written, at ids 40 and 41, so the counter moves on to 42.
    QCOMPARE(b.value("SELECT id_sfkrn FROM param").toInt(), 42);
}

void TestSettlement::exportFailureLeavesUnsettledEntries()
{
    BookDb b;
    b.sql("UPDATE param SET id_sfkrn = 40");
    b.sql("INSERT INTO sfkrn (id_fkrn, nalzap, ident_, kwotaw) VALUES (7, 78, 'STARY', 5)");
    QStringList book;
    for (int i = 0; i < 1200; ++i)
        book << QStringLiteral("N 100 I%1").arg(i);
    enterBook(b, book);
    try {
        // Throws once 1000 of the 1200 receivables are reported done.
        Settlement(*b.db).exportOpenReceivables([](int done, int) {
            if (done >= 1000)
                throw store::Error(QStringLiteral("dysk pełny"));
        });
        QFAIL("the export went through");
    } catch (const store::Error &) {
    }
    // The old row is still the only one and the counter is still 40, so the delete, the inserts
    // and the counter update were undone together.
    QCOMPARE(b.row("SELECT COUNT(*), MIN(ident_) FROM sfkrn"), QStringLiteral("1|STARY"));
    QCOMPARE(b.value("SELECT id_sfkrn FROM param").toInt(), 40);
}

void TestSettlement::killedRunLeavesNothing_data()
{
    QTest::addColumn<QString>("run");
    QTest::newRow("settlement") << "settle";
    QTest::newRow("export") << "export";
}

void TestSettlement::killedRunLeavesNothing()
{
    QFETCH(QString, run);
    BookDb b;
    b.sql("UPDATE param SET id_sfkrn = 40");
    b.sql("INSERT INTO sfkrn (id_fkrn, nalzap, ident_, kwotaw) VALUES (7, 78, 'STARY', 5)");
    QStringList book;
    for (int i = 0; i < 1500; ++i)
        book << QStringLiteral("N 100 I%1").arg(i) << QStringLiteral("Z 60 I%1").arg(i);
    enterBook(b, book);
    const QStringList before = bookState(b);
    QProcess p;
    // Starts the worker program on the same database directory, with the run named by the data
    // row.
    p.start(QStringLiteral(BOOK_WORKER), {run, b.dir.path()});
    QVERIFY(p.waitForReadyRead(60000));
    // The worker must print "ready" within 60 s; it is killed at once after that.
    QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    // Reopened under a new connection name, so that what is read comes from storage after the
    // kill.
    b.db = std::make_unique<store::Database>(QStringLiteral("after"), b.dir.path());
    if (b.dir.engine() == testing::Engine::Sqlite)
        QCOMPARE(b.row("PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(bookState(b), before);
    QCOMPARE(b.row("SELECT COUNT(*), MIN(ident_) FROM sfkrn"), QStringLiteral("1|STARY"));
    QCOMPARE(b.value("SELECT id_sfkrn FROM param").toInt(), 40);
}

QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
