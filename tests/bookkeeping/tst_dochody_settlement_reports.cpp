/*
 * Qt Test suite that drives the dochody bookkeeping program through its main window, with every
 * dialog and message box scripted. Each test builds a Session, which seeds parameters, accounts,
 * symbols and contractors. It adds documents with document(), then calls start() with a pinned day
 * and clicks a toolbar button or menu action. DialogScript handlers operate each dialog as it
 * opens, and ScriptedPrompter answers prompts in the order they were registered. Outcomes are
 * checked by reading tables through row(), by capturing report previews through Previewed, or by
 * inspecting grids and open tables. Seeding must happen before start(), and expectations must be
 * registered before the click that opens the dialog.
 */
#include "bookkeeping/frame/book_commands.h"
#include "dunning/frame/windows.h"
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/dictionaries/dictionary_windows.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/frame/option_windows.h"
#include "bookkeeping/reports/report_windows.h"
#include "bookkeeping/settlement/settlement_window.h"
#include "bookkeeping/frame/startup.h"
#include "bookkeeping/year_end/year_close_window.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/startup.h"
#include "dunning/reminders/reminder_creation.h"
#include "platform/launcher/launcher.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "program_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace bookkeeping;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

namespace {

// Converts a UTF-8 literal, so expectations and SQL can carry Polish letters unchanged.
QString u(const char *t) { return QString::fromUtf8(t); }
// Qt's Polish group separator is a non-breaking space; expectations mark it '_'.
QString pl(const char *t) { return QString::fromUtf8(t).replace(u'_', QChar(0x00A0)); }

// dochody started on a book of 2026 with three contractors; every program
// it starts is recorded instead.
struct Session : testing::ProgramSession<Dochody> {
    // Every test starts from the same seed: book year 2026, counters at 100 and 500, three
    // accounts, three symbols, and contractors numbered 0, 5, 6 and 7.
    Session()
    {
        // potw_salda reappears verbatim as the "text" item of the balance confirmation. id_ddkn
        // 100 is what deletionOfAllData expects the counter to read after deleting.
        sql("UPDATE dparam SET rok = 2026, id_ddkn = 100, checkauth = 'N', potw_salda = 'Prosimy o potwierdzenie salda.'");
        // The firm name and NIP show up in report headers ("body1", "body5"). id_sfkrn 500 is the
        // first id the settlement export hands out, giving rows 500 and 501 and leaving 502.
        sql("UPDATE param SET id_sfkrn = 500, f_nazwa1 = 'Starostwo Powiatowe', f_miasto = '98-100 Łask',"
            " f_ulica = 'Polna 1', f_nip = '831-000-00-00'");
        // document() books receivables as 221 against 720 and payments as 133 against 221, so
        // these rows must exist for the account numbers it writes.
        sql("INSERT INTO dekonto (numer, konto) VALUES (221, 'Należności'), (133, 'Rachunek'), (720, 'Przychody')");
        // BO is the symbol the year close uses for the opening-balance document;
        // yearCheckClosesTheYear expects BO number 1.
        sql("INSERT INTO desymbol (symbol, opis, numer) VALUES ('FV', 'Faktura', 12), ('WB', 'Wyciąg', 1),"
            " ('BO', 'Bilans otwarcia', 1)");
        // The numer column, not id_ek, is what document() stores in kkontrahent. The default `who`
        // of 5 is the second row; 6 and 7 are used by the tests that need more contractors.
        sql("INSERT INTO ek (id_ek, numer, nazwa, nazwa2, miasto, miasto_kod, adres, nr_domu, nip) VALUES"
            " (1, 0, 'Brak kontrahenta', '', '', '', '', '', ''),"
            " (2, 5, 'Łucja Śliwińska', 'Usługi', 'Łódź', '90-100', 'Żytnia', '7', '725-000-00-01'),"
            " (3, 6, 'Zakład Wodociągów', '', 'Łask', '98-100', 'Polna', '2', ''),"
            " (4, 7, 'Jan Nowak', '', 'Sieradz', '98-200', 'Długa', '3', '')");
    }
    // Runs a statement on the dochody database and flattens the result: columns joined by '|',
    // rows by newline, an empty result as an empty string. Null or empty columns show as nothing
    // between separators, as in "100|".
    QString row(const QString &statement)
    {
        store::Query q(dm()->DBdochody());
        q.setSql(statement);
        q.open();
        QStringList out;
        // Walks the query with first()/next(); recNo() is 1-based, hence the -1 when reading
        // values by row index.
        for (bool more = q.first(); more; more = q.next()) {
            QStringList cols;
            for (int c = 0; c < q.columnNames().size(); ++c)
                cols << q.valueAt(q.recNo() - 1, c).toString();
            out << cols.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
    // Overload so tests can pass UTF-8 literals with Polish letters directly.
    QString row(const char *statement) { return row(QString::fromUtf8(statement)); }
    // A posted (or entered) document of contractor `who`.
    void document(int id, const char *symbol, int number, const char *kind, const char *iden, double amount,
                  int who = 5, bool posted = true, const char *recorded = "2026-03-02")
    {
        // Only kind "N" is a receivable; any other kind (the tests use "Z") is booked as a
        // payment.
        const bool receivable = QByteArray(kind) == "N";
        // Each arg() call fills every copy of the lowest remaining marker, so %9 and %10 land in
        // both the dkwota and kwota columns. For example, document(1, "FV", 1, "N", "A", 100)
        // gives kwn 221, kma 720, dkwotawn 100, dkwotama 0, kwota 100 and zatwierdzony 'K'. The
        // due date is always 2026-03-16, and storno and rozliczony start empty.
        sql(QStringLiteral("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                           " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama,"
                           " zatwierdzony, storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow, dtresc)"
                           " VALUES (%1, '%2', %3, 2026, '%4', '%5', %6, %7, 0, 0, 0, 0, 0, %8, %9, %10, %9, %10, '%11',"
                           " '', '', %12, '2026-03-02', '2026-03-16', '%13', 'Dzierżawa gruntu')")
                .arg(id)
                .arg(QString::fromUtf8(symbol))
                .arg(number)
                .arg(QString::fromUtf8(iden))
                .arg(QLatin1String(kind))
                .arg(receivable ? 221 : 133)
                .arg(receivable ? 720 : 221)
                .arg(who)
                .arg(receivable ? amount : 0.0)
                .arg(receivable ? 0.0 : amount)
                .arg(posted ? QStringLiteral("K") : QString())
                .arg(amount)
                .arg(QLatin1String(recorded)));
    }
    TFMenu *w() const { return app->mainWindow(); }
    TDM *dm() const { return app->dataModule(); }
    // Looked up by type among the main window's children; findChild yields null when none is
    // there.
    BookCommands *commands() const { return w()->findChild<BookCommands *>(); }
    // Started and past the first activation, today pinned.
    bool start(const QDate &today = QDate(2026, 6, 15), std::function<void(DialogScript &)> more = {})
    {
        // TFAbout is expected first; `more` appends later expectations such as TFRok, so they are
        // matched only after the about box.
        DialogScript d;
        d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
        if (more)
            more(d);
        if (!app->startUp())
            return false;
        // Pinned after startUp() and before onActivate(), so activation and all later work see
        // this day. For example, the opening-balance document in yearCheckClosesTheYear is dated
        // 2026-01-12.
        w()->today = [today] { return today; };
        w()->show();
        w()->onActivate();
        // True only if startup succeeded and every scripted dialog appeared and was handled.
        return d.done();
    }
};

// What a preview showed, read from its pages.
struct Previewed {
    // The last document shown; one Previewed captures one preview, so tests register one per
    // expected preview, in order.
    report::Document doc;
    // The handler captures `this`, so the Previewed must outlive the script run. It copies the
    // preview's document, screenshots the dialog and accepts it.
    DialogScript::Handler handler()
    {
        return [this](QDialog *d) {
            doc = static_cast<report::PreviewDialog *>(d)->document();
            testing::shot(d, doc.title);
            // The pages themselves, for a person to look at.
            const QByteArray dir = qgetenv("ORDAX_SHOT_DIR");
            // Written only when ORDAX_SHOT_DIR is set, into a file named after the document title.
            if (!dir.isEmpty())
                report::writePdf(doc, QString::fromLocal8Bit(dir) + QLatin1Char('/') + doc.title + QStringLiteral(".pdf"));
            return int(QDialog::Accepted);
        };
    }
    // Item texts of all pages, page by page, for membership checks that do not depend on item
    // names.
    QStringList texts() const
    {
        QStringList out;
        for (const report::Page &p : doc.pages)
            out << p.texts();
        return out;
    }
    // Returns the first item with that name on any page, or "(none)" so a missing item fails
    // QCOMPARE with a readable value.
    QString text(const QString &name) const
    {
        for (const report::Page &p : doc.pages)
            if (const report::Item *i = p.find(name))
                return i->text;
        return QStringLiteral("(none)");
    }
};

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
// Matches the first push button whose text, passed through testing::plain, equals `text`; returns
// null if none matches.
QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (testing::plain(b->text()) == text)
            return b;
    return nullptr;
}

} // namespace

class TestDochodySettlementReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polish locale makes amounts print like "1 234,50" (non-breaking group space, decimal comma)
    // and dates like "1.03.2026", as the expectations assume.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void settlementExportSeenByRivovo();
    void exportNeedsFullRebuild();
    void failedExportLeavesUnsettledEntries();
    void yearCheckClosesTheYear();
    void yearCloseAbandoned();
    void deletionOfAllData();
    void documentsReport();
    void accountReport();
    void unsettledReport();
    void contractorTotals();
    void confirmationsPrintedForEveryone();
    void confirmationsForABadDayPrintNothing_data();
    void confirmationsForABadDayPrintNothing();
    void interestOfOpenDocuments_data();
    void interestOfOpenDocuments();
    void searchBySymbol();
    void printCurrentDocument();
    void symbolInUseStays();
};

