// Figures of the table store on a large "sfkrn" for several table sizes side
// by side, on the embedded database (beside the sqlite3 tool running the
// equivalent SQL on the same file) and on a PostgreSQL server: bulk load,
// opening the register, locating, switching the order, grid jumps, moving and
// appending through a view.
//   bench_store [rows ...] [server alias]
// Default rows: 100000 1000000. The server alias (else
// $ORDAX_BENCH_POSTGRESQL) names a database whose tables "sfkrn" and "param"
// the benchmark may fill; without one only the embedded database is measured.
#include "common/tables.h"
#include "platform/store/appender.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace store;

namespace {

using bench::ms;

// Runs statements with the sqlite3 tool on the file and returns the time of
// each (ms) as the tool's own timer says: wall time, or its CPU time where
// the wall time is below the timer's 1 ms resolution. Empty on failure.
std::vector<double> sqlite3Scan(const QString &file, const QStringList &statements)
{
    // On failure the tool's error is printed here; measure notices it by comparing the number of
    // times returned with the number of statements it sent.
    const bench::ToolRun run = bench::runSqlite3(file, bench::script(statements), true);
    if (!run.ok)
        std::printf("sqlite3: %s\n", qPrintable(run.error));
    return run.statementMs;
}

// Fixed-point text with the given decimals, e.g. num(7.26) gives "7.3" and num(7.26, 0) gives "7".
QString num(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

// One row of the printed table. what is its label. ours holds this program's measurement, often a
// time followed by a value read. tool holds the sqlite3 tool's time; it is filled in only after
// the tool has run and stays empty on a server.
struct Figure {
    QString what, ours, tool;
};
using Figures = std::vector<Figure>;

// The sqlite3 tool's statements for the figures, run together afterwards.
struct ToolRun {
    struct Work {
        // An index into the Figures vector of the same measure call; the statements of one Work
        // run together in one sqlite3 process.
        std::size_t figure;
        QStringList statements; // times summed, or first / average of the rest for jumps
        bool jumps;
    };
    std::vector<Work> work;
    void add(std::size_t figure, const QStringList &statements, bool jumps = false)
    {
        work.push_back({figure, statements, jumps});
    }
};

// first is the time of the first jump on its own and average is the mean of the others; text()
// prints them as "first / average" with two decimals.
struct Jumps {
    double first = 0, average = 0;
    QString text() const { return QStringLiteral("%1 / %2").arg(num(first, 2), num(average, 2)); }
};

// Each rowAt result is added into this volatile, so the value counts as used and the call stays
// inside the timed loop.
volatile qint64 sink = 0;

// Times v.rowAt for each row index in turn. Example: with 20 rows, first is the first call's time
// and average is the sum of the other 19 divided by 19. With a single row, average stays 0.
Jumps jumpAround(Table &v, const std::vector<int> &rows)
{
    Jumps j;
    QElapsedTimer t;
    double rest = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        t.restart();
        sink = sink + v.rowAt(rows[i]).id;
        (i == 0 ? j.first : rest) += ms(t);
    }
    j.average = rows.size() > 1 ? rest / double(rows.size() - 1) : 0;
    return j;
}

// Zero-padded to seven digits, so ident(42) is "FV/0000042" and idents sort in the order of their
// numbers up to 9999999.
QString ident(int i) { return QStringLiteral("FV/%1").arg(i, 7, 10, QLatin1Char('0')); }

// Fills a fresh "sfkrn" at location (the embedded file or a server alias) with rows records and
// returns the figures in a fixed order; main's table and goals rely on that order and on the
// labels. The tool's statements are queued as each figure is noted. They are run only near the
// end, before the view appends, and only for the embedded database.
Figures measure(const QString &location, int rows)
{
    Figures f;
    ToolRun tool;
    // Appends a figure with an empty tool column and returns its index, which tool.add uses to
    // fill that column later.
    auto note = [&](const QString &what, const QString &ours) {
        f.push_back({what, ours, QString()});
        return f.size() - 1;
    };
    Database db(QStringLiteral("bench"), location, true);
    syncSchema(db, {QStringLiteral("sfkrn"), QStringLiteral("param")});
    // Emptying the table first lets a server database that still holds earlier rows start from the
    // same state as a new file.
    db.execute(QStringLiteral("DELETE FROM sfkrn"));
    // Shared by all the tool's statements, so they read the same register the filtered view shows.
    const QString register78 = QStringLiteral("FROM sfkrn WHERE nalzap = 78");

    QElapsedTimer t;
    t.start();
    {
        // A fixed seed gives the same dates, amounts and contractors on every run and on both
        // databases.
        QRandomGenerator rng(42);
        Transaction tx(db);
        Appender a(db, QStringLiteral("sfkrn"));
        // Inside this block num names a field index and hides the formatting helper num until the
        // block ends; the indexes are looked up once so the loop sets fields by number.
        const int id = a.field(QStringLiteral("Id_FKRN")), sym = a.field(QStringLiteral("SYMDOW")),
                  num = a.field(QStringLiteral("NUMDOW")), datdow = a.field(QStringLiteral("DATDOW")),
                  datpla = a.field(QStringLiteral("DATPLA")), datdok = a.field(QStringLiteral("DATDOK")),
                  nalzap = a.field(QStringLiteral("NALZAP")), kwotaw = a.field(QStringLiteral("KWOTAW")),
                  tresc = a.field(QStringLiteral("TRESC_")), kwn = a.field(QStringLiteral("KWNDAT_1")),
                  kop = a.field(QStringLiteral("ID_KOP")), identCol = a.field(QStringLiteral("IDENT_"));
        const QDate base(2015, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            a.setInteger(id, i);
            a.setText(sym, QStringLiteral("FV"));
            a.setInteger(num, i);
            // Days fall from 2015-01-01 up to 3999 days later, with DATPLA 14 days after. E.g.
            // bounded returning 100 gives DATDOW 2015-04-11 and DATPLA 2015-04-25.
            const QDate d = base.addDays(rng.bounded(4000));
            a.setDate(datdow, d);
            a.setDate(datpla, d.addDays(14));
            a.setDate(datdok, d);
            // Every tenth entry is settled; the register shows the others.
            a.setInteger(nalzap, i % 10 == 0 ? 90 : 78);
            // Amounts in hundredths, from 0.00 to 9999.99.
            a.setNumber(kwotaw, rng.bounded(1000000) / 100.0);
            a.setText(tresc, QStringLiteral("Należność"));
            // About one entry in five gets 221, the rest 222.
            a.setInteger(kwn, rng.bounded(5) == 0 ? 221 : 222);
            // Values from 1 to 50000.
            a.setInteger(kop, 1 + rng.bounded(50000));
            a.setText(identCol, ident(i));
            a.post();
        }
        // finish comes before the commit, inside the transaction, and the load time covers both.
        a.finish();
        tx.commit();
    }
    const double load = ms(t);
    std::size_t fi = note(QStringLiteral("bulk load, Appender, one transaction (ms)"), num(load, 0));
    // The tool's load makes rows records in one INSERT from a recursive counter. Both %1 and %2
    // get rows, so ids run from rows + 1 to 2 × rows and never meet the loaded ids 1..rows. The
    // days come from i * 7919 % 4000 in place of the random ones.
    const QString insertFull =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datpla, datdok, nalzap, kwotaw, "
                       "kwotam, tresc_, kwndat_1, kmadat_1, id_kop, opcje1, opcje2, ident_) "
                       "SELECT %2 + i, 'FV', %2 + i, date('2015-01-01', '+' || (i * 7919 % 4000) || ' days'), "
                       "date('2015-01-15', '+' || (i * 7919 % 4000) || ' days'), "
                       "date('2015-01-01', '+' || (i * 7919 % 4000) || ' days'), "
                       "CASE WHEN i % 10 = 0 THEN 90 ELSE 78 END, (i % 100000) / 10.0, NULL, 'Należność', "
                       "222, NULL, 1 + i % 50000, '', '', 'FX/' || substr('0000000' || i, -7) FROM n")
            .arg(rows)
            .arg(rows);
    // Between BEGIN and ROLLBACK, so the tool's rows do not stay in the file the view reads.
    tool.add(fi, {QStringLiteral("BEGIN"), insertFull, QStringLiteral("ROLLBACK")});
    const std::size_t loadFigure = fi;
    // Microseconds per row, e.g. 2000 ms for 100000 rows gives 2000 * 1000 / 100000 = 20.00.
    const std::size_t loadPerRow = note(QStringLiteral("... per row (us)"), num(load * 1000.0 / rows, 2));
    // On the server, ANALYZE refreshes the planner's statistics after the bulk load and before the
    // register is opened.
    if (db.isServer())
        db.run(QStringLiteral("ANALYZE sfkrn"));

