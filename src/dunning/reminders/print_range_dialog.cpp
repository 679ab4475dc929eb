/*
 * Prints a range of reminders from DM->Tupn, with or without a copy. Drukuj checks the two
 * numbers, asks Reminders::coveredByRange for the ids to print, then moves the table onto each one
 * in turn and calls printCurrentReminder. Afterwards the record that was current before printing
 * is made current again.
 */
#include "dunning/reminders/print_range_dialog.h"

#include "dunning/frame/data_module.h"
#include "dunning/reminders/reminder_print_actions.h"
#include "dunning/reminders/reminders.h"

#include "platform/store/table.h"
#include "platform/widgets/prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dunning {


TFprint_range::TFprint_range(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFprint_range"));
    setWindowTitle(QStringLiteral("Drukowanie zakresu upomnień"));
    auto *col = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Drukowanie wg zakresu"), this);
    auto *form = new QFormLayout(group);
    from_ = new QLineEdit(group);
    from_->setObjectName(QStringLiteral("Od_numeru"));
    to_ = new QLineEdit(group);
    to_->setObjectName(QStringLiteral("Do_numeru"));
    form->addRow(QStringLiteral("Od numeru"), from_);
    form->addRow(QStringLiteral("Do numeru"), to_);
    withCopy_ = new QCheckBox(QStringLiteral("Drukuj z kopią"), group);
    withCopy_->setObjectName(QStringLiteral("Drukuj_z_kopia"));
    form->addRow(QString(), withCopy_);
    col->addWidget(group);
    auto *buttons = new QHBoxLayout;
    auto *print = new QPushButton(QStringLiteral("Drukuj"), this);
    print->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Koniec"), this);
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    col->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TFprint_range::printClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFprint_range::printClicked()
{
    const QString a = from_->text().trimmed();
    const QString b = to_->text().trimmed();
    // Both fields are required and must be integers with end ≥ start: "10" to "5" is refused,
    // while "5" to "5" names a single number.
    if (a.isEmpty() || b.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak zakresu..."));
        return;
    }
    bool okA = false, okB = false;
    const qint64 start = a.toLongLong(&okA);
    const qint64 end = b.toLongLong(&okB);
    if (!okA || !okB || end < start) {
        widgets::showMessage(QStringLiteral("Błąd zakresu..."));
        return;
    }
    store::Table *h = DM->Tupn;
    // Staying at 0 means the table was empty and there is nothing to restore.
    qint64 current = 0;
    try {
        if (h->recordCount() > 0)
            current = h->integer(QStringLiteral("Id_upn"));
        // Which reminders, in the register's order, before anything prints.
        const QList<qint64> ids = Reminders::coveredByRange(*h, start, end);
        for (qint64 id : ids) {
            // An id that can no longer be located is skipped; the first failed print stops the
            // rest of the range.
            if (!h->locate(QStringLiteral("Id_upn"), id))
                continue;
            if (!printCurrentReminder(withCopy_->isChecked()))
                break;
        }
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
    // Restoring is done in its own try block, so that even after a print error the clerk returns
    // to the reminder they had. Errors here are swallowed.
    try {
        if (current)
            h->locate(QStringLiteral("Id_upn"), current);
    } catch (const std::exception &e) {
        prompt::swallowed("TFprint_range::printClicked", e);
    }
}

} // namespace dunning
