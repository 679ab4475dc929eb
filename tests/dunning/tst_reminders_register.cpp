/*
 * Drives the reminder register window FBupom through the running program. Its message boxes are
 * answered by ScriptedPrompter and its dialogs by DialogScript, both primed before an action and
 * checked with VERIFY_SCRIPTS after it. Each test builds its own Register, which writes
 * contractors, counters, three reminder headers and their positions straight into the database
 * before start() brings the program up. Tests then place the cursor with on(), act through the
 * window's methods or buttons, and read the results back from the DM views and with SQL.
 */
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/reminders/reminders.h"
#include "dunning/reminders/reminder_register.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using testing::fill;
using widgets::Answer;

// Three reminders whose order by number (5, 6, 7) differs from their order by
// contractor name (Adamski 6, Kowalski 7, Zawada 5). Reminder 5 has three
// positions, 6 is cancelled and has four, 7 has none.
struct Register : testing::RivovoSession {
    Register() : ProgramSession()
    {
        // The rows are written before start(), so the program finds them when it opens its views.
        sql(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, symbol, nip, nazwa, miasto, miasto_kod, adres, opcje) VALUES "
            "(1, 1, 'ADA', '111-111-11-11', 'Adamski Piotr', 'Łódź', '90-001', 'Piotrkowska 1', 'U'),"
            "(2, 2, 'KOW', '222-222-22-22', 'Kowalski Jan', 'Kraków', '30-001', 'Rynek 3', 'U'),"
            "(3, 3, 'ZAW', '333-333-33-33', 'Zawada Maria', 'Gdańsk', '80-001', 'Długa 2', 'U')"));
        // Counters hold the next values: a new header gets id 4 and number 8, and a new position
        // gets id 20. Number 7 is therefore the last one drawn, and a new reminder's Koszty starts
        // from koszt.
        sql(QStringLiteral("UPDATE param SET id_upn = 4, up_numer = 8, id_upp = 20, koszt = 11.6"));
        // Reminder 6 is cancelled with mark 'X' and settled 'T', and reminder 5 is settled 'N'.
        // The razem of 5 and 6 is kwota plus 11.6, while reminder 7 has razem 0.
        sql(QStringLiteral(
            "INSERT INTO upn (id_upn, numer, data, k_numer, k_nazwa, k_miasto, k_nip, kwota, koszty, razem, "
            "anulowane, anulowane_s, rozliczone_s, opis) VALUES "
            "(1, 5, '2024-03-01', 3, 'Zawada Maria', 'Gdańsk', '333-333-33-33', 600, 11.6, 611.6, 0, '', 'N', 'Czynsz'),"
            "(2, 6, '2024-03-02', 1, 'Adamski Piotr', 'Łódź', '111-111-11-11', 40, 11.6, 51.6, 1, 'X', 'T', ''),"
            "(3, 7, '2024-03-03', 2, 'Kowalski Jan', 'Kraków', '222-222-22-22', 0, 11.6, 0, 0, '', '', '')"));
        // Position 2 of reminder 5 is the only one with tytul set and mark 'T'. Reminder 6 holds
        // four positions and so is full.
        sql(QStringLiteral(
            "INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, data_fakt, kwota, odsetki_od, tytul, tytul_s) VALUES "
            "(1, 1, 5, 1, 'FV/1', '2024-01-10', 100, '2024-02-01', 0, ''),"
            "(2, 1, 5, 2, 'FV/2', '2024-01-11', 200, '2024-02-02', 1, 'T'),"
            "(3, 1, 5, 3, 'FV/3', '2024-01-12', 300, '2024-02-03', 0, ''),"
            "(4, 2, 6, 1, 'FV/4', '2024-01-13', 10, '2024-02-04', 0, ''),"
            "(5, 2, 6, 2, 'FV/5', '2024-01-14', 10, '2024-02-05', 0, ''),"
            "(6, 2, 6, 3, 'FV/6', '2024-01-15', 10, '2024-02-06', 0, ''),"
            "(7, 2, 6, 4, 'FV/7', '2024-01-16', 10, '2024-02-07', 0, '')"));
        sql(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2000-01-01', 14.5)"));
        start();
    }
    qint64 counter(const char *name)
    {
        // The program moves counters through its own writes, so the param view is reloaded before
        // its first row is read.
        DM->Tparam->refresh();
        DM->Tparam->first();
        return DM->Tparam->integer(QString::fromLatin1(name));
    }
    // Makes the reminder with this number current.
    void on(int number) { QVERIFY(DM->Tupn->locate(QStringLiteral("Numer"), number)); }
    // "Lp:Kwota" of the current reminder's positions, in view order.
    QStringList positions()
    {
        QStringList out;
        // Walks the whole positions view, leaving its cursor past the last row.
        for (DM->Tupp->first(); !DM->Tupp->eof(); DM->Tupp->next())
            out << QStringLiteral("%1:%2").arg(DM->Tupp->integer(QStringLiteral("Lp"))).arg(
                DM->Tupp->number(QStringLiteral("Kwota")));
        return out;
    }
    int rows(const QString &sql)
    {
        QSqlQuery q = DM->DSP().run(sql);
        // Returns the first column of the first row as an integer: -1 when there is no row, 0 for
        // a NULL value.
        return q.next() ? q.value(0).toInt() : -1;
    }
};

