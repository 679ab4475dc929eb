#pragma once

#include "platform/store/table.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace widgets {
class DBGrid;
class DBEdit;
}

namespace common {

// What the contractors register works on: the program's views of "ek",
// "param" and "ewoj" and its connection.
struct ContractorViews {
    store::Table *ek = nullptr;
    store::Table *param = nullptr;
    store::Table *ewoj = nullptr;
};

// The differences between the programs that keep the register.
struct ContractorOptions {
    bool detailsButton = true;
    bool filterBox = true;
    bool doubleClickChooses = false;
    // Asked before a delete; returns false (after telling the user why) to keep
    // the contractor.
    std::function<bool(store::Table &ek)> deleteCheck;
    // Runs with a new contractor (the record being appended), in the
    // transaction that stores him; throwing stores neither.
    std::function<void(store::Table &ek)> afterNewContractor;
};

class TFEek;
class TFfind_ek;
class TFIek;

// "Ewidencja kontrahentów": browse and edit, or choose a contractor.
class TFBek : public QDialog {
    Q_OBJECT
public:
    TFBek(ContractorViews views, ContractorOptions options, QWidget *parent = nullptr);
    ~TFBek() override;

    // Shows the register with a coloured prompt (0 normal, 1 yellow, 2 white);
    // the chosen contractor is the current record. Returns the dialog result.
    int choose(const QString &prompt, int colour);
    // Shows it as the register itself.
    int browse();

    void add();
    void change();
    void remove();
    void search();
    void details();
    void setSortOrder(int item); // 0 "Wg numeru" .. 3 "Wg numeru NIP"
    void setFilter(bool on);     // the check box "Tylko z zapisami nie rozliczonymi"
    // One typed character: the first contractor whose name begins with it.
    void quickSearch(const QString &character);

    bool editingExisting() const { return editingExisting_; }
    QCheckBox *filterBox() const { return filter_; }
    widgets::DBGrid *grid() const { return grid_; }
    TFEek *editor() const { return editor_; }
    TFfind_ek *finder() const { return finder_; }
    TFIek *detailWindow() const { return details_; }
    QLabel *promptPanel() const { return prompt_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPrompt(const QString &text, int colour);

    ContractorViews v_;
    ContractorOptions o_;
    bool editingExisting_ = false;
    QLabel *prompt_;
    widgets::DBGrid *grid_;
    QCheckBox *filter_ = nullptr;
    TFEek *editor_;
    TFfind_ek *finder_;
    TFIek *details_;
};

// "Edycja kontrahenta": bound to the current record of the contractors view.
// Validates on "OK"; the caller posts or cancels.
class TFEek : public QDialog {
    Q_OBJECT
public:
    explicit TFEek(ContractorViews views, QWidget *parent = nullptr);
    // The checks of "OK" in order; true when the editor may close with OK.
    bool validate();
    QTabWidget *pages() const { return pages_; }
    void prepare(bool adding); // "Numer" editable only for a new contractor

private:
    ContractorViews v_;
    QTabWidget *pages_;
    widgets::DBEdit *numer_;
};

// "Szukaj": by number, name (prefix, then anywhere) or NIP.
class TFfind_ek : public QDialog {
    Q_OBJECT
public:
    TFfind_ek(store::Table *ek, QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return name_; }
    QLineEdit *nipEdit() const { return nip_; }
    QLineEdit *numberEdit() const { return number_; }

private:
    void okClicked();
    store::Table *ek_;
    QLineEdit *name_, *nip_, *number_;
};

// "Kontrahent - szczegóły".
class TFIek : public QDialog {
    Q_OBJECT
public:
    TFIek(store::Table *ek, QWidget *parent = nullptr);
    QLabel *individualAccount() const { return account_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    store::Table *ek_;
    QLabel *account_;
};

} // namespace common