    // The register: entries not settled, by due date.
    t.restart();
    // The timed figure covers opening the filtered, ordered view and reading the first record's
    // DATPLA, which is printed beside the time.
    Table v(db, QStringLiteral("sfkrn"));
    v.setIndexName(QStringLiteral("DATPLA1"));
    v.setFilterExpression(QStringLiteral("NALZAP = 78"));
    v.setFiltered(true);
    v.open();
    const QDate firstDue = v.date(QStringLiteral("DATPLA"));
    fi = note(QStringLiteral("open register by DATPLA1, first rows (ms)"),
              num(ms(t)) + QLatin1Char(' ') + firstDue.toString(Qt::ISODate));
    // The tool's counterpart reads the first 64 rows of the register in the same order, with _id
    // breaking ties between equal due dates.
    tool.add(fi, {QStringLiteral("SELECT * %1 ORDER BY datpla, _id LIMIT 64").arg(register78)});
    t.restart();
    const int count = v.recordCount();
    fi = note(QStringLiteral("... its record count (ms)"), num(ms(t)) + QLatin1Char(' ') + QString::number(count));
    tool.add(fi, {QStringLiteral("SELECT COUNT(*) %1").arg(register78)});
    // There is no figure of ours here; only the tool measures reading every key of the register in
    // order.
    fi = note(QStringLiteral("... the keys of the register in order (tool only)"), QStringLiteral("-"));
    tool.add(fi, {QStringLiteral("SELECT _id %1 ORDER BY datpla, _id").arg(register78)});

