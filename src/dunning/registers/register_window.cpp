/*
 * Builds the shared register dialog's controls and runs its record commands against table_. Sort
 * buttons map by position to sortIndexes_, and choosing one switches the table's index. Command
 * buttons call member functions, while hook buttons call std::function objects held by pointer.
 * Each command checks for an empty table, asks its questions, then calls the register's virtual
 * storing step and shows any exception.
 */
#include "dunning/registers/register_window.h"

#include "platform/store/table.h"
#include "platform/widgets/forms.h"
#include "platform/prompt/prompt.h"
#include "platform/widgets/prompt.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace dunning {

RegisterWindow::RegisterWindow(store::Table *table, Texts texts, QWidget *parent)
    : QDialog(parent), table_(table), texts_(std::move(texts))
{
}

QGroupBox *RegisterWindow::sortGroup(const Sorting &sorting)
{
    auto *box = new QGroupBox(QStringLiteral("Sortowanie"), this);
    box->setObjectName(QStringLiteral("Sortowanie"));
    auto *grid = new QGridLayout(box);
    sort_ = new QButtonGroup(box);
    sortIndexes_ = sorting.indexes;
    // Buttons fill columns of `rows` buttons each: with rows 3, item 4 lands in row 1, column 1. A
    // rows value below 1 counts as 1.
    const int rows = std::max(1, sorting.rows);
    for (int i = 0; i < sorting.items.size(); ++i) {
        auto *r = new QRadioButton(sorting.items[i], box);
        sort_->addButton(r, i);
        grid->addWidget(r, i % rows, i / rows);
    }
    // At least one item is expected; the first one is checked.
    sort_->button(0)->setChecked(true);
    widgets::onChosen(sort_, this, [this](int id) { setSortOrder(id); });
    return box;
}

void RegisterWindow::addCommandButtons(QBoxLayout *layout)
{
    const std::pair<const char *, void (RegisterWindow::*)()> commands[] = {
        {"Dodaj", &RegisterWindow::add},         {"Zmień", &RegisterWindow::change},
        {"Usuń", &RegisterWindow::remove},       {"Anuluj", &RegisterWindow::cancelOrRestore},
        {"Szukaj", &RegisterWindow::search},     {"Szczegóły", &RegisterWindow::details}};
    for (const auto &[caption, command] : commands) {
        // The member pointer is copied into the lambda, which calls it on this when clicked.
        auto run = command;
        connect(widgets::addButton(QString::fromUtf8(caption), this, layout), &QPushButton::clicked, this,
                [this, run] { (this->*run)(); });
    }
}

QPushButton *RegisterWindow::addHook(const QString &caption, std::function<void()> &function, QBoxLayout *layout,
                                     bool wire)
{
    QPushButton *button = widgets::addButton(caption, this, layout);
    addHook(button, function, wire);
    return button;
}

void RegisterWindow::addHook(QPushButton *button, std::function<void()> &function, bool wire)
{
    button->setObjectName(button->text());
    // Only the address of the function is kept, so the function must live as long as the window.
    // It is read at each click and at each updateButtons.
    hooks_ << std::pair{button, &function};
    if (!wire)
        return;
    std::function<void()> *fn = &function;
    connect(button, &QPushButton::clicked, this, [fn] {
        // An empty function makes the click do nothing, and exceptions are shown rather than
        // passed on to Qt.
        if (!*fn)
            return;
        try {
            (*fn)();
        } catch (const std::exception &e) {
            widgets::showError(e);
        }
    });
}

void RegisterWindow::updateButtons()
{
    // Functions still being built stay visible but cannot be chosen.
    for (const auto &[button, function] : hooks_)
        button->setEnabled(bool(*function));
}

void RegisterWindow::showEvent(QShowEvent *e)
{
    updateButtons();
    // Showing the window again applies the checked sort order, which also refreshes the table.
    setSortOrder(sortOrder());
    QDialog::showEvent(e);
}

int RegisterWindow::sortOrder() const { return sort_ ? sort_->checkedId() : -1; }

void RegisterWindow::setSortOrder(int item)
{
    if (!sort_ || item < 0 || item >= sortIndexes_.size())
        return;
    if (sort_->checkedId() != item) {
        // The blocker keeps the checked button from firing onChosen, which would call this method
        // again.
        const QSignalBlocker quiet(sort_);
        sort_->button(item)->setChecked(true);
    }
    try {
        // The index is switched only while browsing, so a record under edit is not disturbed. When
        // the table is not browsing, nothing is refreshed.
        if (table_->state() != store::State::Browse)
            return;
        if (table_->indexName() != sortIndexes_[item])
            table_->setIndexName(sortIndexes_[item]);
        table_->refresh();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void RegisterWindow::remove()
{
    try {
        if (table_->recordCount() == 0)
            return;
        if (widgets::ask(texts_.deleteQuestion) != widgets::Answer::Yes)
            return;
        // Both questions come before any write. The deletion was already
        // confirmed: only "Tak" lowers the number, any other answer keeps it.
        // Asked only for the last number drawn, whatever the register's order.
        const qint64 id = table_->integer(texts_.idField);
        bool decrease = false;
        if (isLastDrawn(id))
            decrease = widgets::ask(texts_.numberQuestion) == widgets::Answer::Yes;
        removeStored(id, decrease);
        table_->refresh();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void RegisterWindow::cancelOrRestore()
{
    try {
        if (table_->recordCount() == 0)
            return;
        // The current flag decides which question is asked, and the stored value is its opposite.
        const bool cancelled = table_->logical(QStringLiteral("Anulowane"));
        if (widgets::ask(cancelled ? texts_.restoreQuestion : texts_.cancelQuestion) != widgets::Answer::Yes)
            return;
        storeCancelled(*table_, !cancelled);
    } catch (const std::exception &e) {
        // A failed store may leave the record in edit, so it goes back to browsing before the
        // error is shown.
        backToBrowse();
        widgets::showError(e);
    }
}

void RegisterWindow::search() { widgets::execDialog(searchDialog()); }

void RegisterWindow::details()
{
    try {
        if (table_->recordCount() == 0)
            return;
        widgets::execDialog(detailsDialog());
    } catch (const std::exception &e) {
        // A failing details dialog is handed to prompt::swallowed instead of showing a message
        // box.
        prompt::swallowed("RegisterWindow::details", e);
    }
}

void RegisterWindow::backToBrowse()
{
    if (table_->isOpen() && table_->state() != store::State::Browse)
        table_->cancel();
}

} // namespace dunning