// Presses "OK"; when the dialog stays open, presses "Anuluj".
// Saves through the program's own file dialog: the kind chosen in its list,
// the name typed, "Zapisz" pressed.
static DialogScript::Handler saveAs(const QString &file, int kind)
{
    return [file, kind](QDialog *d) {
        auto *kinds = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        // Without this list the dialog is not the file dialog expected. Rejecting it saves
        // nothing, so the file checks fail.
        if (!kinds)
            return int(QDialog::Rejected);
        kinds->setFocus();
        // Down presses only move forward from the current entry, so the wanted index must lie at
        // or below the entry the list opens on.
        while (kinds->currentIndex() < kind)
            QTest::keyClick(kinds, Qt::Key_Down);
        testing::fill(d, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(d, QStringLiteral("Zapisz"));
    };
}

static int okElseCancel(QDialog *d)
{
    // In the refused cases the first press leaves the dialog open after its message, and pressing
    // Anuluj then closes it so the handler returns.
    if (DialogScript::clickButton(d, QStringLiteral("OK")) == QDialog::Accepted)
        return QDialog::Accepted;
    return DialogScript::clickButton(d, QStringLiteral("Anuluj"));
}

class TestRemindersRegister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Amounts are typed and shown with Polish separators, as in "1 234,56" and "611,60", so the
    // locale is set once before any test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void addPositionUpToFour_data();
    void addPositionUpToFour();
    void positionEditorChecks_data();
    void positionEditorChecks();
    void removePositionRenumbers_data();
    void removePositionRenumbers();
    void decreaseOnlyForTheLastNumberDrawn_data();
    void decreaseOnlyForTheLastNumberDrawn();
    void deleteIsWholeOrNothing();
    void cancelThenRestore();
    void search_data();
    void search();
    void headerEditor_data();
    void headerEditor();
    void addByHand();
    void interestColumnsOnlyForThePrintout();
    void looksRight();
    void exportsWhatTheRegisterShows_data();
    void exportsWhatTheRegisterShows();
};

void TestRemindersRegister::addPositionUpToFour_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("positionsAfter");
    // Reminder 5 has three positions, 6 already has four, and 7 has none.
    QTest::newRow("fourth accepted") << 5 << 4;
    QTest::newRow("fifth refused") << 6 << 4;
    QTest::newRow("first of an empty reminder") << 7 << 1;
}

