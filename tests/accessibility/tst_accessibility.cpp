#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/frame/main_window.h"
#include "bookkeeping/frame/startup.h"
#include "decisions/frame/datamodule.h"
#include "decisions/frame/main_window.h"
#include "decisions/frame/startup.h"
#include "dunning/frame/main_window.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/windows.h"
#include "loader/datamodule.h"
#include "loader/prompter.h"
#include "loader/tfload.h"
#include "platform/widgets/accessibility.h"
#include "platform/widgets/application.h"
#include "program_session.h"
#include "tools/programs.h"
#include "tools/tool_windows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

// Every window of every program, opened the way a clerk opens it (the items
// of the menus, the tool buttons, the task tree), is read through Qt's
// accessibility interface, as a screen reader reads it, and gone through
// with Tab, as a keyboard user goes through it. A window fails on an input
// that can take the focus but has no name, on a button, label or menu item
// without an accelerator (push and tool buttons, menu titles and items; check
// boxes, radio buttons, tabs, labels and the buttons of a tool bar, whose
// commands the menus have, only while letters last) or with the
// accelerator of another in the same window (menu), on the focus landing on a hidden or disabled control,
// on Tab stopping at a read-only field, on two inputs shown that read as the
// same name, and on a window that opens larger than a 1366x768 screen.
// A new window is walked as soon as a menu, tool button or tree item opens it,
// and so are the editors and searches that a register shown beside the main
// window opens on the demo data.
// What Qt printed on the terminal while a grid was read.
QStringList &warnings()
{
    static QStringList w;
    return w;
}

QtMessageHandler otherMessages = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QAccessible")))
        warnings() << text;
    else if (otherMessages)
        otherMessages(type, context, text);
}

class Walker : public QObject {
public:
    Walker()
    {
        otherMessages = qInstallMessageHandler(keepWarnings);
        // Modal windows (message boxes included) are walked and closed from
        // inside their own event loop, as soon as they are the active one.
        connect(&poll_, &QTimer::timeout, this, &Walker::closeModal);
        poll_.start(20);
    }

    QStringList faults;
    QStringList walked;

    void check(QWidget *window)
    {
        if (!window || seen_.contains(window))
            return;
        seen_.insert(window);
        const QString where = describe(window);
        walked << where;
        // Opened whole on an office laptop's 1366x768, its frame and title bar included.
        const QSize size = window->frameGeometry().size();
        if (size.width() > kScreen.width() || size.height() + kTitleBar > kScreen.height())
            faults << QStringLiteral("%1: opens at %2x%3, larger than %4x%5")
                          .arg(where)
                          .arg(size.width())
                          .arg(size.height() + kTitleBar)
                          .arg(kScreen.width())
                          .arg(kScreen.height());
        QList<Mark> marks;
        pages_.clear();
        names_.clear();
        if (QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window))
            walk(root, where, marks, 0);
        clashes(where, marks);
        for (auto it = names_.cbegin(); it != names_.cend(); ++it)
            if (it.value() > 1)
                faults << QStringLiteral("%1: %2 inputs read as \"%3\"").arg(where).arg(it.value()).arg(it.key());
        // A letter of a page of a stack (a tab) may repeat on another page, whose
        // controls are hidden meanwhile; never on what is shown beside every page.
        for (const QList<Mark> &page : std::as_const(pages_))
            clashes(where, marks + page, marks.size());
        tabThrough(window, where);
    }

    // Chooses every item of the bar's menus, presses the tool buttons and
    // goes to every item of a task tree, walking each window that opens.
    void openEverything(QMainWindow *main, const QStringList &skip)
    {
        check(main);
        QList<QAction *> items;
        for (QAction *top : main->menuBar()->actions())
            collect(top, items);
        for (QAction *a : items) {
            if (skip.contains(widgets::plainCaption(a->text())) || !a->isEnabled())
                continue;
            a->trigger();
            walkNewWindows(main);
        }
        for (QToolBar *bar : main->findChildren<QToolBar *>()) {
            for (QToolButton *b : bar->findChildren<QToolButton *>()) {
                if (b->isEnabled() && b->isVisible() && !skip.contains(widgets::plainCaption(b->text()))) {
                    b->click();
                    walkNewWindows(main);
                }
            }
        }
        for (QTreeWidget *tree : main->findChildren<QTreeWidget *>()) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if ((*it)->childCount() || skip.contains((*it)->text(0)))
                    continue;
                tree->setCurrentItem(nullptr);
                tree->setCurrentItem(*it);
                walkNewWindows(main);
            }
        }
    }

    // Windows shown now that were not walked yet; closed afterwards.
    void walkNewWindows(QWidget *main)
    {
        QTest::qWait(20);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == main || !w->isVisible() || qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip
                || w->windowType() == Qt::Popup)
                continue;
            check(w);
            openFrom(w);
            w->close();
        }
    }

    // What a register opens on its current record (the editors, the search),
    // each walked as it opens; nothing that deletes, books or prints.
    void openFrom(QWidget *window)
    {
        // "Dodaj" opens the editors "Zmień" opens, on a record that is not there yet.
        static const QStringList opening = {QStringLiteral("Zmień"), QStringLiteral("Popraw"), QStringLiteral("Szukaj"),
                                            QStringLiteral("Szczegóły"), QStringLiteral("Podgląd")};
        QList<QPointer<QPushButton>> buttons;
        for (QPushButton *b : window->findChildren<QPushButton *>())
            buttons << b;
        for (const QPointer<QPushButton> &b : buttons) {
            if (!b || !window->isVisible() || !b->isVisible() || !b->isEnabled())
                continue;
            const QString caption = widgets::plainCaption(b->text());
            if (std::none_of(opening.begin(), opening.end(), [&](const QString &o) { return caption.startsWith(o); }))
                continue;
            b->click();
            QTest::qWait(20);
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w != window && w->isVisible() && !seen_.contains(w) && !qobject_cast<QMenu *>(w)
                    && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup && !w->inherits("QMainWindow")) {
                    check(w);
                    w->close();
                }
            }
        }
    }

