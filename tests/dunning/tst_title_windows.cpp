/*
 * Drives the title windows the way a clerk does, through scripted dialogs and key events. Fixture
 * seeds an empty database over its own connection: counters, a template, contractor 7, tax
 * offices, rates, a reminder with four positions and two titles made with
 * Titles::createFromReminder. It then starts the app. In each test, DialogScript::expect pairs a
 * dialog's object name with a handler that gets the dialog and returns its result. Handlers
 * register the section dialogs before clicking the editor's section button. ScriptedPrompter lists
 * the messages and questions expected. Handler faults go into problems through fail, and
 * VERIFY_ALL checks the scripts first and problems second. Results are read back with SQL over
 * DM's connection.
 */
#include "common/windows/contractors.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/startup.h"
#include "dunning/titles/title_editor.h"
#include "dunning/titles/title_kind_dialogs.h"
#include "dunning/titles/title_register.h"
#include "dunning/titles/titles.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;


// What a dialog handler found wrong; the test reads it when the scripts end.
static QStringList problems;
// Records the fault for VERIFY_ALL and returns -1, which is neither QDialog::Accepted nor
// QDialog::Rejected.
static int fail(const QString &why)
{
    problems << why;
    return -1;
}
// Written as do-while(0) so it acts as one statement. Its QVERIFY2 returns from the enclosing
// function, so it belongs in a test slot.
#define VERIFY_ALL(prompts, dialogs)                                                                         \
    do {                                                                                                     \
        VERIFY_SCRIPTS(prompts, dialogs);                                                                    \
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));                           \
    } while (0)