void TestRemindersRegister::addPositionUpToFour()
{
    QFETCH(int, number);
    QFETCH(int, positionsAfter);
    Register r;
    r.on(number);
    const int before = DM->Tupp->recordCount();
    const double kwota = DM->Tupn->number(QStringLiteral("Kwota"));
    ScriptedPrompter p;
    DialogScript d;
    // At four positions no editor opens, and only the refusal message is expected.
    if (before >= 4) {
        p.expectInfo(QStringLiteral("Upomnienie nie może mieć więcej niż 4 pozycje."));
    } else {
        d.expect(QStringLiteral("TFEupp"), [](QDialog *dlg) {
            fill(dlg, QStringLiteral("Faktura"), QStringLiteral("FV/9"));
            // Under the Polish locale the space groups thousands and the comma marks decimals, so
            // this reads as 1234.56.
            fill(dlg, QStringLiteral("Kwota"), QStringLiteral("1 234,56"));
            testing::shot(dlg, QStringLiteral("upom-TFEupp"));
            return DialogScript::clickButton(dlg, QStringLiteral("OK"));
        });
    }
    windows().FBupom->addPosition();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tupp->recordCount(), positionsAfter);
    const bool added = positionsAfter > before;
    // The counter moves only when the editor opened and drew an id: 20 before, 21 after.
    QCOMPARE(r.counter("Id_upp"), added ? 21 : 20);
    if (added)
        QCOMPARE(DM->Tupp->recNo(), positionsAfter); // on the new position
    DM->Tupn->refresh();
    // Kwota is recomputed from the positions. Razem equals kwota plus 11.6 in every row, including
    // reminder 7, whose seeded razem was 0.
    QCOMPARE(DM->Tupn->number(QStringLiteral("Kwota")), added ? kwota + 1234.56 : kwota);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), DM->Tupn->number(QStringLiteral("Kwota")) + 11.6);
    if (added) {
        DM->Tupp->last();
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Lp")), positionsAfter);
        // The new position took id 20, the value the counter held, and its reminder's number as
        // Numer_up.
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Id_upp")), 20);
        QCOMPARE(DM->Tupp->integer(QStringLiteral("Numer_up")), number);
        QCOMPARE(DM->Tupp->text(QStringLiteral("Tytul_S")), QString());
    }
}

void TestRemindersRegister::positionEditorChecks_data()
{
    QTest::addColumn<QString>("faktura");
    QTest::addColumn<QString>("kwota");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    // The rows follow the order the editor checks its fields: invoice, then amount, then date.
    QTest::newRow("no invoice") << "" << "10" << "" << "Brak numeru faktury.";
    QTest::newRow("amount 0") << "FV/9" << "0" << "" << "Brak kwoty.";
    QTest::newRow("amount empty") << "FV/9" << "" << "" << "Brak kwoty.";
    // "1O0" contains a letter O, so it is refused as malformed rather than as missing.
    QTest::newRow("amount not a number") << "FV/9" << "1O0" << "" << "Błędnie wpisana kwota.";
    QTest::newRow("date not a date") << "FV/9" << "10" << "1.05." << "Nie określono daty lub błędny format.";
    // With every field wrong only the invoice message appears, so checking stops at the first
    // failure.
    QTest::newRow("invoice checked before amount") << "" << "0" << "1.05." << "Brak numeru faktury.";
}

void TestRemindersRegister::positionEditorChecks()
{
    QFETCH(QString, faktura);
    QFETCH(QString, kwota);
    QFETCH(QString, date);
    QFETCH(QString, message);
    Register r;
    r.on(5);
    ScriptedPrompter p;
    p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFEupp"), [&](QDialog *dlg) {
        fill(dlg, QStringLiteral("Faktura"), faktura);
        fill(dlg, QStringLiteral("Kwota"), kwota);
        if (!date.isEmpty())
            fill(dlg, QStringLiteral("Odsetki_od"), date);
        return okElseCancel(dlg);
    });
    windows().FBupom->addPosition();
    VERIFY_SCRIPTS(p, d);
    // Nothing stored, yet the cancelled position used up its number.
    QCOMPARE(DM->Tupp->state(), store::State::Browse);
    QCOMPARE(r.rows(QStringLiteral("SELECT COUNT(*) FROM upp WHERE id_upn = 1")), 3);
    QCOMPARE(r.counter("Id_upp"), 21);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Kwota")), 600.0);
}

void TestRemindersRegister::removePositionRenumbers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<double>("kwota");
    // Removing position 2 (200) leaves 100 and 300, renumbered 1 and 2, and the total drops from
    // 600 to 400.
    QTest::newRow("Tak") << int(Answer::Yes) << QStringList{"1:100", "2:300"} << 400.0;
    QTest::newRow("Nie") << int(Answer::No) << QStringList{"1:100", "2:200", "3:300"} << 600.0;
}

