/*
 * Runs the main window of the decisions program, with one tab showing decisions (Tred) and another
 * showing their receivables (Tren). Menu items and toolbar buttons both lead into run(Action),
 * which does nothing but exit until attach has supplied the data module and built the tabs and
 * dialogs. The rule objects Decisions, Payments, CyclicGeneration and Handover do the writing.
 * Each action asks, calls one of them, then rereads both views with refreshViews, while recover
 * drops a pending insert or edit of Tred after a failure. Input stays disabled until onActivate
 * has passed the version check and the log-in.
 */
#include "decisions/frame/main_window.h"

#include "decisions/receivables/cyclic_generation.h"
#include "decisions/receivables/statement_window.h"
#include "decisions/frame/datamodule.h"
#include "decisions/decisions/decision_editor.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/handover.h"
#include "decisions/receivables/payment_dialogs.h"
#include "decisions/receivables/payments.h"
#include "decisions/frame/small_dialogs.h"

#include "common/windows/contractors.h"
#include "common/windows/login.h"
#include "common/windows/start_checks.h"
#include "common/tables.h"
#include "common/windows/dictionaries.h"
#include "platform/launcher/launcher.h"
#include "platform/store/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/grid_export.h"

#include <QSignalBlocker>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace decisions {

using widgets::Answer;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Colours of the two one-letter flag columns on each tab; buildTab uses them both in the column
// definitions and in the text-colour callback.
const QColor kGreen(0, 128, 0), kBlue(0, 0, 200), kRed(200, 0, 0);

// The sort orders of "Sortowanie", for both tabs.
QStringList sortIndex(int item)
{
    // Item numbers match the radio ids given in buildTab. For example, item 2 ("Data wyst.") sorts
    // either tab by "DataWystawienia01". Item 0 and any unknown item give an empty list, and
    // setSort then uses the tab's Id index.
    switch (item) {
    case 1: return {QStringLiteral("Numer01")};
    case 2: return {QStringLiteral("DataWystawienia01")};
    case 3: return {QStringLiteral("DataPlatnosci01")};
    case 4: return {QStringLiteral("Id_ek01")};
    default: return {};
    }
}

} // namespace

// Only the empty tab widget, menu and toolbar are built here. The tabs, dialogs and rule objects
// come later from attach.
TFMenu::TFMenu(QWidget *parent) : ProgramMainWindow(parent)
{
    setObjectName(QStringLiteral("TFMenuDecyzje"));
    setWindowTitle(QStringLiteral("Decyzje"));
    statusBar()->showMessage(QString());
    buildMenu();
    buildToolBar();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    setCentralWidget(tabs_);
    // Nothing can be clicked before the first activation (and its log-in).
    setInputEnabled(false);
    // The window is sized first, so that rect() is correct when it is centred on the primary
    // screen's available area.
    resize(900, 600);
    if (QScreen *sc = QApplication::primaryScreen())
        move(sc->availableGeometry().center() - rect().center());
}

TFMenu::~TFMenu()
{
    // The backup runs after every session whose data module opened.
    common::startBackupAtExit(start_);
}

