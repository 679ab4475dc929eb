/*
 * Builds the register of unsettled entries over DM->Tsfkrn, together with its editor, search and
 * details dialogs and the function that adds an entry. The register grid, the navigator and the
 * bound contractor number all follow the table's current record. followEntry looks that record's
 * contractor up in DM->Tek to fill the read-only name field. Adding and changing both put Tsfkrn
 * into an edit state and then run TFEsfkrn, which posts or cancels the record itself; the callers
 * then cancel any state still left open. Search and details move the current records of Tsfkrn and
 * Tek before anything is shown.
 */
#include "dunning/registers/unsettled_entries.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/frame/option_windows.h"

#include "common/windows/contractors.h"
#include "common/tables.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/grid_export.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


namespace {

// Display mask for money, used by the grid columns and amount edits in this file; it always shows
// two decimals.
const QString kMoney = QStringLiteral("###,###,##0.00");

} // namespace

// ---------------------------------------------------------------- register

TFBsfkrn::TFBsfkrn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFBsfkrn"));
    setWindowTitle(QStringLiteral("Zapisy nie rozliczone"));
    auto *col = new QVBoxLayout(this);

    grid_ = new widgets::DBGrid(this);
    grid_->setTable(DM->Tsfkrn);
    // Each entry gives a field and a caption, and where present a width and this file's money mask
    // (0 where only the mask is wanted).
    grid_->setColumns({{QStringLiteral("SYMDOW"), QStringLiteral("Symbol")},
                       {QStringLiteral("NUMDOW"), QStringLiteral("Numer")},
                       {QStringLiteral("DATDOK"), QStringLiteral("Data dokumentu")},
                       {QStringLiteral("IDENT_"), QStringLiteral("Id."), 150},
                       {QStringLiteral("DATDOW"), QStringLiteral("Data")},
                       {QStringLiteral("DATPLA"), QStringLiteral("Data płatności")},
                       {QStringLiteral("KWOTAW"), QStringLiteral("Kwota"), 0, kMoney},
                       {QStringLiteral("TRESC_"), QStringLiteral("Treść"), 150},
                       {QStringLiteral("ID_KOP"), QStringLiteral("ID kontrahenta")}});
    col->addWidget(grid_, 3);
    auto *nav = new widgets::DBNavigator(this);
    nav->setTable(DM->Tsfkrn);
    nav->setVisibleButtons({widgets::DBNavigator::First, widgets::DBNavigator::Prior, widgets::DBNavigator::Next,
                            widgets::DBNavigator::Last, widgets::DBNavigator::Refresh});
    col->addWidget(nav);

    auto *who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Konrtahent"), this));
    // kop_ stays null; the contractor number is shown through the bound edit below.
    kop_ = nullptr;
    who->addWidget(widgets::boundEdit(DM->Tsfkrn, "ID_KOP", this, 8, true));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("contractorName"));
    name_->setReadOnly(true);
    who->addWidget(name_, 1);
    col->addLayout(who);

    auto *linked = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Upomnienia"), this));
    upn_ = new widgets::DBGrid(this);
    upn_->setTable(DM->Tupn1);
    upn_->setColumns({{QStringLiteral("Numer"), QStringLiteral("Numer")},
                      {QStringLiteral("Data"), QStringLiteral("Data")},
                      {QStringLiteral("Kwota"), QStringLiteral("Kwota"), 0, kMoney},
                      {QStringLiteral("Koszty"), QStringLiteral("Koszty"), 0, kMoney},
                      {QStringLiteral("Odsetki"), QStringLiteral("Odsetki"), 0, kMoney},
                      {QStringLiteral("Razem"), QStringLiteral("Razem"), 0, kMoney},
                      {QStringLiteral("Opis"), QStringLiteral("Opis"), 160}});
    left->addWidget(upn_);
    linked->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Tytuły wykonawcze"), this));
    tyt_ = new widgets::DBGrid(this);
    tyt_->setTable(DM->Ttytn2);
    tyt_->setColumns({{QStringLiteral("05_numer"), QStringLiteral("Numer tyt.")},
                      {QStringLiteral("05_numerS"), QStringLiteral("Numer druk")},
                      {QStringLiteral("06_data"), QStringLiteral("Data")}});
    right->addWidget(tyt_);
    linked->addLayout(right, 2);
    col->addLayout(linked, 2);

    auto *sort = new QGroupBox(QStringLiteral("Sortowanie"), this);
    auto *sg = new QGridLayout(sort);
    // The button ids 0..5 are the item numbers that setSortOrder maps to index names.
    sort_ = new QButtonGroup(sort);
    const char *items[] = {"Wg symbolu dow.",   "Wg numeru",         "Wg indentyfikatora",
                           "Wg daty dokumentu", "Wg daty płatności", "Wg kontrahenta"};
    for (int i = 0; i < 6; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(items[i]), sort);
        sort_->addButton(r, i);
        // Laid out in two rows of three: item 4 ("Wg daty płatności") goes to row 4/3 = 1, column
        // 4%3 = 1.
        sg->addWidget(r, i / 3, i % 3);
    }
    // Shown as chosen, though the view keeps the table's order until a click.
    sort_->button(0)->setChecked(true);
    widgets::onChosen(sort_, this, [this](int id) { setSortOrder(id); });
    col->addWidget(sort);

    auto *buttons = new QHBoxLayout;
    // "Dodaj" runs the free function, which works on DM and the windows, not on this dialog.
    connect(widgets::addButton(QStringLiteral("Dodaj"), this, buttons), &QPushButton::clicked, this, [] { addUnsettledEntry(); });
    connect(widgets::addButton(QStringLiteral("Zmień"), this, buttons), &QPushButton::clicked, this, &TFBsfkrn::change);
    connect(widgets::addButton(QStringLiteral("Usuń"), this, buttons), &QPushButton::clicked, this, &TFBsfkrn::remove);
    connect(widgets::addButton(QStringLiteral("Szukaj"), this, buttons), &QPushButton::clicked, this, &TFBsfkrn::search);
    connect(widgets::addButton(QStringLiteral("Szczegóły"), this, buttons), &QPushButton::clicked, this, &TFBsfkrn::details);
    ewidencja_ = widgets::addButton(QStringLiteral("Ewidencja"), this, buttons);
    zestawienie_ = widgets::addButton(QStringLiteral("Zestawienie"), this, buttons);
    widgets::addExportButton(grid_, QStringLiteral("Zapisy nie rozliczone"), this, buttons);
    // printList and printSummary may be empty, so every call is guarded; showEvent also disables
    // the buttons while they are empty.
    connect(ewidencja_, &QPushButton::clicked, this, [this] {
        if (printList)
            printList();
    });
    connect(zestawienie_, &QPushButton::clicked, this, [this] {
        if (printSummary)
            printSummary();
    });
    connect(widgets::addButton(QStringLiteral("Pomoc"), this, buttons), &QPushButton::clicked, this, &TFBsfkrn::help);
    buttons->addStretch();
    auto *ok = widgets::addButton(QStringLiteral("OK"), this, buttons);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    col->addLayout(buttons);

    // Both signals are followed, so the contractor name keeps up with moves through the grid and
    // with edits posted to the current record.
    connect(DM->Tsfkrn, &store::Table::currentChanged, this, &TFBsfkrn::followEntry);
    connect(DM->Tsfkrn, &store::Table::dataChanged, this, &TFBsfkrn::followEntry);
    resize(980, 640);
}