private:
    struct Mark {
        QString caption;
        QChar key;
    };
    QList<QList<Mark>> pages_;
    // How many inputs shown in the window read as each name.
    QHash<QString, int> names_;
    static constexpr QSize kScreen{1366, 768};
    static constexpr int kTitleBar = 30;

    static QString describe(QWidget *w)
    {
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        return QStringLiteral("\"%1\" (%2)").arg(widgets::plainCaption(w->windowTitle()), name);
    }

    static QString describeControl(QObject *o, const QString &caption = {})
    {
        QString s = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            s += QLatin1Char(' ') + o->objectName();
        if (!caption.isEmpty())
            s += QStringLiteral(" \"%1\"").arg(widgets::plainCaption(caption));
        return s;
    }

    static bool hasLetter(const QString &s)
    {
        for (const QChar c : s)
            if (c.isLetterOrNumber())
                return true;
        return false;
    }

    static void collect(QAction *a, QList<QAction *> &out)
    {
        if (a->isSeparator())
            return;
        if (QMenu *m = a->menu()) {
            for (QAction *sub : m->actions())
                collect(sub, out);
            return;
        }
        out << a;
    }

    // A caption's accelerator; a missing one is a fault where `required`.
    void mark(QList<Mark> &marks, const QString &where, QObject *o, const QString &caption, bool required = true)
    {
        if (!hasLetter(widgets::plainCaption(caption)))
            return;
        const QChar key = widgets::acceleratorOf(caption);
        if (key.isNull() && required)
            faults << QStringLiteral("%1: no accelerator on %2").arg(where, describeControl(o, caption));
        else if (!key.isNull())
            marks << Mark{caption, key};
    }

    // Pairs of marks with one letter; with `from`, only pairs that take at
    // least one mark from there on.
    void clashes(const QString &where, const QList<Mark> &marks, qsizetype from = 0)
    {
        for (qsizetype i = 0; i < marks.size(); ++i)
            for (qsizetype j = std::max(i + 1, from); j < marks.size(); ++j)
                if (marks[i].key == marks[j].key)
                    faults << QStringLiteral("%1: Alt+%2 both on \"%3\" and \"%4\"")
                                  .arg(where, marks[i].key.toUpper(), widgets::plainCaption(marks[i].caption),
                                       widgets::plainCaption(marks[j].caption));
    }

    void walkMenu(QMenu *menu, const QString &where)
    {
        QList<Mark> marks;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; iface && i < iface->childCount(); ++i) {
            QAccessibleInterface *item = iface->child(i);
            auto *a = item ? qobject_cast<QAction *>(item->object()) : nullptr;
            if (!a || a->isSeparator())
                continue;
            mark(marks, where, a, a->text());
            if (a->menu())
                walkMenu(a->menu(), where + QStringLiteral(" > ") + widgets::plainCaption(a->text()));
        }
        clashes(where, marks);
    }

    void walk(QAccessibleInterface *iface, const QString &where, QList<Mark> &marks, int depth)
    {
        if (!iface || depth > 40)
            return;
        const QAccessible::Role role = iface->role();
        QObject *o = iface->object();
        static const QList<QAccessible::Role> inputs = {
            QAccessible::EditableText, QAccessible::ComboBox, QAccessible::SpinBox, QAccessible::Table,
            QAccessible::List,         QAccessible::Tree,     QAccessible::Slider,  QAccessible::CheckBox,
            QAccessible::RadioButton};
        if (inputs.contains(role) && iface->state().focusable && iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("%1: unnamed input %2").arg(where, describeControl(o));
        else if (inputs.contains(role) && iface->state().focusable && !iface->state().invisible)
            ++names_[iface->text(QAccessible::Name).trimmed()];
        if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            auto *tool = qobject_cast<QToolButton *>(b);
            if (!(tool && tool->defaultAction()) && !qobject_cast<QTabBar *>(b->parent()))
                mark(marks, where, b, b->text(),
                     (tool && !qobject_cast<QToolBar *>(tool->parentWidget())) || qobject_cast<QPushButton *>(b));
        } else if (auto *l = qobject_cast<QLabel *>(o); l && l->buddy()) {
            mark(marks, where, l, l->text(), false);
        } else if (auto *tabs = qobject_cast<QTabBar *>(o)) {
            for (int i = 0; i < tabs->count(); ++i)
                mark(marks, where, tabs, tabs->tabText(i), false);
        } else if (auto *bar = qobject_cast<QMenuBar *>(o)) {
            for (QAction *a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                mark(marks, where, a, a->text());
                if (a->menu())
                    walkMenu(a->menu(), where + QStringLiteral(" > ") + widgets::plainCaption(a->text()));
            }
            return;
        }
        // The cells of a grid and the items of a list are not controls of their
        // own; they are read as a screen reader reads them, every one that the
        // grid says it has (a few thousand at most).
        if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree) {
            warnings().clear();
            const int cells = std::min(iface->childCount(), 5000);
            for (int i = 0; i < cells; ++i)
                if (QAccessibleInterface *cell = iface->child(i))
                    cell->text(QAccessible::Name);
            for (const QString &w : std::as_const(warnings()))
                faults << QStringLiteral("%1: %2 says %3").arg(where, describeControl(o), w);
            warnings().clear();
            return;
        }
        if (role == QAccessible::ComboBox)
            return;
        if (qobject_cast<QStackedWidget *>(o)) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QList<Mark> page;
                walk(iface->child(i), where, page, depth + 1);
                pages_ << page;
            }
            return;
        }
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), where, marks, depth + 1);
    }

    void tabThrough(QWidget *window, const QString &where)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window, 1000))
            return;
        int stops = 2;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->window() == window && (w->focusPolicy() & Qt::TabFocus))
                ++stops;
        QSet<QWidget *> readOnlyStops;
        for (int i = 0; i < stops && i < 400; ++i) {
            QWidget *f = QApplication::focusWidget();
            if (!f)
                break;
            if (f->window() != window)
                break; // Tab opened or left for another window: not this one's fault
            if (!f->isVisible() || !f->isEnabled()) {
                faults << QStringLiteral("%1: the focus lands on %2 %3").arg(where, describeControl(f),
                                                                             f->isVisible() ? "disabled" : "hidden");
                break;
            }
            // A field that is only read is no stop of the Tab key.
            if (auto *e = qobject_cast<QLineEdit *>(f); e && e->isReadOnly() && !readOnlyStops.contains(f)) {
                readOnlyStops.insert(f);
                faults << QStringLiteral("%1: Tab stops at the read-only %2").arg(where, describeControl(f, e->accessibleName()));
            }
            QTest::keyClick(f, Qt::Key_Tab);
        }
    }

    void closeModal()
    {
        if (busy_)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        busy_ = true;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            QAbstractButton *press = nullptr;
            for (const char *caption : {"Nie", "Anuluj", "OK"})
                for (QAbstractButton *b : box->buttons())
                    if (!press && widgets::plainCaption(b->text()) == QLatin1String(caption))
                        press = b;
            messages << box->text();
            if (press)
                press->click();
            else
                box->reject();
        } else {
            check(modal);
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                if (++rejects_[dialog] > 3)
                    dialog->done(QDialog::Rejected);
                else
                    dialog->reject();
            } else {
                modal->close();
            }
        }
        busy_ = false;
    }

