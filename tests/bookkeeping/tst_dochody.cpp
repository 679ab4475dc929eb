/*
 * Drives the income bookkeeping program through its real windows, as a clerk would, then checks
 * what reached the database. Each test builds a Session, which seeds an empty database, and starts
 * the program with the clock pinned. DialogScript handlers answer the modal windows by object
 * name, in the order expected. ScriptedPrompter expectations are matched against the messages and
 * questions the program shows. Assertions read rows through Session::row on the program's own
 * connection. chooseSymbol, pressRadio and typeReceivable hold the clerk's typing that several
 * tests share.
 */
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/dictionaries/dictionary_windows.h"
#include "bookkeeping/documents/document_window.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/frame/option_windows.h"
#include "bookkeeping/frame/startup.h"
#include "bookkeeping/summary/summary_window.h"
#include "common/windows/summary_chart.h"
#include "common/windows/login.h"
#include "platform/launcher/launcher.h"
#include "platform/store/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "engines.h"
#include "program_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"
#include "platform/text/codepage.h"
#include "statement_files.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace bookkeeping;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

// dochody started on a book of 2026 with the symbol "FV" (next number 12),
// accounts 221 and 720, contractor 5 and, when asked, a few documents; every
// program it starts is recorded instead.
struct Session : testing::ProgramSession<Dochody> {
    // Seeds the same book as BookDb, without account 133: year 2026, record counter 1, accounts
    // 221 and 720, symbols FV (next number 12) and WB, and contractors 0 and 5. Tests that set up
    // no prompter of their own add their expectations to strictPrompts().
    Session() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        sql("UPDATE dparam SET rok = 2026, id_ddkn = 1");
        sql("INSERT INTO dekonto (numer, konto) VALUES (221, 'Należności'), (720, 'Przychody')");
        sql("INSERT INTO desymbol (symbol, opis, numer) VALUES ('FV', 'Faktura', 12), ('WB', 'Wyciąg', 1)");
        sql("INSERT INTO ek (id_ek, numer, nazwa, miasto) VALUES (1, 0, 'Brak kontrahenta', ''),"
            " (2, 5, 'Łucja Śliwińska', 'Łódź')");
    }
    // Updates of the documents matching `condition` fail with `why`, as when
    // the disk gives up under them; `false` lets them through again.
    void refuseUpdates(const QString &condition, const QString &why = QString())
    {
        // Uses a separate connection named "setup" on the session's location. It is closed when
        // the function returns, so the trigger exists in the database that the running program
        // also uses.
        store::Database db(QStringLiteral("setup"), dir.path());
        // The server branch uses PostgreSQL syntax: a PL/pgSQL function plus a trigger that calls
        // it. The other branch uses SQLite trigger syntax, with the condition in WHEN and
        // RAISE(ABORT).
        const bool server = db.isServer();
        // An empty reason drops the trigger named "refuse" instead of creating one, so updates go
        // through again.
        if (why.isEmpty()) {
            db.execute(server ? QStringLiteral("DROP TRIGGER refuse ON ddkn") : QStringLiteral("DROP TRIGGER refuse"));
            return;
        }
        // The condition is SQL over NEW. For example, "NEW.dnumer = 2" makes each update of
        // document 2 fail with the given reason while updates of other rows pass. The reason
        // becomes the error text, which the program then shows.
        if (server) {
            db.execute(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                                      "RAISE EXCEPTION '%2'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                           .arg(condition, why));
            // AFTER UPDATE: the row is changed first and then the raised error fails the whole
            // statement, so no part of the update stays.
            db.execute(QStringLiteral("CREATE TRIGGER refuse AFTER UPDATE ON ddkn FOR EACH ROW EXECUTE FUNCTION refuse()"));
        } else {
            db.execute(QStringLiteral("CREATE TRIGGER refuse AFTER UPDATE ON ddkn WHEN %1 "
                                      "BEGIN SELECT RAISE(ABORT, '%2'); END")
                           .arg(condition, why));
        }
    }
    // A posted or entered receivable of contractor 5, as saved from the window.
    void addDocument(int number, const QString &posted, const QString &settled = QString(), double toSettle = 100)
    {
        // QString::arg replaces the lowest-numbered marker left. The first arg fills all four %1
        // markers, the pair then fills %2 and %3, and the last fills %4. So addDocument(7, "K")
        // writes id 7, symbol FV, number 7, identifier "FV/7", 100 on Wn, posted "K" and kwota
        // 100. dparam.id_ddkn is not advanced.
        sql(QStringLiteral("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf,"
                           " kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama,"
                           " zatwierdzony, storno, rozliczony, kwota, ddatadok, ddataplatnosci, ddatadow)"
                           " VALUES (%1, 'FV', %1, 2026, 'FV/%1', 'N', 221, 720, 0, 0, 0, 0, 0, 5, 100, 0, 100, 0,"
                           " '%2', '', '%3', %4, '2026-03-02', '2026-03-16', '2026-03-02')")
                .arg(number)
                .arg(posted, settled)
                .arg(toSettle));
    }
    // Unlike BookDb::row, reads through the running program's connection, so it sees what the
    // program has stored. Empty and NULL values read as empty text.
    QString row(const QString &statement)
    {
        store::Query q(app->dataModule()->DBdochody());
        q.setSql(statement);
        q.open();
        if (q.isEmpty())
            return QStringLiteral("(none)");
        QStringList parts;
        for (int c = 0; c < q.columnNames().size(); ++c)
            parts << q.valueAt(0, c).toString();
        return parts.join(QLatin1Char('|'));
    }
    QString row(const char *statement) { return row(QString::fromUtf8(statement)); }
    TFMenu *w() const { return app->mainWindow(); }
    TDM *dm() const { return app->dataModule(); }
    // Started and past the first activation (the About window), today pinned.
    bool start(const QDate &today = QDate(2026, 5, 4))
    {
        // The About window is expected on the first activation. start returns false if startUp
        // fails, or if the About window was not met and closed.
        DialogScript d;
        d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
        if (!app->startUp())
            return false;
        // Pinned after startUp and before onActivate, so the year check on activation compares the
        // book year with this date. 2026-05-04 lies in the book year 2026, so no year window
        // opens.
        w()->today = [today] { return today; };
        w()->show();
        w()->onActivate();
        return d.done();
    }
    // Finds the toolbar button by its caption and clicks it with the left mouse button.
    void click(const QString &button) { QTest::mouseClick(w()->toolButton(button), Qt::LeftButton); }
};

// Picks a symbol in the document window as a clerk does: into the list, the
// first letters, Tab.
void chooseSymbol(QDialog *dlg, const QString &symbol)
{
    // The first click opens the drop-down list. Escape closes the popup without choosing, and the
    // check skips Escape when no popup opened. Focus is then put on the combo, so the typed
    // letters and the Tab reach it.
    auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("Dsymbol"));
    // QVERIFY returns from this void function at once when the combo is not found, so nothing is
    // typed.
    QVERIFY(combo);
    QTest::mouseClick(combo, Qt::LeftButton);
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    combo->setFocus();
    QTest::keyClicks(combo, symbol);
    QTest::keyClick(combo, Qt::Key_Tab);
}

// Captions are compared after testing::plain. The click lands 6 pixels from the left edge at
// mid-height, on the indicator rather than at the centre of the text.
void pressRadio(QDialog *dlg, const QString &caption)
{
    for (QRadioButton *r : dlg->findChildren<QRadioButton *>())
        if (testing::plain(r->text()) == caption) {
            QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
            return;
        }
    // Reached only when no radio button in the dialog has the caption.
    QFAIL(qPrintable(QStringLiteral("no radio button %1").arg(caption)));
}

// "Dodaj": types a receivable of contractor 5 with the identifier and amount
// given and presses "OK"; when the window refuses, "Anuluj" closes it, so
// that nothing typed is saved.
DialogScript::Handler typeReceivable(const QString &iden, const QString &amount)
{
    // Returns the result of the last button pressed: the result of OK when the window closed, or
    // of Anuluj when it stayed open after OK. Tests that expect a refusal therefore also expect
    // the "Anulować zmiany ?" question that Anuluj asks.
    return [iden, amount](QDialog *dlg) {
        chooseSymbol(dlg, QStringLiteral("FV"));
        testing::fill(dlg, QStringLiteral("Diden"), iden);
        // The same document and payment dates that Session::addDocument writes, so rows typed here
        // and rows inserted compare alike.
        testing::fill(dlg, QStringLiteral("Ddatadok"), QStringLiteral("2.03.2026"));
        testing::fill(dlg, QStringLiteral("Ddataplatnosci"), QStringLiteral("16.03.2026"));
        pressRadio(dlg, QStringLiteral("Należność"));
        testing::fill(dlg, QStringLiteral("Kwn"), QStringLiteral("221"));
        testing::fill(dlg, QStringLiteral("Kma"), QStringLiteral("720"));
        testing::fill(dlg, QStringLiteral("Kkontrahent"), QStringLiteral("5"));
        testing::fill(dlg, QStringLiteral("Dkwotawn"), amount);
        const int result = DialogScript::clickButton(dlg, QStringLiteral("OK"));
        return dlg->isVisible() ? DialogScript::clickButton(dlg, QStringLiteral("Anuluj")) : result;
    };
}

