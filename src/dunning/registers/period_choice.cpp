/*
 * Holds the register print's range dialog and the test each document is put to. okClicked converts
 * only the fields of the chosen kind into a copy of the stored Range. It replaces range_ only when
 * that conversion succeeds, and callers then pass each document's date and number to covers(). The
 * typed text stays in the controls between showings, while range_ holds what was last accepted.
 */
#include "dunning/registers/period_choice.h"

#include "platform/widgets/datefield.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dunning {


bool TFfind_period::Range::covers(const QDate &date, qint64 number) const
{
    switch (kind) {
    // Both ends are included, and a document without a valid date falls outside the range.
    case ByDates:
        return date.isValid() && date >= dateFrom && date <= dateTo;
    case ByNumbers:
        // Both ends are included: numbers 10 to 20 take 10 and 20 and refuse 21.
        return number >= numberFrom && number <= numberTo;
    case All:
        break;
    }
    // All covers any document, dated or not.
    return true;
}

TFfind_period::TFfind_period(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFfind_period"));
    setWindowTitle(QStringLiteral("Za okres"));
    auto *col = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *fields = new QGridLayout;
    dateFrom_ = new widgets::DateField(this);
    dateTo_ = new widgets::DateField(this);
    numberFrom_ = new QLineEdit(this);
    numberTo_ = new QLineEdit(this);
    for (QLineEdit *e : {numberFrom_, numberTo_}) {
        e->setAlignment(Qt::AlignRight);
        // The number edits are kept no wider than a date field so the two rows line up.
        e->setMaximumWidth(dateFrom_->sizeHint().width());
    }
    fields->addWidget(new QLabel(QStringLiteral("Data od"), this), 0, 0);
    fields->addWidget(dateFrom_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("do"), this), 0, 2);
    fields->addWidget(dateTo_, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("Numer od"), this), 1, 0);
    fields->addWidget(numberFrom_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("do"), this), 1, 2);
    fields->addWidget(numberTo_, 1, 3);
    withCancelled_ = new QCheckBox(QStringLiteral("Razem z anulowanymi"), this);
    fields->addWidget(withCancelled_, 2, 0, 1, 4);
    fields->setRowStretch(3, 1);
    top->addLayout(fields);

    auto *scope = new QGroupBox(QStringLiteral("Zakres"), this);
    auto *scopeCol = new QVBoxLayout(scope);
    const char *const captions[] = {"Drukuj wszystkie", "Według dat", "Według numerów"};
    for (int i = 0; i < 3; ++i) {
        // The loop index matches the enum, so kinds_[All], kinds_[ByDates] and kinds_[ByNumbers]
        // get the three captions in that order.
        kinds_[i] = new QRadioButton(QString::fromUtf8(captions[i]), scope);
        scopeCol->addWidget(kinds_[i]);
    }
    kinds_[All]->setChecked(true);
    top->addWidget(scope);
    col->addLayout(top);

    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (okClicked())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFfind_period::clearNumbers()
{
    numberFrom_->clear();
    numberTo_->clear();
}

bool TFfind_period::okClicked()
{
    // Working on a copy means a refusal leaves range_ as it was. The fields of the kind not chosen
    // keep their last accepted values.
    Range r = range_;
    r.kind = kinds_[ByDates]->isChecked() ? ByDates : kinds_[ByNumbers]->isChecked() ? ByNumbers : All;
    r.withCancelled = withCancelled_->isChecked();
    // Only the fields of the chosen kind are read; a field that does not
    // convert is named and the dialog stays open with everything typed.
    auto refuse = [](QWidget *field, const QString &message) {
        widgets::showMessage(message);
        field->setFocus();
        return false;
    };
    if (r.kind == ByDates) {
        r.dateFrom = dateFrom_->date();
        r.dateTo = dateTo_->date();
        if (!r.dateFrom.isValid())
            return refuse(dateFrom_, QStringLiteral("Podaj poprawną datę początkową (\"Data od\")."));
        if (!r.dateTo.isValid())
            return refuse(dateTo_, QStringLiteral("Podaj poprawną datę końcową (\"do\")."));
    } else if (r.kind == ByNumbers) {
        bool okFrom = false, okTo = false;
        // Text such as "12a", or an empty field, fails toLongLong and is refused. The start is
        // checked before the end, so focus goes to the first bad field.
        r.numberFrom = numberFrom_->text().trimmed().toLongLong(&okFrom);
        r.numberTo = numberTo_->text().trimmed().toLongLong(&okTo);
        if (!okFrom)
            return refuse(numberFrom_, QStringLiteral("Podaj numer początkowy (\"Numer od\") jako liczbę całkowitą."));
        if (!okTo)
            return refuse(numberTo_, QStringLiteral("Podaj numer końcowy (\"do\") jako liczbę całkowitą."));
    }
    range_ = r;
    return true;
}

} // namespace dunning