void TFMenu::buildMenu()
{
    // The two flags tie a menu item to one tab. An item with both flags false, such as "Generuj
    // nal. cykliczne", acts on either tab.
    struct Item { const char *caption; Action action; bool decisionsTab; bool receivablesTab; };
    struct Menu { const char *title; QList<Item> items; };
    const QList<Menu> menus = {
        {"Decyzje", {{"Dodaj", Action::Add, true, false}, {"Zmień", Action::Change, true, false},
                     {"Usuń", Action::Delete, true, false}, {"Zatwierdź", Action::Approve, true, false},
                     {"Generuj nal. cykliczne", Action::Generate, false, false}}},
        {"Należności", {{"Rozlicz", Action::Settle, false, true}, {"Upom.", Action::HandOver, false, true},
                        {"Wyciąg bankowy", Action::Statement, false, false}}},
        {"Raporty", {{"Rejestr decyzji", Action::DecisionRegister, true, false},
                     {"Raport płatności", Action::PaymentsRegister, false, true}}},
        {"Ewidencje", {{"Kontrahenci", Action::Contractors, false, false},
                       {"Urzędy Skarbowe", Action::TaxOffices, false, false},
                       {"Województwa", Action::Voivodeships, false, false}}},
        {"Opcje", {{"Parametry", Action::Parameters, false, false}, {"Zmień hasło", Action::ChangePassword, false, false}}},
        {"Pomoc", {{"Informacja", Action::Information, false, false}, {"O programie", Action::About, false, false}}},
    };
    for (const Menu &m : menus) {
        QMenu *menu = menuBar()->addMenu(s(m.title));
        menu->setObjectName(s(m.title));
        for (const Item &it : m.items) {
            QAction *a = menu->addAction(s(it.caption));
            // The item is copied because the lambda outlives the local `menus` list that `it`
            // refers to.
            const Item item = it;
            // Menu items of one tab act only while that tab is shown.
            connect(a, &QAction::triggered, this, [this, item] {
                // A menu item for the other tab is ignored silently rather than disabled. The
                // toolbar relies on showTab disabling buttons instead.
                if ((item.decisionsTab && !decisionsTab()) || (item.receivablesTab && decisionsTab()))
                    return;
                run(item.action);
            });
        }
    }
    // Exit sits directly on the menu bar, outside every menu, and goes through run like the other
    // actions.
    QAction *exit = menuBar()->addAction(QStringLiteral("Wyjście"));
    connect(exit, &QAction::triggered, this, [this] { run(Action::Exit); });
}

void TFMenu::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Narzędzia"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    // Each entry gives the caption, the action, a theme icon name and a style icon used when the
    // theme lacks it. Captions are also the keys of buttons_.
    const std::tuple<const char *, Action, const char *, QStyle::StandardPixmap> buttons[] = {
        {"Dodaj", Action::Add, "document-new", QStyle::SP_FileIcon},
        {"Zmień", Action::Change, "document-properties", QStyle::SP_FileDialogDetailedView},
        {"Usuń", Action::Delete, "edit-delete", QStyle::SP_TrashIcon},
        {"Zatw.", Action::Approve, "emblem-default", QStyle::SP_DialogApplyButton},
        {"Rozlicz", Action::Settle, "accessories-calculator", QStyle::SP_DialogYesButton},
        {"Rejestr", Action::DecisionRegister, "document-print", QStyle::SP_FileDialogContentsView},
        {"Kontrah.", Action::Contractors, "x-office-address-book", QStyle::SP_DirHomeIcon},
        {"Opcje", Action::Parameters, "preferences-system", QStyle::SP_FileDialogInfoView},
        {"Wyjście", Action::Exit, "application-exit", QStyle::SP_DialogCloseButton},
        {"Upom.", Action::HandOver, "mail-send", QStyle::SP_MessageBoxWarning},
        {"Płatności", Action::PaymentsRegister, "x-office-spreadsheet", QStyle::SP_FileDialogListView},
    };
    for (const auto &[caption, action, themeName, fallback] : buttons) {
        auto *b = new QToolButton(bar);
        b->setText(s(caption));
        b->setObjectName(s(caption));
        b->setIcon(widgets::themeIcon(themeName, fallback));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        const Action a = action;
        connect(b, &QToolButton::clicked, this, [this, a] { run(a); });
        bar->addWidget(b);
        // showTab finds buttons by these exact captions, so renaming a caption here requires the
        // same change there.
        buttons_[s(caption)] = b;
    }
}

