/*
 * Drives the dunning program's maintenance windows through its own menu, buttons and dialogs
 * against a small seeded database, then checks prompts, started programs, stored rows and the open
 * views. Each test builds a Fixture, which seeds the tables, makes the session folder the working
 * directory and starts the program; its destructor drops the program before restoring the
 * directory. A ScriptedPrompter holds the expected questions and messages in order, with the
 * answer for each. A DialogScript holds the expected dialogs by class name, each with a handler
 * that fills the dialog in and closes it. The test then runs the action and checks the outcome
 * against both scripts.
 */
#include "dunning/maintenance/loader_choice.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/reminders/reminder_register.h"
#include "platform/launcher/launcher.h"
#include "platform/report/preview.h"
#include "platform/widgets/dbgrid.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

// rivovo over two unsettled entries (FV/1 and FV/9, January 2024), reminder 3
// of two positions (FV/1 and FV/2) and a title template; every program start
// is recorded and answered with `startCode`.
struct Fixture : testing::RivovoSession {
    // Initialised before the constructor body changes the working directory, so it holds the
    // directory the test started in and the destructor can return to it.
    QString previousDir = QDir::currentPath();
    // The seeding runs in an inner scope with its own Database handle, so that handle goes out of
    // scope before startUp reads the tables.
    Fixture() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        {
            store::Database db(QStringLiteral("setup"), dir.path());
            // With tyt_numer 41 and the 'TW/' prefix of tytw row 1, the title the tests expect to
            // be made is "TW/41".
            db.execute(QStringLiteral("UPDATE param SET id_tytn = 100, id_tytn_n = 200, tyt_numer = 41"));
            db.execute(QStringLiteral("INSERT INTO tytw (id_tytw, 05_numerS, 31_rodzaj, 37_stopa_op) VALUES "
                                      "(1, 'TW/', 'Faktura ', 'T')"));
            db.execute(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2024-01-01', 10)"));
            // Only FV/1 and FV/9 are unsettled entries. FV/2, which the reminder also lists, is
            // absent here, and that is why the title button asks about it.
            db.execute(QStringLiteral("INSERT INTO sfkrn (id_fkrn, ident_, datdow, kwotaw, nalzap) VALUES "
                                      "(1, 'FV/1', '2024-01-10', 100, 78), (2, 'FV/9', '2024-01-20', 50, 78)"));
            db.execute(QStringLiteral("INSERT INTO upn (id_upn, numer, data, koszty, k_nazwa, k_rodzaj) VALUES "
                                      "(3, 12, '2024-05-01', 8.8, 'Łucja Śliwińska', '2')"));
            // Both positions start with tytul 0; that column is what the newTitleButton marks
            // compare, in lp order.
            db.execute(QStringLiteral(
                "INSERT INTO upp (id_upp, id_upn, lp, faktura, data_fakt, kwota, odsetki_od, tytul, tytul_num) VALUES "
                "(31, 3, 1, 'FV/1', '2024-01-10', 100, '2024-02-01', 0, 0),"
                "(32, 3, 2, 'FV/2', '2024-01-11', 200, '2024-02-01', 0, 0)"));
        }
        // The program starts from the session folder: the title file is expected there, and the
        // started program is given only the relative name tytul.xml.
        QDir::setCurrent(dir.path());
        app->startUp();
    }
    ~Fixture()
    {
        // The program is reset first, while the session folder is still current, and only then is
        // the previous directory restored.
        app.reset();
        QDir::setCurrent(previousDir);
    }
    // Joins the first column of every row with single spaces, so two rows give "FV/1 FV/9" and no
    // rows give an empty string.
    QString ids(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = DM->DSP().run(sql);
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(' '));
    }
};

// Replaces the text of the named line edit as a user would: focus it, select all, erase, type,
// then leave it.
static void typeDate(QDialog *d, const QString &name, const QString &text)
{
    auto *e = d->findChild<QLineEdit *>(name);
    QVERIFY(e);
    e->setFocus();
    // Ctrl+A and Backspace clear whatever the field held, so the typed text is not appended to an
    // earlier value.
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Tab moves focus out of the field, so the field sees its edit as finished before the dialog's
    // OK is pressed.
    QTest::keyClick(e, Qt::Key_Tab);
}

