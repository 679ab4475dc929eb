/*
 * Drives the Dochody program through its own menus, as a clerk would, and checks what ends up in
 * the database, on screen and in the saved files. Session seeds the parameter rows and posted
 * documents, and start() opens the main window. Each test then follows the same order: register
 * the dialogs with DialogScript and the messages with ScriptedPrompter, trigger a menu action, and
 * check with VERIFY_SCRIPTS that the scripts matched. The tests cover three things: refusals when
 * a paragraph's budget classification is typed, checks on plan rows, and the Rb-27S report
 * computed for March, saved as PDF and exported to XLSX.
 */
#include "bookkeeping/budget/budget_windows.h"
#include "bookkeeping/dictionaries/dictionary_windows.h"
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/frame/startup.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "program_session.h"
#include "scripted.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace bookkeeping;
using testing::DialogScript;
using testing::ScriptedPrompter;

namespace {

// Turns a UTF-8 literal into a QString, so that Polish messages and menu titles keep their
// diacritics.
QString u(const char *t) { return QString::fromUtf8(t); }
// Qt's Polish group separator is a non-breaking space; expectations mark it '_'.
QString pl(const char *t) { return QString::fromUtf8(t).replace(u'_', QChar(0x00A0)); }

struct Session : testing::ProgramSession<Dochody> {
    Session()
    {
        // Year 2026 is the book's year, which a plan row typed without a year takes, and which the
        // report opens with.
        sql("UPDATE dparam SET rok = 2026, id_ddkn = 100, checkauth = 'N'");
        // The PDF check later looks for this office name in the report header.
        sql("UPDATE param SET f_nazwa1 = 'Urząd Gminy Łęka', f_miasto = '98-100 Łęka', f_ulica = 'Polna 1'");
    }
    QVariant value(const char *select) const { return read(QString::fromUtf8(select)); }
    TFMenu *w() const { return app->mainWindow(); }
    // The script is registered before startUp so that the About dialog shown at start is answered
    // with OK. done() then reports whether that dialog appeared.
    bool start()
    {
        DialogScript d;
        d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
        if (!app->startUp())
            return false;
        // Pins the date to 15 June 2026, so the report window opens on year 2026 and month 6.
        w()->today = [] { return QDate(2026, 6, 15); };
        w()->show();
        w()->onActivate();
        return d.done();
    }
    // A posted document of paragraph `paragraph`.
    void document(int id, const char *kind, int paragraph, const char *iden, double amount, const char *booked,
                  const char *due)
    {
        // Kind "N" puts the amount on the wn side and any other kind puts it on the ma side. For
        // example, document(2, "Z", …, 500.25, …) stores wn 0 and ma 500.25.
        const bool receivable = QByteArray(kind) == "N";
        // The booked date fills both ddatadok and ddatadow. The due date goes to ddataplatnosci,
        // which the report uses to tell receivables due after the period.
        sql(QStringLiteral("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                           " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama,"
                           " zatwierdzony, storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow, dtresc)"
                           " VALUES (:id, 'FV', :id, 2026, :i, :k, 221, 720, 0, :p, 0, 0, 0, 0, :wn, :ma, :wn, :ma,"
                           " 'K', '', '', 0, :d, :due, :d, '')"),
            {{QStringLiteral("id"), id}, {QStringLiteral("i"), QString::fromLatin1(iden)},
             {QStringLiteral("k"), QString::fromLatin1(kind)}, {QStringLiteral("p"), paragraph},
             {QStringLiteral("wn"), receivable ? amount : 0.0}, {QStringLiteral("ma"), receivable ? 0.0 : amount},
             {QStringLiteral("d"), QDate::fromString(QString::fromLatin1(booked), Qt::ISODate)},
             {QStringLiteral("due"), QDate::fromString(QString::fromLatin1(due), Qt::ISODate)}});
    }
};

// Types into the cell of the last row of a dictionary's grid, as a clerk does.
void typeCell(widgets::DBGrid *grid, int column, const QString &text)
{
    // Works on the last row, where the clerk has just inserted. If no editor opens, QVERIFY
    // returns from this helper and fails the test.
    const QModelIndex index = grid->model()->index(grid->model()->rowCount() - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    QWidget *editor = grid->indexWidget(index);
    QVERIFY(editor);
    // Ctrl+A selects any text already in the editor, so the typed text replaces it when a cell is
    // typed again.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
}

// Joins each row's cells with '|' and gives empty items an empty string. For example, the total
// row reads "Razem|||…".
QStringList rowsOf(const QTableWidget *grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString pdfText(const QString &pdf)
{
    QProcess tool;
    // Runs pdftotext in -layout mode with "-" as the output file, so the text arrives on standard
    // output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Returns an empty string if the tool has not finished within 20 seconds.
    return tool.waitForFinished(20000) ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
}

} // namespace

class TestDochodyBudget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ORDAX_REQUIRE_ENGINE(testing::engineUnderTest()); }
    void classificationTypedInParagraphs();
    void planTypedWithItsChecks();
    void reportFromTheMenuToPdfAndXlsx();
};

