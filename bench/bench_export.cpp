// "Eksport" of the unsettled-entries register of rivovo on 100,000 entries,
// to XLSX and to CSV, as the button writes it (the rows the grid shows, in its
// order), beside the sqlite3 tool writing the same rows with `-csv`. The
// first export is shown apart: it is the first walk of the register.
//   bench_export [entries] [runs]   (default 100000 3)
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "common/tables.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/grid_export.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace dunning;

namespace {

// The sqlite3 tool with `-csv`, its output into a file: the whole run.
double sqliteCsvMs(const QString &database, const QString &select, const QString &file, QString *error)
{
    // The tool writes straight into the file, so the timed span is the whole process: start, query
    // and writing the CSV, not the query alone.
    QProcess p;
    p.setStandardOutputFile(file);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), database, select});
    // If sqlite3 cannot be started, takes more than ten minutes or exits non-zero, its standard
    // error goes into `error` and -1 is returned; the caller skips negative times when it looks
    // for the best run.
    if (!p.waitForStarted() || !p.waitForFinished(600000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return -1;
    }
    return bench::ms(t);
}

// Integer division truncates to whole kilobytes: a file of 1,500 bytes reads "1 kB".
QString size(const QString &file) { return QStringLiteral("%1 kB").arg(QFileInfo(file).size() / 1024); }

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the register window and its grid be built and shown without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // `runs` is held at one or more, so both the best-of calls and the sqlite3 loop measure at
    // least once.
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    {
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        // The recursive CTE counts i from 1 to :rows. `i % 2000` spreads the dates over 2000 days,
        // so i = 2001 gives datdow 2020-01-02. Every row gets kEntryReceivable in nalzap, which
        // the tool's select below filters on. id_kop cycles over 5000 contractors, and ident_ pads
        // i to seven digits: i = 42 gives FV/0000042.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datpla, datdok, nalzap, kwotaw, tresc_, "
                       "kwndat_1, id_kop, ident_) "
                       "SELECT i, 'FV', i, date('2020-01-01', '+' || (i % 2000) || ' days'), "
                       "date('2020-01-15', '+' || (i % 2000) || ' days'), date('2020-01-01', '+' || (i % 2000) || ' days'), "
                       ":receivable, (i * 7919 % 1000000) / 100.0, 'Należność za wodę i ścieki', 222, 1 + i % 5000, "
                       "'FV/' || substr('0000000' || i, -7) FROM n"),
                   {{QStringLiteral("rows"), rows}, {QStringLiteral("receivable"), common::kEntryReceivable}});
        // One commit for the whole fill, so the rows arrive as a single transaction.
        tx.commit();
    }

    // KW_RIVOVO points the application at the filled folder, and it has to be set before startUp
    // runs.
    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    // For tests, the launcher's starter becomes a lambda that returns 33 for any argument.
    launcher::setStarterForTests([](const QString &) { return 33; });
    Rivovo rivovo;
    rivovo.startUp();
    windows().FBsfkrn->show();
    // Events are processed once after show, so the grid has its model in place before its row and
    // column counts are printed.
    QApplication::processEvents();
    widgets::DBGrid *grid = windows().FBsfkrn->grid();
    // Both exports read this model, so the files hold the grid's rows and columns rather than a
    // query of their own.
    const QAbstractItemModel &model = *grid->model();
    const QString title = QStringLiteral("Zapisy nie rozliczone");

    const QString xlsx = dir.filePath(QStringLiteral("eksport.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("eksport.csv"));
    const QString toolCsv = dir.filePath(QStringLiteral("sqlite3.csv"));
    // The rows and columns of the grid, in its order.
    const QString select = QStringLiteral("SELECT symdow, numdow, datdok, ident_, datdow, datpla, kwotaw, tresc_, id_kop "
                                          "FROM sfkrn WHERE nalzap = %1 ORDER BY id_fkrn")
                               .arg(common::kEntryReceivable);
    const QString database = dir.filePath(QStringLiteral("ordax.sqlite"));

    std::printf("register rows: %d, columns: %d; best of %d runs\n", model.rowCount(), model.columnCount(), runs);
    QString error;
    bool ok = true;
    // The first export walks the register for the first time: shown apart.
    const auto toXlsxOnce = [&] { ok = widgets::exportRows(model, title, xlsx, &error) && ok; };
    const double firstXlsx = bench::timeMs(toXlsxOnce);
    // The first export takes part in the best figure. With runs = 3 it is the minimum of the first
    // run and two more; with runs = 1 the first run is the figure.
    const double toXlsx = runs > 1 ? std::min(firstXlsx, bench::bestOfMs(runs - 1, toXlsxOnce)) : firstXlsx;
    const double toCsv = bench::bestOfMs(runs, [&] { ok = widgets::exportRows(model, title, csv, &error) && ok; });
    double tool = -1;
    for (int i = 0; i < runs; ++i) {
        const double t = sqliteCsvMs(database, select, toolCsv, &error);
        // `tool` starts at -1, meaning no successful run yet. Failed runs return -1 and never
        // replace a real time.
        if (t >= 0 && (tool < 0 || t < tool))
            tool = t;
    }
    // The printed message can come from either export or from the tool, whichever failed last.
    if (!ok || tool < 0)
        std::printf("failed: %s\n", qPrintable(error));

    bench::FigureTable table(QStringLiteral("Eksport"), QStringLiteral("sqlite3 -csv"));
    table.add(QStringLiteral("%1 rows to XLSX, first export (ms)").arg(rows), firstXlsx, tool);
    table.add(QStringLiteral("%1 rows to XLSX (ms)").arg(rows), toXlsx, tool);
    table.add(QStringLiteral("%1 rows to CSV (ms)").arg(rows), toCsv, tool, QStringLiteral("<= 2x"));
    table.addText(QStringLiteral("file size XLSX / CSV"), size(xlsx) + QStringLiteral(" / ") + size(csv), size(toolCsv));
    table.print(QStringLiteral("Export of the unsettled-entries register"));
    // The exit code is 1 when any export failed or when every sqlite3 run failed.
    return ok && tool >= 0 ? 0 : 1;
}
