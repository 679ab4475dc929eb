/*
 * Drives the dictionary windows and the tax office and period choice dialogs through a full start
 * of rivovo. Each test opens a Session, scripts the expected prompts in a ScriptedPrompter and the
 * dialog showings in a DialogScript, then opens the window from the main menu or with execDialog.
 * Each DialogScript callback works the dialog's navigator, grid and fields while it is shown and
 * closes it with a button. VERIFY_SCRIPTS then checks the scripts were met, and SQL through the
 * session checks what the database holds. The cases cover numbering of new rows from param,
 * refused rate rows, and choices kept or dropped on Cancel.
 */
#include "common/windows/dictionaries.h"
#include "dunning/frame/windows.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "dunning/registers/period_choice.h"
#include "dunning/registers/tax_office_choice.h"
#include "dunning/frame/main_window.h"
#include "dunning/registers/rate_table.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/navigator.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::DBNavigator;

// One start of rivovo on a database of its own, with the prompts, dialogs and
// program starts under the test's control.
struct Session : testing::RivovoSession {
    Session() : ProgramSession(DemoDatabase) {}
};

// Saves a PNG of the widget under name into the directory given by ORDAX_SHOT_DIR; with the
// variable unset or empty it does nothing, so tests run the same without it.
static void shot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("ORDAX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Types into a cell through the grid's own editor, left open as a clerk leaves it.
static void typeInCell(widgets::DBGrid *grid, int row, int column, const QString &text)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    // The editor is opened and filled, but nothing commits or closes it, so the value lives only
    // in the open editor until the dialog's own buttons act.
    grid->edit(index);
    // Only a QLineEdit editor can be filled; any other editor only logs a warning and no text is
    // typed.
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    if (!editor)
        qWarning("no line editor in row %d column %d", row, column);
    else
        editor->setText(text);
}

class TestDictionaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polish locale for the whole run, since the typed and expected texts use it, e.g. the rate
    // "12,5" and the date "31.03.2024".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void openFromMainWindow_data();
    void openFromMainWindow();
    void newRowNumberedFromParam_data();
    void newRowNumberedFromParam();
    // Shares the tax office and voivodeship rows; its test does not fetch the key column.
    void newRowWithoutNumberIsNotAdded_data() { newRowNumberedFromParam_data(); }
    void newRowWithoutNumberIsNotAdded();
    void rateRows_data();
    void rateRows();
    void officeChoiceKeptAfterCancel();
    void periodConversions_data();
    void periodConversions();
    void periodKeptBetweenShowings();
};

void TestDictionaries::openFromMainWindow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("firstCell");
    // The last column is SQL whose first result must match the grid's first cell.
    QTest::newRow("tax offices") << 42 << "TFBeus" << "Ewidencja Urzędów Skarbowych" << QStringList{"Nazwa", "Adres"}
                                 << "SELECT nazwa FROM eus ORDER BY id_eus";
    QTest::newRow("voivodeships") << 43 << "TFBewoj" << "Ewidencja województw" << QStringList{"Nazwa", "Kod"}
                                  << "SELECT nazwa FROM ewoj ORDER BY _id";
    // strftime gives day and month with leading zeros, which the comparison in openFromMainWindow
    // strips.
    QTest::newRow("rates") << 44 << "TFpercent" << "Tabela stawek" << QStringList{"Od daty", "Stawka"}
                           << "SELECT strftime('%d.%m.%Y', od_daty) FROM so ORDER BY od_daty";
}

void TestDictionaries::openFromMainWindow()
{
    QFETCH(int, code);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, columns);
    QFETCH(QString, firstCell);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    // The menu must offer the action before runAction is used to open the window.
    QVERIFY(windows().FMenu->actionEnabled(code));
    // Every check runs inside the callback while the dialog is shown; a failed check makes it
    // return -1 instead of clicking OK.
    d.expect(window, [&](QDialog *dlg) {
        auto *w = static_cast<common::TFDictionary *>(dlg);
        dlg->show();
        shot(dlg, window);
        QAbstractItemModel *m = w->grid()->model();
        QStringList shown;
        for (int i = 0; i < m->columnCount(); ++i)
            shown << m->headerData(i, Qt::Horizontal).toString();
        // Removing every '0' makes the date forms agree: '01.01.1990' and '1.01.1990' both become
        // '1.1.199'.
        const bool ok = dlg->windowTitle() == caption && shown == columns && m->rowCount() > 0
                        && m->index(0, 0).data().toString().remove(QLatin1Char('0'))
                               == s.read(firstCell).toString().remove(QLatin1Char('0'));
        // Every navigator button must be visible; one hidden button fails the case even when the
        // rest matches.
        for (int b = 0; b < DBNavigator::Count; ++b)
            if (w->navigator()->button(DBNavigator::Button(b))->isHidden())
                return -1;
        return ok ? DialogScript::clickButton(dlg, QStringLiteral("OK")) : -1;
    });
    windows().FMenu->runAction(code);
    VERIFY_SCRIPTS(p, d);
}