// Two titles made from reminder 3: number 41 (TYT-2 of positions 31-33) and
// number 42 (TYT-1 of position 34); the counter stands at 43. Contractor 7,
// two tax offices, rates 10 % from 2024 and 20 % from 1.07.2024; titles round
// to tens of grosze and copy the principal into the base.
struct Fixture : testing::RivovoSession {
    // The seeding uses a separate "setup" connection, closed at the end of the inner block before
    // startUp. param holds the next id and number to hand out: the two titles take ids 100 and
    // 101, section N rows 200 and 201, and numbers 41 and 42, which leaves "102 202 43".
    Fixture() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        problems.clear();
        {
            store::Database db(QStringLiteral("setup"), dir.path());
            db.execute(QStringLiteral("UPDATE param SET id_tytn = 100, id_tytn_n = 200, tyt_numer = 41, opcje1 = '1', "
                                      "opcje2 = '1', opcje3 = '0'"));
            // Template row whose prefix 'TW/' joins the title number, as in "TW/43" below.
            db.execute(QStringLiteral("INSERT INTO tytw (id_tytw, 05_numerS, 07_organ, 31_rodzaj, 37_stopa_op) VALUES "
                                      "(1, 'TW/', 'Naczelnik', 'Faktura ', 'T')"));
            // Contractor 7 has rodzaj '4', which debtorKindTranslatedForTheTitle maps to title
            // kind 2.
            db.execute(QStringLiteral(
                "INSERT INTO ek (id_ek, numer, nazwa, nip, rodzaj, adres, miasto, opcje) VALUES "
                "(1, 7, 'Łucja Śliwińska', '725-000-00-01', '4', 'Żytnia 7', 'Łódź', 'U')"));
            db.execute(QStringLiteral("INSERT INTO eus (id_eus, nazwa, adres) VALUES "
                                      "(1, 'US Łask', 'ul. Polna 1'), (2, 'US Zgierz', 'ul. Długa 3')"));
            db.execute(QStringLiteral("INSERT INTO ewoj (id_ewoj, nazwa) VALUES (1, 'łódzkie'), (2, 'pomorskie')"));
            // The same two rates appear in the table and, below, in the Rates object handed to
            // Titles.
            db.execute(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2024-01-01', 10), ('2024-07-01', 20)"));
            db.execute(QStringLiteral(
                "INSERT INTO upn (id_upn, numer, data, koszty, k_numer, k_nazwa, k_nip, k_rodzaj) VALUES "
                "(3, 12, '2024-05-01', 11.6, 7, 'Łucja Śliwińska', '725-000-00-01', '4')"));
            // Each position starts with no title mark (tytul and tytul_num are 0);
            // deleteWithAndWithoutQuestion later looks for positions with all marks cleared again.
            db.execute(QStringLiteral(
                "INSERT INTO upp (id_upp, id_upn, lp, faktura, data_fakt, kwota, odsetki_od, tytul, tytul_num) VALUES "
                "(31, 3, 1, 'FV/1', '2024-03-01', 1000, '2024-06-22', 0, 0),"
                "(32, 3, 2, 'FV/2', '2024-03-02', 200, '2024-07-01', 0, 0),"
                "(33, 3, 3, 'FV/3', '2024-03-03', 300, '2024-07-10', 0, 0),"
                "(34, 3, 4, 'FV/4', '2024-03-04', 400, '2024-07-11', 0, 0)"));
            const common::Rates rates({{QDate(2024, 1, 1), 10.0}, {QDate(2024, 7, 1), 20.0}});
            Titles titles(db, rates);
            store::Table upn(db, QStringLiteral("upn"));
            upn.open();
            QList<PositionForTitle> p;
            for (int i = 0; i < 4; ++i)
                p << PositionForTitle{31 + i, QStringLiteral("FV/%1").arg(i + 1), QDate(2024, 3, 1 + i), 100.0 * (i + 1),
                                      QDate(2024, 6, 22)};
            // Called in this order, the first call gives title 41 from positions 31 to 33 and the
            // second gives title 42 from position 34.
            titles.createFromReminder(upn, p.mid(0, 3), QDate(2024, 7, 10));
            titles.createFromReminder(upn, p.mid(3, 1), QDate(2024, 7, 10));
        }
        app->startUp();
    }
    // Resets app in the destructor body, which runs before any member or base of the session is
    // destroyed.
    ~Fixture()
    {
        app.reset();
    }
    // Returns the first column of the first row, or an invalid QVariant when there is no row;
    // sectionBFitsAndShowsMoney also runs an UPDATE through it and ignores the result.
    QVariant value(const QString &sql)
    {
        QSqlQuery q = DM->DSP().run(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    // Gives "id_tytn id_tytn_n tyt_numer", for example "102 202 43" straight after the fixture.
    QString counters()
    {
        QSqlQuery q = DM->DSP().run(QStringLiteral("SELECT id_tytn, id_tytn_n, tyt_numer FROM param"));
        q.next();
        return QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    // Moves the register's current title to the given number. QVERIFY here returns only from on,
    // but it still fails the test.
    void on(int number) { QVERIFY(DM->Ttytn->locate(QStringLiteral("05_numer"), number)); }
};

// Types into a line edit as a clerk does: what was there is removed, the new
// text goes in key by key, and Tab leaves the field.
static void type(QWidget *form, const QString &name, const QString &text)
{
    // Fails the test and names the form when no line edit carries that object name.
    auto *e = form->findChild<QLineEdit *>(name);
    QVERIFY2(e, qPrintable(QStringLiteral("no field %1 in %2").arg(name, form->objectName())));
    e->setFocus();
    // Ctrl+A selects all, so the Backspace that follows clears the old text.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar c : text) {
        // ASCII goes as key clicks; other characters go as text-only key events.
        if (c.unicode() < 128)
            QTest::keyClick(e, c.toLatin1());
        else // Polish letters come as text, the way an input method sends them
            QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Tab moves focus out, so the field's leaving behaviour runs as it does for a clerk.
    QTest::keyClick(e, Qt::Key_Tab);
}

// Captions of a dialog: the plain text of every label plus every group box title, searched by the
// caption checks.
static QStringList labels(QWidget *w)
{
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>())
        out << testing::plain(l->text());
    for (auto *g : w->findChildren<QGroupBox *>())
        out << g->title();
    return out;
}

// Returns what clickButton gives, which the handlers pass on as the dialog's result.
static int pressOk(QDialog *d) { return DialogScript::clickButton(d, QStringLiteral("OK")); }

// The editor opens a section by its button, and the section runs this.
static void section(QDialog *editor, char letter)
{
    // The button's object name is "section" plus the letter, for example "sectionB".
    auto *b = editor->findChild<QPushButton *>(QStringLiteral("section%1").arg(QLatin1Char(letter)));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

class TestTitleWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polish default locale, so formatted amounts and messages match the Polish expectations, such
    // as "1 830,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void addTyt1FromMainWindow();
    void editorCancelLeavesNoTrace();
    void debtorKindTranslatedForTheTitle_data();
    void debtorKindTranslatedForTheTitle();
    void choicesOfTheCreationCancel_data();
    void choicesOfTheCreationCancel();
    void sectionVariants_data();
    void sectionVariants();
    void emptyKindOpensNoSection();
    void typedValuesThatDoNotConvert_data();
    void typedValuesThatDoNotConvert();
    void foreignTaxNumberReachesTheRegister_data();
    void foreignTaxNumberReachesTheRegister();
    void computeInterestOfRowAndOffice();
    void sectionBFitsAndShowsMoney();
    void refusedPostIsShown();
    void changeGivesMissingSectionN();
    void deleteWithAndWithoutQuestion_data();
    void deleteWithAndWithoutQuestion();
    void cancelThenRestore();
    void search_data();
    void search();
    void sortingAppliedOnActivation();
    void looksRight();
};

void TestTitleWindows::addTyt1FromMainWindow()
{
    Fixture w;
    ScriptedPrompter p;
    DialogScript d;
    // Picks contractor 7 in the chooser once the prompt text is confirmed.
    d.expect(QStringLiteral("TFBek"), [](QDialog *dlg) {
        auto *prompt = dlg->findChild<QLabel *>(QStringLiteral("prompt"));
        if (!prompt || testing::plain(prompt->text()) != QStringLiteral("Wybierz kontrahenta tytułu wykonawczego"))
            return fail(QStringLiteral("prompt"));
        DM->Tek->locate(QStringLiteral("Numer"), 7);
        return pressOk(dlg);
    });
    d.expect(QStringLiteral("TFctype_add"), pressOk);
    d.expect(QStringLiteral("TFEfakt"), [](QDialog *dlg) {
        type(dlg, QStringLiteral("Numer"), QStringLiteral("FV/77"));
        type(dlg, QStringLiteral("Kwota"), QStringLiteral("1 234,56"));
        type(dlg, QStringLiteral("Koszty"), QStringLiteral("11,60"));
        return pressOk(dlg);
    });
    // The section handler is registered before section() is clicked, because the click opens that
    // dialog.
    d.expect(QStringLiteral("TFEtytn"), [&d](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_b1"), [](QDialog *b) {
            type(b, QStringLiteral("31_rodzaj"), QStringLiteral("Czynsz FV/77"));
            // 234,56 is stored as 234.6, since titles round to tens of grosze.
            type(b, QStringLiteral("33_kwota"), QStringLiteral("234,56"));
            return pressOk(b);
        });
        section(dlg, 'B');
        type(dlg, QStringLiteral("08_liczba_stron"), QStringLiteral("6"));
        return pressOk(dlg);
    });
    // Starts the add from the main menu, and the dialogs scripted above handle each step.
    windows().FMenu->runAction(21);
    VERIFY_ALL(p, d);
    // The new title drew id 102, section N row 202 and number 43, so each counter moved up by one.
    QCOMPARE(w.counters(), QStringLiteral("103 203 44"));
    QCOMPARE(DM->Ttytn->integer(QStringLiteral("05_numer")), 43); // the register stands on it
    QSqlQuery q = DM->DSP().run(QStringLiteral(
        "SELECT \"05_numerS\", \"A05_numerS\", typ, \"33_kwota\", a33_kwota, r33_kwota, \"31_rodzaj\", r31_rodzaj, "
        "a31_rodzaj, \"48_koszty\", \"08_liczba_stron\", \"10_nazwa\", \"37_stopa\" FROM tytn WHERE \"05_numer\" = 43"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("TW/43"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("TW/43"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
    // The rounded amount is copied into the a33 and r33 columns as well.
    QCOMPARE(q.value(3).toDouble(), 234.6);
    QCOMPARE(q.value(4).toDouble(), 234.6);
    QCOMPARE(q.value(5).toDouble(), 234.6);
    QCOMPARE(q.value(6).toString(), QStringLiteral("Czynsz FV/77"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("Czynsz FV/77"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("Czynsz FV/77"));
    QCOMPARE(q.value(9).toDouble(), 11.6);
    QCOMPARE(q.value(10).toInt(), 6);
    QCOMPARE(q.value(11).toString(), QStringLiteral("Łucja Śliwińska"));
    QCOMPARE(q.value(12).toDouble(), 20.0);
    // The new title's section N row is 202, and it points at title 102.
    QCOMPARE(w.value(QStringLiteral("SELECT id_tytn FROM tytn_n WHERE id_tytn_n = 202")).toInt(), 102);
}

void TestTitleWindows::editorCancelLeavesNoTrace()
{
    Fixture w;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), pressOk);
    d.expect(QStringLiteral("TFctype_add"), [](QDialog *dlg) {
        QRadioButton *tyt2 = dlg->findChild<QRadioButton *>(QStringLiteral("TYT-2"));
        // Clicks at x 8, half height, to hit the radio's circle rather than its text.
        QTest::mouseClick(tyt2, Qt::LeftButton, {}, QPoint(8, tyt2->height() / 2));
        return pressOk(dlg);
    });
    d.expect(QStringLiteral("TFEtytn"), [&d](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_n2"), [](QDialog *n) {
            // Captions 462 and 640 belong to the TYT-2 numbering of section N.
            if (!labels(n).contains(QStringLiteral("462.Nazwisko i imię")) || !labels(n).contains(QStringLiteral("640.Poczta")))
                return fail(labels(n).join(QLatin1Char('|')));
            type(n, QStringLiteral("S432_nazwisko"), QStringLiteral("Śliwiński Jan"));
            return pressOk(n);
        });
        section(dlg, 'N');
        type(dlg, QStringLiteral("07_organ"), QStringLiteral("Inny organ"));
        // Closing the editor this way discards the title, its section N row and the name typed
        // there.
        dlg->reject(); // the close box
        return dlg->result();
    });
    windows().FBtytul->addTitle();
    VERIFY_ALL(p, d);
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM tytn")).toInt(), 2);
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n")).toInt(), 2);
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n WHERE s432_nazwisko <> ''")).toInt(), 0);
    // The numbers taken when the title was started are not given back on cancel: the counters stay
    // at "103 203 44".
    QCOMPARE(w.counters(), QStringLiteral("103 203 44")); // the numbers stay used
    QCOMPARE(DM->Ttytn->state(), store::State::Browse);
    QCOMPARE(DM->Ttytn_n->state(), store::State::Browse);
}

void TestTitleWindows::debtorKindTranslatedForTheTitle_data()
{
    QTest::addColumn<QString>("contractor"); // "Rodzaj" of "ek"
    QTest::addColumn<QString>("title");      // "09_rodzaj" of the title
    QTest::addColumn<QString>("shown");      // the choice section A shows
    QTest::newRow("partnership") << "1" << "3" << "3.spółka nieposiadająca osobowości prawnej";
    QTest::newRow("other entity") << "2" << "4" << "4.inny podmiot niebędący osoba fizyczną";
    QTest::newRow("person with spouse") << "3" << "1" << "1.małżeństwo";
    QTest::newRow("other person") << "4" << "2" << "2.inna osoba fizyczna";
}

// The contractor's kinds are numbered otherwise than the title's: a private
// person must not come out as a partnership.
void TestTitleWindows::debtorKindTranslatedForTheTitle()
{
    QFETCH(QString, contractor);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Fixture w;
    // The titles made from the reminder of a person ("4").
    QCOMPARE(w.value(QStringLiteral("SELECT MIN(\"09_rodzaj\") || MAX(\"09_rodzaj\") FROM tytn")).toString(),
             QStringLiteral("22"));
    // Also bumps _ver with the kind; the refresh then re-reads the contractor.
    w.sql(QStringLiteral("UPDATE ek SET rodzaj = '%1', _ver = _ver + 1").arg(contractor));
    DM->Tek->refresh();
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), pressOk);
    d.expect(QStringLiteral("TFctype_add"), [](QDialog *dlg) {
        QRadioButton *tyt2 = dlg->findChild<QRadioButton *>(QStringLiteral("TYT-2"));
        QTest::mouseClick(tyt2, Qt::LeftButton, {}, QPoint(8, tyt2->height() / 2));
        return pressOk(dlg);
    });
    d.expect(QStringLiteral("TFEtytn"), [&d, shown](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_a"), [shown](QDialog *a) {
            QStringList checked;
            // Mnemonic '&' signs are stripped so the texts compare with the data row.
            for (QRadioButton *r : a->findChildren<QRadioButton *>())
                if (r->isChecked())
                    checked << r->text().remove(QLatin1Char('&'));
            if (!checked.contains(shown))
                return fail(checked.join(QLatin1Char('|')));
            return pressOk(a);
        });
        section(dlg, 'A');
        return pressOk(dlg);
    });
    windows().FBtytul->addTitle();
    VERIFY_ALL(p, d);
    // Contractor kinds map to title kinds as 1→3, 2→4, 3→1 and 4→2.
    QCOMPARE(w.value(QStringLiteral("SELECT \"09_rodzaj\" FROM tytn WHERE \"05_numer\" = 43")).toString(), title);
}

