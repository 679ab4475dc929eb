#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace widgets { class DateField; }

namespace dunning {

// "Za okres": which reminders or titles a register print covers, by dates or
// by numbers. The controls keep what was typed between showings; the callers
// read the range converted at the last "OK".
class TFfind_period : public QDialog {
    Q_OBJECT
public:
    enum Kind { All, ByDates, ByNumbers };
    struct Range {
        Kind kind = All;
        QDate dateFrom, dateTo;            // with ByDates
        qint64 numberFrom = 0, numberTo = 0; // with ByNumbers
        bool withCancelled = false;        // "Razem z anulowanymi"
        // Whether a document of this date and number falls in the range; the
        // ends are not put in order, so a start after the end covers nothing.
        bool covers(const QDate &date, qint64 number) const;
    };

    explicit TFfind_period(QWidget *parent = nullptr);
    const Range &range() const { return range_; }
    // The register prints start with empty numbers.
    void clearNumbers();

    widgets::DateField *dateFromField() const { return dateFrom_; }
    widgets::DateField *dateToField() const { return dateTo_; }
    QLineEdit *numberFromEdit() const { return numberFrom_; }
    QLineEdit *numberToEdit() const { return numberTo_; }
    QCheckBox *withCancelledBox() const { return withCancelled_; }
    QRadioButton *kindButton(Kind kind) const { return kinds_[kind]; }

private:
    bool okClicked();
    widgets::DateField *dateFrom_, *dateTo_;
    QLineEdit *numberFrom_, *numberTo_;
    QCheckBox *withCancelled_;
    QRadioButton *kinds_[3];
    Range range_;
};


} // namespace dunning
