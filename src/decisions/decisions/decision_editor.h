#pragma once

#include "platform/store/table.h"

#include <QDialog>
#include <QDate>

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace widgets {
class EditGuard;
class DBDateEdit;
class DBEdit;
class DBRadioGroup;
class DBCheckBox;
class DBMemo;
}

namespace decisions {

class Decisions;

// "Decyzja": bound to the current decision of `red` in edit or insert state.
// "OK" checks in order, copies the contractor and posts; the caller cancels
// when the window closes otherwise.
class TFEred : public QDialog {
    Q_OBJECT
public:
    TFEred(store::Table *red, store::Table *ek, Decisions &rules, QWidget *parent = nullptr);

    // Restricted mode (an approved cyclic decision): the main data cannot change.
    void setRestricted(bool restricted);
    bool restricted() const { return restricted_; }
    // Opens the contractors register to choose another one; set by the program.
    std::function<bool()> chooseContractor;
    // Today, for the validity check; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void addTermDays(); // "Dodaj 28 dni"
    bool accept_();     // the checks of "OK"; true when the dialog closed

    QPushButton *termButton() const { return term_; }
    QPushButton *contractorButton() const { return contractor_; }
    QPushButton *okButton() const { return ok_; }
    widgets::DBEdit *field(const QString &name) const;
    widgets::DBDateEdit *dateField(const QString &name) const;
    widgets::DBRadioGroup *kindGroup() const { return kind_; }
    widgets::DBCheckBox *withoutEndBox() const { return withoutEnd_; }

    void reject() override; // Esc and "Anuluj" ask when something was changed

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showContractor();
    widgets::EditGuard *guard_;
    store::Table *red_, *ek_;
    Decisions &rules_;
    bool restricted_ = false;
    widgets::DBRadioGroup *kind_;
    widgets::DBCheckBox *withoutEnd_;
    QPushButton *term_, *contractor_, *ok_;
    QLineEdit *ekNumer_, *ekSymbol_, *ekNazwa_, *ekNazwa2_, *ekNip_;
};

} // namespace decisions