// The enabled state is worked out again on each show, so printouts assigned after construction
// take effect the next time the register opens.
void TFBsfkrn::showEvent(QShowEvent *e)
{
    // Printouts not built yet stay visible but cannot be chosen.
    ewidencja_->setEnabled(bool(printList));
    zestawienie_->setEnabled(bool(printSummary));
    activate();
    QDialog::showEvent(e);
}

// The base handler runs first; the register then refreshes each time its window becomes active
// again, for example after another window has been used.
void TFBsfkrn::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
}

// Errors here are passed to prompt::swallowed and never shown, so an activation can fail quietly
// and leave the older data on screen.
void TFBsfkrn::activate()
{
    try {
        // Every entry's contractor must be findable, whatever the register showed.
        if (windows().FBek && windows().FBek->filterBox())
            windows().FBek->filterBox()->setChecked(false);
        // Tek's filter is dropped and the table is moved to its first record; without this,
        // followEntry and details could not find contractors hidden by the filter.
        if (DM->Tek->isFiltered()) {
            DM->Tek->setFiltered(false);
            DM->Tek->first();
        }
        // Only tables in Browse state are refreshed, so a record that is being edited or added is
        // left alone.
        for (store::Table *t : {DM->Tsfkrn, DM->Tupn1, DM->Ttytn2})
            if (t->isOpen() && t->state() == store::State::Browse)
                t->refresh();
        followEntry();
    } catch (const std::exception &e) {
        prompt::swallowed("TFBsfkrn::activate", e);
    }
}