// Settles with the export on, then starts rivovo on the same data to confirm the exported
// receivables can be turned into a reminder.
void TestDochodySettlementReports::settlementExportSeenByRivovo()
{
    Session s;
    s.document(1, "FV", 1, "N", "FV/1/2026", 100);
    s.document(2, "WB", 1, "Z", "FV/1/2026", 40);
    s.document(3, "FV", 2, "N", "FV/2/2026", 30);
    s.document(4, "FV", 3, "N", "FV/3/2026", 50);
    s.document(5, "WB", 2, "Z", "FV/3/2026", 50);
    // A pre-existing export row; afterwards sfkrn holds only rows 500 and 501, so the export
    // replaces earlier rows rather than appending.
    s.sql("INSERT INTO sfkrn (id_fkrn, nalzap, ident_, kwotaw, id_kop) VALUES (9, 78, 'RIVLO/1', 12, 5)");
    QVERIFY(s.start());
    {
        ScriptedPrompter prompts;
        prompts.expectInfo(u("Zakończono pomyślnie"));
        DialogScript dialogs;
        // Captured inside the handler because the bars are gone once the dialog closes.
        bool barsAtTheEnd = false;
        dialogs.expect(QStringLiteral("TFRozrachunki"), [&barsAtTheEnd](QDialog *d) {
            auto *w = static_cast<TFRozrachunki *>(d);
            // Mode 1 is required for the export; without it the export is refused (see
            // exportNeedsFullRebuild).
            click(w->modeButton(1));
            click(w->exportBox());
            click(w->startButton());
            // Both bars at maximum right after the click means startButton() runs the whole
            // settlement and export before returning.
            barsAtTheEnd = w->settlementBar()->value() == w->settlementBar()->maximum()
                           && w->exportBar()->value() == w->exportBar()->maximum();
            testing::shot(d, QStringLiteral("TFRozrachunki"));
            return DialogScript::clickButton(d, QStringLiteral("OK"));
        });
        click(s.w()->toolButton(QStringLiteral("Rozrach.")));
        VERIFY_SCRIPTS(prompts, dialogs);
        QVERIFY(barsAtTheEnd);
    }
    // Traced: FV/1 100 less payment 40 leaves 60 marked C, and its payment drops to 0 marked R.
    // FV/2 has no payment and stays 30 unmarked. FV/3 50 against payment 50 settles both to 0, R.
    QCOMPARE(s.row("SELECT diden, kwota, rozliczony FROM ddkn ORDER BY id_ddkn"),
             u("FV/1/2026|60|C\nFV/1/2026|0|R\nFV/2/2026|30|\nFV/3/2026|0|R\nFV/3/2026|0|R"));
    // Only still-open receivables are exported, numbered from param's 500: FV/1 with 60 and FV/2
    // with 30, each with its symbol and number.
    QCOMPARE(s.row("SELECT id_fkrn, ident_, kwotaw, symdow, numdow FROM sfkrn ORDER BY id_fkrn"),
             u("500|FV/1/2026|60|FV|1\n501|FV/2/2026|30|FV|2"));
    // The counter ends one past the last exported id.
    QCOMPARE(s.row("SELECT id_sfkrn FROM param"), u("502"));
    // The grid shows the settled book.
    s.dm()->Tddkn->first();
    // The open Tddkn table already reflects the settlement without reopening.
    QCOMPARE(s.dm()->Tddkn->text(QStringLiteral("Rozliczony")), QStringLiteral("C"));
    // Ends the dochody program before rivovo starts on the data just written.
    s.app.reset();

    // rivovo offers the exported receivables for a reminder.
    ScriptedPrompter strictPrompts;
    // Empty scripts: any prompt or dialog during the rivovo part fails the check after the block.
    DialogScript strictDialogs;
    {
        dunning::Rivovo rivovo;
        QVERIFY(rivovo.startUp());
        using dunning::DM;
        using dunning::windows;
        // Reopened after locating contractor 5, so Tsfkrn1 lists that contractor's exported rows,
        // which is two here.
        DM->Tsfkrn1->close();
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        DM->Tsfkrn1->open();
        QCOMPARE(DM->Tsfkrn1->recordCount(), 2);
        DM->Tsfkrn1->locate(QStringLiteral("IDENT_"), QStringLiteral("FV/1/2026"));
        // recNo() is 1-based; grid rows are 0-based.
        const int row = DM->Tsfkrn1->recNo() - 1;
        auto *grid = windows().FCupom->receivables();
        grid->selectionModel()->select(grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        windows().FCupom->dateEdit()->setValue(QDate(2026, 6, 15));
        QVERIFY(windows().FCupom->createReminder());
        DM->Tupp->first();
        QCOMPARE(DM->Tupp->text(QStringLiteral("Faktura")), QStringLiteral("FV/1/2026"));
        QCOMPARE(DM->Tupp->number(QStringLiteral("Kwota")), 60.0);
        // The day after the 2026-03-16 due date that document() writes.
        QCOMPARE(DM->Tupp->date(QStringLiteral("Odsetki_od")), QDate(2026, 3, 17));
    }
    VERIFY_SCRIPTS(strictPrompts, strictDialogs);
}

// Export requested without mode 1: the info prompt refuses it and nothing is settled, so both
// documents keep kwota 100 and an empty mark.
void TestDochodySettlementReports::exportNeedsFullRebuild()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "WB", 1, "Z", "A", 100);
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectInfo(u("Eksport może być wykonany tylko przy włączonej opcji pełnej odbudowy rozrachunków"));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRozrachunki"), [](QDialog *d) {
        auto *w = static_cast<TFRozrachunki *>(d);
        click(w->exportBox());
        click(w->startButton());
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    // Opens the same TFRozrachunki dialog as the toolbar button.
    s.w()->run(Action::Settlements);
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(s.row("SELECT kwota, rozliczony FROM ddkn ORDER BY id_ddkn"), u("100|\n100|"));
}