void TestRemindersRegister::removePositionRenumbers()
{
    QFETCH(int, answer);
    QFETCH(QStringList, positions);
    QFETCH(double, kwota);
    Register r;
    r.on(5);
    // moveTo counts from 1, so this selects the position with lp 2.
    DM->Tupp->moveTo(2);
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Usunąć pozycję ?"), Answer(answer));
    windows().FBupom->removePosition();
    VERIFY_SCRIPTS(p, p);
    DM->Tupn->refresh();
    QCOMPARE(r.positions(), positions);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Kwota")), kwota);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), kwota + 11.6);
    // The stored total is compared in hundredths, so 411.6 is checked as 41160.
    QCOMPARE(r.rows(QStringLiteral("SELECT razem * 100 FROM upn WHERE id_upn = 1")), int((kwota + 11.6) * 100 + 0.5));
}

void TestRemindersRegister::decreaseOnlyForTheLastNumberDrawn_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("upNumer");
    // With up_numer at 8, the number 7 is the last drawn. Only deleting 7 asks, and Tak lowers the
    // counter to 7.
    QTest::newRow("by number, highest, Tak") << 0 << 7 << true << int(Answer::Yes) << true << 7;
    QTest::newRow("by number, highest, Nie") << 0 << 7 << true << int(Answer::No) << true << 8;
    // Deleting 5 asks nothing, because lowering the counter would let 7 be drawn a second time.
    QTest::newRow("by number, not last") << 0 << 5 << false << 0 << true << 8;
    // Whatever the order: the question is for the last number drawn only, so
    // that no number is given twice.
    QTest::newRow("by name, highest is not the last row, Tak") << 2 << 7 << true << int(Answer::Yes) << true << 7;
    QTest::newRow("by name, last row is not the highest") << 2 << 5 << false << 0 << true << 8;
    // Anuluj on the number question still deletes, because the delete itself was already answered
    // Tak.
    QTest::newRow("Anuluj deletes, keeps the number") << 0 << 7 << true << int(Answer::Cancel) << true << 8;
}

void TestRemindersRegister::decreaseOnlyForTheLastNumberDrawn()
{
    QFETCH(int, sort);
    QFETCH(int, number);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    QFETCH(int, upNumer);
    Register r;
    // The order is set before on(), so the cursor is placed in the sorted view.
    windows().FBupom->setSortOrder(sort);
    r.on(number);
    const qint64 id = DM->Tupn->integer(QStringLiteral("Id_upn"));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Usunąć rekord ?"), Answer::Yes);
    if (asked)
        p.expectQuestion(QStringLiteral("Zmniejszyc numer kolejny upomnienia ?"), Answer(answer));
    windows().FBupom->remove();
    VERIFY_SCRIPTS(p, p);
    QCOMPARE(DM->Tupn->recordCount(), deleted ? 2 : 3);
    QCOMPARE(DM->Tupn->locate(QStringLiteral("Numer"), number), !deleted);
    // If the header stayed, reminder 5 would still hold its three seeded positions and 7 none.
    QCOMPARE(r.rows(QStringLiteral("SELECT COUNT(*) FROM upp WHERE id_upn = %1").arg(id)),
             deleted ? 0 : (number == 5 ? 3 : 0));
    QCOMPARE(r.counter("up_numer"), upNumer);
}

void TestRemindersRegister::deleteIsWholeOrNothing()
{
    Register r;
    // The header cannot go: its positions must stay too, and the number.
    DM->DSP().execute(QStringLiteral(
        "CREATE TRIGGER keep_upn BEFORE DELETE ON upn BEGIN SELECT RAISE(ABORT, 'rekord zablokowany'); END"));
    // By name, reminder 7 is not the last row, yet it holds the last number drawn, so the number
    // question is still asked.
    windows().FBupom->setSortOrder(2);
    r.on(7);
    const qint64 id = DM->Tupn->integer(QStringLiteral("Id_upn"));
    const int positions = r.rows(QStringLiteral("SELECT COUNT(*) FROM upp WHERE id_upn = %1").arg(id));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Usunąć rekord ?"), Answer::Yes);
    p.expectQuestion(QStringLiteral("Zmniejszyc numer kolejny upomnienia ?"), Answer::Yes);
    p.expectError(QStringLiteral("Błąd bazy danych: rekord zablokowany Nie można pobrać wiersza danych"));
    windows().FBupom->remove();
    VERIFY_SCRIPTS(p, p);
    QCOMPARE(r.rows(QStringLiteral("SELECT COUNT(*) FROM upp WHERE id_upn = %1").arg(id)), positions);
    QCOMPARE(r.rows(QStringLiteral("SELECT COUNT(*) FROM upp WHERE id_upn = 1")), 3);
    // Tak was answered, yet up_numer is still 8. Lowering the number is undone together with the
    // failed delete.
    QCOMPARE(r.counter("up_numer"), 8);
    QCOMPARE(DM->Tupn->recordCount(), 3);
    QCOMPARE(r.positions().size(), positions);
}

