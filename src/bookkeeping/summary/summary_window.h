#pragma once

#include "platform/store/database.h"

#include <QDialog>

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace common { class ChartPanel; }
namespace widgets { class DateField; }

namespace bookkeeping {

// "Podsumowanie": the revenue of each month of a year beside the year
// before, for all payments, one paragraph or one account, and the
// receivables and payments still open by age.
class TFPodsumowanie : public QDialog {
    Q_OBJECT
public:
    explicit TFPodsumowanie(store::Database &db, QWidget *parent = nullptr);

    // Reads the figures again; false (with a message) when a field is wrong
    // or the database refuses.
    bool refresh();

    QSpinBox *yearField() const { return year_; }
    QComboBox *byField() const { return by_; }
    QComboBox *codeField() const { return code_; }
    widgets::DateField *dateField() const { return date_; }
    QTabWidget *tabs() const { return tabs_; }
    common::ChartPanel *revenuePanel() const { return revenue_; }
    common::ChartPanel *openPanel() const { return open_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillCodes();
    store::Database &db_;
    QSpinBox *year_;
    QComboBox *by_, *code_;
    widgets::DateField *date_;
    QTabWidget *tabs_;
    common::ChartPanel *revenue_, *open_;
};

} // namespace bookkeeping