// Clicks the first visible button whose text matches after testing::plain. QFAIL only returns from
// this helper, so the calling test goes on after the failure is recorded.
static void clickButton(QWidget *w, const QString &text)
{
    for (auto *b : w->findChildren<QPushButton *>())
        if (testing::plain(b->text()) == text && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

class TestMaintenanceWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polish locale for every test, so typed dates such as 1.01.2024 are read in that form and
    // amounts format with a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void loaderChoice_data();
    void loaderChoice();
    void deletionQuestions_data();
    void deletionQuestions();
    void deletionDialogKeepsItsValuesAndRefusesBadDates();
    void newTitleButton_data();
    void newTitleButton();
    void newTitleTellsOfDaysBeforeTheRates();
    void storedStepsAreToldWhenTheWindowsCannotBeReadAgain();
    void unsettledListings();
};

void TestMaintenanceWindows::loaderChoice_data()
{
    // item is the index of the radio button to click, 0 to 2.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer"); // -1: the dialog is cancelled
    // code is what the fixture answers when the program is started; started is the expected list
    // of started programs joined with ';'.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("message");
    const QString sb = QStringLiteral("Aktualizować dane z SIMPLE BUSINESS ?");
    const QString ssv = QStringLiteral("Aktualizować dane z programu SIMPLE SSV ?");
    const QString dbf = QStringLiteral("Aktualizować dane z plików DBF ?");
    // Codes 33 and 42 count as started with no message. Codes 0, 2, 3, 11 and 31 each expect their
    // own information message, yet the program still appears in started because the start was
    // tried.
    QTest::newRow("Rivto started") << 0 << sb << int(Answer::Yes) << 33 << QStringLiteral("Rivto.exe") << QString();
    QTest::newRow("Rivlo started") << 1 << ssv << int(Answer::Yes) << 42 << QStringLiteral("Rivlo.exe") << QString();
    QTest::newRow("Rivmu not found") << 2 << dbf << int(Answer::Yes) << 2 << QStringLiteral("Rivmu.exe")
                                     << QStringLiteral("NIE ZNALEZIONO PLIKU");
    QTest::newRow("no folder") << 1 << ssv << int(Answer::Yes) << 3 << QStringLiteral("Rivlo.exe")
                               << QStringLiteral("NIE ZNALEZIONO ŚCIEŻKI");
    QTest::newRow("no memory") << 1 << ssv << int(Answer::Yes) << 0 << QStringLiteral("Rivlo.exe")
                               << QStringLiteral("BRAK PAMIĘCI");
    QTest::newRow("not a program") << 1 << ssv << int(Answer::Yes) << 11 << QStringLiteral("Rivlo.exe")
                                   << QStringLiteral("ZŁY FORMAT");
    QTest::newRow("other failure") << 0 << sb << int(Answer::Yes) << 31 << QStringLiteral("Rivto.exe")
                                   << QStringLiteral("NIEZNANY BŁĄD");
    // Nie and Anuluj answer the question and start nothing; when the dialog itself is cancelled,
    // no question is expected at all.
    QTest::newRow("Nie") << 1 << ssv << int(Answer::No) << 33 << QString() << QString();
    QTest::newRow("Anuluj") << 2 << dbf << int(Answer::Cancel) << 33 << QString() << QString();
    QTest::newRow("dialog cancelled") << 1 << QString() << -1 << 33 << QString() << QString();
}

void TestMaintenanceWindows::loaderChoice()
{
    QFETCH(int, item);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(int, code);
    QFETCH(QString, started);
    QFETCH(QString, message);
    Fixture w;
    // Set before the action runs, so every start made during the test is answered with this row's
    // code.
    w.startCode = code;
    ScriptedPrompter prompts;
    // The question is expected only when the dialog is closed with OK.
    if (answer >= 0)
        prompts.expectQuestion(question, Answer(answer));
    if (!message.isEmpty())
        prompts.expectInfo(message);
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFLoadChoice"), [&](QDialog *d) {
        const auto radios = d->findChildren<QRadioButton *>();
        // The handler fails the script with -1 unless there are exactly three radio buttons and
        // the first one is checked when the dialog opens.
        if (radios.size() != 3 || !radios[0]->isChecked())
            return -1;
        // Clicks 5 pixels from the button's left edge, at half its height, so the press lands on
        // the button itself whatever the text's width.
        QTest::mouseClick(radios[item], Qt::LeftButton, {}, QPoint(5, radios[item]->height() / 2));
        // OK when the row has an answer, Anuluj for the cancelled-dialog row.
        return DialogScript::clickButton(d, answer >= 0 ? QStringLiteral("OK") : QStringLiteral("Anuluj"));
    });
    // Menu action 51 must open TFLoadChoice, the only dialog the script expects.
    windows().FMenu->runAction(51);
    VERIFY_SCRIPTS(prompts, dialogs);
    // An empty started column means nothing may have been started.
    QCOMPARE(w.started.join(QLatin1Char(';')), started);
}