    // Locating: a prefix of another field than the order, then one record exactly.
    const int digits = int(QString::number(rows).size());
    const QString middle = ident(rows / 2 + 1);               // shown by the register
    // With 100000 rows, digits is 6 and middle is ident(50001) = "FV/0050001". The prefix keeps 10
    // - 4 = 6 characters, "FV/005", which matches FV/0050000 to FV/0059999, i.e. 10000 rows. With
    // 1000000 rows the prefix is "FV/05".
    const QString prefix = middle.left(middle.size() - (digits - 2)); // a tenth of the rows
    // Counts the register rows that come before the record with the given _id in (order, _id)
    // order. That is its position from 0, the tool's counterpart of recNo.
    auto position = [&](const QString &order, qint64 id) {
        return QStringLiteral("SELECT COUNT(*) %1 AND (%2, _id) < (SELECT %2, _id FROM sfkrn WHERE _id = %3)")
            .arg(register78, order)
            .arg(id);
    };
    t.restart();
    // Timed while v keeps the DATPLA1 order, so the search is on a field other than the order's
    // key. The tool's counterpart takes the first match in that same order.
    bool found = v.locate(QStringLiteral("IDENT_"), prefix, LocateOptions{true, false});
    fi = note(QStringLiteral("locate prefix of IDENT_ (a tenth), order DATPLA1 (ms)"),
              num(ms(t)) + QLatin1Char(' ') + (found ? v.text(QStringLiteral("IDENT_")) : QStringLiteral("not found")));
    tool.add(fi, {QStringLiteral("SELECT _id %1 AND substr(ident_, 1, %2) = '%3' ORDER BY datpla, _id LIMIT 1")
                      .arg(register78)
                      .arg(prefix.size())
                      .arg(prefix)});
    // The found id is kept so that the tool's position statement counts up to the same record.
    qint64 at = v.currentId();
    t.restart();
    int rec = v.recNo();
    fi = note(QStringLiteral("... then recNo (ms)"), num(ms(t)) + QLatin1Char(' ') + QString::number(rec));
    tool.add(fi, {position(QStringLiteral("datpla"), at)});

