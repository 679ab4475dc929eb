#pragma once

#include "platform/store/table.h"
#include "decisions/reports/reports.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace widgets { class DateField; }

namespace decisions {

// "Parametry": the office data and the date of the next cyclic run, bound to
// "rparam" in edit state; "OK" posts, "Anuluj" cancels.
class TFparam : public QDialog {
    Q_OBJECT
public:
    TFparam(store::Table *rparam, QWidget *parent = nullptr);
    bool okClicked();

private:
    store::Table *rparam_;
};

// "Szukaj decyzji": the number, found in the view of the tab that opened it.
class TFfind_red : public QDialog {
    Q_OBJECT
public:
    explicit TFfind_red(QWidget *parent = nullptr);
    void setTable(store::Table *t) { table_ = t; }
    store::Table *table() const { return table_; }
    QLineEdit *numberEdit() const { return number_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();
    store::Table *table_ = nullptr;
    QLineEdit *number_;
};

// "Wydruk rejestru" and "Wydruk płatności": the period and the choices; the
// print button builds and previews, "OK" closes.
class TFprint_rej : public QDialog {
    Q_OBJECT
public:
    // `payments`: the payments register, else the decision register.
    TFprint_rej(store::Database &db, bool payments, QWidget *parent = nullptr);
    ~TFprint_rej() override;
    widgets::DateField *fromEdit() const { return from_; }
    widgets::DateField *toEdit() const { return to_; }
    QCheckBox *onlyApproved() const { return onlyApproved_; }
    QCheckBox *onlyOneTime() const { return onlyOneTime_; }
    QCheckBox *onlyCyclic() const { return onlyCyclic_; }
    QCheckBox *onlyOpen() const { return onlyOpen_; }
    // Builds the printout; shows "Błąd obliczeń..." and gives none when the
    // period is not two dates or the query fails.
    std::optional<report::Document> build();
    void printClicked();

private:
    store::Database &db_;
    bool payments_;
    std::unique_ptr<store::Query> rows_;
    widgets::DateField *from_, *to_;
    QCheckBox *onlyApproved_ = nullptr, *onlyOneTime_ = nullptr, *onlyCyclic_ = nullptr, *onlyOpen_ = nullptr;
};

} // namespace decisions
