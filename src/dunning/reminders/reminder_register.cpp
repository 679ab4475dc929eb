/*
 * Builds the reminder register window and its dialogs over the shared header table DM->Tupn and
 * position table DM->Tupp. These are the header and position grids, the header and position
 * editors, the number search, the details view and the help text, plus two entry points that open
 * the register. Writes go through a Reminders object made on DM->DSP() for each call. The editors
 * only bind widgets to the current record, so callers put the table in edit (or let Reminders
 * append a position) before opening one, and post or cancel afterwards. toBrowse at the end of
 * each editing path keeps a table from staying in edit or insert state after the dialog closes or
 * an error.
 */
#include "dunning/reminders/reminder_register.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/reminders/reminders.h"

#include "common/windows/contractors.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


namespace {

// Display mask for money: thousands grouped, two decimals. The header grid, the position grid and
// the details view all use it.
const QString kMoney = QStringLiteral("###,###,##0.00");
// Shared by the header editor for two cases: a date that is null, and a number that does not parse
// while the field is not blank.
const QString kBadFormat = QStringLiteral("Nie określono daty lub błędny format.");

// Puts two widgets on one row. By default the first keeps its width and the second takes the spare
// space; callers pass 1,1 to share it equally or 0,0 so neither is given extra stretch.
QHBoxLayout *pair(QWidget *a, QWidget *b, int stretchA = 0, int stretchB = 1)
{
    auto *row = new QHBoxLayout;
    row->addWidget(a, stretchA);
    row->addWidget(b, stretchB);
    return row;
}

// Cancels a pending edit or insert. A closed table, or one already browsing, is left alone, so
// this can end any path, including one where the dialog already posted or an exception left the
// record open.
void toBrowse(store::Table *t)
{
    if (t->isOpen() && t->state() != store::State::Browse)
        t->cancel();
}

// A new Reminders on the data module's database for each call; this file keeps none between
// actions.
Reminders reminders() { return Reminders(DM->DSP()); }

} // namespace

// ---------------------------------------------------------------- register

