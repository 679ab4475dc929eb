#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace dunning {

// "Drukowanie zakresu upomnień".
class TFprint_range : public QDialog {
    Q_OBJECT
public:
    explicit TFprint_range(QWidget *parent = nullptr);
    QLineEdit *fromEdit() const { return from_; }
    QLineEdit *toEdit() const { return to_; }
    QCheckBox *withCopyBox() const { return withCopy_; }
    // "Drukuj": the reminders from "Od numeru" on, in the register's order,
    // up to the first one numbered above "Do numeru".
    void printClicked();

private:
    QLineEdit *from_, *to_;
    QCheckBox *withCopy_;
};


} // namespace dunning
