// The register of reminders ("EWIDENCJA WYSŁANYCH UPOMNIEŃ") as rivovo prints
// it: 10,000 reminders with three positions each, read through the headers
// view, laid out and written as PDF.
//   bench_print_register [reminders] [out.pdf]   (default 10000, a temporary file)
#include "dunning/reminders/reminder_layouts.h"
#include "platform/report/render.h"
#include "platform/store/database.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using bench::ms;

int main(int argc, char **argv)
{
    // The offscreen platform is used because QApplication is needed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Making Polish the default locale sets the conventions for any locale-dependent formatting in
    // the layout.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    // A path given on the command line is kept. The default file lies in the temporary folder and
    // goes away with it.
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("ewidencja.pdf"));
    tools::upgradeDatabase(dir.path(), false);

    store::Database db(QStringLiteral("bench"), dir.path());
    {
        store::Transaction tx(db);
        // Dates spread over a year through integer division by i * 365 / :n: with n = 10000, i =
        // 5000 gives 182 days, so 2024-07-02. Four names rotate. anulowane is 0, so the filter
        // below keeps every reminder. razem is kwota plus costs of 11.6.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                       "INSERT INTO upn (id_upn, numer, data, k_numer, k_nazwa, k_adres, k_miasto_kod, k_miasto, "
                       "k_konto, kwota, koszty, razem, anulowane, anulowane_s, data_dor) "
                       "SELECT i, i, date('2024-01-02', '+' || (i * 365 / :n) || ' days'), i % 2000, "
                       "CASE i % 4 WHEN 0 THEN 'Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Sp. z o.o.' "
                       "WHEN 1 THEN 'Kowalski Jan' WHEN 2 THEN 'Wiśniewska Małgorzata' "
                       "ELSE 'Zakład Ślusarski Łęcki i Synowie' END, "
                       "'ul. Źródlana ' || (i % 200 + 1), '00-' || (100 + i % 900), 'Łódź', "
                       "'221-' || (1000 + i % 9000), 100 + (i % 997) * 3.17, 11.6, 111.6 + (i % 997) * 3.17, "
                       "0, '', date('2024-01-09', '+' || (i * 365 / :n) || ' days') FROM n"),
                   {{QStringLiteral("n"), count}});
        // There are three positions per reminder, with :n = count * 3. For i = 1, 2, 3, (i + 2) /
        // 3 gives reminder 1 and (i + 2) % 3 + 1 gives lp 1, 2, 3.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                       "INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, data_fakt, kwota) "
                       "SELECT i, (i + 2) / 3, (i + 2) / 3, (i + 2) % 3 + 1, 'FV/' || ((i + 2) / 3) || '/' || "
                       "((i + 2) % 3 + 1), date('2023-11-20', '+' || (i % 400) || ' days'), 33.3 FROM n"),
                   {{QStringLiteral("n"), count * 3}});
        tx.commit();
    }

    store::Table upn(db, QStringLiteral("upn"));
    upn.setIndexName(QStringLiteral("numer1"));
    upn.setFilterExpression(QStringLiteral("anulowane<>true"));
    upn.open();
    // The filter expression is set before open and switched on only after it.
    upn.setFiltered(true);

    QElapsedTimer t;
    t.start();
    // Layout and PDF writing are timed apart, so each figure can be read on its own.
    const report::Document doc = dunning::reminderRegister(upn, db, false);
    const double layoutMs = ms(t);
    qsizetype items = 0;
    // Items are summed over all pages, as a measure of how much the layout produced.
    for (const report::Page &p : doc.pages)
        items += p.items.size();
    std::printf("register layout: %d reminders, %d positions -> %lld pages, %lld items in %.0f ms\n", count,
                count * 3, qint64(doc.pages.size()), qint64(items), layoutMs);

    t.restart();
    QString error;
    if (!report::writePdf(doc, out, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = ms(t);
    std::printf("PDF: %.0f ms, %.1f MB (%s)\n", pdfMs, QFileInfo(out).size() / 1048576.0, qPrintable(out));
    bench::FigureTable table(QStringLiteral("ours"), QStringLiteral("-"));
    table.add(QStringLiteral("layout of %1 reminders").arg(count), layoutMs);
    table.add(QStringLiteral("PDF"), pdfMs);
    // Passing -1 means there is no figure to compare with. The 2000 ms goal applies only to the
    // default of 10,000 reminders.
    table.add(QStringLiteral("layout and PDF"), layoutMs + pdfMs, -1,
              count == 10000 ? QStringLiteral("<= 2000 ms") : QString());
    table.print();
    return 0;
}
