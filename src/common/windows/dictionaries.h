#pragma once

#include "platform/widgets/dbgrid.h"

#include <QDialog>

namespace widgets { class DBNavigator; }

namespace common {

// A small dictionary kept straight in its grid: an editable grid and the full
// navigator over one view, and "OK" that closes the window. The programs pass
// their own views, so that each keeps its own numbering rules.
class TFDictionary : public QDialog {
    Q_OBJECT
public:
    // With a group caption the grid and the navigator sit in that group.
    TFDictionary(store::Table *table, const QString &caption, const QList<widgets::GridColumn> &columns,
                 const QString &group = QString(), QWidget *parent = nullptr);
    store::Table *table() const { return table_; }
    widgets::DBGrid *grid() const { return grid_; }
    widgets::DBNavigator *navigator() const { return navigator_; }

    // Closing keeps a row being typed, as leaving it would; a new row left
    // untouched is dropped. A row the store refuses keeps the window open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool untouchedNewRow() const;
    store::Table *table_;
    widgets::DBGrid *grid_;
    widgets::DBNavigator *navigator_;
};

// "Ewidencja Urzędów Skarbowych" on a view of "eus".
class TFBeus : public TFDictionary {
    Q_OBJECT
public:
    explicit TFBeus(store::Table *eus, QWidget *parent = nullptr);
};

// "Ewidencja województw" on a view of "ewoj".
class TFBewoj : public TFDictionary {
    Q_OBJECT
public:
    explicit TFBewoj(store::Table *ewoj, QWidget *parent = nullptr);
};

} // namespace common
