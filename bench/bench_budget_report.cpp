// The report of the revenue plan's execution on a large book: dochody's
// PlanExecution (both statements, read and arranged into lines) beside the
// sqlite3 tool running the same SQL.
//   bench_budget_report [documents] [directory]
//     documents: default 1000000 in the book, on 500 classified paragraphs;
//     directory: where the database is made and kept (default a temporary
//     one); one that holds documents already is measured as it is
#include "bookkeeping/budget/plan_execution.h"
#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bookkeeping::PlanExecution;

namespace {

void fill(store::Database &db, int rows)
{
    store::Transaction tx(db);
    // 500 paragraphs over 25 rozdziały of 5 działy, each with a plan.
    db.execute(QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 500) "
        "INSERT INTO depar (numer, paragraf, kl_dzial, kl_rozdzial, kl_paragraf) "
        "SELECT i, 'Paragraf ' || i, CAST(700 + i % 5 AS TEXT), CAST(700 + i % 5 AS TEXT) || substr('0' || (i % 25), -2), "
        "substr('000' || i, -4) FROM s"));
    db.execute(QStringLiteral("INSERT INTO dplan (rok, kl_dzial, kl_rozdzial, kl_paragraf, plan) "
                              "SELECT 2026, kl_dzial, kl_rozdzial, kl_paragraf, numer * 1000 FROM depar WHERE numer > 0"));
    // Receivables and their payments, two documents a debt of 50 000
    // contractors; every eighth payment left on paragraph 0, every fiftieth
    // document an opening balance, every twentieth only entered.
    db.execute(QStringLiteral(
                   "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
                   "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, kparagraf, kkontrahent, "
                   "dkwotawn, dkwotama, zatwierdzony, storno, rozliczony, kwota, ddatadow, ddatadok, ddataplatnosci) "
                   "SELECT i, CASE WHEN i % 50 = 1 THEN 'BO' ELSE 'FV' END, i, 2026, 'D/' || ((i + 1) / 2), "
                   "CASE WHEN i % 2 = 0 THEN 'Z' ELSE 'N' END, 221, 720, "
                   "CASE WHEN i % 8 = 0 THEN 0 ELSE 1 + ((i + 1) / 2) % 500 END, 1 + ((i + 1) / 2) % 50000, "
                   "CASE WHEN i % 2 = 1 THEN (i % 10000) / 100.0 ELSE 0 END, "
                   "CASE WHEN i % 2 = 0 THEN (i * 7 % 10000) / 100.0 ELSE 0 END, "
                   "CASE WHEN i % 20 = 0 THEN '' ELSE 'K' END, CASE WHEN i % 97 = 0 THEN 'X' ELSE '' END, '', 0, "
                   "date('2026-01-01', '+' || (i % 365) || ' days'), date('2026-01-01', '+' || (i % 365) || ' days'), "
                   "date('2026-01-15', '+' || (i % 365) || ' days') FROM s"),
               {{QStringLiteral("n"), rows}});
    db.execute(QStringLiteral("UPDATE dparam SET rok = 2026"));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0 ? QString::fromLocal8Bit(argv[1]).toInt()
                                                                              : 1000000;
    QTemporaryDir temporary;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    tools::upgradeDatabase(path, false);
    store::Database db(QStringLiteral("bench"), path);
    double fillMs = -1;
    QSqlQuery held = db.run(QStringLiteral("SELECT COUNT(*) FROM ddkn"));
    if (held.next() && held.value(0).toLongLong() > 0) {
        std::printf("measuring the database in %s as it is\n", qPrintable(path));
    } else {
        std::printf("filling %d documents on 500 paragraphs ...\n", rows);
        std::fflush(stdout);
        fillMs = bench::timeMs([&] { fill(db, rows); });
    }
    held.finish();

    PlanExecution report(db);
    const int months[] = {6, 12};
    QStringList statements;
    for (int month : months) {
        QVariantMap params;
        const QString figures = PlanExecution::figuresSql(2026, PlanExecution::periodEnd(2026, month), params);
        const QString plan = PlanExecution::planSql(2026, params);
        statements << bench::withValues(figures, params) << bench::withValues(plan, params);
    }
    const bench::ToolRun tool = bench::runSqlite3(store::Alias::databaseFile(path), bench::script(statements), true);
    if (!tool.ok)
        std::printf("sqlite3: %s\n", qPrintable(tool.error));

    bench::FigureTable table(QStringLiteral("ordax (best of 3)"), QStringLiteral("sqlite3 tool"));
    if (fillMs >= 0)
        table.add(QStringLiteral("filling the database"), fillMs);
    for (std::size_t m = 0; m < std::size(months); ++m) {
        int lines = 0;
        const double ours = bench::bestOfMs(3, [&] { lines = int(report.lines(2026, months[m]).size()); });
        double reference = -1;
        if (tool.statementMs.size() >= 2 * (m + 1))
            reference = tool.statementMs[2 * m] + tool.statementMs[2 * m + 1];
        table.add(QStringLiteral("Rb-27S through month %1 (%2 lines)").arg(months[m]).arg(lines), ours, reference,
                  QStringLiteral("< 2000 ms"));
    }
    table.print(QStringLiteral("The plan's execution on %1 documents").arg(rows));
    return 0;
}