    t.restart();
    // For the default sizes middle is in the register, since 50001 and 500001 are not multiples of
    // ten.
    found = v.locate(QStringLiteral("IDENT_"), middle);
    fi = note(QStringLiteral("locate exact IDENT_ in the middle, order DATPLA1 (ms)"),
              num(ms(t)) + QLatin1Char(' ') + (found ? v.text(QStringLiteral("IDENT_")) : QStringLiteral("not found")));
    tool.add(fi, {QStringLiteral("SELECT _id %1 AND ident_ = '%2'").arg(register78, middle)});
    at = v.currentId();
    t.restart();
    rec = v.recNo();
    fi = note(QStringLiteral("... then recNo (ms)"), num(ms(t)) + QLatin1Char(' ') + QString::number(rec));
    tool.add(fi, {position(QStringLiteral("datpla"), at)});

    {
        // A second view on IDENT_1 with the same filter times the prefix locate where the field is
        // the order's key. It is closed at the end of the block, which leaves v on DATPLA1.
        Table w(db, QStringLiteral("sfkrn"));
        w.setIndexName(QStringLiteral("IDENT_1"));
        w.setFilterExpression(QStringLiteral("NALZAP = 78"));
        w.setFiltered(true);
        w.open();
        t.restart();
        found = w.locate(QStringLiteral("IDENT_"), prefix, LocateOptions{true, false});
        fi = note(QStringLiteral("locate prefix of IDENT_ on the order IDENT_1 (ms)"),
                  num(ms(t)) + QLatin1Char(' ')
                      + (found ? w.text(QStringLiteral("IDENT_")) : QStringLiteral("not found")));
        // The tool's prefix range takes the prefix with its last character raised by one, so
        // "FV/005" gives the upper bound "FV/006" and the range holds every ident that begins with
        // the prefix.
        QString next = prefix;
        next.back() = QChar(next.back().unicode() + 1);
        tool.add(fi, {QStringLiteral("SELECT _id %1 AND ident_ >= '%2' AND ident_ < '%3' ORDER BY ident_, _id LIMIT 1")
                          .arg(register78, prefix, next)});
        const qint64 wat = w.currentId();
        t.restart();
        rec = w.recNo();
        fi = note(QStringLiteral("... then recNo (ms)"), num(ms(t)) + QLatin1Char(' ') + QString::number(rec));
        tool.add(fi, {position(QStringLiteral("ident_"), wat)});
    }

    // A new order keeps the current record.
    t.restart();
    // Switches the order of the open view. The figure times the switch plus one field read and
    // checks that the current record stayed; " (moved!)" is printed when IDENT_ is no longer
    // middle.
    v.setIndexName(QStringLiteral("IDENT_1"));
    const QString after = v.text(QStringLiteral("IDENT_"));
    fi = note(QStringLiteral("order switch to IDENT_1, current record read (ms)"),
              num(ms(t)) + QLatin1Char(' ') + after + (after == middle ? QString() : QStringLiteral(" (moved!)")));
    // The tool's counterpart is only the fetch of the record by _id; at still holds the record
    // from the exact locate.
    tool.add(fi, {QStringLiteral("SELECT * FROM sfkrn WHERE _id = %1").arg(at)});
    t.restart();
    rec = v.recNo();
    fi = note(QStringLiteral("... then recNo (ms)"), num(ms(t)) + QLatin1Char(' ') + QString::number(rec));
    tool.add(fi, {position(QStringLiteral("ident_"), at)});

