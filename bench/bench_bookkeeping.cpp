// dochody on a large book: the settlement in full rebuild ("Pełna odbudowa
// rozrachunków") and the year close, each as the program does it (one
// transaction) and as the walk over the views committing document by
// document, on two copies of one database.
//   bench_bookkeeping [documents...]   (default 50000 100000 200000)
//   ORDAX_TEST_POSTGRESQL=alias       the year close of the first size on that server
//                                       too (scripts/test-postgres.sh sets it)
//   ORDAX_BENCH_BASELINE=n             size of the book of the record-by-record
//                                       runs (default 10000, 0: none); they take
//                                       minutes at that size already and grow
//                                       with the square of the book (each served
//                                       receivable is located by its record number
//                                       in the whole view), so they run on a book
//                                       of their own beside one of the program's
//                                       runs of the same size
#include "bookkeeping/settlement/settlement.h"
#include "bookkeeping/tables.h"
#include "bookkeeping/year_end/year_end.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include "engines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace bookkeeping;

using bench::ms;

// Half receivables, half payments of the same identifiers and contractors:
// paid in full, in part, over, or not at all, all posted and open.
static void fill(const QString &dir, int documents)
{
    // The schema is created here for each directory passed in.
    tools::upgradeDatabase(dir, false);
    store::Database db(QStringLiteral("fill"), dir);
    store::Transaction tx(db);
    // Receivable i of documents / 2 gets id 2i − 1, identifier 'F/i', contractor i % 500 and
    // amount 100 + i % 50, posted 'K' and still open, with kwota equal to the amount. Integer
    // halving means an odd size such as 50001 yields 50000 documents.
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :pairs) "
                   "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                   " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, zatwierdzony,"
                   " storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow, dtresc, _ver) "
                   "SELECT 2 * i - 1, 'FV', i, 2026, 'F/' || i, 'N', 221, 720, 0, 0, 0, 0, 0, i % 500, 100 + i % 50, 0,"
                   " 100 + i % 50, 0, 'K', '', '', 100 + i % 50, '2026-03-02', '2026-03-16', '2026-03-02', 'Dzierżawa', 1"
                   " FROM n"),
               {{QStringLiteral("pairs"), documents / 2}});
    // Each receivable gets a payment with id + 1, the same number and the same contractor. The
    // amount x depends on dnumer % 4: 0 pays 40 (in part), 1 pays the full amount, 2 and 3 pay 10
    // over. When dnumer % 5 = 4 the payment gets identifier 'X/n', which no receivable carries, so
    // that receivable stays unpaid. Example: dnumer 1 pays 101 on 'F/1', and dnumer 4 pays 40 on
    // 'X/4'.
    db.execute(QStringLiteral(
                   "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                   " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, zatwierdzony,"
                   " storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow, dtresc, _ver) "
                   "SELECT id_ddkn + 1, 'WB', dnumer, 2026, CASE WHEN dnumer % 5 = 4 THEN 'X/' || dnumer ELSE diden END,"
                   " 'Z', 133, 221, 0, 0, 0, 0, 0, kkontrahent, 0, x, 0, x, 'K', '', '', x,"
                   " '2026-03-10', '2026-03-10', '2026-03-10', 'Wpłata', 1 FROM"
                   " (SELECT *, CASE dnumer % 4 WHEN 0 THEN 40 WHEN 1 THEN dkwotawn ELSE dkwotawn + 10 END AS x"
                   "  FROM ddkn WHERE rodzaj = 'N') r"));
    // Ids used run up to 2 · (documents / 2), so the next document number is set past them.
    db.execute(QStringLiteral("UPDATE dparam SET rok = 2026, id_ddkn = :n"), {{QStringLiteral("n"), documents + 1}});
    tx.commit();
}

// Sets a document back to unsettled, with its open amount restored from the debit amount for 'N'
// or the credit amount for 'Z'; any other kind keeps its Kwota.
static void reopen(store::Table &doc)
{
    doc.setText(QStringLiteral("Rozliczony"), QString());
    const QString kind = doc.text(QStringLiteral("Rodzaj"));
    if (kind == QLatin1String("N"))
        doc.setValue(QStringLiteral("Kwota"), doc.value(QStringLiteral("Dkwotawn")));
    else if (kind == QLatin1String("Z"))
        doc.setValue(QStringLiteral("Kwota"), doc.value(QStringLiteral("Dkwotama")));
}

