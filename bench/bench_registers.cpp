// The unsettled-entries register of rivovo on many entries: opening, moving
// the current entry (which moves the reminder, its titles and the contractor
// with it), locating an entry, sorting, scrolling the grid. Each size runs in
// a process of its own; the figures are printed side by side.
//   bench_registers [entries ...]   (default 100000 1000000)
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbgrid.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace dunning;

using bench::ms;

// One figure for the table: "@@label<TAB>value" on its own line.
static void figure(const char *label, const QString &value)
{
    // The "@@" prefix lets the parent tell figures apart from other output. The flush pushes each
    // line into the pipe at once, so lines printed before a failure still reach the parent.
    std::printf("@@%s\t%s\n", label, qPrintable(value));
    std::fflush(stdout);
}

// By default, a figure is shown with one decimal.
static QString num(double v, int decimals = 1) { return QString::number(v, 'f', decimals); }

static int measure(int argc, char **argv, int rows);

int main(int argc, char **argv)
{
    // "--one N" is the child mode, which measures a single size inside its own process.
    if (argc > 2 && qstrcmp(argv[1], "--one") == 0)
        return measure(argc, argv, QString::fromLocal8Bit(argv[2]).toInt());
    std::vector<int> sizes;
    // Arguments that are not positive numbers are dropped. If none are left, the two default sizes
    // are used.
    for (int i = 1; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = {100000, 1000000};
    // The parent only starts the children and prints, so QCoreApplication is enough; each child
    // builds its own QApplication in measure.
    QCoreApplication app(argc, argv);
    std::vector<QString> labels;
    std::vector<std::map<QString, QString>> values(sizes.size());
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        std::printf("measuring %d entries ...\n", sizes[s]);
        std::fflush(stdout);
        QProcess p;
        // The child's standard error goes straight to the console, and its standard output is
        // captured for parsing.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(sizes[s])});
        // A child gets up to one hour. A failed run is reported, but whatever it printed is still
        // parsed below.
        if (!p.waitForFinished(3600000) || p.exitCode() != 0)
            std::printf("the run of %d entries failed\n", sizes[s]);
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("@@"))) {
                if (!line.isEmpty())
                    std::printf("  %s\n", qPrintable(line));
                continue;
            }
            // The label is the text between "@@" and the first tab. Labels keep first-seen order
            // across all sizes, so a figure missing from one size still gets a row.
            const QString label = line.mid(2).section(QLatin1Char('\t'), 0, 0);
            if (std::find(labels.begin(), labels.end(), label) == labels.end())
                labels.push_back(label);
            values[s][label] = line.section(QLatin1Char('\t'), 1);
        }
    }
    // The table has a 64-character label column and a 36-character column for each size. A size
    // without a given figure shows "-".
    std::printf("\n%-64s", "");
    for (int rows : sizes)
        std::printf(" | %-36s", qPrintable(QStringLiteral("%1 entries").arg(rows)));
    std::printf("\n");
    for (const QString &label : labels) {
        std::printf("%-64s", qPrintable(label));
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const auto it = values[s].find(label);
            std::printf(" | %-36s", qPrintable(it == values[s].end() ? QStringLiteral("-") : it->second));
        }
        std::printf("\n");
    }
    std::printf("\ngoals: locate <= 20 ms, sort keeping the entry <= 50 ms, scroll jump <= 10 ms\n");
    return 0;
}

