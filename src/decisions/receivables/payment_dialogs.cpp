/*
 * Three small modal dialogs for receivables: the payment date, the settlement amounts and the
 * dates of a cyclic run. Each one builds its form in the constructor, validates in okClicked, and
 * keeps the accepted values in fields the caller reads after the dialog closes. A refused entry
 * shows a message, puts the focus back on the field at fault and leaves the dialog open.
 * TFrozliczenie hands formatting, the proposed payment and the amount check to Payments.
 */
#include "decisions/receivables/payment_dialogs.h"

#include "decisions/receivables/payments.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace decisions {

namespace {
// Shared by both date dialogs for an empty or unparsable date.
const QString kBadDate = QStringLiteral("Nie określono daty lub błędny format.");
}

TFdata_zaplaty::TFdata_zaplaty(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdata_zaplaty"));
    setWindowTitle(QStringLiteral("Data zapłaty"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edit_ = new widgets::DateField(this);
    edit_->setObjectName(QStringLiteral("DataZaplaty"));
    form->addRow(QStringLiteral("Data zapłaty"), edit_);
    col->addLayout(form);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFdata_zaplaty::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFdata_zaplaty::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The date is reset each time the dialog is shown, not only the first time, and it is selected
    // so that typing replaces it.
    edit_->setDate(QDate::currentDate());
    edit_->lineEdit()->setFocus();
    edit_->lineEdit()->selectAll();
}

void TFdata_zaplaty::okClicked()
{
    // date_ is overwritten before validation, so after a refusal it holds the invalid parse until
    // a later OK succeeds.
    date_ = widgets::parseDate(edit_->text());
    if (!date_.isValid()) {
        widgets::showMessage(kBadDate);
        edit_->lineEdit()->setFocus();
        return;
    }
    accept();
}

TFrozliczenie::TFrozliczenie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrozliczenie"));
    setWindowTitle(QStringLiteral("Rozliczenie"));
    auto *col = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Zapłata"), this);
    auto *form = new QFormLayout(group);
    // Read-only fields are also disabled, so only the paid amount takes focus or input.
    auto edit = [group](const char *name, bool readOnly) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setAlignment(Qt::AlignRight);
        e->setReadOnly(readOnly);
        e->setEnabled(!readOnly);
        return e;
    };
    due_ = edit("due", true);
    prepayment_ = edit("prepayment", true);
    paid_ = edit("paid", false);
    form->addRow(QStringLiteral("Kwota decyzji:"), due_);
    form->addRow(QStringLiteral("Przedpłata:"), prepayment_);
    form->addRow(QStringLiteral("Wpłacono:"), paid_);
    col->addWidget(group);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFrozliczenie::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrozliczenie::setAmounts(text::Currency due, text::Currency prepayment)
{
    // The raw values are kept because the fields hold only formatted text, and okClicked checks
    // against these values.
    dueValue_ = due;
    prepaymentValue_ = prepayment;
    due_->setText(Payments::formatAmount(due));
    prepayment_->setText(Payments::formatAmount(prepayment));
    // The paid field starts with what the prepayment leaves missing: due 100,00 with a prepayment
    // of 30,00 proposes 70,00.
    paid_->setText(Payments::formatAmount(Payments::proposedPaid(due, prepayment)));
    paid_->setFocus();
    paid_->selectAll();
}

void TFrozliczenie::okClicked()
{
    // Parses and checks the typed text in one call. An empty error means accepted, and
    // newPrepayment is then whatever exceeds the amount due.
    const PaidCheck c = Payments::checkPaid(paid_->text(), dueValue_, prepaymentValue_);
    if (!c.error.isEmpty()) {
        widgets::showMessage(c.error);
        paid_->setFocus();
        return;
    }
    newPrepayment_ = c.newPrepayment;
    accept();
}

TFdata_nal::TFdata_nal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFdata_nal"));
    setWindowTitle(QStringLiteral("Data należności"));
    auto *col = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Daty należności cyklicznej"), this);
    auto *form = new QFormLayout(group);
    issuedEdit_ = new widgets::DateField(group);
    issuedEdit_->setObjectName(QStringLiteral("DataNaleznosci"));
    dueEdit_ = new widgets::DateField(group);
    dueEdit_->setObjectName(QStringLiteral("TerminPlatnosci"));
    form->addRow(QStringLiteral("Data należności"), issuedEdit_);
    form->addRow(QStringLiteral("Termin płatności:"), dueEdit_);
    col->addWidget(group);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFdata_nal::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFdata_nal::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A today set by the caller takes precedence over the system clock, for the issue date and for
    // the proposed due date alike.
    const QDate today = today_.isValid() ? today_ : QDate::currentDate();
    issuedEdit_->setDate(today);
    dueEdit_->setDate(proposedDue(today));
    issuedEdit_->lineEdit()->setFocus();
}

void TFdata_nal::okClicked()
{
    issued_ = widgets::parseDate(issuedEdit_->text());
    due_ = widgets::parseDate(dueEdit_->text());
    // Both dates are parsed first, and the first invalid one, issue date before due date, gets the
    // message and the focus.
    for (auto [d, edit] : {std::pair{issued_, issuedEdit_}, std::pair{due_, dueEdit_}}) {
        if (!d.isValid()) {
            widgets::showMessage(kBadDate);
            edit->lineEdit()->setFocus();
            return;
        }
    }
    // A due date equal to the issue date is accepted; only an earlier due date is refused.
    if (due_ < issued_) {
        widgets::showMessage(QStringLiteral("Termin płatności wcześniejszy niż data należności."));
        dueEdit_->lineEdit()->setFocus();
        return;
    }
    accept();
}

QDate TFdata_nal::proposedDue(const QDate &today)
{
    // On 15 January itself that same day is proposed, since due >= today; from the next day on the
    // proposal moves a year ahead.
    const QDate due(today.year(), 1, 15);
    return due >= today ? due : due.addYears(1);
}

} // namespace decisions