QWidget *TFMenu::buildTab(int tab)
{
    // Tab 0 works on decisions and tab 1 on receivables. The same index selects grids_, sort_ and
    // sortGroup_.
    store::Table *t = tab == 0 ? dm_->Tred : dm_->Tren;
    auto *page = new QWidget(tabs_);
    auto *col = new QVBoxLayout(page);
    auto *panel = new QLabel(tab == 0 ? QStringLiteral("Rejetr Decyzji") : QStringLiteral("Należności"), page);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
    col->addWidget(panel);
    auto *grid = new widgets::DBGrid(page);
    grid->setObjectName(tab == 0 ? QStringLiteral("decisions") : QStringLiteral("receivables"));
    grid->setTable(t);
    const QString money = QStringLiteral("###,###,##0.00");
    if (tab == 0) {
        grid->setColumns({{QStringLiteral("Zatwierdzone"), QStringLiteral("Z"), 24, {}, Qt::AlignCenter, true, true, kGreen},
                          {QStringLiteral("Typ"), QStringLiteral("T"), 24, {}, Qt::AlignCenter, true, true, kBlue},
                          {QStringLiteral("Id_red"), QStringLiteral("Id"), 50},
                          {QStringLiteral("Numer"), QStringLiteral("Numer"), 110},
                          {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 90, money},
                          {QStringLiteral("DataWystawienia"), QStringLiteral("Data wyst."), 80},
                          {QStringLiteral("Ek_Symbol"), QStringLiteral("Kontrahent"), 110},
                          {QStringLiteral("DataOdbioru"), QStringLiteral("Data odbioru"), 80},
                          {QStringLiteral("DataPlatnosci"), QStringLiteral("Termin płat."), 80},
                          {QStringLiteral("Droga"), QStringLiteral("Droga"), 150}});
        // Columns 0 and 1 are the flag columns defined first above; every other column gets an
        // invalid colour and keeps its default look.
        grid->tableModel()->setTextColour([](const store::Record &, int column) {
            return column == 0 ? kGreen : column == 1 ? kBlue : QColor();
        });
    } else {
        grid->setColumns({{QStringLiteral("Rozliczone"), QStringLiteral("R"), 24, {}, Qt::AlignCenter, true, true, kGreen},
                          {QStringLiteral("WyslaneUpomnienia"), QStringLiteral("U"), 24, {}, Qt::AlignCenter, true, true, kRed},
                          {QStringLiteral("Id_red"), QStringLiteral("Id"), 50},
                          {QStringLiteral("Numer"), QStringLiteral("Numer"), 120},
                          {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 90, money},
                          {QStringLiteral("DataPlatnosci"), QStringLiteral("Termin płatności"), 100},
                          {QStringLiteral("DataZaplaty"), QStringLiteral("Data zapłaty"), 90},
                          {QStringLiteral("Ek_Symbol"), QStringLiteral("Kontrahent"), 120}});
        grid->tableModel()->setTextColour([](const store::Record &, int column) {
            return column == 0 ? kGreen : column == 1 ? kRed : QColor();
        });
    }
    // The grid is read-only; changes go through the editor and the rule objects.
    grid->setEditable(false);
    col->addWidget(grid, 1);
    grids_[tab] = grid;

    auto *foot = new QHBoxLayout;
    auto *nav = new widgets::DBNavigator(page);
    nav->setTable(t);
    nav->setGrid(grid);
    using B = widgets::DBNavigator;
    nav->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Post, B::Cancel, B::Refresh});
    foot->addWidget(nav);
    auto *find = new QPushButton(QStringLiteral("Szukaj"), page);
    find->setObjectName(QStringLiteral("find"));
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this, tab] { search(tab); });
    foot->addWidget(find);
    widgets::addExportButton(grid, tab == 0 ? QStringLiteral("Rejestr decyzji") : QStringLiteral("Należności"), this, foot);
    auto *sort = new QGroupBox(QStringLiteral("Sortowanie"), page);
    auto *sl = new QHBoxLayout(sort);
    auto *group = new QButtonGroup(sort);
    const char *items[] = {"Id", "Numer", "Data wyst.", "Data plat.", "Id. kontrah."};
    // Radio ids 0 to 4 are the item numbers that sortIndex and setSort expect.
    for (int i = 0; i < 5; ++i) {
        auto *r = new QRadioButton(s(items[i]), sort);
        sl->addWidget(r);
        group->addButton(r, i);
        sort_[tab][i] = r;
    }
    // Checks the default "Id" radio directly; attach has already set the matching index before
    // this tab existed.
    sort_[tab][0]->setChecked(true);
    sortGroup_[tab] = group;
    widgets::onChosen(group, this, [this, tab](int id) { setSort(tab, id); });
    foot->addWidget(sort);
    foot->addStretch();
    col->addLayout(foot);
    return page;
}