// Full rebuild as a walk over the views, every post its own commit.
static int settleRecordByRecord(store::Database &db)
{
    store::Table ddkn(db, QStringLiteral("ddkn"));
    // The setRange calls below key on this index, one identifier at a time.
    ddkn.setIndexName(QStringLiteral("Diden01"));
    ddkn.open();
    // The first pass reopens every document, with each post committed on its own.
    for (bool more = ddkn.first(); more; more = ddkn.next()) {
        ddkn.edit();
        reopen(ddkn);
        ddkn.post();
    }
    store::Query open(db);
    open.setSql(QStringLiteral("SELECT Id_ddkn, Diden, Kkontrahent, Kwota FROM ddkn WHERE Zatwierdzony = 'K' AND "
                               "Rodzaj = 'N' AND Storno = '' AND Rozliczony <> 'R' ORDER BY _id"));
    open.open();
    int served = 0;
    for (bool more = open.first(); more; more = open.next()) {
        const QString iden = open.text(QStringLiteral("Diden"));
        const qint64 contractor = open.integer(QStringLiteral("Kkontrahent"));
        double rest = open.number(QStringLiteral("Kwota"));
        bool matched = false;
        // Restricts the view to documents with the receivable's identifier; the search stops once
        // nothing of the receivable is left.
        ddkn.setRange({iden}, {iden});
        for (bool doc = ddkn.first(); doc && rest > 0; doc = ddkn.next()) {
            // Skips anything that is not a posted payment of the same contractor that is neither
            // reversed nor fully settled.
            if (ddkn.text(QStringLiteral("Rodzaj")) != QLatin1String("Z") || ddkn.text(QStringLiteral("Zatwierdzony")) != QLatin1String("K")
                || !ddkn.text(QStringLiteral("Storno")).isEmpty() || ddkn.text(QStringLiteral("Rozliczony")) == QLatin1String("R")
                || ddkn.integer(QStringLiteral("Kkontrahent")) != contractor)
                continue;
            const double amount = ddkn.number(QStringLiteral("Kwota"));
            ddkn.edit();
            // A payment larger than what is left covers the receivable and keeps the excess,
            // marked 'C' unless the excess is under 0.0001. Example: receivable 101 and payment
            // 111 leave the payment at 10 'C' and rest at 0. Otherwise the payment is used up and
            // marked 'R': a payment of 40 leaves rest 61.
            if (amount > rest) {
                const double left = amount - rest;
                rest = 0;
                ddkn.setNumber(QStringLiteral("Kwota"), left < 0.0001 ? 0 : left);
                ddkn.setText(QStringLiteral("Rozliczony"), left < 0.0001 ? QStringLiteral("R") : QStringLiteral("C"));
            } else {
                rest -= amount;
                ddkn.setNumber(QStringLiteral("Kwota"), 0);
                ddkn.setText(QStringLiteral("Rozliczony"), QStringLiteral("R"));
            }
            ddkn.post();
            matched = true;
        }
        // The range is dropped so the locate searches the whole table. This whole-view search per
        // receivable is what makes the run grow with the square of the book.
        ddkn.cancelRange();
        // Only receivables that met at least one payment are rewritten.
        if (matched && ddkn.locate(QStringLiteral("Id_ddkn"), open.value(QStringLiteral("Id_ddkn")))) {
            ddkn.edit();
            const double left = rest < 0 ? 0 : rest;
            ddkn.setNumber(QStringLiteral("Kwota"), left < 0.0001 ? 0 : left);
            // 'R' when nothing is left, 'C' when part is paid (61 left of 101); a receivable whose
            // original amount is not above what is left keeps its mark.
            if (left < 0.0001)
                ddkn.setText(QStringLiteral("Rozliczony"), QStringLiteral("R"));
            else if (ddkn.number(QStringLiteral("Kwotawn")) > left)
                ddkn.setText(QStringLiteral("Rozliczony"), QStringLiteral("C"));
            ddkn.post();
        }
        // Counts every open receivable visited, whether matched or not.
        ++served;
    }
    return served;
}