// When one export insert fails, neither the rows already exported nor the counter advance remain.
void TestDochodySettlementReports::failedExportLeavesUnsettledEntries()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "FV", 2, "N", "ZLY", 50);
    s.sql("INSERT INTO sfkrn (id_fkrn, nalzap, ident_, kwotaw, id_kop) VALUES (9, 78, 'RIVLO/1', 12, 5)");
    // The database refuses the second entry of the export.
    s.sql("CREATE TRIGGER refuse BEFORE INSERT ON sfkrn WHEN NEW.ident_ = 'ZLY' BEGIN SELECT RAISE(ABORT, 'odmowa'); END");
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectInfo(u("Wystąpił błąd podczas przeliczeń."));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRozrachunki"), [](QDialog *d) {
        auto *w = static_cast<TFRozrachunki *>(d);
        click(w->modeButton(1));
        click(w->exportBox());
        click(w->startButton());
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    s.w()->run(Action::Settlements);
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(s.row("SELECT id_fkrn, ident_ FROM sfkrn"), u("9|RIVLO/1"));
    // Still 500: the failed export did not move the counter.
    QCOMPARE(s.row("SELECT id_sfkrn FROM param"), u("500"));
}

// Book year 2025 with one partly open receivable (40 of 100) and a settled payment. Starting in
// January brings up TFRok, and closing the year carries the 40 into an opening balance for 2026.
void TestDochodySettlementReports::yearCheckClosesTheYear()
{
    Session s;
    s.sql("UPDATE dparam SET rok = 2025");
    s.document(1, "FV", 7, "N", "A", 100);
    // Affects every row, which at this point is only document 1.
    s.sql("UPDATE ddkn SET drok = 2025, kwota = 40, rozliczony = 'C'");
    s.document(2, "WB", 3, "Z", "A", 60);
    s.sql("UPDATE ddkn SET drok = 2025, kwota = 0, rozliczony = 'R' WHERE id_ddkn = 2");
    ScriptedPrompter prompts;
    // Answered in this order; the first question is answered No, so closing goes on.
    prompts.expectQuestion(u("Czy porzucić zamykanie roku ?"), Answer::No)
        .expectQuestion(u("Czy wykonano kopię bazy z bieżącego roku ?"), Answer::Yes)
        .expectQuestion(u("Czy wykonano rozrachunki ?"), Answer::Yes)
        .expectQuestion(u("Zamknąć rok i utworzyć bilans otwarcia ?"), Answer::Yes);
    QVERIFY(s.start(QDate(2026, 1, 12), [](DialogScript &d) {
        d.expect(QStringLiteral("TFRok"), [](QDialog *dlg) {
            auto *rok = static_cast<TFRok *>(dlg);
            // Guards that the dialog offers book year 2025 before closing it.
            if (rok->bookYearBox()->text() != QLatin1String("2025"))
                return int(QDialog::Rejected);
            click(rok->button(TFRok::CloseYear));
            // Returns whatever result the close button left on the dialog.
            return dlg->result();
        });
    }));
    QVERIFY2(prompts.done(), qPrintable(prompts.report()));
    // The only remaining document is the opening balance: symbol BO number 1, year 2026, debit 40,
    // unposted, dated on the pinned day.
    QCOMPARE(s.row("SELECT dsymbol, dnumer, drok, dkwotawn, zatwierdzony, ddatadow FROM ddkn"),
             u("BO|1|2026|40||2026-01-12"));
    // The archive table holds the settled entry of 2025.
    QCOMPARE(s.row("SELECT diden, drok, rozliczony FROM ddknzo"), u("A|2025|R"));
    QCOMPARE(s.row("SELECT rok FROM dparam"), u("2026"));
    QCOMPARE(s.w()->yearPanel()->text(), QStringLiteral("ROK: 2026"));
    QVERIFY(!s.commands()->yearCloseProgress()->isVisible());
}

