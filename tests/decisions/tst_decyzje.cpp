/*
 * Drives the whole Decyzje program through its main window, toolbar buttons and menus.
 * DialogScript answers the dialogs and ScriptedPrompter the message boxes, so each expected
 * dialog, question and message must turn up in the scripted order and no other may appear. Session
 * prepares the database, starts the program past its About window and pins the date the main
 * window treats as today. Each test writes rows with SQL, calls start() and acts as a clerk would.
 * It then checks both the data module's tables and the database read back through value();
 * register tests look at the built report::Document instead of a printout.
 */
#include "common/windows/contractors.h"
#include "decisions/frame/datamodule.h"
#include "decisions/decisions/decision_editor.h"
#include "decisions/frame/main_window.h"
#include "decisions/receivables/payment_dialogs.h"
#include "decisions/frame/small_dialogs.h"
#include "decisions/frame/startup.h"
#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "program_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QLabel>
#include <QTemporaryDir>

#include "engines.h"
#include <QToolButton>
#include <QtTest>

using namespace decisions;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

// decyzje started on a database with two contractors and, when asked, a few
// decisions; every program it starts is recorded instead.
struct Session : testing::ProgramSession<Decyzje> {
    // The counter values fix the ids the tests expect: the next decision gets 10 and the next
    // receivable 100, and the yearly cyclic run is held back until 1 January 2007.
    explicit Session(bool withDatabase = true)
        : ProgramSession(withDatabase ? EmptyDatabase : NoDatabase, StrictPrompts)
    {
        if (withDatabase) {
            sql(QStringLiteral("UPDATE rparam SET id_red = 10, id_ren = 100, datacykliczna = '2007-01-01'"));
            sql(QStringLiteral("UPDATE param SET id_sfkrn = 500"));
            // Contractor 1, with register number 5, is the one addDecision refers to. Contractor
            // 2, with number 6, has no decisions and serves as a different current row.
            sql(QStringLiteral(
                "INSERT INTO ek (id_ek, numer, symbol, nazwa, nazwa2, adres, miasto, miasto_kod, nip) VALUES "
                "(1, 5, 'ŚLIW', 'Łucja Śliwińska', 'Usługi', 'Żytnia 7', 'Łódź', '90-100', '725-000-00-01'),"
                "(2, 6, 'INNY', 'Inny', '', 'Polna 1', 'Łask', '98-100', '')"));
        }
    }
    // Reads the first column of the first row through the data module's connection, and returns an
    // invalid QVariant when the query gives no rows.
    QVariant value(const QString &statement)
    {
        store::Query q(app->dataModule()->DSP());
        q.setSql(statement);
        q.open();
        return q.isEmpty() ? QVariant() : q.valueAt(0, 0);
    }
    TFMenu *w() const { return app->mainWindow(); }
    TDM *dm() const { return app->dataModule(); }
    // Started and past the first activation (the About window), today pinned.
    bool start(const QDate &today = QDate(2006, 4, 3))
    {
        DialogScript d;
        d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
        if (!app->startUp())
            return false;
        // The clock is replaced after startUp but before onActivate, so activation and every later
        // command of the window see the pinned date.
        w()->today = [today] { return today; };
        w()->show();
        w()->onActivate();
        // Reports whether the About window came and was closed as scripted.
        return d.done();
    }
    // Inserts an unapproved decision for contractor 1 with issue on 1 March, receipt on 3 March,
    // due date 31 March 2006, road DP 1 and payment ordinal 1. The chained arg calls fill
    // placeholders %1 to %5 in order.
    void addDecision(qint64 id, const QString &numer, const QString &typ, double kwota, double cyclic = 0)
    {
        sql(QStringLiteral("INSERT INTO red (id_red, id_ek, ek_numer, ek_symbol, ek_nazwa, typ, droga, kwota,"
                           " datawystawienia, dataodbioru, dataplatnosci, bezterminowa, numerplatnosci, kwotacykliczna,"
                           " przedplata, zatwierdzone, anulowane, numer) VALUES (%1, 1, 5, 'ŚLIW', 'Łucja Śliwińska',"
                           " '%2', 'DP 1', %3, '2006-03-01', '2006-03-03', '2006-03-31', 'T', 1, %4, 0, '', 'N', '%5')")
                .arg(id)
                .arg(typ)
                .arg(kwota)
                .arg(cyclic)
                .arg(numer));
    }
    // Clicks the toolbar button with the given caption.
    void click(const QString &button) { QTest::mouseClick(w()->toolButton(button), Qt::LeftButton); }
};

// QTEST_MAIN at the end gives a full application object, which the real windows and dialogs of
// these tests need.
class TestDecyzje : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementSettlesFromItsWindow();
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        // No Polish locale here: the program's frame sets it, whatever the machine has.
    }
    void startAndExit();
    void versionRefused_data();
    void versionRefused();
    void cancelledLogInEndsTheProgram();
    void buttonsFollowTheTab();
    void addDecisionTypedLikeAClerk();
    void approvedDecisionEditedRestricted();
    void approveAndWithdraw();
    void settleOneTimeWithHandedOverEntry();
    void settleCyclicWithPrepayment();
    void handOverTwice();
    void yearlyRunGatedByDate();
    void yearlyRunDueDateNotBeforeIssue();
    void searchAndSort();
    void contractorNamedByDecisionIsKept();
    void registersPrinted();
    void parametersRefuseAHalfTypedDate();
    void refusedPostIsShown();
    void paymentsRegister();
    void decisionWithoutDateOfIssueRefused();
    void editorKeepsTheDecisionsContractor_data();
    void editorKeepsTheDecisionsContractor();
    void cancelledEditKeepsTheDecision();
    void escapeAsksWhenSomethingWasTyped_data();
    void escapeAsksWhenSomethingWasTyped();
    void badPeriodGivesNoRegister_data();
    void badPeriodGivesNoRegister();
    void registerHeadingsFitTheirColumns();
};

// started stays empty while the program runs; the one expected launch appears only after
// app.reset() destroys the program.
void TestDecyzje::startAndExit()
{
    Session s;
    QVERIFY(s.start());
    QCOMPARE(s.w()->windowTitle(), QStringLiteral("Decyzje"));
    QCOMPARE(s.w()->tabs()->tabText(0), QStringLiteral("Decyzje"));
    QCOMPARE(s.w()->tabs()->tabText(1), QStringLiteral("Należności"));
    s.w()->onActivate(); // again after a window closes: nothing more is shown
    testing::shot(s.w(), QStringLiteral("decyzje-main"));
    QVERIFY(s.started.isEmpty());
    s.w()->run(Action::Exit);
    s.app.reset();
    QCOMPARE(s.started, QStringList{QStringLiteral("Sejfo.exe")});
}

// startCode is what the launched upgrade reports back. Per the row names, 33 counts as started and
// adds no message, while 2 and any other value each add their own message.
void TestDecyzje::versionRefused_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("startMessage");
    QTest::newRow("upgrade started") << 33 << QString();
    QTest::newRow("upgrade missing") << 2 << QString::fromUtf8("NIE ZNALEZIONO PLIKU");
    QTest::newRow("other") << 5 << QString::fromUtf8("NIEZNANY BŁĄD");
}

