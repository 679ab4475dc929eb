/*
 * Checks the title print dialog and the title register printout through the running program.
 * Fixture writes four titles into an empty database and starts the program. It then swaps the
 * print seams so no printer is needed and each page sent is recorded as form, title number and
 * page. Its destructor puts the seams back. Tests open the print dialog or run a menu action,
 * answer each dialog by a script, and compare the recorded pages or the preview's document.
 */
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "dunning/titles/title_print_dialog.h"
#include "dunning/titles/title_register.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/period_choice.h"
#include "dunning/registers/tax_office_choice.h"
#include "dunning/frame/main_window.h"
#include "platform/report/preview.h"
#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/widgets/dbcontrols.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;

// Titles 10 (TYT-1), 11 (TYT-2, cancelled), 12 (TYT-1) and 13 (TYT-2); every
// page that reaches the printer is recorded as "form number page".
struct Fixture : testing::RivovoSession {
    // One entry per page sent, in sending order, e.g. "TYT-2 T/13 3".
    QStringList printed;
    // Taken at construction, before the body replaces the seams. The destructor can then restore
    // the seams in force before this fixture.
    report::PrintSeams previousSeams = report::printSeams();
    Fixture() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        {
            // Scoped to the inner block, so this connection closes before the program starts on
            // the same location.
            store::Database db(QStringLiteral("setup"), dir.path());
            // Title 13 has 33_kwota 999, but its R33–R63 sum to 10 + 20 + 30 + 40 = 100. Cancelled
            // title 11 has only R33 1000. The expected register totals agree with the R columns,
            // not with 33_kwota.
            db.execute(QStringLiteral(
                "INSERT INTO tytn (id_tytn, typ, 05_numer, 05_numerS, 06_data, anulowane, anulowane_s, 33_kwota, R33_kwota, "
                "R43_kwota, R53_kwota, R63_kwota, 10_nazwa, R31_rodzaj, R32_okres, R32_okresS) VALUES "
                "(1, '1', 12, 'T/12', '2024-07-01', 0, '', 100, 100, NULL, NULL, NULL, 'Łucja', 'FV/1', '2024-03-01', ''), "
                "(2, '2', 11, 'T/11', '2024-07-02', 1, 'X', NULL, 1000, NULL, NULL, NULL, 'Anulowany', '', NULL, ''), "
                "(3, '1', 10, 'T/10', '2024-07-03', 0, '', 50.5, 50.5, NULL, NULL, NULL, 'Żaneta', 'FV/2', NULL, '2023'), "
                "(4, '2', 13, 'T/13', '2024-07-04', 0, '', 999, 10, 20, 30, 40, 'Spółka', 'FV/3', NULL, '')"));
            // The update covers a tytw row already present, and the insert covers an empty table.
            // Either way a row with this authority exists.
            db.execute(QStringLiteral("UPDATE tytw SET 07_organ = 'Naczelnik'"));
            db.execute(QStringLiteral("INSERT INTO tytw (id_tytw, 07_organ) SELECT 1, 'Naczelnik' "
                                      "WHERE NOT EXISTS (SELECT 1 FROM tytw)"));
            db.execute(QStringLiteral("UPDATE param SET t_nazwa = 'Gmina Łask', t_miasto = 'Łask'"));
        }
        // The program starts only once the data is in place.
        app->startUp();
        // Reports a default printer as found, so no real printer is needed.
        report::printSeams().defaultPrinter = [](QPrinter &) { return true; };
        // Each page's entry comes from its item starting "TYT-". It takes the first five
        // characters of that item's first word and the first character of its last word, e.g.
        // "TYT-2 5". The third word of the document title then goes between them, giving "TYT-2
        // T/13 5". A page with no such item records an empty string, and the last matching item
        // wins.
        report::printSeams().send = [this](const report::Document &doc, QPrinter &) {
            for (const report::Page &p : doc.pages) {
                QString corner;
                for (const report::Item &i : p.items)
                    if (i.text.startsWith(QLatin1String("TYT-")))
                        corner = i.text.section(QLatin1Char(' '), 0, 0).left(5) + QLatin1Char(' ')
                                 + i.text.section(QLatin1Char(' '), -1).left(1);
                printed << corner.replace(QLatin1Char(' '), QLatin1Char(' ') + doc.title.section(QLatin1Char(' '), 2, 2)
                                                                + QLatin1Char(' '));
            }
            // Reports every send as done.
            return true;
        };
        // The register is ordered by the 5_numer1 index before the tests locate titles in it.
        DM->Ttytn->setIndexName(QStringLiteral("5_numer1"));
        DM->Ttytn->refresh();
    }
    ~Fixture()
    {
        // Restored before the program goes, so no later print reaches the send lambda, which holds
        // this fixture's pointer.
        report::printSeams() = previousSeams;
        app.reset();
    }
};

