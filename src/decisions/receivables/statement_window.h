#pragma once

#include "decisions/receivables/statement_settlement.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

namespace decisions {

// "Wyciąg bankowy": the payments of a statement with the receivable each
// settles and why; "Rozlicz" settles them and leaves every line on the list
// with what became of it, the unmatched ones among them.
class TFWyciag : public QDialog {
    Q_OBJECT
public:
    TFWyciag(store::Database &db, QWidget *parent = nullptr);

    bool openFile();
    bool load(const QString &fileName);
    void settle(); // "Rozlicz"

    QTableWidget *grid() const { return grid_; }
    QLabel *summary() const { return summary_; }

private:
    void fill();
    StatementSettlement settlement_;
    QString fileName_;
    QComboBox *coding_;
    QLabel *summary_;
    QTableWidget *grid_;
    bool done_ = false;
};

} // namespace decisions