// The year close as a walk over the views, every post and delete its own commit.
static int closeRecordByRecord(store::Database &db, const QDate &today)
{
    store::Table ddkn(db, QStringLiteral("ddkn")), archive(db, QStringLiteral("ddknzo"));
    // Natural order: a document renamed "BO" must not move under the walk.
    ddkn.open();
    archive.open();
    // The ddkn layout drives the copy into the archive, field by field by name.
    const auto &layout = ddkn.layout();
    qint64 counter = 1;
    // Counts records visited, including each one archived and deleted.
    int n = 0;
    bool more = ddkn.first();
    while (more) {
        ++n;
        if (ddkn.text(QStringLiteral("Zatwierdzony")) != QLatin1String("K")) {
            more = ddkn.next();
        } else if (ddkn.text(QStringLiteral("Rozliczony")) != QLatin1String("R") && ddkn.text(QStringLiteral("Storno")) != QLatin1String("X")) {
            ddkn.edit();
            ddkn.setText(QStringLiteral("Zatwierdzony"), QString());
            ddkn.setText(QStringLiteral("Rozliczony"), QString());
            if (ddkn.text(QStringLiteral("Rodzaj")) == QLatin1String("N"))
                ddkn.setValue(QStringLiteral("Dkwotawn"), ddkn.value(QStringLiteral("Kwota")));
            else if (ddkn.text(QStringLiteral("Rodzaj")) == QLatin1String("Z"))
                ddkn.setValue(QStringLiteral("Dkwotama"), ddkn.value(QStringLiteral("Kwota")));
            ddkn.setText(QStringLiteral("Dsymbol"), QStringLiteral("BO"));
            ddkn.setDate(QStringLiteral("Ddatadow"), today);
            ddkn.setInteger(QStringLiteral("Dnumer"), counter++);
            ddkn.setInteger(QStringLiteral("Drok"), 2027);
            ddkn.post();
            more = ddkn.next();
        } else {
            // A posted document that is settled or reversed is copied into ddknzo and then
            // deleted.
            archive.append();
            for (int i = 0; i < layout.fieldCount(); ++i)
                archive.setValue(layout.field(i).name, ddkn.value(layout.field(i).name));
            archive.post();
            ddkn.remove();
            // next() is not called after the remove; the walk goes on from where remove leaves the
            // cursor, and it stops at the end or when the table is empty.
            more = !ddkn.eof() && ddkn.recordCount() > 0;
        }
    }
    // The year counter is advanced after the walk, in one statement of its own.
    db.execute(QStringLiteral("UPDATE dparam SET Rok = Rok + 1, _ver = _ver + 1"));
    return n;
}

// Summarises the book as counts and the kwota sum to 2 decimals; compare() checks that two runs
// match by comparing these strings.
static QString state(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n, SUM(kwota) AS k, SUM(CASE rozliczony WHEN 'R' THEN 1 ELSE 0 END) AS r,"
                            " SUM(CASE rozliczony WHEN 'C' THEN 1 ELSE 0 END) AS c FROM ddkn"));
    q.open();
    // The arguments fill %1 to %4 in order: count, settled 'R', in part 'C', then the kwota sum.
    return QStringLiteral("%1 documents, %2 settled, %3 in part, %4 open to settle")
        .arg(q.integer(QStringLiteral("n")))
        .arg(q.integer(QStringLiteral("r")))
        .arg(q.integer(QStringLiteral("c")))
        .arg(q.number(QStringLiteral("k")), 0, 'f', 2);
}