// Clicks the nth button whose plain text matches. Several groups in the print dialog share
// captions such as "Strona 6" or "Drukuj z kopią", and nth picks the group.
static void tick(QDialog *d, const QString &text, int nth = 0)
{
    QList<QAbstractButton *> found;
    for (auto *b : d->findChildren<QAbstractButton *>())
        if (testing::plain(b->text()) == text)
            found << b;
    // Fails with the caption when fewer than nth + 1 buttons match. QVERIFY leaves only this
    // helper; the failure still counts for the test.
    QVERIFY2(found.size() > nth, qPrintable(text));
    // Clicked 5 pixels from the left edge at mid height, a point inside the button whatever its
    // width.
    QTest::mouseClick(found[nth], Qt::LeftButton, {}, QPoint(5, found[nth]->height() / 2));
}

static void typeInto(QDialog *d, const QString &name, const QString &text)
{
    auto *e = d->findChild<QLineEdit *>(name);
    QVERIFY(e);
    e->setFocus();
    QTest::keyClicks(e, text);
    // Tab moves the focus on, so the typed value is taken before the next step.
    QTest::keyClick(e, Qt::Key_Tab);
}

class TestTitlePrintWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected totals are in Polish currency format, e.g. "250,50 zł".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void oddAndEvenPages();
    void range_data();
    void range();
    void registerPrintout_data();
    void registerPrintout();
};

void TestTitlePrintWindow::oddAndEvenPages()
{
    Fixture w;
    // Title 13 is a TYT-2 one, so every recorded page reads "TYT-2 T/13".
    QVERIFY(DM->Ttytn->locate(QStringLiteral("05_numer"), 13));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFTprint"), [](QDialog *d) {
        tick(d, QStringLiteral("Drukuj stronę 5"));
        tick(d, QStringLiteral("Drukuj z kopią"));
        tick(d, QStringLiteral("(1,3,5) Drukuj strony nieparzyste"));
        tick(d, QStringLiteral("(2,4,6) Drukuj strony parzyste"));
        tick(d, QStringLiteral("Strona 6"), 1); // the second group prints
        return DialogScript::clickButton(d, QStringLiteral("Koniec"));
    });
    windows().FBtytul->print();
    VERIFY_SCRIPTS(w.strictPrompts(), dialogs);
    // Eleven pages go out. The odd pages 1, 3 and 5 go twice, for the copy. The even pages 2 and 4
    // also go twice, and page 6 from the second group goes once.
    QCOMPARE(w.printed, (QStringList{"TYT-2 T/13 1", "TYT-2 T/13 3", "TYT-2 T/13 5", "TYT-2 T/13 1", "TYT-2 T/13 3",
                                     "TYT-2 T/13 5", "TYT-2 T/13 2", "TYT-2 T/13 4", "TYT-2 T/13 2", "TYT-2 T/13 4",
                                     "TYT-2 T/13 6"}));
}

