#pragma once

#include "common/windows/program_frame.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QTabWidget;
class QToolButton;
class QRadioButton;

namespace common { class TFBek; class TFBeus; class TFBewoj; class TFLogin; class TFChPass; }
namespace widgets { class DBGrid; }

namespace decisions {

class TDM;
class Decisions;
class Payments;
class CyclicGeneration;
class Handover;
class TFEred;
class TFfind_red;
class TFparam;
class TFdata_zaplaty;
class TFrozliczenie;
class TFdata_nal;
class TFprint_rej;

// What the main window does, as its buttons and menu items name it.
enum class Action {
    Add, Change, Delete, Approve, Generate, Settle, HandOver, DecisionRegister, PaymentsRegister,
    Contractors, TaxOffices, Voivodeships, Parameters, ChangePassword, Information, About, Exit,
    Statement,
};

// Main window "Decyzje": the decisions and receivables tabs and every command.
class TFMenu : public common::ProgramMainWindow {
    Q_OBJECT
public:
    explicit TFMenu(QWidget *parent = nullptr);
    ~TFMenu() override;

    // Binds the window to the data module and creates the windows it opens.
    void attach(TDM *dm, QDialog *about, QDialog *info);
    // The data module could not be made: no backup at exit.
    void setDataModuleFailed() { start_.dataModuleFailed = true; }
    void setLoginRequired(bool on) { start_.loginRequired = on; }

    // Today for every date rule; tests pin it.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    void run(Action a);
    void showTab(int tab); // 0 decisions, 1 receivables
    void setSort(int tab, int item); // "Id", "Numer", "Data wyst.", "Data plat.", "Id. kontrah."
    void search(int tab);
    void onActivate() override;

    // The actions themselves.
    void addDecision();
    void changeDecision();
    void deleteDecision();
    void approveDecision();
    void generateCyclic();
    void settle();
    void handOver();

    QToolButton *toolButton(const QString &caption) const;
    QAction *menuAction(const QString &menu, const QString &item) const;
    QTabWidget *tabs() const { return tabs_; }
    widgets::DBGrid *decisionsGrid() const { return grids_[0]; }
    widgets::DBGrid *receivablesGrid() const { return grids_[1]; }
    QRadioButton *sortButton(int tab, int item) const;
    TFEred *editor() const { return editor_; }
    common::TFBek *contractors() const { return bek_; }
    TFfind_red *finder() const { return find_; }
    TFprint_rej *registerDialog() const { return printRegister_; }
    TFprint_rej *paymentsDialog() const { return printPayments_; }
    TFparam *parametersDialog() const { return params_; }
    common::TFLogin *loginDialog() const { return login_; }
    bool activated() const { return !start_.firstActivationPending && !start_.activating; }

protected:

private:
    void buildMenu();
    void buildToolBar();
    QWidget *buildTab(int tab);
    bool decisionsTab() const;
    // Leaves the decisions view as it was before a failed step.
    void recover();
    void refreshViews();

    TDM *dm_ = nullptr;
    std::unique_ptr<Decisions> decisions_;
    std::unique_ptr<Payments> payments_;
    std::unique_ptr<CyclicGeneration> cyclic_;
    std::unique_ptr<Handover> handover_;

    QTabWidget *tabs_ = nullptr;
    widgets::DBGrid *grids_[2] = {};
    QRadioButton *sort_[2][5] = {};
    QButtonGroup *sortGroup_[2] = {};
    std::map<QString, QToolButton *> buttons_;
    QDialog *about_ = nullptr, *info_ = nullptr;
    TFEred *editor_ = nullptr;
    TFfind_red *find_ = nullptr;
    TFparam *params_ = nullptr;
    TFdata_zaplaty *paymentDate_ = nullptr;
    TFrozliczenie *settlement_ = nullptr;
    TFdata_nal *runDates_ = nullptr;
    TFprint_rej *printRegister_ = nullptr, *printPayments_ = nullptr;
    common::TFBek *bek_ = nullptr;
    common::TFBeus *beus_ = nullptr;
    common::TFBewoj *bewoj_ = nullptr;
    common::TFLogin *login_ = nullptr;
    common::TFChPass *chpass_ = nullptr;

    common::StartFlags start_;
};

} // namespace decisions
