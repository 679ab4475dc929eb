/*
 * Builds the main window, whose menu bar, tool bar and task tree all trigger the same numbered
 * actions through runAction, which looks the code up in handlers_ and does nothing when no handler
 * is registered. Every menu action and tool button that runs a code is kept in controls_, and tree
 * items carry their code under kCodeRole, so refreshEnabled can enable exactly those whose code
 * has a handler. setActionHandler calls it after each registration. Input stays off until
 * onActivate has run the activation steps, the log-in among them. Each repaint refreshes the four
 * document counts from the data module's views.
 */
#include "dunning/frame/main_window.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/frame/option_windows.h"

#include "common/windows/login.h"
#include "common/windows/program_frame.h"
#include "common/windows/start_checks.h"
#include "common/tables.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace dunning {


namespace {

// Role under which tree items keep their action code; items that never got one read back 0, which
// the tree's handler ignores.
const int kCodeRole = Qt::UserRole + 1;

// One entry of the menu or tree tables. buildMenu treats any negative code as a separator and
// never reads the caption, which is then null.
struct MenuItem {
    const char *caption;
    int code; // 0: a separator follows nothing; -1: separator
};

} // namespace

TFMenu::TFMenu(QWidget *parent) : ProgramMainWindow(parent)
{
    setObjectName(QStringLiteral("TFMenu"));
    setWindowTitle(QStringLiteral("ORDAX"));
    statusBar()->showMessage(QString());
    statusBar()->addWidget(new QLabel(QStringLiteral("Baza danych: PDX"), this));

    buildMenu();
    buildToolBar();

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    buildTree();
    // Stretch factors 3 and 2: the tree takes three fifths of the width, the statistics column two
    // fifths.
    row->addWidget(tree_, 3);
    auto *side = new QVBoxLayout;
    auto *stats = new QGroupBox(QStringLiteral("Statystyka dokumentów"), central);
    auto *grid = new QGridLayout(stats);
    const char *labels[] = {"Upomnienia", "Tytuły wykonawcze", "Zapisy nie rozliczone", "Kontrahenci"};
    // Field i must match views[i] in updateStatistics: reminders, titles, unsettled entries,
    // contractors, in that order.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), stats), i, 0);
        stats_[i] = new QLineEdit(stats);
        stats_[i]->setReadOnly(true);
        stats_[i]->setFocusPolicy(Qt::NoFocus);
        stats_[i]->setAlignment(Qt::AlignRight);
        stats_[i]->setMaximumWidth(90);
        grid->addWidget(stats_[i], i, 1);
    }
    side->addWidget(stats);
    side->addStretch();
    auto *brand = new QLabel(QStringLiteral("Ordax"), central);
    QFont f = brand->font();
    f.setPointSize(22);
    f.setBold(true);
    f.setItalic(true);
    brand->setFont(f);
    brand->setAlignment(Qt::AlignCenter);
    brand->setStyleSheet(QStringLiteral("color: #1f3d7a;"));
    side->addWidget(brand);
    row->addLayout(side, 2);
    setCentralWidget(central);

    // Runs after the menu, tool bar and tree exist, so the enabling that follows each registration
    // reaches all their controls.
    registerOwnActions();
    // Nothing can be clicked before the first activation has run (and the
    // log-in with it): a click could leave "param" in edit under the log-in.
    setInputEnabled(false);
    // Wide enough for every tool button: "Wyjście" must not fall into the
    // tool bar's overflow, yet within a laptop's screen.
    int width = 820;
    // Example: a tool bar hinting 900 pixels gives max(820, 924) = 924; resize then caps it at
    // 1340.
    if (auto *bar = findChild<QToolBar *>(QStringLiteral("toolbar")))
        width = std::max(width, bar->sizeHint().width() + 24);
    resize(std::min(width, 1340), 660);
    // Centring uses rect() after resize, so it works on the final 660-high size within the primary
    // screen's free area.
    if (QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TFMenu::~TFMenu()
{
    // The backup runs after every session whose data module opened.
    common::startBackupAtExit(flags());
}

void TFMenu::buildMenu()
{
    struct Menu {
        const char *title;
        QList<MenuItem> items;
    };
    // Each menu's items, in display order; {nullptr, -1} places a separator between groups of
    // items.
    const QList<Menu> menus = {
        {"Upomnienia",
         {{"Dodaj nowe", NewReminder}, {"Utwórz z nie rozliczonych", ReminderFromEntries}, {"Upomnienia dla wszystkich", ReminderRound},
          {"Gotowe do tytułu", ReadyForTitle}, {nullptr, -1}, {"Ewidencja wystawionych", ReminderRegister},
          {nullptr, -1}, {"Drukuj zakres", PrintReminderRange}, {"Drukuj ewidencję", PrintReminderRegister}, {"Drukuj zestawienie", PrintReminderStatement}}},
        {"Tytuły", {{"Dodaj nowy", NewTitle}, {nullptr, -1}, {"Ewidencja wystawionych", TitleRegisterPrintout}}},
        {"Zapisy nie rozl.", {{"Dodaj nowy", NewUnsettledEntry}, {nullptr, -1}, {"Ewidencja", PrintUnsettledEntries}, {nullptr, -1}, {"Podsumowanie", Summary}}},
        {"Inne ewidencje", {{"Kontrahenci", ContractorsRegister}, {"Urzędy Skarbowe", TaxOfficesRegister}, {"Województwa", VoivodeshipsRegister}, {"Stawki odsetek", InterestRateTable}}},
        {"Narzędzia",
         {{"Aktualizacja danych", LoadData}, {nullptr, -1}, {"Zmień hasło", ChangePassword}, {nullptr, -1}, {"Usunięcie danych", DeleteData},
          {"Administrator programu", Administrator}}},
        {"Opcje", {{"Parametry", Parameters}}},
        {"Pomoc", {{"Indeks haseł pomocy", HelpTopics}, {nullptr, -1}, {"Informacja", Information}, {"O programie", About}}},
    };
    for (const Menu &m : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        menu->setObjectName(QString::fromUtf8(m.title));
        for (const MenuItem &it : m.items) {
            if (it.code < 0) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromUtf8(it.caption));
            const int code = it.code;
            // The code is captured by value, so each action keeps its own number after the loop
            // moves on.
            connect(a, &QAction::triggered, this, [this, code] { runAction(code); });
            // Recorded so refreshEnabled can enable or disable this action by its code.
            controls_[code] << a;
        }
    }
    // "Wyjście" sits directly on the menu bar and never enters controls_, so it stays enabled
    // whatever handlers exist.
    QAction *exit = menuBar()->addAction(QStringLiteral("Wyjście"));
    connect(exit, &QAction::triggered, this, &TFMenu::exitProgram);
}

