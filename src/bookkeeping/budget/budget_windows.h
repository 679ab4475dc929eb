#pragma once

#include "bookkeeping/budget/plan_execution.h"

#include "common/windows/dictionaries.h"
#include "platform/report/page.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QSpinBox;
class QTableWidget;

namespace bookkeeping {

class TDM;
class TFMenu;
struct Body;

// "Plan dochodów": the planned revenue per year and budget classification.
class TFPlan : public common::TFDictionary {
    Q_OBJECT
public:
    // `year` gives a new row its year.
    TFPlan(store::Table *dplan, std::function<int()> year, QWidget *parent = nullptr);
};

// The statutory report of the plan's execution, its preview and export.
class TFRb27s : public QDialog {
    Q_OBJECT
public:
    explicit TFRb27s(store::Database &db, QWidget *parent = nullptr);

    // Reads the figures for the year and month chosen; false (with a
    // message) when the database refuses.
    bool refresh();
    void showPreview();  // "Podgląd"
    void exportLines();  // "Eksport"

    QSpinBox *yearField() const { return year_; }
    QSpinBox *monthField() const { return month_; }
    QTableWidget *grid() const { return grid_; }
    QListWidget *checks() const { return checks_; }
    const QList<PlanLine> &lines() const { return lines_; }
    // The laid-out pages of the lines shown.
    report::Document document() const;

    std::function<QDate()> today = [] { return QDate::currentDate(); };

protected:
    void showEvent(QShowEvent *e) override;

private:
    store::Database &db_;
    QSpinBox *year_, *month_;
    QTableWidget *grid_;
    QListWidget *checks_;
    QLabel *period_;
    QList<PlanLine> lines_;
    int shownYear_ = 0, shownMonth_ = 0;
};

// The caption and the text of the identity check of a line that breaks it.
QString identityNote(const PlanLine &line);

// The printout: A4 landscape, the form's column headings.
report::Document planExecutionReport(const QList<PlanLine> &lines, int year, int month, const Body &body);

// The two commands in "Raporty" of the main window and their windows.
class BudgetCommands : public QObject {
    Q_OBJECT
public:
    BudgetCommands(TFMenu *menu, TDM *dm);
    TFPlan *planWindow() const { return plan_; }
    TFRb27s *reportWindow() const { return report_; }

private:
    TFPlan *plan_;
    TFRb27s *report_;
};

} // namespace bookkeeping
