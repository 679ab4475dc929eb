#pragma once

#include "bookkeeping/reports/filter_rows.h"
#include "bookkeeping/reports/report_selections.h"

#include "platform/report/page.h"
#include "platform/widgets/dbgrid.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace store { class Database; class Query; class Table; }
namespace widgets { class DateField; class DBGrid; }

namespace bookkeeping {

class TDM;

// Rows of a query for a read-only grid.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryModel(QList<widgets::GridColumn> columns, QObject *parent = nullptr);
    void setQuery(store::Query *q); // read again; nullptr empties the grid
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const QList<widgets::GridColumn> &columns() const { return columns_; }

private:
    QList<widgets::GridColumn> columns_;
    QList<int> positions_;
    store::Query *q_ = nullptr;
};

// What the report windows share: the database, the pickers of the dictionary
// windows and the contractors register, and whether the main window shows
// the closed years.
struct ReportContext {
    TDM *dm = nullptr;
    // Shows the picker for a code column ("Kwn", "Ktyp" … "Kkontrahent",
    // "Dsymbol"); true with the chosen number (symbol) when it closed with "OK".
    CodePicker pick;
    std::function<bool()> closedYears = [] { return false; };
    // Shows a laid-out report; the default previews it.
    std::function<void(const report::Document &doc, QWidget *parent)> show;
};

// "Raport - dowody ".
class TFRdow : public QDialog {
    Q_OBJECT
public:
    TFRdow(const ReportContext &context, QWidget *parent = nullptr);
    ~TFRdow() override;
    void search();           // "Wyszukaj"
    void allDates();         // "Wszystkie daty dow."
    void report(bool settlement); // "Raport-dowody" / "Raport-rozliczenie"
    store::Query *result() const { return result_.get(); }
    widgets::DateField *fromBox() const { return period_->from(); }
    widgets::DateField *toBox() const { return period_->to(); }
    QCheckBox *onlyPostedBox() const { return posted_; }
    QCheckBox *onlyOpenBox() const { return open_; }
    QRadioButton *kindButton(int i) const { return kinds_[i]; }
    CodeFilter *filter(const QString &caption) const;
    QTableView *grid() const { return grid_; }

private:
    ReportContext c_;
    PeriodRows *period_;
    QRadioButton *kinds_[3] = {};
    QCheckBox *posted_, *open_;
    FilterRows *filters_;
    std::unique_ptr<store::Query> result_;
    QueryModel *model_;
    QTableView *grid_;
};

// "Stan konta".
class TFRkonto : public QDialog {
    Q_OBJECT
public:
    TFRkonto(const ReportContext &context, QWidget *parent = nullptr);
    void calculate(); // "Oblicz"
    QLineEdit *accountBox() const { return account_; }
    widgets::DateField *fromBox() const { return period_->from(); }
    widgets::DateField *toBox() const { return period_->to(); }
    QRadioButton *dateButton(int i) const { return dates_[i]; }
    CodeFilter *filter(const QString &caption) const;

private:
    ReportContext c_;
    QLineEdit *account_;
    PeriodRows *period_;
    QRadioButton *dates_[3] = {};
    FilterRows *filters_;
};

// "Sumy stron wg kontrahentów".
class TFRrozdow : public QDialog {
    Q_OBJECT
public:
    TFRrozdow(const ReportContext &context, QWidget *parent = nullptr);
    ~TFRrozdow() override;
    void calculate(); // "Oblicz"
    QRadioButton *kindButton(int i) const { return kinds_[i]; }

private:
    ReportContext c_;
    QRadioButton *kinds_[2] = {};
    std::unique_ptr<store::Query> totals_;
};

// "Rozliczenie ogólne": who still owes how much.
class TFRroz : public QDialog {
    Q_OBJECT
public:
    TFRroz(const ReportContext &context, QWidget *parent = nullptr);
    ~TFRroz() override;
    void search(); // "Wyszukaj"
    void report(bool detailed);
    QRadioButton *onlyOneButton() const { return one_; }
    QRadioButton *everyoneButton() const { return all_; }
    QLineEdit *contractorBox() const { return contractor_; }
    QTableView *contractorsGrid() const { return upper_; }
    widgets::DBGrid *documentsGrid() const { return lower_; }
    store::Query *result() const { return result_.get(); }

private:
    void showDocumentsOf(int row);
    ReportContext c_;
    QRadioButton *all_, *one_;
    QLineEdit *contractor_;
    std::unique_ptr<store::Query> result_;
    QueryModel *model_;
    QTableView *upper_;
    widgets::DBGrid *lower_;
};

// "Raport - potwierdzenie salda".
class TFRpotw : public QDialog {
    Q_OBJECT
public:
    TFRpotw(const ReportContext &context, QWidget *parent = nullptr);
    ~TFRpotw() override;
    void showContractor(); // "Pokaż kontrahenta"
    int printAll();        // "Drukuj wszystkich": how many contractors were printed
    widgets::DateField *dayBox() const { return day_; }
    QLineEdit *contractorBox() const { return contractor_; }

private:
    bool select(qint64 contractor);
    report::Document confirmation(qint64 contractor);
    ReportContext c_;
    widgets::DateField *day_;
    QLineEdit *contractor_;
    std::unique_ptr<store::Query> docs_;
};

// "Szukaj dowodu": moves the main grid to a document.
class TFSzukaj : public QDialog {
    Q_OBJECT
public:
    TFSzukaj(std::function<store::Table *()> table, QWidget *parent = nullptr);
    bool find(); // "OK": searches and stays open
    QLineEdit *symbolBox() const { return symbol_; }
    QLineEdit *numberBox() const { return number_; }
    QLineEdit *identifierBox() const { return iden_; }

private:
    std::function<store::Table *()> table_;
    QLineEdit *symbol_, *number_, *iden_;
};

} // namespace bookkeeping