// A wrong rozdział and a classification another paragraph has are refused
// with the window kept open; the right one is stored.
void TestDochodyBudget::classificationTypedInParagraphs()
{
    Session s;
    // Paragraph 13 already holds 756 75615 0310, so typing the same classification must collide
    // with it.
    s.sql("INSERT INTO depar (numer, paragraf, kl_dzial, kl_rozdzial, kl_paragraf) VALUES "
          "(13, 'Podatek od nieruchomości', '756', '75615', '0310')");
    QVERIFY(s.start());
    ScriptedPrompter p;
    // The errors are expected in this order: first the four-digit rozdział, then the duplicate
    // classification.
    p.expectError(u("Rozdział klasyfikacji budżetowej to pięć cyfr zaczynających się od numeru działu (np. 75615)."));
    p.expectError(u("Klasyfikację 756 75615 0310 ma już paragraf numer 13."));
    QList<bool> keptOpen;
    DialogScript d;
    d.expect(QStringLiteral("TFEpar"), [&keptOpen](QDialog *dlg) {
        auto *w = static_cast<TFEwidencja *>(dlg);
        QTest::mouseClick(w->navigator()->button(widgets::DBNavigator::Insert), Qt::LeftButton);
        typeCell(w->grid(), 0, QStringLiteral("12"));
        typeCell(w->grid(), 1, QStringLiteral("Podatek rolny"));
        typeCell(w->grid(), 2, QStringLiteral("756"));
        // "7561" has only four digits, so the first OK is refused.
        typeCell(w->grid(), 3, QStringLiteral("7561"));
        typeCell(w->grid(), 4, QStringLiteral("0310"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // Records whether the window is still shown after each refused OK. Both entries must be
        // true.
        keptOpen << dlg->isVisible();
        // With 75615 the rozdział is valid, but the whole classification now equals paragraph
        // 13's, so the second OK is refused too.
        typeCell(w->grid(), 3, QStringLiteral("75615"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        keptOpen << dlg->isVisible();
        // "0320" makes the classification unique, so this OK is accepted and closes the window.
        typeCell(w->grid(), 4, QStringLiteral("0320"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Ewidencje"), QStringLiteral("Paragrafy"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(keptOpen, (QList<bool>{true, true}));
    QCOMPARE(s.value("SELECT kl_dzial || ' ' || kl_rozdzial || ' ' || kl_paragraf FROM depar WHERE numer = 12").toString(),
             QStringLiteral("756 75615 0320"));
}

// A row without its year takes the book's; a negative plan is refused.
void TestDochodyBudget::planTypedWithItsChecks()
{
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectError(u("Kwota planu nie może być ujemna."));
    DialogScript d;
    d.expect(QStringLiteral("TFPlan"), [](QDialog *dlg) {
        auto *w = static_cast<TFPlan *>(dlg);
        QTest::mouseClick(w->navigator()->button(widgets::DBNavigator::Insert), Qt::LeftButton);
        // Column 0, the year, is left untyped, so the row must take the book's year 2026.
        typeCell(w->grid(), 1, QStringLiteral("756"));
        typeCell(w->grid(), 2, QStringLiteral("75615"));
        typeCell(w->grid(), 3, QStringLiteral("0310"));
        typeCell(w->grid(), 4, QStringLiteral("-5"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // Typed the Polish way, with a space between thousands and a decimal comma; it is stored
        // as 12345.67.
        typeCell(w->grid(), 4, u("12 345,67"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Raporty"), u("Plan dochodów"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.value("SELECT rok FROM dplan").toInt(), 2026);
    QCOMPARE(text::Currency::fromVariant(s.value("SELECT plan FROM dplan")).toPlainString(), QStringLiteral("12345.67"));
}

// The clerk opens the report, types March, reads the lines and the check,
// saves the preview as PDF and exports the lines to XLSX.
void TestDochodyBudget::reportFromTheMenuToPdfAndXlsx()
{
    Session s;
    s.sql("INSERT INTO depar (numer, paragraf, kl_dzial, kl_rozdzial, kl_paragraf) VALUES "
          "(10, 'Podatek od nieruchomości', '756', '75615', '0310'), (20, 'Dzierżawa', '700', '70005', '0750')");
    s.sql("INSERT INTO dplan (rok, kl_dzial, kl_rozdzial, kl_paragraf, plan) VALUES "
          "(2026, '756', '75615', '0310', 10000), (2026, '700', '70005', '0750', 5000)");
    // Paragraph 10 gets a receivable of 1500 in February and income of 500.25 in March, leaving
    // 1500 − 500.25 = 999.75.
    s.document(1, "N", 10, "A", 1500, "2026-02-01", "2026-02-15");
    s.document(2, "Z", 10, "A", 500.25, "2026-03-02", "2026-03-02");
    // This 800 is booked in March but due in April. It therefore shows as 0,00 receivables yet
    // 800,00 remaining, and that line is flagged.
    s.document(3, "N", 20, "B", 800, "2026-03-10", "2026-04-10"); // due after March
    // Booked in April, after March, so the 99 appears in no total.
    s.document(4, "Z", 10, "A", 99, "2026-04-02", "2026-04-02");  // after March
    QVERIFY(s.start());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("rb27s.pdf")), xlsx = out.filePath(QStringLiteral("rb27s.xlsx"));
    report::PrintSeams &seams = report::printSeams();
    const auto keptSave = seams.saveFileDialog;
    // Answers the preview's save dialog with the temporary PDF path. The original is restored
    // right after the menu action, before any check can return from the test.
    seams.saveFileDialog = [pdf](QWidget *, const QString &) { return pdf; };

    ScriptedPrompter p;
    // The confirmation shows the path with native separators.
    p.expectInfo(u("Zapisano plik %1.").arg(QDir::toNativeSeparators(xlsx)));
    QStringList opened, typed, checks;
    DialogScript d;
    d.expect(QStringLiteral("TFRb27s"), [&](QDialog *dlg) {
        auto *w = static_cast<TFRb27s *>(dlg);
        // Records the year and month the window opens with, before March is typed.
        opened << QString::number(w->yearField()->value()) << QString::number(w->monthField()->value());
        testing::type(w->monthField()->findChild<QLineEdit *>(), QStringLiteral("3"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Wylicz")), Qt::LeftButton);
        typed = rowsOf(w->grid());
        for (int i = 0; i < w->checks()->count(); ++i)
            checks << w->checks()->item(i)->text();
        // Podglad opens the preview handled by the second script; Eksport then opens the export
        // dialog handled by the third.
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Podglad")), Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Eksport")), Qt::LeftButton);
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    d.expect(QStringLiteral("report::PreviewDialog"), [](QDialog *dlg) {
        QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("savePdf")), Qt::LeftButton);
        // The preview is closed after its PDF is saved.
        dlg->reject();
        return int(QDialog::Rejected);
    });
    d.expect(QStringLiteral("Eksport"), [xlsx](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("fileNameEdit"), xlsx);
        return DialogScript::clickButton(dlg, QStringLiteral("Zapisz"));
    });
    s.w()->menuAction(QStringLiteral("Raporty"), u("Sprawozdanie z wykonania planu dochodów (Rb-27S)"))->trigger();
    seams.saveFileDialog = keptSave;
    VERIFY_SCRIPTS(p, d);

    QCOMPARE(opened, (QStringList{"2026", "6"}));
    // Each line lists, in order, plan, then 0,00 or the posted receivables, then income, then the
    // remaining amounts. The total row adds the two sections: 999.75 + 800 = 1799.75 remaining,
    // and 10000 + 5000 = 15000 planned.
    QCOMPARE(typed, (QStringList{
                        pl("700|||Dział 700|5_000,00|0,00|0,00|800,00|0,00|0,00|"),
                        pl("700|70005||Rozdział 70005|5_000,00|0,00|0,00|800,00|0,00|0,00|"),
                        pl("700|70005|0750|paragraf nr 20: Dzierżawa|5_000,00|0,00|0,00|800,00|0,00|0,00|do sprawdzenia"),
                        pl("756|||Dział 756|10_000,00|1_500,00|500,25|999,75|999,75|0,00|"),
                        pl("756|75615||Rozdział 75615|10_000,00|1_500,00|500,25|999,75|999,75|0,00|"),
                        pl("756|75615|0310|paragraf nr 10: Podatek od nieruchomości|10_000,00|1_500,00|500,25|999,75|"
                           "999,75|0,00|"),
                        pl("Razem||||15_000,00|1_500,00|500,25|1_799,75|999,75|0,00|"),
                    }));
    // The single check explains the 700 line: 0,00 received against 800,00 remaining, all of it
    // due after the period.
    QCOMPARE(checks, QStringList{pl("700 70005 0750: Należności − Dochody wykonane = 0,00 zł, a Należności pozostałe "
                                    "do zapłaty − Nadpłaty = 800,00 zł (należności z terminem płatności po końcu "
                                    "okresu: 800,00 zł).")});

    QVERIFY(QFile::exists(pdf));
    // The PDF's existence is already checked; only the text checks need pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(u("Sprawozdanie z wykonania planu dochodów budżetowych")), qPrintable(text));
    QVERIFY2(text.contains(u("za okres od początku roku do dnia 31.03.2026 r.")), qPrintable(text));
    QVERIFY2(text.contains(u("Urząd Gminy Łęka")), qPrintable(text));
    QVERIFY2(text.contains(u("Należności pozostałe do zapłaty")), qPrintable(text));
    // The lines, column after column as the form has them.
    auto line = [&text](const QStringList &cells) {
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (l.simplified().split(QLatin1Char(' ')).join(QLatin1Char(' ')) == cells.join(QLatin1Char(' ')))
                return true;
        return false;
    };
    // Amounts are expected with a plain space between thousands, matching what simplified()
    // leaves.
    auto amount = [](const char *t) { return QString::fromUtf8(t).replace(u'_', QLatin1Char(' ')); };
    QVERIFY2(line({"756", "75615", "0310", amount("10_000,00"), amount("1_500,00"), "500,25", "999,75", "999,75",
                   "0,00"}),
             qPrintable(text));
    // The "*" marks the 700 line flagged in the grid, with the footnote checked below.
    QVERIFY2(line({"700", "70005", "0750", "*", amount("5_000,00"), "0,00", "0,00", "800,00", "0,00", "0,00"}),
             qPrintable(text));
    QVERIFY2(line({"Razem", amount("15_000,00"), amount("1_500,00"), "500,25", amount("1_799,75"), "999,75", "0,00"}),
             qPrintable(text));
    QVERIFY2(text.contains(u("* Linie do sprawdzenia")), qPrintable(text));

    // The amounts are numbers in the workbook, the codes text.
    QProcess unzip;
    // unzip -p writes the first worksheet's XML to standard output without extracting files.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(20000));
    const QByteArray sheet = unzip.readAllStandardOutput();
    // Numeric cells hold dot-decimal values such as 500.25 and the 1799.75 total, not the
    // Polish-formatted text the grid shows.
    QVERIFY2(sheet.contains("<v>10000</v>") && sheet.contains("<v>500.25</v>") && sheet.contains("<v>1799.75</v>"),
             sheet.constData());
}

QTEST_MAIN(TestDochodyBudget)
#include "tst_dochody_budget.moc"
