/*
 * Shows a store::Table in a QTableView. TableModel reads the view's shown rows according to
 * GridColumn descriptions, adds one extra row while a record is being appended, and writes cell
 * edits back through the view's edit state. DBGrid keeps its current row and the view's current
 * record in step in both directions, and its syncing_ flag marks the moves it makes itself, so
 * followTable and currentChanged do not chase each other. Row counts change only on model resets,
 * driven by the view's dataChanged and stateChanged. A placesCorrected signal shifts the
 * persistent indexes and the scroll bar by the same delta.
 */
#include "dbgrid.h"
#include "grid_export.h"

#include "dbcontrols.h"
#include "forms.h"
#include "prompt.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace widgets {

// ---------------------------------------------------------------- model

namespace {

// Text typed into a cell as the column's value; false when it is not one.
bool typedValue(const store::FieldDef &field, const QString &typed, QVariant &out)
{
    // The trimmed text is what gets parsed, but a text column stores the typed text untrimmed.
    QString s = typed.trimmed();
    switch (field.type) {
    case store::FieldType::Number:
    case store::FieldType::Money: {
        // An empty cell in a numeric column stores an invalid value, not zero.
        if (s.isEmpty()) {
            out = QVariant();
            return true;
        }
        if (field.isAmount()) {
            // A cell takes the bare amount, without "zł".
            const std::optional<text::Currency> c = text::Currency::parse(s, field.scale);
            if (!c)
                return false;
            out = c->toDouble();
            return true;
        }
        double d = 0;
        if (!parseNumber(s, &d))
            return false;
        out = d;
        return true;
    }
    case store::FieldType::LongInt:
    case store::FieldType::ShortInt: {
        if (s.isEmpty()) {
            out = QVariant();
            return true;
        }
        bool ok = false;
        // out is set even when ok is false; the caller discards it once false is returned.
        out = s.toLongLong(&ok);
        return ok;
    }
    case store::FieldType::Date:
        out = parseDate(s);
        // An empty date is accepted as the null date, while any other text that parseDate rejects
        // is refused.
        return s.isEmpty() || out.toDate().isValid();
    default:
        out = typed;
        return true;
    }
}

} // namespace

TableModel::TableModel(store::Table *table, QObject *parent) : QAbstractTableModel(parent), table_(table)
{
    // Counts the rows now and again on every change of the view's data or state. Both signals go
    // through reset, which does nothing while the view's controls are disabled.
    recount();
    connect(table, &store::Table::dataChanged, this, &TableModel::reset);
    connect(table, &store::Table::stateChanged, this, &TableModel::reset);
    // Unfreezing needs no reset of its own: the view reports the changes it held back.
}

void TableModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    columns_ = columns;
    recount();
    endResetModel();
}

void TableModel::shiftRows(int delta)
{
    // The same records, each `delta` rows further: what is selected stays selected.
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex &i : from)
        to << index(std::clamp(i.row() + delta, 0, std::max(0, rows_ - 1)), i.column());
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged();
}

void TableModel::reset()
{
    // While controls are disabled, the old row count stands.
    if (table_ && table_->controlsDisabled())
        return;
    beginResetModel();
    recount();
    endResetModel();
}