void TestRemindersRegister::cancelThenRestore()
{
    Register r;
    r.on(5);
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Anulować upomnienie ?"), Answer::No);
    p.expectQuestion(QStringLiteral("Anulować upomnienie ?"), Answer::Yes);
    p.expectQuestion(QStringLiteral("Przywrócić upomnienie ?"), Answer::Cancel);
    p.expectQuestion(QStringLiteral("Przywrócić upomnienie ?"), Answer::Yes);
    // Packs both stored columns into one number: tens for anulowane, units for whether the mark is
    // 'X'. 0 means active and 11 means cancelled with its mark.
    auto stored = [&] {
        return r.rows(QStringLiteral("SELECT anulowane FROM upn WHERE id_upn = 1")) * 10
               + (r.rows(QStringLiteral("SELECT anulowane_s = 'X' FROM upn WHERE id_upn = 1")));
    };
    // Nie: nothing changes.
    windows().FBupom->cancelOrRestore();
    QCOMPARE(stored(), 0);
    windows().FBupom->cancelOrRestore();
    QCOMPARE(stored(), 11);
    QCOMPARE(DM->Tupn->text(QStringLiteral("Anulowane_S")), QStringLiteral("X"));
    // Anuluj on the restore question counts as Nie.
    windows().FBupom->cancelOrRestore();
    QCOMPARE(stored(), 11);
    // Tak restores the reminder, and the mark becomes an empty string rather than NULL, as the
    // count below requires.
    windows().FBupom->cancelOrRestore();
    VERIFY_SCRIPTS(p, p);
    QCOMPARE(stored(), 0);
    QCOMPARE(r.rows(QStringLiteral("SELECT COUNT(*) FROM upn WHERE id_upn = 1 AND anulowane_s = ''")), 1);
    QVERIFY(!DM->Tupn->logical(QStringLiteral("Anulowane")));
}

void TestRemindersRegister::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" = found
    QTest::addColumn<int>("current");
    // Spaces around the number are ignored, and a cancelled reminder is found like any other.
    QTest::newRow("cancelled reminder") << " 6 " << "" << 6;
    // A failed search leaves the cursor on reminder 7, where it started.
    QTest::newRow("unknown number") << "99" << "Nie znaleziono rekordu." << 7;
    QTest::newRow("nothing typed") << "" << "Nie znaleziono rekordu." << 7;
    QTest::newRow("not a number") << "6a" << "Numer upomnienia musi być liczbą całkowitą." << 7;
}

void TestRemindersRegister::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, current);
    Register r;
    r.on(7);
    ScriptedPrompter p;
    if (!message.isEmpty())
        p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFfind_upn"), [&](QDialog *dlg) {
        fill(dlg, QStringLiteral("Numer"), typed);
        return okElseCancel(dlg);
    });
    windows().FBupom->search();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), current);
    // The view's controls are enabled again after the search, whether or not a reminder was found.
    QVERIFY(!DM->Tupn->controlsDisabled());
}

