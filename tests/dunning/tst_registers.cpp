/*
 * Drives the dunning program's contractor register and unsettled-entries register through their
 * dialogs and checks what reaches the database. Each test builds a Registers session, which seeds
 * a small database and starts the program. The test then queues the dialogs it expects in a
 * DialogScript and the messages it expects in a ScriptedPrompter before calling the register
 * action. The scripts answer each dialog by filling fields and pressing buttons, and
 * VERIFY_SCRIPTS checks both scripts afterwards. Results are read through DM's tables, and
 * counters in param through Registers::counter, to see which numbers an action used.
 */
#include "common/windows/contractors.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QAccessible>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using testing::fill;
using widgets::Answer;

namespace dunning {
}

// rivovo started on a small database of the test's own.
struct Registers : testing::RivovoSession {
    // The database is seeded before start(), so the program opens its registers on these rows.
    // There are three contractors, the param counters, two invoices and a payment in sfkrn, and
    // two reminders.
    Registers() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        sql(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, symbol, nip, nazwa, miasto, miasto_kod, miasto_poczta, adres, rodzaj, opcje) VALUES "
            "(1, 1, 'KOW', '111-111-11-11', 'Kowalski Jan', 'Łódź', '90-001', 'Łódź', 'Piotrkowska 1', '4', 'U'),"
            "(2, 2, 'ZUR', '222-222-22-22', 'Przedsiębiorstwo „Żuraw”', 'Gdańsk', '80-001', 'Gdańsk', 'Długa 2', '2', 'U'),"
            "(3, 3, 'NOW', '333-333-33-33', 'Nowak Anna', 'Kraków', '30-001', 'Kraków', 'Rynek 3', '4', '')"));
        // These are the next free values: contractor id 4 and number 4, and entry id 10. The add
        // tests check that these values are handed out and that each counter then moves on by one,
        // e.g. Id_sfkrn goes from 10 to 11 after one entry.
        sql(QStringLiteral("UPDATE param SET id_ek = 4, kod1 = 4, id_sfkrn = 10"));
        // Entries 1 and 2 share NALZAP 78 and KWNDAT_1 222. Entry 3 has other values, and the
        // tests treat it as the payment the entries register does not list, so that register shows
        // two rows.
        sql(QStringLiteral(
            "INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, numdow, tresc_) VALUES "
            "(1, 78, 222, 1, 'FV/1', 100, 1, 'Czynsz'), (2, 78, 222, 2, 'FV/2', 200, 2, 'Dzierżawa'),"
            "(3, 90, 0, 3, 'KP/3', 50, 3, 'Wpłata')"));
        // "FV/1" was dunned twice: reminders 7 and 8.
        sql(QStringLiteral("INSERT INTO upn (id_upn, numer, k_numer, kwota) VALUES (1, 7, 1, 100), (2, 8, 1, 100)"));
        // Both reminders list FV/1, so FV/1 has reminders 7 and 8 and FV/2 has none. The
        // reminder-view and delete tests rely on this.
        sql(QStringLiteral("INSERT INTO upp (id_upp, id_upn, faktura, lp) VALUES (1, 1, 'FV/1', 1), (2, 2, 'FV/1', 1)"));
        start();
    }
    // Reads one counter from param. The refresh is needed because the program advances counters
    // after the table was last read, and first() puts the cursor on the row that is read.
    qint64 counter(const char *name)
    {
        DM->Tparam->refresh();
        DM->Tparam->first();
        return DM->Tparam->integer(QString::fromLatin1(name));
    }
};

// Fills every field the contractor editor checks with valid values, so a test can spoil exactly
// one and see which message comes. The NIP is a parameter because the duplicate and control-digit
// tests vary only that field.
static void fillContractor(QDialog *d, const QString &nip)
{
    fill(d, QStringLiteral("Symbol"), QStringLiteral("NEW"));
    fill(d, QStringLiteral("Nazwa"), QStringLiteral("Ślęzak Zofia"));
    fill(d, QStringLiteral("NIP"), nip);
    fill(d, QStringLiteral("Miasto"), QStringLiteral("Łęczyca"));
    fill(d, QStringLiteral("Miasto_kod"), QStringLiteral("99-100"));
    fill(d, QStringLiteral("Miasto_poczta"), QStringLiteral("Łęczyca"));
    fill(d, QStringLiteral("Adres"), QStringLiteral("Ozorkowska 5"));
    // Picks the fourth button of the Rodzaj group by position, so reordering those buttons changes
    // which kind is stored.
    d->findChild<QWidget *>(QStringLiteral("Rodzaj"))->findChildren<QRadioButton *>().at(3)->click();
}