    // Grid jumps from the current place.
    const int here = std::max(rec - 1, 0);
    // here is rec less one, never below 0. The jumps use it as a 0-based row, and moveTo later
    // gets here + 1. Seed 7 repeats the same jump rows on every run.
    QRandomGenerator rng(7);
    std::vector<int> near, far;
    for (int i = 0; i < 20; ++i) {
        // Near rows lie within 300 of here and are clamped to 0..count - 1; e.g. here 100 with
        // bounded 0 gives -200, which is clamped to 0. Far rows are spread over the whole
        // register.
        near.push_back(std::clamp(here - 300 + int(rng.bounded(601)), 0, count - 1));
        far.push_back(int(rng.bounded(count)));
    }
    // Each jump becomes a page of 64 rows at the offset rounded down to a multiple of 64, e.g. row
    // 1000 gives OFFSET 960. The figure shows the first time and the mean of the rest.
    auto toolJumps = [&](std::size_t figure, const std::vector<int> &at) {
        QStringList s;
        for (int r : at)
            s << QStringLiteral("SELECT * %1 ORDER BY ident_, _id LIMIT 64 OFFSET %2").arg(register78).arg(r / 64 * 64);
        tool.add(figure, s, true);
    };
    Jumps j = jumpAround(v, near);
    fi = note(QStringLiteral("rowAt near (+-300), first / average of 20 (ms)"), j.text());
    toolJumps(fi, near);
    j = jumpAround(v, far);
    fi = note(QStringLiteral("rowAt far (random), first / average of 20 (ms)"), j.text());
    toolJumps(fi, far);
    // A single jump to the last row. jumpAround leaves average 0 here, so only first is shown, and
    // the tool's single time is shown with two decimals.
    j = jumpAround(v, {count - 1});
    fi = note(QStringLiteral("rowAt(count - 1) (ms)"), num(j.first, 2));
    toolJumps(fi, {count - 1});

    // Places the view at here + 1 before stepping; from is the id the tool's statement reads
    // after.
    v.moveTo(here + 1);
    const qint64 from = v.currentId();
    t.restart();
    // Up to 1000 steps, fewer if next returns false first; each step includes one KWOTAW read.
    for (int i = 0; i < 1000 && v.next(); ++i)
        (void)v.money(QStringLiteral("KWOTAW"));
    fi = note(QStringLiteral("1000 x next with a field read (ms)"), num(ms(t)));
    tool.add(fi, {QStringLiteral("SELECT * %1 AND (ident_, _id) > (SELECT ident_, _id FROM sfkrn WHERE _id = %2) "
                                 "ORDER BY ident_, _id LIMIT 1000")
                      .arg(register78)
                      .arg(from)});
    // prior walks back from where next stopped, so the tool's counterpart reads the 1000 rows
    // before back in descending order.
    const qint64 back = v.currentId();
    t.restart();
    for (int i = 0; i < 1000 && v.prior(); ++i)
        (void)v.money(QStringLiteral("KWOTAW"));
    fi = note(QStringLiteral("1000 x prior with a field read (ms)"), num(ms(t)));
    tool.add(fi, {QStringLiteral("SELECT * %1 AND (ident_, _id) < (SELECT ident_, _id FROM sfkrn WHERE _id = %2) "
                                 "ORDER BY ident_ DESC, _id DESC LIMIT 1000")
                      .arg(register78)
                      .arg(back)});

