#pragma once

#include "platform/widgets/number_search.h"

#include "dunning/frame/option_windows.h"
#include "dunning/registers/register_window.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace widgets {
class DBGrid;
class DBEdit;
class DBDateEdit;
}

namespace dunning {

// "Upomnienia": the reminder headers and, below, the positions of the current
// one.
class TFBupom : public RegisterWindow {
    Q_OBJECT
public:
    explicit TFBupom(QWidget *parent = nullptr);

    void addReminder();     // "Dodaj" under the headers
    void change() override; // "Zmień"
    void interest();        // "Odsetki"
    void addPosition();     // "Dodaj" under the positions
    void removePosition();  // "Usuń" under the positions
    void help();            // "Pomoc"

    // "Ewidencja bez kosztów upomnienia", read by the register printout.
    bool registerWithoutCosts() const;
    void setRegisterWithoutCosts(bool on);

    widgets::DBGrid *headersGrid() const { return upn_; }
    widgets::DBGrid *positionsGrid() const { return upp_; }

    // The printouts and the title creation, set by the windows that build
    // them; a button whose function is not set is shown disabled.
    std::function<void()> printInterest, preview, print, printRange, printStatement, printRegister, createTitle;

protected:
    void add() override { addReminder(); }
    QDialog *searchDialog() const override;
    QDialog *detailsDialog() const override;
    bool isLastDrawn(qint64 id) override;
    void removeStored(qint64 id, bool decreaseNumber) override;
    void storeCancelled(store::Table &t, bool cancelled) override;

private:
    widgets::DBGrid *upn_, *upp_;
    QCheckBox *withoutCosts_;
};

// "Nagłówek upomnienia": the current header in edit state.
class TFEupn : public QDialog {
    Q_OBJECT
public:
    explicit TFEupn(QWidget *parent = nullptr);
    void okClicked();
    void cancelClicked();

protected:
    void reject() override; // Escape and the frame ask like "Anuluj"

private:
    widgets::DBEdit *numer_, *koszty_;
    widgets::DBDateEdit *data_, *dataDor_;
};

// "Pozycja upomnienia": the new position in insert state.
class TFEupp : public QDialog {
    Q_OBJECT
public:
    explicit TFEupp(QWidget *parent = nullptr);
    void okClicked();

private:
    widgets::DBEdit *kwota_, *kwotaOd_;
    widgets::DBDateEdit *dataFakt_, *odsetkiOd_;
};

// "Szukaj": a reminder by its number.
class TFfind_upn : public widgets::NumberSearch {
    Q_OBJECT
public:
    explicit TFfind_upn(QWidget *parent = nullptr);
};

// "Upomnienie - szczegóły": the current header, read only.
class TFIupn : public QDialog {
    Q_OBJECT
public:
    explicit TFIupn(QWidget *parent = nullptr);
};

// "Upomnienia - opis".
class TFHupom : public TFHopis {
    Q_OBJECT
public:
    explicit TFHupom(QWidget *parent = nullptr);
    static const QStringList kLines;
};

// The register, positioned on the reminder with this Id_upn when one is given.
void showReminderRegister(qint64 idUpn = 0);
// Main window, "Dodaj nowe": a contractor, an empty reminder for him, its
// header editor, then the register.
void addReminderFromMainWindow();


} // namespace dunning
