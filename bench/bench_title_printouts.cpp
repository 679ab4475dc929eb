// Title printouts as rivovo makes them: the register of 1,000 titles, and
// 1,000 titles of six pages each, laid out and written as PDF.
//   bench_title_printouts [titles]   (default 1000)
#include "dunning/titles/title_form_pages.h"
#include "dunning/titles/title_printouts.h"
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
    // Set before QApplication is built, since Qt picks the platform plugin then; offscreen lets
    // layout and PDF writing run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The layout code then formats with the Polish default locale.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // A non-numeric argument gives 0 titles.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    store::Database db(QStringLiteral("bench"), dir.path());
    {
        store::Transaction tx(db);
        // One statement makes count titles. Even ids get typ '1' and odd ids '2'. 06_data spreads
        // over 2024 from 2024-01-02 by i * 365 / count days, e.g. i 500 of 1000 gives day 182. The
        // name rotates through three values by i % 3.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :n) "
                       "INSERT INTO tytn (id_tytn, typ, 05_numer, 05_numerS, 06_data, 09_rodzaj, 17_zobowiazany, "
                       "30_podstawa, 35_odsetki, 10_nazwa, 13_nip, 23_ulica, 24_dom, 26_miejscowosc, 27_kod, "
                       "31_rodzaj, 32_okres, 33_kwota, 38_kwota_odsetek, R31_rodzaj, R32_okres, R33_kwota, R41_rodzaj, "
                       "R43_kwota, R51_rodzaj, R53_kwota, R61_rodzaj, R63_kwota, 55_numer_zob, anulowane, anulowane_s) "
                       "SELECT i, CASE i % 2 WHEN 0 THEN '1' ELSE '2' END, i, 'TW/' || i, "
                       "date('2024-01-02', '+' || (i * 365 / :n) || ' days'), '2', '1', '2', '2', "
                       "CASE i % 3 WHEN 0 THEN 'Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Sp. z o.o.' "
                       "WHEN 1 THEN 'Wiśniewska Małgorzata' ELSE 'Zakład Ślusarski Łęcki i Synowie' END, "
                       "'725-000-00-01', 'Żytnia', '7', 'Łódź', '90-001', 'Faktura FV/' || i, '2024-03-01', 1234.56, "
                       "45.67, 'Faktura FV/' || i, '2024-03-01', 1234.56, 'Faktura FV/A' || i, 200, 'Faktura FV/B' || i, "
                       "300, 'Faktura FV/C' || i, 400, '11 2222 3333 4444', 0, '' FROM n"),
                   {{QStringLiteral("n"), count}});
        // One tytn_n row per title, with the title's id used for both keys.
        db.execute(QStringLiteral("INSERT INTO tytn_n (id_tytn_n, id_tytn, S431_NIP, S432_nazwisko) "
                                  "SELECT id_tytn, id_tytn, '111-111-11-11', 'Wspólnik Łukasz' FROM tytn"));
        tx.commit();
    }

    store::Table titles(db, QStringLiteral("tytn"));
    titles.setIndexName(QStringLiteral("5_numer1"));
    titles.open();

    QElapsedTimer t;
    t.start();
    dunning::TitleRegisterHead head;
    head.authority = QStringLiteral("Naczelnik Urzędu Skarbowego w Łasku");
    // The register's time covers counting the titles into head and laying out the report.
    dunning::countTitles(titles, head);
    const report::Document reg = dunning::titleRegisterReport(titles, head);
    const double regLayout = ms(t);
    t.restart();
    QString error;
    const QString regPdf = dir.filePath(QStringLiteral("ewidencja.pdf"));
    // A PDF failure prints the error and ends with 1 before any form is made.
    if (!report::writePdf(reg, regPdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double regWrite = ms(t);
    // The size is printed in whole kB, i.e. bytes divided by 1024.
    std::printf("register of %d titles: %lld pages, layout %.0f ms, PDF %.0f ms (%lld kB)\n", count,
                qlonglong(reg.pages.size()), regLayout, regWrite, QFileInfo(regPdf).size() / 1024);

    store::Table sectionN(db, QStringLiteral("tytn_n"));
    sectionN.setIndexName(QStringLiteral("Id_tytn01"));
    sectionN.open();
    t.restart();
    report::Document forms;
    // Every title, in 5_numer1 order, has its tytn_n row located by Id_tytn; when none is found,
    // nullptr is passed in place of the section.
    for (titles.first(); !titles.eof(); titles.next()) {
        const qint64 id = titles.integer(QStringLiteral("Id_tytn"));
        const bool hasN = sectionN.locate(QStringLiteral("Id_tytn"), id);
        const QHash<QString, QString> values = dunning::titleFormValues(titles, hasN ? &sectionN : nullptr);
        // Typ "1" selects form kind 1; anything else selects kind 2.
        const int kind = titles.text(QStringLiteral("Typ")) == QLatin1String("1") ? 1 : 2;
        // Six sheets per title go into one document, e.g. 1000 titles give 6000 pages, written as
        // a single PDF.
        for (int page = 1; page <= 6; ++page)
            forms.pages << dunning::titleFormSheet(kind, page, values);
    }
    const double formLayout = ms(t);
    t.restart();
    const QString formPdf = dir.filePath(QStringLiteral("tytuly.pdf"));
    if (!report::writePdf(forms, formPdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double formWrite = ms(t);
    std::printf("%d titles of six pages: %lld pages, layout %.0f ms, PDF %.0f ms (%lld kB)\n", count,
                qlonglong(forms.pages.size()), formLayout, formWrite, QFileInfo(formPdf).size() / 1024);
    return 0;
}
