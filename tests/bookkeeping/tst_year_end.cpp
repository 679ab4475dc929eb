/*
 * Tests the year close and the deletion of all documents on a fixture book. Each test builds
 * documents in ddkn, runs YearEnd and checks which rows were moved whole to ddknzo (archived),
 * which became BO opening-balance documents of the new year (carried) and which stayed as they
 * were (kept), and that dparam's rok moved on. The helpers snapshot every table the close may
 * touch and fill a book with settled and open pairs. The two failure tests use that snapshot to
 * show that a close aborted by a callback exception, or by killing a worker process, changes
 * nothing, and that the book still closes afterwards.
 */
#include "bookfixture.h"
#include "bookkeeping/documents/documents.h"
#include "bookkeeping/reports/report_selections.h"
#include "bookkeeping/settlement/settlement.h"
#include "bookkeeping/year_end/year_end.h"

#include <QProcess>
#include <QtTest>

using bookkeeping::YearEnd;

namespace {

// Everything the year close may touch, row by row.
QString snapshot(BookDb &b)
{
    // Each table's rows end with a "--" marker, so a row that moved from ddkn to ddknzo changes
    // the text even when the row counts add up the same.
    QStringList out;
    for (const char *sql : {"SELECT id_ddkn, dsymbol, dnumer, drok, zatwierdzony, rozliczony, storno, dkwotawn, dkwotama,"
                            " kwota, ddatadow, _ver FROM ddkn ORDER BY _id",
                            "SELECT id_ddkn, dsymbol, dnumer, drok FROM ddknzo ORDER BY _id",
                            "SELECT rok FROM dparam"}) {
        store::Query q(*b.db);
        q.setSql(QString::fromLatin1(sql));
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            QStringList cols;
            // Columns are read by name in the query's own order and joined with '|', so every row
            // of every table gives one comparable line.
            for (int c = 0; c < q.columnNames().size(); ++c)
                cols << q.value(q.columnNames()[c]).toString();
            out << cols.join(QLatin1Char('|'));
        }
        out << QStringLiteral("--");
    }
    return out.join(QLatin1Char('\n'));
}

// A book of pairs: receivable and payment of one identifier, every third pair
// settled, the others open with the payment in part.
void fillBook(BookDb &b, int pairs)
{
    // All the inserts go into one transaction, and the settlement rebuild runs only after the
    // commit, so it sees every pair.
    store::Transaction tx(*b.db);
    for (int i = 0; i < pairs; ++i) {
        const QString iden = QStringLiteral("I%1").arg(i);
        b.addDocument(QStringLiteral("FV"), 2 * i + 1, QStringLiteral("N"), iden, 100, QStringLiteral("K"));
        // i % 3 is zero for i = 0, 3, 6 and so on, so those payments are 100 and settle their
        // receivable; the rest pay 40 and leave 60 open. With 900 pairs that gives 300 settled and
        // 600 open.
        b.addDocument(QStringLiteral("WB"), 2 * i + 2, QStringLiteral("Z"), iden, i % 3 ? 40 : 100, QStringLiteral("K"));
    }
    tx.commit();
    bookkeeping::Settlement(*b.db).run(bookkeeping::Settlement::Mode::Rebuild);
}

} // namespace

class TestYearEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fourDocuments();
    void openingBalanceNumberedInTheGridsOrder();
    void failureLeavesTheBook();
    void killedCloseLeavesTheBook();
    void newYearReportsShowTheOpenAmounts();
    void deletionOfAllDocuments();
};