void TestTitleWindows::choicesOfTheCreationCancel_data()
{
    QTest::addColumn<int>("stage"); // 0 contractor, 1 kind, 2 data
    QTest::newRow("contractor") << 0;
    QTest::newRow("kind") << 1;
    QTest::newRow("data") << 2;
}

void TestTitleWindows::choicesOfTheCreationCancel()
{
    QFETCH(int, stage);
    Fixture w;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFBek"), stage == 0 ? DialogScript::press(QStringLiteral("Anuluj")) : pressOk);
    if (stage >= 1)
        d.expect(QStringLiteral("TFctype_add"), stage == 1 ? [](QDialog *dlg) { dlg->reject(); return dlg->result(); }
                                                          : DialogScript::Handler(pressOk));
    if (stage >= 2)
        d.expect(QStringLiteral("TFEfakt"), DialogScript::press(QStringLiteral("Anuluj")));
    AddTitle();
    VERIFY_ALL(p, d);
    // Cancelling at the contractor, the kind or the data step draws no number or id.
    QCOMPARE(w.counters(), QStringLiteral("102 202 43")); // nothing drawn
}

void TestTitleWindows::sectionVariants_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("label");
    QTest::newRow("A of TYT-2") << 41 << 'A' << "TFEtytn_a" << "20.Województwo";
    QTest::newRow("B of TYT-1") << 42 << 'B' << "TFEtytn_b1" << "38.Kwota odsetek nal. na dzień wystaw. tytyłu";
    QTest::newRow("B of TYT-2") << 41 << 'B' << "TFEtytn_b2" << "67.Kwota odsetek nal. na dzień wystaw. tytyłu";
    QTest::newRow("C of TYT-1") << 42 << 'C' << "TFEtytn_c1" << "44.Pełny numer rachunku";
    QTest::newRow("C of TYT-2") << 41 << 'C' << "TFEtytn_c2" << "74.Pełny numer rachunku";
    QTest::newRow("D of TYT-2") << 41 << 'D' << "TFEtytn_d2" << "83.Data";
    QTest::newRow("E of TYT-2") << 41 << 'E' << "TFEtytn_e2" << "85.Pełny numer rachunku";
    QTest::newRow("F of TYT-1") << 42 << 'F' << "TFEtytn_f1" << "65.Poczta";
    QTest::newRow("F of TYT-2") << 41 << 'F' << "TFEtytn_f2" << "95.Poczta";
    QTest::newRow("N of TYT-1") << 42 << 'N' << "TFEtytn_n1" << "431.Numer Identyfikacji Podatkowej";
}

