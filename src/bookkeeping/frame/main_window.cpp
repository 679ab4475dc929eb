/*
 * Implements the main window of the income bookkeeping program: the menu bar, two toolbars, the
 * status panels and the document grid with its sort choices. The constructor only builds widgets
 * and keeps input disabled; `attach()` supplies the data module, creates the Documents rules
 * object and the dialogs, and `onActivate()` runs the start checks and log-in before input is
 * enabled. Every menu item, button and grid activation goes through `run()`. In closed-period mode
 * `run()` refuses most actions, and it hands any action it does not handle itself to
 * `extraCommands`. The document handlers pair user questions with Documents calls, cancel any edit
 * left open on failure and refresh whichever view `shown()` returns.
 */
#include "bookkeeping/frame/main_window.h"

#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/documents/document_window.h"
#include "bookkeeping/documents/documents.h"
#include "bookkeeping/frame/option_windows.h"
#include "bookkeeping/tables.h"

#include "common/tables.h"
#include "common/windows/about.h"
#include "common/windows/contractors.h"
#include "common/windows/login.h"
#include "common/windows/start_checks.h"
#include "platform/launcher/launcher.h"
#include "platform/prompt/prompt.h"
#include "platform/store/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/grid_export.h"

#include <QSignalBlocker>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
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
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace bookkeeping {

using widgets::Answer;

namespace {

// Converts UTF-8 literals, so captions with Polish letters are shown correctly.
QString s(const char *t) { return QString::fromUtf8(t); }

const QColor kGreen(0, 128, 0), kLightGreen(200, 240, 200), kBlue(0, 0, 200), kRed(200, 0, 0);

// "Sortowanie": caption and the index it sets, in the order shown.
struct SortItem { const char *caption; const char *index; };
// An item's position is its radio button's id in `buildBook()` and the argument of `setSort()`.
// The size 15 is also the bound used by `buildBook()`, `sortButton()` and `setSort()`.
const SortItem kSortItems[15] = {
    {"Data dow.", "Ddatadow01"}, {"Data dok", "Ddatadok01"}, {"Data płat.", "Ddataplatnosci01"},
    {"Identyfikator", "Diden01"}, {"Numer", "Dnumer01"}, {"Symbol,numer,rok", "Dsymbol_numer_rok01"},
    {"Typ", "Ktyp01"}, {"Paragraf", "Kparagraf01"}, {"Miejscowość", "Kmiejscowosc01"},
    {"Oddział", "Koddzia01"}, {"Placówka", "Kplacowka01"}, {"Kontrahent", "Kkontrahent01"},
    {"Rodzaj", "rodzaj01"}, {"Konto WN", "Kwn01"}, {"Konto MA", "Kma01"},
};

// The buttons that closed-period mode disables.
const char *kCurrentYearButtons[] = {"Dodaj", "Zmień", "Usuń", "Zaks.", "Storno", "Rozrach.", "Kontrah.", "Drukuj"};

// Compared with "Zatwierdzony" to tell posted documents from entered ones.
const QString kPosted = QString::fromLatin1(mark::Posted);

QString closedPeriodMessage() { return QStringLiteral("Praca w zamknietym okresie !"); }

} // namespace

// `dm_` is still null here, so `run()` ignores everything except Exit until `attach()`.
TFMenu::TFMenu(QWidget *parent) : ProgramMainWindow(parent)
{
    setObjectName(QStringLiteral("TFMenuDochody"));
    setWindowTitle(QStringLiteral("FENWA"));
    buildMenu();
    buildToolBars();
    dbPanel_ = new QLabel(QStringLiteral("Baza danych: PDX "), this);
    yearPanel_ = new QLabel(QStringLiteral("ROK:"), this);
    for (QLabel *l : {dbPanel_, yearPanel_}) {
        l->setFixedWidth(200);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(l);
    }
    yearPanel_->setObjectName(QStringLiteral("year"));
    // Nothing can be clicked before the first activation (and its log-in).
    setInputEnabled(false);
    resize(1100, 650);
    if (QScreen *sc = QApplication::primaryScreen())
        move(sc->availableGeometry().center() - rect().center());
}

TFMenu::~TFMenu()
{
    // Starts the backup kept in `start_` as the window goes away.
    common::startBackupAtExit(start_);
}

void TFMenu::buildMenu()
{
    struct Item { const char *caption; Action action; };
    struct Menu { const char *title; QList<Item> items; };
    const QList<Menu> menus = {
        {"Księgowanie", {{"Dodaj dowód", Action::Add}, {"Zmień dow.", Action::Change}, {"Usuń dow.", Action::Delete},
                         {"Drukuj", Action::Print}, {"Zaksięguj", Action::Post},
                         {"Zaksięguj wszystkie", Action::PostAll}, {"Wystornuj", Action::Reverse},
                         {"Import wyciągu bankowego", Action::ImportStatement},
                         {"Rozrachunki", Action::Settlements}, {"Wzorce księgowań", Action::Templates},
                         {"Bilans otwarcia", Action::OpeningBalance}, {"Bieżący rok", Action::CurrentYear},
                         {"Zamknięte okresy", Action::ClosedPeriods}}},
        {"Ewidencje", {{"Kontrahenci", Action::Contractors}, {"Placówki", Action::Outposts},
                       {"Działy", Action::Branches}, {"Miejscowości", Action::Places},
                       {"Paragrafy", Action::Paragraphs}, {"Typy", Action::Types},
                       {"Symbole dokumentów", Action::Symbols}, {"Konta", Action::Accounts}}},
        {"Raporty", {{"Dowody", Action::DocumentsReport}, {"Stan konta", Action::AccountReport},
                     {"Sumy stron wg kontrahentów", Action::ContractorTotalsReport},
                     {"Zapisy nie rozliczone wg kontrahentów", Action::UnsettledReport},
                     {"Potwierdzenie salda", Action::BalanceConfirmation}, {"Podsumowanie", Action::Summary}}},
        {"Narzędzia", {{"Zmień hasło", Action::ChangePassword}, {"Kontrola numerów rekordów", Action::RepairCounter},
                       {"Sprawdzenie dekretów", Action::CheckCodes}, {"Usunięcie danych", Action::DeleteData}}},
        {"Opcje", {{"Parametry", Action::Parameters}}},
        {"Pomoc", {{"Informacja", Action::Information}, {"O programie", Action::About}}},
    };
    for (const Menu &m : menus) {
        QMenu *menu = menuBar()->addMenu(s(m.title));
        menu->setObjectName(s(m.title));
        for (const Item &it : m.items) {
            QAction *a = menu->addAction(s(it.caption));
            const Action action = it.action;
            // Each item captures its own action by value and goes through `run()`, so
            // closed-period refusal applies to menu items too.
            connect(a, &QAction::triggered, this, [this, action] { run(action); });
        }
    }
    // Exit sits directly on the menu bar as an action, not inside a menu.
    QAction *exit = menuBar()->addAction(QStringLiteral("Wyjście"));
    connect(exit, &QAction::triggered, this, [this] { run(Action::Exit); });
}

void TFMenu::buildToolBars()
{
    QToolBar *bar = addToolBar(QStringLiteral("Narzędzia"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    const std::tuple<const char *, Action, const char *, QStyle::StandardPixmap> buttons[] = {
        {"Dodaj", Action::Add, "document-new", QStyle::SP_FileIcon},
        {"Zmień", Action::Change, "document-properties", QStyle::SP_FileDialogDetailedView},
        {"Usuń", Action::Delete, "edit-delete", QStyle::SP_TrashIcon},
        {"Drukuj", Action::Print, "document-print", QStyle::SP_DialogSaveButton},
        {"Zaks.", Action::Post, "emblem-default", QStyle::SP_DialogApplyButton},
        {"Zaks.wsz.", Action::PostAll, "mail-mark-read", QStyle::SP_DialogYesButton},
        {"Storno", Action::Reverse, "edit-undo", QStyle::SP_DialogCancelButton},
        {"Rozrach.", Action::Settlements, "accessories-calculator", QStyle::SP_BrowserReload},
        {"Kontrah.", Action::Contractors, "x-office-address-book", QStyle::SP_DirHomeIcon},
        {"Wyjście", Action::Exit, "application-exit", QStyle::SP_DialogCloseButton},
    };
    // Each button is stored in `buttons_` under its caption, so `toolButton()` and the
    // closed-period list find buttons by the exact caption text. A repeated caption would replace
    // the earlier entry.
    auto add = [this](QToolBar *b, const char *caption, Action action, const char *themeName,
                      QStyle::StandardPixmap fallback) {
        auto *button = new QToolButton(b);
        button->setText(s(caption));
        button->setObjectName(s(caption));
        button->setIcon(widgets::themeIcon(themeName, fallback));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(64);
        connect(button, &QToolButton::clicked, this, [this, action] { run(action); });
        b->addWidget(button);
        buttons_[s(caption)] = button;
    };
    for (const auto &[caption, action, themeName, fallback] : buttons)
        add(bar, caption, action, themeName, fallback);

    QToolBar *reports = new QToolBar(QStringLiteral("Raporty"), this);
    reports->setObjectName(QStringLiteral("reports"));
    reports->setMovable(false);
    addToolBar(Qt::RightToolBarArea, reports);
    const std::pair<const char *, Action> reportButtons[] = {
        {"Rdow", Action::DocumentsReport}, {"Rkont", Action::AccountReport},
        {"Rrozdow", Action::ContractorTotalsReport}, {"Rroz", Action::UnsettledReport},
        {"Rpotwierdzenie", Action::BalanceConfirmation}, {"Podsumowanie", Action::Summary},
    };
    for (const auto &[caption, action] : reportButtons)
        add(reports, caption, action, "x-office-spreadsheet", QStyle::SP_FileDialogListView);
}

QWidget *TFMenu::buildBook()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    auto *group = new QGroupBox(s("Zapisy księgowe"), page);
    auto *gl = new QVBoxLayout(group);
    grid_ = new widgets::DBGrid(group);
    grid_->setObjectName(QStringLiteral("documents"));
    grid_->setEditable(false);
    gl->addWidget(grid_, 1);
    // Activating a row opens it as if "Zmień" had been chosen.
    connect(grid_, &widgets::DBGrid::recordActivated, this, [this] { run(Action::Change); });
    col->addWidget(group, 1);

    auto *foot = new QHBoxLayout;
    navigator_ = new widgets::DBNavigator(page);
    navigator_->setGrid(grid_);
    using B = widgets::DBNavigator;
    navigator_->setVisibleButtons({B::First, B::Prior, B::Next, B::Last, B::Post, B::Cancel, B::Refresh});
    foot->addWidget(navigator_, 0, Qt::AlignTop);
    auto *find = new QPushButton(QStringLiteral("Szukaj"), page);
    find->setObjectName(QStringLiteral("Szukaj"));
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { run(Action::Search); });
    foot->addWidget(find, 0, Qt::AlignTop);
    foot->setAlignment(widgets::addExportButton(grid_, QStringLiteral("Zapisy księgowe"), this, foot), Qt::AlignTop);
    auto *sort = new QGroupBox(QStringLiteral("Sortowanie"), page);
    auto *sl = new QGridLayout(sort);
    sl->setVerticalSpacing(0);
    auto *buttons = new QButtonGroup(sort);
    // Buttons fill three rows of five; the radio id equals the position in `kSortItems`, which
    // `setSort()` relies on.
    for (int i = 0; i < 15; ++i) {
        auto *r = new QRadioButton(s(kSortItems[i].caption), sort);
        sl->addWidget(r, i / 5, i % 5);
        buttons->addButton(r, i);
        sort_[i] = r;
    }
    sort_[4]->setChecked(true); // "Numer", though the book starts by symbol, number and year
    sortGroup_ = buttons;
    widgets::onChosen(buttons, this, [this](int id) { setSort(id); });
    foot->addWidget(sort, 1);
    mode_ = new QLabel(s("Bieżący rok"), page);
    mode_->setObjectName(QStringLiteral("mode"));
    QFont f = mode_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    mode_->setFont(f);
    mode_->setStyleSheet(QStringLiteral("color: green;"));
    foot->addWidget(mode_, 0, Qt::AlignTop);
    col->addLayout(foot);
    return page;
}

namespace {

void showTable(widgets::DBGrid *grid, widgets::DBNavigator *navigator, store::Table *t)
{
    grid->setTable(t);
    const QString money = QStringLiteral("###,###,##0.00");
    // Column order matters: the colour handlers below pick colours by position, so 0 is
    // "Zatwierdzony", 1 "Rodzaj" and 3 "Storno".
    grid->setColumns({
        {QStringLiteral("Zatwierdzony"), QStringLiteral("Z"), 22, {}, Qt::AlignCenter, true, true},
        {QStringLiteral("Rodzaj"), QStringLiteral("P"), 22, {}, Qt::AlignCenter, true},
        {QStringLiteral("Rozliczony"), QStringLiteral("R"), 22, {}, Qt::AlignCenter, true, true},
        {QStringLiteral("Storno"), QStringLiteral("S"), 22, {}, Qt::AlignCenter, true, true},
        {QStringLiteral("Dsymbol"), QStringLiteral("Sym."), 40},
        {QStringLiteral("Dnumer"), QStringLiteral("Numer"), 55},
        {QStringLiteral("Diden"), QStringLiteral("Identyf."), 110},
        {QStringLiteral("Drok"), QStringLiteral("Rok"), 42},
        {QStringLiteral("Ddatadow"), QStringLiteral("Data dow."), 78},
        {QStringLiteral("Ddatadok"), QStringLiteral("Data dok."), 78},
        {QStringLiteral("Ddataplatnosci"), QString::fromUtf8("Data płat."), 78},
        {QStringLiteral("Dkwotawn"), QStringLiteral("Kwota WN"), 95, money},
        {QStringLiteral("Dkwotama"), QStringLiteral("Kwota MA"), 95, money},
        {QStringLiteral("Kwota"), QStringLiteral("Rozliczenie"), 95, money},
        {QStringLiteral("Dtresc"), QString::fromUtf8("Treść"), 220},
        {QStringLiteral("Kwn"), QStringLiteral("Kwn"), 50},
        {QStringLiteral("Kma"), QStringLiteral("Kma"), 50},
        {QStringLiteral("Kkontrahent"), QStringLiteral("Kkontrahent"), 80},
    });
    grid->tableModel()->setTextColour([](const store::Record &, int column) {
        switch (column) {
        case 0: return kGreen;
        case 1: return kBlue;
        case 3: return kRed;
        default: return QColor();
        }
    });
    grid->tableModel()->setBackground(
        [](const store::Record &, int column) { return column == 0 ? kLightGreen : QColor(); });
    navigator->setTable(t);
}

} // namespace

void TFMenu::attach(TDM *dm)
{
    dm_ = dm;
    // The document window below shares this one Documents object.
    documents_ = std::make_unique<Documents>(dm->DBdochody());
    setCentralWidget(buildBook());
    showTable(grid_, navigator_, dm->Tddkn);
    // Input stays disabled until `onActivate()` has passed the start checks and log-in.
    setInputEnabled(false);

    about_ = new common::TFAbout(QStringLiteral("Fenwa"), s("Księgowanie dochodów budżetowych"),
                                 QStringLiteral("Wersja 8.00.00.41111"), this);
    info_ = new common::TFInfo(this);
    login_ = new common::TFLogin(this);
    chpass_ = new common::TFChPass(this);
    yearCheck_ = new TFRok(this);
    // The hooks are looked up when the dialog fires, not now, because BookCommands fills them
    // after `attach()`; an empty hook does nothing.
    yearCheck_->closeYear = [this] {
        if (closeYear)
            closeYear();
    };
    yearCheck_->deleteData = [this] {
        if (deleteAllData)
            deleteAllData();
    };

    document_ = new TFEdowod(dm->Tddkn, dm->Tdesymbol, *documents_, this);
    document_->today = [this] { return today(); };
    document_->pick = [this](const QString &column, QVariant *value) { return pickCode(column, value); };
    // Returns the templates view positioned on the chosen template, or nullptr when the choice is
    // cancelled or there are no templates.
    document_->chooseTemplate = [this]() -> const store::FieldReader * {
        if (widgets::execDialog(dictionaries_.templates) != QDialog::Accepted || dm_->Tddkn_w->recordCount() == 0)
            return nullptr;
        return dm_->Tddkn_w;
    };
    identifier_ = new TFZmianaIden(dm->Tddkn, this);

    common::ContractorOptions options;
    options.detailsButton = false;
    options.filterBox = false;
    options.doubleClickChooses = true;
    // Only "ddkn" is searched, so a contractor that appears only in closed years' documents can
    // still be deleted.
    options.deleteCheck = [this](store::Table &ek) {
        store::Query q(dm_->DBdochody());
        q.setSql(QStringLiteral("SELECT 1 AS found FROM ddkn WHERE Kkontrahent = :n LIMIT 1"));
        q.bind(QStringLiteral("n"), ek.value(QStringLiteral("Numer")));
        q.open();
        if (!q.isEmpty()) {
            widgets::showMessage(s("Dla kontrahenta istnieją dokumenty księgowe."));
            return false;
        }
        return true;
    };
    // Every new contractor's town becomes a place, when places are kept at all.
    options.afterNewContractor = [this](store::Table &ek) {
        // With no places at all, nothing is added. Example: if places holds 3 rows whose highest
        // "Numer" is 7, the new contractor's town is added as place 8.
        store::Query q(dm_->DBdochody());
        q.setSql(QStringLiteral("SELECT COUNT(*) AS n, MAX(Numer) AS top FROM demiejsc"));
        q.open();
        if (q.integer(QStringLiteral("n")) == 0)
            return;
        store::Table *places = dm_->Tdemiejsc;
        places->append();
        try {
            places->setInteger(QStringLiteral("Numer"), q.integer(QStringLiteral("top")) + 1);
            places->setText(QStringLiteral("Miejscowosc"), ek.text(QStringLiteral("Miasto")));
            places->post();
        } catch (...) {
            places->cancel();
            throw;
        }
    };
    bek_ = new common::TFBek({dm->Tek, dm->Tparam, dm->Tewoj}, options, this);
    dictionaries_ = makeDictionaryWindows(dm, this);
    options_ = new TFOpcje(dm->Tparam, dm->Tdparam, this);
}

QToolButton *TFMenu::toolButton(const QString &caption) const
{
    auto it = buttons_.find(caption);
    return it == buttons_.end() ? nullptr : it->second;
}

QAction *TFMenu::menuAction(const QString &menu, const QString &item) const
{
    return widgets::menuAction(menuBar(), menu, item);
}

// Out-of-range items give nullptr instead of reading past `sort_`.
QRadioButton *TFMenu::sortButton(int item) const { return item >= 0 && item < 15 ? sort_[item] : nullptr; }

// Sorting and refreshing always act on the view the grid shows in the current mode.
store::Table *TFMenu::shown() const { return closedPeriod_ ? dm_->Tddknzo : dm_->Tddkn; }

// Errors are only logged, so a failed refresh never interrupts the command that asked for it.
void TFMenu::refreshGrid()
{
    try {
        shown()->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFMenu::refreshGrid", e);
    }
}

void TFMenu::showYear()
{
    try {
        // The year is read from the first "dparam" record.
        dm_->Tdparam->first();
        yearPanel_->setText(QStringLiteral("ROK: ") + dm_->Tdparam->text(QStringLiteral("Rok")));
    } catch (const std::exception &e) {
        prompt::swallowed("TFMenu::showYear", e);
    }
}

// Before `attach()` there is no view to sort. An index the store refuses is reported, yet the
// radio button is still checked and the grid refreshed.
void TFMenu::setSort(int item)
{
    if (!dm_)
        return;
    if (item >= 0 && item < 15) {
        try {
            shown()->setIndexName(QString::fromLatin1(kSortItems[item].index));
        } catch (const store::Error &e) {
            widgets::showError(e.message());
        }
        if (!sort_[item]->isChecked()) {
            // Signals are blocked so that checking the button here does not call `setSort()` again
            // through `onChosen`.
            const QSignalBlocker quiet(sortGroup_);
            sort_[item]->setChecked(true);
        }
    }
    refreshGrid();
}

// Only these actions are allowed in closed-period mode; everything else is refused, including
// every action in `extraCommands` other than the ones named here.
bool TFMenu::refusedInClosedPeriod(Action a) const
{
    switch (a) {
    case Action::CurrentYear: case Action::ClosedPeriods: case Action::DocumentsReport: case Action::AccountReport:
    case Action::ContractorTotalsReport: case Action::UnsettledReport: case Action::ChangePassword:
    case Action::Information: case Action::About: case Action::Exit: case Action::Search: case Action::Summary:
        return false;
    default:
        return true;
    }
}

void TFMenu::run(Action a)
{
    if (!dm_ && a != Action::Exit)
        return;
    // Only the five document edits tell the user why nothing happened; other refused actions, e.g.
    // Print, do nothing at all.
    if (closedPeriod_ && refusedInClosedPeriod(a)) {
        switch (a) {
        case Action::Add: case Action::Change: case Action::Delete: case Action::Post: case Action::Reverse:
            widgets::showMessage(closedPeriodMessage());
            break;
        default:
            break;
        }
        return;
    }
    switch (a) {
    case Action::Add: addDocument(); break;
    case Action::Change: changeDocument(); break;
    case Action::Delete: deleteDocument(); break;
    case Action::Post: postDocument(); break;
    case Action::PostAll: postAll(); break;
    case Action::Reverse: reverseDocument(); break;
    case Action::CurrentYear: leaveClosedPeriod(); break;
    case Action::ClosedPeriods: enterClosedPeriod(); break;
    case Action::Contractors: bek_->browse(); break;
    case Action::Outposts: widgets::execDialog(dictionaries_.outposts); break;
    case Action::Branches: widgets::execDialog(dictionaries_.branches); break;
    case Action::Places: widgets::execDialog(dictionaries_.places); break;
    case Action::Paragraphs: widgets::execDialog(dictionaries_.paragraphs); break;
    case Action::Types: widgets::execDialog(dictionaries_.types); break;
    case Action::Symbols: widgets::execDialog(dictionaries_.symbols); break;
    case Action::Accounts: widgets::execDialog(dictionaries_.accounts); break;
    case Action::Templates: widgets::execDialog(dictionaries_.templates); break;
    case Action::ChangePassword: changePassword(); break;
    case Action::RepairCounter: repairCounter(); break;
    case Action::CheckCodes: checkCodes(); break;
    case Action::Parameters: options(); break;
    case Action::OpeningBalance:
        if (closeYear)
            closeYear();
        break;
    case Action::DeleteData:
        if (deleteAllData)
            deleteAllData();
        break;
    case Action::Information: widgets::execDialog(info_); break;
    case Action::About: widgets::execDialog(about_); break;
    case Action::Exit:
        if (dm_)
            dm_->disconnectDatabase();
        close();
        break;
    // Any action not handled above goes to `extraCommands`; a missing or empty hook is ignored.
    default: {
        auto it = extraCommands.find(a);
        if (it != extraCommands.end() && it->second)
            it->second();
        break;
    }
    }
}

// ---------------------------------------------------------------- documents

void TFMenu::addDocument()
{
    // `fillNew()` takes the next record number even if the document is later cancelled. If either
    // step throws, the new record is cancelled and no dialog opens.
    store::Table *ddkn = dm_->Tddkn;
    try {
        ddkn->append();
        documents_->fillNew(*ddkn);
    } catch (const std::exception &e) {
        if (ddkn->state() != store::State::Browse)
            ddkn->cancel();
        widgets::showError(e);
        return;
    }
    // After a rejected dialog the view may still be in insert state, so it is cancelled here.
    if (widgets::execDialog(document_) != QDialog::Accepted && ddkn->state() != store::State::Browse)
        ddkn->cancel();
    refreshGrid();
}

void TFMenu::changeDocument()
{
    store::Table *ddkn = dm_->Tddkn;
    if (ddkn->recordCount() == 0)
        return;
    try {
        // The document as it is now, not as the grid last showed it.
        ddkn->edit();
        // Documents not yet posted open in the full editor; posted ones can only get a new
        // identifier.
        if (ddkn->text(QStringLiteral("Zatwierdzony")) != kPosted) {
            if (widgets::execDialog(document_) != QDialog::Accepted && ddkn->state() != store::State::Browse)
                ddkn->cancel();
            return;
        }
        // The settled mark is read before the edit is cancelled, because cancelling ends the edit.
        const bool settled = !ddkn->isEmpty(QStringLiteral("Rozliczony"));
        ddkn->cancel();
        refreshGrid();
        widgets::showMessage(QStringLiteral("Dokument zatwierdzony !"));
        if (settled)
            return;
        if (widgets::ask(s("Zmienić identyfikator ?")) != Answer::Yes)
            return;
        // The edit is started again so the identifier window edits the current stored record.
        ddkn->edit();
        while (widgets::execDialog(identifier_) == QDialog::Accepted) {
            try {
                const Documents::Outcome o = documents_->changeIdentifier(*ddkn);
                if (o == Documents::Outcome::Done)
                    return;
                // Settled on another desk meanwhile: the identifier stays.
                ddkn->cancel();
                // Any outcome other than Done or Settled is reported as "not posted".
                widgets::showMessage(o == Documents::Outcome::Settled ? s("Dokument został rozliczony.")
                                                                      : s("Dokument nie jest zatwierdzony."));
                refreshGrid();
                return;
            } catch (const store::Error &e) {
                // Refused: told, and the window comes back with what was typed.
                widgets::showError(e.message());
            }
        }
        // Leaving the loop means the identifier window was rejected, and the edit left open is
        // dropped.
        if (ddkn->state() != store::State::Browse)
            ddkn->cancel();
    } catch (const std::exception &e) {
        if (ddkn->state() != store::State::Browse)
            ddkn->cancel();
        widgets::showError(e);
    }
}

void TFMenu::deleteDocument()
{
    store::Table *ddkn = dm_->Tddkn;
    if (ddkn->recordCount() == 0)
        return;
    // This check uses the values the grid last read; `remove()` checks the stored state again and
    // reports AlreadyPosted if another desk posted it meanwhile.
    if (ddkn->text(QStringLiteral("Zatwierdzony")) == kPosted) {
        widgets::showMessage(QStringLiteral("Dokument zatwierdzony !"));
        return;
    }
    // Deleting needs two confirmations; a No to either question stops it.
    if (widgets::ask(s("Usunąć dokument ?")) != Answer::Yes || widgets::ask(s("Jesteś pewien ?")) != Answer::Yes)
        return;
    try {
        if (documents_->remove(*ddkn) == Documents::Outcome::AlreadyPosted)
            widgets::showMessage(QStringLiteral("Dokument zatwierdzony !"));
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    refreshGrid();
}

void TFMenu::postDocument()
{
    store::Table *ddkn = dm_->Tddkn;
    if (ddkn->recordCount() == 0)
        return;
    if (ddkn->text(QStringLiteral("Zatwierdzony")) == kPosted) {
        widgets::showMessage(QStringLiteral("Dokument zatwierdzony !"));
        return;
    }
    if (widgets::ask(s("Zatwierdzić dokument ?")) != Answer::Yes)
        return;
    try {
        // As with deletion, `post()` reads the record again, so a document posted elsewhere after
        // the grid's check is only reported.
        if (documents_->post(*ddkn) == Documents::Outcome::AlreadyPosted)
            widgets::showMessage(QStringLiteral("Dokument zatwierdzony !"));
    } catch (const std::exception &e) {
        // Refused, e.g. another desk changed the document meanwhile.
        widgets::showError(e);
    }
    refreshGrid();
}

void TFMenu::postAll()
{
    if (widgets::ask(s("Zaksięgować wszystkie dowody ?")) != Answer::Yes
        || widgets::ask(s("Jesteś pewien ?")) != Answer::Yes)
        return;
    try {
        // The count returned is not used; the success message is the same for any number.
        documents_->postAll();
    } catch (const std::exception &e) {
        // Nothing was posted: the book is as it was.
        widgets::showError(e);
        refreshGrid();
        return;
    }
    refreshGrid();
    widgets::showMessage(s("Zakończono pomyślnie"));
}

void TFMenu::reverseDocument()
{
    store::Table *ddkn = dm_->Tddkn;
    if (ddkn->recordCount() == 0)
        return;
    // Only NotPosted and AlreadyReversed are told; Done and any other outcome show nothing.
    auto tell = [](Documents::Outcome o) {
        if (o == Documents::Outcome::NotPosted)
            widgets::showMessage(s("Dokument nie jest zatwierdzony."));
        else if (o == Documents::Outcome::AlreadyReversed)
            widgets::showMessage(s("Dokument jest już wystornowany."));
    };
    // These are quick checks on the view's values; `reverse()` checks the stored state again
    // inside its transaction.
    if (ddkn->text(QStringLiteral("Zatwierdzony")) != kPosted) {
        tell(Documents::Outcome::NotPosted);
        return;
    }
    if (ddkn->text(QStringLiteral("Storno")) == QLatin1String(mark::Reversed)) {
        tell(Documents::Outcome::AlreadyReversed);
        return;
    }
    if (widgets::ask(s("Wystornować dokument ?")) != Answer::Yes || widgets::ask(s("Jesteś pewien ?")) != Answer::Yes)
        return;
    try {
        tell(documents_->reverse(*ddkn));
    } catch (const std::exception &e) {
        // Nothing of the reversal stays.
        widgets::showError(e);
    }
    refreshGrid();
}

void TFMenu::enterClosedPeriod()
{
    if (closedPeriod_)
        return;
    closedPeriod_ = true;
    // Each caption must match a toolbar caption exactly, since `toolButton()` returns null for any
    // other.
    for (const char *c : kCurrentYearButtons)
        toolButton(s(c))->setEnabled(false);
    // From here on `shown()` returns `Tddknzo`, so sort choices and refreshes act on the closed
    // years.
    showTable(grid_, navigator_, dm_->Tddknzo);
    mode_->setText(QStringLiteral("Zamknięte okresy"));
    mode_->setStyleSheet(QStringLiteral("color: red;"));
}

void TFMenu::leaveClosedPeriod()
{
    if (!closedPeriod_)
        return;
    closedPeriod_ = false;
    for (const char *c : kCurrentYearButtons)
        toolButton(s(c))->setEnabled(true);
    showTable(grid_, navigator_, dm_->Tddkn);
    mode_->setText(s("Bieżący rok"));
    mode_->setStyleSheet(QStringLiteral("color: green;"));
    refreshGrid();
}

void TFMenu::checkCodes()
{
    try {
        // `checkCodes()` reports its own result to the user; errors are only logged here and the
        // grid is refreshed anyway.
        documents_->checkCodes(*dm_->Tddkn);
    } catch (const std::exception &e) {
        prompt::swallowed("TFMenu::checkCodes", e);
    }
    refreshGrid();
}

void TFMenu::repairCounter()
{
    if (widgets::ask(s("Polecenie sprawdzi i poprawi nume kolejny rekordu. Kontynuować?")) != Answer::Yes)
        return;
    try {
        documents_->repairCounter();
        // `Tdparam` is refreshed so the view shows the counter `repairCounter()` wrote.
        dm_->Tdparam->refresh();
    } catch (const std::exception &e) {
        widgets::showError(e);
        return;
    }
    widgets::showMessage(s("Zakończono kontrolę"));
}

// Works like BookCommands::pick, except there is no "Dsymbol" branch, so symbol columns give false
// here.
bool TFMenu::pickCode(const QString &column, QVariant *value)
{
    if (column == QLatin1String("Kkontrahent")) {
        if (bek_->choose(QStringLiteral("Wybierz kontrahenta"), 1) != QDialog::Accepted
            || dm_->Tek->recordCount() == 0)
            return false;
        *value = dm_->Tek->value(QStringLiteral("Numer"));
        return true;
    }
    TFEwidencja *window = nullptr;
    if (column == QLatin1String("Kwn") || column == QLatin1String("Kma"))
        window = dictionaries_.accounts;
    else if (column == QLatin1String("Ktyp"))
        window = dictionaries_.types;
    else if (column == QLatin1String("Kparagraf"))
        window = dictionaries_.paragraphs;
    else if (column == QLatin1String("Kmiejscowosc"))
        window = dictionaries_.places;
    else if (column == QLatin1String("Koddzial"))
        window = dictionaries_.branches;
    else if (column == QLatin1String("Kplacowka"))
        window = dictionaries_.outposts;
    if (!window || widgets::execDialog(window) != QDialog::Accepted || window->table()->recordCount() == 0)
        return false;
    *value = window->table()->value(QStringLiteral("Numer"));
    return true;
}

void TFMenu::options()
{
    store::Table *param = dm_->Tparam, *dparam = dm_->Tdparam;
    try {
        // Both parameter tables are put into edit mode on their first records; if either fails,
        // any edit already open is cancelled.
        param->first();
        param->edit();
        dparam->first();
        dparam->edit();
    } catch (const std::exception &e) {
        for (store::Table *t : {param, dparam})
            if (t->state() != store::State::Browse)
                t->cancel();
        widgets::showError(e);
        return;
    }
    while (widgets::execDialog(options_) == QDialog::Accepted) {
        try {
            // Both pending edits are posted together and committed only after both succeed. A
            // store refusal leaves the edits open and shows the window again.
            store::Transaction tx(dm_->DBdochody());
            for (store::Table *t : {param, dparam})
                if (t->state() != store::State::Browse)
                    t->post();
            tx.commit();
            return;
        } catch (const store::Error &e) {
            // Refused: told, and the window comes back with what was typed.
            widgets::showError(e.message());
        }
    }
    // Only a rejected window reaches this point; the edits of both tables are dropped.
    for (store::Table *t : {param, dparam})
        if (t->state() != store::State::Browse)
            t->cancel();
}

void TFMenu::changePassword()
{
    QString checkAuth;
    try {
        dm_->Tdparam->first();
        checkAuth = dm_->Tdparam->text(QStringLiteral("CheckAuth"));
        // `Tuser` is opened only now, since the data module leaves it closed; a failure here is
        // only logged and the password window does not open.
        dm_->Tuser->open();
    } catch (const std::exception &e) {
        prompt::swallowed("TFMenu::changePassword", e);
        return;
    }
    common::changePassword(*chpass_, checkAuth, *dm_->Tuser, login_->login());
}

// ---------------------------------------------------------------- start and end

void TFMenu::onActivate()
{
    // Before `attach()` there is nothing to check, so activation is ignored.
    if (!dm_)
        return;
    common::ActivationSteps steps;
    steps.versionAccepted = [this] { return common::dataVersionAccepted(*dm_->Tver); };
    steps.about = about_;
    steps.logIn = [this] { return common::logIn(*login_, *dm_->Tuser); };
    steps.afterLogIn = [this] {
        dm_->Tparam->first();
        dm_->Tdparam->first();
        // When the book's year differs from today's year, the year window offers to close the year
        // or delete the data through the hooks BookCommands filled.
        const int bookYear = int(dm_->Tdparam->integer(QStringLiteral("Rok")));
        const int calendarYear = today().year();
        if (bookYear != calendarYear) {
            yearCheck_->setYears(bookYear, calendarYear);
            widgets::execDialog(yearCheck_);
        }
        // Shown after the year window, so the panel gives the year as it now stands in "dparam".
        showYear();
    };
    // Input is enabled only when every activation step passed; otherwise the window stays locked.
    if (common::activateMainWindow(start_, steps, this))
        setInputEnabled(true);
}

} // namespace bookkeeping