void TestYearEnd::fourDocuments()
{
    BookDb b;
    // Document A is the one the test expects to be kept: it stays in ddkn with its 2026 year and
    // date unchanged.
    const qint64 entered = b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 70);
    // Document B is the one expected to be carried: it becomes BO number 1 of 2027, dated the
    // close day, with 40 in dkwotawn and kwota, kwotawn 100 and diden B kept.
    const qint64 open = b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 100,
                                      QStringLiteral("K"), QStringLiteral("C"), 40);
    b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("C"), 100, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    // The reversal is archived with its storno mark, its kwotama of 0 and its own id_ddkn.
    const qint64 reversed = b.addDocument(QStringLiteral("WB"), 4, QStringLiteral("Z"), QStringLiteral("D"), 30,
                                          QStringLiteral("K"), {}, 30);
    b.sql(QStringLiteral("UPDATE ddkn SET storno = 'X', kwotama = 0 WHERE id_ddkn = %1").arg(reversed));
    YearEnd years(*b.db);
    QVERIFY(years.hasEnteredDocuments());
    // Two archived (C and D), one carried (B) and one kept (A), and the year moves from 2026 to
    // 2027.
    const YearEnd::Result r = years.closeYear(QDate(2027, 1, 4));
    QCOMPARE(r.archived, 2);
    QCOMPARE(r.carried, 1);
    QCOMPARE(r.kept, 1);
    QCOMPARE(r.newYear, 2027);
    QCOMPARE(b.row(QStringLiteral("SELECT dsymbol, dnumer, drok, zatwierdzony, rozliczony, ddatadow FROM ddkn "
                                  "WHERE id_ddkn = %1").arg(entered)),
             QStringLiteral("FV|1|2026|||2026-03-02"));
    QCOMPARE(b.row(QStringLiteral("SELECT dsymbol, dnumer, drok, dkwotawn, kwota, kwotawn, zatwierdzony, rozliczony,"
                                  " ddatadow, diden FROM ddkn WHERE id_ddkn = %1").arg(open)),
             QStringLiteral("BO|1|2027|40|40|100|||2027-01-04|B"));
    QCOMPARE(b.row("SELECT GROUP_CONCAT(diden) FROM (SELECT diden FROM ddknzo ORDER BY diden)"), QStringLiteral("C,D"));
    // Archived whole, reversal and record number included.
    QCOMPARE(b.row(QStringLiteral("SELECT id_ddkn, storno, kwotama, dkwotama, drok, ddatadoreczenia FROM ddknzo "
                                  "WHERE diden = 'D'")),
             QStringLiteral("%1|X|0|30|2026|").arg(reversed));
    // The rows left are the kept A and the BO that replaced B.
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn").toInt(), 2);
    QCOMPARE(b.value("SELECT rok FROM dparam").toInt(), 2027);
}

void TestYearEnd::openingBalanceNumberedInTheGridsOrder()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("ZZ"), 10, QStringLiteral("K"), {}, 10);
    // A payment ("Z") of 20 with 5 open is carried as an open amount on the credit side.
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("Z"), QStringLiteral("AA"), 20, QStringLiteral("K"), {}, 5);
    b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("MM"), 30, QStringLiteral("K"), {}, 30);
    YearEnd years(*b.db);
    // The index name resolves to its column list, and that list sets the order in which the close
    // numbers the BO documents.
    QCOMPARE(YearEnd::indexColumns(*b.db, QStringLiteral("Diden01")), QStringList{QStringLiteral("Diden")});
    years.closeYear(QDate(2027, 1, 4), YearEnd::indexColumns(*b.db, QStringLiteral("Diden01")));
    // The documents were entered as ZZ, AA, MM, but the BO numbers follow diden: AA=1, MM=2, ZZ=3.
    QCOMPARE(b.row("SELECT GROUP_CONCAT(x) FROM (SELECT diden || '=' || dnumer AS x FROM ddkn ORDER BY diden)"),
             QStringLiteral("AA=1,MM=2,ZZ=3"));
    // A payment carries its open amount on the credit side.
    QCOMPARE(b.row("SELECT dkwotawn, dkwotama FROM ddkn WHERE diden = 'AA'"), QStringLiteral("0|5"));
}

void TestYearEnd::failureLeavesTheBook()
{
    BookDb b;
    fillBook(b, 900);
    const QString before = snapshot(b);
    try {
        // The callback throws only on a report strictly between the first and the last, so the
        // close fails in the middle of its work.
        YearEnd(*b.db).closeYear(QDate(2027, 1, 4), {}, [](int done, int total) {
            if (done > 0 && done < total)
                throw store::Error(QStringLiteral("dysk pełny"));
        });
        QFAIL("the close went through");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("dysk pełny"));
    }
    // An identical snapshot shows that every change made before the throw was rolled back.
    QCOMPARE(snapshot(b), before);
}