void TestTitleWindows::sectionVariants()
{
    QFETCH(int, number);
    QFETCH(char, letter);
    QFETCH(QString, dialog);
    QFETCH(QString, label);
    Fixture w;
    // 41 is the TYT-2 title and 42 the TYT-1 title, so the dialog suffix is 2 or 1.
    w.on(number);
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&](QDialog *dlg) {
        d.expect(dialog, [&](QDialog *s) {
            if (!labels(s).contains(label))
                return fail(labels(s).join(QLatin1Char('|')));
            // Each section's window title ends with its letter.
            if (s->windowTitle() != QStringLiteral("Edycja tytułu wykonawczego - ") + QLatin1Char(letter))
                return fail(s->windowTitle());
            return pressOk(s);
        });
        section(dlg, letter);
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
}

void TestTitleWindows::emptyKindOpensNoSection()
{
    Fixture w;
    // An empty typ is written directly and refreshed, so the editor sees it.
    DM->DSP().execute(QStringLiteral("UPDATE tytn SET typ = '' WHERE \"05_numer\" = 42"));
    DM->Ttytn->refresh();
    w.on(42);
    ScriptedPrompter p;
    // Opening a section then reports the empty kind as a number that does not convert, and no
    // section dialog opens.
    p.expectError(QStringLiteral("\"\" nie jest poprawną liczbą całkowitą."));
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [](QDialog *dlg) {
        section(dlg, 'A');
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
}

void TestTitleWindows::typedValuesThatDoNotConvert_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("Nie określono daty lub błędny format.");
    const QString nip = QStringLiteral("Błędny numer NIP: podaj dziesięć cyfr albo kod kraju i numer w postaci tego "
                                       "kraju (myślniki i spacje są dozwolone).");
    QTest::newRow("amount") << 'B' << "33_kwota" << "12,3,4" << bad;
    QTest::newRow("rate") << 'B' << "37_stopa" << "10%" << bad;
    QTest::newRow("debtor's NIP") << 'A' << "13_nip" << "725-000" << nip;
    QTest::newRow("person's NIP") << 'N' << "S431_NIP" << "72A-000-00-01" << nip;
    QTest::newRow("German NIP a digit short") << 'A' << "13_nip" << "DE12345678" << nip;
    QTest::newRow("creditor's account, a digit wrong")
        << 'C' << "44_numer" << "61 1090 1014 0000 0712 1981 2875"
        << "Błędny numer rachunku: podaj 26 cyfr z poprawnymi cyframi kontrolnymi.";
}

