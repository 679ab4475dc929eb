// The dunning round of an office: 100,000 open entries of 10,000 debtors.
// "Pokaż" (the debtors with their interest, and the list's model), "Utwórz"
// (30,000 reminders in one transaction) and the PDF of the whole round with
// its dispatch list, beside the register printout of the same reminders.
//   bench_round [contractors] [entries per contractor] [out.pdf]   (10000, 10, a temporary file)
#include "dunning/reminders/reminder_layouts.h"
#include "dunning/round/dunning_round.h"
#include "dunning/round/round_printouts.h"
#include "dunning/round/round_window.h"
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

// Seeds a fresh database with contractors, open entries and interest rates, then times the dunning
// round end to end. The timed steps are finding the debtors and filling the list model, creating
// the reminders, and laying out and writing the round printout as PDF. The ids returned by the
// creation step feed the printout, so the steps must run in this order. Afterwards the register
// printout built from the upn table is laid out and written as a reference figure.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const int contractors = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int each = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    QTemporaryDir dir;
    const QString out = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("runda.pdf"));
    // The database is prepared in the temporary directory before any connection is opened on it.
    tools::upgradeDatabase(dir.path(), false);

    store::Database db(QStringLiteral("bench"), dir.path());
    {
        // All seed rows are written in one transaction and committed together.
        store::Transaction tx(db);
        db.execute(QStringLiteral("UPDATE param SET id_upn = 1, id_upp = 1, up_numer = 1, koszt = 11.6, opcje4 = '0'"));
        // Four rates, each with the date from which it applies; Rates reads them back below
        // through the od_daty01 index.
        db.execute(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2015-01-01', 8), ('2020-03-18', 7), "
                                  "('2022-01-01', 9.5), ('2023-10-05', 11.25)"));
        // The recursive CTE counts from 1 to :n, and names cycle over three patterns by i % 3. For
        // example, i = 4 gives Kowalski Jan 4 at ul. Źródlana 5, 90-104 Łódź.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                       "INSERT INTO ek (id_ek, numer, nazwa, adres, nr_domu, miasto_kod, miasto, nip) "
                       "SELECT i, i, CASE i % 3 WHEN 0 THEN 'Zakład Ślusarski Łęcki ' || i "
                       "WHEN 1 THEN 'Kowalski Jan ' || i ELSE 'Wiśniewska Małgorzata ' || i END, "
                       "'ul. Źródlana', '' || (i % 200 + 1), '90-' || (100 + i % 900), 'Łódź', '725-' || i FROM n"),
                   {{QStringLiteral("n"), contractors}});
        // (i - 1) / :each + 1 gives each contractor a block of consecutive entries: with each =
        // 10, entries 1 to 10 go to contractor 1 and entries 11 to 20 to contractor 2. Document
        // dates cycle over 400 days from 2023-01-01, and payment dates fall 14 days after them.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                       "INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, datdok, datdow, datpla) "
                       "SELECT i, 78, 222, (i - 1) / :each + 1, 'FV/' || i, 50 + (i % 997) * 1.37, "
                       "date('2023-01-01', '+' || (i % 400) || ' days'), date('2023-01-01', '+' || (i % 400) || ' days'), "
                       "date('2023-01-15', '+' || (i % 400) || ' days') FROM n"),
                   {{QStringLiteral("n"), contractors * each}, {QStringLiteral("each"), each}});
        tx.commit();
    }
    std::printf("%d contractors, %d open entries\n", contractors, contractors * each);

    dunning::DunningRound round(db);
    dunning::RoundCriteria c = round.loadCriteria();
    // The round date is fixed, so the results do not depend on the day of the run.
    c.date = QDate(2024, 6, 28);
    store::Table so(db, QStringLiteral("so"));
    so.setIndexName(QStringLiteral("od_daty01"));
    so.open();
    const common::Rates rates = common::Rates::fromTable(so);

    QElapsedTimer t;
    t.start();
    QList<dunning::RoundDebtor> debtors = round.find(c, rates);
    const double findMs = ms(t);
    dunning::RoundModel model;
    model.setDebtors(debtors, text::Currency::fromUnits(116000));
    const QString total = model.totalLine();
    // Measured from the same start as findMs, so the Pokaż time covers the search plus filling the
    // model and its total line.
    const double showMs = ms(t);
    std::printf("\"Pokaż\": %lld debtors in %.0f ms (rules %.0f ms; goal < 1000 ms)\n  %s\n", qint64(debtors.size()),
                showMs, findMs, qPrintable(total));

    t.restart();
    // The returned ids choose exactly the reminders that the printout below lays out.
    const QList<qint64> made = round.create(debtors, c, text::Currency::fromUnits(116000), QStringLiteral("Runda"));
    const double createMs = ms(t);
    std::printf("\"Utwórz\": %lld reminders in %.0f ms (goal < 5000 ms)\n", qint64(made.size()), createMs);

    t.restart();
    const dunning::BodyTexts body = dunning::bodyTexts(db);
    const report::Document doc = dunning::roundPrintout(db, made, body, rates, c.date);
    const double layoutMs = ms(t);
    t.restart();
    QString error;
    if (!report::writePdf(doc, out, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = ms(t);
    std::printf("round printout: %lld pages, layout %.0f ms, PDF %.0f ms, %.1f MB; total %.0f ms\n",
                qint64(doc.pages.size()), layoutMs, pdfMs, QFileInfo(out).size() / 1048576.0, layoutMs + pdfMs);

    // The existing register printout of the same reminders, for comparison.
    store::Table upn(db, QStringLiteral("upn"));
    upn.setIndexName(QStringLiteral("numer1"));
    upn.open();
    t.restart();
    const report::Document reg = dunning::reminderRegister(upn, db, false);
    const double regLayoutMs = ms(t);
    t.restart();
    // The reference PDF goes into the temporary directory, never to the output path, and is
    // removed with it. The error string from the round printout is reused.
    if (!report::writePdf(reg, dir.filePath(QStringLiteral("ewidencja.pdf")), &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double regPdfMs = ms(t);
    std::printf("reference, register printout of the same reminders: %lld pages, layout %.0f ms, PDF %.0f ms; "
                "total %.0f ms\n",
                qint64(reg.pages.size()), regLayoutMs, regPdfMs, regLayoutMs + regPdfMs);
    return 0;
}
