#pragma once

#include "platform/store/table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace widgets {

struct GridColumn {
    QString field;
    QString caption;
    int width = 0;                 // pixels; 0 = from the column's width
    QString mask;                  // display mask for numbers
    Qt::Alignment alignment = {};  // default: numbers right, text left
    bool readOnly = false;
    bool bold = false;             // marks that must catch the eye
    QColor titleColour;            // caption colour; invalid = the header's own
};

// Rows of a view for a QTableView. Row i is the view's record i+1; while the
// view appends, the new record shows as an extra last row.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(store::Table *table, QObject *parent = nullptr);
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return columns_; }
    store::Table *table() const { return table_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    // Colours per cell (e.g. cancelled rows in red); empty colour = default.
    using Colour = std::function<QColor(const store::Record &row, int column)>;
    void setTextColour(Colour c) { textColour_ = std::move(c); }
    void setBackground(Colour c) { background_ = std::move(c); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void reset();
    // The view's places were corrected: every row moves by `delta`.
    void shiftRows(int delta);

private:
    const store::Record *recordAt(int row) const;
    void recount();
    QPointer<store::Table> table_;
    QList<GridColumn> columns_;
    bool readOnly_ = true;
    Colour textColour_, background_;
    int rows_ = 0; // as last announced
    store::Record insertRow_;
};

// Grid over a view: whole-row selection, follows the view's current record
// both ways, frozen while the view's display is.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setTable(store::Table *table);
    store::Table *table() const { return model_ ? model_->table() : nullptr; }
    TableModel *tableModel() const { return model_; }
    void setColumns(const QList<GridColumn> &columns);
    void setEditable(bool on);
    void setMultiSelect(bool on);
    // Record numbers (1-based) of the selected rows, in view order.
    QList<int> selectedRecNos() const;
    // Asks "Usunąć rekord ?" and deletes the current record on "Tak".
    bool confirmDelete();
    // Closes an open cell editor, writing what it holds into the record
    // (`keep`) as leaving the cell would: a button that posts must not lose
    // the last typed cell.
    void closeCellEditor(bool keep = true);

Q_SIGNALS:
    void recordActivated(); // double click or Enter on a row

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followTable();
    void rowsChanged();
    TableModel *model_ = nullptr;
    bool syncing_ = false;
};

} // namespace widgets
