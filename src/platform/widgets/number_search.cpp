/*
 * A modal dialog that moves a view onto the record whose given field holds a typed number. The
 * constructor builds a one-field form and connects OK to okClicked and Cancel to reject. showEvent
 * readies the field each time the dialog opens, and okClicked accepts only after the view's locate
 * reports a hit.
 */
#include "number_search.h"

#include "forms.h"
#include "prompt.h"

#include "platform/prompt/prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

NumberSearch::NumberSearch(const QString &name, store::Table *table, const QString &field,
                           const QString &notANumber, QWidget *parent)
    : QDialog(parent), table_(table), field_(field), notANumber_(notANumber)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Szukaj"));
    auto *col = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    numer_ = new QLineEdit(this);
    numer_->setObjectName(QStringLiteral("Numer"));
    form->addRow(QStringLiteral("Numer"), numer_);
    col->addLayout(form);
    const auto [ok, cancel] = addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, &NumberSearch::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(280);
}

void NumberSearch::showEvent(QShowEvent *e)
{
    numer_->selectAll();
    numer_->setFocus();
    QDialog::showEvent(e);
}

void NumberSearch::okClicked()
{
    const QString typed = numer_->text().trimmed();
    bool isNumber = false;
    const qint64 number = typed.toLongLong(&isNumber);
    // The text is trimmed first. For example, " 42 " is searched as 42, while "12a" gets
    // notANumber_. Empty text skips the search and falls through to the not-found message.
    if (!typed.isEmpty() && !isNumber) {
        showMessage(notANumber_);
        return;
    }
    bool found = false;
    if (isNumber && table_) {
        // Controls stay disabled only around locate. A thrown error goes to prompt::swallowed and
        // counts as not found, so enableControls still runs.
        table_->disableControls();
        try {
            found = table_->locate(field_, number);
        } catch (const std::exception &e) {
            prompt::swallowed(qPrintable(objectName()), e);
        }
        table_->enableControls();
    }
    if (!found) {
        showMessage(QStringLiteral("Nie znaleziono rekordu."));
        return;
    }
    accept();
}

} // namespace widgets
