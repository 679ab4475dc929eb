#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {
class DBGrid;
class DBEdit;
class DBLookupCombo;
}

namespace dunning {

class TFEsfkrn;
class TFfind_sfkrn;
class TFIsfkrn;

// "Zapisy nie rozliczone": the register of unsettled entries with the
// contractor, reminder and titles of the current entry.
class TFBsfkrn : public QDialog {
    Q_OBJECT
public:
    explicit TFBsfkrn(QWidget *parent = nullptr);

    void activate(); // what each activation does
    void change();
    void remove();
    void search();
    void details();
    void setSortOrder(int item);
    void help();

    widgets::DBGrid *grid() const { return grid_; }
    widgets::DBGrid *remindersGrid() const { return upn_; }
    widgets::DBGrid *titlesGrid() const { return tyt_; }
    QLineEdit *contractorName() const { return name_; }
    QPushButton *registerButton() const { return ewidencja_; }
    QPushButton *summaryButton() const { return zestawienie_; }

    // The printouts of "Ewidencja" and "Zestawienie" (set when they exist).
    std::function<void()> printList, printSummary;

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void followEntry();
    widgets::DBGrid *grid_, *upn_, *tyt_;
    widgets::DBLookupCombo *kop_;
    QLineEdit *name_;
    QButtonGroup *sort_;
    QPushButton *ewidencja_, *zestawienie_;
};

// "Edycja  - zapis nie rozliczony": posts or cancels the entry itself.
class TFEsfkrn : public QDialog {
    Q_OBJECT
public:
    explicit TFEsfkrn(QWidget *parent = nullptr);
    void okClicked();
    void cancelClicked();

protected:
    void reject() override; // Escape and the frame ask like "Anuluj"

private:
    widgets::DBEdit *amount_;
};

// "Szukaj": by identifier, or by the contractor's name.
class TFfind_sfkrn : public QDialog {
    Q_OBJECT
public:
    explicit TFfind_sfkrn(QWidget *parent = nullptr);
    QLineEdit *identEdit() const { return ident_; }
    QLineEdit *nameEdit() const { return name_; }
    void okClicked();

private:
    QLineEdit *ident_, *name_;
};

// "Zapis nie rozliczony -szczegóły".
class TFIsfkrn : public QDialog {
    Q_OBJECT
public:
    explicit TFIsfkrn(QWidget *parent = nullptr);
};

// Adds an entry: the contractor is chosen first, then the editor is shown.
// Called by "Dodaj" of the register and by the main window.
void addUnsettledEntry();


} // namespace dunning
