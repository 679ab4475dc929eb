/*
 * A row of tool buttons that drives a store::Table. Each click closes the grid's cell editor,
 * posts pending edits where moving away needs it, runs the table operation and shows any error.
 * updateButtons then enables each button from the table's state and position; it also runs on the
 * table's state, current-record and data signals.
 */
#include "navigator.h"

#include "dbgrid.h"
#include "prompt.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace widgets {

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Both arrays are indexed by Button, so their order must follow the enum from First to
    // Refresh.
    static const char *const glyphs[Count] = {"|◀", "◀", "▶", "▶|", "+", "−", "▲", "✔", "✖", "↻"};
    static const char *const tips[Count] = {"Pierwszy rekord", "Poprzedni rekord", "Następny rekord",
                                            "Ostatni rekord", "Dodaj rekord", "Usuń rekord", "Zmień rekord",
                                            "Zatwierdź zmiany", "Anuluj zmiany", "Odśwież dane"};
    for (int i = 0; i < Count; ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(glyphs[i]));
        b->setToolTip(QString::fromUtf8(tips[i]));
        b->setMinimumWidth(28);
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        row->addWidget(b);
        buttons_[i] = b;
    }
    row->addStretch();
    updateButtons();
}

void DBNavigator::setTable(store::Table *table)
{
    // Drops every connection from the old table to this navigator, so its signals no longer update
    // the buttons.
    if (table_)
        disconnect(table_, nullptr, this, nullptr);
    table_ = table;
    if (table_) {
        connect(table_, &store::Table::stateChanged, this, &DBNavigator::updateButtons);
        connect(table_, &store::Table::currentChanged, this, &DBNavigator::updateButtons);
        connect(table_, &store::Table::dataChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < Count; ++i)
        buttons_[i]->setVisible(buttons.contains(Button(i)));
}

void DBNavigator::click(Button b)
{
    if (!table_ || !table_->isOpen())
        return;
    // Every button except Cancel keeps what the open cell editor holds; Cancel throws it away.
    // This runs before any post, so the last typed cell is written.
    if (grid_)
        grid_->closeCellEditor(b != Cancel);
    try {
        const bool browsing = table_->state() == store::State::Browse;
        switch (b) {
        case First:
        case Prior:
        case Next:
        case Last:
            // Leaving an appended or edited record posts it first; a post that throws skips the
            // move and the error is shown.
            if (!browsing)
                table_->post();
            if (b == First) table_->first();
            else if (b == Prior) table_->prior();
            else if (b == Next) table_->next();
            else table_->last();
            break;
        case Insert:
            if (!browsing)
                table_->post();
            table_->append();
            break;
        case Delete:
            // deleteCheck_ may refuse the delete before any question is asked.
            if (deleteCheck_ && !deleteCheck_())
                break;
            // With a grid, the grid asks the question and deletes; without one, the same question
            // is asked here.
            if (grid_)
                grid_->confirmDelete();
            else if (ask(QStringLiteral("Usunąć rekord ?"), Buttons::YesNo) == Answer::Yes)
                table_->remove();
            break;
        case Edit:
            table_->edit();
            break;
        case Post:
            table_->post();
            break;
        case Cancel:
            table_->cancel();
            break;
        case Refresh:
            if (!browsing)
                table_->post();
            table_->refresh();
            break;
        case Count:
            break;
        }
    } catch (const std::exception &e) {
        showError(e);
    }
    // This also runs after an error, so the buttons match whatever state the table was left in.
    updateButtons();
}

void DBNavigator::updateButtons()
{
    const bool open = table_ && table_->isOpen();
    const bool browsing = open && table_->state() == store::State::Browse;
    bool any = false, atStart = true, atEnd = true;
    if (open) {
        try {
            if (browsing) {
                // Asked without counting: a large view's place may not be counted yet.
                any = !table_->isEmpty();
                // An empty view counts as both at start and at end, which disables all four move
                // buttons.
                atStart = !any || !table_->hasPrior();
                atEnd = !any || !table_->hasNext();
            } else {
                // Outside browse the count and the record number decide: at 3 of 5 all four move
                // buttons are on, and at 5 of 5 Next and Last are off.
                const int n = table_->recordCount();
                any = n > 0;
                const int at = table_->recNo();
                atStart = at <= 1;
                atEnd = at >= n;
            }
        } catch (const store::Error &) {
        }
    }
    buttons_[First]->setEnabled(open && any && !atStart);
    buttons_[Prior]->setEnabled(open && any && !atStart);
    buttons_[Next]->setEnabled(open && any && !atEnd);
    buttons_[Last]->setEnabled(open && any && !atEnd);
    buttons_[Insert]->setEnabled(open);
    buttons_[Delete]->setEnabled(open && any);
    // Edit needs browse and a record; Post and Cancel are enabled in any state other than browse.
    buttons_[Edit]->setEnabled(browsing && any);
    buttons_[Post]->setEnabled(open && !browsing);
    buttons_[Cancel]->setEnabled(open && !browsing);
    buttons_[Refresh]->setEnabled(open);
}

} // namespace widgets
