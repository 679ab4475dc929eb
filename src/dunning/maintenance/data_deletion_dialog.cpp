/*
 * Shows the deletion dialog and runs the confirmed deletion. The dialog is kept between uses, so
 * deleteData opens the shared instance and asks three questions. Only then does it read the
 * dialog's choice() into DataDeletion::run. A failure is reported and ends the command; after a
 * success the open register tables are read again.
 */
#include "data_deletion_dialog.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "platform/widgets/datefield.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dunning {


TFDelData::TFDelData(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFDelData"));
    setWindowTitle(QStringLiteral("Usunięcie danych"));
    auto *col = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("Zakres dat"), this);
    auto *grid = new QGridLayout(range);
    from_ = new widgets::DateField(range);
    to_ = new widgets::DateField(range);
    from_->lineEdit()->setObjectName(QStringLiteral("OdDaty"));
    to_->lineEdit()->setObjectName(QStringLiteral("DoDaty"));
    grid->addWidget(new QLabel(QStringLiteral("Od daty"), range), 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Do daty"), range), 1, 0);
    grid->addWidget(to_, 1, 1);
    col->addWidget(range);
    auto *kinds = new QGroupBox(QStringLiteral("Usuwanie"), this);
    auto *kcol = new QVBoxLayout(kinds);
    entries_ = new QCheckBox(QStringLiteral("Zapisy nie rozliczone"), kinds);
    reminders_ = new QCheckBox(QStringLiteral("Upomnienia"), kinds);
    titles_ = new QCheckBox(QStringLiteral("Tytuły wykonawcze"), kinds);
    // All three kinds start checked; unchecking one drops its statements from the deletion.
    for (QCheckBox *b : {entries_, reminders_, titles_}) {
        b->setChecked(true);
        kcol->addWidget(b);
    }
    col->addWidget(kinds);
    auto [ok, cancel] = widgets::addOkCancel(this, col);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (okClicked())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFDelData::okClicked()
{
    // A half-typed date would quietly widen the range to the empty date.
    for (widgets::DateField *f : {from_, to_}) {
        // An empty field passes and means the empty date. Only text that does not form a date is
        // refused, and focus goes to that field.
        if (!f->text().trimmed().isEmpty() && !f->date().isValid()) {
            widgets::showMessage(QStringLiteral("Nie określono daty lub błędny format."));
            f->lineEdit()->setFocus();
            return false;
        }
    }
    return true;
}

DeletionChoice TFDelData::choice() const
{
    // The choice is read at call time from the controls, so it reflects the last accepted showing.
    DeletionChoice c;
    c.from = from_->date();
    c.to = to_->date();
    c.entries = entries_->isChecked();
    c.reminders = reminders_->isChecked();
    c.titles = titles_->isChecked();
    return c;
}

void deleteData()
{
    if (widgets::execDialog(windows().FDelData.get()) != QDialog::Accepted)
        return;
    // The first question is worded as abandoning, so only No goes on. The next two need Yes, and
    // any other answer stops before anything is written.
    if (widgets::ask(QStringLiteral("Czy porzucić usuwanie danych ?")) != widgets::Answer::No)
        return;
    if (widgets::ask(QStringLiteral("Czy wykonano kopię bazy z bieżącego roku ?")) != widgets::Answer::Yes)
        return;
    if (widgets::ask(QStringLiteral("Usunąć dane ?")) != widgets::Answer::Yes)
        return;
    try {
        DataDeletion(DM->DSP()).run(windows().FDelData->choice());
    } catch (const std::exception &e) {
        // A store::Error carries its own message. Any other exception falls back to what(), read
        // in the local 8-bit encoding.
        const auto *se = dynamic_cast<const store::Error *>(&e);
        widgets::showError(QStringLiteral("Nie usunięto danych.\n")
                           + (se ? se->message() : QString::fromLocal8Bit(e.what())));
        return;
    }
    // Each of the four tables is refreshed only when it exists and is open. The success message is
    // shown only when rereadAfterStoredStep returns true.
    const bool reread = rereadAfterStoredStep(QStringLiteral("Usunięto dane."), [] {
        for (store::Table *t : {DM->Tsfkrn, DM->Tupn, DM->Tupp, DM->Ttytn})
            if (t && t->isOpen())
                t->refresh();
    });
    if (reread)
        widgets::showMessage(QStringLiteral("Usunięto dane."));
}

} // namespace dunning