void TestMaintenanceWindows::deletionQuestions_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("deleted");
    // The questions come in a fixed order, and each row stops at the answer that ends the
    // sequence. Tak to abandoning, Nie to the backup question, or Nie or Anuluj to deleting each
    // stop it. Only Nie, Tak, Tak deletes.
    QTest::newRow("porzucić: Tak") << QList<int>{int(Answer::Yes)} << false;
    QTest::newRow("porzucić: Anuluj") << QList<int>{int(Answer::Cancel)} << false;
    QTest::newRow("kopia: Nie") << QList<int>{int(Answer::No), int(Answer::No)} << false;
    QTest::newRow("usunąć: Nie") << QList<int>{int(Answer::No), int(Answer::Yes), int(Answer::No)} << false;
    QTest::newRow("usunąć: Anuluj") << QList<int>{int(Answer::No), int(Answer::Yes), int(Answer::Cancel)} << false;
    QTest::newRow("all three right") << QList<int>{int(Answer::No), int(Answer::Yes), int(Answer::Yes)} << true;
}

void TestMaintenanceWindows::deletionQuestions()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, deleted);
    Fixture w;
    const QStringList questions = {QStringLiteral("Czy porzucić usuwanie danych ?"),
                                   QStringLiteral("Czy wykonano kopię bazy z bieżącego roku ?"),
                                   QStringLiteral("Usunąć dane ?")};
    ScriptedPrompter prompts;
    // Only as many questions as the row has answers are expected, so the program must not ask the
    // later ones once the sequence has ended.
    for (int i = 0; i < answers.size(); ++i)
        prompts.expectQuestion(questions[i], Answer(answers[i]));
    // The success message is expected only when all three answers lead on to deletion.
    if (deleted)
        prompts.expectInfo(QStringLiteral("Usunięto dane."));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFDelData"), [](QDialog *d) {
        // The range is 1.01.2024 to 10.01.2024, both typed in the Polish date form.
        typeDate(d, QStringLiteral("OdDaty"), QStringLiteral("1.01.2024"));
        typeDate(d, QStringLiteral("DoDaty"), QStringLiteral("10.01.2024"));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(102);
    VERIFY_SCRIPTS(prompts, dialogs);
    // The entry of 10.01 and nothing else: the reminder and the other entry are outside the range.
    QCOMPARE(w.ids(QStringLiteral("SELECT ident_ FROM sfkrn ORDER BY id_fkrn")),
             deleted ? QStringLiteral("FV/9") : QStringLiteral("FV/1 FV/9"));
    // The reminder header with id 3 survives in every row.
    QCOMPARE(w.ids(QStringLiteral("SELECT id_upn FROM upn")), QStringLiteral("3"));
    // The open sfkrn view must match the table as well: 1 record after a deletion, 2 otherwise.
    QCOMPARE(DM->Tsfkrn->recordCount(), deleted ? 1 : 2);
}