void TFMenu::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Narzędzia"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Caption, action code, theme icon name and the standard pixmap used when the theme lacks it;
    // code 0 marks the exit button.
    const std::tuple<const char *, int, const char *, QStyle::StandardPixmap> buttons[] = {
        {"Upomnienia", ReminderRegister, "x-office-document", QStyle::SP_FileDialogContentsView},
        {"Dodaj", NewReminder, "document-new", QStyle::SP_FileIcon},
        {"Utwórz", ReminderFromEntries, "mail-message-new", QStyle::SP_FileDialogNewFolder},
        {"Dla wszystkich", ReminderRound, "mail-send", QStyle::SP_DialogApplyButton},
        {"Tytuły", TitleRegister, "text-x-generic", QStyle::SP_FileDialogDetailedView},
        {"Dodaj", NewTitle, "document-new", QStyle::SP_FileIcon},
        {"Zap.nie rozl.", UnsettledEntriesRegister, "x-office-spreadsheet", QStyle::SP_FileDialogListView},
        {"Kontrahenci", ContractorsRegister, "x-office-address-book", QStyle::SP_DirHomeIcon},
        {"Opcje", Parameters, "preferences-system", QStyle::SP_FileDialogInfoView},
        {"Aktualizuj", LoadData, "view-refresh", QStyle::SP_BrowserReload},
        {"Pomoc", HelpTopics, "help-contents", QStyle::SP_DialogHelpButton},
        {"Wyjście", 0, "application-exit", QStyle::SP_DialogCloseButton}};
    for (const auto &[caption, code, themeName, fallback] : buttons) {
        auto *b = new QToolButton(bar);
        b->setText(QString::fromUtf8(caption));
        b->setIcon(widgets::themeIcon(themeName, fallback));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // The exit button is left out of controls_, so it is always enabled; it still goes into
        // tools_ and keeps its place in the 1-based numbering.
        if (code == 0) {
            connect(b, &QToolButton::clicked, this, &TFMenu::exitProgram);
        } else {
            const int c = code;
            connect(b, &QToolButton::clicked, this, [this, c] { runAction(c); });
            controls_[code] << b;
        }
        bar->addWidget(b);
        // tools_ keeps the bar's order, which toolButton relies on: index 1 is the first button,
        // "Upomnienia".
        tools_ << b;
    }
    // The button that shows what does not fit, when the window is made narrow.
    if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("Pozostałe przyciski"));
}

