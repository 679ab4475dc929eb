/*
 * Edits one decision, the current record of `red`, in a dialog whose fields are bound to that
 * table's columns. The contractor comes from `ek` through the chooseContractor callback. It is
 * displayed read-only, either from the register or from the copy the decision keeps. Opening the
 * dialog fills an empty issue date and resets guard_. "OK" runs accept_, which checks the typed
 * inputs, runs rules_.check and posts inside one transaction, while cancelling goes through reject
 * and guard_.
 */
#include "decisions/decisions/decision_editor.h"

#include "decisions/decisions/decisions.h"
#include "platform/store/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/edit_guard.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace decisions {

// red and ek are kept as pointers and rules by reference, so all three must outlive the dialog.
TFEred::TFEred(store::Table *red, store::Table *ek, Decisions &rules, QWidget *parent)
    : QDialog(parent), red_(red), ek_(ek), rules_(rules)
{
    setObjectName(QStringLiteral("TFEred"));
    setWindowTitle(QStringLiteral("Decyzja"));
    auto *col = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    col->addLayout(top);

    auto *data = new QGroupBox(QStringLiteral("Dane"), this);
    auto *form = new QFormLayout(data);
    form->addRow(QStringLiteral("Numer"), widgets::boundEdit(red, QStringLiteral("Numer"), data, 24));
    form->addRow(QStringLiteral("Data wystawienia"), widgets::boundDate(red, QStringLiteral("DataWystawienia"), data));
    form->addRow(QStringLiteral("Data odbioru"), widgets::boundDate(red, QStringLiteral("DataOdbioru"), data));
    auto *termRow = new QHBoxLayout;
    termRow->addWidget(widgets::boundDate(red, QStringLiteral("DataPlatnosci"), data));
    term_ = new QPushButton(QStringLiteral("+28"), data);
    term_->setObjectName(QStringLiteral("term"));
    term_->setToolTip(QStringLiteral("Dodaj 28 dni"));
    term_->setAutoDefault(false);
    termRow->addWidget(term_);
    form->addRow(QStringLiteral("Termin płatności"), termRow);
    form->addRow(QStringLiteral("Numer płatności"), widgets::boundEdit(red, QStringLiteral("NumerPlatnosci"), data, 6));
    form->addRow(QStringLiteral("Kwota"), widgets::amountEdit(red, QStringLiteral("Kwota"), data));
    form->addRow(QStringLiteral("Droga"), widgets::boundEdit(red, QStringLiteral("Droga"), data, 30));
    top->addWidget(data);

    auto *right = new QVBoxLayout;
    top->addLayout(right);
    auto *who = new QGroupBox(QStringLiteral("Kontrahent"), this);
    auto *wf = new QFormLayout(who);
    // The contractor fields are display-only and filled by showContractor; NoFocus keeps them out
    // of the tab order.
    auto ro = [who]() {
        auto *e = new QLineEdit(who);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    ekNumer_ = ro();
    ekSymbol_ = ro();
    ekNazwa_ = ro();
    ekNazwa2_ = ro();
    ekNip_ = ro();
    // The names get room for 32 letters and NIP for 15, measured in each field's own font.
    for (QLineEdit *e : {ekNazwa_, ekNazwa2_})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(32, QLatin1Char('n'))));
    ekNip_->setMinimumWidth(ekNip_->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('n'))));
    wf->addRow(QStringLiteral("Numer"), ekNumer_);
    wf->addRow(QStringLiteral("Identyfikator (symbol)"), ekSymbol_);
    wf->addRow(QStringLiteral("Nazwa"), ekNazwa_);
    wf->addRow(QString(), ekNazwa2_);
    wf->addRow(QStringLiteral("NIP"), ekNip_);
    contractor_ = new QPushButton(QStringLiteral("Zmień"), who);
    contractor_->setObjectName(QStringLiteral("contractor"));
    contractor_->setAutoDefault(false);
    wf->addRow(QString(), contractor_);
    right->addWidget(who);

    // Typ holds "-" for Jednorazowa and "C" for Cykliczna.
    kind_ = new widgets::DBRadioGroup(QStringLiteral("Rodzaj decyzji"), {QStringLiteral("Jednorazowa"), QStringLiteral("Cykliczna")},
                                      {QStringLiteral("-"), QStringLiteral("C")}, 2, this);
    kind_->bind(red, QStringLiteral("Typ"));
    right->addWidget(kind_);

    auto *cyclic = new QGroupBox(QStringLiteral("Decyzja cykliczna"), this);
    auto *cf = new QFormLayout(cyclic);
    cf->addRow(QStringLiteral("Kwota cykliczna"), widgets::amountEdit(red, QStringLiteral("KwotaCykliczna"), cyclic));
    cf->addRow(QStringLiteral("Wartość przedpłaty"), widgets::amountEdit(red, QStringLiteral("Przedplata"), cyclic));
    right->addWidget(cyclic);

    auto *valid = new QGroupBox(QStringLiteral("Ważność"), this);
    auto *vf = new QFormLayout(valid);
    vf->addRow(QStringLiteral("Data ważności"), widgets::boundDate(red, QStringLiteral("DataWaznosci"), valid));
    withoutEnd_ = new widgets::DBCheckBox(QStringLiteral("Bezterminowa"), valid);
    // Bezterminowa is stored as "T" when ticked and "N" when not.
    withoutEnd_->bind(red, QStringLiteral("Bezterminowa"), QStringLiteral("T"), QStringLiteral("N"));
    vf->addRow(QString(), withoutEnd_);
    right->addWidget(valid);

    auto *notes = new QGroupBox(QStringLiteral("Uwagi"), this);
    auto *nl = new QVBoxLayout(notes);
    auto *memo = new widgets::DBMemo(notes);
    memo->setObjectName(QStringLiteral("Uwagi"));
    memo->bind(red, QStringLiteral("Uwagi"));
    memo->setMaximumHeight(70);
    nl->addWidget(memo);
    col->addWidget(notes);

    guard_ = new widgets::EditGuard(this, {red});
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    ok_ = ok;
    connect(ok, &QPushButton::clicked, this, [this] { accept_(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(term_, &QPushButton::clicked, this, &TFEred::addTermDays);
    // The callback may be unset or return false when nothing was chosen. Only a true result copies
    // the current contractor's Id_ek into the decision and refreshes the display.
    connect(contractor_, &QPushButton::clicked, this, [this] {
        if (chooseContractor && chooseContractor()) {
            red_->setValue(QStringLiteral("Id_ek"), ek_->value(QStringLiteral("Id_ek")));
            showContractor();
        }
    });
}

// Both find editors among the dialog's children by object name, so setRestricted depends on the
// bound fields being named after their columns.
widgets::DBEdit *TFEred::field(const QString &name) const { return findChild<widgets::DBEdit *>(name); }
widgets::DBDateEdit *TFEred::dateField(const QString &name) const { return findChild<widgets::DBDateEdit *>(name); }

// Restricted fields are made both read-only and disabled. restricted_ also stops showEvent from
// filling the issue date.
void TFEred::setRestricted(bool restricted)
{
    restricted_ = restricted;
    for (const char *f : {"Numer", "Kwota"}) {
        field(QString::fromLatin1(f))->setReadOnly(restricted);
        field(QString::fromLatin1(f))->setEnabled(!restricted);
    }
    for (const char *f : {"DataWystawienia", "DataOdbioru", "DataPlatnosci"}) {
        dateField(QString::fromLatin1(f))->setReadOnly(restricted);
        dateField(QString::fromLatin1(f))->setEnabled(!restricted);
    }
    kind_->setEnabled(!restricted);
    contractor_->setEnabled(!restricted);
    term_->setEnabled(!restricted);
}

void TFEred::showContractor()
{
    // The decision's own contractor, whoever is current in the register; one
    // that is gone shows as the decision remembers him.
    store::Query ek(red_->database());
    const bool found = Decisions::readContractor(ek, red_->value(QStringLiteral("Id_ek")));
    ekNumer_->setText(found ? ek.text(QStringLiteral("Numer")) : red_->text(QStringLiteral("Ek_Numer")));
    ekSymbol_->setText(found ? ek.text(QStringLiteral("Symbol")) : red_->text(QStringLiteral("Ek_Symbol")));
    ekNazwa_->setText(found ? ek.text(QStringLiteral("Nazwa")) : red_->text(QStringLiteral("Ek_Nazwa")));
    ekNazwa2_->setText(found ? ek.text(QStringLiteral("Nazwa2")) : red_->text(QStringLiteral("Ek_Nazwa2")));
    // NIP is blank when the contractor is gone, since the decision keeps no copy of it.
    ekNip_->setText(found ? ek.text(QStringLiteral("NIP")) : QString());
}

void TFEred::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The issue date becomes today only when it is empty and the dialog is not restricted.
    if (red_->isEmpty(QStringLiteral("DataWystawienia")) && !restricted_)
        red_->setDate(QStringLiteral("DataWystawienia"), today());
    showContractor();
    field(QStringLiteral("Numer"))->setFocus();
    // guard_ is reset last, after the date is filled, so it starts from the record as now shown.
    guard_->reset();
}

// Cancel and the Escape key both reach this override. When mayDiscard returns false, the dialog
// stays open with its edits.
void TFEred::reject()
{
    if (guard_->mayDiscard())
        QDialog::reject();
}

void TFEred::addTermDays()
{
    // What is typed in the receipt date counts, even before leaving it.
    auto *receipt = dateField(QStringLiteral("DataOdbioru"));
    // Stops when the typed receipt date does not pass typedInputsOk.
    if (!widgets::typedInputsOk({receipt}))
        return;
    const QDate term = Decisions::termAfterReceipt(receipt->value());
    // When termAfterReceipt gives an invalid date, the payment date is left unchanged.
    if (term.isValid())
        red_->setDate(QStringLiteral("DataPlatnosci"), term);
}

// Returns true only when the decision was written and the dialog accepted; every other path leaves
// the dialog open with what was typed.
bool TFEred::accept_()
{
    if (!widgets::typedInputsOk(this))
        return false;
    QString message;
    try {
        // The checks and the contractor's data as they are now, with the write.
        store::Transaction tx(red_->database());
        message = rules_.check(*red_, today());
        if (message.isEmpty()) {
            store::Query ek(red_->database());
            // A contractor still in the register has its current data copied into the decision
            // before posting. For one that is gone, the copy already there stays.
            if (Decisions::readContractor(ek, red_->value(QStringLiteral("Id_ek"))))
                Decisions::copyContractor(*red_, ek);
            red_->post();
            // The transaction is committed only after a successful post. When check returns a
            // message, nothing is posted or committed.
            tx.commit();
        }
    } catch (const store::Error &e) {
        // Refused (another program changed the decision meanwhile): told,
        // and what was typed stays in the window.
        widgets::showError(e.message());
        return false;
    }
    // The rule's message is shown only after the transaction has ended, outside the try.
    if (!message.isEmpty()) {
        widgets::showMessage(message);
        return false;
    }
    accept();
    return true;
}

} // namespace decisions