public:
    ~Walker() override { qInstallMessageHandler(otherMessages); }
    QStringList messages;

private:
    QTimer poll_;
    QSet<QWidget *> seen_;
    QHash<QDialog *, int> rejects_;
    bool busy_ = false;
};

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ORDAX_REQUIRE_ENGINE(testing::engineUnderTest()); }
    void captions_data();
    void captions();
    void everyWindow_data();
    void everyWindow();
};

void TestAccessibility::captions_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("first letters of words") << QStringList{"Zapisz", "Zamknij", "Drukuj zakres"}
                                            << QStringList{"&Zapisz", "Z&amknij", "&Drukuj zakres"};
    QTest::newRow("marks already written stay") << QStringList{"Zapisz", "&Zamknij", "Za&twierdź"}
                                                << QStringList{"Z&apisz", "&Zamknij", "Za&twierdź"};
    QTest::newRow("second word before other letters") << QStringList{"Dodaj", "Dodaj nowy", "Dodaj"}
                                                       << QStringList{"&Dodaj", "Dodaj &nowy", "D&odaj"};
    QTest::newRow("Polish letters are not keys") << QStringList{"Łódź", "Żuraw"}
                                                 << QStringList{"Łó&dź", "Ż&uraw"};
    QTest::newRow("ampersand of the text stays") << QStringList{"Wpłaty && zwroty"}
                                                 << QStringList{"&Wpłaty && zwroty"};
    QTest::newRow("no letter left") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
}