void TestRemindersRegister::headerEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // "" = stored
    QTest::addColumn<double>("razem");
    QTest::addColumn<int>("numerUp");
    // Razem is recomputed on OK: 600 + 20.05 = 620.05, while Kwota stays 600.
    QTest::newRow("cost") << "Koszty" << "20,05" << "" << 620.05 << 5;
    // The new number is written to every position of the reminder: MIN and MAX of numer_up are
    // both 15, giving 15015.
    QTest::newRow("number carried to positions") << "Numer" << "15" << "" << 611.6 << 15;
    QTest::newRow("no number") << "Numer" << "" << "Brak numeru." << 611.6 << 5;
    QTest::newRow("cost not a number") << "Koszty" << "2O" << "Błędnie wpisana kwota." << 611.6 << 5;
    QTest::newRow("date not a date") << "Data" << "1.03." << "Nie określono daty lub błędny format." << 611.6 << 5;
    QTest::newRow("date emptied") << "Data" << "" << "Nie określono daty lub błędny format." << 611.6 << 5;
    QTest::newRow("delivery date not a date") << "Data_dor" << "1.05." << "Nie określono daty lub błędny format."
                                              << 611.6 << 5;
    QTest::newRow("delivery date, year of two digits") << "Data_dor" << "19.01.20" << "Nie określono daty lub błędny format."
                                                       << 611.6 << 5;
    QTest::newRow("contractor number with a slash") << "K_numer" << "12/3" << "Nie określono daty lub błędny format."
                                                    << 611.6 << 5;
}

void TestRemindersRegister::headerEditor()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(double, razem);
    QFETCH(int, numerUp);
    Register r;
    r.on(5);
    ScriptedPrompter p;
    DialogScript d;
    if (!message.isEmpty()) {
        p.expectInfo(message);
        p.expectQuestion(QStringLiteral("Anulować zmiany nagłówka dokumentu ?"), Answer::No);
        p.expectQuestion(QStringLiteral("Anulować zmiany nagłówka dokumentu ?"), Answer::Yes);
    }
    d.expect(QStringLiteral("TFEupn"), [&](QDialog *dlg) {
        fill(dlg, QStringLiteral("Opis"), QStringLiteral("Zmieniony"));
        fill(dlg, field, value);
        // The first press returns Accepted only when the editor takes the values; otherwise its
        // message is shown and the dialog stays open.
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        DialogScript::clickButton(dlg, QStringLiteral("Anuluj")); // "Nie": still editing
        // The second Anuluj is answered Tak and discards every edit, Opis included.
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBupom->change();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(DM->Tupn->state(), store::State::Browse);
    DM->Tupn->refresh();
    QCOMPARE(DM->Tupn->number(QStringLiteral("Kwota")), 600.0);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), razem);
    QCOMPARE(DM->Tupn->text(QStringLiteral("Opis")), message.isEmpty() ? QStringLiteral("Zmieniony") : QStringLiteral("Czynsz"));
    QCOMPARE(DM->Tupn->date(QStringLiteral("Data")), QDate(2024, 3, 1));
    // MIN * 1000 + MAX equals number * 1001 only when every position carries that number.
    QCOMPARE(r.rows(QStringLiteral("SELECT MIN(numer_up) * 1000 + MAX(numer_up) FROM upp WHERE id_upn = 1")),
             numerUp * 1001);
}

