/*
 * Dictionary windows that edit one view directly in a grid. The base dialog builds an editable
 * grid and a navigator over the table it is given, stores or drops the current row when it closes,
 * and refreshes the view each time it is shown. The two subclasses only supply the caption, the
 * columns and the object name.
 */
#include "common/windows/dictionaries.h"

#include "platform/widgets/forms.h"
#include "platform/widgets/navigator.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/grid_export.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace common {

TFDictionary::TFDictionary(store::Table *table, const QString &caption, const QList<widgets::GridColumn> &columns,
                           const QString &group, QWidget *parent)
    : QDialog(parent), table_(table)
{
    setWindowTitle(caption);
    auto *col = new QVBoxLayout(this);
    QVBoxLayout *inner = col;
    // Without a group caption, the grid and navigator go straight into the dialog's column; with
    // one, they go into a group box placed in that column.
    if (!group.isEmpty()) {
        auto *box = new QGroupBox(group, this);
        inner = new QVBoxLayout(box);
        col->addWidget(box);
    }
    // The grid and navigator are parented to whichever widget owns the inner layout: the dialog
    // itself or the group box.
    QWidget *holder = inner == col ? static_cast<QWidget *>(this) : inner->parentWidget();
    grid_ = new widgets::DBGrid(holder);
    grid_->setTable(table);
    grid_->setColumns(columns);
    grid_->setEditable(true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    navigator_ = new widgets::DBNavigator(holder);
    navigator_->setTable(table);
    navigator_->setGrid(grid_);
    inner->addWidget(navigator_);
    inner->addWidget(grid_);

    auto *foot = new QHBoxLayout;
    widgets::addExportButton(grid_, caption, this, foot);
    foot->addStretch();
    widgets::addClosingOk(this, foot);
    col->addLayout(foot);

    // The width fits all the columns plus a margin, but is never narrower than the navigator.
    // Columns of 150 and 200 give 410, while a navigator hint of 300 gives 340, so the window is
    // 410 wide and 420 high.
    int width = 0;
    for (int i = 0; i < columns.size(); ++i)
        width += grid_->columnWidth(i);
    resize(qMax(width + 60, navigator_->sizeHint().width() + 40), 420);
}

bool TFDictionary::untouchedNewRow() const
{
    // A new row counts as untouched only when every field shown in the grid is still empty; fields
    // outside the grid are not checked.
    if (table_->state() != store::State::Insert)
        return false;
    for (const widgets::GridColumn &c : grid_->tableModel()->columns())
        if (!table_->isEmpty(c.field))
            return false;
    return true;
}

void TFDictionary::done(int result)
{
    // Any open cell editor is closed first, before the row's state is judged.
    grid_->closeCellEditor(true);
    try {
        if (untouchedNewRow())
            table_->cancel(); // its number stays used, as with any cancelled row
        else if (table_->isOpen() && table_->state() != store::State::Browse)
            table_->post();
    } catch (const std::exception &e) {
        // A failed post keeps the dialog open, so the typed row can be corrected or cancelled.
        widgets::showError(e);
        return;
    }
    QDialog::done(result);
}

void TFDictionary::showEvent(QShowEvent *e)
{
    // Another program may have changed the dictionary since the last showing.
    try {
        // The view is refreshed only while browsing, so a row being inserted or edited is not
        // thrown away. A failed refresh is recorded as swallowed and the window still opens.
        if (table_->isOpen() && table_->state() == store::State::Browse)
            table_->refresh();
    } catch (const std::exception &e) {
        prompt::swallowed("TFDictionary::showEvent", e);
    }
    QDialog::showEvent(e);
}

TFBeus::TFBeus(store::Table *eus, QWidget *parent)
    : TFDictionary(eus, QStringLiteral("Ewidencja Urzędów Skarbowych"),
                   {{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}, {QStringLiteral("Adres"), QStringLiteral("Adres")}},
                   QString(), parent)
{
    setObjectName(QStringLiteral("TFBeus"));
}

TFBewoj::TFBewoj(store::Table *ewoj, QWidget *parent)
    : TFDictionary(ewoj, QStringLiteral("Ewidencja województw"),
                   {{QStringLiteral("Nazwa"), QStringLiteral("Nazwa")}, {QStringLiteral("Kod"), QStringLiteral("Kod")}},
                   QString(), parent)
{
    setObjectName(QStringLiteral("TFBewoj"));
}

} // namespace common