void TestDictionaries::newRowNumberedFromParam_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("tax office") << 42 << "TFBeus" << "eus" << "Id_eus";
    QTest::newRow("voivodeship") << 43 << "TFBewoj" << "ewoj" << "Id_ewoj";
}

void TestDictionaries::newRowNumberedFromParam()
{
    QFETCH(int, code);
    QFETCH(QString, window);
    QFETCH(QString, table);
    QFETCH(QString, key);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    // The param column named like the key gives the number the first new row gets; it and the row
    // count are read before the window opens.
    const qint64 counter = s.read(QStringLiteral("SELECT %1 FROM param").arg(key)).toLongLong();
    const int rows = s.read(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    qint64 cancelled = -1, kept = -1, untouched = -1;
    d.expect(window, [&](QDialog *dlg) {
        auto *w = static_cast<common::TFDictionary *>(dlg);
        dlg->show();
        // A row started and cancelled keeps its number used.
        w->navigator()->click(DBNavigator::Insert);
        cancelled = w->table()->integer(key);
        w->navigator()->click(DBNavigator::Cancel);
        // A row typed and left in its editor is stored by "OK".
        w->navigator()->click(DBNavigator::Insert);
        kept = w->table()->integer(key);
        // Typed into the last grid row, column 0, which the check below reads back as nazwa.
        typeInCell(w->grid(), w->grid()->model()->rowCount() - 1, 0, QStringLiteral("Nowy wpis"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // The second showing of the same window, for the second runAction.
    d.expect(window, [&](QDialog *dlg) {
        auto *w = static_cast<common::TFDictionary *>(dlg);
        // A new row left untouched is not stored.
        w->navigator()->click(DBNavigator::Insert);
        untouched = w->table()->integer(key);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(code);
    windows().FMenu->runAction(code);
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(cancelled, counter);
    QCOMPARE(kept, counter + 1);
    QCOMPARE(untouched, counter + 2);
    // Each Insert took a number, the cancelled and the untouched ones too: three inserts move the
    // counter from counter to counter + 3, while only the typed row adds to the table.
    QCOMPARE(s.read(QStringLiteral("SELECT %1 FROM param").arg(key)).toLongLong(), counter + 3);
    QCOMPARE(s.read(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows + 1);
    QCOMPARE(s.read(QStringLiteral("SELECT nazwa FROM %1 WHERE %2 = %3").arg(table, key).arg(kept)).toString(),
             QStringLiteral("Nowy wpis"));
}

void TestDictionaries::newRowWithoutNumberIsNotAdded()
{
    QFETCH(int, code);
    QFETCH(QString, window);
    QFETCH(QString, table);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    const int rows = s.read(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    // The trigger makes every update of param fail, so no new number can be taken.
    s.sql(QStringLiteral("CREATE TRIGGER zablokuj BEFORE UPDATE ON param BEGIN SELECT RAISE(ABORT, 'licznik zablokowany'); END"));
    // The expected error carries the trigger's own message.
    p.expectError(QStringLiteral("Błąd bazy danych: licznik zablokowany Nie można pobrać wiersza danych"));
    bool browsing = false;
    d.expect(window, [&](QDialog *dlg) {
        auto *w = static_cast<common::TFDictionary *>(dlg);
        w->navigator()->click(DBNavigator::Insert);
        // Without a number, Insert must leave the table browsing rather than in Insert.
        browsing = w->table()->state() == store::State::Browse;
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(code);
    VERIFY_SCRIPTS(p, d);
    QVERIFY(browsing);
    QCOMPARE(s.read(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), rows);
}

void TestDictionaries::rateRows_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QStringList>("errors"); // shown while typing, then at "Zatwierdź"
    QTest::addColumn<double>("stored");      // 0 = refused
    // The 1990 date is expected to sort before every rate already in so, which rateRows checks
    // through the current row and recNo.
    QTest::newRow("earlier date goes first") << "1.01.1990" << "12,5" << QStringList{} << 12.5;
    // The ISO form is accepted as well as day.month.year.
    QTest::newRow("ISO date") << "1990-01-01" << "7" << QStringList{} << 7.0;
    QTest::newRow("no rate") << "1.01.1990" << ""
                             << QStringList{"Uzupełnij pola \"Od daty\" i \"Stawka\"."} << 0.0;
    // '12,5%' is refused as a number, and the post then reports both fields as incomplete.
    QTest::newRow("rate not a number")
        << "1.01.1990" << "12,5%"
        << QStringList{"\"12,5%\" nie jest poprawną liczbą.", "Uzupełnij pola \"Od daty\" i \"Stawka\"."} << 0.0;
    // 31 February is no real day, so the date is refused the same way.
    QTest::newRow("no such day") << "31.02.1990" << "10"
                                 << QStringList{"\"31.02.1990\" nie jest poprawną datą.",
                                                "Uzupełnij pola \"Od daty\" i \"Stawka\"."}
                                 << 0.0;
}

void TestDictionaries::rateRows()
{
    QFETCH(QString, date);
    QFETCH(QString, rate);
    QFETCH(QStringList, errors);
    QFETCH(double, stored);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    const int rows = s.read(QStringLiteral("SELECT COUNT(*) FROM so")).toInt();
    for (const QString &e : errors)
        p.expectError(e);
    int currentRow = -1;
    store::State after = store::State::Inactive;
    d.expect(QStringLiteral("TFpercent"), [&](QDialog *dlg) {
        auto *w = static_cast<TFpercent *>(dlg);
        dlg->show();
        w->navigator()->click(DBNavigator::Insert);
        const int row = w->grid()->model()->rowCount() - 1;
        // Values are set on the model directly, without an editor, then Post is clicked.
        w->grid()->model()->setData(w->grid()->model()->index(row, 0), date);
        w->grid()->model()->setData(w->grid()->model()->index(row, 1), rate);
        w->navigator()->click(DBNavigator::Post);
        // State and current row are taken right after Post, before Cancel and OK are clicked.
        after = w->table()->state();
        currentRow = w->grid()->currentIndex().row();
        // Cancel is clicked on both paths; the row counts below show that a refused row never
        // reaches so.
        w->navigator()->click(DBNavigator::Cancel);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(44);
    VERIFY_SCRIPTS(p, d);
    if (stored > 0) {
        QCOMPARE(after, store::State::Browse);
        QCOMPARE(currentRow, 0); // the grid follows the date order
        // Tso must sit on the new row: recNo counts from 1, so 1 matches grid row 0.
        QCOMPARE(DM->Tso->recNo(), 1);
        QCOMPARE(DM->Tso->date(QStringLiteral("Od_daty")), QDate(1990, 1, 1));
        QCOMPARE(s.read(QStringLiteral("SELECT stawka FROM so WHERE od_daty = '1990-01-01'")).toDouble(), stored);
        QCOMPARE(s.read(QStringLiteral("SELECT COUNT(*) FROM so")).toInt(), rows + 1);
    } else {
        QCOMPARE(after, store::State::Insert); // kept for putting right
        QCOMPARE(s.read(QStringLiteral("SELECT COUNT(*) FROM so")).toInt(), rows);
    }
}

void TestDictionaries::officeChoiceKeptAfterCancel()
{
    Session s;
    // Titles for offices 1 and 2 and one with us = 0, so filtering on office 2 leaves one title.
    s.sql(QStringLiteral("INSERT INTO tytn (id_tytn, us, anulowane) VALUES (1, 1, 0), (2, 2, 0), (3, 0, 0)"));
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    QVERIFY(DM->Teus->locate(QStringLiteral("Id_eus"), 2));
    // The office list shows addresses, so this is the text it must show at the end.
    const QString secondAddress = DM->Teus->text(QStringLiteral("Adres"));
    // With filtering on, Ttytn's record count follows the chosen office.
    DM->Ttytn->setFiltered(true);
    auto choose = [](TFfind_us *w, qint64 office) {
        widgets::DBLookupCombo *list = w->officeList();
        for (int i = 0; i < list->count(); ++i)
            if (list->itemData(i).toLongLong() == office) {
                list->setCurrentIndex(i); // as a click in the list does
                // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
                // choice, so it is emitted here by hand.
                Q_EMIT list->activated(i);
            }
    };
    // "Tylko wybrany" with no office yet is refused with a message.
    p.expectInfo(QStringLiteral("Wybierz Urząd Skarbowy."));
    d.expect(QStringLiteral("TFfind_us"), [&](QDialog *dlg) {
        auto *w = static_cast<TFfind_us *>(dlg);
        w->onlyChosenButton()->setChecked(true);
        // If OK were accepted without an office, the callback stops there, and the expected
        // message and the office checks below would then fail.
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        choose(w, 2);
        shot(dlg, QStringLiteral("TFfind_us"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // Another office and "Drukuj wszystkie", then "Anuluj".
    d.expect(QStringLiteral("TFfind_us"), [&](QDialog *dlg) {
        auto *w = static_cast<TFfind_us *>(dlg);
        choose(w, 1);
        w->allButton()->setChecked(true);
        // Anuluj after changing office and mode; the checks below expect neither change to take
        // effect.
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    QCOMPARE(widgets::execDialog(windows().Ffind_us.get()), int(QDialog::Accepted));
    QVERIFY(windows().Ffind_us->onlyChosen());
    QCOMPARE(windows().Ffind_us->chosenOffice(), 2);
    // Only title 2 has us = 2.
    QCOMPARE(DM->Ttytn->recordCount(), 1);
    QCOMPARE(widgets::execDialog(windows().Ffind_us.get()), int(QDialog::Rejected));
    VERIFY_SCRIPTS(p, d);
    QVERIFY(DM->onlyChosenTaxOffice);
    QCOMPARE(DM->chosenTaxOffice, 2);
    QCOMPARE(DM->Ttytn->recordCount(), 1);
    QCOMPARE(DM->Ttytn->integer(QStringLiteral("US")), 2);
    // temp1 still holds office 2 after the cancelled showing.
    QCOMPARE(s.read(QStringLiteral("SELECT id1 FROM temp1")).toLongLong(), 2);
    // The next showing shows the choice in force.
    QCOMPARE(DM->Ttemp1->state(), store::State::Browse);
    QVERIFY(windows().Ffind_us->onlyChosenButton()->isChecked());
    QCOMPARE(windows().Ffind_us->officeList()->currentText(), secondAddress);
}

void TestDictionaries::periodConversions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("typed"); // date from, date to, number from, number to
    QTest::addColumn<QString>("message");   // empty: accepted
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<qint64>("numberFrom");
    QTest::addColumn<qint64>("numberTo");
    const QDate none;
    const QString badFrom = QStringLiteral("Podaj poprawną datę początkową (\"Data od\").");
    const QString badTo = QStringLiteral("Podaj poprawną datę końcową (\"do\").");
    const QString badNumber = QStringLiteral("Podaj numer początkowy (\"Numer od\") jako liczbę całkowitą.");
    const QString badNumberTo = QStringLiteral("Podaj numer końcowy (\"do\") jako liczbę całkowitą.");
    using P = TFfind_period;
    // With kind All the fields are not parsed, so 'x' and 'y' raise no message.
    QTest::newRow("all: nothing read") << int(P::All) << QStringList{"", "x", "", "y"} << "" << none << none
                                       << qint64(0) << qint64(0);
    // '29.2.2024' is read with a one-digit month, and 29 February exists in 2024.
    QTest::newRow("dates") << int(P::ByDates) << QStringList{"1.02.2024", "29.2.2024", "", ""} << "" << QDate(2024, 2, 1)
                           << QDate(2024, 2, 29) << qint64(0) << qint64(0);
    // A start after the end is accepted as typed, not swapped; covers then matches nothing, which
    // periodConversions checks with from <= to.
    QTest::newRow("dates: start after end kept") << int(P::ByDates) << QStringList{"31.12.2024", "1.01.2024", "", ""}
                                                 << "" << QDate(2024, 12, 31) << QDate(2024, 1, 1) << qint64(0)
                                                 << qint64(0);
    QTest::newRow("dates: empty start") << int(P::ByDates) << QStringList{"", "1.01.2024", "", ""} << badFrom << none
                                        << none << qint64(0) << qint64(0);
    // 30 February does not exist, so the end is refused even though the start is valid.
    QTest::newRow("dates: end no date") << int(P::ByDates) << QStringList{"1.01.2024", "30.02.2024", "", ""} << badTo
                                        << none << none << qint64(0) << qint64(0);
    // For ByNumbers the dates are ignored even when unreadable, and ' 5 ' is read as 5 despite its
    // spaces.
    QTest::newRow("numbers, dates not read") << int(P::ByNumbers) << QStringList{"", "zle", " 5 ", "12"} << "" << none
                                             << none << qint64(5) << qint64(12);
    QTest::newRow("numbers: empty start") << int(P::ByNumbers) << QStringList{"", "", "", "12"} << badNumber << none
                                          << none << qint64(0) << qint64(0);
    // '1,5' is no whole number, so the end is refused.
    QTest::newRow("numbers: end not a number") << int(P::ByNumbers) << QStringList{"", "", "5", "1,5"} << badNumberTo
                                               << none << none << qint64(0) << qint64(0);
}

void TestDictionaries::periodConversions()
{
    QFETCH(int, kind);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(qint64, numberFrom);
    QFETCH(qint64, numberTo);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    if (!message.isEmpty())
        p.expectInfo(message);
    int okResult = -1;
    d.expect(QStringLiteral("TFfind_period"), [&](QDialog *dlg) {
        auto *w = static_cast<TFfind_period *>(dlg);
        // Every field is filled whatever the kind, so each case also shows which fields its kind
        // ignores.
        w->kindButton(TFfind_period::Kind(kind))->setChecked(true);
        w->dateFromField()->setText(typed[0]);
        w->dateToField()->setText(typed[1]);
        w->numberFromEdit()->setText(typed[2]);
        w->numberToEdit()->setText(typed[3]);
        // Switched on so that a refused OK can be seen to leave withCancelled off in the range.
        w->withCancelledBox()->setChecked(true);
        shot(dlg, QStringLiteral("TFfind_period"));
        okResult = DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // A refused OK leaves the dialog open, so Anuluj closes it.
        return okResult == QDialog::Accepted ? okResult : DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    widgets::execDialog(windows().Ffind_period.get());
    VERIFY_SCRIPTS(p, d);
    // range() holds what the last accepted OK took over; in a fresh Session it starts at All
    // without cancelled records.
    const TFfind_period::Range &r = windows().Ffind_period->range();
    if (!message.isEmpty()) {
        QCOMPARE(okResult, int(QDialog::Rejected)); // stayed open
        QCOMPARE(r.kind, TFfind_period::All);         // nothing taken over
        QVERIFY(!r.withCancelled);
        QCOMPARE(windows().Ffind_period->dateToField()->text(), typed[1]); // nothing typed is lost
        return;
    }
    QCOMPARE(okResult, int(QDialog::Accepted));
    QCOMPARE(int(r.kind), kind);
    QVERIFY(r.withCancelled);
    if (kind == TFfind_period::ByDates) {
        QCOMPARE(r.dateFrom, from);
        QCOMPARE(r.dateTo, to);
        // covers(from, 0) holds only for a range that is not reversed: true for 1.02 to 29.02,
        // false for 31.12 to 1.01.
        QCOMPARE(r.covers(from, 0), from <= to);
    }
    if (kind == TFfind_period::ByNumbers) {
        QCOMPARE(r.numberFrom, numberFrom);
        QCOMPARE(r.numberTo, numberTo);
    }
}

void TestDictionaries::periodKeptBetweenShowings()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    d.expect(QStringLiteral("TFfind_period"), [](QDialog *dlg) {
        auto *w = static_cast<TFfind_period *>(dlg);
        w->kindButton(TFfind_period::ByDates)->setChecked(true);
        // setDate fills the fields as dates, unlike the typed text of periodConversions.
        w->dateFromField()->setDate(QDate(2024, 3, 1));
        w->dateToField()->setDate(QDate(2024, 3, 31));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFfind_period"), [](QDialog *dlg) {
        auto *w = static_cast<TFfind_period *>(dlg);
        w->kindButton(TFfind_period::ByNumbers)->setChecked(true);
        w->numberFromEdit()->setText(QStringLiteral("7"));
        w->numberToEdit()->setText(QStringLiteral("9"));
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    widgets::execDialog(windows().Ffind_period.get());
    widgets::execDialog(windows().Ffind_period.get());
    VERIFY_SCRIPTS(p, d);
    // The callers still get the range of the last "OK"...
    const TFfind_period::Range &r = windows().Ffind_period->range();
    QCOMPARE(r.kind, TFfind_period::ByDates);
    QCOMPARE(r.dateFrom, QDate(2024, 3, 1));
    // The end day counts: 31 March is covered and 1 April is not.
    QVERIFY(r.covers(QDate(2024, 3, 31), 0));
    QVERIFY(!r.covers(QDate(2024, 4, 1), 0));
    // ...while the controls keep what was typed, until a print empties the numbers.
    QVERIFY(windows().Ffind_period->kindButton(TFfind_period::ByNumbers)->isChecked());
    // The date set earlier shows as 31.03.2024 under the Polish locale.
    QCOMPARE(windows().Ffind_period->dateToField()->text(), QStringLiteral("31.03.2024"));
    QCOMPARE(windows().Ffind_period->numberFromEdit()->text(), QStringLiteral("7"));
    windows().Ffind_period->clearNumbers();
    QVERIFY(windows().Ffind_period->numberFromEdit()->text().isEmpty());
    QVERIFY(windows().Ffind_period->numberToEdit()->text().isEmpty());
}

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