class TestDochody : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        // No Polish locale here: the program's frame sets it, whatever the machine has.
    }
    void statementBookedFromItsWindow();
    void statementWindowChecksSettingsAtOnce();
    void optionsRefuseAShortAccountPrefix();
    void startAndExit();
    void oldDataVersionStartsUpgrade();
    void noDatabaseStartsUpgrade();
    void yearCheckWhenYearsDiffer();
    void logInFollowsTheBookSwitch_data();
    void logInFollowsTheBookSwitch();
    void addDocumentTypedLikeAClerk();
    void typedAmounts_data();
    void typedAmounts();
    void documentRefusedKeepsTheWindow();
    void paymentTerm_data();
    void paymentTerm();
    void saveAndCopyOpensTheNextNumber();
    void postedDocumentChangesOnlyItsIdentifier_data();
    void postedDocumentChangesOnlyItsIdentifier();
    void refusedIdentifierChangeIsShown();
    void emptyIdentifierRefusedOnChange();
    void anotherDeskPostedBeforeChange();
    void anotherDeskPostedWhileEditing();
    void anotherDeskSettledWhileIdentifierTyped();
    void templateAndPicks();
    void postDeleteReverse();
    void postAllAsksTwiceAndRefusalIsShown();
    void closedPeriod();
    void sortChoice();
    void summaryByParagraph();
    void symbolInUseIsKept();
    void newContractorAddsAPlace();
    void identifierTrimmed_data();
    void identifierTrimmed();
    void dictionaryNumberTypedTwiceRefused();
    void refusedNewContractorStoresNothing();
};

// Checks the frame as first shown: the title, the year panel, the current-year mode, and the fifth
// sort button (index 4), captioned "Numer", checked by default.
void TestDochody::startAndExit()
{
    Session s;
    QVERIFY(s.start());
    QCOMPARE(s.w()->windowTitle(), QStringLiteral("FENWA"));
    QCOMPARE(s.w()->yearPanel()->text(), QStringLiteral("ROK: 2026"));
    QCOMPARE(s.w()->modeLabel()->text(), QStringLiteral("Bieżący rok"));
    QVERIFY(s.w()->sortButton(4)->isChecked());
    QCOMPARE(testing::plain(s.w()->sortButton(4)->text()), QStringLiteral("Numer"));
    testing::shot(s.w(), QStringLiteral("dochody-main"));
    s.w()->run(Action::Exit);
    // Destroying the program before comparing lets anything it starts on its way out land in
    // s.started. Exactly one program is expected.
    s.app.reset();
    QCOMPARE(s.started, QStringList{QStringLiteral("Sejfo.exe")});
}

void TestDochody::oldDataVersionStartsUpgrade()
{
    Session s;
    // The data version 8.0 differs from the program's 8.00 shown in the message, which is enough
    // to stop work before the About window. So this test sets no DialogScript.
    s.sql("UPDATE ver SET data_version = '8.0'");
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Wersja programu    :8.00\nwersja bazy danych :8.0\n"
                                "PROSZĘ UAKTUALNIĆ BAZĘ (program Upgrade.exe)"));
    QVERIFY(s.app->startUp());
    s.w()->show();
    s.w()->onActivate();
    QVERIFY2(p.done(), qPrintable(p.report()));
    // After the upgrade message the main window is no longer visible.
    QVERIFY(!s.w()->isVisible());
    s.app.reset();
    QCOMPARE(s.started, QStringList{QStringLiteral("Upgrade.exe")}); // nobody worked: no backup
}

void TestDochody::noDatabaseStartsUpgrade()
{
    Session s;
    // The alias names a place that holds no database.
    qputenv("KW_RIVOVO", QFile::encodeName(s.dir.scratch() + QStringLiteral("/brak")));
    QVERIFY(!s.app->startUp());
    QVERIFY(!s.app->mainWindow());
    s.app.reset();
    // No backup of a database that could not be opened.
    QCOMPARE(s.started, QStringList{QStringLiteral("Upgrade.exe")});
}

// Not started through Session::start, which would pin a date inside the book year.
void TestDochody::yearCheckWhenYearsDiffer()
{
    Session s;
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QString shownYears;
    d.expect(QStringLiteral("TFRok"), [&shownYears](QDialog *dlg) {
        auto *rok = static_cast<TFRok *>(dlg);
        shownYears = rok->bookYearBox()->text() + QLatin1Char('/') + rok->calendarYearBox()->text();
        return DialogScript::clickButton(dlg, QStringLiteral("Kontynuacja pracy bez zmian"));
    });
    QVERIFY(s.app->startUp());
    // Today is 2027-01-04 while the book year is 2026. The year window shows "2026/2027", and
    // carrying on unchanged leaves dparam.rok and the panel at 2026.
    s.w()->today = [] { return QDate(2027, 1, 4); };
    s.w()->show();
    s.w()->onActivate();
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    QCOMPARE(shownYears, QStringLiteral("2026/2027"));
    QCOMPARE(s.w()->yearPanel()->text(), QStringLiteral("ROK: 2026"));
    QCOMPARE(s.row("SELECT rok FROM dparam"), QStringLiteral("2026"));
}

void TestDochody::logInFollowsTheBookSwitch_data()
{
    // "shared" goes to param.checkauth and "book" to dparam.checkauth. Only the book's switch
    // decides, so "T" in param alone asks nothing.
    QTest::addColumn<QString>("shared");
    QTest::addColumn<QString>("book");
    QTest::addColumn<bool>("asked");
    QTest::newRow("shared asks, the book does not") << "T" << "N" << false;
    QTest::newRow("the book asks") << "N" << "T" << true;
}

void TestDochody::logInFollowsTheBookSwitch()
{
    QFETCH(QString, shared);
    QFETCH(QString, book);
    QFETCH(bool, asked);
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = '%1'").arg(shared));
    s.sql(QStringLiteral("UPDATE dparam SET checkauth = '%1'").arg(book));
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    // The log-in window comes right after the About window and is cancelled.
    if (asked)
        d.expect(QStringLiteral("TFLogin"), DialogScript::press(QStringLiteral("Anuluj")));
    QVERIFY(s.app->startUp());
    s.w()->today = [] { return QDate(2026, 5, 4); };
    s.w()->show();
    s.w()->onActivate();
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    // A log-in left without "OK" ends the program.
    QCOMPARE(s.w()->isVisible(), !asked);
}

