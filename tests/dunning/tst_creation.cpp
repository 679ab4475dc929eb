/*
 * Tests creating a reminder through the TFCupom window. Each test builds a Creation session on an
 * empty database with set counters, two contractors and their ledger entries. It picks a
 * contractor either directly through choose or through menu action 12 with its dialogs driven by
 * DialogScript. It then selects receivables and creates the reminder by calling createReminder or
 * by pressing keys. Results are checked in the written upn and upp rows and in the advanced or
 * unchanged param counters. Every prompt is expected through ScriptedPrompter, whose done() fails
 * on any message not scripted or not shown.
 */
#include "common/windows/contractors.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/startup.h"
#include "dunning/reminders/reminder_creation.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;

// Contractor 5 with three receivables (document dates 10, 2 and 20 May) and a
// payment; contractor 6 with one receivable on account 201.
struct Creation : testing::RivovoSession {
    // The counters set here (id_upn 20, id_upp 40, up_numer 7) are the ids and number the tests
    // expect the first reminder to get. opcje4 is bound as a parameter and defaults to "0".
    // start() comes after the inserts, so the program opens on this data.
    explicit Creation(const QString &opcje4 = QStringLiteral("0")) : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        sql(QStringLiteral("UPDATE param SET id_upn = 20, id_upp = 40, up_numer = 7, koszt = 11.6, opcje4 = :o"),
            {{QStringLiteral("o"), opcje4}});
        // Contractor numbers 5 and 6 are what choose and the TFBek scripts locate in Tek.
        sql(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, nazwa, adres, miasto, miasto_kod, nip, regon, bank, konto, rodzaj) VALUES "
            "(1, 5, 'Łucja Śliwińska', 'Żytnia 7', 'Łódź', '90-100', '725-000-00-01', '123', 'PKO', '11 2222', '4'),"
            "(2, 6, 'Inny', 'Polna 1', 'Łask', '98-100', '725-000-00-02', '', '', '', '4')"));
        // Contractor 5 has four entries, and positionsInDateOrderWithSums finds three in Tsfkrn1
        // and one in Tsfkrn2. The three receivables add up to 100.10 + 200.20 + 300.30 = 600.60.
        // The last entry, on account 201 for contractor 6, is what offeredByAccountOption depends
        // on.
        sql(QStringLiteral(
            "INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, kmadat_1, id_kop, ident_, kwotaw, datdok, datdow, datpla) VALUES "
            "(1, 78, 222, 0, 5, 'FV/10', 100.10, '2024-05-10', '2024-05-09', '2023-02-28'),"
            "(2, 78, 222, 0, 5, 'FV/02', 200.20, '2024-05-02', '2024-05-01', '2024-02-28'),"
            "(3, 78, 222, 0, 5, 'FV/20', 300.30, '2024-05-20', '2024-05-19', '2024-12-31'),"
            "(4, 90, 0, 0, 5, 'KP/1', 0, '2024-05-21', '2024-05-21', NULL),"
            "(5, 78, 201, 0, 6, 'FV/99', 50, '2024-05-01', '2024-05-01', '2024-06-01')"));
        // Starting the session here means each test begins with the frame already open on this
        // data.
        start();
    }
    // The contractor chosen as action 12 does, then the window's selection.
    void choose(int numer)
    {
        // Both entry views are closed before Tek moves and reopened after it. This makes them read
        // again for the contractor now current.
        DM->Tsfkrn1->close();
        DM->Tsfkrn2->close();
        DM->Tek->locate(QStringLiteral("Numer"), numer);
        DM->Tsfkrn1->open();
        DM->Tsfkrn2->open();
    }
    void select(const QList<int> &rows)
    {
        // Adds the given grid rows to the selection without clearing what is already selected.
        auto *grid = windows().FCupom->receivables();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    qint64 count(const QString &sql)
    {
        // Reads the first column of the first row as an integer. Tests use this for COUNT(*) and
        // also for single param values.
        store::Query q(DM->DSP());
        q.setSql(sql);
        q.open();
        return q.integer(q.columnNames().first());
    }
};