void TestMaintenanceWindows::deletionDialogKeepsItsValuesAndRefusesBadDates()
{
    Fixture w;
    ScriptedPrompter prompts;
    prompts.expectInfo(QStringLiteral("Nie określono daty lub błędny format."));
    DialogScript dialogs;
    QStringList shown;
    dialogs.expect(QStringLiteral("TFDelData"), [&](QDialog *d) {
        typeDate(d, QStringLiteral("OdDaty"), QStringLiteral("1.01.2024"));
        // 31.02.2024 is not a real date, so OK must be refused with the information message.
        typeDate(d, QStringLiteral("DoDaty"), QStringLiteral("31.02.2024"));
        // If OK closed the dialog as accepted, the handler reports -2; otherwise the dialog is
        // still open and Anuluj closes it.
        if (DialogScript::clickButton(d, QStringLiteral("OK")) != -1 && d->result() == QDialog::Accepted)
            return -2; // should have stayed open
        return DialogScript::clickButton(d, QStringLiteral("Anuluj"));
    });
    // The second time the dialog opens, it is only read: the fields must still hold the text typed
    // the first time, invalid end date included.
    dialogs.expect(QStringLiteral("TFDelData"), [&](QDialog *d) {
        shown << d->findChild<QLineEdit *>(QStringLiteral("OdDaty"))->text()
              << d->findChild<QLineEdit *>(QStringLiteral("DoDaty"))->text();
        return DialogScript::clickButton(d, QStringLiteral("Anuluj"));
    });
    windows().FMenu->runAction(102);
    // The action runs twice, once for each dialog the script expects.
    windows().FMenu->runAction(102);
    VERIFY_SCRIPTS(prompts, dialogs);
    QCOMPARE(shown, (QStringList{QStringLiteral("1.01.2024"), QStringLiteral("31.02.2024")}));
    // Both entries remain, because the bad date stopped the deletion before anything was removed.
    QCOMPARE(w.ids(QStringLiteral("SELECT COUNT(*) FROM sfkrn")), QStringLiteral("2"));
}

// Shows the reminder window and Ctrl-clicks the given position rows, so several rows can be
// selected together; an empty list leaves nothing selected.
static void selectPositions(const QList<int> &rows)
{
    windows().FBupom->show();
    // Waits until the window is on screen, because visualRect gives usable cell positions only for
    // a laid-out, exposed grid.
    QVERIFY(QTest::qWaitForWindowExposed(windows().FBupom.get()));
    widgets::DBGrid *grid = windows().FBupom->positionsGrid();
    grid->clearSelection();
    for (int r : rows) {
        const QRect rect = grid->visualRect(grid->model()->index(r, 0));
        // Ctrl keeps the earlier rows selected, so the clicks add to the selection rather than
        // replacing it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    // Confirms that each click selected a row of its own.
    QCOMPARE(grid->selectedRecNos().size(), rows.size());
}

void TestMaintenanceWindows::newTitleButton_data()
{
    QTest::addColumn<QList<int>>("rows");
    // The answer column is read only when there is a question.
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    // marks is the tytul column of the two positions in lp order after the click, for example "1
    // 0" when only FV/1 was given a title.
    QTest::addColumn<QString>("marks");
    QTest::newRow("nothing selected") << QList<int>{} << QString() << 0 << QStringLiteral("Brak zaznaczenia pozycji.")
                                      << QStringLiteral("0 0");
    // Row 0 is FV/1, which is still in sfkrn, so the title is made without a question.
    QTest::newRow("invoice still unsettled") << QList<int>{0} << QString() << 0 << QString() << QStringLiteral("1 0");
    // Row 1 is FV/2, which is not in sfkrn, so this question comes first; the text uses a carriage
    // return as its line break.
    const QString q = QStringLiteral("Brak faktury w ew. dok. nie rozliczonych.\rKontynuować ?");
    QTest::newRow("invoice settled, Nie") << QList<int>{1} << q << int(Answer::No) << QString() << QStringLiteral("0 0");
    QTest::newRow("invoice settled, Anuluj") << QList<int>{1} << q << int(Answer::Cancel) << QString()
                                             << QStringLiteral("0 0");
    QTest::newRow("invoice settled, Tak") << QList<int>{1} << q << int(Answer::Yes) << QString()
                                          << QStringLiteral("0 1");
    // The first selected in list order is asked about, whatever was clicked first.
    QTest::newRow("two, the first unsettled") << QList<int>{1, 0} << QString() << 0 << QString()
                                              << QStringLiteral("1 1");
}

void TestMaintenanceWindows::newTitleButton()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QString, marks);
    Fixture w;
    ScriptedPrompter prompts;
    if (!question.isEmpty())
        prompts.expectQuestion(question, Answer(answer));
    if (!message.isEmpty())
        prompts.expectInfo(message);
    // A title is expected whenever some position ends up marked.
    const bool made = marks.contains(QLatin1Char('1'));
    const QString file = QDir(w.dir.path()).filePath(QStringLiteral("tytul.xml"));
    // The success message names TW/41 and the full path of tytul.xml in the session folder.
    if (made)
        prompts.expectInfo(QStringLiteral("Utworzono tytuł TW/41 i plik %1.").arg(file));
    selectPositions(rows);
    clickButton(windows().FBupom.get(), QStringLiteral("Utwórz nowy tytuł"));
    windows().FBupom->hide();
    QVERIFY2(prompts.done(), qPrintable(prompts.report()));
    // Positions are ordered by lp, so the first mark belongs to FV/1 and the second to FV/2.
    QCOMPARE(w.ids(QStringLiteral("SELECT tytul FROM upp ORDER BY lp")), marks);
    // Ordwix only gets this title's file, never the one a previous run left.
    QCOMPARE(w.started, made ? QStringList{QStringLiteral("Ordwix.exe tytul.xml")} : QStringList());
    QCOMPARE(QFile::exists(file), made);
    // No tytn row when nothing was made; otherwise Typ is "1" for one selected position and "2"
    // for two.
    QCOMPARE(w.ids(QStringLiteral("SELECT Typ FROM tytn")),
             !made ? QString() : rows.size() == 1 ? QStringLiteral("1") : QStringLiteral("2"));
}