// An unposted document raises a question first; after continuing, abandoning the close must leave
// the document and book year unchanged.
void TestDochodySettlementReports::yearCloseAbandoned()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100, 5, false);
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectQuestion(u("Istnieją nie zaksięgowane dokumenty. Kontynuować ?"), Answer::Yes)
        .expectQuestion(u("Czy porzucić zamykanie roku ?"), Answer::Yes);
    s.w()->menuAction(u("Księgowanie"), QStringLiteral("Bilans otwarcia"))->trigger();
    QVERIFY2(prompts.done(), qPrintable(prompts.report()));
    QCOMPARE(s.row("SELECT dsymbol, drok FROM ddkn"), u("FV|2026"));
    QCOMPARE(s.row("SELECT rok FROM dparam"), u("2026"));
}

// The deletion empties ddkn and moves the book year to the pinned day's year, 2026, while the
// archive row of 2024 survives.
void TestDochodySettlementReports::deletionOfAllData()
{
    Session s;
    s.sql("UPDATE dparam SET rok = 2025");
    s.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, diden, drok) VALUES (3, 'FV', 'STARY', 2024)");
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "FV", 2, "N", "B", 10, 5, false);
    ScriptedPrompter prompts;
    QVERIFY(s.start(QDate(2026, 1, 12), [](DialogScript &d) {
        // Continuing without changes keeps 2025 as the book year, which the next check confirms.
        d.expect(QStringLiteral("TFRok"), DialogScript::press(QStringLiteral("Kontynuacja pracy bez zmian")));
    }));
    QCOMPARE(s.w()->yearPanel()->text(), QStringLiteral("ROK: 2025"));
    prompts.expectQuestion(u("Istnieją nie zaksięgowane dokumenty. Kontynuować ?"), Answer::Yes)
        .expectQuestion(u("Czy porzucić usunięcie danych ?"), Answer::No)
        .expectQuestion(u("Czy wykonano kopię bazy ?"), Answer::Yes)
        .expectQuestion(u("Czy jesteś pewien ?"), Answer::Yes)
        .expectQuestion(u("Usunąć dane i ustawić rok księgowania na bieżący ?"), Answer::Yes);
    s.w()->menuAction(u("Narzędzia"), u("Usunięcie danych"))->trigger();
    QVERIFY2(prompts.done(), qPrintable(prompts.report()));
    QCOMPARE(s.dm()->Tddkn->recordCount(), 0);
    // 2026 comes from the pinned 2026-01-12; the counter still reads 100, since documents were
    // inserted with explicit ids.
    QCOMPARE(s.row("SELECT rok, id_ddkn FROM dparam"), u("2026|100"));
    QCOMPARE(s.row("SELECT diden FROM ddknzo"), u("STARY"));
}