void TFMenu::buildTree()
{
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("tree"));
    tree_->setHeaderHidden(true);
    tree_->setIndentation(35);
    struct Group {
        const char *caption;
        QList<MenuItem> leaves;
    };
    const QList<Group> groups = {
        {"Upomnienia",
         {{"Dodaj nowe upomnienie", NewReminder}, {"Utwórz upomnienie z zapisów nie rozliczonych", ReminderFromEntries},
          {"Ewidencja wystawionych upomnień", ReminderRegister}, {"Drukuj zakres upomnień", PrintReminderRange},
          {"Drukuj ewidencję upomnień", PrintReminderRegister}, {"Drukuj zestawienie", PrintReminderStatement}}},
        {"Tytuły wykonawcze",
         {{"Dodaj tytuł wykonawczy", NewTitle}, {"Ewidencja wystawionych tytułów", TitleRegister}, {"Drukuj ewidencję", TitleRegisterPrintout}}},
        {"Zapisy nie rozliczone",
         {{"Dodaj nowy zapis", NewUnsettledEntry}, {"Ewidencja zapisów nie rozliczonych", UnsettledEntriesRegister}, {"Drukuj ewidencję", PrintUnsettledEntries},
          {"Drukuj zestawienie", PrintUnsettledSummary}, {"Podsumowanie", Summary}}},
        {"Inne ewidencje", {{"Kontrahenci", ContractorsRegister}, {"Urzędy Skarbowe", TaxOfficesRegister}, {"Województwa", VoivodeshipsRegister}, {"Stawki odsetek", InterestRateTable}}},
        {"Aktualizacja bazy (import danych)", {}},
        {"Opcje", {{"Dane do wydruków", Parameters}, {"Administrator", Administrator}}},
        {"Pomoc", {{"Indeks haseł pomocy", HelpTopics}, {"Informacja", Information}, {"O programie", About}}},
    };
    for (const Group &g : groups) {
        auto *node = new QTreeWidgetItem(tree_, {QString::fromUtf8(g.caption)});
        node->setIcon(0, g.leaves.isEmpty() ? widgets::themeIcon("view-refresh", QStyle::SP_BrowserReload)
                                            : widgets::themeIcon("folder", QStyle::SP_DirIcon));
        // The import group has no children, so the node itself runs LoadData and shows the refresh
        // icon instead of a folder.
        if (g.leaves.isEmpty()) { // a leaf at the top level
            node->setData(0, kCodeRole, LoadData);
            continue;
        }
        for (const MenuItem &it : g.leaves) {
            auto *leaf = new QTreeWidgetItem(node, {QString::fromUtf8(it.caption)});
            leaf->setData(0, kCodeRole, it.code);
            leaf->setIcon(0, widgets::themeIcon("text-x-generic", QStyle::SP_FileIcon));
        }
    }
    tree_->expandAll();
    // An action runs when an item becomes current, by mouse or keyboard. Clicking the item that is
    // already current does not run it again. Group nodes carry no code and run nothing.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (!item)
            return;
        const int code = item->data(0, kCodeRole).toInt();
        // Disabled leaves, whose code has no handler yet, are skipped even when they become
        // current.
        if (code > 0 && !item->isDisabled())
            runAction(code);
    });
}

// QList::value yields nullptr outside the range, e.g. for index 0 or for one past the last button.
QToolButton *TFMenu::toolButton(int index) const { return tools_.value(index - 1); }

QAction *TFMenu::menuAction(const QString &menu, const QString &item) const
{
    return widgets::menuAction(menuBar(), menu, item);
}