TFBupom::TFBupom(QWidget *parent)
    : RegisterWindow(DM->Tupn,
                     {QStringLiteral("Usunąć rekord ?"), QStringLiteral("Zmniejszyc numer kolejny upomnienia ?"),
                      QStringLiteral("Anulować upomnienie ?"), QStringLiteral("Przywrócić upomnienie ?"),
                      QStringLiteral("Id_upn")},
                     parent)
{
    // The base register window was given the header table, the four confirmation questions
    // (delete, decrease the running number, cancel, restore) and the key field Id_upn.
    setObjectName(QStringLiteral("TFBupom"));
    setWindowTitle(QStringLiteral("Upomnienia"));
    auto *col = new QVBoxLayout(this);

    upn_ = new widgets::DBGrid(this);
    upn_->setObjectName(QStringLiteral("headers"));
    upn_->setTable(DM->Tupn);
    // The two flag fields come first as narrow, centred, one-letter columns R and A.
    widgets::GridColumn settled{QStringLiteral("Rozliczone_S"), QStringLiteral("R"), 24};
    settled.alignment = Qt::AlignCenter;
    settled.titleColour = QColor(0, 128, 0);
    widgets::GridColumn cancelled{QStringLiteral("Anulowane_S"), QStringLiteral("A"), 24};
    cancelled.alignment = Qt::AlignCenter;
    cancelled.bold = true;
    upn_->setColumns({settled,
                      cancelled,
                      {QStringLiteral("Numer"), QStringLiteral("Numer"), 60},
                      {QStringLiteral("Data"), QStringLiteral("Data"), 80},
                      {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 90, kMoney},
                      {QStringLiteral("Koszty"), QStringLiteral("Koszty"), 70, kMoney},
                      {QStringLiteral("Razem"), QStringLiteral("Razem"), 90, kMoney},
                      {QStringLiteral("K_numer"), QStringLiteral("Numer kontr."), 80},
                      {QStringLiteral("K_nazwa"), QStringLiteral("Nazwa kontr."), 200},
                      {QStringLiteral("K_miasto_kod"), QStringLiteral("Kod"), 60},
                      {QStringLiteral("K_miasto"), QStringLiteral("Miasto"), 110},
                      {QStringLiteral("K_adres"), QStringLiteral("Adres"), 150},
                      {QStringLiteral("K_NIP"), QStringLiteral("NIP"), 100},
                      {QStringLiteral("Opis"), QStringLiteral("Opis"), 160},
                      {QStringLiteral("Data_dor"), QStringLiteral("Data doręczenia"), 100}});
    // The colour is chosen by column index in the order of setColumns: 0 (R) dark grey, 1 (A) red,
    // the rest default. Moving or inserting columns before them changes which columns are
    // coloured.
    upn_->tableModel()->setTextColour([](const store::Record &, int column) {
        return column == 0 ? QColor(Qt::darkGray) : column == 1 ? QColor(Qt::red) : QColor();
    });
    col->addWidget(upn_, 3);
    auto *nav = new widgets::DBNavigator(this);
    nav->setTable(DM->Tupn);
    // The same movement-only button list serves both navigators, so records are added, changed and
    // removed only through the command buttons.
    const QList<widgets::DBNavigator::Button> moves = {widgets::DBNavigator::First, widgets::DBNavigator::Prior,
                                                       widgets::DBNavigator::Next, widgets::DBNavigator::Last,
                                                       widgets::DBNavigator::Refresh};
    nav->setVisibleButtons(moves);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(nav);
    navRow->addStretch();
    col->addLayout(navRow);

    auto *headerButtons = new QHBoxLayout;
    addCommandButtons(headerButtons);
    headerButtons->addSpacing(16);
    // Clicking "Odsetki" runs interest(), which calls printInterest itself while the interest
    // columns are switched on.
    auto *odsetki = addHook(QStringLiteral("Odsetki"), printInterest, headerButtons, false);
    connect(odsetki, &QPushButton::clicked, this, &TFBupom::interest);
    addHook(QStringLiteral("Podgląd"), preview, headerButtons);
    addHook(QStringLiteral("Drukuj"), print, headerButtons);
    headerButtons->addStretch();
    col->addLayout(headerButtons);

    auto *middle = new QHBoxLayout;
    // Captions and index names are paired by position, so the two lists must keep the same length
    // and order; "Wg daty upomnienia" selects data1, the index the period reports also use.
    auto *sort = sortGroup({{QStringLiteral("Wg numeru"), QStringLiteral("Wg daty upomnienia"),
                             QStringLiteral("Wg nazwy kontrahenta"), QStringLiteral("Wg miasta kontrahenta"),
                             QStringLiteral("Wg NIP-u kontrahenta")},
                            {QStringLiteral("numer1"), QStringLiteral("data1"), QStringLiteral("k_nazwa1"),
                             QStringLiteral("k_miasto1"), QStringLiteral("k_nip1")},
                            2});
    middle->addWidget(sort);
    auto *printing = new QVBoxLayout;
    // Read through registerWithoutCosts() when the register printout is made, where it selects
    // Kwota instead of Razem.
    withoutCosts_ = new QCheckBox(QStringLiteral("Ewidencja bez kosztów upomnienia"), this);
    withoutCosts_->setObjectName(QStringLiteral("withoutCosts"));
    printing->addWidget(withoutCosts_);
    auto *printButtons = new QHBoxLayout;
    addHook(QStringLiteral("Zakres"), printRange, printButtons);
    addHook(QStringLiteral("Zestawienie"), printStatement, printButtons);
    addHook(QStringLiteral("Ewidencja"), printRegister, printButtons);
    // Exports the header grid's rows under the name "Upomnienia".
    widgets::addExportButton(upn_, QStringLiteral("Upomnienia"), this, printButtons);
    printing->addLayout(printButtons);
    middle->addLayout(printing);
    middle->addStretch();
    col->addLayout(middle);

    col->addWidget(new QLabel(QStringLiteral("Pozycje upomnienia:"), this));
    upp_ = new widgets::DBGrid(this);
    upp_->setObjectName(QStringLiteral("positions"));
    upp_->setTable(DM->Tupp);
    widgets::GridColumn title{QStringLiteral("Tytul_S"), QStringLiteral("T"), 24};
    title.alignment = Qt::AlignCenter;
    title.bold = true;
    upp_->setColumns({title,
                      {QStringLiteral("Faktura"), QStringLiteral("Faktura/dok."), 160},
                      {QStringLiteral("Data_fakt"), QStringLiteral("Data faktury"), 90},
                      {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 90, kMoney},
                      {QStringLiteral("Kwota_od"), QStringLiteral("Kwota do odset."), 100, kMoney},
                      {QStringLiteral("Odsetki_od"), QStringLiteral("Odsetki od"), 90},
                      {QStringLiteral("Tytul_num"), QStringLiteral("Num.tyt."), 70},
                      {QStringLiteral("Tytul_num_S"), QStringLiteral("Num.tyt.druk."), 100},
                      {QStringLiteral("Opis"), QStringLiteral("Opis"), 200}});
    upp_->tableModel()->setTextColour(
        [](const store::Record &, int column) { return column == 0 ? QColor(0, 128, 0) : QColor(); });
    // Positions can be marked several at a time; the tooltip of "Utwórz nowy tytuł" asks the user
    // to mark a position first.
    upp_->setMultiSelect(true);
    col->addWidget(upp_, 2);
    auto *pnav = new widgets::DBNavigator(this);
    pnav->setTable(DM->Tupp);
    pnav->setVisibleButtons(moves);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(pnav);
    bottom->addSpacing(16);
    connect(widgets::addButton(QStringLiteral("Dodaj"), this, bottom), &QPushButton::clicked, this, &TFBupom::addPosition);
    connect(widgets::addButton(QStringLiteral("Usuń"), this, bottom), &QPushButton::clicked, this, &TFBupom::removePosition);
    auto *newTitle = widgets::addButton(QStringLiteral("Utwórz nowy tytuł"), this, bottom);
    newTitle->setToolTip(
        QStringLiteral("Zaznacz pozycję upomnienia (fakturę), żeby utworzyć z niej tytuł wykonawczy."));
    addHook(newTitle, createTitle);
    bottom->addStretch();
    connect(widgets::addButton(QStringLiteral("Pomoc"), this, bottom), &QPushButton::clicked, this, &TFBupom::help);
    auto *ok = widgets::addButton(QStringLiteral("OK"), this, bottom);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // OK only closes the register; header and position changes were already posted by their own
    // editors.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    col->addLayout(bottom);

    // Runs once every button exists; registerReminderPrintouts calls it again after it assigns the
    // print hooks.
    updateButtons();
    resize(1040, 680);
}