void TestDecyzje::versionRefused()
{
    QFETCH(int, code);
    QFETCH(QString, startMessage);
    Session s;
    s.startCode = code;
    // A stored data version older than the program's triggers the request to upgrade the database.
    s.sql(QStringLiteral("UPDATE rver SET data_version = '7.00'"));
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Wersja programu    :8.00\nwersja bazy danych :7.00\n"
                                   "PROSZĘ UAKTUALNIĆ BAZĘ (program Upgrade.exe)"));
    if (!startMessage.isEmpty())
        p.expectInfo(startMessage);
    DialogScript d; // no About window
    QVERIFY(s.app->startUp());
    s.w()->show();
    s.w()->onActivate();
    VERIFY_SCRIPTS(p, d);
    // The window hides itself instead of letting the clerk work.
    QVERIFY(!s.w()->isVisible());
    s.app.reset();
    QCOMPARE(s.started, QStringList{QStringLiteral("Upgrade.exe")}); // nobody worked: no backup
}

void TestDecyzje::cancelledLogInEndsTheProgram()
{
    Session s;
    // checkauth T adds the log-in dialog after the About window.
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFLogin"), DialogScript::press(QStringLiteral("Anuluj")));
    QVERIFY(s.app->startUp());
    s.w()->show();
    // Nothing can be clicked before the log-in.
    QVERIFY(!s.w()->centralWidget()->isEnabled());
    // Anuluj on the log-in dialog ends the program, so the window is hidden afterwards.
    s.w()->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(!s.w()->isVisible());
}

void TestDecyzje::buttonsFollowTheTab()
{
    Session s;
    QVERIFY(s.start());
    const QStringList decisions = {"Dodaj", "Zmień", "Usuń", "Zatw.", "Rejestr"};
    const QStringList receivables = {"Rozlicz", "Upom.", "Płatności"};
    // Tabs 0, 1 and back to 0, so the test also sees the buttons come back when the first tab is
    // chosen again.
    for (int tab : {0, 1, 0}) {
        s.w()->tabs()->setCurrentIndex(tab);
        for (const QString &b : decisions)
            QVERIFY2(s.w()->toolButton(b)->isEnabled() == (tab == 0), qPrintable(b));
        for (const QString &b : receivables)
            QVERIFY2(s.w()->toolButton(b)->isEnabled() == (tab == 1), qPrintable(b));
        // The contractors button stays enabled on both tabs.
        QVERIFY(s.w()->toolButton(QStringLiteral("Kontrah."))->isEnabled());
    }
    // A menu item of the other tab does nothing: no question is asked.
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    // refresh lets the data module's table see the row inserted by SQL after start.
    s.dm()->Tred->refresh();
    s.w()->tabs()->setCurrentIndex(1);
    ScriptedPrompter p;
    DialogScript d;
    // Approving from the menu while the receivables tab is current must do nothing; with empty
    // scripts any question or dialog would fail the test.
    s.w()->menuAction(QStringLiteral("Decyzje"), QStringLiteral("Zatwierdź"))->trigger();
    s.w()->settle(); // the receivables list is empty
    s.w()->tabs()->setCurrentIndex(0);
    // Settling from the menu while the decisions tab is current likewise does nothing.
    s.w()->menuAction(QString::fromUtf8("Należności"), QStringLiteral("Rozlicz"))->trigger();
    VERIFY_SCRIPTS(p, d);
}

