#pragma once

#include "platform/text/currency.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace widgets { class DateField; }

namespace decisions {

// "Data zapłaty": today each time it is shown.
class TFdata_zaplaty : public QDialog {
    Q_OBJECT
public:
    explicit TFdata_zaplaty(QWidget *parent = nullptr);
    QDate date() const { return date_; }
    widgets::DateField *dateEdit() const { return edit_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();
    widgets::DateField *edit_;
    QDate date_;
};

// "Rozliczenie": the amount due, the prepayment and what was paid; "OK"
// computes the new prepayment.
class TFrozliczenie : public QDialog {
    Q_OBJECT
public:
    explicit TFrozliczenie(QWidget *parent = nullptr);
    void setAmounts(text::Currency due, text::Currency prepayment);
    text::Currency newPrepayment() const { return newPrepayment_; }
    QLineEdit *paidEdit() const { return paid_; }
    QLineEdit *dueEdit() const { return due_; }
    QLineEdit *prepaymentEdit() const { return prepayment_; }

private:
    void okClicked();
    QLineEdit *due_, *prepayment_, *paid_;
    text::Currency dueValue_, prepaymentValue_, newPrepayment_;
};

// "Data należności": the dates of a yearly run of cyclic receivables.
class TFdata_nal : public QDialog {
    Q_OBJECT
public:
    explicit TFdata_nal(QWidget *parent = nullptr);
    QDate issued() const { return issued_; }
    QDate due() const { return due_; }
    widgets::DateField *issuedEdit() const { return issuedEdit_; }
    widgets::DateField *dueEdit() const { return dueEdit_; }
    // The day the dialog proposes its dates from (the program's today).
    void setToday(const QDate &d) { today_ = d; }
    // 15 January of today's year, or of the next one once that day has passed.
    static QDate proposedDue(const QDate &today);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();
    widgets::DateField *issuedEdit_, *dueEdit_;
    QDate issued_, due_, today_;
};

} // namespace decisions