void TestTitlePrintWindow::range_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("ticks"); // radio choice and boxes clicked
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("printed");
    // Title 11 is cancelled and of the other form. It still gives TYT-1 pages 1 and 3 like 10 and
    // 12, since title 12 chooses the pages.
    QTest::newRow("10 to 12, odd only, cancelled too")
        << "10" << "12" << "Tylko nieparzyste" << QString()
        << QStringList{"TYT-1 T/10 1", "TYT-1 T/10 3", "TYT-1 T/11 1", "TYT-1 T/11 3", "TYT-1 T/12 1", "TYT-1 T/12 3"};
    // With page 6 and the copy ticked in the second group, each title gives pages 1–4 and 6,
    // twice.
    QTest::newRow("12 to 13, every page with 6 and a copy")
        << "12" << "13" << QStringLiteral("Drukuj stronę 6") << QString()
        << QStringList{"TYT-1 T/12 1", "TYT-1 T/12 2", "TYT-1 T/12 3", "TYT-1 T/12 4", "TYT-1 T/12 6",
                       "TYT-1 T/12 1", "TYT-1 T/12 2", "TYT-1 T/12 3", "TYT-1 T/12 4", "TYT-1 T/12 6",
                       "TYT-1 T/13 1", "TYT-1 T/13 2", "TYT-1 T/13 3", "TYT-1 T/13 4", "TYT-1 T/13 6",
                       "TYT-1 T/13 1", "TYT-1 T/13 2", "TYT-1 T/13 3", "TYT-1 T/13 4", "TYT-1 T/13 6"};
    // A start above the end gets "Błąd zakresu...", as does a start that is no number. An empty
    // start gets "Brak zakresu...". None of these rows prints.
    QTest::newRow("start above the end") << "12" << "10" << QString() << QStringLiteral("Błąd zakresu...")
                                         << QStringList();
    QTest::newRow("no number") << "1x" << "10" << QString() << QStringLiteral("Błąd zakresu...") << QStringList();
    QTest::newRow("empty start") << QString() << "10" << QString() << QStringLiteral("Brak zakresu...") << QStringList();
    // No title numbered 7 exists: nothing prints and no message comes.
    QTest::newRow("no such start") << "7" << "13" << QString() << QString() << QStringList();
}

void TestTitlePrintWindow::range()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, ticks);
    QFETCH(QString, message);
    QFETCH(QStringList, printed);
    Fixture w;
    QVERIFY(DM->Ttytn->locate(QStringLiteral("05_numer"), 12)); // a TYT-1 title chooses the pages
    ScriptedPrompter prompts;
    // A message is expected only for rows that name one.
    if (!message.isEmpty())
        prompts.expectInfo(message);
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFTprint"), [&](QDialog *d) {
        typeInto(d, QStringLiteral("OdNumeru"), from);
        typeInto(d, QStringLiteral("DoNumeru"), to);
        // Both boxes are ticked in the second group (nth 1).
        if (ticks == QStringLiteral("Drukuj stronę 6")) {
            tick(d, ticks, 1);
            tick(d, QStringLiteral("Drukuj z kopią"), 1);
        } else if (!ticks.isEmpty()) {
            tick(d, ticks);
        }
        // "Drukuj" prints with the choices made, and "Koniec" then closes the dialog.
        tick(d, QStringLiteral("Drukuj"));
        return DialogScript::clickButton(d, QStringLiteral("Koniec"));
    });
    windows().FBtytul->print();
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(w.printed, printed);
    // After any range the register is back on title 12, where it was located.
    QCOMPARE(DM->Ttytn->integer(QStringLiteral("05_numer")), 12);
}

// Titles 10, 11 (cancelled) and 12 belong to the first office, 13 to the second.
void TestTitlePrintWindow::registerPrintout_data()
{
    QTest::addColumn<bool>("oneOffice");
    QTest::addColumn<bool>("withCancelled");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("total");
    QTest::newRow("every office") << false << false << QStringList{"T/10", "T/12", "T/13"}
                                  << QStringLiteral("250,50\u00A0zł");
    QTest::newRow("every office with the cancelled") << false << true << QStringList{"T/10", "T/11", "T/12", "T/13"}
                                                     << QStringLiteral("1250,50\u00A0zł");
    QTest::newRow("one office") << true << false << QStringList{"T/10", "T/12"} << QStringLiteral("150,50\u00A0zł");
    QTest::newRow("one office with the cancelled") << true << true << QStringList{"T/10", "T/11", "T/12"}
                                                   << QStringLiteral("1150,50\u00A0zł");
}