void TestRemindersRegister::addByHand()
{
    Register r;
    ScriptedPrompter p;
    DialogScript d;
    // From the register: the contractor with the prompt, no editor.
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->moveTo(2);
        return testing::plain(dlg->findChild<QLabel *>(QStringLiteral("prompt"))->text()) == QLatin1String("Wybierz kontrahenta upomnienia")
                   ? int(QDialog::Accepted)
                   : int(QDialog::Rejected);
    });
    // From the main window: the register as it is, the editor, then "Upomnienia" on the new reminder.
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        DM->Tek->moveTo(3);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFEupn"), [](QDialog *dlg) {
        fill(dlg, QStringLiteral("Opis"), QStringLiteral("Ręczne"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    qint64 shownOn = 0;
    // The register opened from the main window is read as it appears, on the reminder just made,
    // and then closed.
    d.expect(QStringLiteral("TFBupom"), [&](QDialog *) {
        shownOn = DM->Tupn->integer(QStringLiteral("Numer"));
        return int(QDialog::Accepted);
    });
    windows().FBupom->addReminder();
    // The first reminder takes number 8 and the row 2 contractor. Koszty starts at 11.6, while
    // Razem stays 0 because no editor summed it.
    QCOMPARE(DM->Tupn->integer(QStringLiteral("Numer")), 8);
    QCOMPARE(DM->Tupn->text(QStringLiteral("K_nazwa")), QStringLiteral("Kowalski Jan"));
    QCOMPARE(DM->Tupn->number(QStringLiteral("Koszty")), 11.6);
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), 0.0);
    QCOMPARE(DM->Tupp->recordCount(), 0);
    windows().FMenu->runAction(11);
    VERIFY_SCRIPTS(p, d);
    // The second reminder took number 9.
    QCOMPARE(shownOn, 9);
    QCOMPARE(DM->Tupn->text(QStringLiteral("K_nazwa")), QStringLiteral("Zawada Maria"));
    QCOMPARE(DM->Tupn->text(QStringLiteral("Opis")), QStringLiteral("Ręczne"));
    QCOMPARE(DM->Tupn->number(QStringLiteral("Razem")), 11.6); // the editor's OK sums Kwota and Koszty
    // Two reminders were drawn, so up_numer went from 8 to 10 and Id_upn from 4 to 6.
    QCOMPARE(r.counter("up_numer"), 10);
    QCOMPARE(r.counter("Id_upn"), 6);
}

void TestRemindersRegister::interestColumnsOnlyForThePrintout()
{
    Register r;
    r.on(5);
    // Codsetki_k1 is a column of the positions view that is empty outside a printout.
    auto k1 = [] { return DM->Tupp->value(QStringLiteral("Codsetki_k1")); };
    QVERIFY(k1().isNull());
    windows().FBupom->printInterest = {};
    windows().FBupom->updateButtons();
    QVERIFY(!windows().FBupom->findChild<QPushButton *>(QStringLiteral("Odsetki"))->isEnabled());
    bool seen = false;
    // This printInterest records whether the interest mode and a positive column value were
    // present during printing, then throws so the error path is taken.
    windows().FBupom->printInterest = [&] {
        seen = flags().InterestInfoMode && k1().toDouble() > 0;
        throw store::Error(QStringLiteral("Wydruk przerwany."));
    };
    windows().FBupom->updateButtons();
    QVERIFY(windows().FBupom->findChild<QPushButton *>(QStringLiteral("Odsetki"))->isEnabled());
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Wydruk przerwany."));
    windows().FBupom->interest();
    VERIFY_SCRIPTS(p, p);
    QVERIFY(seen);
    // The mode and the column are reset even though the printout threw.
    QVERIFY(!flags().InterestInfoMode);
    QVERIFY(k1().isNull());
}

