#pragma once

#include "common/windows/program_frame.h"

#include "bookkeeping/dictionaries/dictionary_windows.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace common { class TFBek; class TFLogin; class TFChPass; }
namespace widgets { class DBGrid; class DBNavigator; }

namespace bookkeeping {

class TDM;
class Documents;
class TFEdowod;
class TFZmianaIden;
class TFRok;
class TFOpcje;

// What the main window does, as its buttons and menu items name it.
enum class Action {
    Add, Change, Delete, Print, Post, PostAll, Reverse, Settlements, Templates, OpeningBalance,
    CurrentYear, ClosedPeriods,
    Contractors, Outposts, Branches, Places, Paragraphs, Types, Symbols, Accounts,
    DocumentsReport, AccountReport, ContractorTotalsReport, UnsettledReport, BalanceConfirmation,
    ChangePassword, RepairCounter, CheckCodes, DeleteData, Parameters,
    Information, About, Exit, Search, ImportStatement, Summary,
};

// Main window "FENWA": the book of documents and every command.
class TFMenu : public common::ProgramMainWindow {
    Q_OBJECT
public:
    explicit TFMenu(QWidget *parent = nullptr);
    ~TFMenu() override; // starts the backup unless the data module failed

    // Binds the window to the data module and creates the windows it opens.
    void attach(TDM *dm);
    void setDataModuleFailed() { start_.dataModuleFailed = true; }
    void setLoginRequired(bool on) { start_.loginRequired = on; }

    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void run(Action a);
    void setSort(int item); // index into the items of "Sortowanie"
    bool closedPeriod() const { return closedPeriod_; }
    void onActivate() override;

    // The document commands.
    void addDocument();
    void changeDocument();
    void deleteDocument();
    void postDocument();
    void postAll();
    void reverseDocument();
    void enterClosedPeriod();
    void leaveClosedPeriod();
    void checkCodes();
    void repairCounter();

    QToolButton *toolButton(const QString &caption) const;
    QAction *menuAction(const QString &menu, const QString &item) const;
    widgets::DBGrid *grid() const { return grid_; }
    widgets::DBNavigator *navigator() const { return navigator_; }
    QRadioButton *sortButton(int item) const;
    QLabel *modeLabel() const { return mode_; }
    QLabel *yearPanel() const { return yearPanel_; }
    TFEdowod *documentWindow() const { return document_; }
    TFZmianaIden *identifierWindow() const { return identifier_; }
    TFRok *yearCheck() const { return yearCheck_; }
    TFOpcje *optionsWindow() const { return options_; }
    const DictionaryWindows &dictionaries() const { return dictionaries_; }
    common::TFBek *contractors() const { return bek_; }
    common::TFLogin *loginDialog() const { return login_; }
    bool activated() const { return !start_.firstActivationPending && !start_.activating; }

    // Run by "Bilans otwarcia" and "Usunięcie danych", and by the year check.
    std::function<void()> closeYear;
    std::function<void()> deleteAllData;
    // The commands another part of the program provides (reports, print,
    // settlements, document search); absent ones do nothing.
    std::map<Action, std::function<void()>> extraCommands;

protected:

private:
    void buildMenu();
    void buildToolBars();
    QWidget *buildBook();
    store::Table *shown() const; // "ddkn", or "ddknzo" in closed-period mode
    bool refusedInClosedPeriod(Action a) const;
    void refreshGrid();
    void showYear();
    void options();
    void changePassword();
    bool pickCode(const QString &column, QVariant *value);

    TDM *dm_ = nullptr;
    std::unique_ptr<Documents> documents_;
    widgets::DBGrid *grid_ = nullptr;
    widgets::DBNavigator *navigator_ = nullptr;
    QRadioButton *sort_[15] = {};
    QButtonGroup *sortGroup_ = nullptr;
    QLabel *mode_ = nullptr;
    QLabel *dbPanel_ = nullptr, *yearPanel_ = nullptr;
    std::map<QString, QToolButton *> buttons_;
    QDialog *about_ = nullptr, *info_ = nullptr;
    TFEdowod *document_ = nullptr;
    TFZmianaIden *identifier_ = nullptr;
    TFRok *yearCheck_ = nullptr;
    TFOpcje *options_ = nullptr;
    DictionaryWindows dictionaries_;
    common::TFBek *bek_ = nullptr;
    common::TFLogin *login_ = nullptr;
    common::TFChPass *chpass_ = nullptr;

    bool closedPeriod_ = false;
    common::StartFlags start_;
};

} // namespace bookkeeping