static int measure(int argc, char **argv, int rows)
{
    // The child needs the offscreen platform, because it shows the real register window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    QElapsedTimer t;
    t.start();
    {
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        // `i * 7919 % 4000` scatters the dates, so date order differs from id order, which makes
        // the sorts below real work. Every tenth entry gets nalzap 90 and the others 78. id_kop
        // cycles over the 20,000 contractors inserted next.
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
        // Reminder i has one position, whose faktura is the ident_ of entry i * 10 + 1: reminder 3
        // gives FV/0000031.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                       "INSERT INTO upp (id_upp, id_upn, faktura, lp) "
                       "SELECT i, i, 'FV/' || substr('0000000' || (i * 10 + 1), -7), 1 FROM n"),
                   {{QStringLiteral("r"), rows / 10}});
        // With id_upn = i * 2, the titles go to the even reminders, half as many as there are
        // reminders.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :r) "
                       "INSERT INTO tytn (id_tytn, id_upn, \"05_numer\") SELECT i, i * 2, i FROM n"),
                   {{QStringLiteral("r"), rows / 20}});
        tx.commit();
    }
    figure("fill (ms)", num(ms(t), 0));

    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    launcher::setStarterForTests([](const QString &) { return 33; });
    Rivovo rivovo;
    t.restart();
    rivovo.startUp();
    // The register's entry count is read right after start-up, and it bounds the random clicks
    // below.
    const int count = DM->Tsfkrn->recordCount();
    figure("start-up with the data module (ms), entries in the register", num(ms(t)) + QLatin1Char(' ') + QString::number(count));

    t.restart();
    windows().FBsfkrn->show();
    QApplication::processEvents();
    figure("register window shown with its grids (ms)", num(ms(t)));

    store::Table *s = DM->Tsfkrn;
    bench::FigureTable goals(QStringLiteral("rivovo"), QStringLiteral("-"));
    t.restart();
    // Events are processed after each of the 200 steps, so the repaint of the linked tables is
    // inside the average.
    for (int i = 0; i < 200; ++i) {
        s->next();
        QApplication::processEvents();
    }
    figure("next entry with contractor, reminder, titles repainted (ms each)", num(ms(t) / 200, 2));

    // As the search finds an entry by its identifier.
    const QString wanted = QStringLiteral("FV/%1").arg(rows / 2 + 1, 7, 10, QLatin1Char('0'));
    t.restart();
    const bool found = s->locate(QStringLiteral("IDENT_"), wanted);
    const double located = ms(t);
    QApplication::processEvents();
    // locatedShown is taken from the same start as located, so it covers the locate plus the
    // repaint.
    const double locatedShown = ms(t);
    figure("locate an entry by IDENT_ in the middle (ms), repainted (ms)",
           QStringLiteral("%1, %2 %3").arg(num(located), num(locatedShown), found ? s->text(QStringLiteral("IDENT_")) : QStringLiteral("not found")));
    goals.add(QStringLiteral("locate by IDENT_, repainted"), locatedShown, -1, QStringLiteral("<= 20 ms"));
    {
        // The scroll bar is placed from a guess; the exact place follows without the clerk waiting.
        int corrections = 0;
        // placesCorrected signals are counted while the loop waits up to five seconds for the
        // first one. Each wait in the event loop lasts at most 20 ms.
        const QMetaObject::Connection c =
            QObject::connect(s, &store::Table::placesCorrected, [&](int) { ++corrections; });
        const int guessed = windows().FBsfkrn->grid()->currentIndex().row() + 1;
        t.restart();
        while (corrections == 0 && ms(t) < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const int shown = windows().FBsfkrn->grid()->currentIndex().row() + 1;
        figure("... row shown at once -> after the background count (ms later)",
               corrections == 0 ? QStringLiteral("%1 (no correction in 5 s)").arg(guessed)
                                   : QStringLiteral("%1 -> %2 (%3)").arg(guessed).arg(shown).arg(num(ms(t), 0)));
        // The connection is dropped before `corrections` goes out of scope, so later corrections
        // never touch it.
        QObject::disconnect(c);
    }
    t.restart();
    // recNo is timed only after the background correction has had its chance to settle.
    const int rec = s->recNo();
    figure("... then recNo (ms)", num(ms(t)) + QLatin1Char(' ') + QString::number(rec));

    // The clerk comes back to the register from another window: it reads again
    // what other desks may have written, keeping the entry.
    {
        const QString before = s->text(QStringLiteral("IDENT_"));
        t.restart();
        windows().FBsfkrn->activate();
        QApplication::processEvents();
        const double shown = ms(t);
        figure("register activated again, repainted (ms), entry before -> after",
               QStringLiteral("%1 %2 -> %3").arg(num(shown), before, s->text(QStringLiteral("IDENT_"))));
    }

    // A clerk sorts the register; the entry should stay the current one.
    for (int item : {4, 2, 5}) {
        const QString before = s->text(QStringLiteral("IDENT_"));
        t.restart();
        // Items 4, 2 and 5 are labelled DATPLA1, IDENT_1 and ID_KOP1 in the figure below.
        windows().FBsfkrn->setSortOrder(item);
        const double ordered = ms(t);
        QApplication::processEvents();
        const double shown = ms(t);
        goals.add(QStringLiteral("sort item %1 keeping the entry, repainted").arg(item), shown, -1,
                  QStringLiteral("<= 50 ms"));
        figure(qPrintable(QStringLiteral("sort item %1 (%2): ms, repainted ms, entry before -> after")
                              .arg(item)
                              .arg(QLatin1String(item == 4 ? "DATPLA1" : item == 2 ? "IDENT_1" : "ID_KOP1"))),
               QStringLiteral("%1, %2 %3 -> %4").arg(num(ordered), num(shown), before, s->text(QStringLiteral("IDENT_"))));
    }

    // Grid jumps by the scroll bar: near the current entry, anywhere, the end.
    QScrollBar *bar = windows().FBsfkrn->grid()->verticalScrollBar();
    double jumpFirst = 0, jumpAverage = 0;
    // The first jump is timed apart from the average of the rest. Targets are clamped to the bar's
    // range, because near targets can fall below 0 or past the end. With a single target the
    // average is 0. The two values are also kept for the goals.
    auto jumps = [&](const std::vector<int> &to) {
        double first = 0, rest = 0;
        QElapsedTimer j;
        for (std::size_t i = 0; i < to.size(); ++i) {
            j.restart();
            bar->setValue(std::clamp(to[i], 0, bar->maximum()));
            QApplication::processEvents();
            (i == 0 ? first : rest) += ms(j);
        }
        jumpFirst = first;
        jumpAverage = to.size() > 1 ? rest / double(to.size() - 1) : 0;
        return QStringLiteral("%1 / %2").arg(num(first, 2), num(to.size() > 1 ? rest / double(to.size() - 1) : 0, 2));
    };
    // The fixed seed gives the same jump targets and clicks on every run.
    QRandomGenerator rng(11);
    std::vector<int> near, far;
    const int here = bar->value();
    for (int i = 0; i < 20; ++i) {
        // bounded(601) yields 0 to 600, so near targets lie within 300 rows either side of the
        // current position.
        near.push_back(here - 300 + int(rng.bounded(601)));
        far.push_back(int(rng.bounded(bar->maximum() + 1)));
    }
    figure("scroll jump near (+-300 rows), first / average of 20 (ms)", jumps(near));
    figure("scroll jump far (random), first / average of 20 (ms)", jumps(far));
    goals.add(QStringLiteral("far scroll jump, first, repainted"), jumpFirst, -1, QStringLiteral("<= 30 ms"));
    goals.add(QStringLiteral("far scroll jump, average of 19 more"), jumpAverage, -1, QStringLiteral("<= 10 ms"));
    // The list has one target, so only the first figure, before " / ", is kept.
    figure("scroll to the end (ms)", jumps({bar->maximum()}).section(QLatin1Char(' '), 0, 0));

    t.restart();
    for (int i = 0; i < 50; ++i) {
        // Each click picks a row from 0 to count - 1 and processes events, so the repaint is
        // inside the average.
        windows().FBsfkrn->grid()->setCurrentIndex(windows().FBsfkrn->grid()->model()->index(int(rng.bounded(count)), 0));
        QApplication::processEvents();
    }
    figure("click on a random row (ms each)", num(ms(t) / 50, 2));

    goals.print(QStringLiteral("%1 entries beside the goals").arg(rows));
    // The window is hidden before timing, so the figures below are for the table alone, with no
    // grid to repaint.
    windows().FBsfkrn->hide();
    for (const char *ix : {"DATPLA1", "IDENT_1"}) {
        t.restart();
        s->setIndexName(QString::fromLatin1(ix));
        const double a = ms(t);
        s->first();
        // The times are cumulative from one start: a is setIndexName, b adds first(), and the last
        // figure adds recordCount.
        const double b = ms(t);
        (void)s->recordCount();
        figure(qPrintable(QStringLiteral("view alone, index %1: set, first, count (ms)").arg(QLatin1String(ix))),
               QStringLiteral("%1, %2, %3").arg(num(a), num(b), num(ms(t))));
    }
    return 0;
}
