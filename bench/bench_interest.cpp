// Interest of 10,000 reminder positions, ten years each, through the computed
// columns of the positions view as the interest report reads them; beside the
// same figures summed one day at a time.
//   bench_interest [positions]   (default 10000)
#include "common/interest.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "platform/launcher/launcher.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace dunning;

using bench::ms;

int main(int argc, char **argv)
{
    // The offscreen platform lets the data module and the application start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), true); // with the rate history of the demo data
    {
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        // This adds one more rate row, 12.0 from 2000-01-01, under its own id 900.
        db.execute(QStringLiteral("INSERT INTO so (id_so, od_daty, stawka) VALUES (900, '2000-01-01', 12.0)"));
        // Each position i gets its own reminder id_upn = i. Kwota is 100 + i % 5000, Kwota_od is
        // 50 + i % 700, and interest runs from ten years ago minus i % 30 days. For example, i =
        // 31 gives 131, 81 and ten years and one day ago.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
                       "INSERT INTO upp (id_upp, id_upn, lp, faktura, kwota, kwota_od, odsetki_od) "
                       "SELECT i, i, 1, 'FV/' || i, 100 + i % 5000, 50 + i % 700, "
                       "date('now', '-10 years', '-' || (i % 30) || ' days') FROM s"),
                   {{QStringLiteral("n"), n}});
        tx.commit();
    }
    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    launcher::setStarterForTests([](const QString &) { return 33; });
    Rivovo rivovo;
    rivovo.startUp();

    // All positions, with the computed columns the positions view carries.
    store::Table positions(DM->DSP(), QStringLiteral("upp"));
    positions.addCalcField(QStringLiteral("Codsetki_k1"), store::FieldType::Number);
    positions.addCalcField(QStringLiteral("Codsetki_k2"), store::FieldType::Number);
    positions.addCalcField(QStringLiteral("Crazem_k1"), store::FieldType::Number);
    // The handler fills the three computed columns of each row through the data module's
    // TuppCalcFields.
    positions.setCalcHandler([](store::RowRef &r) { DM->TuppCalcFields(r); });
    positions.open();
    // The flag is set before the refresh, so the rows read below are refreshed with it on.
    flags().InterestInfoMode = true;
    positions.refresh();

    QElapsedTimer t;
    // The timer starts only after open and refresh, and it then covers reading Codsetki_k1 from
    // every row.
    t.start();
    double total = 0;
    const int k1 = positions.fieldIndex(QStringLiteral("Codsetki_k1"));
    for (int i = 0; i < positions.recordCount(); ++i)
        total += positions.rowAt(i).values[k1].toDouble();
    const double fast = ms(t);

    const common::Rates &rates = DM->rates->rates();
    const QDate today = QDate::currentDate();
    t.restart();
    double slowTotal = 0;
    // The day-by-day walk makes two calls per row, on Kwota and on Kwota_od, to match the two
    // figures of the view. Only the Kwota result is summed for the comparison.
    for (positions.first(); !positions.eof(); positions.next()) {
        const QDate from = positions.date(QStringLiteral("Odsetki_od"));
        slowTotal += common::computeInterestDayByDay(rates, false, from, today, positions.number(QStringLiteral("Kwota"))).amount;
        (void)common::computeInterestDayByDay(rates, false, from, today, positions.number(QStringLiteral("Kwota_od")));
    }
    const double slow = ms(t);
    bench::FigureTable table(QStringLiteral("through the view"), QStringLiteral("day by day"));
    table.add(QStringLiteral("interest of %1 positions over ~10 years (two figures each)").arg(positions.recordCount()),
              fast, slow, QStringLiteral("<= 200 ms"));
    table.print();
    // The sums are compared with exact floating-point equality, so any difference in rounding
    // prints NO.
    std::printf("sums agree: %s (%.2f zł)\n", total == slowTotal ? "exactly" : "NO", total);
    return 0;
}
