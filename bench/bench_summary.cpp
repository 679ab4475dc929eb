// The charts of "Podsumowanie" on a large database: each chart's one
// statement through the program's own code (rivovo's ReceivableSummary,
// dochody's RevenueSummary) beside the sqlite3 tool running the same SQL.
//   bench_summary [entries] [directory]
//     entries: default 1000000 unsettled entries, and as many documents in
//     the book and in the closed years; directory: where the database is made
//     and kept (default a temporary one); one that holds entries already is
//     measured as it is
#include "bookkeeping/summary/revenue_summary.h"
#include "dunning/summary/receivable_summary.h"
#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using dunning::ReceivableSummary;
using bookkeeping::RevenueSummary;

namespace {

// Fills the database in one transaction: rows entries in sfkrn, 20000 contractors in ek, rows / 10
// reminders, rows / 20 titles, and rows documents in each of ddkn and ddknzo.
void fill(store::Database &db, int rows)
{
    store::Transaction tx(db);
    // Each statement binds its count as :n. In the entries, i * 7919 % 4380 spreads the days over
    // 4380 days from 2015-01-01, e.g. i = 1 gives day 3539. Every 97th entry has no DATPLA.
    auto run = [&](const char *sql, int n) {
        db.execute(QString::fromUtf8(sql), {{QStringLiteral("n"), n}});
    };
    // Entries over twelve years up to 2026, a tenth of them payments, for 20 000 contractors.
    run("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
        "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datdok, datpla, nalzap, kwotaw, tresc_, kwndat_1, id_kop, ident_) "
        "SELECT i, 'FV', i, date('2015-01-01', '+' || (i * 7919 % 4380) || ' days'), "
        "date('2015-01-01', '+' || (i * 7919 % 4380) || ' days'), "
        "CASE WHEN i % 97 = 0 THEN NULL ELSE date('2015-01-15', '+' || (i * 7919 % 4380) || ' days') END, "
        "CASE WHEN i % 10 = 0 THEN 90 ELSE 78 END, (i % 100000) / 100.0, 'Należność', 222, 1 + i % 20000, "
        "'FV/' || i FROM s", rows);
    // ek gets ids 1 to 20000, matching the entries' id_kop of 1 + i % 20000.
    run("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
        "INSERT INTO ek (id_ek, numer, nazwa, nip, opcje) SELECT i, i, 'Kontrahent ' || i, '', 'U' FROM s", 20000);
    // A reminder for every tenth entry and a title for every twentieth, over two years.
    run("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
        "INSERT INTO upn (id_upn, numer, data, k_numer, kwota, anulowane) "
        "SELECT i, i, date('2025-01-01', '+' || (i % 730) || ' days'), 1 + i % 20000, (i % 1000) + 0.25, "
        "CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END FROM s", rows / 10);
    // Titles, rows / 20 of them: each points at reminder id i * 2 and is dated within two years
    // from 2025-01-01 by i * 3 % 730.
    run("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
        "INSERT INTO tytn (id_tytn, id_upn, \"05_numer\", \"06_data\", \"13_nip\", \"33_kwota\", anulowane) "
        "SELECT i, i * 2, i, date('2025-01-01', '+' || (i * 3 % 730) || ' days'), '', (i % 500) + 0.5, 0 FROM s",
        rows / 20);
    // The book and the closed years: receivables and payments on 50 paragraphs.
    for (const char *table : {"ddkn", "ddknzo"}) {
        // Both tables share one layout; %2 is 2026 for ddkn and 2025 for ddknzo and also builds
        // the dates. Odd i give 'N' rows with kwn 221, kma 720 and the amount in dkwotawn. Even i
        // give 'Z' rows with 133 and 221 and the amount in dkwotama. Every 20th row has an empty
        // zatwierdzony, every third is 'R' with kwota 0, and kparagraf runs from 0 to 49.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
                       "INSERT INTO %1 (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, kparagraf, kkontrahent, "
                       "dkwotawn, dkwotama, zatwierdzony, storno, rozliczony, kwota, ddatadow, ddatadok, ddataplatnosci) "
                       "SELECT i, 'FV', i, %2, 'FV/' || i, CASE WHEN i % 2 = 0 THEN 'Z' ELSE 'N' END, "
                       "CASE WHEN i % 2 = 0 THEN 133 ELSE 221 END, CASE WHEN i % 2 = 0 THEN 221 ELSE 720 END, "
                       "i % 50, 1 + i % 20000, CASE WHEN i % 2 = 1 THEN (i % 10000) / 100.0 ELSE 0 END, "
                       "CASE WHEN i % 2 = 0 THEN (i % 10000) / 100.0 ELSE 0 END, "
                       "CASE WHEN i % 20 = 0 THEN '' ELSE 'K' END, '', CASE WHEN i % 3 = 0 THEN 'R' ELSE '' END, "
                       "CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 10000) / 100.0 END, "
                       "date('%2-01-01', '+' || (i % 365) || ' days'), date('%2-01-01', '+' || (i % 365) || ' days'), "
                       "date('%2-01-15', '+' || (i % 365) || ' days') FROM s")
                       .arg(QLatin1String(table))
                       .arg(QLatin1String(table) == QLatin1String("ddkn") ? 2026 : 2025),
                   {{QStringLiteral("n"), rows}});
    }
    // Sets dparam.rok to 2026, the year of ddkn's rows and of the charts below.
    db.execute(QStringLiteral("UPDATE dparam SET rok = 2026"));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // argv[1] counts only when it is a positive number; otherwise 1000000 is used.
    const int rows = argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0 ? QString::fromLocal8Bit(argv[1]).toInt()
                                                                              : 1000000;
    QTemporaryDir temporary;
    // Without a directory the temporary one is used and removed at exit; a given directory keeps
    // the database for later runs.
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    tools::upgradeDatabase(path, false);
    store::Database db(QStringLiteral("bench"), path);
    double fillMs = -1;
    QSqlQuery held = db.run(QStringLiteral("SELECT COUNT(*) FROM sfkrn"));
    // A database that already holds entries is measured unchanged. fillMs then stays -1 and the
    // filling row is left out of the table.
    if (held.next() && held.value(0).toLongLong() > 0) {
        std::printf("measuring the database in %s as it is\n", qPrintable(path));
    } else {
        std::printf("filling %d entries, %d documents in the book and %d in the closed years ...\n", rows, rows, rows);
        std::fflush(stdout);
        fillMs = bench::timeMs([&] { fill(db, rows); });
        // ANALYZE after filling gives the planner statistics on the new rows.
        db.execute(QStringLiteral("ANALYZE"));
    }

    // The day and contractor every chart uses; contractor 4711 lies within the 1..20000 range that
    // fill gives id_kop.
    const QDate day(2026, 6, 30);
    const qint64 contractor = 4711;
    // Each chart pairs a builder of its SQL, which fills in the parameters it binds, with the
    // program's own call for the same chart.
    struct Chart {
        QString what;
        std::function<QString(QVariantMap &)> sql;
        std::function<void()> ours;
    };
    ReceivableSummary receivables(db);
    RevenueSummary revenue(db);
    using By = RevenueSummary::By;
    const std::vector<Chart> charts = {
        {QStringLiteral("rivovo: receivables by age"),
         [&](QVariantMap &p) { return ReceivableSummary::ageSql(day, std::nullopt, p); },
         [&] { receivables.byAge(day); }},
        {QStringLiteral("rivovo: receivables by age, one contractor"),
         [&](QVariantMap &p) { return ReceivableSummary::ageSql(day, contractor, p); },
         [&] { receivables.byAge(day, contractor); }},
        {QStringLiteral("rivovo: the ten largest debtors"),
         [&](QVariantMap &p) { return ReceivableSummary::debtorsSql(10, std::nullopt, p); },
         [&] { receivables.largestDebtors(); }},
        {QStringLiteral("rivovo: reminders and titles per month"),
         [&](QVariantMap &p) { return ReceivableSummary::monthSql(day, std::nullopt, p); },
         [&] { receivables.byMonth(day); }},
        {QStringLiteral("rivovo: reminders and titles per month, one contractor"),
         [&](QVariantMap &p) { return ReceivableSummary::monthSql(day, contractor, p); },
         [&] { receivables.byMonth(day, contractor); }},
        {QStringLiteral("dochody: revenue per month against the year before"),
         [&](QVariantMap &p) { return RevenueSummary::monthSql(db.dialect(), 2026, By::All, 0, p); },
         [&] { revenue.byMonth(2026); }},
        {QStringLiteral("dochody: the same for one paragraph"),
         [&](QVariantMap &p) { return RevenueSummary::monthSql(db.dialect(), 2026, By::Paragraph, 7, p); },
         [&] { revenue.byMonth(2026, By::Paragraph, 7); }},
        {QStringLiteral("dochody: the same for one account"),
         [&](QVariantMap &p) { return RevenueSummary::monthSql(db.dialect(), 2026, By::Account, 133, p); },
         [&] { revenue.byMonth(2026, By::Account, 133); }},
        {QStringLiteral("dochody: open receivables and payments by age"),
         [&](QVariantMap &p) { return RevenueSummary::openSql(day, p); }, [&] { revenue.openByAge(day); }},
    };

    // Statements follow the charts' order, so tool.statementMs[i] belongs to charts[i]. withValues
    // puts each statement's parameters into its text for the tool's script.
    QStringList statements;
    for (const Chart &c : charts) {
        QVariantMap params;
        const QString sql = c.sql(params);
        statements << bench::withValues(sql, params);
    }
    // The tool's figures from a run of its own, each statement timed by its timer.
    const bench::ToolRun tool = bench::runSqlite3(store::Alias::databaseFile(path), bench::script(statements), true);
    if (!tool.ok)
        std::printf("sqlite3: %s\n", qPrintable(tool.error));

    bench::FigureTable table(QStringLiteral("ordax (best of 3)"), QStringLiteral("sqlite3 tool"));
    if (fillMs >= 0)
        table.add(QStringLiteral("filling the database"), fillMs);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        // Each chart's call runs three times and the best time is kept; a missing tool time shows
        // as -1.
        const double ours = bench::bestOfMs(3, charts[i].ours);
        const double reference = i < tool.statementMs.size() ? tool.statementMs[i] : -1;
        table.add(charts[i].what, ours, reference, QStringLiteral("< 1000 ms"));
    }
    // All three counts use rows, as fill does.
    table.print(QStringLiteral("Podsumowanie on %1 entries and %1 + %1 documents").arg(rows));
    return 0;
}