void TFMenu::registerOwnActions()
{
    // Each handler checks that its window exists (and, where needed, the data module) before using
    // it, so a window that is absent makes the action do nothing.
    setActionHandler(Parameters, [] { runParameters(); });
    setActionHandler(Administrator, [] {
        if (windows().Fadmin && DM)
            common::runAdministrator(*windows().Fadmin, *DM->Tparam);
    });
    setActionHandler(HelpTopics, [] {
        if (windows().FHelp)
            widgets::execDialog(windows().FHelp.get());
    });
    setActionHandler(Information, [] {
        if (windows().FInfo)
            widgets::execDialog(windows().FInfo.get());
    });
    setActionHandler(About, [] {
        if (windows().FAbout)
            widgets::execDialog(windows().FAbout.get());
    });
    setActionHandler(ChangePassword, [this] { changePassword(); });
    refreshEnabled();
}

void TFMenu::setActionHandler(int code, std::function<void()> handler)
{
    // Registering a code twice replaces the earlier handler, since the map holds one per code.
    handlers_[code] = std::move(handler);
    refreshEnabled();
}

// An action counts as enabled exactly when a handler is registered for its code.
bool TFMenu::actionEnabled(int code) const { return handlers_.count(code) > 0; }

void TFMenu::refreshEnabled()
{
    // Functions still being built stay visible but cannot be chosen.
    for (auto &[code, list] : controls_)
        for (QObject *o : list) {
            // controls_ holds both menu actions and tool buttons, so the cast picks which
            // setEnabled applies.
            if (auto *a = qobject_cast<QAction *>(o))
                a->setEnabled(actionEnabled(code));
            else if (auto *w = qobject_cast<QWidget *>(o))
                w->setEnabled(actionEnabled(code));
        }
    // Returns early when the tree has not been built yet.
    if (!tree_)
        return;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const int code = (*it)->data(0, kCodeRole).toInt();
        if (code > 0)
            (*it)->setDisabled(!actionEnabled(code));
    }
}

// Unknown codes return before update(), so no repaint is asked for.
void TFMenu::runAction(int code)
{
    auto it = handlers_.find(code);
    if (it == handlers_.end())
        return;
    it->second();
    // The repaint this schedules goes through paintEvent, so the document counts reflect whatever
    // the action changed.
    update();
}

// The password change needs the first parameter record's CheckAuth value. Any exception while
// reading it drops the change without a message.
void TFMenu::changePassword()
{
    if (!DM || !windows().FChPass)
        return;
    QString checkAuth;
    try {
        DM->Tparam->first();
        checkAuth = DM->Tparam->text(QStringLiteral("CheckAuth"));
    } catch (const std::exception &) {
        return;
    }
    common::changePassword(*windows().FChPass, checkAuth, *DM->Tuser, windows().FLogin->login());
}

void TFMenu::exitProgram()
{
    if (DM)
        DM->disconnectDatabase();
    close();
}

// The counts are refreshed on every paint of the window, not on a timer or on data signals.
void TFMenu::paintEvent(QPaintEvent *e)
{
    QMainWindow::paintEvent(e);
    updateStatistics();
}

void TFMenu::updateStatistics()
{
    if (!DM)
        return;
    store::Table *views[] = {DM->Tupn, DM->Ttytn, DM->Tsfkrn, DM->Tek};
    for (int i = 0; i < 4; ++i) {
        try {
            // A closed view is skipped, so its field keeps the last count shown.
            if (!views[i]->isOpen())
                continue;
            const QString n = QString::number(views[i]->recordCount());
            // Setting the text only when it differs spares the field an update on each paint.
            if (stats_[i]->text() != n)
                stats_[i]->setText(n);
        } catch (const std::exception &e) {
            // A failing view is reported and skipped, so the other counts are still refreshed.
            prompt::swallowed("TFMenu::updateStatistics", e);
        }
    }
}

void TFMenu::onActivate()
{
    if (!DM)
        return;
    // The first step clears InterestInfoMode, so the interest columns stay off until something
    // turns them on again.
    common::ActivationSteps steps;
    steps.first = [] { flags().InterestInfoMode = false; };
    steps.versionAccepted = [] { return common::dataVersionAccepted(*DM->Tver, QStringLiteral(" Upgrade.Exe")); };
    steps.about = windows().FAbout.get();
    steps.logIn = [] { return common::logIn(*windows().FLogin, *DM->Tuser); };
    // Positions "param" on its first record only when it is browsing. A record still in edit is
    // left where it is.
    steps.last = [] {
        if (DM->Tparam->state() == store::State::Browse)
            DM->Tparam->first();
    };
    // Input is enabled only when the whole activation, log-in included, reports success; otherwise
    // the window stays locked.
    if (common::activateMainWindow(flags(), steps, this))
        setInputEnabled(true);
}

} // namespace dunning
