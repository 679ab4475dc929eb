#include "common/tables.h"
#include "platform/store/schemasync.h"
#include "platform/store/server.h"
#include "platform/text/format.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/navigator.h"
#include "scripted.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace store;
using testing::ScriptedPrompter;

class TestWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void gridFollowsViewBothWays();
    void gridFrozenWhileDisplayIs();
    void gridAsAScreenReaderReadsIt();
    void gridOverALargeViewShowsAtOnce();
    void doubleClickChoosesAnyRow();
    void iconsNeverBlank();
    void gridMultiSelectionAndDelete();
    void editsWriteThroughEditState();
    void boundEditLeavesALongTextAlone();
    void checkAndRadioStoreTheirValues();
    void lookupWritesKey();
    void navigatorButtons();
    void navigatorPostTakesOpenCellEditor();
    void refusedRowStaysCurrent();
    void windowProgramSpeaksPolish();
    void questionWithNobodyToAnswerEndsTheRun_data();
    void questionWithNobodyToAnswerEndsTheRun();

private:
    QTemporaryDir *dir_ = nullptr;
    Database *db_ = nullptr;
    Table *ek_ = nullptr;
};

void TestWidgets::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    qunsetenv("ORDAX_PROMPT_ALONE");
    common::declareTables(Catalog::instance());
}

void TestWidgets::init()
{
    dir_ = new QTemporaryDir;
    db_ = new Database(QStringLiteral("w"), dir_->path(), true);
    syncSchema(*db_, {QStringLiteral("ek"), QStringLiteral("ewoj")});
    db_->execute(QStringLiteral("INSERT INTO ek (numer, nazwa, saldo, rodzaj) VALUES "
                                "(1, 'Żaneta Łoś', 1234.5, '1'), (2, 'Bogdan Ćwik', NULL, '2'), (3, 'Anna Ślęzak', 7, '')"));
    db_->execute(QStringLiteral("INSERT INTO ewoj (id_ewoj, nazwa, kod) VALUES (1, 'mazowieckie', 'M'), (2, 'śląskie', 'S')"));
    ek_ = new Table(*db_, QStringLiteral("ek"));
    ek_->setIndexName(QStringLiteral("numer1"));
    ek_->open();
}

void TestWidgets::cleanup()
{
    delete ek_;
    delete db_;
    delete dir_;
}

void TestWidgets::gridFollowsViewBothWays()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                     {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")},
                     {QStringLiteral("Saldo"), QStringLiteral("Saldo"), 0, QStringLiteral("###,###,##0.00")}});
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    QCOMPARE(grid.model()->index(0, 2).data().toString(), QStringLiteral("1\u00a0234,50"));
    QCOMPARE(grid.model()->index(1, 2).data().toString(), QString()); // empty stays empty
    ek_->last();
    QCOMPARE(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QCOMPARE(ek_->text(QStringLiteral("Nazwa")), QStringLiteral("Bogdan Ćwik"));
    // A record appended through the view shows as a new last row until posted.
    ek_->append();
    QCOMPARE(grid.model()->rowCount(), 4);
    ek_->setText(QStringLiteral("Nazwa"), QStringLiteral("Nowy"));
    ek_->setInteger(QStringLiteral("Numer"), 0);
    ek_->post();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 0); // number 0 sorts first
}