// Locating the contractor moves Tek's current record, and the details dialog binds to that record.
// On an empty table, an unknown ID_KOP or any exception the name is cleared.
void TFBsfkrn::followEntry()
{
    try {
        store::Table *s = DM->Tsfkrn;
        // Nothing changes while the entry is being edited or added.
        if (s->state() != store::State::Browse)
            return;
        if (!s->isEmpty() && DM->Tek->locate(QStringLiteral("Numer"), s->value(QStringLiteral("ID_KOP"))))
            name_->setText(DM->Tek->text(QStringLiteral("Nazwa")));
        else
            name_->clear();
        // Moves the cursor to the start so that a long name shows its beginning.
        name_->setCursorPosition(0);
    } catch (const std::exception &) {
        name_->clear();
    }
}

// Maps a button id to an index name: item 3 ("Wg daty dokumentu") selects "DATDOK1". Ids outside
// 0..5 are ignored.
void TFBsfkrn::setSortOrder(int item)
{
    static const char *const indexes[] = {"SYMDOW1", "NUMDOW1", "IDENT_1", "DATDOK1", "DATPLA1", "ID_KOP1"};
    if (item < 0 || item > 5)
        return;
    try {
        // The clerk's entry stays current in the new order; the grid shows the
        // rows around it. Frozen, so that the grid does not ask for rows of the
        // old place first.
        DM->Tsfkrn->disableControls();
        DM->Tsfkrn->setIndexName(QString::fromLatin1(indexes[item]));
        DM->Tsfkrn->enableControls();
    } catch (const std::exception &e) {
        // Controls are re-enabled only if they are still disabled, so a failing setIndexName never
        // leaves the grids frozen; the error is then shown.
        if (DM->Tsfkrn->controlsDisabled())
            DM->Tsfkrn->enableControls();
        widgets::showError(e);
    }
}

// Does nothing on an empty table. If edit() or the editor throws, any pending edit is cancelled
// and nothing is shown to the clerk.
void TFBsfkrn::change()
{
    store::Table *s = DM->Tsfkrn;
    try {
        if (s->recordCount() == 0)
            return;
        // The editor has no record of its own; it edits whichever Tsfkrn record this call puts
        // into edit state.
        s->edit();
        widgets::execDialog(windows().FEsfkrn.get());
    } catch (const std::exception &) {
        if (s->isOpen() && s->state() != store::State::Browse)
            s->cancel();
    }
}

// Deletes the current entry only when the answer is Yes. Failures are swallowed without a message.
void TFBsfkrn::remove()
{
    try {
        if (DM->Tsfkrn->recordCount() == 0)
            return;
        if (widgets::ask(QStringLiteral("Usunąć zapis ?")) == widgets::Answer::Yes)
            DM->Tsfkrn->remove();
    } catch (const std::exception &e) {
        prompt::swallowed("TFBsfkrn::remove", e);
    }
}

void TFBsfkrn::search()
{
    // The search dialog moves Tsfkrn's current record to the match it finds; the grid then
    // follows.
    widgets::execDialog(windows().Ffind_sfkrn.get());
}

// The contractor is located in Tek first because the "Kontrahent" group of TFIsfkrn is bound to
// Tek's current record. When no contractor matches, no dialog is shown.
void TFBsfkrn::details()
{
    try {
        if (DM->Tsfkrn->recordCount() == 0)
            return;
        if (DM->Tek->locate(QStringLiteral("Numer"), DM->Tsfkrn->value(QStringLiteral("ID_KOP"))))
            widgets::execDialog(windows().FIsfkrn.get());
    } catch (const std::exception &e) {
        prompt::swallowed("TFBsfkrn::details", e);
    }
}

void TFBsfkrn::help()
{
    // The help window is optional; without it the button does nothing.
    if (windows().FHopis_sfkrn)
        widgets::execDialog(windows().FHopis_sfkrn.get());
}

// ---------------------------------------------------------------- add