void TestDochody::addDocumentTypedLikeAClerk()
{
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    // Exactly one date message is expected while the window is filled in, before the record is
    // saved.
    p.expectInfo(QStringLiteral("Nie określono daty lub błędny format."));
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), [](QDialog *dlg) {
        chooseSymbol(dlg, QStringLiteral("FV"));
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/12/2026"));
        testing::fill(dlg, QStringLiteral("Ddatadok"), QStringLiteral("2.03.2026"));
        testing::fill(dlg, QStringLiteral("Ddataplatnosci"), QStringLiteral("16.03.2026"));
        pressRadio(dlg, QStringLiteral("Należność"));
        auto *text = dlg->findChild<QPlainTextEdit *>(QStringLiteral("Dtresc"));
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        testing::typeKeys(text, QStringLiteral("Dzierżawa gruntu"));
        QTest::keyClick(text, Qt::Key_Tab);
        testing::fill(dlg, QStringLiteral("Kwn"), QStringLiteral("221"));
        testing::fill(dlg, QStringLiteral("Kma"), QStringLiteral("720"));
        testing::fill(dlg, QStringLiteral("Kkontrahent"), QStringLiteral("5"));
        // Typed with a space between thousands and a decimal comma; stored as 1234.5 in both
        // dkwotawn and kwotawn.
        testing::fill(dlg, QStringLiteral("Dkwotawn"), QStringLiteral("1 234,50"));
        // A number typed with a slash is refused, nothing is saved.
        testing::fill(dlg, QStringLiteral("Dnumer"), QStringLiteral("12/2026"));
        // If the number with a slash were taken, the handler returns at once and the row checks
        // below show what was stored.
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted || !dlg->isVisible())
            return int(QDialog::Accepted);
        testing::fill(dlg, QStringLiteral("Dnumer"), QStringLiteral("12"));
        testing::shot(dlg, QStringLiteral("dochody-document"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    // zatwierdzony is empty: a saved document stays entered until posted. ktyp 0 and dkwotama 0
    // come from nothing being typed for them.
    QCOMPARE(s.row("SELECT id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, ddatadok, ddataplatnosci, dtresc, kwn, kma,"
                   " kkontrahent, ktyp, dkwotawn, dkwotama, kwotawn, zatwierdzony FROM ddkn"),
             QStringLiteral("1|FV|12|2026|FV/12/2026|N|2026-03-02|2026-03-16|Dzierżawa gruntu|221|720|5|0|1234.5|0|"
                            "1234.5|"));
    // The record date offered today.
    QCOMPARE(s.row("SELECT ddatadow FROM ddkn"), QStringLiteral("2026-05-04"));
    // One save moves FV's next number from 12 to 13 and the record counter in dparam from 1 to 2.
    QCOMPARE(s.row("SELECT numer FROM desymbol WHERE symbol = 'FV'"), QStringLiteral("13"));
    QCOMPARE(s.row("SELECT id_ddkn FROM dparam"), QStringLiteral("2"));
    // The program's own table shows the new row without a refresh.
    QCOMPARE(s.dm()->Tddkn->recordCount(), 1);
}

// An amount is whole grosze as typed, or it is refused with the amount
// message and nothing is saved.
void TestDochody::typedAmounts_data()
{
    // Each typed amount is either stored as exactly the grosze typed or refused; it is never
    // rounded.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // "10,005" is refused rather than rounded to 10,01. "12.34" shows that a lone dot is a decimal
    // point, yet "12.345" is refused rather than read as 12345. nan, inf and exponent forms are
    // refused too.
    QTest::newRow("thousands and comma") << "1 234,56" << "1234.56";
    QTest::newRow("lone dot") << "12.34" << "12.34";
    QTest::newRow("third decimal") << "10,005" << "";
    QTest::newRow("dot before three digits") << "12.345" << "";
    QTest::newRow("nan") << "nan" << "";
    QTest::newRow("inf") << "inf" << "";
    QTest::newRow("exponent") << "1e3" << "";
}

void TestDochody::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    // A refused amount shows the amount message on OK; then Anuluj asks before dropping what was
    // typed.
    if (stored.isEmpty()) {
        p.expectInfo(QStringLiteral("Błędnie wpisana kwota."));
        // Leaving what was typed asks first.
        p.expectQuestion(QStringLiteral("Anulować zmiany ?"), prompt::Answer::Yes);
    }
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), typeReceivable(QStringLiteral("FV/12/2026"), typed));
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    // With no rows, COUNT is 0 and both MAX values are NULL, which row shows as empty text: "0||".
    QCOMPARE(s.row("SELECT COUNT(*), MAX(dkwotawn), MAX(kwotawn) FROM ddkn"),
             stored.isEmpty() ? QStringLiteral("0||") : QStringLiteral("1|%1|%1").arg(stored));
}