// The rows change only with a reset: a view, and a screen reader reading
// the grid through it, never meets a row the model has not announced (the
// appended record's row going when the append is cancelled, say).
void TableModel::recount()
{
    rows_ = 0;
    if (!table_ || !table_->isOpen())
        return;
    try {
        // In Insert the appended record is one row after all stored ones: 20 stored records give
        // 21 rows.
        rows_ = table_->recordCount() + (table_->state() == store::State::Insert ? 1 : 0);
    } catch (const store::Error &) {
        rows_ = 0;
    }
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    // A closed view shows no rows at once, even before a reset recounts.
    return parent.isValid() || !table_ || !table_->isOpen() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// Returns the stored row, or null in two cases: the row being appended (row equals the stored
// count) and the record in edit. For those, data() reads the view's current values instead.
const store::Record *TableModel::recordAt(int row) const
{
    if (!table_ || !table_->isOpen())
        return nullptr;
    try {
        const int stored = table_->recordCount();
        if (row < stored) {
            // The record being edited shows its typed values.
            if (table_->state() == store::State::Edit && row + 1 == table_->shownRecNo())
                return nullptr;
            return &table_->shownRowAt(row);
        }
    } catch (const store::Error &) {
    }
    return nullptr;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !table_ || index.column() >= columns_.size())
        return QVariant();
    const GridColumn &c = columns_[index.column()];
    int fi = -1;
    try {
        fi = table_->fieldIndex(c.field);
    } catch (const store::Error &) {
        return QVariant();
    }
    const store::Record *r = recordAt(index.row());
    QVariant v;
    if (r) {
        v = r->values.value(fi);
    } else {
        try {
            // With no stored record, browse shows nothing, while edit and insert show the current
            // record's values as typed.
            v = table_->state() == store::State::Browse ? QVariant() : table_->valueAt(fi);
        } catch (const store::Error &) {
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(v, c.mask);
    case RawValueRole:
        return v;
    case Qt::EditRole:
        // The editor gets a QDate for dates and plain unmasked text otherwise, so a masked amount
        // is edited without its mask.
        return v.typeId() == QMetaType::QDate ? QVariant(v.toDate()) : QVariant(displayText(v, QString()));
    case Qt::TextAlignmentRole: {
        if (c.alignment)
            return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
        // Numeric types align right and everything else aligns left, unless the column sets its
        // own alignment.
        const store::FieldType t = table_->fieldType(fi);
        const bool numeric = t == store::FieldType::Number || t == store::FieldType::Money
                             || t == store::FieldType::LongInt || t == store::FieldType::ShortInt;
        return QVariant::fromValue((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        // The colour callbacks see only stored records, so the edited and appended rows take the
        // default colours.
        if (textColour_ && r) {
            const QColor col = textColour_(*r, index.column());
            if (col.isValid())
                return col;
        }
        return QVariant();
    case Qt::FontRole:
        if (c.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (background_ && r) {
            const QColor col = background_(*r, index.column());
            if (col.isValid())
                return col;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].caption;
    if (o == Qt::Horizontal && role == Qt::ForegroundRole && section < columns_.size()
        && columns_[section].titleColour.isValid())
        return columns_[section].titleColour;
    // Reports the column's kind for a sheet. A field index past the layout is a calculated column
    // and counts as text. A Number column counts as money when the field is an amount or its mask
    // contains "0.00".
    if (o == Qt::Horizontal && role == SheetKindRole && section < columns_.size() && table_) {
        try {
            const int fi = table_->fieldIndex(columns_[section].field);
            if (fi >= table_->layout().fieldCount())
                return int(sheet::Column::Kind::Text); // a calculated column
            const store::FieldDef &f = table_->layout().field(fi);
            using K = sheet::Column::Kind;
            switch (f.type) {
            case store::FieldType::Money:
                return int(K::Money);
            case store::FieldType::Number:
                return int(f.isAmount() || columns_[section].mask.contains(QLatin1String("0.00")) ? K::Money : K::Number);
            case store::FieldType::LongInt:
            case store::FieldType::ShortInt:
            case store::FieldType::AutoInc:
                return int(K::Integer);
            case store::FieldType::Date:
                return int(K::Date);
            default:
                return int(K::Text);
            }
        } catch (const store::Error &) {
            return int(sheet::Column::Kind::Text); // no such field
        }
    }
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when neither the model nor its column is read-only.
    if (!readOnly_ && index.isValid() && !columns_[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

// Strings are converted by the column's type before anything changes. Other values, such as the
// QDate from a date editor, go to the view as they are.
bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !table_ || readOnly_)
        return false;
    try {
        QVariant v = value;
        const int at = table_->fieldIndex(columns_[index.column()].field);
        // A calculated field past the layout gets a definition built from its name and type only.
        store::FieldDef field{columns_[index.column()].field, table_->fieldType(at)};
        if (at < table_->layout().fieldCount())
            field = table_->layout().field(at);
        if (value.typeId() == QMetaType::QString && !typedValue(field, value.toString(), v)) {
            // What cannot be read is refused before the record changes, so that
            // it is never stored as zero or as an empty date.
            const QString typed = value.toString().trimmed();
            showError(field.type == store::FieldType::Date ? QStringLiteral("\"%1\" nie jest poprawną datą.").arg(typed)
                      : field.isAmount() ? QString::fromUtf16(kBadAmount)
                                         : QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(typed));
            return false;
        }
        // A cell edited in browse first makes its row the current record and puts that record into
        // edit. Rows are 0-based and shown records 1-based, so row 4 is shown record 5.
        if (table_->state() == store::State::Browse) {
            table_->moveToShown(index.row() + 1);
            table_->edit();
        }
        table_->setValue(columns_[index.column()].field, v);
        Q_EMIT dataChanged(index, index);
        return true;
    } catch (const store::Error &e) {
        showError(e);
        return false;
    }
}

// ---------------------------------------------------------------- grid

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    // Editing starts switched off; setEditable turns the cell triggers on.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // Tab leaves the grid for the next control; the arrows move between cells.
    setTabKeyNavigation(false);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Decided here rather than by the view's doubleClicked, which stays silent
    // when the first click of the two made another record current.
    const QModelIndex index = indexAt(e->position().toPoint());
    QTableView::mouseDoubleClickEvent(e);
    // No activation is emitted when the double click opened a cell editor.
    if (index.isValid() && e->button() == Qt::LeftButton && state() != QAbstractItemView::EditingState)
        Q_EMIT recordActivated();
}

void DBGrid::setTable(store::Table *table)
{
    // Replaces any previous model. From here on the grid follows the view's current record, and it
    // sets its current row again after every model reset.
    delete model_;
    model_ = new TableModel(table, this);
    setModel(model_);
    connect(table, &store::Table::currentChanged, this, &DBGrid::followTable);
    // A place shown from a guess was counted: the rows move, the picture stays.
    connect(table, &store::Table::placesCorrected, this, [this](int delta) {
        // syncing_ stops the index and scroll moves from moving the view's record in turn.
        syncing_ = true;
        model_->shiftRows(delta);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + delta);
        syncing_ = false;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DBGrid::followTable);
    followTable();
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    if (!model_)
        return;
    model_->setColumns(columns);
    const QFontMetrics fm(font());
    for (int i = 0; i < columns.size(); ++i) {
        int w = columns[i].width;
        // A width of 0 or less is derived from the field: an Alpha field's width clamped to 4..40
        // characters, otherwise 10. That many "n" glyphs plus 12 pixels gives the width; an Alpha
        // field of width 60, for example, is measured as 40 characters.
        if (w <= 0) {
            int chars = 10;
            const store::Table *t = model_->table();
            const int fi = t->layout().indexOf(columns[i].field);
            if (fi >= 0 && t->layout().field(fi).type == store::FieldType::Alpha)
                chars = qBound(4, t->layout().field(fi).width, 40);
            else if (fi >= 0 && t->layout().field(fi).type == store::FieldType::Date)
                chars = 10;
            w = fm.horizontalAdvance(QString(chars, QLatin1Char('n'))) + 12;
        }
        // A heading reads whole at the column's first width, in the header's own font.
        const QFontMetrics hm(horizontalHeader()->font());
        w = qMax(w, hm.horizontalAdvance(columns[i].caption) + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8);
        setColumnWidth(i, w);
    }
    followTable();
}

void DBGrid::setEditable(bool on)
{
    if (model_)
        model_->setReadOnly(!on);
    // Editable grids open a cell on double click, F2 or any typed key. Non-editable grids leave
    // double click and Return to recordActivated.
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void DBGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DBGrid::selectedRecNos() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    store::Table *t = table();
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << (t ? t->recNoOfShown(i.row() + 1) : i.row() + 1);
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool DBGrid::confirmDelete()
{
    store::Table *t = table();
    // Nothing is asked for a missing, closed or empty view. An error thrown by remove() is shown,
    // and the method returns false.
    if (!t || !t->isOpen() || t->recordCount() == 0)
        return false;
    if (ask(QStringLiteral("Usunąć rekord ?"), Buttons::YesNo) != Answer::Yes)
        return false;
    try {
        t->remove();
        return true;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

void DBGrid::closeCellEditor(bool keep)
{
    if (state() != QAbstractItemView::EditingState)
        return;
    const QModelIndex index = currentIndex();
    QWidget *editor = indexWidget(index);
    if (!editor)
        return;
    // With keep, the editor's text goes through setData, checks included, before the editor
    // closes; without it, the typed text is dropped.
    if (keep)
        itemDelegateForIndex(index)->setModelData(editor, model(), index);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::followTable()
{
    store::Table *t = table();
    if (!t || !t->isOpen() || syncing_ || t->controlsDisabled())
        return;
    int row = -1;
    try {
        // In Insert the current row is the appended one after all stored rows; otherwise it is
        // shownRecNo minus one, so shown record 1 is row 0. A row outside the model, or one that
        // is already current, changes nothing.
        row = t->state() == store::State::Insert ? t->recordCount() : t->shownRecNo() - 1;
    } catch (const store::Error &) {
        return;
    }
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    syncing_ = true;
    const int col = cur.isValid() ? cur.column() : 0;
    // In multi-select the current index moves without touching the selection, so a chosen set of
    // rows survives.
    if (selectionMode() == QAbstractItemView::ExtendedSelection)
        selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(model_->index(row, col),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(model_->index(row, col));
    syncing_ = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    store::Table *t = table();
    // Only a move to another row by the user matters. It posts any edit in progress and then moves
    // the view to that record; moving within a row does nothing.
    if (syncing_ || !t || !current.isValid() || !t->isOpen())
        return;
    if (previous.isValid() && previous.row() == current.row())
        return;
    syncing_ = true;
    try {
        if (t->state() != store::State::Browse)
            t->post(); // leaving an edited row keeps what was typed
        if (t->shownRecNo() != current.row() + 1)
            t->moveToShown(current.row() + 1);
    } catch (const std::exception &e) {
        syncing_ = false;
        showError(e);
        // The refused row stays current, so that it can be put right.
        QMetaObject::invokeMethod(this, &DBGrid::followTable, Qt::QueuedConnection);
        return;
    }
    syncing_ = false;
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    // Return activates the record only when the grid does not edit cells. Escape cancels an edit
    // or insert in the view, dropping what was typed, and the key goes no further.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState
        && editTriggers() == QAbstractItemView::NoEditTriggers) {
        Q_EMIT recordActivated();
        return;
    }
    if (e->key() == Qt::Key_Escape && table() && table()->state() != store::State::Browse) {
        table()->cancel();
        return;
    }
    QTableView::keyPressEvent(e);
}

} // namespace widgets