void addUnsettledEntry()
{
    // The second argument of choose is passed as 1. Once the choice is accepted, Tek's current
    // record is the chosen contractor, and ID_KOP is copied from it below.
    if (!windows().FBek || windows().FBek->choose(QStringLiteral("Wybierz kontrahenta rozliczenia"), 1) != QDialog::Accepted)
        return;
    store::Table *s = DM->Tsfkrn;
    try {
        // The number first: an entry without one is never offered for editing.
        const qint64 id = DM->DSP().drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn"));
        s->append();
        s->setInteger(QStringLiteral("Id_FKRN"), id);
        s->setValue(QStringLiteral("ID_KOP"), DM->Tek->value(QStringLiteral("Numer")));
        // Defaults for a new entry: it is a receivable, and the debit account is entered by hand.
        s->setInteger(QStringLiteral("NALZAP"), common::kEntryReceivable);
        s->setInteger(QStringLiteral("KWNDAT_1"), common::kDebitAccountByHand);
        widgets::execDialog(windows().FEsfkrn.get());
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    // Runs after the editor and after any error. An append that the editor did not post or cancel,
    // or that failed partway, is dropped here.
    if (s->isOpen() && s->state() != store::State::Browse)
        s->cancel();
}

// ---------------------------------------------------------------- editor

TFEsfkrn::TFEsfkrn(QWidget *parent) : QDialog(parent)
{
    // Every field is bound to Tsfkrn's current record. The record must already be in edit or
    // insert state when the dialog is shown.
    setObjectName(QStringLiteral("TFEsfkrn"));
    setWindowTitle(QStringLiteral("Edycja  - zapis nie rozliczony"));
    store::Table *s = DM->Tsfkrn;
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Symbol dowodu"), widgets::boundEdit(s, "SYMDOW", this, 4));
    form->addRow(QStringLiteral("Data dowodu"), widgets::boundDate(s, "DATDOW", this));
    form->addRow(QStringLiteral("Numer dokumentu"), widgets::boundEdit(s, "NUMDOW", this, 10));
    amount_ = widgets::boundEdit(s, "KWOTAW", this, 12);
    amount_->setDisplayMask(kMoney);
    amount_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Kwota"), amount_);
    form->addRow(QStringLiteral("Tytułem"), widgets::boundEdit(s, "TRESC_", this, 20));
    form->addRow(QStringLiteral("Data płatności"), widgets::boundDate(s, "DATPLA", this));
    form->addRow(QStringLiteral("Identyfikator"), widgets::boundEdit(s, "IDENT_", this, 30));
    form->addRow(QStringLiteral("Data dokumentu"), widgets::boundDate(s, "DATDOK", this));
    form->addRow(QStringLiteral("Konrtahent"), widgets::boundEdit(s, "ID_KOP", this, 8, true));
    col->addLayout(form);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFEsfkrn::okClicked);
    connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &TFEsfkrn::cancelClicked);
    col->addWidget(box);
}