class TestRegisters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tests type and expect values in Polish formats, such as the amount "1 234,56" read as
    // 1234.56 and 1 March 2024 shown as "1.03.2024".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void addCancelledStillUsesNumbers();
    void addStoresWithNumbersFromParam();
    void validationInOrder_data();
    void validationInOrder();
    void ownNumberAndNipPass();
    void duplicateNipOnlyOnYes_data();
    void duplicateNipOnlyOnYes();
    void nipControlDigitAsked_data();
    void nipControlDigitAsked();
    void deleteRefusedWhileReminderNamesContractor();
    void searchPrefixThenScan_data();
    void searchPrefixThenScan();
    void quickSearchIsCaseSensitive();
    void filterBoxReopensView();
    void entryShowsFirstReminderAndItsContractor();
    void addEntryWithEmptyDueDate();
    void addEntryCancelled();
    void editorChecks_data();
    void editorChecks();
    void halfTypedDateOnEnterThenEmptied();
    void numberThatCannotBeDrawnAddsNothing();
    void searchEntries_data();
    void searchEntries();
    void sortKeepsTheClerksEntry();
    void contractorsOpenInTheOrderShown();
};

// Opening the add editor draws both the contractor id and the number from param, even if the
// editor is then cancelled. The script cancels only when Numer is enabled and shows 4. Afterwards
// both counters read 5, while the table still has three rows.
void TestRegisters::addCancelledStillUsesNumbers()
{
    Registers r;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [](QDialog *dlg) {
        auto *numer = dlg->findChild<QLineEdit *>(QStringLiteral("Numer"));
        return numer->isEnabled() && numer->text() == QLatin1String("4")
                   ? DialogScript::clickButton(dlg, QStringLiteral("Anuluj"))
                   : int(QDialog::Accepted);
    });
    windows().FBek->add();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tek->recordCount(), 3);
    QCOMPARE(r.counter("Id_ek"), 5);
    QCOMPARE(r.counter("Kod1"), 5);
}

