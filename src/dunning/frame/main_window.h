#pragma once

#include "common/windows/program_frame.h"

#include "dunning/frame/actions.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace dunning {

// Main window of rivovo: menu, tool buttons and task tree over the same
// numbered actions, and the counts of the documents.
class TFMenu : public common::ProgramMainWindow {
    Q_OBJECT
public:
    explicit TFMenu(QWidget *parent = nullptr);
    ~TFMenu() override;

    // Runs an action by its code (Action); codes without a window yet do nothing.
    void runAction(int code);
    // Windows of other parts register what their action does; this enables it.
    void setActionHandler(int code, std::function<void()> handler);
    bool actionEnabled(int code) const;
    void changePassword();
    void exitProgram(); // "Wyjście"

    // The activation block: version check, About, log-in. Until it has run
    // through (with the log-in when one is required) the window takes no input.
    void onActivate() override;
    void updateStatistics();

    QTreeWidget *tree() const { return tree_; }
    QLineEdit *statisticField(int i) const { return stats_[i]; }
    QAction *menuAction(const QString &menu, const QString &item) const;
    QToolButton *toolButton(int index) const; // 1-based, as numbered on the bar

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildTree();
    void refreshEnabled();
    void registerOwnActions();

    std::map<int, std::function<void()>> handlers_;
    std::map<int, QList<QObject *>> controls_; // controls that run each code
    QTreeWidget *tree_ = nullptr;
    QLineEdit *stats_[4] = {};
    QList<QToolButton *> tools_;
};


// Texts of the About and information windows.
inline constexpr const char *kProgramTitle = "Ordax";
inline constexpr const char *kProgramVersion = "Wersja 8.00.01.41118";

} // namespace dunning