// One book settled (and, when asked, closed) both ways.
static void compare(int n, bool close)
{
    const QDate today(2027, 1, 4);
    QTemporaryDir a, b;
    fill(a.path(), n);
    // Copying the file gives the second directory the same filled database, so both ways start
    // from identical data.
    QFile::copy(store::Alias::databaseFile(a.path()), store::Alias::databaseFile(b.path()));
    store::Database one(QStringLiteral("one"), a.path());
    store::Database each(QStringLiteral("each"), b.path());
    QElapsedTimer t;
    t.start();
    Settlement(one).run(Settlement::Mode::Rebuild);
    const double runOne = ms(t);
    t.restart();
    const int servedEach = settleRecordByRecord(each);
    const double runEach = ms(t);
    std::printf("record by record against one transaction, book of %d documents:\n", n);
    std::printf("  settlement, one transaction:  %9.0f ms\n", runOne);
    std::printf("  settlement, record by record: %9.0f ms (%d receivables)\n", runEach, servedEach);
    // Compares the two books after settlement only; the year close results are not compared.
    std::printf("    same result: %s\n", state(one) == state(each) ? "yes" : "NO");
    std::printf("    ratio record by record / one transaction: %.1f\n", runEach / runOne);
    if (!close)
        return;
    t.restart();
    // Both year closes run on the books each settled above.
    YearEnd(one).closeYear(today);
    const double closeOne = ms(t);
    t.restart();
    closeRecordByRecord(each, today);
    const double closeEach = ms(t);
    std::printf("  year close, one transaction:  %9.0f ms\n", closeOne);
    std::printf("  year close, record by record: %9.0f ms\n", closeEach);
    std::printf("    ratio record by record / one transaction: %.1f\n", closeEach / closeOne);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    // Each argument is one book size; a non-numeric argument gives 0.
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {50000, 100000, 200000};
    const QByteArray baselineEnv = qgetenv("ORDAX_BENCH_BASELINE");
    // Unset gives 10000; "0" or a non-numeric value gives 0, which skips the comparison at the
    // end.
    const int baseline = baselineEnv.isEmpty() ? 10000 : baselineEnv.toInt();
    const QDate today(2027, 1, 4);
    QList<std::pair<int, double>> settled;
    bench::FigureTable closes(QStringLiteral("ours"), QStringLiteral("-"));
    for (const int n : sizes) {
        // Each size gets a fresh temporary book, removed at the end of the iteration.
        QTemporaryDir a;
        QElapsedTimer t;
        t.start();
        fill(a.path(), n);
        std::printf("book of %d documents (filled in %.0f ms)\n", n, ms(t));
        store::Database one(QStringLiteral("one"), a.path());
        t.restart();
        const Settlement::Result r = Settlement(one).run(Settlement::Mode::Rebuild);
        const double runOne = ms(t);
        settled << std::make_pair(n, runOne);
        std::printf("  settlement, full rebuild:   %7d receivables %7.0f ms  (%.2f us a document)\n", r.receivables,
                    runOne, runOne * 1000 / n);
        std::printf("    %s\n", qPrintable(state(one)));
        t.restart();
        // A second rebuild on the settled book times the pass that finds nothing to change.
        Settlement(one).run(Settlement::Mode::Rebuild);
        std::printf("  full rebuild again, nothing to change:  %7.0f ms\n", ms(t));
        t.restart();
        const int exported = Settlement(one).exportOpenReceivables();
        std::printf("  export to \"sfkrn\":         %7d receivables %7.0f ms\n", exported, ms(t));
        t.restart();
        // The close runs after the export, on the settled book.
        const YearEnd::Result y = YearEnd(one).closeYear(today);
        const double closeMs = ms(t);
        std::printf("  year close:  %d archived, %d carried over %7.0f ms\n", y.archived, y.carried, closeMs);
        // −1 means no reference figure; the 1500 ms target is attached to the 100000-document book
        // only.
        closes.add(QStringLiteral("year close of %1 documents, SQLite").arg(n), closeMs, -1,
                   n == 100000 ? QStringLiteral("<= 1500 ms") : QString());
    }
    // Runs only when a test server alias is set, on the first listed size. The settlement is
    // untimed, so the timed close sees a settled book.
    if (!testing::testServerAlias().isEmpty() && !sizes.isEmpty()) {
        const int n = sizes.first();
        testing::TestLocation server(testing::Engine::Postgres);
        fill(server.path(), n);
        store::Database one(QStringLiteral("server"), server.path());
        Settlement(one).run(Settlement::Mode::Rebuild);
        QElapsedTimer t;
        t.start();
        const YearEnd::Result y = YearEnd(one).closeYear(today);
        const double closeMs = ms(t);
        std::printf("PostgreSQL, book of %d documents: year close %d archived, %d carried over %7.0f ms\n", n,
                    y.archived, y.carried, closeMs);
        closes.add(QStringLiteral("year close of %1 documents, PostgreSQL").arg(n), closeMs);
    }
    closes.print();
    // Per-document time is taken against the first listed size. Example: 50000 in 500 ms and
    // 100000 in 1200 ms print 1.00 and 1.20.
    if (settled.size() > 1) {
        std::printf("settlement, time per document against the smallest book:\n");
        for (const auto &[n, time] : settled)
            std::printf("  %7d documents: %6.0f ms, %.2f\n", n, time,
                        (time / n) / (settled.first().second / settled.first().first));
    }
    if (baseline > 0)
        compare(baseline, true);
    return 0;
}
