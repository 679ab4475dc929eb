#pragma once

#include "platform/store/table.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace widgets {

// "Szukaj" by a record's number: the typed whole number is located on one
// field of a view, which then stands on the record found. Anything but a
// whole number gets `notANumber`; a number not found "Nie znaleziono
// rekordu."; in both cases the dialog stays open.
class NumberSearch : public QDialog {
    Q_OBJECT
public:
    NumberSearch(const QString &name, store::Table *table, const QString &field, const QString &notANumber,
                 QWidget *parent = nullptr);
    QLineEdit *numberEdit() const { return numer_; }
    void okClicked();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QPointer<store::Table> table_;
    QString field_;
    QString notANumber_;
    QLineEdit *numer_;
};

} // namespace widgets