// What a window's captions become: a free letter each, chosen the same way
// every time, and the caption reads as before.
void TestAccessibility::captions()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, marked);
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    QList<QPushButton *> buttons;
    for (const QString &c : captions) {
        buttons << new QPushButton(c, &window);
        layout->addWidget(buttons.last());
    }
    widgets::makeAccessible(&window);
    QStringList got;
    for (QPushButton *b : buttons) {
        got << b->text();
        QCOMPARE(widgets::plainCaption(b->text()), widgets::plainCaption(captions[got.size() - 1]));
    }
    QCOMPARE(got, marked);
}

void TestAccessibility::everyWindow_data()
{
    QTest::addColumn<QString>("program");
    for (const char *p : {"rivovo", "dochody", "decyzje", "Rivlo", "Upgrade", "Sejfo"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

namespace {

// What never opens a window: the end of the program.
const QStringList kNoWindow = {QStringLiteral("Wyjście")};

template <class Program>
void walkProgram(Walker &walker, std::function<QMainWindow *(Program &)> main)
{
    testing::ProgramSession<Program> s(testing::SessionBase::DemoDatabase);
    QVERIFY(s.app->startUp());
    QMainWindow *w = main(*s.app);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    static_cast<common::ProgramMainWindow *>(w)->onActivate();
    walker.openEverything(w, kNoWindow);
}

} // namespace

void TestAccessibility::everyWindow()
{
    QFETCH(QString, program);
    Walker walker;
    if (program == QLatin1String("rivovo")) {
        walkProgram<dunning::Rivovo>(walker, [](dunning::Rivovo &) -> QMainWindow * { return dunning::windows().FMenu.get(); });
    } else if (program == QLatin1String("dochody")) {
        walkProgram<bookkeeping::Dochody>(walker, [](bookkeeping::Dochody &p) -> QMainWindow * { return p.mainWindow(); });
    } else if (program == QLatin1String("decyzje")) {
        walkProgram<decisions::Decyzje>(walker, [](decisions::Decyzje &p) -> QMainWindow * { return p.mainWindow(); });
    } else {
        testing::SessionBase s(testing::SessionBase::DemoDatabase);
        widgets::prepareWindowProgram(program);
        std::unique_ptr<QWidget> window;
        std::unique_ptr<loader::TDM> dm;
        loader::DialogLoginPrompt login;
        if (program == QLatin1String("Upgrade")) {
            window = tools::openUpgradeWindow(s.dir.path(), false, QString(), false);
        } else if (program == QLatin1String("Sejfo")) {
            window = tools::openSejfoWindow(s.dir.path());
        } else {
            dm = std::make_unique<loader::TDM>(s.dir.path());
            window = std::make_unique<loader::TFLoad>(*dm, prompt::prompter(), login);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        walker.check(window.get());
        window->close();
    }
    QVERIFY2(walker.walked.size() > (program.at(0).isLower() ? 5 : 0), qPrintable(walker.walked.join(QLatin1Char('\n'))));
    for (const QString &f : walker.faults)
        qInfo("%s", qPrintable(f));
    QVERIFY2(walker.faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(walker.faults.size())));
    qInfo("%s: %d windows walked: %s", qPrintable(program), int(walker.walked.size()), qPrintable(walker.walked.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