// Searches the documents with date, posting and contractor filters, then previews the documents
// report and the settlement report.
void TestDochodySettlementReports::documentsReport()
{
    Session s;
    s.document(1, "FV", 1, "N", "FV/1/2026", 1234.5);
    s.document(2, "FV", 2, "N", "FV/2/2026", 20, 5, false);
    s.document(3, "WB", 1, "Z", "FV/1/2026", 200, 6, true, "2026-04-10");
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectInfo(QStringLiteral("Błąd obliczeń..."));
    Previewed documents, settlement;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRdow"), [&](QDialog *d) {
        auto *w = static_cast<TFRdow *>(d);
        testing::fill(d, QStringLiteral("Od daty dow."), QStringLiteral("1.03.2026"));
        testing::fill(d, QStringLiteral("Do daty dow."), QStringLiteral("31.03.2026"));
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        // One hit: FV/2 is unposted and WB was recorded in April, which implies the posted-only
        // box starts checked.
        if (w->result()->recordCount() != 1)
            return int(QDialog::Rejected);
        click(w->onlyPostedBox());
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        // With the box cleared, both March documents (FV/1 and unposted FV/2) match.
        if (w->result()->recordCount() != 2)
            return int(QDialog::Rejected);
        // A filter that is not a number keeps the last result.
        click(w->filter(QStringLiteral("Kontrahent"))->box);
        testing::type(w->filter(QStringLiteral("Kontrahent"))->edit, QStringLiteral("piąty"));
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        if (w->result()->recordCount() != 2)
            return int(QDialog::Rejected);
        click(w->filter(QStringLiteral("Kontrahent"))->box);
        click(buttonOf(d, QStringLiteral("Wszystkie daty dow.")));
        click(w->onlyPostedBox());
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        // All dates and posted only again: FV/1 and the April WB.
        if (w->result()->recordCount() != 2)
            return int(QDialog::Rejected);
        // "Ostatni" moves to the last of the two rows.
        click(d->findChild<QToolButton *>(u("Ostatni")));
        if (w->grid()->currentIndex().row() != 1)
            return int(QDialog::Rejected);
        testing::shot(d, QStringLiteral("TFRdow"));
        click(buttonOf(d, QStringLiteral("Raport-dowody")));
        click(buttonOf(d, QStringLiteral("Raport-rozliczenie")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    // Previews are matched in order: the documents report first, then the settlement report.
    dialogs.expect(QStringLiteral("report::PreviewDialog"), documents.handler());
    dialogs.expect(QStringLiteral("report::PreviewDialog"), settlement.handler());
    click(s.w()->toolButton(QStringLiteral("Rdow")));
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(documents.text(QStringLiteral("title")), QStringLiteral("RAPORT - dowody"));
    QCOMPARE(documents.text(QStringLiteral("body1")), QStringLiteral("Starostwo Powiatowe"));
    // Debit sum is FV/1 alone (1234.5); credit sum is the WB payment (200).
    QCOMPARE(documents.text(QStringLiteral("sumKwotawn")), pl("1_234,50"));
    QCOMPARE(documents.text(QStringLiteral("sumKwotama")), QStringLiteral("200,00"));
    QVERIFY(documents.texts().contains(QStringLiteral("Zakład Wodociągów")));
    QCOMPARE(documents.text(QStringLiteral("page")), QStringLiteral("Strona: 1"));
    QCOMPARE(settlement.text(QStringLiteral("title")), QStringLiteral("RAPORT - rozliczenie"));
    // 1234.50 + 200.00; both found documents are counted in kwota.
    QCOMPARE(settlement.text(QStringLiteral("sumKwota")), pl("1_434,50"));
    QVERIFY(settlement.texts().contains(QStringLiteral("Nie rozlicz")));
}

// The storno document 3 (999) is left out of the account balance, giving debit 200, credit 150,
// balance 50 for account 130.
void TestDochodySettlementReports::accountReport()
{
    Session s;
    s.sql("INSERT INTO dekonto (numer, konto) VALUES (130, 'Rachunek bieżący')");
    s.document(1, "FV", 1, "N", "A", 200);
    s.document(2, "WB", 1, "Z", "A", 150);
    s.document(3, "FV", 2, "N", "B", 999);
    s.sql("UPDATE ddkn SET kwn = 130 WHERE id_ddkn IN (1, 3)");
    s.sql("UPDATE ddkn SET kma = 130 WHERE id_ddkn = 2");
    s.sql("UPDATE ddkn SET storno = 'X' WHERE id_ddkn = 3");
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    // Raised by the first "Oblicz", pressed before an account number is filled in.
    prompts.expectInfo(QStringLiteral("Brak konta !"));
    Previewed shown;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRkonto"), [](QDialog *d) {
        click(buttonOf(d, QStringLiteral("Oblicz")));
        testing::fill(d, QStringLiteral("Numer konta"), QStringLiteral("130"));
        testing::fill(d, QStringLiteral("Od daty"), QStringLiteral("1.01.2026"));
        testing::fill(d, QStringLiteral("Do daty"), QStringLiteral("31.12.2026"));
        click(buttonOf(d, QStringLiteral("Oblicz")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    dialogs.expect(QStringLiteral("report::PreviewDialog"), shown.handler());
    click(s.w()->toolButton(QStringLiteral("Rkont")));
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(shown.text(QStringLiteral("title")), QStringLiteral("RAPORT - stan konta"));
    QCOMPARE(shown.text(QStringLiteral("account")), QStringLiteral("130"));
    QCOMPARE(shown.text(QStringLiteral("debit")), QStringLiteral("200,00"));
    QCOMPARE(shown.text(QStringLiteral("credit")), QStringLiteral("150,00"));
    QCOMPARE(shown.text(QStringLiteral("balance")), QStringLiteral("50,00"));
    QCOMPARE(shown.text(QStringLiteral("from")), QStringLiteral("1.01.2026"));
    QCOMPARE(shown.text(QStringLiteral("by")), QStringLiteral("Wyszukiwanie wg daty dowodu"));
}

// Contractor 5 has a settled receivable and a payment with 20 left open; contractor 6 has an open
// receivable of 80.
void TestDochodySettlementReports::unsettledReport()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.sql("UPDATE ddkn SET kwota = 0, rozliczony = 'R'");
    s.document(2, "WB", 1, "Z", "A", 120);
    s.sql("UPDATE ddkn SET kwota = 20, rozliczony = 'C' WHERE id_ddkn = 2");
    s.document(3, "FV", 2, "N", "B", 80, 6);
    QVERIFY(s.start());
    Previewed general, detailed;
    int rows = 0, documentsOfSecond = 0;
    QString openOfFirst;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRroz"), [&](QDialog *d) {
        auto *w = static_cast<TFRroz *>(d);
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        rows = w->result()->recordCount();
        // Contractor A: the payment left open, signed as in the reports.
        const QAbstractItemModel *docs = w->documentsGrid()->model();
        // The column is found by header text and read only when the grid holds exactly one
        // document.
        for (int c = 0; c < docs->columnCount(); ++c)
            if (docs->headerData(c, Qt::Horizontal).toString() == QLatin1String("Nie rozl.") && docs->rowCount() == 1)
                openOfFirst = docs->index(0, c).data().toString();
        // Selecting the second contractor row makes the documents grid show that contractor's
        // single document.
        w->contractorsGrid()->setCurrentIndex(w->contractorsGrid()->model()->index(1, 0));
        documentsOfSecond = w->documentsGrid()->model()->rowCount();
        testing::shot(d, QStringLiteral("TFRroz"));
        click(buttonOf(d, u("Raport ogólny")));
        click(buttonOf(d, u("Raport szczegółowy")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    dialogs.expect(QStringLiteral("report::PreviewDialog"), general.handler());
    dialogs.expect(QStringLiteral("report::PreviewDialog"), detailed.handler());
    click(s.w()->toolButton(QStringLiteral("Rroz")));
    // Only dialogs are scripted here; no prompt is expected.
    QVERIFY2(dialogs.done(), qPrintable(dialogs.report()));
    QCOMPARE(rows, 2);
    QCOMPARE(documentsOfSecond, 1);
    // The open payment is the contractor's credit: it lowers the sum owed.
    QCOMPARE(general.text(QStringLiteral("sumKR")), QStringLiteral("60,00"));
    QCOMPARE(general.text(QStringLiteral("KR")), QStringLiteral("-20,00"));
    QCOMPARE(openOfFirst, QStringLiteral("-20,00"));
    QCOMPARE(detailed.text(QStringLiteral("title")),
             u("RAPORT - zestawienie zapisów nie rozliczonych wg kontrahentów szczegółowo"));
    QVERIFY(detailed.texts().contains(QStringLiteral("B")));
    QVERIFY(detailed.texts().contains(QStringLiteral("80,00")));
}

// Contractor 5's 100 debit and 100 credit net to 0, while contractor 6 owes 1500. Kind 1 limits
// the report to non-zero balances.
void TestDochodySettlementReports::contractorTotals()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "WB", 1, "Z", "A", 100);
    s.document(3, "FV", 2, "N", "B", 1500, 6);
    QVERIFY(s.start());
    Previewed all, nonZero;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRrozdow"), [](QDialog *d) {
        click(buttonOf(d, QStringLiteral("Oblicz")));
        click(static_cast<TFRrozdow *>(d)->kindButton(1));
        click(buttonOf(d, QStringLiteral("Oblicz")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    dialogs.expect(QStringLiteral("report::PreviewDialog"), all.handler());
    dialogs.expect(QStringLiteral("report::PreviewDialog"), nonZero.handler());
    click(s.w()->toolButton(QStringLiteral("Rrozdow")));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.report()));
    QCOMPARE(all.text(QStringLiteral("title")), u("RAPORT - stan kont według kontrahentów"));
    QVERIFY(all.texts().contains(u("Łucja Śliwińska")));
    QCOMPARE(nonZero.text(QStringLiteral("title")), u("RAPORT - stan kont według kontrahentów salda <> 0"));
    QVERIFY(!nonZero.texts().contains(u("Łucja Śliwińska")));
    QCOMPARE(nonZero.text(QStringLiteral("saldo1")), pl("1_500,00"));
}

// Open amounts: contractor 5 owes 100; contractor 6 owes 30 and has a 10 payment open; contractor
// 7 is fully settled. Showing 7 gives the zero-balance info, showing 6 gives one preview, and
// printing all makes one job.
void TestDochodySettlementReports::confirmationsPrintedForEveryone()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "FV", 2, "N", "B", 80, 6);
    s.sql("UPDATE ddkn SET kwota = 30, rozliczony = 'C' WHERE id_ddkn = 2");
    s.document(3, "FV", 3, "N", "C", 50, 7);
    s.sql("UPDATE ddkn SET kwota = 0, rozliczony = 'R' WHERE id_ddkn = 3");
    s.document(4, "WB", 1, "Z", "D", 25, 6);
    s.sql("UPDATE ddkn SET kwota = 10, rozliczony = 'C' WHERE id_ddkn = 4");
    QVERIFY(s.start());
    // printSeams() is shared state; it is restored right after the click so a failing check below
    // cannot leave the replaced printer hooks in place.
    report::PrintSeams saved = report::printSeams();
    int pages = 0, jobs = 0;
    report::printSeams().defaultPrinter = [](QPrinter &) { return true; };
    // Counts jobs and their pages instead of printing.
    report::printSeams().send = [&](const report::Document &d, QPrinter &) {
        pages += int(d.pages.size());
        ++jobs;
        return true;
    };
    ScriptedPrompter prompts;
    prompts.expectInfo(QStringLiteral("Saldo 0"));
    Previewed one;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRpotw"), [](QDialog *d) {
        testing::fill(d, u("na dzień"), QStringLiteral("30.06.2026"));
        // Contractor 7 has balance 0, which brings up the "Saldo 0" info and no preview.
        testing::fill(d, QStringLiteral("Kontrahent"), QStringLiteral("7"));
        click(buttonOf(d, QStringLiteral("Pokaż kontrahenta")));
        testing::fill(d, QStringLiteral("Kontrahent"), QStringLiteral("6"));
        click(buttonOf(d, QStringLiteral("Pokaż kontrahenta")));
        click(buttonOf(d, QStringLiteral("Drukuj wszystkich")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    dialogs.expect(QStringLiteral("report::PreviewDialog"), one.handler());
    click(s.w()->toolButton(QStringLiteral("Rpotwierdzenie")));
    report::printSeams() = saved;
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(jobs, 1);
    // All contractors go into a single job of four pages.
    QCOMPARE(pages, 4);
    QCOMPARE(one.text(QStringLiteral("title")), u("POTWIERDZENIE SALDA NA DZIEŃ 30.06.2026"));
    QCOMPARE(one.text(QStringLiteral("ek1")), u("Zakład Wodociągów"));
    // The firm NIP seeded in param.
    QCOMPARE(one.text(QStringLiteral("body5")), QStringLiteral("831-000-00-00"));
    QCOMPARE(one.text(QStringLiteral("text")), QStringLiteral("Prosimy o potwierdzenie salda."));
    // 30,00 owed less 10,00 paid and not yet settled.
    QCOMPARE(one.text(QStringLiteral("sumKwota")), QStringLiteral("20,00"));
    QVERIFY(one.texts().contains(QStringLiteral("-10,00")));
    QVERIFY(one.texts().contains(QStringLiteral("podpis - potwierdzenie")));
}

// Symbol search: without a number the identifier is ignored and the first WB is found. With number
// 6 the match is exact, and number 7 finds nothing and leaves the record in place.
void TestDochodySettlementReports::searchBySymbol()
{
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "WB", 5, "Z", "B", 100);
    s.document(3, "WB", 6, "Z", "C", 100);
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectInfo(QStringLiteral("Nie znaleziono dokumentu."));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFSzukaj"), [&s](QDialog *d) {
        // Symbol and identifier without a number: by symbol only.
        testing::fill(d, QStringLiteral("Symbol"), QStringLiteral("WB"));
        testing::fill(d, QStringLiteral("Identyfikator"), QStringLiteral("C"));
        click(buttonOf(d, QStringLiteral("OK")));
        if (s.dm()->Tddkn->text(QStringLiteral("Diden")) != QLatin1String("B"))
            return int(QDialog::Rejected);
        testing::fill(d, QStringLiteral("Numer"), QStringLiteral("6"));
        click(buttonOf(d, QStringLiteral("OK")));
        if (s.dm()->Tddkn->text(QStringLiteral("Diden")) != QLatin1String("C"))
            return int(QDialog::Rejected);
        testing::fill(d, QStringLiteral("Numer"), QStringLiteral("7"));
        click(buttonOf(d, QStringLiteral("OK")));
        return DialogScript::clickButton(d, QStringLiteral("Anuluj"));
    });
    click(s.w()->findChild<QPushButton *>(QStringLiteral("Szukaj")));
    VERIFY_SCRIPTS(prompts, dialogs);
    // The failed search for number 7 left the current record on C.
    QCOMPARE(s.dm()->Tddkn->text(QStringLiteral("Diden")), QStringLiteral("C"));
}