// Must be called once before the window is used. It fills dm_, which run, setSort and onActivate
// check before doing anything.
void TFMenu::attach(TDM *dm, QDialog *about, QDialog *info)
{
    dm_ = dm;
    about_ = about;
    info_ = info;
    store::Database &db = dm->DSP();
    decisions_ = std::make_unique<Decisions>(db);
    payments_ = std::make_unique<Payments>(db);
    cyclic_ = std::make_unique<CyclicGeneration>(db);
    handover_ = std::make_unique<Handover>(db);
    // The sort radios do not exist yet, so these calls only set each table's default Id index. The
    // radio check is skipped because the sort_ entries are still null.
    setSort(0, 0);
    setSort(1, 0);
    tabs_->addTab(buildTab(0), QStringLiteral("Decyzje"));
    tabs_->addTab(buildTab(1), QStringLiteral("Należności"));
    // Connected after both tabs are added, so adding them does not run showTab before the toolbar
    // is ready.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) { showTab(tab); });

    login_ = new common::TFLogin(this);
    chpass_ = new common::TFChPass(this);
    common::ContractorOptions options;
    options.detailsButton = false;
    options.filterBox = false;
    options.doubleClickChooses = true;
    // A contractor can be deleted from the register only when no decision refers to it. For
    // example, one decision with its Id_ek gives n = 1 and the deletion is refused.
    options.deleteCheck = [this](store::Table &ek) {
        store::Query q(dm_->DSP());
        q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM red WHERE Id_ek = :id"));
        q.bind(QStringLiteral("id"), ek.value(QStringLiteral("Id_ek")));
        q.open();
        if (q.integer(QStringLiteral("n")) > 0) {
            widgets::showMessage(s("Dla kontrahenta istnieją wystawione decyzje."));
            return false;
        }
        return true;
    };
    // The chooser works on dm->Tek, so after a choice Tek's current record is the chosen
    // contractor. addDecision and the editor read it from there.
    bek_ = new common::TFBek({dm->Tek, dm->Tparam, dm->Tewoj}, options, this);
    beus_ = new common::TFBeus(dm->Teus, this);
    bewoj_ = new common::TFBewoj(dm->Tewoj, this);
    editor_ = new TFEred(dm->Tred, dm->Tek, *decisions_, this);
    // The editor checks validity against this window's today(), not the system clock directly.
    editor_->today = [this] { return today(); };
    editor_->chooseContractor = [this] {
        return bek_->choose(QStringLiteral("Wybierz kontrahenta decyzji"), 1) == QDialog::Accepted;
    };
    find_ = new TFfind_red(this);
    params_ = new TFparam(dm->Trparam, this);
    paymentDate_ = new TFdata_zaplaty(this);
    settlement_ = new TFrozliczenie(this);
    runDates_ = new TFdata_nal(this);
    // The same register window class serves both reports; the flag selects the payments report.
    printRegister_ = new TFprint_rej(db, false, this);
    printPayments_ = new TFprint_rej(db, true, this);
    // Sets the toolbar's enabled buttons for the decisions tab before the first activation.
    showTab(0);
}

QToolButton *TFMenu::toolButton(const QString &caption) const
{
    auto it = buttons_.find(caption);
    // Returns null for a caption that no button was built with.
    return it == buttons_.end() ? nullptr : it->second;
}

QAction *TFMenu::menuAction(const QString &menu, const QString &item) const
{
    return widgets::menuAction(menuBar(), menu, item);
}

QRadioButton *TFMenu::sortButton(int tab, int item) const { return sort_[tab][item]; }

// An index of -1 (no tab yet) counts as the decisions tab.
bool TFMenu::decisionsTab() const { return tabs_->currentIndex() <= 0; }

