/*
 * Lets the user print titles for all tax offices or for one chosen office, publishing the choice
 * through dm_->onlyChosenTaxOffice and dm_->chosenTaxOffice. The combo is bound to field Id1 of
 * the scratch table Ttemp1 and looks up Teus, so each showing first makes sure Ttemp1 has a
 * record. OK copies the combo's value out of Ttemp1 and refreshes Ttytn when the published values
 * change. A rejected dialog cancels the pending edit.
 */
#include "dunning/registers/tax_office_choice.h"

#include "dunning/frame/data_module.h"

#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


TFfind_us::TFfind_us(TDM *dm, QWidget *parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TFfind_us"));
    setWindowTitle(QStringLiteral("Według U.S."));
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Urząd Skarbowy"), this));
    ensureScratchRecord();
    office_ = new widgets::DBLookupCombo(this);
    office_->setObjectName(QStringLiteral("Id1"));
    office_->bind(dm_->Ttemp1, QStringLiteral("Id1"));
    // The list shows Nazwa and Adres of each office and stores its Id_eus into Id1.
    office_->setLookup(dm_->Teus, QStringLiteral("Id_eus"), {QStringLiteral("Nazwa"), QStringLiteral("Adres")}, 10);
    office_->setListColumns({200, 228}, 1, 430);
    office_->setMinimumWidth(330);
    col->addWidget(office_);

    auto *scope = new QGroupBox(QStringLiteral("Zakres"), this);
    auto *scopeCol = new QVBoxLayout(scope);
    all_ = new QRadioButton(QStringLiteral("Drukuj wszystkie"), scope);
    only_ = new QRadioButton(QStringLiteral("Tylko wybrany Urząd Skarbowy"), scope);
    all_->setChecked(true);
    scopeCol->addWidget(all_);
    scopeCol->addWidget(only_);
    col->addWidget(scope);

    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (okClicked())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // An office already stored in Ttemp1 becomes the starting choice. If it cannot be read, the
    // member keeps its initial value.
    try {
        if (dm_->Ttemp1->recordCount() > 0)
            chosenOffice_ = dm_->Ttemp1->integer(QStringLiteral("Id1"));
    } catch (const std::exception &e) {
        prompt::swallowed("TFfind_us::TFfind_us", e);
    }
    // The values are published at once, so they are set before the dialog is ever accepted.
    dm_->onlyChosenTaxOffice = onlyChosen_;
    dm_->chosenTaxOffice = chosenOffice_;
}

void TFfind_us::ensureScratchRecord()
{
    // The choice needs a record to be kept in; an empty "temp1" gets one.
    try {
        store::Table *t = dm_->Ttemp1;
        if (t->isOpen() && t->state() == store::State::Browse && t->recordCount() == 0) {
            // The record is appended and posted right away, leaving the table browsing with one
            // record. On failure, any half-made append is cancelled.
            t->append();
            t->post();
        }
    } catch (const std::exception &) {
        if (dm_->Ttemp1->state() != store::State::Browse)
            dm_->Ttemp1->cancel();
    }
}

void TFfind_us::showEvent(QShowEvent *e)
{
    ensureScratchRecord();
    // Offices may have been added or renamed since the last showing.
    try {
        dm_->Teus->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFfind_us::showEvent", e);
    }
    // The combo reloads its list after the refresh so the new names appear.
    office_->reloadList();
    QDialog::showEvent(e);
}

bool TFfind_us::okClicked()
{
    if (only_->isChecked() && office_->currentIndex() < 0) {
        widgets::showMessage(QStringLiteral("Wybierz Urząd Skarbowy."));
        office_->setFocus();
        return false;
    }
    // onlyChosen_ is taken before the office is read, so a failed post still changes the scope
    // while the office stays.
    onlyChosen_ = only_->isChecked();
    try {
        store::Table *t = dm_->Ttemp1;
        const qint64 office = t->integer(QStringLiteral("Id1"));
        if (t->state() != store::State::Browse)
            t->post();
        chosenOffice_ = office;
    } catch (const std::exception &) {
        // The previous office stays in force.
        if (dm_->Ttemp1->state() != store::State::Browse)
            dm_->Ttemp1->cancel();
    }
    // Only a change in either value refreshes Ttytn, and only when it is open and browsing.
    const bool changed = dm_->onlyChosenTaxOffice != onlyChosen_ || dm_->chosenTaxOffice != chosenOffice_;
    dm_->onlyChosenTaxOffice = onlyChosen_;
    dm_->chosenTaxOffice = chosenOffice_;
    try {
        if (changed && dm_->Ttytn->isOpen() && dm_->Ttytn->state() == store::State::Browse)
            dm_->Ttytn->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFfind_us::okClicked", e);
    }
    return true;
}

void TFfind_us::done(int result)
{
    if (result != QDialog::Accepted) {
        // "Anuluj" leaves the choice in force, and the next showing shows it.
        if (dm_->Ttemp1->state() != store::State::Browse)
            dm_->Ttemp1->cancel();
        (onlyChosen_ ? only_ : all_)->setChecked(true);
    }
    QDialog::done(result);
}

} // namespace dunning