void TestTitleWindows::typedValuesThatDoNotConvert()
{
    QFETCH(char, letter);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture w;
    w.on(42);
    const QVariant before = w.value(QStringLiteral("SELECT \"33_kwota\" || ' ' || \"13_nip\" FROM tytn WHERE \"05_numer\" = 42"));
    ScriptedPrompter p;
    p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&](QDialog *dlg) {
        // Section A has one dialog for both forms; the others of title 42 end in 1, as in
        // "TFEtytn_b1".
        d.expect(QStringLiteral("TFEtytn_") + QChar(QLatin1Char(letter)).toLower() + (letter == 'A' ? QString() : QStringLiteral("1")),
                 [&](QDialog *s) {
                     type(s, field, typed);
                     // A refused value must keep the dialog open. It is then rejected, and the
                     // editor after it, so nothing is stored.
                     if (pressOk(s) == QDialog::Accepted)
                         return fail(QStringLiteral("closed on a refused value"));
                     s->reject();
                     return s->result();
                 });
        section(dlg, letter);
        dlg->reject(); // what was typed goes with the editor
        return dlg->result();
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    // The amount and the NIP, joined, must match what was stored before the attempt.
    QCOMPARE(w.value(QStringLiteral("SELECT \"33_kwota\" || ' ' || \"13_nip\" FROM tytn WHERE \"05_numer\" = 42")), before);
}

void TestTitleWindows::foreignTaxNumberReachesTheRegister_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("German") << "DE 123456789";
    // Fourteen characters and more: the field must take them whole.
    QTest::newRow("Dutch") << "NL123456789B01";
    QTest::newRow("German, spaced") << "DE 123 456 789";
    QTest::newRow("Swedish") << "SE123456789012";
    QTest::newRow("British, twelve digits") << "GB123456789012";
    QTest::newRow("Lithuanian, spaced") << "LT 1234 5678 9012";
}