class TestCreation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Skips the whole test case unless the engine under test is one that ORDAX_REQUIRE_ENGINE
        // allows.
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        // No Polish locale here: the program's frame sets it, whatever the machine has.
    }
    void positionsInDateOrderWithSums();
    void entryWithoutDueDateIsNamed();
    void costZero();
    void nothingSelected();
    void offeredByAccountOption_data();
    void offeredByAccountOption();
    void failureInTheMiddleWritesNothing();
    void storedReminderIsToldWhenTheRegisterCannotBeReadAgain();
    void chooserCancelledStillReopensAndSetsCost();
    void enterAfterTheDescription_data();
    void enterAfterTheDescription();
    void opensAtTheDate();
};

void TestCreation::positionsInDateOrderWithSums()
{
    Creation c;
    c.choose(5);
    // For contractor 5, Tsfkrn1 holds its three receivables and Tsfkrn2 the one remaining entry.
    QCOMPARE(DM->Tsfkrn1->recordCount(), 3);
    QCOMPARE(DM->Tsfkrn2->recordCount(), 1);
    // Grid rows follow document date, so rows 0, 1 and 2 are FV/02, FV/10 and FV/20.
    c.select({0, 1, 2});
    testing::shot(windows().FCupom.get(), QStringLiteral("cupom")); // showing sets the date to today
    // 116000 units become Koszty 11.60, and Razem is 600.60 + 11.60 = 612.20.
    windows().FCupom->setCost(text::Currency::fromUnits(116000));
    windows().FCupom->descriptionEdit()->setText(QStringLiteral("Zaległe opłaty"));
    // Set after the shot, since showing the window would overwrite it.
    windows().FCupom->dateEdit()->setValue(QDate(2024, 6, 3));
    QVERIFY(windows().FCupom->createReminder());
    // The id comes from id_upn 20 and the number from up_numer 7, both set by the Creation
    // constructor.
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Id_upn")), 20);
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), 7);
    QCOMPARE(DM->Tupn->date(QStringLiteral("Data")), QDate(2024, 6, 3));
    QCOMPARE(DM->Tupn->number(QStringLiteral("Kwota")), 600.60);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Koszty")), 11.60);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), 612.20);
    QCOMPARE(DM->Tupn->text(QStringLiteral("K_nazwa")), QStringLiteral("Łucja Śliwińska"));
    QCOMPARE(DM->Tupn->text(QStringLiteral("K_regon")), QStringLiteral("123"));
    QCOMPARE(DM->Tupn->text(QStringLiteral("Opis")), QStringLiteral("Zaległe opłaty"));
    QCOMPARE(DM->Tupn->logical(QStringLiteral("Anulowane")), false);
    struct P { int lp; const char *faktura; QDate from; };
    // Lp follows document date, not entry id: FV/02, which is entry 2, comes first. Each
    // Odsetki_od is the day after that entry's datpla.
    const P expected[] = {{1, "FV/02", QDate(2024, 2, 29)}, {2, "FV/10", QDate(2023, 3, 1)}, {3, "FV/20", QDate(2025, 1, 1)}};
    int i = 0;
    // The positions get Id_upp 40, 41 and 42 in Lp order, and each carries the reminder's number
    // 7.
    for (DM->Tupp->first(); !DM->Tupp->eof(); DM->Tupp->next(), ++i) {
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Lp")), expected[i].lp);
        QCOMPARE(DM->Tupp->text(QStringLiteral("Faktura")), QString::fromLatin1(expected[i].faktura));
        QCOMPARE(DM->Tupp->date(QStringLiteral("Odsetki_od")), expected[i].from);
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Numer_up")), 7);
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Id_upp")), 40 + i);
        QVERIFY(DM->Tupp->isEmpty(QStringLiteral("Kwota_od")));
    }
    QCOMPARE(i, 3);
    // Refreshed to read the counters as the creation wrote them: id_upn 20 becomes 21, up_numer 7
    // becomes 8, and id_upp 40 becomes 43 after three positions.
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upn")), 21);
    QCOMPARE(DM->Tparam->integer(QStringLiteral("up_numer")), 8);
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upp")), 43);
    // The entry now shows the reminder it went into.
    QVERIFY(DM->Tsfkrn1->first());
    // With Tsfkrn1 on its first entry, Tupp2 shows number 7, the reminder that entry went into.
    QCOMPARE(DM->Tupp2->integer(QStringLiteral("Numer_up")), 7);
}

