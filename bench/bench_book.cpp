// The budget-revenue book: opening the main window on a big book, and posting
// every entered document at once against posting them one commit each.
//   bench_book [documents in the book] [entered documents to post]
//   (defaults 200000 and 100000)
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/documents/documents.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/frame/startup.h"
#include "platform/launcher/launcher.h"
#include "platform/prompt/prompt.h"
#include "platform/store/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/prompt.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using bench::ms;

// `rows` entered documents of 2026 numbered from 1, of 5,000 contractors.
static void fillBook(const QString &dir, int rows)
{
    store::Database db(QStringLiteral("fill"), dir);
    store::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM ddkn"));
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                   "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf, "
                   "kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, "
                   "zatwierdzony, storno, rozliczony, ddatadok, ddataplatnosci, ddatadow, dtresc) "
                   "SELECT i, CASE WHEN i % 3 = 0 THEN 'WB' ELSE 'FV' END, i, 2026, 'FV/' || (i - i % 3), "
                   "CASE WHEN i % 3 = 0 THEN 'Z' ELSE 'N' END, 221, 720, 0, 0, 0, 0, 0, 1 + i % 5000, "
                   "CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 1000) + 0.5 END, CASE WHEN i % 3 = 0 THEN (i % 1000) ELSE 0 END, "
                   "0, 0, '', '', '', date('2026-01-01', '+' || (i % 360) || ' days'), "
                   "date('2026-01-15', '+' || (i % 360) || ' days'), date('2026-01-01', '+' || (i % 360) || ' days'), "
                   "'Dochód budżetowy' FROM n"),
               {{QStringLiteral("rows"), rows}});
    db.execute(QStringLiteral("UPDATE dparam SET rok = 2026, id_ddkn = :n"), {{QStringLiteral("n"), rows + 1}});
    tx.commit();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int bookRows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    const int postRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    // Sets KW_RIVOVO to the temporary database directory before the program starts up on it.
    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    // Every external start returns 33, every dialog is accepted at once and prompts go to stderr,
    // so nothing in the run waits on a user; the starter and prompter are reset at the end, before
    // `quiet` goes out of scope.
    launcher::setStarterForTests([](const QString &) { return 33; });
    widgets::setDialogRunner([](QDialog *) { return int(QDialog::Accepted); });
    prompt::StderrPrompter quiet;
    prompt::setPrompter(&quiet);

    QElapsedTimer t;
    t.start();
    fillBook(dir.path(), bookRows);
    std::printf("book of %d documents made in %.0f ms\n", bookRows, ms(t));

    {
        t.restart();
        bookkeeping::Dochody program;
        program.startUp();
        // `today` is a callable member, so pinning it to 4 May 2026 gives the window the same date
        // on every run.
        program.mainWindow()->today = [] { return QDate(2026, 5, 4); };
        program.mainWindow()->show();
        program.mainWindow()->onActivate();
        // Lets the events queued by show() and onActivate() run, so the time and the grid's row
        // count include them.
        QApplication::processEvents();
        const int shown = program.mainWindow()->grid()->model()->rowCount();
        std::printf("main window open on %d documents: %.1f ms (grid rows %d)\n", bookRows, ms(t), shown);
        program.mainWindow()->run(bookkeeping::Action::Exit);
    }

    // Rebuilds the book with `postRows` entered documents; the DELETE in fillBook drops the larger
    // book first, so ids restart at 1.
    fillBook(dir.path(), postRows);
    store::Database db(QStringLiteral("bench"), dir.path());
    t.restart();
    const int posted = bookkeeping::Documents(db).postAll();
    const double all = ms(t);
    std::printf("post all of %d entered documents (one transaction): %.0f ms\n", posted, all);

    // Returns every document to entered with no amount, so the loop below does the same work
    // postAll just did.
    db.execute(QStringLiteral("UPDATE ddkn SET zatwierdzony = '', kwota = NULL"));
    std::vector<qint64> ids;
    db.readIds(QStringLiteral("SELECT _id FROM ddkn ORDER BY dsymbol, dnumer, drok"), {}, ids);
    t.restart();
    for (qint64 id : ids) {
        store::Transaction tx(db);
        // An 'N' document takes its debit amount and a 'Z' document its credit amount, while any
        // other kind keeps kwota; each is marked 'K' and its _ver bumped. Example: i = 4 gives
        // kwota 4.5, and i = 3 gives 3.
        db.execute(QStringLiteral("UPDATE ddkn SET kwota = CASE WHEN rodzaj = 'N' THEN dkwotawn WHEN rodzaj = 'Z' "
                                  "THEN dkwotama ELSE kwota END, zatwierdzony = 'K', _ver = _ver + 1 WHERE _id = :id"),
                   {{QStringLiteral("id"), id}});
        // One commit per document is the cost this loop measures against the single transaction of
        // postAll.
        tx.commit();
    }
    const double one = ms(t);
    std::printf("the same, one commit per document: %.0f ms\n", one);
    // Prints 0 instead of dividing when the all-at-once run measured 0 ms.
    std::printf("ratio (one by one / all at once): %.1f\n", all > 0 ? one / all : 0.0);
    launcher::setStarterForTests({});
    prompt::setPrompter(nullptr);
    return 0;
}