// A foreign debtor: section A takes the number, and its "OK" copies the name
// and the number for the register.
void TestTitleWindows::foreignTaxNumberReachesTheRegister()
{
    QFETCH(QString, typed);
    Fixture w;
    w.on(42);
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&d, typed](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_a"), [typed](QDialog *a) {
            type(a, QStringLiteral("10_nazwa"), QStringLiteral("Müller GmbH"));
            type(a, QStringLiteral("13_nip"), typed);
            return pressOk(a);
        });
        section(dlg, 'A');
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    QCOMPARE(w.value(QStringLiteral("SELECT \"10_nazwa\" || '|' || a10_nazwa || '|' || \"13_nip\" || '|' || a13_nip "
                                    "FROM tytn WHERE \"05_numer\" = 42")).toString(),
             QStringLiteral("Müller GmbH|Müller GmbH|%1|%1").arg(typed));
}

void TestTitleWindows::computeInterestOfRowAndOffice()
{
    Fixture w;
    w.on(41);
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&d](QDialog *dlg) {
        auto *editor = static_cast<TFEtytn *>(dlg);
        d.expect(QStringLiteral("TFEtytn_b2"), [](QDialog *b) {
            // 1 000 zł from 22.06 to 10.07.2024: 9 days at 10 %, 10 at 20 %.
            type(b, QStringLiteral("R35_kwota_od"), QStringLiteral("1000"));
            QTest::mouseClick(b->findChild<QPushButton *>(QStringLiteral("Wylicz odsetki 1")), Qt::LeftButton);
            QRadioButton *given = b->findChild<widgets::DBRadioGroup *>(QStringLiteral("35_odsetki"))->findChildren<QRadioButton *>().at(3);
            QTest::mouseClick(given, Qt::LeftButton, {}, QPoint(8, given->height() / 2)); // on its circle
            return pressOk(b);
        });
        section(dlg, 'B');
        // Down selects the first office in the list, "US Łask", with id 1.
        QTest::keyClick(editor->officeList(), Qt::Key_Down); // the first office: "US Łask"
        const QList<QPushButton *> insert = dlg->findChildren<QPushButton *>();
        for (QPushButton *b : insert)
            if (testing::plain(b->text()) == QStringLiteral("Wstaw do pola 7")) {
                QTest::mouseClick(b, Qt::LeftButton);
                QTest::mouseClick(b, Qt::LeftButton);
            }
        // Reopening section B checks that the fourth interest choice was kept.
        d.expect(QStringLiteral("TFEtytn_b2"), [](QDialog *b) {
            auto *g = b->findChild<widgets::DBRadioGroup *>(QStringLiteral("35_odsetki"));
            return g->itemIndex() == 3 ? pressOk(b) : fail(QStringLiteral("choice 4 not shown"));
        });
        section(dlg, 'B');
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    QSqlQuery q = DM->DSP().run(QStringLiteral(
        "SELECT r34_stopa, r37_kwota_odsetek, \"35_odsetki\", \"07_organ\", us FROM tytn WHERE \"05_numer\" = 41"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 20.0);
    // 1000 × 0.10 / 365 × 9 + 1000 × 0.20 / 365 × 10 = 2900 / 365 ≈ 7.945, compared within 1e-9.
    QVERIFY(qAbs(q.value(1).toDouble() - (1000 * 0.10 / 365 * 9 + 1000 * 0.20 / 365 * 10)) < 1e-9);
    // Choice index 3 is stored as "4", and the rate stored is the later 20.
    QCOMPARE(q.value(2).toString(), QStringLiteral("4"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("Naczelnik US Łask, ul. Polna 1 US Łask, ul. Polna 1"));
    QCOMPARE(q.value(4).toInt(), 1);
}

// Section B shows its amounts as the grids do ("1 830,00") and opens within
// the screen, its fields scrolling.
void TestTitleWindows::sectionBFitsAndShowsMoney()
{
    Fixture w;
    // The UPDATE goes through value(), whose empty result is ignored.
    w.value(QStringLiteral("UPDATE tytn SET r35_kwota_od = 1830 WHERE \"05_numer\" = 41"));
    DM->Ttytn->refresh();
    w.on(41);
    ScriptedPrompter p;
    DialogScript d;
    QString shown;
    QSize size;
    QRect screen;
    d.expect(QStringLiteral("TFEtytn"), [&](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_b2"), [&](QDialog *b) {
            shown = b->findChild<QLineEdit *>(QStringLiteral("R35_kwota_od"))->text();
            size = b->frameGeometry().size();
            screen = b->screen()->availableGeometry();
            return pressOk(b);
        });
        section(dlg, 'B');
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    // The grouping space is a no-break space, as the Polish locale formats it.
    QCOMPARE(shown, QStringLiteral("1\u00a0830,00"));
    QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(size.width()).arg(size.height()).arg(screen.width()).arg(screen.height())));
}