    // Appending through a view, as a program adds records one by one.
    const std::size_t appendFigure =
        note(QStringLiteral("as many appends through a view, one transaction (ms)"), QString());
    // Both append figures are noted here with empty text so they keep their place in the order;
    // they are filled after the timed appends at the end.
    const std::size_t perRow = note(QStringLiteral("... per row (us)"), QString());
    // The tool's counterpart makes rows records in one INSERT, with ids rows + 1 to 2 × rows,
    // idents from "ZZ/1" and NALZAP 90. It is rolled back like the load.
    tool.add(appendFigure,
             {QStringLiteral("BEGIN"),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datpla, datdok, nalzap, kwotaw, "
                             "kwotam, tresc_, kwndat_1, kmadat_1, id_kop, opcje1, opcje2, ident_) "
                             "SELECT %2 + i, '', NULL, NULL, NULL, NULL, 90, NULL, NULL, '', NULL, NULL, NULL, "
                             "'', '', 'ZZ/' || i FROM n")
                  .arg(rows)
                  .arg(rows),
              QStringLiteral("ROLLBACK")});

    // The tool goes first, on the same rows the view has read.
    if (!db.isServer()) {
        // Folds the write-ahead log into the database file and truncates it before the separate
        // sqlite3 processes open the file.
        db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Each queued entry runs in its own sqlite3 process. A short list of times marks that
        // figure "failed" and the remaining entries still run.
        for (const ToolRun::Work &w : tool.work) {
            const std::vector<double> times = sqlite3Scan(db.fileName(), w.statements);
            if (times.size() != std::size_t(w.statements.size())) {
                f[w.figure].tool = QStringLiteral("failed");
                continue;
            }
            double sum = 0;
            for (double x : times)
                sum += x;
            // Jumps show the first time and the mean of the rest, e.g. times 4, 1, 1 give "4.00 /
            // 1.00". Other figures show the sum of their statements, which for a load includes
            // BEGIN and ROLLBACK.
            if (w.jumps && times.size() > 1)
                f[w.figure].tool = QStringLiteral("%1 / %2").arg(num(times.front(), 2),
                                                                 num((sum - times.front()) / double(times.size() - 1), 2));
            else
                f[w.figure].tool = num(sum, w.jumps ? 2 : 1);
            // The tool's per-row figures divide the load and append sums by rows, the same way as
            // ours.
            if (w.figure == loadFigure)
                f[loadPerRow].tool = num(sum * 1000.0 / rows, 2);
            if (w.figure == appendFigure)
                f[perRow].tool = num(sum * 1000.0 / rows, 2);
        }
    }

    // The timed appends include opening the unfiltered view and the commit. They come after the
    // tool, so the tool read the same rows as the view.
    t.restart();
    {
        Table s(db, QStringLiteral("sfkrn"));
        s.open();
        Transaction tx(db);
        // Ids rows + 1 to 2 × rows follow the loaded ones, and NALZAP 90 keeps the new records
        // outside the register's filter.
        for (int i = 1; i <= rows; ++i) {
            s.append();
            s.setInteger(QStringLiteral("Id_FKRN"), rows + i);
            s.setInteger(QStringLiteral("NALZAP"), 90);
            s.setText(QStringLiteral("IDENT_"), QStringLiteral("ZZ/%1").arg(i));
            s.post();
        }
        tx.commit();
    }
    const double appended = ms(t);
    f[appendFigure].ours = num(appended, 0);
    f[perRow].ours = num(appended * 1000.0 / rows, 2);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    QString server = qEnvironmentVariable("ORDAX_BENCH_POSTGRESQL");
    // Positive integers become sizes; any other argument replaces the alias from the environment,
    // and the last one wins. E.g. "bench_store 5000 pg" measures 5000 rows on both databases,
    // while "0" would be taken as an alias.
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (ok && n > 0)
            sizes.push_back(n);
        else
            server = QString::fromLocal8Bit(argv[i]);
    }
    if (sizes.empty())
        sizes = {100000, 1000000};
    // The tables are declared before measure, which syncs their schema on each database.
    common::declareTables(Catalog::instance());

    std::vector<Figures> embedded, onServer;
    for (int rows : sizes) {
        // A fresh directory for each size, so each embedded file "dane" starts empty and is
        // removed when the iteration ends.
        QTemporaryDir tmp;
        std::printf("measuring the embedded database (%d rows) ...\n", rows);
        std::fflush(stdout);
        embedded.push_back(measure(tmp.filePath(QStringLiteral("dane")), rows));
        if (!server.isEmpty()) {
            std::printf("measuring the server %s (%d rows) ...\n", qPrintable(server), rows);
            std::fflush(stdout);
            // A server failure is printed and replaced by an empty Figures, so onServer keeps one
            // entry per size.
            try {
                onServer.push_back(measure(server, rows));
            } catch (const Error &e) {
                std::printf("server: %s\n", qPrintable(e.message()));
                onServer.emplace_back();
            }
        }
    }
    if (server.isEmpty())
        std::printf("no server: give its alias as an argument or in ORDAX_BENCH_POSTGRESQL\n");

    // Labels that carry a size or a value are matched by position.
    const bool pg = !server.isEmpty();
    // Each size's block is 18 + 1 + 15 = 34 characters wide, or 50 with the extra " %-15s"
    // PostgreSQL column.
    std::printf("\n%-56s", "");
    for (int rows : sizes)
        std::printf(" | %-*s", pg ? 50 : 34, qPrintable(QStringLiteral("%1 rows").arg(rows)));
    std::printf("\n%-56s", "");
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        std::printf(" | %-18s %-15s", "SQLite", "sqlite3 tool");
        if (pg)
            std::printf(" %-15s", "PostgreSQL");
    }
    std::printf("\n");
    // Labels come from the first size's figures; every embedded run notes the same labels in the
    // same order.
    for (std::size_t i = 0; i < embedded.front().size(); ++i) {
        std::printf("%-56s", qPrintable(embedded.front()[i].what));
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const Figure &e = embedded[s][i];
            std::printf(" | %-18s %-15s", qPrintable(e.ours), qPrintable(e.tool.isEmpty() ? QStringLiteral("-") : e.tool));
            if (pg) {
                const Figures &p = onServer[s];
                // A failed server run has no figures, so "-" is printed.
                std::printf(" %-15s", qPrintable(i < p.size() ? p[i].ours : QStringLiteral("-")));
            }
        }
        std::printf("\n");
    }
    // The goals, as ratios of one run.
    for (std::size_t si = 0; si < sizes.size(); ++si) {
        bench::FigureTable goals(QStringLiteral("ours"), QStringLiteral("reference"));
        const Figures &e = embedded[si];
        // Reads the number at the start of a figure's text, e.g. "12.3 FV/0050001" gives 12.3, and
        // returns -1 when no figure has the label.
        auto value = [](const Figures &f, const QString &what, bool tool) {
            for (const Figure &x : f)
                if (x.what == what)
                    return (tool ? x.tool : x.ours).section(QLatin1Char(' '), 0, 0).toDouble();
            return -1.0;
        };
        const QString perRow = QStringLiteral("... per row (us)");
        // The second "per row" figure is the appends'.
        auto appendsPerRow = [&](const Figures &f, bool tool) {
            // seen counts the matching labels; the first match is the bulk load's.
            int seen = 0;
            for (const Figure &x : f)
                if (x.what == perRow && ++seen == 2)
                    return (tool ? x.tool : x.ours).toDouble();
            return -1.0;
        };
        // The ratio is the append time per row over the tool's INSERT time per row, e.g. 6 us over
        // 4 us gives 1.50x.
        const double ours = appendsPerRow(e, false), tool = appendsPerRow(e, true);
        goals.addText(QStringLiteral("append through a view, per row, SQLite vs sqlite3 tool's INSERT"),
                      QStringLiteral("%1 us").arg(bench::fixed(ours, 2)), QStringLiteral("%1 us").arg(bench::fixed(tool, 2)),
                      QStringLiteral("%1x, goal <= 1.5x").arg(bench::fixed(ours / tool, 2)));
        // Skipped when the server failed for this size, which leaves only the SQLite comparisons.
        if (pg && si < onServer.size() && !onServer[si].empty()) {
            const double server = appendsPerRow(onServer[si], false);
            goals.addText(QStringLiteral("append through a view, per row, PostgreSQL vs SQLite"),
                          QStringLiteral("%1 us").arg(bench::fixed(server, 2)), QStringLiteral("%1 us").arg(bench::fixed(ours, 2)),
                          QStringLiteral("%1x, goal <= 3x").arg(bench::fixed(server / ours, 2)));
        }
        const QString prefixLocate = QStringLiteral("locate prefix of IDENT_ (a tenth), order DATPLA1 (ms)");
        // Sets the prefix locate against the tool's SQL counterpart, with a 20 ms goal.
        goals.add(prefixLocate, value(e, prefixLocate, false), value(e, prefixLocate, true), QStringLiteral("<= 20 ms"));
        goals.print(QStringLiteral("%1 rows beside the goals").arg(sizes[si]));
    }
    std::printf("\nsqlite3 tool: the equivalent SQL on the same file, by the tool's own timer; rowAt as\n"
                "LIMIT 64 OFFSET, next/prior as 1000 rows after/before the record, appends as one INSERT (rolled back)\n"
                "goals: locate <= 20 ms, order switch keeping the record <= 50 ms, scroll jump <= 10 ms,\n"
                "       1000000 appends through a view <= 5 s (5 us per row), register's first rows < 500 ms\n");
    return 0;
}