// A screen reader is told of every change of the grid (the current row, the
// selection) and reads the cells named in it at once: the grid's rows change
// only when the grid announces it, never under a view that has not heard of
// it yet (the appended record's row once it is cancelled, a record another
// desk took away).
void TestWidgets::gridAsAScreenReaderReadsIt()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")}, {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    int announced = grid.model()->rowCount();
    connect(grid.model(), &QAbstractItemModel::modelReset, &grid, [&] { announced = grid.model()->rowCount(); });
    QStringList unannounced;
    auto check = [&](const char *when) {
        if (grid.model()->rowCount() != announced)
            unannounced << QStringLiteral("%1: %2 rows, %3 announced").arg(QLatin1String(when)).arg(grid.model()->rowCount()).arg(announced);
    };
    // Whatever the view hears first, the rows must be the ones announced.
    connect(ek_, &Table::currentChanged, &grid, [&] { check("record moved"); }, Qt::DirectConnection);
    connect(ek_, &Table::stateChanged, &grid, [&] { check("state changed"); }, Qt::DirectConnection);
    connect(ek_, &Table::dataChanged, &grid, [&] { check("rows changed"); }, Qt::DirectConnection);
    ek_->last();
    ek_->append();
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(grid.currentIndex().row(), 3);
    ek_->cancel();
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.currentIndex().row(), 2);
    db_->execute(QStringLiteral("DELETE FROM ek WHERE numer = 3"));
    ek_->refresh();
    QCOMPARE(grid.model()->rowCount(), 2);
    QVERIFY2(unannounced.isEmpty(), qPrintable(unannounced.join(QLatin1Char('\n'))));
    // Every cell the grid says it has is there to be read.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    QCOMPARE(table->childCount(), (2 + 1) * (2 + 1)); // with the header row and the row headers' column
    for (int i = 0; i < table->childCount(); ++i)
        QVERIFY(table->child(i));
}

// A record located in a large view shows at once with its neighbours, at a
// guessed row; the scroll bar moves to its exact row when the background
// count arrives, the same record staying current.
void TestWidgets::gridOverALargeViewShowsAtOnce()
{
    // Numbers spread unevenly, so that the guess from the order's values is off.
    db_->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                "INSERT INTO ek (numer, nazwa) SELECT i * i, 'K' || i FROM n"));
    Table big(*db_, QStringLiteral("ek"));
    big.setIndexName(QStringLiteral("numer1"));
    big.open();
    widgets::DBGrid grid;
    grid.setTable(&big);
    grid.setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")}, {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.model()->rowCount(), 20000);
    auto shown = [&](int row) { return grid.model()->index(row, 1).data().toString(); };

    QVERIFY(big.locate(QStringLiteral("Numer"), 10000 * 10000));
    const int guessed = grid.currentIndex().row();
    QCOMPARE(shown(guessed), QStringLiteral("K10000"));
    QCOMPARE(shown(guessed + 1), QStringLiteral("K10001"));
    QCOMPARE(shown(guessed - 1), QStringLiteral("K9999"));
    // Rows 0-2 hold the numbers 1 to 3, then come 16, 25 ...
    const int exact = 3 + 10000 - 4;
    QVERIFY(guessed != exact);
    QTRY_COMPARE_WITH_TIMEOUT(grid.currentIndex().row(), exact, 10000);
    QCOMPARE(shown(exact), QStringLiteral("K10000"));
    QCOMPARE(big.text(QStringLiteral("Nazwa")), QStringLiteral("K10000"));
    QVERIFY(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));
    QCOMPARE(big.recNo(), exact + 1);

    // A click on a far row makes its record current.
    grid.setCurrentIndex(grid.model()->index(15000, 0));
    QCOMPARE(big.text(QStringLiteral("Nazwa")), shown(15000));
}

void TestWidgets::doubleClickChoosesAnyRow()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")}, {QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy chosen(&grid, &widgets::DBGrid::recordActivated);
    ek_->first();
    // A double click on a row that is not the current one chooses that row.
    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(ek_->recNo(), 3);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(chosen.count(), 2);
}

void TestWidgets::iconsNeverBlank()
{
    // A machine without an icon theme still shows pictures.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QVERIFY(!widgets::themeIcon("no-such-icon", QStyle::SP_FileIcon).pixmap(32).isNull());
    for (const char *program : {"rivovo", "dochody", "decyzje", "Rivlo", "Upgrade", "Sejfo"})
        QVERIFY2(!widgets::applicationIcon(QString::fromLatin1(program)).pixmap(64).isNull(), program);
}

