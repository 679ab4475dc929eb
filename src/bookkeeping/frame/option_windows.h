#pragma once

#include "platform/store/table.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace widgets { class DBCheckBox; }

namespace bookkeeping {

// "INFORMACJA": shown at start when the calendar year differs from the
// book's year; offers the year close or the deletion of all documents.
class TFRok : public QDialog {
    Q_OBJECT
public:
    enum Choice { Continue, CloseYear, DeleteData };
    explicit TFRok(QWidget *parent = nullptr);
    // Fills the two years; done on each showing by the caller.
    void setYears(int bookYear, int calendarYear);
    Choice choice() const { return choice_; }
    QPushButton *button(Choice c) const { return buttons_[c]; }
    QLineEdit *bookYearBox() const { return book_; }
    QLineEdit *calendarYearBox() const { return calendar_; }

    // Run with the dialog hidden, before it closes.
    std::function<void()> closeYear;
    std::function<void()> deleteData;

private:
    void chosen(Choice c);
    QLineEdit *book_, *calendar_;
    QPushButton *buttons_[3] = {};
    Choice choice_ = Continue;
};

// "Numeracja": the next contractor number of "param".
class TFNumeracja : public QDialog {
    Q_OBJECT
public:
    TFNumeracja(store::Table *param, QWidget *parent = nullptr);
};

// "Opcje programu": the body's data in "param", the balance-confirmation text
// and the log-in switch in "dparam". The caller puts both in edit and posts
// or cancels them by the result.
class TFOpcje : public QDialog {
    Q_OBJECT
public:
    TFOpcje(store::Table *param, store::Table *dparam, QWidget *parent = nullptr);
    widgets::DBCheckBox *loginBox() const { return login_; }
    TFNumeracja *numbering() const { return numbering_; }
    void numberContractors(); // "Numeracja kontrahentów"
    // The prefix of individual accounts as typed: empty, or 8 to 23 digits.
    bool accountPrefixOk();

private:
    store::Table *param_;
    widgets::DBCheckBox *login_;
    TFNumeracja *numbering_;
};

} // namespace bookkeeping