void TestCreation::entryWithoutDueDateIsNamed()
{
    Creation c;
    // Cleared before choose, so the views read FV/20 with no due date.
    DM->DSP().execute(QStringLiteral("UPDATE sfkrn SET datpla = NULL WHERE id_fkrn = 3"));
    c.choose(5);
    c.select({0, 1, 2});
    // Ten backspaces clear the field before the date is typed. The next check confirms the typed
    // text was parsed.
    testing::typeKeys(windows().FCupom->dateEdit()->lineEdit(), QStringLiteral("\b\b\b\b\b\b\b\b\b\b3.06.2024"));
    QCOMPARE(windows().FCupom->dateEdit()->value(), QDate(2024, 6, 3));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Zapisy bez daty płatności: FV/20.\n"
                                "Ich pozycje nie mają daty \"Odsetki od\", więc odsetki od nich nie są naliczane. "
                                "Datę można wpisać w pozycji upomnienia."));
    QVERIFY(windows().FCupom->createReminder());
    QVERIFY2(p.done(), qPrintable(p.report()));
    // Only FV/20's position has no Odsetki_od. The other two still get theirs.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upp WHERE odsetki_od IS NULL")), 1);
}

void TestCreation::costZero()
{
    Creation c;
    c.choose(5);
    // The cost goes in as text in the edit, not through setCost.
    windows().FCupom->costEdit()->setText(QStringLiteral("0"));
    windows().FCupom->dateEdit()->setValue(QDate(2024, 6, 3));
    // Row 1 is FV/10, so Kwota and Razem are both 100.10 when the cost is zero.
    c.select({1});
    QVERIFY(windows().FCupom->createReminder());
    QCOMPARE(DM->Tupn->number(QStringLiteral("Koszty")), 0.0);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), 100.10);
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upp")), 1);
}

void TestCreation::nothingSelected()
{
    Creation c;
    c.choose(5);
    ScriptedPrompter p;
    // The two infos are expected in this order: the first createReminder has no selection, and the
    // second has a selection but a cost that cannot be read.
    p.expectInfo(QStringLiteral("Brak zaznaczenia pozycji."));
    p.expectInfo(QStringLiteral("Błędny koszt upomnienia."));
    QVERIFY(!windows().FCupom->createReminder());
    windows().FCupom->dateEdit()->setValue(QDate(2024, 6, 3));
    windows().FCupom->costEdit()->setText(QStringLiteral("dwanaście"));
    c.select({0});
    QVERIFY(!windows().FCupom->createReminder());
    QVERIFY2(p.done(), qPrintable(p.report()));
    // Neither failed attempt wrote a reminder.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upn")), 0);
}

void TestCreation::offeredByAccountOption_data()
{
    QTest::addColumn<QString>("opcje4");
    QTest::addColumn<int>("offered");
    // With opcje4 "0", contractor 6's entry on account 201 is offered. With "1" it is not. Both
    // Tsfkrn1 and the window's grid must agree.
    QTest::newRow("all accounts") << "0" << 1;
    QTest::newRow("by account") << "1" << 0;
}

void TestCreation::offeredByAccountOption()
{
    QFETCH(QString, opcje4);
    QFETCH(int, offered);
    Creation c(opcje4);
    c.choose(6);
    QCOMPARE(DM->Tsfkrn1->recordCount(), offered);
    QCOMPARE(windows().FCupom->receivables()->model()->rowCount(), offered);
}