void TestTitleWindows::refusedPostIsShown()
{
    Fixture w;
    w.on(42);
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. "
                                 "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&w, &d](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_n1"), [](QDialog *n) {
            type(n, QStringLiteral("S432_nazwisko"), QStringLiteral("Śliwiński Jan"));
            return pressOk(n);
        });
        section(dlg, 'N');
        type(dlg, QStringLiteral("07_organ"), QStringLiteral("Inny organ"));
        // A second connection changes the row and bumps _ver while the editor is open, so the
        // editor's OK is refused.
        store::Database other(QStringLiteral("other"), w.dir.path());
        other.execute(QStringLiteral("UPDATE tytn SET \"07_organ\" = 'Wójt', opis = 'z innego programu', _ver = _ver + 1 "
                                     "WHERE \"05_numer\" = 42"));
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    QCOMPARE(w.value(QStringLiteral("SELECT \"07_organ\" || '/' || opis FROM tytn WHERE \"05_numer\" = 42")).toString(),
             QStringLiteral("Wójt/z innego programu"));
    // The section N name typed in the editor is not saved, and both tables end in Browse.
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n WHERE s432_nazwisko <> ''")).toInt(), 0);
    QCOMPARE(DM->Ttytn->state(), store::State::Browse);
    QCOMPARE(DM->Ttytn_n->state(), store::State::Browse);
}

void TestTitleWindows::changeGivesMissingSectionN()
{
    Fixture w;
    // Title 42 has id 101 (see the fixture), so this leaves it without a section N row.
    DM->DSP().execute(QStringLiteral("DELETE FROM tytn_n WHERE id_tytn = 101"));
    w.on(42);
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFEtytn"), [&d](QDialog *dlg) {
        d.expect(QStringLiteral("TFEtytn_n1"), [](QDialog *n) {
            type(n, QStringLiteral("S443_NIP"), QStringLiteral("725-000-00-02"));
            return pressOk(n);
        });
        section(dlg, 'N');
        return pressOk(dlg);
    });
    windows().FBtytul->change();
    VERIFY_ALL(p, d);
    QCOMPARE(w.value(QStringLiteral("SELECT id_tytn_n || ' ' || s443_nip FROM tytn_n WHERE id_tytn = 101")).toString(),
             QStringLiteral("202 725-000-00-02"));
    // Only the section N counter moves, 202 to 203, for the row made on OK.
    QCOMPARE(w.counters(), QStringLiteral("102 203 43"));
}

void TestTitleWindows::deleteWithAndWithoutQuestion_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<int>("number");
    // Answer -1 means the second question must not be asked at all.
    QTest::addColumn<int>("answer"); // to "Zmniejszyc numer kolejny tytułu ?"; -1 not asked
    QTest::addColumn<int>("titlesAfter");
    QTest::addColumn<int>("counterAfter");
    QTest::addColumn<QString>("freed"); // positions without a title mark afterwards
    QTest::newRow("first: no question") << 0 << 41 << -1 << 1 << 43 << "31 32 33";
    QTest::newRow("last, Tak: number lowered") << 0 << 42 << int(Answer::Yes) << 1 << 42 << "34";
    QTest::newRow("last, Nie") << 0 << 42 << int(Answer::No) << 1 << 43 << "34";
    // Any answer still deletes the title; only Tak lowers the counter from 43 to 42.
    QTest::newRow("last, Anuluj: deleted, number kept") << 0 << 42 << int(Answer::Cancel) << 1 << 43 << "34";
    // Only the last number drawn is offered, whatever row the order puts last.
    for (int sort = 1; sort <= 4; ++sort) {
        QTest::addRow("order %d, not the last number: no question", sort) << sort << 41 << -1 << 1 << 43 << "31 32 33";
        QTest::addRow("order %d, the last number, Tak", sort) << sort << 42 << int(Answer::Yes) << 1 << 42 << "34";
    }
}

void TestTitleWindows::deleteWithAndWithoutQuestion()
{
    QFETCH(int, sort);
    QFETCH(int, number);
    QFETCH(int, answer);
    QFETCH(int, titlesAfter);
    QFETCH(int, counterAfter);
    QFETCH(QString, freed);
    Fixture w;
    windows().FBtytul->setSortOrder(sort);
    w.on(number);
    ScriptedPrompter p;
    // Every deletion is confirmed first with Tak.
    p.expectQuestion(QStringLiteral("Usunąć tytuł ?"), Answer::Yes);
    if (answer >= 0)
        p.expectQuestion(QStringLiteral("Zmniejszyc numer kolejny tytułu ?"), Answer(answer));
    DialogScript d;
    windows().FBtytul->remove();
    VERIFY_ALL(p, d);
    QCOMPARE(DM->Ttytn->recordCount(), titlesAfter);
    // Section N rows go with their titles, so their count matches the count of titles.
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM tytn_n")).toInt(), titlesAfter);
    QCOMPARE(w.value(QStringLiteral("SELECT tyt_numer FROM param")).toInt(), counterAfter);
    QSqlQuery q = DM->DSP().run(QStringLiteral(
        "SELECT id_upp FROM upp WHERE tytul = 0 AND tytul_s = '' AND tytul_num = 0 AND tytul_num_s = '' ORDER BY id_upp"));
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    QCOMPARE(ids.join(QLatin1Char(' ')), freed);
}