void TFMenu::showTab(int tab)
{
    // Setting the index emits currentChanged, which calls showTab again with the same tab. The
    // check stops that second call from setting it once more.
    if (tabs_->currentIndex() != tab)
        tabs_->setCurrentIndex(tab);
    const bool d = tab == 0;
    // Tab-specific buttons are enabled only on their own tab. Buttons not listed in either loop
    // stay enabled on both tabs.
    for (const char *c : {"Dodaj", "Zmień", "Usuń", "Zatw.", "Rejestr"})
        toolButton(s(c))->setEnabled(d);
    for (const char *c : {"Rozlicz", "Upom.", "Płatności"})
        toolButton(s(c))->setEnabled(!d);
}

void TFMenu::setSort(int tab, int item)
{
    // Does nothing before attach, when there are no tables to sort.
    if (!dm_)
        return;
    store::Table *t = tab == 0 ? dm_->Tred : dm_->Tren;
    const QStringList index = sortIndex(item);
    try {
        // An empty sortIndex result falls back to the tab's primary Id index.
        t->setIndexName(index.isEmpty() ? (tab == 0 ? QStringLiteral("Id_red00") : QStringLiteral("Id_ren00"))
                                         : index.first());
    } catch (const store::Error &e) {
        // A failing index change is only reported, and the radio below is still checked for the
        // chosen item.
        widgets::showError(e.message());
    }
    if (sort_[tab][item] && !sort_[tab][item]->isChecked()) {
        // Blocks the group's signals while the radio is checked from code, so onChosen does not
        // call setSort for the same item again.
        const QSignalBlocker quiet(sortGroup_[tab]);
        sort_[tab][item]->setChecked(true);
    }
}

void TFMenu::search(int tab)
{
    // One search dialog is shared by both tabs and is pointed at the current tab's table on each
    // use.
    find_->setTable(tab == 0 ? dm_->Tred : dm_->Tren);
    widgets::execDialog(find_);
}

void TFMenu::recover()
{
    try {
        // Errors are swallowed because recover is called from catch blocks and after a cancelled
        // editor, and it must not throw from there.
        dm_->Tred->cancelRange();
        // Cancels only when an insert or edit is pending; a Tred already browsing is left as it
        // is.
        if (dm_->Tred->state() != store::State::Browse)
            dm_->Tred->cancel();
    } catch (const std::exception &) {
    }
}

void TFMenu::refreshViews()
{
    // Each view is refreshed on its own, so a failure in one does not stop the other.
    for (store::Table *t : {dm_->Tred, dm_->Tren})
        try {
            t->refresh();
        } catch (const std::exception &) {
        }
}

void TFMenu::run(Action a)
{
    // Without the data module only Exit works. Every other action needs dm_ and the objects that
    // attach creates.
    if (!dm_ && a != Action::Exit)
        return;
    switch (a) {
    case Action::Add: addDecision(); break;
    case Action::Change: changeDecision(); break;
    case Action::Delete: deleteDecision(); break;
    case Action::Approve: approveDecision(); break;
    case Action::Generate: generateCyclic(); break;
    case Action::Settle: settle(); break;
    case Action::HandOver: handOver(); break;
    case Action::Statement: {
        // The statement window is local to this branch. Both views are reread even when no file
        // was opened.
        TFWyciag window(dm_->DSP(), this);
        if (window.openFile())
            widgets::execDialog(&window);
        refreshViews();
        break;
    }
    case Action::DecisionRegister: widgets::execDialog(printRegister_); break;
    case Action::PaymentsRegister: widgets::execDialog(printPayments_); break;
    case Action::Contractors: bek_->browse(); break;
    case Action::TaxOffices: widgets::execDialog(beus_); break;
    case Action::Voivodeships: widgets::execDialog(bewoj_); break;
    case Action::Parameters:
        try {
            // The parameters dialog edits the first row of Trparam in place, so the row is put
            // into edit state before the dialog opens.
            dm_->Trparam->first();
            dm_->Trparam->edit();
        } catch (const store::Error &e) {
            widgets::showError(e.message());
            break;
        }
        // A dialog that was not accepted leaves a pending edit, which is cancelled here. After an
        // accepted dialog the state is left to the dialog.
        if (widgets::execDialog(params_) != QDialog::Accepted && dm_->Trparam->state() != store::State::Browse)
            dm_->Trparam->cancel();
        break;
    case Action::ChangePassword: {
        QString checkAuth;
        try {
            // Any failure reading "CheckAuth" or opening Tuser ends the action without a message.
            dm_->Tparam->first();
            checkAuth = dm_->Tparam->text(QStringLiteral("CheckAuth"));
            dm_->Tuser->open();
        } catch (const std::exception &) {
            break;
        }
        common::changePassword(*chpass_, checkAuth, *dm_->Tuser, login_->login());
        break;
    }
    case Action::Information: if (info_) widgets::execDialog(info_); break;
    case Action::About: if (about_) widgets::execDialog(about_); break;
    case Action::Exit:
        // The database is closed before the window closes; the backup still runs from the
        // destructor.
        if (dm_)
            dm_->disconnectDatabase();
        close();
        break;
    }
}

