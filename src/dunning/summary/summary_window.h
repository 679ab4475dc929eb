#pragma once

#include "platform/store/database.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace common { class ChartPanel; }
namespace widgets { class DateField; }

namespace dunning {

// "Podsumowanie": the open receivables by age past due, the ten largest
// debtors, and the reminders and titles of the last twelve months, for all
// contractors or for one chosen from the register.
class TFPodsumowanie : public QDialog {
    Q_OBJECT
public:
    explicit TFPodsumowanie(store::Database &db, QWidget *parent = nullptr);

    // Chooses a contractor the way the program does (the register of
    // contractors); nullopt when the clerk closes it without one.
    std::function<std::optional<std::pair<qint64, QString>>()> chooseContractor;

    // Reads the figures again for the date and contractor shown; false (with
    // a message) when the date is wrong or the database refuses.
    bool refresh();
    void pickContractor(); // "Wybierz kontrahenta"
    void allContractors(); // "Wszyscy kontrahenci"

    widgets::DateField *dateField() const { return date_; }
    QTabWidget *tabs() const { return tabs_; }
    common::ChartPanel *agePanel() const { return age_; }
    common::ChartPanel *debtorsPanel() const { return debtors_; }
    common::ChartPanel *monthsPanel() const { return months_; }
    QLabel *contractorLabel() const { return who_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    store::Database &db_;
    widgets::DateField *date_;
    QLabel *who_;
    QTabWidget *tabs_;
    common::ChartPanel *age_, *debtors_, *months_;
    std::optional<qint64> contractor_;
    QString contractorName_;
};

} // namespace dunning