// Saving the filled editor stores the drawn values: the new row has number 4 and id 4 from param.
// Kraj is filled with POLSKA though the script never touched it.
void TestRegisters::addStoresWithNumbersFromParam()
{
    Registers r;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [](QDialog *dlg) {
        fillContractor(dlg, QStringLiteral("999-999-99-99"));
        testing::shot(dlg, QStringLiteral("ek-editor"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FBek->add();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(DM->Tek->locate(QStringLiteral("Numer"), 4));
    QCOMPARE(DM->Tek->integer(QStringLiteral("Id_EK")), 4);
    QCOMPARE(DM->Tek->text(QStringLiteral("Kraj")), QStringLiteral("POLSKA"));
    QCOMPARE(DM->Tek->text(QStringLiteral("Nazwa")), QStringLiteral("Ślęzak Zofia"));
}

void TestRegisters::validationInOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // -1 and an empty field give the same message, so a negative number counts as no number.
    QTest::newRow("number below 0") << "Numer" << "-1" << "Brak numeru !";
    QTest::newRow("no number") << "Numer" << "" << "Brak numeru !";
    QTest::newRow("symbol") << "Symbol" << "" << "Brak symbolu !";
    QTest::newRow("name") << "Nazwa" << "" << "Brak nazwy !";
    QTest::newRow("nip") << "NIP" << "" << "Brak NIP-u !";
    QTest::newRow("town") << "Miasto" << "" << "Brak miasta !";
    QTest::newRow("postal code") << "Miasto_kod" << "" << "Brak kodu pocztowego !";
    QTest::newRow("post office") << "Miasto_poczta" << "" << "Brak poczty !";
    QTest::newRow("street") << "Adres" << "" << "Brak adresu !";
    // Number 2 already belongs to Przedsiębiorstwo „Żuraw”, seeded above.
    QTest::newRow("number taken") << "Numer" << "2" << "Podany numer kontrahenta już istnieje !.";
    QTest::newRow("number with a slash") << "Numer" << "12/3" << "Nie określono daty lub błędny format.";
    // The test expects a date with a two-digit year to be refused with the date-format message.
    QTest::newRow("issued on, half typed") << "Dow_wydany_dnia" << "19.01.20" << "Nie określono daty lub błędny format.";
}

// The lambda presses OK; a refused save keeps the dialog open, so it then presses Anuluj. If OK
// closed the dialog instead, the queued message would go unused and the count check would see a
// fourth contractor.
void TestRegisters::validationInOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Registers r;
    ScriptedPrompter p;
    p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [&](QDialog *dlg) {
        fillContractor(dlg, QStringLiteral("999"));
        fill(dlg, field, value);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBek->add();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tek->recordCount(), 3);
}

// Editing an existing contractor keeps its number locked: the script rejects the editor if Numer
// is enabled. Saving contractor 1 with its own number and NIP has no duplicate message queued in
// the prompter, and the changed address is stored.
void TestRegisters::ownNumberAndNipPass()
{
    Registers r;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [](QDialog *dlg) {
        if (dlg->findChild<QLineEdit *>(QStringLiteral("Numer"))->isEnabled())
            return int(QDialog::Rejected); // an existing number stays as it is
        fill(dlg, QStringLiteral("Adres"), QStringLiteral("Piotrkowska 100"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    DM->Tek->first();
    windows().FBek->change();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tek->text(QStringLiteral("Adres")), QStringLiteral("Piotrkowska 100"));
    QVERIFY(windows().FBek->editingExisting());
}

// Only Yes to the duplicate-NIP question saves a fourth contractor; No and Anuluj leave three.
void TestRegisters::duplicateNipOnlyOnYes_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("contractors");
    QTest::newRow("Tak") << "222-222-22-22" << int(Answer::Yes) << 4;
    QTest::newRow("Nie") << "222-222-22-22" << int(Answer::No) << 3;
    QTest::newRow("Anuluj") << "222-222-22-22" << int(Answer::Cancel) << 3;
    // The same NIP written otherwise is the same contractor.
    QTest::newRow("without dashes") << "2222222222" << int(Answer::No) << 3;
    // Lowercase "pl" in front and the missing dashes still match 222-222-22-22, so the question is
    // asked.
    QTest::newRow("PL in front") << "pl2222222222" << int(Answer::No) << 3;
}

void TestRegisters::duplicateNipOnlyOnYes()
{
    QFETCH(QString, nip);
    QFETCH(int, answer);
    QFETCH(int, contractors);
    Registers r;
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Podany numer NIP już istnieje !. Kontynuować ?"), Answer(answer));
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [nip](QDialog *dlg) {
        fillContractor(dlg, nip);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBek->add();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tek->recordCount(), contractors);
}

// This is the NIP check: digits one to nine times the weights 6,5,7,2,3,4,5,6,7, summed, modulo
// 11, give the tenth digit. For 521-301-75-47 the sum is 150, and 150 mod 11 = 7 matches the last
// digit, so ending in 8 fails. For 725-000-00-01 the sum is 87, remainder 10, which no single
// digit can match.
void TestRegisters::nipControlDigitAsked_data()
{
    QTest::addColumn<QString>("nip");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("contractors");
    QTest::newRow("right") << "521-301-75-47" << false << 0 << 4;
    QTest::newRow("last digit wrong, kept") << "521-301-75-48" << true << int(Answer::Yes) << 4;
    QTest::newRow("last digit wrong, corrected") << "5213017548" << true << int(Answer::No) << 3;
    QTest::newRow("remainder of ten") << "725-000-00-01" << true << int(Answer::No) << 3;
    // A nine-digit NIP gets the same question; here it is answered Anuluj and nothing is saved.
    QTest::newRow("a digit short") << "521-301-75-4" << true << int(Answer::Cancel) << 3;
    // A NIP starting with another country's letters is saved without the question.
    QTest::newRow("foreign, not checked") << "DE123456789" << false << 0 << 4;
}

void TestRegisters::nipControlDigitAsked()
{
    QFETCH(QString, nip);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(int, contractors);
    Registers r;
    ScriptedPrompter p;
    if (asked)
        p.expectQuestion(QStringLiteral("NIP ma błędną cyfrę kontrolną. Zapisać mimo to?"), Answer(answer));
    DialogScript d;
    d.expect(QStringLiteral("TFEek"), [nip](QDialog *dlg) {
        fillContractor(dlg, nip);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBek->add();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tek->recordCount(), contractors);
}

// Contractor 1 is named by the reminders (k_numer 1 in upn), so removing it shows only the info
// and leaves three rows. Contractor 2 gets the confirmation, answered Yes, and is deleted. The
// prompts are queued in the order the two calls raise them.
void TestRegisters::deleteRefusedWhileReminderNamesContractor()
{
    Registers r;
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Dla kontrahenta istnieją upomnienia."));
    p.expectQuestion(QStringLiteral("Usunąć kontrahenta ?"), Answer::Yes);
    DM->Tek->first(); // 1 has reminders, no matter that its entries are gone
    r.app.get();
    windows().FBek->remove();
    QCOMPARE(DM->Tek->recordCount(), 3);
    DM->Tek->moveTo(2); // 2 has an unsettled entry but no reminder
    windows().FBek->remove();
    VERIFY_SCRIPTS(p, p);
    QCOMPARE(DM->Tek->recordCount(), 2);
}

void TestRegisters::searchPrefixThenScan_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("found"); // "" = "Nie znaleziono rekordu."
    QTest::newRow("prefix") << "Nowak" << "" << "" << "Nowak Anna";
    QTest::newRow("inside a name") << "Żuraw" << "" << "" << "Przedsiębiorstwo „Żuraw”";
    QTest::newRow("other case not found") << "nowak" << "" << "" << "";
    QTest::newRow("by number first") << "Nowak" << "" << "2" << "Przedsiębiorstwo „Żuraw”";
    QTest::newRow("by NIP") << "" << "111-111-11-11" << "" << "Kowalski Jan";
}

// Fills the contractor find dialog with name, NIP and number, and queues the not-found info when
// no hit is expected. The rows cover four cases. A name is matched as a prefix and also inside a
// name, with case counting. A number takes precedence over a name, and a NIP can be searched
// alone.
void TestRegisters::searchPrefixThenScan()
{
    QFETCH(QString, name);
    QFETCH(QString, nip);
    QFETCH(QString, number);
    QFETCH(QString, found);
    Registers r;
    ScriptedPrompter p;
    if (found.isEmpty())
        p.expectInfo(QStringLiteral("Nie znaleziono rekordu."));
    DialogScript d;
    d.expect(QStringLiteral("TFfind_ek"), [&](QDialog *dlg) {
        fill(dlg, QStringLiteral("Nazwa"), name);
        fill(dlg, QStringLiteral("NIP"), nip);
        fill(dlg, QStringLiteral("Numer"), number);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBek->search();
    VERIFY_SCRIPTS(p, d);
    // A failed scan leaves the cursor on the last contractor of the view.
    QCOMPARE(DM->Tek->text(QStringLiteral("Nazwa")), found.isEmpty() ? QStringLiteral("Nowak Anna") : found);
}

// With the register sorted by name, quickSearch with lowercase "n" finds nothing and the cursor
// stays on Kowalski Jan. Typing "N" in the grid moves to Nowak Anna.
void TestRegisters::quickSearchIsCaseSensitive()
{
    Registers r;
    windows().FBek->setSortOrder(1); // by name
    DM->Tek->first();
    windows().FBek->quickSearch(QStringLiteral("n"));
    QCOMPARE(DM->Tek->text(QStringLiteral("Nazwa")), QStringLiteral("Kowalski Jan"));
    QTest::keyClicks(windows().FBek->grid(), QStringLiteral("N"));
    QCOMPARE(DM->Tek->text(QStringLiteral("Nazwa")), QStringLiteral("Nowak Anna"));
}

// Checking the filter box reopens the contractor view with two rows, and the cursor is on the
// view's first row although it was on the last before.
void TestRegisters::filterBoxReopensView()
{
    Registers r;
    DM->Tek->last();
    windows().FBek->setFilter(true);
    QCOMPARE(DM->Tek->recordCount(), 2);
    QCOMPARE(DM->Tek->recNo(), 1);
    // The unsettled-entries register switches it off again when activated.
    windows().FBsfkrn->activate();
    QVERIFY(!windows().FBek->filterBox()->isChecked());
    QCOMPARE(DM->Tek->recordCount(), 3);
}

// The entries register lists FV/1 and FV/2, and moving its cursor updates the contractor label and
// the reminder views. FV/1 has reminders 7 and 8, but Tupn1 holds one row, number 7, and the
// reminders grid shows one row. FV/2 has no reminder, so Tupn1 and Ttytn2 are empty.
void TestRegisters::entryShowsFirstReminderAndItsContractor()
{
    Registers r;
    windows().FBsfkrn->activate();
    DM->Tsfkrn->first();
    QCOMPARE(DM->Tsfkrn->recordCount(), 2); // the payment is not listed
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/1"));
    QCOMPARE(windows().FBsfkrn->contractorName()->text(), QStringLiteral("Kowalski Jan"));
    testing::shot(windows().FBsfkrn.get(), QStringLiteral("sfkrn-register"));
    testing::shot(windows().FBek.get(), QStringLiteral("ek-register"));
    QCOMPARE(DM->Tupn1->recordCount(), 1);
    QCOMPARE(DM->Tupn1->integer(QStringLiteral("Numer")), 7);
    QCOMPARE(windows().FBsfkrn->remindersGrid()->model()->rowCount(), 1);
    DM->Tsfkrn->next();
    QCOMPARE(windows().FBsfkrn->contractorName()->text(), QStringLiteral("Przedsiębiorstwo „Żuraw”"));
    QCOMPARE(DM->Tupn1->recordCount(), 0);
    QCOMPARE(DM->Ttytn2->recordCount(), 0);
}

// Menu action 31 first opens the contractor chooser. The script moves to contractor 3 and accepts
// only if the chooser shows the settlement prompt. The new entry gets several values. Its id 10
// comes from param and ID_KOP 3 from the chosen contractor. NALZAP and KWNDAT_1 are as in the
// seeded invoices, and the amount is parsed in Polish format. The due date stays empty because
// DATPLA was never typed.
void TestRegisters::addEntryWithEmptyDueDate()
{
    Registers r;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->moveTo(3);
        return testing::plain(dlg->findChild<QLabel *>(QStringLiteral("prompt"))->text()) == QLatin1String("Wybierz kontrahenta rozliczenia")
                   ? int(QDialog::Accepted)
                   : int(QDialog::Rejected);
    });
    d.expect(QStringLiteral("TFEsfkrn"), [](QDialog *dlg) {
        fill(dlg, QStringLiteral("NUMDOW"), QStringLiteral("15"));
        fill(dlg, QStringLiteral("IDENT_"), QStringLiteral("FV/15"));
        fill(dlg, QStringLiteral("KWOTAW"), QStringLiteral("1 234,56"));
        fill(dlg, QStringLiteral("TRESC_"), QStringLiteral("Opłata"));
        testing::shot(dlg, QStringLiteral("sfkrn-editor"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(31);
    VERIFY_SCRIPTS(p, d);
    QVERIFY(DM->Tsfkrn->locate(QStringLiteral("IDENT_"), QStringLiteral("FV/15")));
    QCOMPARE(DM->Tsfkrn->integer(QStringLiteral("Id_FKRN")), 10);
    QCOMPARE(DM->Tsfkrn->integer(QStringLiteral("ID_KOP")), 3);
    QCOMPARE(DM->Tsfkrn->integer(QStringLiteral("NALZAP")), 78);
    QCOMPARE(DM->Tsfkrn->integer(QStringLiteral("KWNDAT_1")), 222);
    QCOMPARE(DM->Tsfkrn->number(QStringLiteral("KWOTAW")), 1234.56);
    QVERIFY(DM->Tsfkrn->isEmpty(QStringLiteral("DATPLA")));
    QCOMPARE(r.counter("Id_sfkrn"), 11);
}

// The first call is cancelled in the chooser and uses no number, so the counter stays 10. The
// second call passes the chooser and opens the editor. There, the first Anuluj is answered No and
// editing goes on, and the second is answered Yes. Nothing is stored, yet id 10 is used up, so the
// counter reads 11.
void TestRegisters::addEntryCancelled()
{
    Registers r;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), DialogScript::press(QStringLiteral("Anuluj"))); // nothing added, no number used
    d.expect(QStringLiteral("TFBek"), DialogScript::press(QStringLiteral("OK")));
    p.expectQuestion(QStringLiteral("Anulować zmiany ?"), Answer::No);
    p.expectQuestion(QStringLiteral("Anulować zmiany ?"), Answer::Yes);
    d.expect(QStringLiteral("TFEsfkrn"), [](QDialog *dlg) {
        fill(dlg, QStringLiteral("IDENT_"), QStringLiteral("FV/99"));
        DialogScript::clickButton(dlg, QStringLiteral("Anuluj")); // "Nie": keeps editing
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    addUnsettledEntry();
    QCOMPARE(r.counter("Id_sfkrn"), 10);
    addUnsettledEntry();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tsfkrn->recordCount(), 2);
    QCOMPARE(r.counter("Id_sfkrn"), 11);
}

void TestRegisters::editorChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("number") << "NUMDOW" << "" << "Brak numeru.";
    QTest::newRow("identifier") << "IDENT_" << "" << "Brak identyfikatora.";
    // Zero counts as a missing amount, just like an empty field.
    QTest::newRow("amount 0") << "KWOTAW" << "0" << "Brak kwoty.";
    QTest::newRow("amount empty") << "KWOTAW" << "" << "Brak kwoty.";
    // Text that is not a number gets a different message from an empty amount.
    QTest::newRow("amount not a number") << "KWOTAW" << "12zł3" << "Błędnie wpisana kwota.";
    QTest::newRow("text") << "TRESC_" << "" << "Brak tytułu należności.";
    QTest::newRow("due date half typed") << "DATPLA" << "31.12.20" << "Nie określono daty lub błędny format.";
    QTest::newRow("document number with a slash") << "NUMDOW" << "123/2024" << "Nie określono daty lub błędny format.";
}

// OK must be refused with the row's message while the editor stays open and keeps the typed text.
// If it is not refused, the lambda returns without pressing Anuluj and the queued question is left
// unanswered. Anuluj asks whether to discard changes, answered Yes. After a refresh, FV/1 still
// has its seeded identifier, amount 100, number 1 and empty due date.
void TestRegisters::editorChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Registers r;
    ScriptedPrompter p;
    p.expectInfo(message);
    p.expectQuestion(QStringLiteral("Anulować zmiany ?"), Answer::Yes);
    DialogScript d;
    d.expect(QStringLiteral("TFEsfkrn"), [&](QDialog *dlg) {
        fill(dlg, field, value);
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // Refused: the editor is open and shows what was typed.
        if (!dlg->isVisible() || testing::typingField(dlg, field)->text() != value)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    DM->Tsfkrn->first();
    windows().FBsfkrn->change();
    VERIFY_SCRIPTS(p, d);
    DM->Tsfkrn->refresh();
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/1")); // nothing stored
    QCOMPARE(DM->Tsfkrn->number(QStringLiteral("KWOTAW")), 100.0);
    QCOMPARE(DM->Tsfkrn->integer(QStringLiteral("NUMDOW")), 1);
    QVERIFY(DM->Tsfkrn->isEmpty(QStringLiteral("DATPLA")));
}

// FV/1 first gets the due date 2024-03-01, which the editor must show as "1.03.2024" or the script
// rejects. A short date confirmed with Return gives the date-format info, and the editor stays
// open with the text kept. Emptying the field and pressing Return is accepted, and after a refresh
// DATPLA of FV/1 is empty again.
void TestRegisters::halfTypedDateOnEnterThenEmptied()
{
    Registers r;
    DM->DSP().execute(QStringLiteral("UPDATE sfkrn SET datpla = '2024-03-01' WHERE id_fkrn = 1"));
    DM->Tsfkrn->refresh();
    QVERIFY(DM->Tsfkrn->locate(QStringLiteral("IDENT_"), QStringLiteral("FV/1")));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Nie określono daty lub błędny format."));
    DialogScript d;
    d.expect(QStringLiteral("TFEsfkrn"), [](QDialog *dlg) -> int {
        QLineEdit *due = testing::typingField(dlg, QStringLiteral("DATPLA"));
        if (due->text() != QLatin1String("1.03.2024"))
            return int(QDialog::Rejected);
        QTest::mouseClick(due, Qt::LeftButton);
        // Ctrl+A selects the current text so that the typed keys replace it rather than append to
        // it.
        QTest::keyClick(due, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(due, QStringLiteral("19.01.20"));
        QTest::keyClick(due, Qt::Key_Return);
        if (!dlg->isVisible() || due->text() != QLatin1String("19.01.20"))
            return int(QDialog::Rejected);
        // Emptied, it is the empty date.
        QTest::keyClick(due, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(due, Qt::Key_Delete);
        QTest::keyClick(due, Qt::Key_Return);
        return dlg->result();
    });
    windows().FBsfkrn->change();
    VERIFY_SCRIPTS(p, d);
    DM->Tsfkrn->refresh();
    QVERIFY(DM->Tsfkrn->locate(QStringLiteral("IDENT_"), QStringLiteral("FV/1")));
    QVERIFY(DM->Tsfkrn->isEmpty(QStringLiteral("DATPLA")));
}

void TestRegisters::numberThatCannotBeDrawnAddsNothing()
{
    Registers r;
    // The trigger makes every update of param fail, so drawing the next entry id fails and the
    // error carries the trigger's text. No editor is expected, Tsfkrn is back in Browse, and sfkrn
    // still holds its three seeded rows. The count uses plain SQL because the register does not
    // list the payment.
    DM->DSP().execute(QStringLiteral("CREATE TRIGGER zablokuj BEFORE UPDATE ON param "
                                     "BEGIN SELECT RAISE(ABORT, 'licznik zablokowany'); END"));
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Błąd bazy danych: licznik zablokowany Nie można pobrać wiersza danych"));
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), [](QDialog *) {
        DM->Tek->moveTo(3);
        return int(QDialog::Accepted);
    });
    windows().FMenu->runAction(31);
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tsfkrn->state(), store::State::Browse);
    QSqlQuery q = DM->DSP().run(QStringLiteral("SELECT COUNT(*) FROM sfkrn"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestRegisters::searchEntries_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("identifier prefix") << "FV/2" << "" << "FV/2";
    QTest::newRow("contractor name") << "" << "Przeds" << "FV/2";
    // Nowak's only entry is the payment, which the register does not list, so nothing is found.
    QTest::newRow("contractor without a listed entry") << "" << "Nowak" << "";
    // With both fields empty, no entry is found.
    QTest::newRow("both empty") << "" << "" << "";
}

// Each search starts from FV/1, and when nothing is found the cursor stays there. In every case
// the table's controls are enabled again afterwards.
void TestRegisters::searchEntries()
{
    QFETCH(QString, ident);
    QFETCH(QString, name);
    QFETCH(QString, found);
    Registers r;
    ScriptedPrompter p;
    if (found.isEmpty())
        p.expectInfo(QStringLiteral("Nie znaleziono rekordu."));
    DialogScript d;
    d.expect(QStringLiteral("TFfind_sfkrn"), [&](QDialog *dlg) {
        fill(dlg, QStringLiteral("Identyfikator"), ident);
        fill(dlg, QStringLiteral("Nazwa kontrahenta"), name);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    DM->Tsfkrn->first();
    windows().FBsfkrn->search();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), found.isEmpty() ? QStringLiteral("FV/1") : found);
    QVERIFY(!DM->Tsfkrn->controlsDisabled());
}

void TestRegisters::sortKeepsTheClerksEntry()
{
    Registers r;
    // Sixty entries, due on sixty different days in another order than their numbers.
    QStringList rows;
    // Entry i is due on day (i × 37) mod 60 after 1 January 2024 and belongs to contractor 1 + i
    // mod 3. Since 37 and 60 share no factor, the sixty entries fall on sixty distinct days, 0 to
    // 59. FV/7 lands on 259 mod 60 = 19 and belongs to contractor 2.
    for (int i = 1; i <= 60; ++i)
        rows << QStringLiteral("(%1, 78, 222, %2, 'FV/%1', 10, %1, 'Czynsz', '%3')")
                    .arg(i)
                    .arg(1 + i % 3)
                    .arg(QDate(2024, 1, 1).addDays((i * 37) % 60).toString(Qt::ISODate));
    // The seeded rows, the payment included, are removed so that exactly the sixty new entries are
    // listed.
    r.sql(QStringLiteral("DELETE FROM sfkrn"));
    r.sql(QStringLiteral("INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, numdow, tresc_, datpla) "
                         "VALUES ") +
          rows.join(QLatin1String(", ")));
    DM->Tsfkrn->refresh();
    windows().FBsfkrn->show();
    windows().FBsfkrn->activate();
    // Events are processed so the grid has laid out its rows before a row's rectangle is taken.
    QApplication::processEvents();

    // The clerk clicks "FV/7" in the grid.
    widgets::DBGrid *grid = windows().FBsfkrn->grid();
    // Finds FV/7's row by reading the table's rows, because its position depends on the current
    // order.
    int row = -1;
    for (int i = 0; i < grid->model()->rowCount() && row < 0; ++i)
        if (DM->Tsfkrn->rowAt(i).values.value(DM->Tsfkrn->fieldIndex(QStringLiteral("IDENT_"))) == QStringLiteral("FV/7"))
            row = i;
    QVERIFY(row >= 0);
    // Scrolling first makes the row visible, so the click lands on it.
    grid->scrollTo(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/7"));

    // Clicks the radio button whose plain caption matches, 8 pixels in from the left edge, and
    // checks that it became checked.
    auto sortBy = [&](const QString &caption) {
        QRadioButton *button = nullptr;
        for (QRadioButton *b : windows().FBsfkrn->findChildren<QRadioButton *>())
            if (testing::plain(b->text()) == caption)
                button = b;
        QVERIFY2(button, qPrintable(caption));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QApplication::processEvents();
        QVERIFY(button->isChecked());
    };
    // Due dates: FV/7 falls on 20 January, the 20th of them; FV/20 follows, FV/54 precedes.
    sortBy(QStringLiteral("Wg daty płatności"));
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/7"));
    // Days 0 to 18 come first, so FV/7 on day 19 is record 20 and zero-based grid row 19. FV/20 is
    // on day 20 (740 mod 60) and FV/54 on day 18 (1998 mod 60).
    QCOMPARE(DM->Tsfkrn->recNo(), 20);
    QCOMPARE(grid->currentIndex().row(), 19);
    // The contractor is 1 + 7 mod 3 = 2, Przedsiębiorstwo „Żuraw”.
    QCOMPARE(windows().FBsfkrn->contractorName()->text(), QStringLiteral("Przedsiębiorstwo „Żuraw”"));
    QVERIFY(DM->Tsfkrn->next());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/20"));
    QVERIFY(DM->Tsfkrn->prior() && DM->Tsfkrn->prior());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/54"));
    // The cursor goes back to FV/7 before the next sort, so that sort is again checked for keeping
    // this entry.
    QVERIFY(DM->Tsfkrn->next());

    // As text, "FV/7" comes after "FV/1", "FV/10" ... "FV/6" and "FV/60": 58th.
    sortBy(QStringLiteral("Wg indentyfikatora"));
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/7"));
    // FV/1 and FV/10 to FV/19 make 11 rows, and the same holds for 2 to 5. FV/6 and FV/60 add 2,
    // so 57 rows precede it.
    QCOMPARE(DM->Tsfkrn->recNo(), 58);
    QCOMPARE(grid->currentIndex().row(), 57);
    QVERIFY(DM->Tsfkrn->next());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/8"));
    QVERIFY(DM->Tsfkrn->prior() && DM->Tsfkrn->prior());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/60"));

    // A screen reader ticks "Wg daty płatności" through its action, without a click.
    QRadioButton *byDue = nullptr;
    for (QRadioButton *b : windows().FBsfkrn->findChildren<QRadioButton *>())
        if (testing::plain(b->text()) == QStringLiteral("Wg daty płatności"))
            byDue = b;
    QVERIFY(byDue);
    QAccessibleInterface *radio = QAccessible::queryAccessibleInterface(byDue);
    QVERIFY(radio && radio->actionInterface());
    // The toggle goes through the accessibility interface, not a mouse event, and the sort is
    // expected to follow the button's checked state all the same.
    radio->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QApplication::processEvents();
    QVERIFY(byDue->isChecked());
    // FV/60 is due first (day 0), FV/13 next (13 × 37 = 481: day 1).
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/60"));
    QCOMPARE(DM->Tsfkrn->recNo(), 1);
    QVERIFY(DM->Tsfkrn->next());
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("IDENT_")), QStringLiteral("FV/13"));
    windows().FBsfkrn->hide();
}

// QTEST_MAIN defines main(). The test below is declared in the class, so its definition can
// follow.
QTEST_MAIN(TestRegisters)
// Contractor 0 came in last: "Wg numeru", chosen when the window opens, lists it first.
void TestRegisters::contractorsOpenInTheOrderShown()
{
    Registers r;
    // Contractor id 4 is given number 0 and only the columns listed here.
    r.sql(QStringLiteral("INSERT INTO ek (id_ek, numer, symbol, nazwa) VALUES (4, 0, 'ZER', 'Zerowy Adam')"));
    DM->Tek->refresh();
    ScriptedPrompter p;
    DialogScript d;
    QStringList numbers;
    bool byNumber = false;
    // The chooser's script records whether "Wg numeru" is the checked sort button. It then walks
    // Tek from first to eof, collecting numbers in the order the open chooser lists them.
    d.expect(QStringLiteral("TFBek"), [&](QDialog *dlg) {
        for (auto *b : dlg->findChild<QWidget *>(QStringLiteral("Sortowanie"))->findChildren<QRadioButton *>())
            if (b->isChecked())
                byNumber = testing::plain(b->text()) == QLatin1String("Wg numeru");
        for (DM->Tek->first(); !DM->Tek->eof(); DM->Tek->next())
            numbers << DM->Tek->text(QStringLiteral("Numer"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // Menu action 41 opens the contractor chooser, which the script expects as TFBek.
    windows().FMenu->runAction(41);
    VERIFY_SCRIPTS(p, d);
    QVERIFY(byNumber);
    QCOMPARE(numbers, (QStringList{"0", "1", "2", "3"}));
}

#include "tst_registers.moc"