// ---------------------------------------------------------------- decisions

void TFMenu::addDecision()
{
    // The contractor is chosen first. Cancelling the chooser creates no decision and draws no
    // number.
    if (bek_->choose(QStringLiteral("Wybierz kontrahenta decyzji"), 1) != QDialog::Accepted)
        return;
    store::Table *red = dm_->Tred;
    try {
        red->append();
        // fillNew reads the contractor from Tek's current record, which is the one just chosen.
        decisions_->fillNew(*red, *dm_->Tek);
    } catch (const store::Error &e) {
        // A failed append or fill is cancelled, so Tred is not left in insert state.
        recover();
        widgets::showError(e.message());
        return;
    }
    editor_->setRestricted(false);
    // Any result other than Accepted means the editor did not post, and the pending insert is
    // dropped.
    if (widgets::execDialog(editor_) != QDialog::Accepted)
        recover();
}

void TFMenu::changeDecision()
{
    store::Table *red = dm_->Tred;
    if (red->isEmpty())
        return;
    try {
        // Positions Tek on the decision's contractor so the editor shows its data.
        dm_->Tek->locate(QStringLiteral("Id_ek"), red->value(QStringLiteral("Id_ek")));
        bool restricted = false;
        // An approved one-time decision cannot be edited at all. An approved cyclic one opens in
        // restricted mode, after the same message.
        if (red->text(QStringLiteral("Zatwierdzone")) == mark::Approved) {
            widgets::showMessage(msg::Approved);
            if (red->text(QStringLiteral("Typ")) != mark::Cyclic)
                return;
            restricted = true;
        }
        red->edit();
        editor_->setRestricted(restricted);
        if (widgets::execDialog(editor_) != QDialog::Accepted)
            recover();
    } catch (const std::exception &) {
        recover();
    }
}

void TFMenu::deleteDecision()
{
    store::Table *red = dm_->Tred;
    if (red->isEmpty())
        return;
    // Checked here before asking; remove checks again inside its transaction.
    if (red->text(QStringLiteral("Zatwierdzone")) == mark::Approved) {
        widgets::showMessage(msg::Approved);
        return;
    }
    // Both questions must be answered Yes, and the second is asked only after the first one is.
    if (widgets::ask(s("Usunąć dokument ?")) != Answer::Yes || widgets::ask(s("Jesteś pewien ?")) != Answer::Yes)
        return;
    try {
        decisions_->remove(red->integer(QStringLiteral("Id_red")));
    } catch (const store::Error &e) {
        recover();
        widgets::showError(e.message());
    }
    // Both views are reread whether or not the removal succeeded.
    refreshViews();
}