// The register printout asks this through windows().FBupom, so the choice holds only while this
// window exists.
bool TFBupom::registerWithoutCosts() const { return withoutCosts_->isChecked(); }

void TFBupom::setRegisterWithoutCosts(bool on) { withoutCosts_->setChecked(on); }

// Opens the contractor chooser, then writes an empty reminder dated today for the contractor under
// the cursor of DM->Tek. It refreshes the headers and moves onto the new record. If Tek is empty
// after the choice, nothing is written.
void TFBupom::addReminder()
{
    if (!windows().FBek || windows().FBek->choose(QStringLiteral("Wybierz kontrahenta upomnienia"), 1) != QDialog::Accepted)
        return;
    try {
        if (DM->Tek->recordCount() == 0)
            return;
        const qint64 id = reminders().writeEmpty(*DM->Tek, QDate::currentDate());
        DM->Tupn->refresh();
        DM->Tupn->locate(QStringLiteral("Id_upn"), id);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// The header editor only binds to the current record, so the table enters edit first; TFEupn posts
// on OK.
void TFBupom::change()
{
    store::Table *t = DM->Tupn;
    try {
        if (t->recordCount() == 0)
            return;
        t->edit();
        widgets::execDialog(windows().FEupn.get());
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    // Whatever way the editor closed, nothing is left half edited.
    toBrowse(t);
}

// The base register's search and details dialogs; the removal, last-number and cancel delegations
// below all go through a fresh Reminders.
QDialog *TFBupom::searchDialog() const { return windows().Ffind_upn.get(); }

QDialog *TFBupom::detailsDialog() const { return windows().FIupn.get(); }

bool TFBupom::isLastDrawn(qint64 id) { return reminders().isLastDrawn(id); }

void TFBupom::removeStored(qint64 id, bool decreaseNumber) { reminders().remove(id, decreaseNumber); }

void TFBupom::storeCancelled(store::Table &t, bool cancelled) { reminders().setCancelled(t, cancelled); }

// Switches the interest columns of the positions on for the length of one printInterest() call.
// Does nothing while that hook is empty.
void TFBupom::interest()
{
    if (!printInterest)
        return;
    // The interest columns of the positions are computed only while this runs.
    struct Mode {
        // The flag must be set before the refresh below so the position rows are loaded with their
        // computed interest.
        Mode() { flags().InterestInfoMode = true; }
        // Runs even when printInterest throws: the flag is cleared and the positions are refreshed
        // back to their plain columns. An error in that refresh is only swallowed, as a destructor
        // must not throw.
        ~Mode()
        {
            flags().InterestInfoMode = false;
            try {
                DM->Tupp->refresh();
            } catch (const std::exception &e) {
                prompt::swallowed("TFBupom::interest", e);
            }
        }
    };
    try {
        Mode mode;
        DM->Tupp->refresh();
        printInterest();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// Adds a position to the reminder under the header cursor. appendPosition starts the new row and
// returns its id; FEupp edits it; only on Accepted does postPosition store it, and the cursor
// returns to it by id. A rejected editor leaves the row to toBrowse, which cancels it.
void TFBupom::addPosition()
{
    store::Table *h = DM->Tupn;
    store::Table *p = DM->Tupp;
    try {
        if (h->recordCount() == 0)
            return;
        // The limit is decided from the current count of positions; the message names four as the
        // maximum.
        if (!Reminders::roomForPosition(p->recordCount())) {
            widgets::showMessage(QStringLiteral("Upomnienie nie może mieć więcej niż 4 pozycje."));
            return;
        }
        const qint64 id = reminders().appendPosition(*p, *h);
        if (widgets::execDialog(windows().FEupp.get()) == QDialog::Accepted) {
            reminders().postPosition(*p, *h);
            p->locate(QStringLiteral("Id_upp"), id);
        }
    } catch (const std::exception &e) {
        // The half-made row is cancelled before the modal error appears; the second toBrowse below
        // then finds the table browsing and does nothing.
        toBrowse(p);
        widgets::showError(e);
    }
    toBrowse(p);
}

// Needs both a header and a position under the cursor. It confirms, removes through Reminders with
// both tables, and refreshes the positions so the grid no longer shows the removed row.
void TFBupom::removePosition()
{
    store::Table *p = DM->Tupp;
    try {
        if (DM->Tupn->recordCount() == 0 || p->recordCount() == 0)
            return;
        if (widgets::ask(QStringLiteral("Usunąć pozycję ?")) != widgets::Answer::Yes)
            return;
        reminders().removePosition(*p, *DM->Tupn);
        p->refresh();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void TFBupom::help()
{
    if (windows().FHupom)
        widgets::execDialog(windows().FHupom.get());
}

// ---------------------------------------------------------------- header editor

TFEupn::TFEupn(QWidget *parent) : QDialog(parent)
{
    // Every field is bound to the current record of DM->Tupn, so the table must already be in edit
    // when this dialog opens (change(), addReminderFromMainWindow).
    setObjectName(QStringLiteral("TFEupn"));
    setWindowTitle(QStringLiteral("Nagłówek upomnienia"));
    store::Table *t = DM->Tupn;
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    numer_ = widgets::boundEdit(t, "Numer", this, 8);
    numer_->setAlignment(Qt::AlignRight);
    data_ = widgets::boundDate(t, "Data", this);
    koszty_ = widgets::amountEdit(t, "Koszty", this);
    auto *top = new QHBoxLayout;
    top->addWidget(numer_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Data"), this));
    top->addWidget(data_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Koszty"), this));
    top->addWidget(koszty_);
    top->addStretch();
    form->addRow(QStringLiteral("Numer"), top);
    form->addRow(QStringLiteral("Numer kontrahenta i  nazwa"),
                 pair(widgets::boundEdit(t, "K_numer", this, 6), widgets::boundEdit(t, "K_nazwa", this, 40)));
    form->addRow(QStringLiteral("Adres (ulica/miasto)"),
                 pair(widgets::boundEdit(t, "K_adres", this, 24), widgets::boundEdit(t, "K_miasto", this, 16), 1, 1));
    form->addRow(QStringLiteral("Adres (nr domu/lokalu)"),
                 pair(widgets::boundEdit(t, "K_nr_domu", this, 5), widgets::boundEdit(t, "K_nr_lokalu", this, 5), 0, 0));
    form->addRow(QStringLiteral("NIP"), widgets::boundEdit(t, "K_NIP", this, 13));
    form->addRow(QStringLiteral("Opis upomnienia"), widgets::boundEdit(t, "Opis", this, 40));
    dataDor_ = widgets::boundDate(t, "Data_dor", this);
    form->addRow(QStringLiteral("Data doręczenia"), dataDor_);
    auto *settled = new widgets::DBCheckBox(QStringLiteral("Rozliczone"), this);
    settled->setObjectName(QStringLiteral("Rozliczone_S"));
    // The check box writes the text "T" or "N" into Rozliczone_S, the same field the R column of
    // the register shows.
    settled->bind(t, QStringLiteral("Rozliczone_S"), QStringLiteral("T"), QStringLiteral("N"));
    form->addRow(QString(), settled);
    col->addLayout(form);
    const auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFEupn::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TFEupn::cancelClicked);
}

// Checks run in order: typed inputs, then the date, then the number. Only after all pass does
// postHeader store the record. Example: "12a" gives kBadFormat, "   " gives "Brak numeru.", " 17 "
// parses after trimming and passes.
void TFEupn::okClicked()
{
    store::Table *t = DM->Tupn;
    if (!widgets::typedInputsOk(this))
        return;
    if (data_->value().isNull()) {
        widgets::showMessage(kBadFormat);
        return;
    }
    bool isNumber = false;
    numer_->text().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        widgets::showMessage(numer_->text().trimmed().isEmpty() ? QStringLiteral("Brak numeru.") : kBadFormat);
        return;
    }
    // When posting throws, the dialog stays open with the record still in edit, so the user can
    // correct it or cancel.
    try {
        reminders().postHeader(*t);
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// Any answer but Yes keeps editing; Yes discards the changes before closing.
void TFEupn::cancelClicked()
{
    if (widgets::ask(QStringLiteral("Anulować zmiany nagłówka dokumentu ?")) != widgets::Answer::Yes)
        return;
    toBrowse(DM->Tupn);
    done(QDialog::Rejected);
}

// Escape or the window's close button: when the table is already browsing there is nothing to lose
// and the dialog closes directly, else the cancel question is asked first.
void TFEupn::reject()
{
    if (DM->Tupn->state() == store::State::Browse) {
        QDialog::reject();
        return;
    }
    cancelClicked();
}

// ---------------------------------------------------------------- position editor

TFEupp::TFEupp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFEupp"));
    setWindowTitle(QStringLiteral("Pozycja upomnienia"));
    // Bound to the current row of DM->Tupp, which addPosition has already appended before this
    // dialog opens.
    store::Table *p = DM->Tupp;
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dataFakt_ = widgets::boundDate(p, "Data_fakt", this);
    form->addRow(QStringLiteral("Data faktury/dok."), dataFakt_);
    kwota_ = widgets::amountEdit(p, "Kwota", this);
    form->addRow(QStringLiteral("Kwota"), kwota_);
    form->addRow(QStringLiteral("Faktura/dok."), widgets::boundEdit(p, "Faktura", this, 30));
    odsetkiOd_ = widgets::boundDate(p, "Odsetki_od", this);
    form->addRow(QStringLiteral("Odsetki od"), odsetkiOd_);
    kwotaOd_ = widgets::amountEdit(p, "Kwota_od", this);
    form->addRow(QStringLiteral("Kwota od której nalicza sie odsetki"), kwotaOd_);
    auto *why = new QLabel(QStringLiteral("Jeżeli dochodzoną nal. sa odsetki od nieuregulowanych\n"
                                          "w terminie zaliczek na podatek"),
                           this);
    form->addRow(QString(), why);
    col->addLayout(form);
    const auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFEupp::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks in order: invoice number not blank, the two amount inputs typed correctly, Kwota not
// zero, then every input. The row is not posted here; addPosition posts it after Accepted. Only
// exactly zero is refused, so a negative amount passes.
void TFEupp::okClicked()
{
    store::Table *p = DM->Tupp;
    try {
        if (p->text(QStringLiteral("Faktura")).trimmed().isEmpty()) {
            widgets::showMessage(QStringLiteral("Brak numeru faktury."));
            return;
        }
        if (!widgets::typedInputsOk({kwota_, kwotaOd_}))
            return;
        // Reads the field after its input was checked, so a blank or zero amount gives "Brak
        // kwoty." while a mistyped one stops at the check above.
        if (p->number(QStringLiteral("Kwota")) == 0.0) {
            widgets::showMessage(QStringLiteral("Brak kwoty."));
            return;
        }
        if (!widgets::typedInputsOk(this))
            return;
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// ---------------------------------------------------------------- search

TFfind_upn::TFfind_upn(QWidget *parent)
    : widgets::NumberSearch(QStringLiteral("TFfind_upn"), DM->Tupn, QStringLiteral("Numer"),
                            QStringLiteral("Numer upomnienia musi być liczbą całkowitą."), parent)
{
}

// ---------------------------------------------------------------- details

TFIupn::TFIupn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFIupn"));
    setWindowTitle(QStringLiteral("Upomnienie - szczegóły"));
    store::Table *t = DM->Tupn;
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Numer"), widgets::boundEdit(t, "Numer", this, 8, true));
    form->addRow(QStringLiteral("Data"), widgets::boundEdit(t, "Data", this, 10, true));
    auto *cost = widgets::boundEdit(t, "Koszty", this, 12, true);
    // Costs are shown through the same money mask and right-aligned, as in the grid.
    cost->setDisplayMask(kMoney);
    cost->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Koszty"), cost);
    form->addRow(QStringLiteral("Numer kontrahenta i  nazwa"),
                 pair(widgets::boundEdit(t, "K_numer", this, 6, true), widgets::boundEdit(t, "K_nazwa", this, 40, true)));
    form->addRow(QStringLiteral("Adres (ulica/miasto)"),
                 pair(widgets::boundEdit(t, "K_adres", this, 24, true), widgets::boundEdit(t, "K_miasto", this, 16, true), 1, 1));
    form->addRow(QStringLiteral("NIP"), widgets::boundEdit(t, "K_NIP", this, 13, true));
    form->addRow(QStringLiteral("Opis upomnienia"), widgets::boundEdit(t, "Opis", this, 40, true));
    form->addRow(QStringLiteral("Data doręczenia"), widgets::boundEdit(t, "Data_dor", this, 10, true));
    col->addLayout(form);
    widgets::addClosingOk(this, col);
}

// ---------------------------------------------------------------- help

const QStringList TFHupom::kLines = {
    QStringLiteral("Dialog UPOMNIENIA pozwala na przeglądanie wystawionych upomnień oraz na wystawianie do nich "
                   "tytułów wykonawczych."),
    QStringLiteral("Przyciski pod lista nagłówków upomnień (DODAJ, ZMIEŃ, USUŃ) umożliwiają zarządzanie "
                   "upomnieniami. UWAGA- można dopisać "),
    QStringLiteral("upomnienie w tym miejscu ręcznie lub wygenerować je automatycznie używając okna tworzenia "
                   "upomnień z nie rozliczonych zapisów."),
    QStringLiteral("Przycisk ANULUJ zaznaczy upomnienie czerwonym krzyżykiem. "),
    QStringLiteral("Każde upomnienie może mieć więcej niż jedna pozycję opisującą fakturę, którego dotyczy "
                   "płatność. Pozycje znajdują się w lewym "),
    QStringLiteral("dolnym podokienku. Do każdej z faktur na tej liście mogą być wystawione tytuły wykonawcze. Ich "
                   "lista znajduje się po prawej stronie "),
    QStringLiteral("okna dialogowego. Aby utworzyć nowy tytuł wykonawczy do pozycji upomnienia, należy zaznaczyć tę "
                   "pozycję i wcisnąć przycisk "),
    QStringLiteral("UTWÓRZ NOWY TYTUŁ."),
};

// The help text is kLines joined with line breaks, so each entry is one displayed line.
TFHupom::TFHupom(QWidget *parent)
    : TFHopis(QStringLiteral("TFHupom"), QStringLiteral("Upomnienia - opis"), kLines.join(QLatin1Char('\n')), parent)
{
    // The lines break where the text says, so the window is as wide as the longest.
    auto *memo = findChild<QPlainTextEdit *>();
    // With wrapping off, the width comes from the widest line plus 90 pixels. The height is the
    // line spacing times the number of lines plus 100. Example: 8 lines at a spacing of 16 give
    // 228.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    int width = 0;
    for (const QString &line : kLines)
        width = qMax(width, memo->fontMetrics().horizontalAdvance(line));
    resize(width + 90, memo->fontMetrics().lineSpacing() * int(kLines.size()) + 100);
}

// ---------------------------------------------------------------- entry points

void showReminderRegister(qint64 idUpn)
{
    // idUpn 0 opens the register where its cursor already is. Any other id refreshes the headers
    // and moves onto that reminder. A failure there is only swallowed, and the window still opens.
    if (!windows().FBupom)
        return;
    if (idUpn != 0) {
        try {
            DM->Tupn->refresh();
            DM->Tupn->locate(QStringLiteral("Id_upn"), idUpn);
        } catch (const std::exception &e) {
            prompt::swallowed("showReminderRegister", e);
        }
    }
    widgets::execDialog(windows().FBupom.get());
}

// Lets the user browse contractors, writes an empty reminder for the chosen one dated today, and
// opens the header editor on it in edit state. Whatever way the editor closed, the register then
// opens on the new reminder, which stays written. When writing failed, id stays 0 and the register
// is not opened.
void addReminderFromMainWindow()
{
    if (!windows().FBek || windows().FBek->browse() != QDialog::Accepted)
        return;
    store::Table *t = DM->Tupn;
    qint64 id = 0;
    try {
        if (DM->Tek->recordCount() == 0)
            return;
        id = reminders().writeEmpty(*DM->Tek, QDate::currentDate());
        t->refresh();
        if (t->locate(QStringLiteral("Id_upn"), id)) {
            t->edit();
            widgets::execDialog(windows().FEupn.get());
        }
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    toBrowse(t);
    if (id != 0)
        showReminderRegister(id);
}

} // namespace dunning