void TestCreation::failureInTheMiddleWritesNothing()
{
    Creation c;
    // The second position cannot be written.
    const bool server = DM->DSP().isServer();
    if (server) {
        DM->DSP().execute(QStringLiteral("CREATE FUNCTION awaria() RETURNS trigger AS $$ BEGIN "
                                         "IF NEW.lp = 2 THEN RAISE EXCEPTION 'awaria dysku'; END IF; "
                                         "RETURN NEW; END $$ LANGUAGE plpgsql"));
        DM->DSP().execute(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON upp "
                                         "FOR EACH ROW EXECUTE FUNCTION awaria()"));
    } else {
        DM->DSP().execute(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON upp WHEN NEW.lp = 2 "
                                         "BEGIN SELECT RAISE(ABORT, 'awaria dysku'); END"));
    }
    c.choose(5);
    windows().FCupom->dateEdit()->setValue(QDate(2024, 6, 3));
    c.select({0, 1, 2});
    // On a server the engine words its own part of the message, so messages are recorded and
    // checked afterwards instead of being scripted exactly.
    ScriptedPrompter p(server ? ScriptedPrompter::RecordMessages : ScriptedPrompter::Script);
    const QString said = QStringLiteral("Nie utworzono upomnienia. Żadne dane nie zostały zapisane.\n"
                                        "Nie zapisano rekordu w tabeli \"upp\": ");
    if (!server)
        p.expectInfo(said + QStringLiteral("awaria dysku Nie można pobrać wiersza danych"));
    QVERIFY(!windows().FCupom->createReminder());
    QVERIFY2(p.done(), qPrintable(p.report()));
    if (server) {
        // The server words its own part of the message.
        QCOMPARE(p.shown().size(), 1);
        QVERIFY2(p.shown().first().startsWith(said) && p.shown().first().contains(QStringLiteral("awaria dysku")),
                 qPrintable(p.shown().first()));
    }
    // Together these checks show the whole creation was undone: no reminder, no position, all
    // three counters at their starting values, and no transaction left open.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upn")), 0);
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upp")), 0);
    QCOMPARE(c.count(QStringLiteral("SELECT up_numer FROM param")), 7);
    QCOMPARE(c.count(QStringLiteral("SELECT id_upn FROM param")), 20);
    QCOMPARE(c.count(QStringLiteral("SELECT id_upp FROM param")), 40);
    QCOMPARE(DM->DSP().transactionDepth(), 0);
}

// The reminder is stored, but the register cannot be read again (a view left
// in edit here; on a server, a connection lost after the commit): the clerk
// is told it exists, not that nothing was made.
void TestCreation::storedReminderIsToldWhenTheRegisterCannotBeReadAgain()
{
    Creation c;
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Utworzono upomnienie.\nNie odświeżono okien programu: Tabela \"upn\" jest w trakcie "
                                 "edycji: zatwierdź lub anuluj zmiany przed odświeżeniem."));
    // Goes through action 12: TFBek picks contractor 5, TFCupom has its first row clicked and the
    // create button pressed, and TFBupom is confirmed.
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFCupom"), [](QDialog *dlg) {
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg))
            return -1;
        widgets::DBGrid *grid = windows().FCupom->receivables();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        DM->Tupn->append(); // the register cannot be read again
        const int result = DialogScript::clickButton(dlg, QStringLiteral("Utwórz upomnienie"));
        // The append is cancelled after the click, so Tupn stays in edit only while the reminder
        // is created and the windows are refreshed.
        DM->Tupn->cancel();
        dlg->hide();
        return result;
    });
    d.expect(QStringLiteral("TFBupom"), DialogScript::press(QStringLiteral("OK")));
    windows().FMenu->runAction(12);
    VERIFY_SCRIPTS(p, d);
    // The reminder was stored even though the refresh failed, which matches the error text
    // expected above.
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upn")), 1);
}

void TestCreation::chooserCancelledStillReopensAndSetsCost()
{
    // Runs action 12 twice. The first time TFBek is cancelled after Tek was already moved to
    // contractor 5. The second time TFBek is confirmed and TFCupom is opened.
    Creation c;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFCupom"), [](QDialog *dlg) {
        // The dialog's result tells whether the grid showed contractor 5's three receivables.
        return static_cast<TFCupom *>(dlg)->receivables()->model()->rowCount() == 3 ? int(QDialog::Accepted)
                                                                                    : int(QDialog::Rejected);
    });
    windows().FMenu->runAction(12); // cancelled: no creation window
    QVERIFY(DM->Tsfkrn1->isOpen());
    // The cost edit shows the parameter's 11.6 with a decimal comma, in the locale the frame sets.
    QCOMPARE(windows().FCupom->costEdit()->text(), QStringLiteral("11,60"));
    QCOMPARE(DM->Tsfkrn1->recordCount(), 3); // filtered for the contractor now current
    windows().FMenu->runAction(12);
    QVERIFY2(p.done(), qPrintable(p.report()));
    QVERIFY2(d.done(), qPrintable(d.report()));
}