// The "Drukuj" button previews the current, and here only, document.
void TestDochodySettlementReports::printCurrentDocument()
{
    Session s;
    s.document(1, "FV", 12, "N", "FV/12/2026", 150);
    QVERIFY(s.start());
    Previewed shown;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("report::PreviewDialog"), shown.handler());
    click(s.w()->toolButton(QStringLiteral("Drukuj")));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.report()));
    QCOMPARE(shown.text(QStringLiteral("number")), QStringLiteral("FV/12"));
    // kwn, kma, ktyp, kparagraf, kmiejscowosc, koddzial, kplacowka and kkontrahent of the
    // document, joined by '-': 221, 720, five zeros, then 5.
    QCOMPARE(shown.text(QStringLiteral("codes")), QStringLiteral("221-720-0-0-0-0-0-5"));
    QCOMPARE(shown.text(QStringLiteral("Dkwotawn")), QStringLiteral("150,00"));
    QCOMPARE(shown.text(QStringLiteral("Ddataplatnosci")), QStringLiteral("16.03.2026"));
}

// FV is used by a document, so its deletion is refused with an info. WB is unused and is deleted
// after confirming, leaving BO and FV.
void TestDochodySettlementReports::symbolInUseStays()
{
    Session s;
    s.document(1, "FV", 12, "N", "FV/12/2026", 150);
    QVERIFY(s.start());
    ScriptedPrompter prompts;
    prompts.expectInfo(u("Isnieje zapis wykorzystujący to pole."))
        .expectQuestion(u("Usunąć rekord ?"), Answer::Yes);
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFEsymbol"), [&s](QDialog *d) {
        store::Table *symbols = s.dm()->Tdesymbol;
        auto *nav = s.w()->dictionaries().symbols->navigator();
        symbols->locate(QStringLiteral("Symbol"), QStringLiteral("FV"));
        click(nav->button(widgets::DBNavigator::Delete));
        symbols->locate(QStringLiteral("Symbol"), QStringLiteral("WB"));
        click(nav->button(widgets::DBNavigator::Delete));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Ewidencje"), QStringLiteral("Symbole dokumentów"))->trigger();
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(s.row("SELECT symbol FROM desymbol ORDER BY symbol"), u("BO\nFV"));
}