void TFMenu::approveDecision()
{
    store::Table *red = dm_->Tred;
    if (red->isEmpty())
        return;
    // The id is read before any dialog, so the action applies to the row that was current when it
    // started.
    const qint64 id = red->integer(QStringLiteral("Id_red"));
    try {
        // Running the action on an approved decision withdraws the approval. A cyclic decision
        // needs a second confirmation because the prepayment is zeroed as well.
        if (red->text(QStringLiteral("Zatwierdzone")) == mark::Approved) {
            if (widgets::ask(s("Wycować dokument ? Usunięte zostaną wszystkie należności do decyzji !")) != Answer::Yes)
                return;
            if (red->text(QStringLiteral("Typ")) == mark::Cyclic
                && widgets::ask(s("Dezycja cykliczna. Usunięte zostaną wszystkie należności do decyzji i wyzerowana "
                                  "kwota przedpłaty ! Kontynuować ?"))
                    != Answer::Yes)
                return;
            decisions_->withdrawApproval(id);
        } else {
            const Answer answer = widgets::ask(s("Zatwierdzić dokument ?"));
            // The dates are checked whatever the answer was.
            const QString dates = Decisions::approvalDateError(*red);
            if (!dates.isEmpty()) {
                widgets::showMessage(dates);
                return;
            }
            if (answer != Answer::Yes)
                return;
            // approve checks the dates again on the reread row inside its transaction.
            decisions_->approve(id);
        }
    } catch (const store::Error &e) {
        recover();
        widgets::showError(e.message());
    }
    refreshViews();
}

void TFMenu::generateCyclic()
{
    // The same date is used for the limit check, the run-dates dialog and the run itself.
    const QDate now = today();
    try {
        // The run is allowed only once the date kept in the parameters is reached; a failure
        // reading it ends the action with the error.
        if (!CyclicGeneration::allowed(cyclic_->allowedFrom(), now)) {
            widgets::showMessage(QStringLiteral("Nie osiągnięto daty granicznej (zobacz menu->parametry)"));
            return;
        }
    } catch (const store::Error &e) {
        widgets::showError(e.message());
        return;
    }
    if (widgets::ask(s("Wygenerować należności cykliczne ?")) != Answer::Yes)
        return;
    runDates_->setToday(now);
    if (widgets::execDialog(runDates_) != QDialog::Accepted)
        return;
    try {
        // The dates come from the dialog just accepted.
        cyclic_->run(runDates_->issued(), runDates_->due(), now);
    } catch (const store::Error &e) {
        // Nothing of the run stays: it can be started again.
        widgets::showError(e.message());
        return;
    }
    refreshViews();
    try {
        // Trparam is reread as well, and a failure there is ignored because the run itself has
        // already succeeded.
        dm_->Trparam->refresh();
    } catch (const std::exception &) {
    }
    widgets::showMessage(s("Wygenerowano należności cykliczne."));
}

// ---------------------------------------------------------------- receivables

