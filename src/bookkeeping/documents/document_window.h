#pragma once

#include "platform/store/table.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace widgets {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBRadioGroup;
class EditGuard;
}

namespace bookkeeping {

class Documents;

// "Dni płatności": how many days after the document date the payment is due.
// Keeps the last choice between showings.
class TFDni : public QDialog {
    Q_OBJECT
public:
    explicit TFDni(QWidget *parent = nullptr);
    int days() const { return days_; } // of the last "OK"
    QLineEdit *otherEdit() const { return other_; }
    QButtonGroup *choices() const { return group_; }

private:
    void okClicked();
    QButtonGroup *group_;
    QLineEdit *other_;
    int days_ = 7;
};

// "Dowód księgowy": bound to the current document of the view of "ddkn" in
// edit or insert state. "OK" checks and saves it; "Anuluj" leaves the caller
// to cancel it.
class TFEdowod : public QDialog {
    Q_OBJECT
public:
    TFEdowod(store::Table *ddkn, store::Table *symbols, Documents &rules, QWidget *parent = nullptr);

    // Picks a code from its dictionary window (column "Kwn", "Kma", "Ktyp" ...);
    // false when the window was left without "OK". Set by the program.
    std::function<bool(const QString &column, QVariant *value)> pick;
    // Shows the templates window; the chosen template, or null. Set by the program.
    std::function<const store::FieldReader *()> chooseTemplate;
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    bool okClicked();     // true when the document was saved and the window closed
    bool saveAndCopy();   // "Zapisz i kopiuj"; true when the copy is open
    void insertTemplate(); // "Wstaw wzorzec"
    void paymentTerm();   // the button beside "Data płatności"
    void copyAmount();    // debit amount into the credit amount
    void symbolChosen();  // the symbol list closed on a symbol

    widgets::DBEdit *field(const QString &column) const;
    widgets::DBDateEdit *dateField(const QString &column) const;
    widgets::DBLookupCombo *symbolList() const { return symbol_; }
    widgets::DBRadioGroup *kindGroup() const { return kind_; }
    QPushButton *button(const QString &name) const;
    TFDni *termDialog() const { return term_; }
    void reject() override; // Esc and "Anuluj" ask when something was changed

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool saveDocument(); // the typed values, the check and the save; told when refused
    store::Table *ddkn_;
    store::Table *symbols_;
    Documents &rules_;
    widgets::DBLookupCombo *symbol_;
    widgets::DBRadioGroup *kind_;
    TFDni *term_;
    widgets::EditGuard *guard_;
};

// "Zmiana identyfikatora": only the identifier and the kind of a posted
// document can be changed. The caller posts on "OK" and cancels otherwise.
class TFZmianaIden : public QDialog {
    Q_OBJECT
public:
    TFZmianaIden(store::Table *ddkn, QWidget *parent = nullptr);
    widgets::DBEdit *identifier() const { return iden_; }
    widgets::DBRadioGroup *kindGroup() const { return kind_; }

private:
    widgets::DBEdit *iden_;
    widgets::DBRadioGroup *kind_;
};

} // namespace bookkeeping