void TestWidgets::gridFrozenWhileDisplayIs()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    ek_->disableControls();
    for (ek_->first(); !ek_->eof(); ek_->next()) {
        ek_->edit();
        ek_->setText(QStringLiteral("Opcje"), QStringLiteral("U"));
        ek_->post();
    }
    QCOMPARE(resets.count(), 0);
    ek_->enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.currentIndex().row(), ek_->recNo() - 1);
}

void TestWidgets::gridMultiSelectionAndDelete()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    grid.setMultiSelect(true);
    grid.selectionModel()->select(grid.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(grid.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(grid.selectedRecNos(), (QList<int>{1, 3}));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Usunąć rekord ?"), widgets::Answer::No);
    p.expectQuestion(QStringLiteral("Usunąć rekord ?"), widgets::Answer::Yes);
    ek_->first();
    QVERIFY(!grid.confirmDelete());
    QVERIFY(grid.confirmDelete());
    QVERIFY2(p.done(), qPrintable(p.report()));
    QCOMPARE(ek_->recordCount(), 2);
    QCOMPARE(grid.model()->rowCount(), 2);
}

void TestWidgets::editsWriteThroughEditState()
{
    widgets::DBEdit name, saldo;
    widgets::DBDateEdit issued;
    name.bind(ek_, QStringLiteral("Nazwa"));
    saldo.bind(ek_, QStringLiteral("Saldo"));
    saldo.setDisplayMask(QStringLiteral("0.00"));
    issued.bind(ek_, QStringLiteral("Dow_wydany_dnia"));
    QCOMPARE(name.text(), QStringLiteral("Żaneta Łoś"));
    QCOMPARE(saldo.text(), QStringLiteral("1234,50"));
    QCOMPARE(name.maxLength(), 65);
    QVERIFY(!issued.value().isValid());
    name.setText(QStringLiteral("Żaneta Łosiowa")); // typing puts the record into edit
    QCOMPARE(ek_->state(), State::Edit);
    QCOMPARE(name.text(), QStringLiteral("Żaneta Łosiowa"));
    saldo.setText(QStringLiteral("12,"));   // half typed: the last good value stays
    saldo.setText(QStringLiteral("12,5"));
    issued.setValue(QDate(2020, 2, 29));
    ek_->post();
    QCOMPARE(ek_->text(QStringLiteral("Nazwa")), QStringLiteral("Żaneta Łosiowa"));
    QCOMPARE(ek_->number(QStringLiteral("Saldo")), 12.5);
    QCOMPARE(ek_->date(QStringLiteral("Dow_wydany_dnia")), QDate(2020, 2, 29));
    ek_->next();
    QCOMPARE(name.text(), QStringLiteral("Bogdan Ćwik"));
    QCOMPARE(saldo.text(), QString());
    saldo.setText(QStringLiteral("3"));
    QCOMPARE(ek_->state(), State::Edit);
    ek_->cancel();
    QCOMPARE(name.text(), QStringLiteral("Bogdan Ćwik"));
    QCOMPARE(saldo.text(), QString());
}

// A text stored longer than its field (written by another program) shows cut
// to the field's width; binding the edit leaves the record as it was.
void TestWidgets::boundEditLeavesALongTextAlone()
{
    const QString stored = QStringLiteral("ABCDEFGHIJKLMNOPQRST"); // "Symbol" holds 15
    try {
        db_->execute(QStringLiteral("UPDATE ek SET symbol = :s WHERE numer = 1"), {{QStringLiteral("s"), stored}});
    } catch (const store::Error &) {
        QSKIP("the server keeps every text to its field's width");
    }
    ek_->first();
    widgets::DBEdit symbol;
    symbol.bind(ek_, QStringLiteral("Symbol"));
    QCOMPARE(symbol.text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    QCOMPARE(ek_->state(), State::Browse);
    ek_->next();
    ek_->first();
    QCOMPARE(ek_->text(QStringLiteral("Symbol")), stored);
}

void TestWidgets::checkAndRadioStoreTheirValues()
{
    widgets::DBCheckBox check(QStringLiteral("U"));
    check.bind(ek_, QStringLiteral("Opcje"), QStringLiteral("U"), QString());
    widgets::DBRadioGroup kind(QStringLiteral("Rodzaj"), {QStringLiteral("a"), QStringLiteral("b")},
                               {QStringLiteral("1"), QStringLiteral("2")}, 2);
    kind.bind(ek_, QStringLiteral("Rodzaj"));
    QVERIFY(!check.isChecked());
    QCOMPARE(kind.itemIndex(), 0);
    check.setChecked(true);
    kind.findChildren<QRadioButton *>().at(1)->click();
    ek_->post();
    QCOMPARE(ek_->text(QStringLiteral("Opcje")), QStringLiteral("U"));
    QCOMPARE(ek_->text(QStringLiteral("Rodzaj")), QStringLiteral("2"));
    ek_->last(); // Rodzaj empty: no item chosen
    QCOMPARE(kind.itemIndex(), -1);
    ek_->first(); // showing a record's values writes nothing
    ek_->last();
    QCOMPARE(ek_->state(), State::Browse);

    // A screen reader ticks a radio button through its action, without a click.
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(kind.findChildren<QRadioButton *>().at(0));
    QVERIFY(first && first->actionInterface());
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(ek_->state(), State::Edit);
    ek_->post();
    QCOMPARE(ek_->text(QStringLiteral("Rodzaj")), QStringLiteral("1"));
}

void TestWidgets::lookupWritesKey()
{
    Table woj(*db_, QStringLiteral("ewoj"));
    woj.open();
    widgets::DBLookupCombo combo;
    combo.bind(ek_, QStringLiteral("Wojewodztwo"));
    combo.setLookup(&woj, QStringLiteral("Nazwa"), {QStringLiteral("Nazwa"), QStringLiteral("Kod")});
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("śląskie  S"));
    Q_EMIT combo.activated(1);
    ek_->post();
    QCOMPARE(ek_->text(QStringLiteral("Wojewodztwo")), QStringLiteral("śląskie"));
    QCOMPARE(combo.currentIndex(), 1);
}

void TestWidgets::navigatorButtons()
{
    widgets::DBNavigator nav;
    nav.setTable(ek_);
    nav.setVisibleButtons({widgets::DBNavigator::First, widgets::DBNavigator::Next, widgets::DBNavigator::Insert,
                           widgets::DBNavigator::Post, widgets::DBNavigator::Cancel});
    QVERIFY(nav.button(widgets::DBNavigator::Last)->isHidden());
    QVERIFY(!nav.button(widgets::DBNavigator::First)->isEnabled()); // at the first record
    QVERIFY(!nav.button(widgets::DBNavigator::Post)->isEnabled());
    nav.click(widgets::DBNavigator::Next);
    QCOMPARE(ek_->recNo(), 2);
    nav.click(widgets::DBNavigator::Insert);
    QCOMPARE(ek_->state(), State::Insert);
    QVERIFY(nav.button(widgets::DBNavigator::Post)->isEnabled());
    nav.click(widgets::DBNavigator::Cancel);
    QCOMPARE(ek_->state(), State::Browse);
    QCOMPARE(ek_->recordCount(), 3);
}

void TestWidgets::navigatorPostTakesOpenCellEditor()
{
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}});
    grid.setEditable(true);
    widgets::DBNavigator nav;
    nav.setTable(ek_);
    nav.setGrid(&grid);
    grid.show();
    const QModelIndex cell = grid.model()->index(0, 0);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(cell));
    QVERIFY(editor);
    editor->setText(QStringLiteral("Żaneta Nowak"));
    nav.click(widgets::DBNavigator::Post); // the button takes no focus: the editor is still open
    QCOMPARE(ek_->state(), State::Browse);
    QCOMPARE(ek_->text(QStringLiteral("Nazwa")), QStringLiteral("Żaneta Nowak"));
}

