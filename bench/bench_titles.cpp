// The title register of rivovo on many titles: opening, moving, scrolling,
// sorting, finding and changing a title; then titles made from a reminder of
// four positions with ten years of interest each.
//   bench_titles [titles]   (default 50000)
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "dunning/titles/title_register.h"
#include "dunning/titles/titles.h"
#include "dunning/frame/data_module.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/prompt.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

using namespace dunning;

using bench::ms;

namespace {
const int kTitlesMade = 200;
}

// Fills a temporary database, then times each step in turn. The steps share state: the register
// window shown at 95 stays open for the moves, scrolls, clicks, sorts, searches and changes that
// follow, and each step starts from the current record the one before left.
int main(int argc, char **argv)
{
    // Set before the QApplication is built, because Qt picks its platform plugin when the
    // application object is constructed; the windows shown below then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-number argument gives 0. The fill still writes one title, because the recursive
    // query's base row SELECT 1 has no condition, so n always holds at least i = 1.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    // Run on the empty temporary folder before the fill, which writes straight into its tables.
    tools::upgradeDatabase(dir.path(), false);
    QElapsedTimer t;
    t.start();
    {
        // The block ends this Database and its Transaction before the program starts up on the
        // same folder. All inserts of the fill run inside the one transaction committed at the end
        // of the block.
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        // Row i gets ids i, number 'TW/' || i, type '2' on every third row and cancellation on
        // every 50th. Dates spread over ten years from the product with a prime, taken modulo
        // 3650. For i = 3: type '2', date 2016-01-01 plus 23757 % 3650 = 1857 days, amount (21 %
        // 100000) / 10.0 = 2.1.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO tytn (id_tytn, num_up, \"05_numer\", \"05_numerS\", a05_numer, a05_numers, typ, "
                       "\"06_data\", \"10_nazwa\", a10_nazwa, \"13_nip\", a13_nip, \"32_okres\", \"33_kwota\", a33_kwota, "
                       "\"31_rodzaj\", \"07_organ\", anulowane, anulowane_s, opis) "
                       "SELECT i, i, i, 'TW/' || i, i, 'TW/' || i, CASE WHEN i % 3 = 0 THEN '2' ELSE '1' END, "
                       "date('2016-01-01', '+' || (i * 7919 % 3650) || ' days'), 'Dłużnik ' || (i * 31 % 9973), "
                       "'Dłużnik ' || (i * 31 % 9973), printf('%03d-%03d-%02d-%02d', i % 997, i % 991, i % 97, i % 89), "
                       "printf('%03d-%03d-%02d-%02d', i % 997, i % 991, i % 97, i % 89), "
                       "date('2015-01-01', '+' || (i * 104729 % 3650) || ' days'), (i * 7 % 100000) / 10.0, "
                       "(i * 7 % 100000) / 10.0, 'Faktura FV/' || i, 'Naczelnik Urzędu Skarbowego', "
                       "CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 50 = 0 THEN 'X' ELSE '' END, '' FROM n"),
                   {{QStringLiteral("rows"), rows}});
        // One tytn_n row per title, with the same id as its title.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO tytn_n (id_tytn_n, id_tytn) SELECT i, i FROM n"),
                   {{QStringLiteral("rows"), rows}});
        // All three counters are set to rows + 1, one past the ids 1..rows that the fill used.
        db.execute(QStringLiteral("UPDATE param SET id_tytn = :n, id_tytn_n = :n2, tyt_numer = :n3"),
                   {{QStringLiteral("n"), rows + 1}, {QStringLiteral("n2"), rows + 1}, {QStringLiteral("n3"), rows + 1}});
        // Rates changing four times a year for twelve years.
        for (int k = 0; k < 48; ++k)
            db.execute(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES (date('2014-01-01', '+' || :m || ' months'), :r)"),
                       {{QStringLiteral("m"), k * 3}, {QStringLiteral("r"), 8.0 + (k % 9)}});
        db.execute(QStringLiteral("INSERT INTO tytw (id_tytw, \"05_numerS\", \"31_rodzaj\", \"37_stopa_op\") "
                                  "VALUES (1, 'TW/', 'Faktura ', 'T')"));
        db.execute(QStringLiteral("UPDATE param SET opcje1 = '1', opcje2 = '1'"));
        // A position goes into one title only: every title below has a reminder of its own.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :made) "
                       "INSERT INTO upn (id_upn, numer, koszty, k_nazwa) SELECT i, i, 16, 'Dłużnik ' || i FROM n"),
                   {{QStringLiteral("made"), kTitlesMade}});
        // Four positions per reminder. For i = 1..800, (i + 3) / 4 gives upn 1 for i = 1..4 and
        // upn 2 for i = 5..8. Lp (i - 1) % 4 + 1 runs 1..4, and the amount is 1000 × lp. The
        // invoice date is 2016-01-10 and the interest start 2016-02-01, each moved on by lp − 1
        // months. These are the same values the loop at 159 passes as PositionForTitle.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :made * 4) "
                       "INSERT INTO upp (id_upp, id_upn, lp, faktura, data_fakt, kwota, odsetki_od) "
                       "SELECT i, (i + 3) / 4, (i - 1) % 4 + 1, 'FV/' || i, "
                       "date('2016-01-10', '+' || ((i - 1) % 4) || ' months'), 1000 * ((i - 1) % 4 + 1), "
                       "date('2016-02-01', '+' || ((i - 1) % 4) || ' months') FROM n"),
                   {{QStringLiteral("made"), kTitlesMade}});
        tx.commit();
    }
    std::printf("fill %d titles: %.0f ms\n", rows, ms(t));

    // Points the program at the filled folder before Rivovo is created and started.
    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    // Every start the launcher is asked for answers 33 here.
    launcher::setStarterForTests([](const QString &) { return 33; });
    Rivovo rivovo;
    t.restart();
    rivovo.startUp();
    std::printf("start-up with the data module (%d titles in the view): %.1f ms\n", DM->Ttytn->recordCount(), ms(t));

    t.restart();
    // Each timed step ends with processEvents, so its figure includes the painting and the queued
    // slots that the change triggered.
    windows().FBtytul->show();
    QApplication::processEvents();
    std::printf("register window shown (sorted again as it becomes active): %.1f ms\n", ms(t));

    t.restart();
    // Each next() is followed by processEvents, so the grid and the section N record follow every
    // single move, not only the last.
    for (int i = 0; i < 200; ++i) {
        DM->Ttytn->next();
        QApplication::processEvents();
    }
    std::printf("200 x next title, grid and section N record following: %.1f ms (%.2f ms each)\n", ms(t), ms(t) / 200);

    QScrollBar *bar = windows().FBtytul->grid()->verticalScrollBar();
    t.restart();
    for (int i = 0; i < 50; ++i) {
        // bounded() excludes its upper bound, so maximum() + 1 lets the jump land anywhere from 0
        // to maximum() inclusive.
        bar->setValue(int(QRandomGenerator::global()->bounded(bar->maximum() + 1)));
        QApplication::processEvents();
    }
    std::printf("50 scroll jumps across the grid: %.1f ms (%.2f ms each; the first reads all keys)\n", ms(t), ms(t) / 50);

    t.restart();
    for (int i = 0; i < 50; ++i) {
        // The row index drawn is 0..recordCount − 1, a valid model row.
        windows().FBtytul->grid()->setCurrentIndex(windows().FBtytul->grid()->model()->index(
            int(QRandomGenerator::global()->bounded(DM->Ttytn->recordCount())), 0));
        QApplication::processEvents();
    }
    std::printf("50 clicks on random rows: %.1f ms (%.2f ms each)\n", ms(t), ms(t) / 50);

    const char *sorts[] = {"Wg numeru", "Wg daty", "Wg NIP-u zob.", "Wg daty zob.", "Wg kwoty zob."};
    // The items index sorts[]. Item 0 is run last, so the register is left in its first sort
    // order.
    for (int item : {1, 2, 3, 4, 0}) {
        t.restart();
        windows().FBtytul->setSortOrder(item);
        QApplication::processEvents();
        std::printf("sort \"%s\": %.1f ms\n", sorts[item], ms(t));
    }

    t.restart();
    for (int i = 0; i < 20; ++i)
        DM->Ttytn->locate(QStringLiteral("05_numer"), 1 + int(QRandomGenerator::global()->bounded(rows)));
    QApplication::processEvents();
    std::printf("20 searches by number: %.1f ms (%.2f ms each)\n", ms(t), ms(t) / 20);

    // "Zmień" with the editor ending at once with OK: title and section N stored together.
    widgets::setDialogRunner([](QDialog *d) { return int(d->objectName() == QLatin1String("TFEtytn") ? QDialog::Accepted : QDialog::Rejected); });
    t.restart();
    for (int i = 0; i < 20; ++i) {
        // The position drawn is 1..recordCount.
        DM->Ttytn->moveTo(1 + int(QRandomGenerator::global()->bounded(DM->Ttytn->recordCount())));
        windows().FBtytul->change();
        QApplication::processEvents();
    }
    std::printf("20 x change a title (edit both, store both in one transaction): %.1f ms (%.2f ms each)\n", ms(t), ms(t) / 20);
    // The empty runner is installed before the window is hidden and the titles are made.
    widgets::setDialogRunner({});
    windows().FBtytul->hide();

    // A TYT-2 title of four positions whose interest runs ten years over 40 rates.
    store::Database &db = DM->DSP();
    // Works on the program's own DSP database and on the rates the data module loaded, so it sees
    // the 48 rates from the fill.
    Titles titles(db, DM->rates->rates());
    store::Table upn(db, QStringLiteral("upn"));
    // Ordered by Id_upn, so position i + 1 is the reminder whose id is i + 1, as the fill numbered
    // them 1..kTitlesMade.
    upn.setOrderFields({QStringLiteral("Id_upn")});
    upn.open();
    const int made = kTitlesMade;
    t.restart();
    for (int i = 0; i < made; ++i) {
        upn.moveTo(i + 1);
        QList<PositionForTitle> positions;
        for (int k = 1; k <= 4; ++k) {
            // For reminder i (from 0) the ids run i·4+1..i·4+4, the upp rows the fill gave to upn
            // i + 1. For example, i = 0 gives ids 1..4.
            const int id = i * 4 + k;
            positions << PositionForTitle{id, QStringLiteral("FV/%1").arg(id), QDate(2016, k, 10), 1000.0 * k,
                                          QDate(2016, k + 1, 1)};
        }
        // Interest runs from 2016-02-01..2016-05-01 to 2026-03-01, about ten years per position.
        titles.createFromReminder(upn, positions, QDate(2026, 3, 1));
    }
    std::printf("%d TYT-2 titles from four positions, ten years of interest each: %.1f ms (%.2f ms each)\n", made, ms(t),
                ms(t) / made);
    const common::Rates &rates = DM->rates->rates();
    t.restart();
    double sum = 0;
    for (int i = 0; i < 10000; ++i)
        sum += common::computeInterest(rates, true, QDate(2016, 2, 1), QDate(2026, 3, 1), 1000.0 + i).amount;
    std::printf("10000 interest figures over ten years (%zu rates): %.1f ms (%.1f us each; sum %.2f)\n",
                rates.rows().size(), ms(t), ms(t) * 1000 / 10000, sum);
    return 0;
}