// Enter in the description creates the reminder while receivables are
// selected, and closes the window only when none is. The window opens with
// the first receivable selected; Ctrl+click adds or takes away.
void TestCreation::enterAfterTheDescription_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("reminders");
    QTest::addColumn<int>("positions");
    // Row 0 is selected when the window opens. Ctrl+clicking row 2 adds the third receivable,
    // giving two positions. No clicks leaves one position. Ctrl+clicking row 0 takes it away,
    // leaving none, so Return only closes the window.
    QTest::newRow("the first and the third") << QList<int>{2} << 1 << 2;
    QTest::newRow("the first only") << QList<int>{} << 1 << 1;
    QTest::newRow("none selected") << QList<int>{0} << 0 << 0;
}

void TestCreation::enterAfterTheDescription()
{
    QFETCH(QList<int>, rows);
    QFETCH(int, reminders);
    QFETCH(int, positions);
    Creation c;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // Records whether Return hid the window. Every data row requires that it did.
    bool closed = false;
    d.expect(QStringLiteral("TFCupom"), [&](QDialog *dlg) {
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg))
            return -1;
        widgets::DBGrid *grid = windows().FCupom->receivables();
        for (int r : rows)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              grid->visualRect(grid->model()->index(r, 0)).center());
        QLineEdit *description = windows().FCupom->descriptionEdit();
        QTest::mouseClick(description, Qt::LeftButton);
        testing::typeKeys(description, QStringLiteral("Zaległe opłaty"));
        QTest::keyClick(description, Qt::Key_Return);
        closed = !dlg->isVisible();
        // The dialog's own result is passed back as the script's result.
        const int result = dlg->result();
        dlg->hide();
        return result;
    });
    // The confirmation window appears only when a reminder was made.
    if (reminders > 0)
        d.expect(QStringLiteral("TFBupom"), DialogScript::press(QStringLiteral("OK")));
    windows().FMenu->runAction(12);
    VERIFY_SCRIPTS(p, d);
    QVERIFY(closed);
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upn")), reminders);
    QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM upp")), positions);
    if (reminders > 0) {
        // The reminder got id 20 from the id_upn counter.
        QVERIFY(DM->Tupn->locate(QStringLiteral("Id_upn"), 20));
        QCOMPARE(DM->Tupn->text(QStringLiteral("Opis")), QStringLiteral("Zaległe opłaty"));
    }
}

// The window opens where the clerk starts, at the date, with the oldest
// receivable chosen; Tab passes by the contractor's data, which is only read.
void TestCreation::opensAtTheDate()
{
    // Records which widget has focus when the window opens and which records are selected. It then
    // presses Tab eight times and collects any read-only line edit that takes focus. The dialog is
    // rejected, so nothing is created.
    Creation c;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->locate(QStringLiteral("Numer"), 5);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    QString first;
    QList<int> selected;
    QStringList stops;
    d.expect(QStringLiteral("TFCupom"), [&](QDialog *dlg) {
        first = QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
        selected = windows().FCupom->receivables()->selectedRecNos();
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()); e && e->isReadOnly())
                stops << e->accessibleName();
        }
        return int(QDialog::Rejected);
    });
    windows().FMenu->runAction(12);
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(first, QStringLiteral("Data upomnienia"));
    // Record number 1 is the oldest receivable, FV/02.
    QCOMPARE(selected, QList<int>{1});
    // An empty list means Tab never stopped on the contractor's read-only fields.
    QCOMPARE(stops, QStringList());
}

// QTEST_MAIN creates a full QApplication, which these tests need for their windows and input
// events.
QTEST_MAIN(TestCreation)
#include "tst_creation.moc"
