// The unsettled-entries register of rivovo on a million entries: opening,
// moving the current entry (which moves the reminder, its titles and the
// contractor with it), scrolling the grid and sorting.
//   bench_registers [entries]   (default 1000000)
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbgrid.h"
#include "tools/upgrade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

using namespace dunning;

static double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    QElapsedTimer t;
    t.start();
    {
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO sfkrn (id_fkrn, symdow, numdow, datdow, datpla, datdok, nalzap, kwotaw, tresc_, "
                       "kwndat_1, id_kop, ident_) "
                       "SELECT i, 'FV', i, date('2015-01-01', '+' || (i * 7919 % 4000) || ' days'), "
                       "date('2015-01-15', '+' || (i * 7919 % 4000) || ' days'), "
                       "date('2015-01-01', '+' || (i * 7919 % 4000) || ' days'), CASE WHEN i % 10 = 0 THEN 90 ELSE 78 END, "
                       "(i % 100000) / 10.0, 'Należność', 222, 1 + i % 20000, 'FV/' || substr('0000000' || i, -7) FROM n"),
                   {{QStringLiteral("rows"), rows}});
        db.execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO ek (id_ek, numer, nazwa, miasto) SELECT i, i, 'Kontrahent ' || i, 'Łódź' FROM n"));
        // Every tenth entry is in a reminder, and every second reminder has a title.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                       "INSERT INTO upn (id_upn, numer, k_numer, kwota) SELECT i, i, 1 + i % 20000, 100 FROM n"),
                   {{QStringLiteral("r"), rows / 10}});
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                       "INSERT INTO upp (id_upp, id_upn, faktura, lp) "
                       "SELECT i, i, 'FV/' || substr('0000000' || (i * 10 + 1), -7), 1 FROM n"),
                   {{QStringLiteral("r"), rows / 10}});
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                       "INSERT INTO tytn (id_tytn, id_upn, \"05_numer\") SELECT i, i * 2, i FROM n"),
                   {{QStringLiteral("r"), rows / 20}});
        tx.commit();
    }
    std::printf("fill %d entries: %.0f ms\n", rows, ms(t));

    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    launcher::setStarterForTests([](const QString &) { return 33; });
    Rivovo rivovo;
    t.restart();
    rivovo.startUp();
    std::printf("start-up with the data module (register view %d entries): %.1f ms\n", DM->Tsfkrn->recordCount(),
                ms(t));

    t.restart();
    FBsfkrn->show();
    QApplication::processEvents();
    std::printf("register window shown with its grids: %.1f ms\n", ms(t));

    t.restart();
    for (int i = 0; i < 200; ++i) {
        DM->Tsfkrn->next();
        QApplication::processEvents();
    }
    std::printf("200 x next entry with contractor, reminder and titles repainted: %.1f ms (%.2f ms each)\n", ms(t),
                ms(t) / 200);

    QScrollBar *bar = FBsfkrn->grid()->verticalScrollBar();
    t.restart();
    for (int i = 0; i < 50; ++i) {
        bar->setValue(int(QRandomGenerator::global()->bounded(bar->maximum() + 1)));
        QApplication::processEvents();
    }
    std::printf("50 scroll jumps across the grid: %.1f ms (%.2f ms each; the first reads all keys)\n", ms(t),
                ms(t) / 50);

    t.restart();
    for (int i = 0; i < 50; ++i) {
        FBsfkrn->grid()->setCurrentIndex(FBsfkrn->grid()->model()->index(
            int(QRandomGenerator::global()->bounded(DM->Tsfkrn->recordCount())), 0));
        QApplication::processEvents();
    }
    std::printf("50 clicks on random rows: %.1f ms (%.2f ms each)\n", ms(t), ms(t) / 50);

    for (int item : {4, 2, 5}) {
        t.restart();
        FBsfkrn->setSortOrder(item);
        const double ordered = ms(t);
        QApplication::processEvents();
        std::printf("sort item %d: %.1f ms (%.1f ms before the repaint)\n", item, ms(t), ordered);
    }
    FBsfkrn->hide();
    for (const char *ix : {"DATPLA1", "IDENT_1"}) {
        t.restart();
        DM->Tsfkrn->setIndexName(QString::fromLatin1(ix));
        const double a = ms(t);
        DM->Tsfkrn->first();
        const double b = ms(t);
        (void)DM->Tsfkrn->recordCount();
        std::printf("view alone, index %s: set %.1f ms, first %.1f ms, count %.1f ms\n", ix, a, b, ms(t));
    }
    return 0;
}