void TestRemindersRegister::looksRight()
{
    Register r;
    // An empty body still counts as a function, so Zakres is enabled.
    windows().FBupom->printRange = [] {};
    windows().FBupom->print = {}; // a button without its function is disabled
    r.on(5);
    DM->Tupp->moveTo(2);
    // Rows 0 and 2 are selected; selectedRecNos counts from 1 and reports them as 1 and 3.
    QItemSelectionModel *sel = windows().FBupom->positionsGrid()->selectionModel();
    for (int row : {0, 2})
        sel->select(windows().FBupom->positionsGrid()->model()->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(windows().FBupom->positionsGrid()->selectedRecNos(), (QList<int>{1, 3}));
    windows().FBupom->updateButtons();
    testing::shot(windows().FBupom.get(), QStringLiteral("upom-register"));
    QCOMPARE(windows().FBupom->headersGrid()->model()->rowCount(), 3);
    QCOMPARE(windows().FBupom->positionsGrid()->model()->rowCount(), 3);
    // The marks: settled grey under a green title, cancelled red bold, title green bold.
    const QAbstractItemModel *h = windows().FBupom->headersGrid()->model();
    // Ordered by number, row 0 is reminder 5 and row 1 is the cancelled reminder 6.
    QCOMPARE(h->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(h->data(h->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("X"));
    QCOMPARE(h->data(h->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(h->data(h->index(1, 1), Qt::FontRole).value<QFont>().bold());
    // Reminder 5's Razem is shown in Polish money format with two decimals.
    QCOMPARE(h->data(h->index(0, 6), Qt::DisplayRole).toString(), QStringLiteral("611,60"));
    const QAbstractItemModel *pm = windows().FBupom->positionsGrid()->model();
    // Row 1 is position 2, the one whose tytul mark is 'T'.
    QCOMPARE(pm->data(pm->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("T"));
    QVERIFY(pm->data(pm->index(1, 0), Qt::FontRole).value<QFont>().bold());
    QVERIFY(windows().FBupom->findChild<QPushButton *>(QStringLiteral("Zakres"))->isEnabled());
    QVERIFY(!windows().FBupom->findChild<QPushButton *>(QStringLiteral("Drukuj"))->isEnabled());
    ScriptedPrompter p;
    DialogScript d;
    // The header editor, details and help dialogs open in turn, and each one is photographed and
    // accepted.
    for (const char *name : {"TFEupn", "TFIupn", "TFHupom"})
        d.expect(QString::fromLatin1(name), [name](QDialog *dlg) {
            testing::shot(dlg, QStringLiteral("upom-%1").arg(QString::fromLatin1(name)));
            return int(QDialog::Accepted);
        });
    windows().FBupom->change();
    windows().FBupom->details();
    windows().FBupom->help();
    VERIFY_SCRIPTS(p, d);
    // The help window's text must match TFHupom::kLines line for line.
    QCOMPARE(windows().FHupom->findChild<QPlainTextEdit *>()->toPlainText().split(QLatin1Char('\n')), TFHupom::kLines);
}

void TestRemindersRegister::exportsWhatTheRegisterShows_data()
{
    QTest::addColumn<int>("kind"); // in the dialog's list: 0 XLSX, 1 CSV
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // With no suffix typed, the chosen type adds .csv.
    QTest::newRow("CSV, suffix added") << 1 << "upomnienia" << "upomnienia.csv";
    QTest::newRow("XLSX") << 0 << "upomnienia.xlsx" << "upomnienia.xlsx";
    // A typed .csv suffix takes precedence over the XLSX entry selected in the list.
    QTest::newRow("CSV by the name typed") << 0 << "upomnienia.csv" << "upomnienia.csv";
}

void TestRemindersRegister::exportsWhatTheRegisterShows()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Register r;
    QTemporaryDir out;
    TFBupom *w = windows().FBupom.get();
    // The window must be shown and exposed because the export starts from a real mouse click on
    // its button.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The order the clerk chose is the order written, the cancelled reminder with its mark.
    w->setSortOrder(2);
    DialogScript d;
    d.expect(QStringLiteral("Eksport"), saveAs(out.filePath(typed), kind));
    ScriptedPrompter p;
    // The confirmation names the full path actually written, suffix included.
    p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(out.filePath(saved)));
    auto *button = w->findChild<QPushButton *>(QStringLiteral("Eksport"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    VERIFY_SCRIPTS(p, d);
    w->hide();
    QFile f(out.filePath(saved));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    if (saved.endsWith(QLatin1String(".csv"))) {
        // A three-byte prefix must come first, and it is skipped before the text is compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Fields are split by semicolons and lines end in CR LF. Amounts use the comma, and days
        // have no leading zero. Kod and Adres are empty because the headers store neither, and the
        // first two fields carry the rozliczone_s and anulowane_s marks.
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
                 QStringLiteral("R;A;Numer;Data;Kwota;Koszty;Razem;Numer kontr.;Nazwa kontr.;Kod;Miasto;Adres;NIP;Opis;"
                                "Data doręczenia\r\n"
                                "T;X;6;2.03.2024;40,00;11,60;51,60;1;Adamski Piotr;;Łódź;;111-111-11-11;;\r\n"
                                ";;7;3.03.2024;0,00;11,60;0,00;2;Kowalski Jan;;Kraków;;222-222-22-22;;\r\n"
                                "N;;5;1.03.2024;600,00;11,60;611,60;3;Zawada Maria;;Gdańsk;;333-333-33-33;Czynsz;\r\n"));
    } else {
        QVERIFY(bytes.startsWith("PK")); // a zip: the workbook; its cells are read back in the sheet tests
    }
}

QTEST_MAIN(TestRemindersRegister)
#include "tst_reminders_register.moc"