void TestYearEnd::killedCloseLeavesTheBook()
{
    BookDb b;
    fillBook(b, 900);
    const QString before = snapshot(b);
    QProcess p;
    // The worker closes the book in its own process and prints "ready" once it is under way;
    // killing it then leaves an interrupted close on disk.
    p.start(QStringLiteral(BOOK_WORKER), {QStringLiteral("close"), b.dir.path()});
    QVERIFY(p.waitForReadyRead(60000));
    QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    // The old connection is released first, and a fresh one named "after" opens the same directory
    // to see what the killed close left behind.
    b.db.reset();
    b.db = std::make_unique<store::Database>(QStringLiteral("after"), b.dir.path());
    QCOMPARE(b.row("PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(snapshot(b), before);
    // And the book closes on the next try.
    QCOMPARE(YearEnd(*b.db).closeYear(QDate(2027, 1, 4)).carried, 600);
}

void TestYearEnd::newYearReportsShowTheOpenAmounts()
{
    BookDb b;
    b.sql("INSERT INTO ek (id_ek, numer, nazwa) VALUES (3, 6, 'Zakład Wodociągów')");
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"));
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("A"), 40, QStringLiteral("K"));
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 250, QStringLiteral("K"));
    b.addDocument(QStringLiteral("WB"), 2, QStringLiteral("Z"), QStringLiteral("B"), 250, QStringLiteral("K"));
    const qint64 other = b.addDocument(QStringLiteral("FV"), 3, QStringLiteral("N"), QStringLiteral("C"), 80,
                                       QStringLiteral("K"));
    // Document C is moved to contractor number 6, so the unsettled list shows it on its own row.
    b.sql(QStringLiteral("UPDATE ddkn SET kkontrahent = 6 WHERE id_ddkn = %1").arg(other));
    bookkeeping::Settlement(*b.db).run(bookkeeping::Settlement::Mode::Rebuild);
    auto unsettled = [&b] {
        store::Query q(*b.db);
        bookkeeping::selectUnsettled(q);
        QStringList out;
        for (bool more = q.first(); more; more = q.next())
            out << q.text(QStringLiteral("numer")) + QLatin1Char('=') + QString::number(q.number(QStringLiteral("KR")));
        return out;
    };
    const QStringList before = unsettled();
    // Pair A leaves 100 − 40 = 60 open, pair B is settled, and C's 80 sits under contractor 6.
    QCOMPARE(before, (QStringList{"5=60", "6=80"}));

    YearEnd(*b.db).closeYear(QDate(2027, 1, 4));
    // The opening balance is entered; posted in the new year it is what was open.
    bookkeeping::Documents(*b.db).postAll();
    QCOMPARE(unsettled(), before);
    store::Query docs(*b.db);
    bookkeeping::DocumentSelection s;
    s.from = QDate(2027, 1, 1);
    s.to = QDate(2027, 12, 31);
    bookkeeping::selectDocuments(docs, s);
    QStringList lines;
    for (bool more = docs.first(); more; more = docs.next())
        lines << docs.text(QStringLiteral("Dsymbol")) + QLatin1Char(' ') + docs.text(QStringLiteral("Diden"))
                     + QLatin1Char(' ') + QString::number(docs.number(QStringLiteral("Dkwotawn")));
    // Only the open receivables reappear, each with its open amount: A with 60 and C with 80.
    QCOMPARE(lines, (QStringList{"BO A 60", "BO C 80"}));
    bookkeeping::AccountSelection a;
    a.account = 221;
    a.from = QDate(2027, 1, 1);
    a.to = QDate(2027, 12, 31);
    // The balance sums the amounts as saved in the closed year until a BO
    // document is saved again from its window.
    QCOMPARE(bookkeeping::accountBalance(*b.db, a).debit.toPlainString(), QStringLiteral("180.00"));
}

void TestYearEnd::deletionOfAllDocuments()
{
    BookDb b;
    // dparam starts at 2025 with id_ddkn 31, and ddknzo already holds an archived row.
    b.sql("UPDATE dparam SET rok = 2025, id_ddkn = 31");
    b.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, drok) VALUES (3, 'FV', 2024)");
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 100, QStringLiteral("K"));
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 100);
    // Both documents are deleted and rok becomes 2026, while dparam's id_ddkn stays 31 and the
    // archived row stays in ddknzo.
    QCOMPARE(YearEnd(*b.db).deleteAllDocuments(2026), 2);
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn").toInt(), 0);
    QCOMPARE(b.row("SELECT rok, id_ddkn FROM dparam"), QStringLiteral("2026|31"));
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddknzo").toInt(), 1);
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 12);
}

QTEST_GUILESS_MAIN(TestYearEnd)
#include "tst_year_end.moc"