void TestTitlePrintWindow::registerPrintout()
{
    QFETCH(bool, oneOffice);
    QFETCH(bool, withCancelled);
    QFETCH(QStringList, numbers);
    QFETCH(QString, total);
    Fixture w;
    // Two offices: title 13 goes to office 2, every other title to office 1.
    DM->DSP().execute(QStringLiteral("INSERT INTO eus (id_eus, nazwa, adres) VALUES (1, 'US Łask', 'ul. Polna 1'), "
                                     "(2, 'US Zgierz', 'ul. Długa 3')"));
    DM->DSP().execute(QStringLiteral("UPDATE tytn SET us = CASE WHEN \"05_numer\" = 13 THEN 2 ELSE 1 END"));
    // Date order puts T/12 first, yet the printout lists T/10, T/12, T/13 by number.
    DM->Ttytn->setIndexName(QStringLiteral("6_data1"));
    DM->Ttytn->refresh();
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFfind_period"), [withCancelled](QDialog *d) {
        // The choice by numbers, 10 to 13, spans all four titles. Cancelled ones come only when
        // the box is ticked.
        QTest::mouseClick(windows().Ffind_period->kindButton(TFfind_period::ByNumbers), Qt::LeftButton, {}, QPoint(5, 5));
        for (QLineEdit *e : {windows().Ffind_period->numberFromEdit(), windows().Ffind_period->numberToEdit()}) {
            e->setFocus();
            QTest::keyClicks(e, e == windows().Ffind_period->numberFromEdit() ? QStringLiteral("10") : QStringLiteral("13"));
            QTest::keyClick(e, Qt::Key_Tab);
        }
        if (withCancelled)
            tick(d, QStringLiteral("Razem z anulowanymi"));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    dialogs.expect(QStringLiteral("TFfind_us"), [oneOffice](QDialog *d) {
        if (oneOffice) {
            auto *u = static_cast<TFfind_us *>(d);
            widgets::DBLookupCombo *list = u->officeList();
            // Office 1 is found by its item data, not by its position in the list.
            for (int i = 0; i < list->count(); ++i)
                if (list->itemData(i).toLongLong() == 1) {
                    list->setCurrentIndex(i); // as a click in the list does
                    Q_EMIT list->activated(i);
                }
            // With one office chosen, only that office's titles are listed.
            QTest::mouseClick(u->onlyChosenButton(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    report::Document doc;
    // The document is copied out before the preview is rejected, so the checks below read it after
    // the dialog is gone.
    dialogs.expect(QStringLiteral("report::PreviewDialog"), [&doc](QDialog *d) {
        doc = static_cast<report::PreviewDialog *>(d)->document();
        return int(QDialog::Rejected);
    });
    windows().FMenu->runAction(23);
    VERIFY_SCRIPTS(w.strictPrompts(), dialogs);
    QVERIFY(!doc.isEmpty());
    const report::Page &p = doc.pages.first();
    QCOMPARE(p.orientation, QPageLayout::Landscape);
    QCOMPARE(p.find(QStringLiteral("title"))->text, QStringLiteral("EWIDENCJA TYTUŁÓW WYKONAWCZYCH"));
    QCOMPARE(p.find(QStringLiteral("t_nazwa"))->text, QStringLiteral("Gmina Łask"));
    // Every caption of the creditor's box on one line, whole.
    for (const report::Item *i : p.findAll(QStringLiteral("caption")))
        QVERIFY2(i->lines == QStringList{i->text}, qPrintable(i->lines.join(QLatin1Char('|'))));
    QVERIFY(p.findText(QStringLiteral("Identyfikator REGON")));
    QVERIFY(p.findText(QStringLiteral("Nr teczki wierzyciela")));
    QStringList listed;
    for (const report::Item *i : p.findAll(QStringLiteral("05_numerS")))
        listed << i->text;
    QCOMPARE(listed, numbers);
    // The printed count equals the number of titles listed.
    QCOMPARE(p.find(QStringLiteral("count"))->text, QString::number(numbers.size()));
    // The total in the currency format (Polish groups from five digits up).
    QCOMPARE(p.find(QStringLiteral("total"))->text, total);
    // The remaining checks hold only for every office with no cancelled titles.
    if (oneOffice || withCancelled)
        return;
    QCOMPARE(p.find(QStringLiteral("authority"))->text, QStringLiteral("Organ egzekucyjny: Naczelnik"));
    QStringList rows;
    for (const report::Item *i : p.findAll(QStringLiteral("row1")))
        rows << i->text;
    // Each row joins R31_rodzaj with R32_okresS when set ("2023"). Otherwise it uses R32_okres as
    // a date ("1.03.2024"), or adds nothing.
    QCOMPARE(rows, (QStringList{"FV/2, 2023", "FV/1, 1.03.2024", "FV/3"}));
    // The register is back as it was: every title, in its order.
    QCOMPARE(DM->Ttytn->recordCount(), 4);
    QVERIFY(!DM->Ttytn->isFiltered());
    // When ORDAX_REGISTER_PDF names a file, the document is also written there as PDF, and a
    // failed write fails the test.
    if (const QByteArray out = qgetenv("ORDAX_REGISTER_PDF"); !out.isEmpty())
        QVERIFY(report::writePdf(doc, QString::fromLocal8Bit(out)));
}

QTEST_MAIN(TestTitlePrintWindow)
#include "tst_title_print_window.moc"