void TestDochody::documentRefusedKeepsTheWindow()
{
    Session s;
    // A posted FV number 12 already exists, and FV's next number is still 12, so the number the
    // window offers clashes with it.
    s.addDocument(12, QStringLiteral("K"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    // The first OK, with only the symbol chosen, draws the identifier message. The second OK,
    // after filling, draws the duplicate symbol-and-number message. Anuluj then asks before
    // closing.
    p.expectInfo(QStringLiteral("Brak identyfikatora dokumentu."))
        .expectInfo(QStringLiteral("Podany symbol i numer dokumentu już istnieje !."))
        .expectQuestion(QStringLiteral("Anulować zmiany ?"), prompt::Answer::Yes);
    DialogScript d;
    bool stayedOpen = false;
    d.expect(QStringLiteral("TFEdowod"), [&stayedOpen](QDialog *dlg) {
        chooseSymbol(dlg, QStringLiteral("FV"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/12/2026"));
        pressRadio(dlg, QStringLiteral("Zapłata"));
        testing::fill(dlg, QStringLiteral("Kwn"), QStringLiteral("221"));
        testing::fill(dlg, QStringLiteral("Kma"), QStringLiteral("720"));
        testing::fill(dlg, QStringLiteral("Dkwotama"), QStringLiteral("50"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        stayedOpen = dlg->isVisible();
        // What was typed is still there.
        stayedOpen = stayedOpen && testing::typingField(dlg, QStringLiteral("Diden"))->text() == QLatin1String("FV/12/2026");
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    QVERIFY(stayedOpen);
    QCOMPARE(s.row("SELECT COUNT(*) FROM ddkn"), QStringLiteral("1"));
    // Nothing was saved, so the symbol's next number stays at 12.
    QCOMPARE(s.row("SELECT numer FROM desymbol WHERE symbol = 'FV'"), QStringLiteral("12"));
    // The record number of the cancelled document stays used.
    QCOMPARE(s.row("SELECT id_ddkn FROM dparam"), QStringLiteral("2"));
}

void TestDochody::paymentTerm_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("due");
    // Counted from the document date 30.01.2014: 7 days gives 6 February; 30 typed under "inna"
    // gives 1 March (non-leap February); 60 gives 31 March; "inna" with an empty box adds nothing
    // and leaves 30 January.
    QTest::newRow("7 days, the first choice") << "" << "" << "2014-02-06";
    QTest::newRow("inna 30") << "inna" << "30" << "2014-03-01";
    QTest::newRow("60") << "60" << "" << "2014-03-31";
    QTest::newRow("inna, empty box") << "inna" << "" << "2014-01-30";
}

void TestDochody::paymentTerm()
{
    QFETCH(QString, choice);
    QFETCH(QString, other);
    QFETCH(QString, due);
    Session s;
    QVERIFY(s.start());
    // Only the cancel question is expected. A date was changed, so Anuluj asks, and nothing is
    // saved.
    s.strictPrompts().expectQuestion(QStringLiteral("Anulować zmiany ?"), prompt::Answer::Yes);
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), [&](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("Ddatadok"), QStringLiteral("30.01.2014"));
        // The "termin" button opens the term window as an inner modal, so its script must be set
        // up before the click.
        auto *doc = static_cast<TFEdowod *>(dlg);
        DialogScript inner;
        inner.expect(QStringLiteral("TFDni"), [&](QDialog *dni) {
            if (!choice.isEmpty())
                pressRadio(dni, choice);
            if (!other.isEmpty())
                testing::fill(dni, QStringLiteral("inna"), other);
            return DialogScript::clickButton(dni, QStringLiteral("OK"));
        });
        QTest::mouseClick(doc->button(QStringLiteral("termin")), Qt::LeftButton);
        if (!inner.done())
            qWarning("%s", qPrintable(inner.report()));
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    QDate shown;
    // The due date is caught from the table's fieldChanged signal because the document is
    // cancelled and never stored. The last change to Ddataplatnosci wins.
    QObject::connect(s.dm()->Tddkn, &store::Table::fieldChanged, [&](const QString &f) {
        if (f == QLatin1String("Ddataplatnosci"))
            shown = s.dm()->Tddkn->date(f);
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    QCOMPARE(shown.toString(Qt::ISODate), due);
}

void TestDochody::saveAndCopyOpensTheNextNumber()
{
    Session s;
    QVERIFY(s.start());
    DialogScript d;
    QString copyNumber, copyIdentifier;
    d.expect(QStringLiteral("TFEdowod"), [&](QDialog *dlg) {
        chooseSymbol(dlg, QStringLiteral("FV"));
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/12/2026"));
        pressRadio(dlg, QStringLiteral("Należność"));
        testing::fill(dlg, QStringLiteral("Kwn"), QStringLiteral("221"));
        testing::fill(dlg, QStringLiteral("Kma"), QStringLiteral("720"));
        testing::fill(dlg, QStringLiteral("Dkwotawn"), QStringLiteral("80"));
        // "Zapisz i kopiuj" saves and keeps the window with a copy. The number moves on to 13
        // while the identifier stays as typed, so the test types FV/13/2026 before OK.
        DialogScript::clickButton(dlg, QStringLiteral("Zapisz i kopiuj"));
        copyNumber = testing::typingField(dlg, QStringLiteral("Dnumer"))->text();
        copyIdentifier = testing::typingField(dlg, QStringLiteral("Diden"))->text();
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/13/2026"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    // Both rows carry the amount 80 typed once, and FV's next number ends at 14 after two saves.
    QCOMPARE(copyNumber, QStringLiteral("13"));
    QCOMPARE(copyIdentifier, QStringLiteral("FV/12/2026"));
    QCOMPARE(s.row("SELECT COUNT(*) FROM ddkn"), QStringLiteral("2"));
    QCOMPARE(s.row("SELECT diden, kwotawn FROM ddkn WHERE dnumer = 12"), QStringLiteral("FV/12/2026|80"));
    QCOMPARE(s.row("SELECT diden, kwotawn FROM ddkn WHERE dnumer = 13"), QStringLiteral("FV/13/2026|80"));
    QCOMPARE(s.row("SELECT numer FROM desymbol WHERE symbol = 'FV'"), QStringLiteral("14"));
}

void TestDochody::postedDocumentChangesOnlyItsIdentifier_data()
{
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // An empty settled mark is an open document, whose identifier may change, trimmed of
    // surrounding spaces. "C" marks it partly settled: the program offers no change, so neither
    // the question nor the window is expected.
    QTest::newRow("open: identifier changed") << "" << "FV/7-popr" << "FV/7-popr";
    QTest::newRow("open: spaces around it dropped") << "" << " FV/7-popr  " << "FV/7-popr";
    QTest::newRow("partly settled: nothing offered") << "C" << "" << "FV/7";
}

void TestDochody::postedDocumentChangesOnlyItsIdentifier()
{
    QFETCH(QString, settled);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    Session s;
    s.addDocument(7, QStringLiteral("K"), settled);
    QVERIFY(s.start());
    ScriptedPrompter p;
    // Zmień on a posted document always reports it first; the question follows only when the
    // document is not settled.
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"));
    DialogScript d;
    if (settled.isEmpty()) {
        p.expectQuestion(QStringLiteral("Zmienić identyfikator ?"), prompt::Answer::Yes);
        d.expect(QStringLiteral("TFZmianaIden"), [typed](QDialog *dlg) {
            testing::fill(dlg, QStringLiteral("Diden"), typed);
            return DialogScript::clickButton(dlg, QStringLiteral("OK"));
        });
    }
    s.click(QStringLiteral("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.row("SELECT diden FROM ddkn"), after);
}

// The grid still shows the document entered; another desk has posted it.
void TestDochody::anotherDeskPostedBeforeChange()
{
    Session s;
    s.addDocument(7, QString());
    QVERIFY(s.start());
    // _ver is raised along with the mark, as each writer does. The expected posted message shows
    // that Zmień goes by the stored state, not by the grid's older copy.
    s.sql("UPDATE ddkn SET zatwierdzony = 'K', _ver = _ver + 1");
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"))
        .expectQuestion(QStringLiteral("Zmienić identyfikator ?"), prompt::Answer::No);
    s.click(QStringLiteral("Zmień"));
    QVERIFY2(p.done(), qPrintable(p.report()));
    // Answering No changes nothing: the amount and kwota stay at 100.
    QCOMPARE(s.row("SELECT zatwierdzony, dkwotawn, kwota FROM ddkn"), QStringLiteral("K|100|100"));
}

// The document window is open when another desk posts the document: "OK"
// refuses, and the posted amounts stay.
void TestDochody::anotherDeskPostedWhileEditing()
{
    Session s;
    s.addDocument(7, QString());
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"));
    p.expectQuestion(QStringLiteral("Anulować zmiany ?"), prompt::Answer::Yes);
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), [&s](QDialog *dlg) {
        // Runs inside the handler, after the window opened on the entered row and before anything
        // is typed or OK is pressed.
        s.sql("UPDATE ddkn SET zatwierdzony = 'K', _ver = _ver + 1");
        testing::fill(dlg, QStringLiteral("Dkwotawn"), QStringLiteral("999"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // Were OK taken, the window would close. The row check below shows whether 999 got
        // through.
        return dlg->isVisible() ? DialogScript::clickButton(dlg, QStringLiteral("Anuluj")) : int(QDialog::Accepted);
    });
    s.click(QStringLiteral("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.row("SELECT zatwierdzony, dkwotawn, kwotawn, kwota FROM ddkn"), QStringLiteral("K|100|100|100"));
}

// A document settled on another desk while this one types its new identifier
// keeps its identifier.
void TestDochody::anotherDeskSettledWhileIdentifierTyped()
{
    Session s;
    s.addDocument(7, QStringLiteral("K"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"))
        .expectQuestion(QStringLiteral("Zmienić identyfikator ?"), prompt::Answer::Yes)
        .expectInfo(QStringLiteral("Dokument został rozliczony."));
    DialogScript d;
    d.expect(QStringLiteral("TFZmianaIden"), [&s](QDialog *dlg) {
        // Settled "R" with kwota 0 is committed while the identifier window is open. OK then draws
        // the settled message and FV/7 stays.
        s.sql("UPDATE ddkn SET rozliczony = 'R', kwota = 0, _ver = _ver + 1");
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/7-popr"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.row("SELECT diden, rozliczony FROM ddkn"), QStringLiteral("FV/7|R"));
    // After the refusal the table is back in Browse, with no edit left pending on it.
    QCOMPARE(s.dm()->Tddkn->state(), store::State::Browse);
}

// Settlement pairs by identifier: spaces typed over it are refused and the
// window stays with the clerk.
void TestDochody::emptyIdentifierRefusedOnChange()
{
    Session s;
    s.addDocument(7, QStringLiteral("K"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"))
        .expectQuestion(QStringLiteral("Zmienić identyfikator ?"), prompt::Answer::Yes)
        .expectInfo(QStringLiteral("Brak identyfikatora dokumentu."));
    DialogScript d;
    bool stayed = false;
    d.expect(QStringLiteral("TFZmianaIden"), [&stayed](QDialog *dlg) {
        // Three spaces trim to an empty identifier, which draws the identifier message while the
        // window stays open.
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("   "));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        stayed = dlg->isVisible();
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    s.click(QStringLiteral("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QVERIFY(stayed);
    QCOMPARE(s.row("SELECT diden FROM ddkn"), QStringLiteral("FV/7"));
}

void TestDochody::refusedIdentifierChangeIsShown()
{
    Session s;
    s.addDocument(7, QStringLiteral("K"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    // _ver raised by the other desk makes the stored row differ from the one being edited, so OK
    // ends in this error and nothing is written.
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"))
        .expectQuestion(QStringLiteral("Zmienić identyfikator ?"), prompt::Answer::Yes)
        .expectError(QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. Zmiany nie zostały "
                                    "zapisane: anuluj edycję i wprowadź je ponownie."));
    DialogScript d;
    d.expect(QStringLiteral("TFZmianaIden"), [&s](QDialog *dlg) {
        // Another desk changes the identifier while this one types.
        s.sql("UPDATE ddkn SET diden = 'FV/7-inny', _ver = _ver + 1");
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("FV/7-popr"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    bool typedKept = false;
    // The same window opens again after the error, still holding what was typed. The clerk
    // cancels, and the other desk's FV/7-inny stays.
    d.expect(QStringLiteral("TFZmianaIden"), [&typedKept](QDialog *dlg) {
        typedKept = testing::typingField(dlg, QStringLiteral("Diden"))->text() == QLatin1String("FV/7-popr");
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    s.click(QStringLiteral("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QVERIFY(typedKept);
    QCOMPARE(s.row("SELECT diden FROM ddkn"), QStringLiteral("FV/7-inny"));
    QCOMPARE(s.dm()->Tddkn->state(), store::State::Browse);
}

void TestDochody::templateAndPicks()
{
    Session s;
    // Template 1 carries accounts 221/720, type 1, contractor 5, symbol FV, a text, amount 25 and
    // kdzial 3.
    s.sql("INSERT INTO ddkn_w (numer, kwn, kma, ktyp, kkontrahent, dsymbol, dtresc, dkwotawn, kdzial)"
          " VALUES (1, 221, 720, 1, 5, 'FV', 'Opłata targowa', 25, 3)");
    s.sql("INSERT INTO detyp (numer, typ) VALUES (1, 'Opłata')");
    QVERIFY(s.start());
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), [&s](QDialog *dlg) {
        auto *doc = static_cast<TFEdowod *>(dlg);
        DialogScript inner;
        // Inner windows are expected in the order of the three clicks below: template, account
        // pick for Kwn, place pick.
        inner.expect(QStringLiteral("TFEwzorce"), DialogScript::press(QStringLiteral("OK")));
        // The accounts window: the clerk double-clicks the account 720.
        inner.expect(QStringLiteral("TFEkonto"), [](QDialog *k) {
            auto *w = static_cast<TFEwidencja *>(k);
            // The row whose first column reads 720; its second column is double-clicked, and the
            // dialog's result after that is returned.
            int row = -1;
            for (int r = 0; r < w->grid()->model()->rowCount(); ++r)
                if (w->grid()->model()->index(r, 0).data().toString() == QLatin1String("720"))
                    row = r;
            const QModelIndex cell = w->grid()->model()->index(row, 1);
            QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, w->grid()->visualRect(cell).center());
            return k->result();
        });
        inner.expect(QStringLiteral("TFEplac"), DialogScript::press(QStringLiteral("Anuluj")));
        QTest::mouseClick(doc->button(QStringLiteral("Wstaw wzorzec")), Qt::LeftButton);
        QTest::mouseClick(doc->button(QStringLiteral("pick_Kwn")), Qt::LeftButton);
        QTest::mouseClick(doc->button(QStringLiteral("pick_Kplacowka")), Qt::LeftButton);
        if (!inner.done())
            qWarning("%s", qPrintable(inner.report()));
        testing::fill(dlg, QStringLiteral("Diden"), QStringLiteral("T/1"));
        pressRadio(dlg, QStringLiteral("Należność"));
        testing::fill(dlg, QStringLiteral("Dnumer"), QStringLiteral("40"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    // kwn reads 720: the pick replaced the template's 221. kplacowka stays 0 because the place
    // pick was cancelled, and the typed 40 replaced the offered number.
    QCOMPARE(s.row("SELECT dsymbol, dnumer, kwn, kma, ktyp, kkontrahent, kdzial, dtresc, dkwotawn, kplacowka FROM ddkn"),
             QStringLiteral("FV|40|720|720|1|5|3|Opłata targowa|25|0"));
}

void TestDochody::postDeleteReverse()
{
    Session s;
    // toSettle 0, so posting is seen filling kwota from the amount: after "Zaks." kwota is 100.
    s.addDocument(1, QString(), QString(), 0);
    QVERIFY(s.start());
    {
        ScriptedPrompter p;
        p.expectQuestion(QStringLiteral("Zatwierdzić dokument ?"), prompt::Answer::Yes);
        s.click(QStringLiteral("Zaks."));
        QVERIFY2(p.done(), qPrintable(p.report()));
        QCOMPARE(s.row("SELECT zatwierdzony, kwota FROM ddkn"), QStringLiteral("K|100"));
    }
    {
        ScriptedPrompter p;
        // On a posted document, a second "Zaks." and "Usuń" each show only the posted message, and
        // the row stays.
        p.expectInfo(QStringLiteral("Dokument zatwierdzony !")).expectInfo(QStringLiteral("Dokument zatwierdzony !"));
        s.click(QStringLiteral("Zaks."));
        s.click(QStringLiteral("Usuń"));
        QVERIFY2(p.done(), qPrintable(p.report()));
        QCOMPARE(s.row("SELECT COUNT(*) FROM ddkn"), QStringLiteral("1"));
    }
    {
        ScriptedPrompter p;
        // The first Storno asks twice and reverses: storno "X", kwotawn 0, kwota kept at 100. The
        // second Storno only says the document is already reversed.
        p.expectQuestion(QStringLiteral("Wystornować dokument ?"), prompt::Answer::Yes)
            .expectQuestion(QStringLiteral("Jesteś pewien ?"), prompt::Answer::Yes)
            .expectInfo(QStringLiteral("Dokument jest już wystornowany."));
        s.click(QStringLiteral("Storno"));
        s.click(QStringLiteral("Storno"));
        QVERIFY2(p.done(), qPrintable(p.report()));
        QCOMPARE(s.row("SELECT storno, kwotawn, kwota, rozliczony FROM ddkn"), QStringLiteral("X|0|100|"));
    }
    // A second, entered document is added behind the program's back. refresh and locate make it
    // the current row before Storno and Usuń.
    s.addDocument(2, QString(), QString(), 0);
    s.dm()->Tddkn->refresh();
    QVERIFY(s.dm()->Tddkn->locate(QStringLiteral("Dnumer"), 2));
    {
        ScriptedPrompter p;
        // Storno on an entered document is refused. Usuń asks twice and deletes it, leaving only
        // document 1.
        p.expectInfo(QStringLiteral("Dokument nie jest zatwierdzony."))
            .expectQuestion(QStringLiteral("Usunąć dokument ?"), prompt::Answer::Yes)
            .expectQuestion(QStringLiteral("Jesteś pewien ?"), prompt::Answer::Yes);
        s.click(QStringLiteral("Storno"));
        s.click(QStringLiteral("Usuń"));
        QVERIFY2(p.done(), qPrintable(p.report()));
        QCOMPARE(s.row("SELECT COUNT(*), MAX(dnumer) FROM ddkn"), QStringLiteral("1|1"));
    }
}

void TestDochody::postAllAsksTwiceAndRefusalIsShown()
{
    Session s;
    s.addDocument(1, QString(), QString(), 0);
    s.addDocument(2, QString(), QString(), 0);
    // Updates of document 2 now fail with "dysk pełny"; document 1 would update.
    s.refuseUpdates(QStringLiteral("NEW.dnumer = 2"), QStringLiteral("dysk pełny"));
    QVERIFY(s.start());
    {
        ScriptedPrompter p;
        p.expectQuestion(QStringLiteral("Zaksięgować wszystkie dowody ?"), prompt::Answer::Yes)
            .expectQuestion(QStringLiteral("Jesteś pewien ?"), prompt::Answer::No);
        s.click(QStringLiteral("Zaks.wsz."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    {
        // Records every message shown. Three are shown, the last carrying the trigger's reason.
        ScriptedPrompter p(ScriptedPrompter::RecordMessages);
        p.expectQuestion(QStringLiteral("Zaksięgować wszystkie dowody ?"), prompt::Answer::Yes)
            .expectQuestion(QStringLiteral("Jesteś pewien ?"), prompt::Answer::Yes);
        s.click(QStringLiteral("Zaks.wsz."));
        QCOMPARE(p.shown().size(), 3);
        QVERIFY2(p.shown().last().contains(QStringLiteral("dysk pełny")), qPrintable(p.shown().last()));
    }
    // No document is posted, although only document 2 was refused: the run stores all documents or
    // none.
    QCOMPARE(s.row("SELECT COUNT(*) FROM ddkn WHERE zatwierdzony = 'K'"), QStringLiteral("0"));
    // The trigger is dropped, so the third run posts both documents and reports success.
    s.refuseUpdates(QString());
    {
        ScriptedPrompter p;
        p.expectQuestion(QStringLiteral("Zaksięgować wszystkie dowody ?"), prompt::Answer::Yes)
            .expectQuestion(QStringLiteral("Jesteś pewien ?"), prompt::Answer::Yes)
            .expectInfo(QStringLiteral("Zakończono pomyślnie"));
        s.click(QStringLiteral("Zaks.wsz."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    QCOMPARE(s.row("SELECT COUNT(*) FROM ddkn WHERE zatwierdzony = 'K'"), QStringLiteral("2"));
}

void TestDochody::closedPeriod()
{
    Session s;
    s.addDocument(1, QString(), QString(), 0);
    // Closed-period rows of 2025 and 2024, whose identifier and number orders differ: "A" comes
    // first by identifier, 3 first by number.
    s.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, dnumer, drok, diden, zatwierdzony) VALUES"
          " (50, 'FV', 3, 2025, 'B', 'K'), (51, 'FV', 9, 2024, 'A', 'K')");
    QVERIFY(s.start());
    s.w()->menuAction(QStringLiteral("Księgowanie"), QStringLiteral("Zamknięte okresy"))->trigger();
    QCOMPARE(s.w()->modeLabel()->text(), QStringLiteral("Zamknięte okresy"));
    QCOMPARE(s.w()->grid()->table(), s.dm()->Tddknzo);
    // Every button that works on a single document is off in a closed period. "Zaks.wsz." stays on
    // but does nothing there.
    for (const char *b : {"Dodaj", "Zmień", "Usuń", "Zaks.", "Storno", "Rozrach.", "Kontrah.", "Drukuj"})
        QVERIFY2(!s.w()->toolButton(QString::fromUtf8(b))->isEnabled(), b);
    QVERIFY(s.w()->toolButton(QStringLiteral("Zaks.wsz."))->isEnabled());
    {
        ScriptedPrompter p;
        // One message for each of the two menu actions. The check and parameter actions, like
        // "Zaks.wsz.", show nothing.
        p.expectInfo(QStringLiteral("Praca w zamknietym okresie !"))
            .expectInfo(QStringLiteral("Praca w zamknietym okresie !"));
        s.w()->menuAction(QStringLiteral("Księgowanie"), QStringLiteral("Dodaj dowód"))->trigger();
        s.w()->menuAction(QStringLiteral("Księgowanie"), QStringLiteral("Zaksięguj"))->trigger();
        // Refused without a word.
        s.click(QStringLiteral("Zaks.wsz."));
        s.w()->menuAction(QStringLiteral("Narzędzia"), QStringLiteral("Sprawdzenie dekretów"))->trigger();
        s.w()->menuAction(QStringLiteral("Opcje"), QStringLiteral("Parametry"))->trigger();
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    // The current year's document 1 is still entered: nothing was posted from the closed period.
    QCOMPARE(s.row("SELECT zatwierdzony FROM ddkn"), QString());
    // The closed years come in the chosen order.
    QCOMPARE(s.dm()->Tddknzo->integer(QStringLiteral("Drok")), 2024);
    QTest::mouseClick(s.w()->sortButton(3), Qt::LeftButton, {}, QPoint(6, 6)); // "Identyfikator"
    s.dm()->Tddknzo->first();
    QCOMPARE(s.dm()->Tddknzo->text(QStringLiteral("Diden")), QStringLiteral("A"));
    QTest::mouseClick(s.w()->sortButton(4), Qt::LeftButton, {}, QPoint(6, 6)); // "Numer"
    s.dm()->Tddknzo->first();
    QCOMPARE(s.dm()->Tddknzo->integer(QStringLiteral("Dnumer")), 3);
    // Back to the current year, the grid shows Tddkn again and "Dodaj" is enabled.
    s.w()->menuAction(QStringLiteral("Księgowanie"), QStringLiteral("Bieżący rok"))->trigger();
    QCOMPARE(s.w()->modeLabel()->text(), QStringLiteral("Bieżący rok"));
    QCOMPARE(s.w()->grid()->table(), s.dm()->Tddkn);
    QVERIFY(s.w()->toolButton(QStringLiteral("Dodaj"))->isEnabled());
}

void TestDochody::sortChoice()
{
    Session s;
    s.addDocument(2, QStringLiteral("K"));
    s.addDocument(1, QStringLiteral("K"));
    // Document 1 gets symbol WB and contractor 0, so each sort puts a different row first: 2 (FV)
    // by symbol, 1 by number, and contractor 0 by contractor.
    s.sql("UPDATE ddkn SET dsymbol = 'WB', kkontrahent = 0 WHERE dnumer = 1");
    QVERIFY(s.start());
    store::Table *t = s.dm()->Tddkn;
    t->first();
    QCOMPARE(t->integer(QStringLiteral("Dnumer")), 2); // "FV" before "WB"
    QTest::mouseClick(s.w()->sortButton(4), Qt::LeftButton, {}, QPoint(6, 6)); // "Numer"
    t->first();
    QCOMPARE(t->integer(QStringLiteral("Dnumer")), 1);
    QTest::mouseClick(s.w()->sortButton(11), Qt::LeftButton, {}, QPoint(6, 6)); // "Kontrahent"
    t->first();
    QCOMPARE(t->integer(QStringLiteral("Kkontrahent")), 0);
}

void TestDochody::summaryByParagraph()
{
    Session s;
    // Paragraph 0 comes from the upgrade, so the list reads 0, 690, 756.
    s.sql("INSERT INTO depar (numer, paragraf) VALUES (690, 'Wpływy z opłat'), (756, 'Wpływy z najmu')");
    // Payments of 2 March 2026 (120,50 on 756, 7 on 690) and of 10 March 2025 (99,99 on 756).
    s.sql("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, kparagraf, kkontrahent,"
          " dkwotawn, dkwotama, zatwierdzony, storno, rozliczony, kwota, ddatadow) VALUES"
          " (1, 'WB', 1, 2026, 'WB/1', 'Z', 133, 221, 756, 5, 0, 120.50, 'K', '', 'R', 0, '2026-03-02'),"
          " (2, 'WB', 2, 2026, 'WB/2', 'Z', 133, 221, 690, 5, 0, 7, 'K', '', 'R', 0, '2026-03-02')");
    s.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, kparagraf, kkontrahent,"
          " dkwotawn, dkwotama, zatwierdzony, storno, rozliczony, kwota, ddatadow) VALUES"
          " (3, 'WB', 1, 2025, 'WB/1', 'Z', 133, 221, 756, 5, 0, 99.99, 'K', '', 'R', 0, '2025-03-10')");
    QVERIFY(s.start());
    QStringList march;
    QString subtitle;
    DialogScript d;
    d.expect(QStringLiteral("TFPodsumowanie"), [&](QDialog *dlg) {
        auto *w = static_cast<TFPodsumowanie *>(dlg);
        // "Według" paragraph, then the paragraph 756 from its list (after 0,
        // which Upgrade makes, and 690), by the keyboard.
        w->byField()->setFocus();
        // One Down moves "Według" from its first choice to the paragraph.
        QTest::keyClick(w->byField(), Qt::Key_Down);
        w->codeField()->setFocus();
        QTest::keyClick(w->codeField(), Qt::Key_Down);
        QTest::keyClick(w->codeField(), Qt::Key_Down);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Odswiez")), Qt::LeftButton);
        const QAbstractItemModel *m = w->revenuePanel()->table()->model();
        // Row 2 of the revenue table is the third month. Its columns are the month, last year,
        // this year and the change: 120,50 − 99,99 = 20,51. The 7 on paragraph 690 is left out.
        for (int c = 0; c < m->columnCount(); ++c)
            march << m->index(2, c).data().toString();
        subtitle = w->revenuePanel()->figures().subtitle;
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    s.click(QStringLiteral("Podsumowanie"));
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    QCOMPARE(subtitle, QStringLiteral("rok 2026 wobec 2025, paragraf 756 Wpływy z najmu"));
    QCOMPARE(march, (QStringList{"marzec", "99,99", "120,50", "20,51"}));
}

void TestDochody::symbolInUseIsKept()
{
    Session s;
    s.addDocument(1, QStringLiteral("K"));
    QVERIFY(s.start());
    DialogScript d;
    d.expect(QStringLiteral("TFEsymbol"), [](QDialog *dlg) {
        auto *w = static_cast<TFEwidencja *>(dlg);
        // FV is carried by document 1, so its deletion shows the in-use message and asks nothing.
        // WB is then asked about and deleted.
        w->table()->locate(QStringLiteral("Symbol"), QStringLiteral("FV"));
        QTest::mouseClick(w->navigator()->button(widgets::DBNavigator::Delete), Qt::LeftButton);
        // "WB" is carried by no document: it goes after the confirmation.
        w->table()->locate(QStringLiteral("Symbol"), QStringLiteral("WB"));
        QTest::mouseClick(w->navigator()->button(widgets::DBNavigator::Delete), Qt::LeftButton);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Isnieje zapis wykorzystujący to pole."))
        .expectQuestion(QStringLiteral("Usunąć rekord ?"), prompt::Answer::Yes);
    s.w()->menuAction(QStringLiteral("Ewidencje"), QStringLiteral("Symbole dokumentów"))->trigger();
    VERIFY_SCRIPTS(p, d);
    // One symbol is left, FV.
    QCOMPARE(s.row("SELECT COUNT(*), MIN(symbol) FROM desymbol"), QStringLiteral("1|FV"));
}

void TestDochody::newContractorAddsAPlace()
{
    Session s;
    // Place 7 exists and the new contractor's city does not. Saving the contractor adds the city
    // to demiejsc, expected as number 8.
    s.sql("INSERT INTO demiejsc (numer, miejscowosc) VALUES (7, 'Łęka')");
    QVERIFY(s.start());
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DialogScript inner;
        inner.expect(QStringLiteral("TFEek"), [](QDialog *e) {
            testing::fill(e, QStringLiteral("Symbol"), QStringLiteral("KOWAL"));
            testing::fill(e, QStringLiteral("Nazwa"), QStringLiteral("Żaneta Kowalczyk"));
            testing::fill(e, QStringLiteral("NIP"), QStringLiteral("725-111-22-37"));
            testing::fill(e, QStringLiteral("Miasto"), QStringLiteral("Łódź"));
            testing::fill(e, QStringLiteral("Miasto_kod"), QStringLiteral("90-001"));
            testing::fill(e, QStringLiteral("Miasto_poczta"), QStringLiteral("Łódź"));
            testing::fill(e, QStringLiteral("Adres"), QStringLiteral("Piotrkowska 1"));
            pressRadio(e, QStringLiteral("4.inna osoba fizyczna"));
            return DialogScript::clickButton(e, QStringLiteral("OK"));
        });
        DialogScript::clickButton(dlg, QStringLiteral("Dodaj"));
        if (!inner.done())
            qWarning("%s", qPrintable(inner.report()));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Kontrah."));
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    // Three contractors: the seeded 0 and 5, and the new one.
    QCOMPARE(s.row("SELECT COUNT(*) FROM ek"), QStringLiteral("3"));
    QCOMPARE(s.row("SELECT numer, miejscowosc FROM demiejsc WHERE numer = 8"), QStringLiteral("8|Łódź"));
}

// Documents are paired by identifier: spaces around it are no part of it.
void TestDochody::identifierTrimmed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("trailing space") << "FV/12/2026 " << "FV/12/2026";
    QTest::newRow("leading spaces") << "  FV/12/2026" << "FV/12/2026";
    // Spaces alone trim to nothing and draw the identifier message; nothing is stored.
    QTest::newRow("only spaces") << "   " << "";
}

void TestDochody::identifierTrimmed()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    if (stored.isEmpty()) {
        p.expectInfo(QStringLiteral("Brak identyfikatora dokumentu."));
        p.expectQuestion(QStringLiteral("Anulować zmiany ?"), prompt::Answer::Yes);
    }
    DialogScript d;
    d.expect(QStringLiteral("TFEdowod"), typeReceivable(typed, QStringLiteral("100")));
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    // A refusal leaves no rows; MAX is NULL, shown as empty text, hence "0|".
    QCOMPARE(s.row("SELECT COUNT(*), MAX(diden) FROM ddkn"),
             stored.isEmpty() ? QStringLiteral("0|") : QStringLiteral("1|") + stored);
}

void TestDochody::dictionaryNumberTypedTwiceRefused()
{
    Session s;
    s.sql("INSERT INTO detyp (numer, typ) VALUES (1, 'Opłaty')"); // beside the database's own 0
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Podany numer już istnieje w ewidencji."));
    bool keptOpen = false;
    DialogScript d;
    d.expect(QStringLiteral("TFEtyp"), [&keptOpen](QDialog *dlg) {
        auto *w = static_cast<TFEwidencja *>(dlg);
        // Edits one cell of the grid's last row: makes it current, opens its editor, and Ctrl+A
        // selects the old text so the typed text replaces it.
        auto type = [w](int column, const QString &text) {
            const QModelIndex index = w->grid()->model()->index(w->grid()->model()->rowCount() - 1, column);
            w->grid()->setCurrentIndex(index);
            w->grid()->edit(index);
            QWidget *editor = w->grid()->indexWidget(index);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, text);
        };
        // Insert adds the row being typed. 0 clashes with the existing 0, so OK shows the error
        // and the window stays; 2 is then accepted.
        QTest::mouseClick(w->navigator()->button(widgets::DBNavigator::Insert), Qt::LeftButton);
        type(0, QStringLiteral("0"));
        type(1, QStringLiteral("Kary"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        keptOpen = dlg->isVisible();
        type(0, QStringLiteral("2"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Ewidencje"), QStringLiteral("Typy"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(keptOpen);
    // Exactly one type numbered 0 remains, and "Kary" is stored under 2.
    QCOMPARE(s.row("SELECT COUNT(*) FROM detyp WHERE numer = 0"), QStringLiteral("1"));
    QCOMPARE(s.row("SELECT typ FROM detyp WHERE numer = 2"), QStringLiteral("Kary"));
}

void TestDochody::refusedNewContractorStoresNothing()
{
    Session s;
    s.sql("INSERT INTO demiejsc (numer, miejscowosc) VALUES (7, 'Łęka')");
    {
        store::Database db(QStringLiteral("setup"), s.dir.path());
        if (db.isServer()) {
            // Each insert into demiejsc fails with "dysk pełny". Saving a contractor whose city
            // must be added as a place therefore fails, and the contractor is not stored either.
            db.execute(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                      "RAISE EXCEPTION 'dysk pełny'; END $$ LANGUAGE plpgsql"));
            db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON demiejsc FOR EACH ROW "
                                      "EXECUTE FUNCTION refuse()"));
        } else {
            db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON demiejsc "
                                      "BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END"));
        }
    }
    QVERIFY(s.start());
    // Exactly one message, the refusal, is expected; the two windows are checked through the
    // scripts.
    ScriptedPrompter p(ScriptedPrompter::RecordMessages);
    bool typedKept = false;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [&typedKept](QDialog *dlg) {
        DialogScript inner;
        inner.expect(QStringLiteral("TFEek"), [](QDialog *e) {
            testing::fill(e, QStringLiteral("Symbol"), QStringLiteral("KOWAL"));
            testing::fill(e, QStringLiteral("Nazwa"), QStringLiteral("Żaneta Kowalczyk"));
            testing::fill(e, QStringLiteral("NIP"), QStringLiteral("725-111-22-37"));
            testing::fill(e, QStringLiteral("Miasto"), QStringLiteral("Łódź"));
            testing::fill(e, QStringLiteral("Miasto_kod"), QStringLiteral("90-001"));
            testing::fill(e, QStringLiteral("Miasto_poczta"), QStringLiteral("Łódź"));
            testing::fill(e, QStringLiteral("Adres"), QStringLiteral("Piotrkowska 1"));
            pressRadio(e, QStringLiteral("4.inna osoba fizyczna"));
            return DialogScript::clickButton(e, QStringLiteral("OK"));
        });
        // Refused: the window comes back with what was typed.
        inner.expect(QStringLiteral("TFEek"), [&typedKept](QDialog *e) {
            typedKept = testing::typingField(e, QStringLiteral("Nazwa"))->text() == QString::fromUtf8("Żaneta Kowalczyk");
            return DialogScript::clickButton(e, QStringLiteral("Anuluj"));
        });
        DialogScript::clickButton(dlg, QStringLiteral("Dodaj"));
        if (!inner.done())
            qWarning("%s", qPrintable(inner.report()));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Kontrah."));
    QVERIFY2(d.done(), qPrintable(d.report()));
    QCOMPARE(p.shown().size(), 1);
    QVERIFY2(p.shown().first().contains(QString::fromUtf8("dysk pełny")), qPrintable(p.shown().first()));
    QVERIFY(typedKept);
    // ek keeps its two seeded rows, and no place numbered 8 is added.
    QCOMPARE(s.row("SELECT COUNT(*) FROM ek"), QStringLiteral("2"));
    QCOMPARE(s.row("SELECT COUNT(*) FROM demiejsc WHERE numer = 8"), QStringLiteral("0"));
}

// The clerk opens a statement from the menu, sees what each payment was
// matched to and why, gives the unmatched one to contractor 5 through the
// contractors register, skips the NIP one and books the rest.
void TestDochody::statementBookedFromItsWindow()
{
    Session s;
    // Accounts starting with these 12 digits count as contractors' individual accounts. Contractor
    // 5's account in the statement ends in its number.
    s.sql("UPDATE param SET f_konto_prefiks = '1090 1014 7777'");
    // Payment documents from a statement take symbol WB, accounts 221/720 and dictionary codes 0.
    s.sql("UPDATE dparam SET w_symbol = 'WB', w_kwn = 221, w_kma = 720, w_ktyp = 0, w_kparagraf = 0, "
          "w_kmiejscowosc = 0, w_koddzial = 0, w_kplacowka = 0");
    // Contractor 7's NIP is the one in the title of the statement's fourth line, with the hyphens
    // left out.
    s.sql("INSERT INTO ek (id_ek, numer, nazwa, nip) VALUES (3, 7, 'Zakład Żółć', '5260001246')");
    s.addDocument(1, QStringLiteral("K"));
    s.addDocument(2, QStringLiteral("K"));
    s.addDocument(3, QStringLiteral("K"));
    // Document 3 gets identifier N/3/2026 and contractor 7, so the third line, which names it,
    // matches by identifier.
    s.sql("UPDATE ddkn SET diden = 'N/3/2026', kkontrahent = 7 WHERE dnumer = 3");
    QTemporaryDir files;
    // Written in Windows-1250 with "<" between sub-fields. The next test writes UTF-8 with "~", so
    // both forms are read.
    const QString file = statements::write(files.path(), QStringLiteral("wyciag.sta"),
                                           text::encodeWindows1250(statements::mt940(QLatin1Char('<'))));
    QVERIFY(s.start());

    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Zaksięgowano dokumentów zapłaty: 4."));
    DialogScript d;
    d.expect(QStringLiteral("statementFile"), [&](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(dlg, QStringLiteral("Otwórz"));
    });
    d.expect(QStringLiteral("TFWyciag"), [&](QDialog *dlg) {
        auto *grid = dlg->findChild<QTableWidget *>(QStringLiteral("lines"));
        auto cell = [grid](int r, int c) { return grid->item(r, c)->text(); };
        QStringList shown;
        // Each grid row shows file line, amount, match reason, contractor number and name, and
        // document. Both of contractor 5's account payments go to FV/1.
        for (int r = 0; r < grid->rowCount(); ++r)
            shown << cell(r, 0) + QLatin1Char(' ') + cell(r, 3) + QLatin1Char(' ') + cell(r, 6) + QLatin1Char(' ') +
                         cell(r, 7) + QLatin1Char(' ') + cell(r, 8);
        [&] {
            QCOMPARE(dlg->findChild<QLabel *>(QStringLiteral("summary"))->text(),
                     QString::fromUtf8("Wyciąg nr 00045/001 z dnia 12.03.2026, rachunek 61 1090 1014 0000 0712 1981 2874\n"
                                       "Wpłat do zaksięgowania: 5; obciążeń (pominiętych): 1"));
            QCOMPARE(shown, QStringList({QString::fromUtf8("5 150,00 rachunek 5 Łucja Śliwińska FV/1"),
                                         QString::fromUtf8("8 40,00 rachunek 5 Łucja Śliwińska FV/1"),
                                         QString::fromUtf8("11 99,99 identyfikator 7 Zakład Żółć N/3/2026"),
                                         QString::fromUtf8("13 10,00 NIP 7 Zakład Żółć N/3/2026"),
                                         QString::fromUtf8("15 5,00 brak  ")}));
        }();
        // The NIP line is skipped; the last goes to contractor 5, chosen in the register.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(3, 0)).center());
        QTest::mouseClick(dlg->findChild<QPushButton *>(QString::fromUtf8("Pomiń / przywróć")), Qt::LeftButton);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(4, 0)).center());
        DialogScript chooser;
        chooser.expect(QStringLiteral("TFBek"), [&](QDialog *bek) {
            s.dm()->Tek->locate(QStringLiteral("Numer"), 5);
            return DialogScript::clickButton(bek, QStringLiteral("OK"));
        });
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Wybierz kontrahenta")), Qt::LeftButton);
        [&] {
            QVERIFY2(chooser.done(), qPrintable(chooser.report()));
            QCOMPARE(cell(3, 1), QString::fromUtf8("pominięty"));
            QCOMPARE(cell(4, 7) + QLatin1Char(' ') + cell(4, 8) + QLatin1Char(' ') + cell(4, 9),
                     QString::fromUtf8("5 Łucja Śliwińska FV/1 kontrahent wybrany, najstarsza otwarta należność FV/1"));
        }();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QString::fromUtf8("Zaksięguj")), Qt::LeftButton);
        return dlg->result();
    });
    s.w()->menuAction(QString::fromUtf8("Księgowanie"), QString::fromUtf8("Import wyciągu bankowego"))->trigger();
    VERIFY_SCRIPTS(p, d);
    // Four payments booked: 150 + 40 + 99,99 + 5 = 294,99. The skipped NIP line and the bank fee
    // are not booked.
    QCOMPARE(s.row("SELECT count(*), sum(dkwotama) FROM ddkn WHERE rodzaj = 'Z' AND dsymbol = 'WB' AND zatwierdzony = 'K'"),
             QStringLiteral("4|294.99"));
    // Lines are booked in file order, so the 5,00 line, booked fourth, takes WB number 4.
    QCOMPARE(s.row("SELECT kkontrahent, diden, dnumer FROM ddkn WHERE rodzaj = 'Z' AND dkwotama = 5"),
             QStringLiteral("5|FV/1|4"));
}

// Settings missing are told as the window opens; the clerk mends them from
// the window and books with the lines skipped before.
void TestDochody::statementWindowChecksSettingsAtOnce()
{
    Session s;
    s.sql("UPDATE param SET f_konto_prefiks = '1090 1014 7777'");
    // The empty w_symbol is the setting the warning names; the other payment settings are filled.
    s.sql("UPDATE dparam SET w_symbol = '', w_kwn = 221, w_kma = 720, w_ktyp = 0, w_kparagraf = 0, "
          "w_kmiejscowosc = 0, w_koddzial = 0, w_kplacowka = 0");
    s.addDocument(1, QStringLiteral("K"));
    QTemporaryDir files;
    const QString file =
        statements::write(files.path(), QStringLiteral("wyciag.sta"), statements::mt940(QLatin1Char('~')).toUtf8());
    QVERIFY(s.start());

    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Zaksięgowano dokumentów zapłaty: 2."));
    DialogScript d;
    d.expect(QStringLiteral("statementFile"), [&](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(dlg, QStringLiteral("Otwórz"));
    });
    d.expect(QStringLiteral("TFWyciag"), [&](QDialog *dlg) {
        auto *grid = dlg->findChild<QTableWidget *>(QStringLiteral("lines"));
        auto *warning = dlg->findChild<QLabel *>(QStringLiteral("settingsWarning"));
        [&] {
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Wiersz pliku"));
            QVERIFY(warning->isVisible());
            QCOMPARE(warning->text(), QString::fromUtf8("Brak ustawień dokumentu zapłaty z wyciągu (symbol dokumentu). "
                                                        "Uzupełnij je w \"Opcje\" - \"Parametry\", grupa \"Wyciąg "
                                                        "bankowy\"."));
        }();
        for (int row : {2, 3, 4}) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
            QTest::mouseClick(dlg->findChild<QPushButton *>(QString::fromUtf8("Pomiń / przywróć")), Qt::LeftButton);
        }
        DialogScript settings;
        settings.expect(QStringLiteral("TFOpcje"), [&](QDialog *opcje) {
            testing::fill(opcje, QStringLiteral("W_symbol"), QStringLiteral("WB"));
            return DialogScript::clickButton(opcje, QStringLiteral("OK"));
        });
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Parametry")), Qt::LeftButton);
        [&] {
            QVERIFY2(settings.done(), qPrintable(settings.report()));
            QVERIFY(!warning->isVisible());
            QCOMPARE(grid->item(2, 1)->text() + grid->item(3, 1)->text() + grid->item(4, 1)->text(),
                     QString::fromUtf8("pominiętypominiętypominięty"));
        }();
        QTest::mouseClick(dlg->findChild<QPushButton *>(QString::fromUtf8("Zaksięguj")), Qt::LeftButton);
        return dlg->result();
    });
    s.w()->menuAction(QString::fromUtf8("Księgowanie"), QString::fromUtf8("Import wyciągu bankowego"))->trigger();
    VERIFY_SCRIPTS(p, d);
    // Only the first two payment lines are booked, both with the WB symbol typed in the
    // parameters.
    QCOMPARE(s.row("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z' AND dsymbol = 'WB'"), QStringLiteral("2"));
}

void TestDochody::optionsRefuseAShortAccountPrefix()
{
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Prefiks rachunków indywidualnych to od 8 do 23 cyfr: numer rozliczeniowy banku i "
                                   "cyfry nadane urzędowi."));
    DialogScript d;
    d.expect(QStringLiteral("TFOpcje"), [&](QDialog *dlg) {
        // "1090 101" has 7 digits, one short of the 8 required, so OK shows the range message and
        // the window stays. The 12 digits typed next are stored with their spaces.
        testing::fill(dlg, QStringLiteral("f_konto_prefiks"), QStringLiteral("1090 101"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        testing::fill(dlg, QStringLiteral("f_konto_prefiks"), QStringLiteral("1090 1014 7777"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Opcje"), QStringLiteral("Parametry"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.row("SELECT f_konto_prefiks FROM param"), QStringLiteral("1090 1014 7777"));
}

QTEST_MAIN(TestDochody)
#include "tst_dochody.moc"
