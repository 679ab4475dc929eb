/*
 * Builds two small modal dialogs for titles: one picks between the one-receivable and the four-row
 * title kind, the other collects a receivable's document number, date, amount and costs. The kind
 * dialog gives its radio buttons group ids 1 and 2, and kind() and setKind() translate between
 * those ids and TitleKind. The data dialog checks its fields on OK, stores them in data_, and only
 * then accepts, so data() holds the last accepted entry.
 */
#include "title_kind_dialogs.h"

#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {

TFctype_add::TFctype_add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFctype_add"));
    setWindowTitle(QStringLiteral("Rodzaj tytułu"));
    auto *col = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Rodzaj tytułu "), this);
    auto *bl = new QVBoxLayout(box);
    group_ = new QButtonGroup(this);
    const QString items[] = {QStringLiteral("TYT-1 (tytuł jednopozycyjny)"), QStringLiteral("TYT-2 (tytuł czteropozycyjny)")};
    // Ids are i + 1, so checkedId() gives 1 for TYT-1 and 2 for TYT-2 with no further mapping.
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(items[i], box);
        r->setObjectName(i == 0 ? QStringLiteral("TYT-1") : QStringLiteral("TYT-2"));
        group_->addButton(r, i + 1);
        bl->addWidget(r);
    }
    // One button is always checked from the start, so checkedId() is never -1 in normal use.
    group_->button(1)->setChecked(true);
    col->addWidget(box);
    const auto [ok, cancel] = widgets::addOkCancel(this, col, false);
    Q_UNUSED(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(sizeHint());
}

// Any id other than 2 counts as TYT-1.
TitleKind TFctype_add::kind() const { return group_->checkedId() == 2 ? TitleKind::Tyt2 : TitleKind::Tyt1; }

void TFctype_add::setKind(TitleKind kind) { group_->button(kind == TitleKind::Tyt2 ? 2 : 1)->setChecked(true); }

TFEfakt::TFEfakt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFEfakt"));
    setWindowTitle(QStringLiteral("Dane do tytułu"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    document_ = new QLineEdit(this);
    document_->setObjectName(QStringLiteral("Numer"));
    document_->setMaxLength(40);
    form->addRow(QStringLiteral("Numer faktury/dok."), document_);
    date_ = new widgets::DBDateEdit(this);
    date_->setObjectName(QStringLiteral("Data"));
    // Today's date is set only here, at construction, so a later showing keeps whatever date was
    // last entered.
    date_->setValue(QDate::currentDate());
    form->addRow(QStringLiteral("Data"), date_);
    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("Kwota"));
    amount_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Kwota"), amount_);
    costs_ = new QLineEdit(this);
    costs_->setObjectName(QStringLiteral("Koszty"));
    costs_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Koszty"), costs_);
    col->addLayout(form);
    const auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &TFEfakt::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
}

void TFEfakt::okClicked()
{
    text::Currency amount, costs;
    // An empty field counts as valid and leaves its Currency at its default value, which is what
    // goes into data_.
    const bool amountOk = amount_->text().trimmed().isEmpty() || widgets::parseAmount(amount_->text(), &amount);
    const bool costsOk = costs_->text().trimmed().isEmpty() || widgets::parseAmount(costs_->text(), &costs);
    if (!amountOk || !costsOk) {
        widgets::showMessage(QString::fromUtf16(widgets::kBadAmount));
        (amountOk ? costs_ : amount_)->setFocus();
        return;
    }
    // Amounts are checked before the date, so when both are wrong the amount message comes first.
    if (!date_->typedOk()) {
        widgets::showMessage(QStringLiteral("Nie określono daty lub błędny format."));
        return;
    }
    // data_ is replaced only on a fully valid entry, so a rejected dialog leaves the previous data
    // in place.
    data_ = TitleData{document_->text().trimmed(), date_->value(), amount.toDouble(), costs.toDouble()};
    accept();
}

} // namespace dunning