// Inputs that widgets::typedInputsOk rejects stop the save first. Each failed check returns with
// the record still in edit state, so the clerk can correct it. A failing post is shown, and the
// dialog stays open.
void TFEsfkrn::okClicked()
{
    store::Table *s = DM->Tsfkrn;
    if (!widgets::typedInputsOk(this))
        return;
    try {
        if (s->isEmpty(QStringLiteral("NUMDOW"))) {
            widgets::showMessage(QStringLiteral("Brak numeru."));
            return;
        }
        if (s->text(QStringLiteral("IDENT_")).trimmed().isEmpty()) {
            widgets::showMessage(QStringLiteral("Brak identyfikatora."));
            return;
        }
        // Only zero is rejected: an amount of 0.00 stops here, while -12.50 passes.
        if (s->number(QStringLiteral("KWOTAW")) == 0.0) {
            widgets::showMessage(QStringLiteral("Brak kwoty."));
            return;
        }
        if (s->text(QStringLiteral("TRESC_")).trimmed().isEmpty()) {
            widgets::showMessage(QStringLiteral("Brak tytułu należności."));
            return;
        }
        s->post();
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

// Answering No keeps the dialog and the pending edit. Yes cancels the record, which drops a new
// entry or undoes changes, and closes the dialog as Rejected.
void TFEsfkrn::cancelClicked()
{
    if (widgets::ask(QStringLiteral("Anulować zmiany ?")) != widgets::Answer::Yes)
        return;
    DM->Tsfkrn->cancel();
    done(QDialog::Rejected);
}

// With nothing pending (Browse state), the dialog closes without asking.
void TFEsfkrn::reject()
{
    // Escape and closing by the frame ask like "Anuluj": a new entry is never
    // left half saved.
    if (DM->Tsfkrn->state() == store::State::Browse) {
        QDialog::reject();
        return;
    }
    cancelClicked();
}

// ---------------------------------------------------------------- search

TFfind_sfkrn::TFfind_sfkrn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFfind_sfkrn"));
    setWindowTitle(QStringLiteral("Szukaj"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    ident_ = new QLineEdit(this);
    ident_->setObjectName(QStringLiteral("Identyfikator"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Nazwa kontrahenta"));
    form->addRow(QStringLiteral("Identyfikator"), ident_);
    form->addRow(QStringLiteral("Nazwa kontrahenta"), name_);
    col->addLayout(form);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFfind_sfkrn::okClicked);
    connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);
    col->addWidget(box);
    setMinimumWidth(360);
}

// The identifier wins: the name is searched only when the identifier field is empty. Both lookups
// use partial matching. When both fields are empty, nothing is searched and "Nie znaleziono
// rekordu." is shown.
void TFfind_sfkrn::okClicked()
{
    store::Table *s = DM->Tsfkrn;
    store::LocateOptions prefix;
    prefix.partial = true;
    bool found = false;
    // Controls are frozen while the record moves and re-enabled on each exit path, including the
    // exception path, which closes the dialog silently.
    s->disableControls();
    try {
        if (!ident_->text().isEmpty()) {
            found = s->locate(QStringLiteral("IDENT_"), ident_->text(), prefix);
        } else if (!name_->text().isEmpty()) {
            // A name matches a contractor in Tek; then the first entry with that contractor's
            // number is located exactly. If no contractor matches, found stays false.
            if (DM->Tek->locate(QStringLiteral("Nazwa"), name_->text(), prefix))
                found = s->locate(QStringLiteral("ID_KOP"), DM->Tek->value(QStringLiteral("Numer")));
        }
    } catch (const std::exception &) {
        s->enableControls();
        reject();
        return;
    }
    s->enableControls();
    if (!found) {
        widgets::showMessage(QStringLiteral("Nie znaleziono rekordu."));
        return;
    }
    accept();
}

// ---------------------------------------------------------------- details

TFIsfkrn::TFIsfkrn(QWidget *parent) : QDialog(parent)
{
    // A read-only view of the current records of Tek and Tsfkrn; details() positions Tek before
    // showing it.
    setObjectName(QStringLiteral("TFIsfkrn"));
    setWindowTitle(QStringLiteral("Zapis nie rozliczony -szczegóły"));
    auto *col = new QVBoxLayout(this);
    auto *who = new QGroupBox(QStringLiteral("Kontrahent"), this);
    auto *wf = new QFormLayout(who);
    for (const char *f : {"Symbol", "Nazwa", "Miasto", "Bank", "Konto", "Adres"})
        wf->addRow(QString::fromUtf8(f), widgets::boundEdit(DM->Tek, f, who, 35, true));
    col->addWidget(who);
    auto *doc = new QGroupBox(QStringLiteral("Dowód"), this);
    auto *df = new QFormLayout(doc);
    df->addRow(QStringLiteral("Identyfikator"), widgets::boundEdit(DM->Tsfkrn, "IDENT_", doc, 30, true));
    df->addRow(QStringLiteral("Symbol"), widgets::boundEdit(DM->Tsfkrn, "SYMDOW", doc, 4, true));
    df->addRow(QStringLiteral("Numer"), widgets::boundEdit(DM->Tsfkrn, "NUMDOW", doc, 10, true));
    col->addWidget(doc);
    auto *dates = new QGroupBox(QStringLiteral("Data dow/płatności"), this);
    auto *tf = new QFormLayout(dates);
    tf->addRow(QStringLiteral("Data dowodu"), widgets::boundDate(DM->Tsfkrn, "DATDOW", dates, true));
    tf->addRow(QStringLiteral("Data płatności"), widgets::boundDate(DM->Tsfkrn, "DATPLA", dates, true));
    auto *amount = widgets::boundEdit(DM->Tsfkrn, "KWOTAW", dates, 12, true);
    amount->setDisplayMask(kMoney);
    tf->addRow(QStringLiteral("Kwota"), amount);
    tf->addRow(QStringLiteral("Tytułem"), widgets::boundEdit(DM->Tsfkrn, "TRESC_", dates, 20, true));
    col->addWidget(dates);
    widgets::addClosingOk(this, col);
}

} // namespace dunning