void TestDecyzje::addDecisionTypedLikeAClerk()
{
    Session s;
    // Today is 10 March 2006, so the issue date the editor offers can be checked below.
    QVERIFY(s.start(QDate(2006, 3, 10)));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Brak numeru dokumentu."));
    p.expectInfo(QStringLiteral("Brak kwoty."));
    p.expectInfo(QString::fromUtf8("Nie określono daty lub błędny format."));
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [&s](QDialog *dlg) {
        // The contractor chooser closes with register number 5 current, so the new decision takes
        // contractor 1's data.
        s.dm()->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFEred"), [](QDialog *dlg) {
        auto *e = static_cast<TFEred *>(dlg);
        QTest::mouseClick(e->okButton(), Qt::LeftButton); // no number
        testing::fill(dlg, QStringLiteral("Numer"), QStringLiteral("12/2006"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton); // no amount
        // Polish decimal comma: 250,50 is read as 250.5.
        testing::fill(dlg, QStringLiteral("Kwota"), QStringLiteral("250,50"));
        testing::fill(dlg, QStringLiteral("DataOdbioru"), QStringLiteral("4.03.2006")); // a Saturday
        // The term button sets the due date from the receipt: Saturday 4 March plus 28 days is
        // Saturday 1 April, moved to Monday 3 April, as checked below.
        QTest::mouseClick(e->termButton(), Qt::LeftButton);
        testing::fill(dlg, QStringLiteral("Droga"), QStringLiteral("DP 1234L"));
        // 31 February does not exist, so the field is refused with the date format message.
        testing::fill(dlg, QStringLiteral("DataWaznosci"), QStringLiteral("31.02.2006"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton); // a date that is none
        // Clearing the field lets the save go through for a decision valid without end.
        testing::fill(dlg, QStringLiteral("DataWaznosci"), QString());
        testing::shot(dlg, QStringLiteral("decyzje-editor"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        return dlg->result();
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    store::Table *red = s.dm()->Tred;
    QCOMPARE(red->recordCount(), 1);
    // 10 is the value Session put into rparam.id_red.
    QCOMPARE(red->integer(QStringLiteral("Id_red")), 10);
    QCOMPARE(red->text(QStringLiteral("Numer")), QStringLiteral("12/2006"));
    QCOMPARE(red->number(QStringLiteral("Kwota")), 250.5);
    // Nobody typed an issue date, so the editor's offer of the pinned today was kept.
    QCOMPARE(red->date(QStringLiteral("DataWystawienia")), QDate(2006, 3, 10));
    QCOMPARE(red->date(QStringLiteral("DataOdbioru")), QDate(2006, 3, 4));
    QCOMPARE(red->date(QStringLiteral("DataPlatnosci")), QDate(2006, 4, 3));
    QCOMPARE(red->text(QStringLiteral("Ek_Nazwa")), QString::fromUtf8("Łucja Śliwińska"));
    QCOMPARE(red->text(QStringLiteral("Ek_Miasto")), QString::fromUtf8("Łódź"));
    QCOMPARE(red->text(QStringLiteral("Typ")), QStringLiteral("-"));
    QCOMPARE(red->text(QStringLiteral("Zatwierdzone")), QString());

    // A cancelled new decision uses up its number and leaves nothing.
    DialogScript d2;
    d2.expect(QStringLiteral("TFBek"), DialogScript::press(QStringLiteral("OK")));
    d2.expect(QStringLiteral("TFEred"), DialogScript::press(QStringLiteral("Anuluj")));
    s.click(QStringLiteral("Dodaj"));
    QVERIFY2(d2.done(), qPrintable(d2.report()));
    QCOMPARE(red->recordCount(), 1);
    QCOMPARE(red->state(), store::State::Browse);
    // The first add took 10 and the cancelled one 11, so the counter now reads 12.
    QCOMPARE(s.value(QStringLiteral("SELECT id_red FROM rparam")).toInt(), 12);
}

// Both decisions are approved before start, and Zmień on each first shows the approved-document
// message.
void TestDecyzje::approvedDecisionEditedRestricted()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    s.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 100);
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z'"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"));
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"));
    DialogScript d;
    d.expect(QStringLiteral("TFEred"), [](QDialog *dlg) {
        auto *e = static_cast<TFEred *>(dlg);
        // The editor must open restricted, with the number, term button, contractor button and
        // type group disabled. Otherwise the lambda rejects, the cyclic amount stays 80 and the
        // last check fails.
        if (!e->restricted() || e->field(QStringLiteral("Numer"))->isEnabled() || e->termButton()->isEnabled()
            || e->contractorButton()->isEnabled() || e->kindGroup()->isEnabled())
            return int(QDialog::Rejected);
        testing::fill(dlg, QStringLiteral("KwotaCykliczna"), QStringLiteral("90"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        return dlg->result();
    });
    s.dm()->Tred->locate(QStringLiteral("Id_red"), 7);
    s.click(QString::fromUtf8("Zmień"));
    s.dm()->Tred->locate(QStringLiteral("Id_red"), 8);
    s.click(QString::fromUtf8("Zmień")); // one-time: not edited at all
    VERIFY_SCRIPTS(p, d);
    // Only the cyclic amount could be changed, and it was saved.
    QCOMPARE(s.value(QStringLiteral("SELECT kwotacykliczna FROM red WHERE id_red = 7")).toDouble(), 90.0);
}

void TestDecyzje::approveAndWithdraw()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    // A receipt on 28 February lies before the 1 March issue date set by addDecision.
    s.sql(QStringLiteral("UPDATE red SET dataodbioru = '2006-02-28'"));
    QVERIFY(s.start());
    {
        // A receipt before the issue: refused even after Yes.
        ScriptedPrompter p;
        p.expectQuestion(QString::fromUtf8("Zatwierdzić dokument ?"), Answer::Yes);
        p.expectInfo(QString::fromUtf8("Data odbioru wcześniejsza niż data dokumentu."));
        // On an unapproved decision Zatw. asks first and checks the dates only after Yes.
        s.click(QStringLiteral("Zatw."));
        QVERIFY2(p.done(), qPrintable(p.report()));
        QCOMPARE(s.value(QStringLiteral("SELECT COUNT(*) FROM ren")).toInt(), 0);
    }
    s.sql(QStringLiteral("UPDATE red SET dataodbioru = '2006-03-03'"));
    // refresh so the table holds the corrected receipt date before approving again.
    s.dm()->Tred->refresh();
    {
        ScriptedPrompter p;
        p.expectQuestion(QString::fromUtf8("Zatwierdzić dokument ?"), Answer::Yes);
        s.click(QStringLiteral("Zatw."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    QCOMPARE(s.dm()->Tred->text(QStringLiteral("Zatwierdzone")), QStringLiteral("Z"));
    // Cyclic approval leaves ordinal 2 for the next yearly receivable.
    QCOMPARE(s.dm()->Tred->integer(QStringLiteral("NumerPlatnosci")), 2);
    QCOMPARE(s.dm()->Tren->recordCount(), 1);
    QCOMPARE(s.dm()->Tren->text(QStringLiteral("Numer")), QStringLiteral("12/2006-1"));
    {
        // The second warning answered No keeps everything.
        ScriptedPrompter p;
        // Zatw. on an approved decision withdraws it. This cyclic decision asks a second time,
        // because the prepayment is zeroed as well.
        p.expectQuestion(QString::fromUtf8("Wycować dokument ? Usunięte zostaną wszystkie należności do decyzji !"), Answer::Yes);
        p.expectQuestion(QString::fromUtf8("Dezycja cykliczna. Usunięte zostaną wszystkie należności do decyzji i "
                                           "wyzerowana kwota przedpłaty ! Kontynuować ?"),
                         Answer::No);
        p.expectQuestion(QString::fromUtf8("Wycować dokument ? Usunięte zostaną wszystkie należności do decyzji !"), Answer::Yes);
        p.expectQuestion(QString::fromUtf8("Dezycja cykliczna. Usunięte zostaną wszystkie należności do decyzji i "
                                           "wyzerowana kwota przedpłaty ! Kontynuować ?"),
                         Answer::Yes);
        s.click(QStringLiteral("Zatw."));
        // After No to the second question the receivable is still there.
        QCOMPARE(s.dm()->Tren->recordCount(), 1);
        s.click(QStringLiteral("Zatw."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    QCOMPARE(s.dm()->Tren->recordCount(), 0);
    QCOMPARE(s.dm()->Tred->text(QStringLiteral("Zatwierdzone")), QString());
    {
        ScriptedPrompter p;
        // Deleting needs two Yes answers; the decision is unapproved again, so it can go.
        p.expectQuestion(QString::fromUtf8("Usunąć dokument ?"), Answer::Yes);
        p.expectQuestion(QString::fromUtf8("Jesteś pewien ?"), Answer::Yes);
        s.click(QString::fromUtf8("Usuń"));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    QCOMPARE(s.dm()->Tred->recordCount(), 0);
}

void TestDecyzje::settleOneTimeWithHandedOverEntry()
{
    Session s;
    // The default today, 3 April 2006, is past the 31 March due date, so handing over is allowed.
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    {
        ScriptedPrompter p;
        p.expectQuestion(QString::fromUtf8("Zatwierdzić dokument ?"), Answer::Yes);
        s.click(QStringLiteral("Zatw."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    s.w()->tabs()->setCurrentIndex(1);
    {
        ScriptedPrompter p;
        p.expectInfo(QString::fromUtf8("Wysłano do upomnień"));
        // Upom. hands the receivable over and marks it U.
        s.click(QStringLiteral("Upom."));
        QVERIFY2(p.done(), qPrintable(p.report()));
    }
    QCOMPARE(s.dm()->Tren->text(QStringLiteral("WyslaneUpomnienia")), QStringLiteral("U"));
    ScriptedPrompter p;
    p.expectQuestion(QString::fromUtf8("Rozliczyć ?"), Answer::Yes);
    // The two-digit year typed below is refused with this message before the full date is
    // accepted.
    p.expectInfo(QString::fromUtf8("Nie określono daty lub błędny format."));
    p.expectInfo(QString::fromUtf8("Rozliczono."));
    // Settling a handed-over receivable offers to take it out of the handed-over entries; Yes
    // clears U and leaves no row in sfkrn.
    p.expectQuestion(QString::fromUtf8("Wycofać należność z zapisów nie rozliczonych ?"), Answer::Yes);
    DialogScript d;
    d.expect(QStringLiteral("TFdata_zaplaty"), [](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("DataZaplaty"), QStringLiteral("2.04.20"));
        DialogScript::clickButton(dlg, QStringLiteral("OK")); // a two-digit year is no date
        testing::fill(dlg, QStringLiteral("DataZaplaty"), QStringLiteral("2.04.2006"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Rozlicz"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.dm()->Tren->text(QStringLiteral("Rozliczone")), QStringLiteral("R"));
    QCOMPARE(s.dm()->Tren->date(QStringLiteral("DataZaplaty")), QDate(2006, 4, 2));
    QCOMPARE(s.dm()->Tren->text(QStringLiteral("WyslaneUpomnienia")), QString());
    // sfkrn holds the handed-over entries, as handOverTwice shows; settling with Yes removed this
    // one.
    QCOMPARE(s.value(QStringLiteral("SELECT COUNT(*) FROM sfkrn")).toInt(), 0);
    // A settled receivable is not handed over, without a word.
    ScriptedPrompter none;
    // On a settled receivable Upom. does nothing and says nothing, which the empty prompter
    // proves.
    s.click(QStringLiteral("Upom."));
    QVERIFY2(none.done(), qPrintable(none.report()));
}

void TestDecyzje::settleCyclicWithPrepayment()
{
    Session s;
    // A cyclic decision with a cyclic amount of 100, ordinal already 2 and a prepayment of 30,
    // plus its open first receivable of 100.
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 100);
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z', numerplatnosci = 2, przedplata = 30"));
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, typ, kwota, datawystawienia, dataplatnosci, rozliczone,"
                         " wyslaneupomnienia, anulowane, numer) VALUES (100, 7, 'C', 100, '2006-03-01', '2006-03-31',"
                         " '', '', 'N', '12/2006-1')"));
    QVERIFY(s.start());
    s.w()->tabs()->setCurrentIndex(1);
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Przedpłata i wpłacona kwota nie wystarczają do rozliczenia."));
    p.expectInfo(QString::fromUtf8("Błędnie wpisana kwota."));
    p.expectInfo(QString::fromUtf8("Rozliczono. Obecna wysokość przedpłaty = 20"));
    DialogScript d;
    // OK keeps the offered payment date. The check below compares it with QDate::currentDate, not
    // with the pinned today, so the offered date follows the system clock.
    d.expect(QStringLiteral("TFdata_zaplaty"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFrozliczenie"), [](QDialog *dlg) {
        auto *r = static_cast<TFrozliczenie *>(dlg);
        // The dialog offers due 100, prepayment 30 and paid 70, the part the prepayment does not
        // cover.
        if (r->dueEdit()->text() != QStringLiteral("100,00") || r->prepaymentEdit()->text() != QStringLiteral("30,00")
            || r->paidEdit()->text() != QStringLiteral("70,00"))
            return int(QDialog::Rejected);
        // 60 paid plus 30 prepaid makes 90, short of 100, so the payment is refused.
        testing::fill(dlg, QStringLiteral("paid"), QStringLiteral("60"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // A negative payment is refused as a mistyped amount.
        testing::fill(dlg, QStringLiteral("paid"), QStringLiteral("-5"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // 90 paid plus 30 prepaid makes 120, and the 20 over the 100 due becomes the new
        // prepayment.
        testing::fill(dlg, QStringLiteral("paid"), QStringLiteral("90,00"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Rozlicz"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.value(QStringLiteral("SELECT przedplata FROM red")).toDouble(), 20.0);
    QCOMPARE(s.dm()->Tren->text(QStringLiteral("Rozliczone")), QStringLiteral("R"));
    QCOMPARE(s.dm()->Tren->date(QStringLiteral("DataZaplaty")), QDate::currentDate());

    ScriptedPrompter w;
    // Rozlicz on a settled receivable offers to withdraw the settlement.
    w.expectQuestion(QString::fromUtf8("Wycofać rozliczenie ?"), Answer::Yes);
    w.expectInfo(QString::fromUtf8("Wycofano rozliczenie. Obecna wysokość przedpłaty = 120"));
    s.click(QStringLiteral("Rozlicz"));
    QVERIFY2(w.done(), qPrintable(w.report()));
    // 120 equals both the 30 held before plus the 90 paid and the 20 left plus the 100 due; this
    // data does not tell those readings apart.
    QCOMPARE(s.value(QStringLiteral("SELECT przedplata FROM red")).toDouble(), 120.0);
}

void TestDecyzje::handOverTwice()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z'"));
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, typ, kwota, datawystawienia, dataplatnosci, rozliczone,"
                         " wyslaneupomnienia, anulowane, numer, ek_numer) VALUES (100, 7, '-', 100, '2006-03-01',"
                         " '2006-03-31', '', '', 'N', '12/2006-1', 5)"));
    // Today, 30 March, is one day before the 31 March due date, so handing over is refused.
    QVERIFY(s.start(QDate(2006, 3, 30)));
    s.w()->tabs()->setCurrentIndex(1);
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Data płatności nie minęła."));
    s.click(QStringLiteral("Upom."));
    QVERIFY2(p.done(), qPrintable(p.report()));
    s.w()->today = [] { return QDate(2006, 3, 31); }; // the due date itself counts
    ScriptedPrompter q;
    q.expectInfo(QString::fromUtf8("Wysłano do upomnień"));
    q.expectQuestion(QString::fromUtf8("Wysłać ponownie do upomnień ?"), Answer::No);
    q.expectQuestion(QString::fromUtf8("Wysłać ponownie do upomnień ?"), Answer::Yes);
    q.expectInfo(QString::fromUtf8("Najpierw usuń należność z Upomnień."));
    // The first click hands over. The second asks to send again, and No keeps things as they are.
    // The third, after Yes, is refused because the entry still sits among the handed-over ones.
    s.click(QStringLiteral("Upom."));
    s.click(QStringLiteral("Upom."));
    s.click(QStringLiteral("Upom."));
    QVERIFY2(q.done(), qPrintable(q.report()));
    // Only one handed-over entry exists, named by the receivable number.
    QCOMPARE(s.value(QStringLiteral("SELECT COUNT(*) FROM sfkrn")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("SELECT ident_ FROM sfkrn")).toString(), QStringLiteral("12/2006-1"));
}

void TestDecyzje::yearlyRunGatedByDate()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    // A number as long as the column: the ending must survive, as in the editor.
    s.addDecision(8, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), QStringLiteral("C"), 100, 50);
    // Both decisions are approved with ordinal 2, so their next receivables end in -2.
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z', numerplatnosci = 2"));
    // 31 December 2006 is before the 1 January 2007 date set by Session, so the run is refused.
    QVERIFY(s.start(QDate(2006, 12, 31)));
    QAction *generate = s.w()->menuAction(QStringLiteral("Decyzje"), QStringLiteral("Generuj nal. cykliczne"));
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Nie osiągnięto daty granicznej (zobacz menu->parametry)"));
    generate->trigger();
    QVERIFY2(p.done(), qPrintable(p.report()));

    // 10 January 2007 passes the date check.
    s.w()->today = [] { return QDate(2007, 1, 10); };
    ScriptedPrompter q;
    q.expectQuestion(QString::fromUtf8("Wygenerować należności cykliczne ?"), Answer::Yes);
    q.expectInfo(QString::fromUtf8("Wygenerowano należności cykliczne."));
    DialogScript d;
    d.expect(QStringLiteral("TFdata_nal"), [](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("DataNaleznosci"), QStringLiteral("10.01.2007"));
        testing::fill(dlg, QStringLiteral("TerminPlatnosci"), QStringLiteral("15.01.2007"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    generate->trigger();
    VERIFY_SCRIPTS(q, d);
    QCOMPARE(s.value(QStringLiteral("SELECT numer FROM ren WHERE id_red = 7")).toString(), QStringLiteral("12/2006-2"));
    // The generated amount is the decision's cyclic amount of 80, not its amount of 100.
    QCOMPARE(s.value(QStringLiteral("SELECT kwota FROM ren WHERE id_red = 7")).toDouble(), 80.0);
    QCOMPARE(s.value(QStringLiteral("SELECT dataplatnosci FROM ren WHERE id_red = 7")).toDate(), QDate(2007, 1, 15));
    // For the 30-character number, 28 characters are kept plus -2.
    QCOMPARE(s.value(QStringLiteral("SELECT numer FROM ren WHERE id_red = 8")).toString(),
             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01-2"));
    // A completed run moves the boundary date one year on, so a second run on the same day is
    // refused.
    QCOMPARE(s.value(QStringLiteral("SELECT datacykliczna FROM rparam")).toString(), QStringLiteral("2008-01-01"));
    ScriptedPrompter again;
    again.expectInfo(QString::fromUtf8("Nie osiągnięto daty granicznej (zobacz menu->parametry)"));
    generate->trigger();
    QVERIFY2(again.done(), qPrintable(again.report()));
}

// Run in December, the proposed due date is January of the coming year, and
// a due date typed before the day of issue is refused.
void TestDecyzje::yearlyRunDueDateNotBeforeIssue()
{
    // The boundary date is 1 January 2007, so a run on 14 December 2007 passes.
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z', numerplatnosci = 2"));
    QVERIFY(s.start(QDate(2007, 12, 14)));
    ScriptedPrompter q;
    q.expectQuestion(QString::fromUtf8("Wygenerować należności cykliczne ?"), Answer::Yes);
    q.expectInfo(QString::fromUtf8("Termin płatności wcześniejszy niż data należności."));
    q.expectInfo(QString::fromUtf8("Wygenerowano należności cykliczne."));
    QString proposed;
    DialogScript d;
    d.expect(QStringLiteral("TFdata_nal"), [&proposed](QDialog *dlg) {
        // Reads the two offered dates before anything is typed.
        proposed = dlg->findChild<QWidget *>(QStringLiteral("DataNaleznosci"))->findChild<QLineEdit *>()->text()
            + QLatin1Char(' ') + dlg->findChild<QWidget *>(QStringLiteral("TerminPlatnosci"))->findChild<QLineEdit *>()->text();
        // 13 December is a day before the 14 December issue date and is refused; the same day as
        // the issue date is accepted.
        testing::fill(dlg, QStringLiteral("TerminPlatnosci"), QStringLiteral("13.12.2007"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        testing::fill(dlg, QStringLiteral("TerminPlatnosci"), QStringLiteral("14.12.2007"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.w()->menuAction(QStringLiteral("Decyzje"), QStringLiteral("Generuj nal. cykliczne"))->trigger();
    VERIFY_SCRIPTS(q, d);
    // The offered dates are today as the issue date and 15 January of the next year as the due
    // date.
    QCOMPARE(proposed, QStringLiteral("14.12.2007 15.01.2008"));
    QCOMPARE(s.value(QStringLiteral("SELECT dataplatnosci FROM ren")).toDate(), QDate(2007, 12, 14));
}

void TestDecyzje::searchAndSort()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    s.addDecision(8, QStringLiteral("11/2006"), QStringLiteral("-"), 100);
    // Decision 7 moves to contractor 2, so sorting by contractor puts 8 first while sorting by id
    // puts 7 first.
    s.sql(QStringLiteral("UPDATE red SET id_ek = 2 WHERE id_red = 7"));
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, numer, anulowane) VALUES (100, 7, '12/2006-1', 'N'),"
                         " (101, 7, '12/2006-2', 'N')"));
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Nie znaleziono dokumentu."));
    DialogScript d;
    d.expect(QStringLiteral("TFfind_red"), [](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("Numer"), QStringLiteral("12/2006-2"));
        DialogScript::clickButton(dlg, QStringLiteral("OK")); // decisions tab: none
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    d.expect(QStringLiteral("TFfind_red"), [](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("Numer"), QStringLiteral("12/2006-2"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // search(0) looks among decisions, where the receivable number 12/2006-2 is not found.
    // search(1), on the receivables tab, lands on receivable 101.
    s.w()->search(0);
    s.w()->tabs()->setCurrentIndex(1);
    s.w()->search(1);
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.dm()->Tren->integer(QStringLiteral("Id_ren")), 101);

    s.w()->tabs()->setCurrentIndex(0);
    QTest::mouseClick(s.w()->sortButton(0, 4), Qt::LeftButton); // "Id. kontrah."
    s.dm()->Tred->first();
    QCOMPARE(s.dm()->Tred->integer(QStringLiteral("Id_red")), 8);
    QTest::mouseClick(s.w()->sortButton(0, 0), Qt::LeftButton); // "Id"
    s.dm()->Tred->first();
    QCOMPARE(s.dm()->Tred->integer(QStringLiteral("Id_red")), 7);
    // Text order puts 11/2006 before 12/2006.
    QTest::mouseClick(s.w()->sortButton(0, 1), Qt::LeftButton); // "Numer"
    s.dm()->Tred->first();
    QCOMPARE(s.dm()->Tred->text(QStringLiteral("Numer")), QStringLiteral("11/2006"));
}

void TestDecyzje::contractorNamedByDecisionIsKept()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dla kontrahenta istnieją wystawione decyzje."));
    p.expectQuestion(QStringLiteral("Usunąć kontrahenta ?"), Answer::Yes);
    // Contractor 5 has decision 7, so removal is refused with a message and no question.
    // Contractor 6 has none, so it is asked about and deleted, leaving one row in ek.
    s.dm()->Tek->locate(QStringLiteral("Numer"), 5);
    s.w()->contractors()->remove();
    s.dm()->Tek->locate(QStringLiteral("Numer"), 6);
    s.w()->contractors()->remove();
    QVERIFY2(p.done(), qPrintable(p.report()));
    QCOMPARE(s.value(QStringLiteral("SELECT COUNT(*) FROM ek")).toInt(), 1);
    QVERIFY(!s.w()->contractors()->filterBox());
}

void TestDecyzje::registersPrinted()
{
    Session s;
    // Decision 7 is one-time for 1234.5, 8 is cyclic for 100, 9 stays unapproved and 10 is issued
    // in February; only 7 and 8 belong in a March register.
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 1234.5);
    s.addDecision(8, QStringLiteral("11/2006"), QStringLiteral("C"), 100, 80);
    s.addDecision(9, QStringLiteral("13/2006"), QStringLiteral("-"), 50);  // not approved
    s.addDecision(10, QStringLiteral("14/2006"), QStringLiteral("-"), 60); // issued in February
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z' WHERE id_red <> 9"));
    s.sql(QStringLiteral("UPDATE red SET datawystawienia = '2006-02-01' WHERE id_red = 10"));
    // Decision 8 is limited until 31 December 2007, so the register prints Do daty: and that date.
    s.sql(QStringLiteral("UPDATE red SET bezterminowa = 'N', datawaznosci = '2007-12-31' WHERE id_red = 8"));
    s.sql(QString::fromUtf8("UPDATE rparam SET fnazwa1 = 'Starostwo Powiatowe', fadres1 = 'ul. Główna 1'"));
    QVERIFY(s.start());
    TFprint_rej *dlg = s.w()->registerDialog();
    testing::fill(dlg, QStringLiteral("from"), QStringLiteral("1.03.2006"));
    testing::fill(dlg, QStringLiteral("to"), QStringLiteral("31.03.2006"));
    report::Document doc = *dlg->build();
    QCOMPARE(doc.pages.size(), 1);
    if (qEnvironmentVariableIsSet("ORDAX_SHOT_DIR"))
        report::writePdf(doc, qEnvironmentVariable("ORDAX_SHOT_DIR") + QStringLiteral("/decyzje-register.pdf"));
    QStringList texts;
    for (const report::Item &it : doc.pages.first().items)
        if (it.kind == report::Item::Kind::Text)
            texts << it.text;
    QVERIFY(texts.contains(QString::fromUtf8("REJETR DECYZJI ZA ZAJĘCIE PASA DROGOWEGO DRÓG POWIATOWYCH - ROCZNIE")));
    QVERIFY(texts.contains(QStringLiteral("Starostwo Powiatowe")));
    QVERIFY(texts.contains(QStringLiteral("Bezterminowa")));
    QVERIFY(texts.contains(QStringLiteral("Do daty:")));
    QVERIFY(texts.contains(QStringLiteral("31.12.2007")));
    // The total 1 334,50 is 1 234,50 plus 100,00, and the Polish thousands separator is the
    // non-breaking space U+00A0.
    QVERIFY(texts.contains(QStringLiteral("1 334,50").replace(QLatin1Char(' '), QChar(0x00A0))));
    // The rows in the money format of the total.
    QVERIFY(texts.contains(QStringLiteral("1 234,50").replace(QLatin1Char(' '), QChar(0x00A0))));
    QVERIFY(texts.contains(QStringLiteral("100,00")));
    // A plain 100 must not appear, because the cyclic row's amount is printed as 100,00.
    QVERIFY(!texts.contains(QStringLiteral("100")));
    QVERIFY(!texts.contains(QStringLiteral("13/2006")));
    QVERIFY(!texts.contains(QStringLiteral("14/2006")));
    // 11/2006 is listed before 12/2006.
    QVERIFY(texts.indexOf(QStringLiteral("11/2006")) < texts.indexOf(QStringLiteral("12/2006")));
    QVERIFY(texts.contains(QStringLiteral("Strona: 1")));
    // Both kinds chosen: nothing.
    dlg->onlyOneTime()->setChecked(true);
    dlg->onlyCyclic()->setChecked(true);
    doc = *dlg->build();
    texts.clear();
    for (const report::Item &it : doc.pages.first().items)
        texts << it.text;
    QVERIFY(!texts.contains(QStringLiteral("12/2006")));
    QVERIFY(texts.contains(QStringLiteral("0,00")));
}

void TestDecyzje::parametersRefuseAHalfTypedDate()
{
    Session s;
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Nie określono daty lub błędny format."));
    DialogScript d;
    d.expect(QStringLiteral("TFparam"), [](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("FNazwa1"), QStringLiteral("Starostwo Powiatowe"));
        // A two-digit year is refused with the date format message, and the four-digit date is
        // then saved.
        testing::fill(dlg, QStringLiteral("DataCykliczna"), QStringLiteral("1.01.20"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        testing::fill(dlg, QStringLiteral("DataCykliczna"), QStringLiteral("1.01.2008"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(QStringLiteral("Opcje"));
    VERIFY_SCRIPTS(p, d);
    // The saved boundary date reads back from the database as 2008-01-01.
    QCOMPARE(s.value(QStringLiteral("SELECT fnazwa1 || ' ' || datacykliczna FROM rparam")).toString(),
             QStringLiteral("Starostwo Powiatowe 2008-01-01"));
    // Cancelled: nothing changes.
    DialogScript c;
    QString shownDate;
    c.expect(QStringLiteral("TFparam"), [&shownDate](QDialog *dlg) {
        shownDate = testing::typingField(dlg, QStringLiteral("DataCykliczna"))->text();
        testing::fill(dlg, QStringLiteral("FNazwa1"), QStringLiteral("Inny"));
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    s.click(QStringLiteral("Opcje"));
    QVERIFY2(c.done(), qPrintable(c.report()));
    QCOMPARE(shownDate, QStringLiteral("1.01.2008")); // Polish, whatever the machine's locale
    QCOMPARE(s.value(QStringLiteral("SELECT fnazwa1 FROM rparam")).toString(), QStringLiteral("Starostwo Powiatowe"));
    // Cancelling leaves the parameter table in Browse rather than in edit.
    QCOMPARE(s.dm()->Trparam->state(), store::State::Browse);
}

void TestDecyzje::refusedPostIsShown()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectError(QString::fromUtf8("Rekord został w międzyczasie zmieniony przez inny program. "
                                    "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
    DialogScript d;
    d.expect(QStringLiteral("TFEred"), [&s](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("Kwota"), QStringLiteral("120"));
        // Another workstation changes the amount meanwhile.
        s.sql(QStringLiteral("UPDATE red SET kwota = 130, _ver = _ver + 1"));
        // Bumping _ver marks the row as changed since the editor read it. OK then fails with the
        // error message and the editor stays open.
        QTest::mouseClick(static_cast<TFEred *>(dlg)->okButton(), Qt::LeftButton);
        // If the editor closed, the save went through and the amount check below fails.
        if (!dlg->isVisible())
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    // Anuluj after typing asks to discard the changes, and Yes closes the editor.
    p.expectQuestion(QString::fromUtf8("Anulować zmiany ?"), Answer::Yes);
    s.click(QString::fromUtf8("Zmień"));
    VERIFY_SCRIPTS(p, d);
    // The other workstation's 130 stays, and the 120 typed here was never written.
    QCOMPARE(s.value(QStringLiteral("SELECT kwota FROM red")).toDouble(), 130.0);
    QCOMPARE(s.dm()->Tred->state(), store::State::Browse);
}

void TestDecyzje::paymentsRegister()
{
    Session s;
    // Only receivables exist here: 100 settled on 2 April, 80 open, and 70 open but cancelled.
    // Decisions 7 and 8 are not in red.
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, numer, kwota, datawystawienia, dataplatnosci, datazaplaty,"
                         " rozliczone, anulowane, ek_nazwa) VALUES"
                         " (100, 7, '12/2006-1', 100, '2006-03-01', '2006-03-31', '2006-04-02', 'R', 'N', 'Zapłacił'),"
                         " (101, 7, '12/2006-2', 80, '2006-03-05', '2006-04-15', NULL, '', 'N', 'Winien'),"
                         " (102, 8, '13/2006-1', 70, '2006-03-06', '2006-04-15', NULL, '', 'T', 'Anulowany')"));
    QVERIFY(s.start());
    TFprint_rej *dlg = s.w()->paymentsDialog();
    // The payments dialog starts with only open receivables selected.
    QVERIFY(dlg->onlyOpen()->isChecked());
    testing::fill(dlg, QStringLiteral("from"), QStringLiteral("1.03.2006"));
    testing::fill(dlg, QStringLiteral("to"), QStringLiteral("31.03.2006"));
    auto texts = [dlg] {
        QStringList out;
        const report::Document doc = *dlg->build();
        for (const report::Item &it : doc.pages.first().items)
            out << it.text;
        return out;
    };
    QStringList t = texts();
    QVERIFY(t.contains(QString::fromUtf8("REJETR PŁATNOŚCI - DECYZJE ZA ZAJĘCIE PASA DROGOWEGO DRÓG POWIATOWYCH")));
    QVERIFY(t.contains(QStringLiteral("Winien")));
    QVERIFY(!t.contains(QString::fromUtf8("Zapłacił")));
    QVERIFY(!t.contains(QStringLiteral("Anulowany")));
    // The open, uncancelled 80 is the amount listed.
    QVERIFY(t.contains(QStringLiteral("80,00")));
    // Unchecking brings in the settled row with its payment date. The total 180,00 is 100 plus 80,
    // so the cancelled 70 stays out.
    QTest::mouseClick(dlg->onlyOpen(), Qt::LeftButton);
    t = texts();
    QVERIFY(t.contains(QString::fromUtf8("Zapłacił")));
    QVERIFY(t.contains(QStringLiteral("2.04.2006")));
    QVERIFY(t.contains(QStringLiteral("180,00")));
}

void TestDecyzje::decisionWithoutDateOfIssueRefused()
{
    Session s;
    QVERIFY(s.start(QDate(2006, 3, 10)));
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Brak daty wystawienia."));
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFEred"), [](QDialog *dlg) {
        auto *e = static_cast<TFEred *>(dlg);
        testing::fill(dlg, QStringLiteral("Numer"), QStringLiteral("12/2006"));
        testing::fill(dlg, QStringLiteral("Kwota"), QStringLiteral("100"));
        testing::fill(dlg, QStringLiteral("DataWystawienia"), QString()); // the offered day wiped out
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        // If the editor closed here, the decision was saved without a date and the test fails
        // below.
        if (!dlg->isVisible())
            return int(QDialog::Accepted);
        testing::fill(dlg, QStringLiteral("DataWystawienia"), QStringLiteral("9.03.2006"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        return dlg->result();
    });
    s.click(QStringLiteral("Dodaj"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.value(QStringLiteral("SELECT datawystawienia FROM red")).toDate(), QDate(2006, 3, 9));
}

void TestDecyzje::editorKeepsTheDecisionsContractor_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("name");
    // The register data of the decision's contractor counts; one that is gone
    // leaves the decision as it was, never somebody else's.
    QTest::newRow("contractor renamed") << "UPDATE ek SET nazwa = 'Łucja Nowak' WHERE id_ek = 1" << "Łucja Nowak";
    QTest::newRow("contractor gone") << "DELETE FROM ek WHERE id_ek = 1" << "Łucja Śliwińska";
}

void TestDecyzje::editorKeepsTheDecisionsContractor()
{
    QFETCH(QString, change);
    QFETCH(QString, name);
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("C"), 100, 80);
    s.sql(QStringLiteral("UPDATE red SET zatwierdzone = 'Z'"));
    s.sql(change);
    QVERIFY(s.start());
    // refresh so the renamed or deleted contractor is seen, then contractor 6 is made current, so
    // the editor cannot take its contractor from the current row.
    s.dm()->Tek->refresh();
    QVERIFY(s.dm()->Tek->locate(QStringLiteral("Numer"), 6)); // the register was left on another one
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dokument zatwierdzony !"));
    QString shown;
    DialogScript d;
    d.expect(QStringLiteral("TFEred"), [&shown](QDialog *dlg) {
        // Captures the read-only field that shows the contractor's name.
        for (QLineEdit *e : dlg->findChildren<QLineEdit *>())
            if (e->isReadOnly() && e->text().startsWith(QString::fromUtf8("Łucja")))
                shown = e->text();
        testing::fill(dlg, QStringLiteral("KwotaCykliczna"), QStringLiteral("90"));
        QTest::mouseClick(static_cast<TFEred *>(dlg)->okButton(), Qt::LeftButton);
        return dlg->result();
    });
    s.click(QString::fromUtf8("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(shown, name);
    // Id, register number and symbol stay those of contractor 1 in both rows, and only the name
    // follows the register while the contractor still exists.
    QCOMPARE(s.value(QStringLiteral("SELECT id_ek || '|' || ek_numer || '|' || ek_symbol || '|' || ek_nazwa FROM red"))
                 .toString(),
             QStringLiteral("1|5|ŚLIW|") + name);
    QCOMPARE(s.value(QStringLiteral("SELECT kwotacykliczna FROM red")).toDouble(), 90.0);
}

void TestDecyzje::cancelledEditKeepsTheDecision()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    s.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    QVERIFY(s.dm()->Tred->locate(QStringLiteral("Id_red"), 8));
    DialogScript d;
    // Cancelling the edit of decision 8 must leave it current.
    d.expect(QStringLiteral("TFEred"), DialogScript::press(QStringLiteral("Anuluj")));
    s.click(QString::fromUtf8("Zmień"));
    // No message box may appear, which the session's strict prompter checks.
    VERIFY_SCRIPTS(s.strictPrompts(), d);
    // The next command acts on the decision the clerk had chosen.
    ScriptedPrompter p;
    p.expectQuestion(QString::fromUtf8("Usunąć dokument ?"), Answer::Yes);
    p.expectQuestion(QString::fromUtf8("Jesteś pewien ?"), Answer::Yes);
    s.click(QString::fromUtf8("Usuń"));
    QVERIFY2(p.done(), qPrintable(p.report()));
    // Decision 8 was deleted, so 12/2006 remains.
    QCOMPARE(s.value(QStringLiteral("SELECT numer FROM red")).toString(), QStringLiteral("12/2006"));
}

void TestDecyzje::escapeAsksWhenSomethingWasTyped_data()
{
    QTest::addColumn<bool>("leaveField");
    QTest::newRow("typed and left with Tab") << true;
    QTest::newRow("typed, the cursor still in the field") << false;
}

// Esc on an untouched decision closes it; after typing it asks, and "Nie"
// keeps the editor open with what was typed.
void TestDecyzje::escapeAsksWhenSomethingWasTyped()
{
    // Decision 8, with road DP 1, is opened twice: once for Esc on the untouched editor, once
    // after typing.
    QFETCH(bool, leaveField);
    Session s;
    s.addDecision(8, QStringLiteral("13/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    bool closedUntouched = false, stayedOpen = false;
    QString kept;
    DialogScript d;
    d.expect(QStringLiteral("TFEred"), [&](QDialog *dlg) {
        QTest::keyClick(dlg, Qt::Key_Escape);
        // On the untouched editor Esc closes it without a question.
        closedUntouched = !dlg->isVisible();
        return dlg->result();
    });
    d.expect(QStringLiteral("TFEred"), [&](QDialog *dlg) {
        QLineEdit *road = testing::typingField(dlg, QStringLiteral("Droga"));
        if (leaveField) {
            // Per the row name, the road becomes DP 2 and focus leaves the field.
            testing::type(road, QStringLiteral("DP 2"));
        } else {
            road->setFocus();
            // The cursor goes to the end so the x is appended, giving DP 1x while the field still
            // has focus.
            QTest::keyClick(road, Qt::Key_End);
            testing::typeKeys(road, QStringLiteral("x"));
        }
        // The first Esc asks, and No keeps the editor open with the typed text.
        QTest::keyClick(dlg, Qt::Key_Escape);
        stayedOpen = dlg->isVisible();
        kept = road->text();
        // The second Esc asks again, and Yes closes without saving.
        QTest::keyClick(dlg, Qt::Key_Escape);
        // -1 flags an editor that is still open.
        return dlg->isVisible() ? -1 : dlg->result();
    });
    ScriptedPrompter p;
    p.expectQuestion(QString::fromUtf8("Anulować zmiany ?"), Answer::No);
    p.expectQuestion(QString::fromUtf8("Anulować zmiany ?"), Answer::Yes);
    s.click(QString::fromUtf8("Zmień"));
    s.click(QString::fromUtf8("Zmień"));
    VERIFY_SCRIPTS(p, d);
    QVERIFY(closedUntouched);
    QVERIFY(stayedOpen);
    QCOMPARE(kept, leaveField ? QStringLiteral("DP 2") : QStringLiteral("DP 1x"));
    // The database still holds DP 1.
    QCOMPARE(s.value(QStringLiteral("SELECT droga FROM red")).toString(), QStringLiteral("DP 1"));
}

void TestDecyzje::badPeriodGivesNoRegister_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("from");
    // An empty or impossible start date, on both the decision and the payments register.
    QTest::newRow("decisions, empty") << 0 << "Rejestr" << "TFprint_rej" << "";
    QTest::newRow("decisions, mistyped") << 0 << "Rejestr" << "TFprint_rej" << "31.02.2006";
    QTest::newRow("payments, empty") << 1 << QString::fromUtf8("Płatności") << "TFprint_plat" << "";
}

void TestDecyzje::badPeriodGivesNoRegister()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(QString, from);
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    QVERIFY(s.start());
    s.w()->tabs()->setCurrentIndex(tab);
    ScriptedPrompter p;
    // Each row expects this message and no preview window, because DialogScript expects only the
    // period dialog.
    p.expectInfo(QString::fromUtf8("Błąd obliczeń..."));
    DialogScript d; // and no preview
    d.expect(dialog, [&button, &from](QDialog *dlg) {
        testing::fill(dlg, QStringLiteral("from"), from);
        QString print = button == QLatin1String("Rejestr") ? QStringLiteral("Wydruk rejestru")
                                                            : QString::fromUtf8("Wydruk płatności");
        // The print choice is picked before OK.
        DialogScript::clickButton(dlg, print);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    s.click(button);
    VERIFY_SCRIPTS(p, d);
}

void TestDecyzje::registerHeadingsFitTheirColumns()
{
    Session s;
    s.addDecision(7, QStringLiteral("12/2006"), QStringLiteral("-"), 100);
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, numer, kwota, datawystawienia, dataplatnosci, rozliczone,"
                         " anulowane) VALUES (100, 7, '12/2006-1', 100, '2006-03-01', '2006-03-31', '', 'N')"));
    QVERIFY(s.start());
    // Text measured as the layout measures it, at 1200 dots an inch.
    QImage surface(1, 1, QImage::Format_Mono);
    // 1200 / 0.0254 is about 47 244 dots per metre, or 47.24 dots per millimetre, the factor that
    // turns font measures into millimetres below.
    surface.setDotsPerMeterX(qRound(1200 / 0.0254));
    surface.setDotsPerMeterY(qRound(1200 / 0.0254));
    const double dotsPerMm = 1200 / 25.4;
    for (TFprint_rej *dlg : {s.w()->registerDialog(), s.w()->paymentsDialog()}) {
        testing::fill(dlg, QStringLiteral("from"), QStringLiteral("1.01.2006"));
        testing::fill(dlg, QStringLiteral("to"), QStringLiteral("31.12.2006"));
        const report::Document doc = *dlg->build();
        if (qEnvironmentVariableIsSet("ORDAX_SHOT_DIR"))
            report::writePdf(doc, qEnvironmentVariable("ORDAX_SHOT_DIR") + QLatin1Char('/') + dlg->objectName()
                                      + QStringLiteral(".pdf"));
        // Headings h0 to h7 are looked up by name on the first page of each register.
        for (int c = 0; c < 8; ++c) {
            const report::Item *h = doc.pages.first().find(QStringLiteral("h%1").arg(c));
            QVERIFY(h);
            // The font is resolved for the 1200 dpi surface, so its metrics match the ones the
            // layout uses.
            const QFont font(h->font.toQFont(), &surface);
            const QFontMetricsF metrics(font, &surface);
            // A heading with no stored line breaks is measured as its text alone.
            const QStringList lines = h->lines.isEmpty() ? QStringList{h->text} : h->lines;
            // Every letter printed, words kept whole, all within the box.
            QCOMPARE(lines.join(QLatin1Char(' ')), h->text);
            for (const QString &line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) / dotsPerMm <= h->rect.width(), qPrintable(line));
            // All lines stacked must fit the box height.
            QVERIFY2(lines.size() * metrics.height() / dotsPerMm <= h->rect.height(), qPrintable(h->text));
        }
    }
}

// A camt.053 statement from the menu: the payment naming a receivable
// settles it on the payment's day, the other stays on the list.
void TestDecyzje::statementSettlesFromItsWindow()
{
    Session s;
    // Decision 10 with an open receivable D/1/2006-1 of 120, due on 31 March 2006.
    s.addDecision(10, QStringLiteral("D/1/2006"), QStringLiteral("-"), 120);
    s.sql(QStringLiteral("INSERT INTO ren (id_ren, id_red, id_ek, ek_numer, ek_nazwa, typ, kwota, dataplatnosci, "
                         "rozliczone, anulowane, numer) VALUES (100, 10, 1, 5, 'Łucja Śliwińska', '-', 120, "
                         "'2006-03-31', '', 'N', 'D/1/2006-1')"));
    QTemporaryDir files;
    const QString file = files.path() + QStringLiteral("/wyciag.xml");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two credit entries: 120.00 whose remittance text names D/1/2006-1, and 9.00 whose text
        // names no receivable.
        f.write(QString::fromUtf8(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><Stmt>\n"
                    "<Id>7/2006</Id><Acct><Id><IBAN>PL61109010140000071219812874</IBAN></Id></Acct>\n"
                    "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Dt><Dt>2006-04-03</Dt></Dt></Bal>\n"
                    "<Ntry><Amt Ccy=\"PLN\">120.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2006-04-02</Dt></BookgDt>\n"
                    "<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Łucja Śliwińska</Nm></Dbtr></RltdPties>\n"
                    "<RmtInf><Ustrd>Opłata D/1/2006-1</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n"
                    "<Ntry><Amt Ccy=\"PLN\">9.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2006-04-02</Dt></BookgDt>\n"
                    "<NtryDtls><TxDtls><RmtInf><Ustrd>Darowizna</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n"
                    "</Stmt></BkToCstmrStmt></Document>\n")
                    .toUtf8());
    }
    QVERIFY(s.start());
    ScriptedPrompter p;
    p.expectInfo(QString::fromUtf8("Rozliczono należności: 1. Nie rozliczono wpłat: 1 (zostają na liście)."));
    DialogScript d;
    d.expect(QStringLiteral("statementFile"), [&](QDialog *dlg) {
        // The file chooser is filled with the path just written.
        testing::fill(dlg, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(dlg, QString::fromUtf8("Otwórz"));
    });
    QStringList results;
    d.expect(QStringLiteral("TFWyciag"), [&](QDialog *dlg) {
        auto *grid = dlg->findChild<QTableWidget *>(QStringLiteral("lines"));
        // Rozlicz in the statement window settles what it can match; columns 0 and 8 of each row
        // are then collected.
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("Rozlicz")), Qt::LeftButton);
        for (int r = 0; r < grid->rowCount(); ++r)
            results << grid->item(r, 0)->text() + QLatin1Char(' ') + grid->item(r, 8)->text();
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    s.w()->menuAction(QString::fromUtf8("Należności"), QString::fromUtf8("Wyciąg bankowy"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(results, QStringList({QString::fromUtf8("5 rozliczono należność D/1/2006-1"),
                                   QString::fromUtf8("8 nie rozliczono: nie dopasowano należności")}));
    // The receivable is settled on the statement's booking date, 2 April, not on the pinned today
    // of 3 April.
    QCOMPARE(s.value(QStringLiteral("SELECT rozliczone FROM ren WHERE id_ren = 100")).toString(), QStringLiteral("R"));
    QCOMPARE(s.value(QStringLiteral("SELECT datazaplaty FROM ren WHERE id_ren = 100")).toDate(), QDate(2006, 4, 2));
}

QTEST_MAIN(TestDecyzje)
#include "tst_decyzje.moc"