// Interest from 1.11.2023 with rates from 1.01.2024 only.
void TestMaintenanceWindows::newTitleTellsOfDaysBeforeTheRates()
{
    Fixture w;
    // 1.11.2023 is earlier than 1.01.2024, the start of the only rate in so. Refreshing Tupp makes
    // the window see the change.
    DM->DSP().execute(QStringLiteral("UPDATE upp SET odsetki_od = '2023-11-01' WHERE id_upp = 31"));
    DM->Tupp->refresh();
    ScriptedPrompter prompts;
    prompts.expectInfo(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
    // Without Ordwix the clerk learns where the file waits.
    w.startCode = launcher::FileNotFound;
    prompts.expectInfo(QStringLiteral("Utworzono tytuł TW/41 i plik %1.\nNie znaleziono programu Ordwix.exe: plik "
                                      "tytułu trzeba przekazać ręcznie.")
                           .arg(QDir(w.dir.path()).filePath(QStringLiteral("tytul.xml"))));
    selectPositions({0});
    clickButton(windows().FBupom.get(), QStringLiteral("Utwórz nowy tytuł"));
    windows().FBupom->hide();
    QVERIFY2(prompts.done(), qPrintable(prompts.report()));
    // The missing rate period is reported, but the title is still made and stored.
    QCOMPARE(w.ids(QStringLiteral("SELECT a05_numers FROM tytn")), QStringLiteral("TW/41"));
    QCOMPARE(w.started, QStringList{QStringLiteral("Ordwix.exe tytul.xml")});
}

// A view that cannot be read again after the step was stored (one left in
// edit here; on a server, a connection lost after the commit): the clerk is
// told the step is done, and the program goes on.
void TestMaintenanceWindows::storedStepsAreToldWhenTheWindowsCannotBeReadAgain()
{
    Fixture w;
    {
        ScriptedPrompter prompts;
        prompts.expectError(
            QStringLiteral("Utworzono tytuł TW/41 i plik %1.\nNie odświeżono okien programu: Tabela \"tytn\" jest w "
                           "trakcie edycji: zatwierdź lub anuluj zmiany przed odświeżeniem.")
                .arg(QDir(w.dir.path()).filePath(QStringLiteral("tytul.xml"))));
        selectPositions({0});
        // Leaves tytn in insert state while the button runs, so the program cannot read that view
        // again after storing the title; the edit is cancelled afterwards.
        DM->Ttytn->append();
        clickButton(windows().FBupom.get(), QStringLiteral("Utwórz nowy tytuł"));
        DM->Ttytn->cancel();
        windows().FBupom->hide();
        QVERIFY2(prompts.done(), qPrintable(prompts.report()));
        // FV/1 is still marked although reading the views again failed, because the mark was
        // stored before that step.
        QCOMPARE(w.ids(QStringLiteral("SELECT tytul FROM upp ORDER BY lp")), QStringLiteral("1 0"));
        QCOMPARE(w.started, QStringList{QStringLiteral("Ordwix.exe tytul.xml")});
        QVERIFY(QFile::exists(QDir(w.dir.path()).filePath(QStringLiteral("tytul.xml"))));
    }
    ScriptedPrompter prompts;
    prompts.expectQuestion(QStringLiteral("Czy porzucić usuwanie danych ?"), Answer::No)
        .expectQuestion(QStringLiteral("Czy wykonano kopię bazy z bieżącego roku ?"), Answer::Yes)
        .expectQuestion(QStringLiteral("Usunąć dane ?"), Answer::Yes)
        .expectError(QStringLiteral("Usunięto dane.\nNie odświeżono okien programu: Tabela \"upn\" jest w trakcie "
                                    "edycji: zatwierdź lub anuluj zmiany przed odświeżeniem."));
    DialogScript dialogs;
    dialogs.expect(QStringLiteral("TFDelData"), [](QDialog *d) {
        typeDate(d, QStringLiteral("OdDaty"), QStringLiteral("1.01.2024"));
        typeDate(d, QStringLiteral("DoDaty"), QStringLiteral("10.01.2024"));
        return DialogScript::clickButton(d, QStringLiteral("OK"));
    });
    // Puts upn in edit state during the deletion for the same purpose; cancel follows once the
    // action returns.
    DM->Tupn->edit();
    windows().FMenu->runAction(102);
    DM->Tupn->cancel();
    VERIFY_SCRIPTS(prompts, dialogs);
    // The deletion took effect even though the error message was shown.
    QCOMPARE(w.ids(QStringLiteral("SELECT ident_ FROM sfkrn ORDER BY id_fkrn")), QStringLiteral("FV/9"));
}

void TestMaintenanceWindows::unsettledListings()
{
    Fixture w;
    // An amount with a fraction, so the listing's sum shows the grouping and two decimals.
    DM->DSP().execute(QStringLiteral("UPDATE upn SET kwota = 1234.5 WHERE id_upn = 3"));
    // Two titles made from reminder 3: one per position, the second with an empty NIP.
    DM->DSP().execute(QStringLiteral("INSERT INTO tytn (id_tytn, id_upn, id_upp, a05_numerS, a13_nip) VALUES "
                                     "(1, 3, 31, 'TW/41', '725-000-00-01'), (2, 3, 32, 'TW/42', '')"));
    QList<report::Document> docs;
    DialogScript dialogs;
    for (int i = 0; i < 2; ++i)
        dialogs.expect(QStringLiteral("report::PreviewDialog"), [&docs](QDialog *d) {
            docs << static_cast<report::PreviewDialog *>(d)->document();
            return int(QDialog::Rejected);
        });
    // Actions 33 and 34 open one preview each, in that order, filling docs[0] and docs[1].
    windows().FMenu->runAction(33);
    windows().FMenu->runAction(34);
    // The fixture's strict prompts serve as the prompter: no question or message is expected from
    // either listing.
    VERIFY_SCRIPTS(w.strictPrompts(), dialogs);
    QCOMPARE(docs.size(), 2);
    const report::Page &list = docs[0].pages.first();
    QCOMPARE(list.find(QStringLiteral("title"))->text,
             QStringLiteral("ZESTAWIENIE ZAPISÓW NIE ROZLICZONYCH - UPOMNIEŃ - TYTUŁÓW WYK."));
    QCOMPARE(list.findAll(QStringLiteral("IDENT_")).size(), 1);
    QCOMPARE(list.find(QStringLiteral("A05_numerS"))->text, QStringLiteral("TW/41"));
    // 1234.5 shows as "1 234,50", with a no-break space as the thousands separator in the Polish
    // locale.
    QCOMPARE(list.find(QStringLiteral("sum"))->text, QStringLiteral("1\u00A0234,50"));
    // Only the entry with a reminder, with the reminder and both titles made from it.
    const report::Page &summary = docs[1].pages.first();
    QCOMPARE(summary.findAll(QStringLiteral("IDENT_")).size(), 1);
    QCOMPARE(summary.find(QStringLiteral("IDENT_"))->text, QStringLiteral("FV/1"));
    QCOMPARE(summary.find(QStringLiteral("reminder"))->text, QStringLiteral("12   1.05.2024   1\u00A0234,50"));
    QCOMPARE(summary.find(QStringLiteral("titles"))->text, QStringLiteral("TW/41\nTW/42"));
    QCOMPARE(summary.find(QStringLiteral("sum"))->text, QStringLiteral("100,00 zł"));
    QCOMPARE(summary.find(QStringLiteral("page"))->text, QStringLiteral("strona nr 1"));
    // The summary print must clear this flag once it has finished.
    QVERIFY(!flags().summaryPrintRunning);
    // Printing the summary does not change the open sfkrn view.
    QCOMPARE(DM->Tsfkrn->recordCount(), 2);
}

// One QApplication runs all the slots in declaration order, each with a fresh fixture.
QTEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenance_windows.moc"