void TestWidgets::refusedRowStaysCurrent()
{
    ek_->setBeforePost([](Table &t) {
        if (t.isEmpty(QStringLiteral("Nazwa")))
            throw Error(QStringLiteral("Podaj nazwę."));
    });
    widgets::DBGrid grid;
    grid.setTable(ek_);
    grid.setColumns({{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}, {QStringLiteral("Saldo"), QStringLiteral("Saldo")}});
    grid.setEditable(true);
    ScriptedPrompter p;
    p.expectError(QStringLiteral("Błędnie wpisana kwota."));
    p.expectError(QStringLiteral("Podaj nazwę."));
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), QStringLiteral("12,5 zł")));
    QCOMPARE(ek_->state(), State::Browse); // nothing changed by what could not be read
    QVERIFY(grid.model()->setData(grid.model()->index(0, 0), QString()));
    grid.setCurrentIndex(grid.model()->index(2, 0)); // leaving the row posts, and is refused
    QCoreApplication::processEvents();
    QVERIFY2(p.done(), qPrintable(p.report()));
    QCOMPARE(ek_->state(), State::Edit);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(ek_->recNo(), 1);
}

// Qt's own dialogs and formats in Polish on a machine that has no Polish
// locale (the tests run under C.UTF-8).
void TestWidgets::windowProgramSpeaksPolish()
{
    QLocale::setDefault(QLocale::c());
    widgets::prepareWindowProgram(QStringLiteral("Próba"));
    QCOMPARE(QLocale().toString(QDate(2026, 1, 5), QLocale::ShortFormat), QStringLiteral("5.01.2026"));
    QCOMPARE(QLocale().toDate(QStringLiteral("13.12.2026"), QLocale::ShortFormat), QDate(2026, 12, 13));
    QCOMPARE(text::formatNumber(1234.56, QStringLiteral("###,###,##0.00")), QStringLiteral("1\u00a0234,56"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Nazwa &pliku:"));
    QCOMPARE(widgets::applicationTitle(), QStringLiteral("Próba"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName()); // no suffix on captions
    // A server's password missing from the password file is asked in a
    // window, whichever window program connects.
    testing::DialogScript d;
    d.expect(QStringLiteral("QInputDialog"), [](QDialog *dlg) {
        testing::type(dlg->findChild<QLineEdit *>(), QStringLiteral("tajne"));
        return testing::DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    QCOMPARE(store::askPassword(QStringLiteral("postgresql://ordax@dbhost/ordax")), std::optional<QString>(QStringLiteral("tajne")));
    QVERIFY2(d.done(), qPrintable(d.report()));
}

// Without message boxes or a terminal chosen, a question is never answered
// for the clerk: the run ends, saying what was asked.
void TestWidgets::questionWithNobodyToAnswerEndsTheRun_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("question in a window program") << "window-question";
    QTest::newRow("message in a window program") << "window-message";
    QTest::newRow("question without windows") << "core-question";
}

void TestWidgets::questionWithNobodyToAnswerEndsTheRun()
{
    QFETCH(QString, what);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDAX_PROMPT_ALONE"), what);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY2(child.readAllStandardError().contains("Usun\xc4\x85\xc4\x87 zapis ?"), qPrintable(what));
}

// The child of questionWithNobodyToAnswerEndsTheRun: asks with no prompter.
static int promptAlone(int argc, char **argv, const QByteArray &what)
{
    const QString text = QStringLiteral("Usunąć zapis ?");
    if (what.startsWith("core")) {
        QCoreApplication app(argc, argv);
        prompt::ask(text);
    } else {
        QApplication app(argc, argv);
        if (what.endsWith("question"))
            prompt::ask(text);
        else
            prompt::showMessage(text);
    }
    return 0; // not reached
}

int main(int argc, char **argv)
{
    const QByteArray alone = qgetenv("ORDAX_PROMPT_ALONE");
    if (!alone.isEmpty())
        return promptAlone(argc, argv, alone);
    QApplication app(argc, argv);
    TestWidgets tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_widgets.moc"