void TestDochodySettlementReports::confirmationsForABadDayPrintNothing_data()
{
    // An empty date and an impossible one (June has 30 days) must both stop printing.
    QTest::addColumn<QString>("day");
    QTest::newRow("empty") << "";
    QTest::newRow("mistyped") << "31.06.2026";
}

void TestDochodySettlementReports::confirmationsForABadDayPrintNothing()
{
    QFETCH(QString, day);
    Session s;
    s.document(1, "FV", 1, "N", "A", 100);
    s.document(2, "FV", 2, "N", "B", 80, 6);
    QVERIFY(s.start());
    report::PrintSeams saved = report::printSeams();
    int jobs = 0;
    report::printSeams().defaultPrinter = [](QPrinter &) { return true; };
    report::printSeams().send = [&jobs](const report::Document &, QPrinter &) {
        ++jobs;
        return true;
    };
    ScriptedPrompter prompts;
    prompts.expectInfo(u("Błąd obliczeń...")); // once, not for every contractor
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRpotw"), [day](QDialog *d) {
        testing::fill(d, u("na dzień"), day);
        click(buttonOf(d, QStringLiteral("Drukuj wszystkich")));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    click(s.w()->toolButton(QStringLiteral("Rpotwierdzenie")));
    report::printSeams() = saved;
    VERIFY_SCRIPTS(prompts, dialogs);
    // No job is sent for either bad date.
    QCOMPARE(jobs, 0);
}