void TFMenu::settle()
{
    // Works only on the receivables tab; the toolbar button is also disabled on the decisions tab.
    if (decisionsTab())
        return;
    store::Table *ren = dm_->Tren;
    if (ren->isEmpty())
        return;
    // Id, settled flag and kind are read before any dialog, so the four branches below work on the
    // row that was current at the start.
    const qint64 id = ren->integer(QStringLiteral("Id_ren"));
    const bool settled = ren->text(QStringLiteral("Rozliczone")) == mark::Settled;
    const bool cyclic = ren->text(QStringLiteral("Typ")) == mark::Cyclic;
    const QLocale locale;
    bool settledNow = false;
    try {
        // There are four branches: a one-time receivable is settled with a payment date or has its
        // settlement withdrawn. A cyclic one goes through the prepayment dialog and a settlement
        // that changes the decision's prepayment.
        if (!cyclic) {
            if (!settled) {
                if (widgets::ask(s("Rozliczyć ?")) != Answer::Yes)
                    return;
                if (widgets::execDialog(paymentDate_) != QDialog::Accepted)
                    return;
                payments_->settle(id, paymentDate_->date());
                widgets::showMessage(s("Rozliczono."));
                settledNow = true;
            } else {
                if (widgets::ask(s("Wycofać rozliczenie ?")) != Answer::Yes)
                    return;
                payments_->withdraw(id);
                widgets::showMessage(s("Wycofano rozliczenie."));
            }
        } else {
            text::Currency prepayment;
            try {
                // The prepayment is looked up before any dialog. A failure is reported as a
                // missing decision and nothing else happens.
                prepayment = payments_->prepaymentOf(id);
            } catch (const store::Error &) {
                widgets::showMessage(s("Nie znaleziono decyzji !"));
                return;
            }
            if (!settled) {
                // Unlike the one-time branch, a cyclic receivable is not confirmed with a
                // question; the payment-date dialog is the first step.
                if (widgets::execDialog(paymentDate_) != QDialog::Accepted)
                    return;
                settlement_->setAmounts(ren->money(QStringLiteral("Kwota")), prepayment);
                if (widgets::execDialog(settlement_) != QDialog::Accepted)
                    return;
                // Returns the prepayment that was in force before the settlement. The new amount
                // is shown only when that earlier prepayment was positive.
                const text::Currency before =
                    payments_->settleCyclic(id, paymentDate_->date(), settlement_->newPrepayment(), prepayment);
                if (before.isPositive())
                    widgets::showMessage(s("Rozliczono. Obecna wysokość przedpłaty = ")
                                         + locale.toString(settlement_->newPrepayment().toDouble()));
                else
                    widgets::showMessage(s("Rozliczono."));
                settledNow = true;
            } else {
                if (widgets::ask(s("Wycofać rozliczenie ?")) != Answer::Yes)
                    return;
                // Withdrawing a cyclic settlement returns the prepayment now in force, which is
                // then shown.
                const text::Currency now = payments_->withdrawCyclic(id);
                widgets::showMessage(s("Wycofano rozliczenie. Obecna wysokość przedpłaty = ")
                                     + locale.toString(now.toDouble()));
            }
        }
        refreshViews();
        // The view is refreshed first, so the receivable is located again by id before its
        // reminders flag is read. The question is asked only right after a settlement, and only
        // for a receivable already handed over.
        if (settledNow && ren->locate(QStringLiteral("Id_ren"), id)
            && ren->text(QStringLiteral("WyslaneUpomnienia")) == mark::HandedOver
            && widgets::ask(s("Wycofać należność z zapisów nie rozliczonych ?")) == Answer::Yes) {
            payments_->takeBackFromReminders(id);
            refreshViews();
        }
    } catch (const store::Error &e) {
        // Any store::Error in the steps above is reported, and the views are reread, since part of
        // the action may already be written.
        widgets::showError(e.message());
        refreshViews();
    }
}

void TFMenu::handOver()
{
    if (decisionsTab())
        return;
    store::Table *ren = dm_->Tren;
    if (ren->isEmpty())
        return;
    const qint64 id = ren->integer(QStringLiteral("Id_ren"));
    const QDate now = today();
    try {
        // Settled receivables are skipped without a message, and ones not yet due are refused.
        // Handed-over ones need confirmation to be sent again, and ready ones go on directly.
        switch (handover_->state(id, now)) {
        case Handover::State::Settled:
            return;
        case Handover::State::NotDue:
            widgets::showMessage(s("Data płatności nie minęła."));
            return;
        case Handover::State::HandedOver:
            if (widgets::ask(s("Wysłać ponownie do upomnień ?")) != Answer::Yes)
                return;
            break;
        case Handover::State::Ready:
            break;
        }
        // An existing entry in the reminders blocks the hand-over, even after a confirmed resend.
        if (handover_->entryExists(id)) {
            widgets::showMessage(s("Najpierw usuń należność z Upomnień."));
            return;
        }
        handover_->handOver(id, now);
    } catch (const store::Error &e) {
        widgets::showError(e.message());
        refreshViews();
        return;
    }
    refreshViews();
    widgets::showMessage(s("Wysłano do upomnień"));
}

// ---------------------------------------------------------------- start and end

void TFMenu::onActivate()
{
    // Does nothing before attach.
    if (!dm_)
        return;
    common::ActivationSteps steps;
    steps.versionAccepted = [this] { return common::dataVersionAccepted(*dm_->Trver); };
    steps.beforeAbout = [this] { showTab(0); };
    steps.about = about_;
    steps.logIn = [this] { return common::logIn(*login_, *dm_->Tuser); };
    // Input is enabled only when the activation steps succeed; otherwise the window stays locked
    // as the constructor left it.
    if (common::activateMainWindow(start_, steps, this))
        setInputEnabled(true);
}

} // namespace decisions