void TestTitleWindows::cancelThenRestore()
{
    Fixture w;
    w.on(41);
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Anulować tytuł ?"), Answer::Yes);
    p.expectQuestion(QStringLiteral("Przywrócić tytuł ?"), Answer::No);
    p.expectQuestion(QStringLiteral("Przywrócić tytuł ?"), Answer::Yes);
    DialogScript d;
    windows().FBtytul->cancelOrRestore();
    // The first call asks to cancel; Tak leaves the mark "X" and the title stays in the register.
    QCOMPARE(DM->Ttytn->text(QStringLiteral("Anulowane_S")), QStringLiteral("X"));
    QCOMPARE(DM->Ttytn->recordCount(), 2); // the register shows cancelled titles too
    // On a cancelled title the call asks to restore; Nie keeps it cancelled.
    windows().FBtytul->cancelOrRestore();
    QCOMPARE(DM->Ttytn->logical(QStringLiteral("Anulowane")), true);
    windows().FBtytul->cancelOrRestore();
    VERIFY_ALL(p, d);
    // The restored title has anulowane 0 and an empty anulowane_s.
    QCOMPARE(w.value(QStringLiteral("SELECT anulowane || '/' || anulowane_s FROM tytn WHERE \"05_numer\" = 41")).toString(),
             QStringLiteral("0/"));
}

void TestTitleWindows::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("current");
    QTest::newRow("found") << "42" << "" << 42;
    // Unknown, empty and non-numeric input each bring a message, keep the dialog open and leave
    // title 41 current.
    QTest::newRow("no such number") << "7" << "Nie znaleziono rekordu." << 41;
    QTest::newRow("empty") << "" << "Nie znaleziono rekordu." << 41;
    QTest::newRow("not a number") << "abc" << "Numer tytułu musi być liczbą całkowitą." << 41;
}

void TestTitleWindows::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, current);
    Fixture w;
    w.on(41);
    ScriptedPrompter p;
    if (!message.isEmpty())
        p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFfind_tyt"), [&](QDialog *dlg) {
        type(dlg, QStringLiteral("Numer"), typed);
        const int r = pressOk(dlg);
        // The refused input must not close the dialog, so the handler cancels it itself.
        if (message.isEmpty())
            return r;
        if (r == QDialog::Accepted)
            return fail(QStringLiteral("closed on a refused value"));
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FBtytul->search();
    VERIFY_ALL(p, d);
    QCOMPARE(DM->Ttytn->integer(QStringLiteral("05_numer")), current);
}

void TestTitleWindows::sortingAppliedOnActivation()
{
    Fixture w;
    windows().FBtytul->setSortOrder(4); // "Wg kwoty zob."
    // Sort order 4 selects the index "33_kwota1".
    QCOMPARE(DM->Ttytn->indexName(), QStringLiteral("33_kwota1"));
    DM->Ttytn->setIndexName(QStringLiteral("5_numer1")); // another window's order
    QEvent activate(QEvent::WindowActivate);
    // Activating the register puts its own order back after another window changed the index.
    QApplication::sendEvent(windows().FBtytul.get(), &activate);
    QCOMPARE(DM->Ttytn->indexName(), QStringLiteral("33_kwota1"));
    // The TYT-2 title has no amount in position 33, so it sorts first.
    DM->Ttytn->first();
    QCOMPARE(DM->Ttytn->integer(QStringLiteral("05_numer")), 41);
}

void TestTitleWindows::looksRight()
{
    Fixture w;
    w.on(41);
    testing::shot(windows().FBtytul.get(), QStringLiteral("tytul-register"));
    // Both tables are put into edit so the editor shows a title being changed.
    DM->Ttytn->edit();
    DM->Ttytn_n->edit();
    testing::shot(windows().FEtytn.get(), QStringLiteral("tytul-editor"));
    DialogScript d;
    ScriptedPrompter p;
    // Title 41 is TYT-2, so sections D and N use the dialogs that end in 2.
    for (const char *name : {"TFEtytn_a", "TFEtytn_b2", "TFEtytn_d2", "TFEtytn_n2"}) {
        const QString n = QString::fromLatin1(name);
        d.expect(n, [n](QDialog *s) {
            testing::shot(s, QStringLiteral("tytul-") + n);
            return pressOk(s);
        });
    }
    for (char c : {'A', 'B', 'D', 'N'})
        windows().FEtytn->openSection(c);
    VERIFY_ALL(p, d);
    // Called with both tables put into edit above, before the last two shots.
    Titles::cancel(*DM->Ttytn, *DM->Ttytn_n);
    testing::shot(windows().FItytn.get(), QStringLiteral("tytul-details"));
    testing::shot(windows().FEfakt.get(), QStringLiteral("tytul-data"));
}

// Generates main(), which runs the private slots as QtTest test functions.
QTEST_MAIN(TestTitleWindows)
#include "tst_title_windows.moc"