// Interest of an open document up to today, both ends counted, at the rate
// of each day; an open payment bears none.
void TestDochodySettlementReports::interestOfOpenDocuments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("changeDaysAgo"); // 0: one rate throughout
    QTest::addColumn<double>("interest");
    // 100 x 13 % / 365 x 32 days
    QTest::newRow("one rate") << "N" << 0 << 1.139726;
    // 100 x (13 % x 12 days + 10 % x 20 days) / 365
    QTest::newRow("rate changed within") << "N" << 19 << 0.975342;
    QTest::newRow("open payment") << "Z" << 0 << 0.0;
}

// The due date is 31 days before today, so counting both ends gives 32 days. The 13% rate starts
// 400 days back and covers the whole span. A change 19 days back splits it into 12 days at 13%
// (today-31 to today-20) and 20 days at 10% (today-19 to today).
void TestDochodySettlementReports::interestOfOpenDocuments()
{
    QFETCH(QString, kind);
    QFETCH(int, changeDaysAgo);
    QFETCH(double, interest);
    Session s;
    // The real current date, because the due date and rates are placed relative to it;
    // start(today) pins the program to the same day.
    const QDate today = QDate::currentDate();
    // The temporary byte array lives until document() returns, long enough for the kind to be
    // read.
    s.document(1, "FV", 1, kind.toLatin1().constData(), "A", 100);
    s.sql(QStringLiteral("UPDATE ddkn SET ddataplatnosci = '%1'").arg(today.addDays(-31).toString(Qt::ISODate)));
    s.sql(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('%1', 13)").arg(today.addDays(-400).toString(Qt::ISODate)));
    if (changeDaysAgo > 0)
        s.sql(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('%1', 10)")
                  .arg(today.addDays(-changeDaysAgo).toString(Qt::ISODate)));
    QVERIFY(s.start(today));
    double shown = -1;
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFRroz"), [&](QDialog *d) {
        click(buttonOf(d, QStringLiteral("Wyszukaj")));
        // Read only when exactly one row is found; otherwise `shown` stays -1 and the final check
        // fails.
        if (s.dm()->Tddkn_r->recordCount() == 1)
            shown = s.dm()->Tddkn_r->number(QStringLiteral("odsetki"));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    click(s.w()->toolButton(QStringLiteral("Rroz")));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.report()));
    // The tolerance suits the six decimals in the data rows; the message shows seven decimals of
    // the value found.
    QVERIFY2(qAbs(shown - interest) < 0.0000005, qPrintable(QString::number(shown, 'f', 7)));
}

// Creates the application object and runs the slots above in declaration order, each _data slot
// feeding its test.
QTEST_MAIN(TestDochodySettlementReports)
#include "tst_dochody_settlement_reports.moc"
