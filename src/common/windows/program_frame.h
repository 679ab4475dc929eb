#pragma once

#include "platform/launcher/command_line.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace common {

// What the start of a window program remembers for its run.
struct StartFlags {
    bool firstActivationPending = true;
    bool versionChecked = false;
    bool dataModuleFailed = false; // no backup at exit then
    bool loginDone = false;
    // The clerk got past the version check and the log-in asked for: only
    // then is there anything to back up at exit.
    bool sessionStarted = false;
    // "CheckAuth" as it was at start-up: a change takes effect at the next start.
    bool loginRequired = false;
    bool activating = false; // a dialog of the activation is open
};

// The steps of a main window's activation; an empty step is skipped.
struct ActivationSteps {
    std::function<void()> first;              // every activation, before anything else
    std::function<bool()> versionAccepted;    // once; false: the main window closes
    std::function<void()> beforeAbout;        // first activation only
    QDialog *about = nullptr;                 // first activation only, modal
    std::function<bool()> logIn;              // first activation, while the log-in is required
    std::function<void()> afterLogIn;         // first activation only
    std::function<void()> last;               // every activation
};

// One activation of a program's main window inside one guarded block: the
// version check once, then the About window and the log-in, then what the
// program adds. Any error shows "Błąd startu."; the window stays open unless
// the log-in it asks for never happened. True when this activation ran to
// its end and the window stays; false when it closes `window`, or when an
// activation is already underway (a dialog of it is open).
bool activateMainWindow(StartFlags &flags, const ActivationSteps &steps, QWidget *window);

// At the main window's end: the backup program, after a session that got in
// (a cancelled log-in or a refused data version backs nothing up, so that
// such starts never rotate good copies out).
void startBackupAtExit(const StartFlags &flags);

// The start-up every window program shares: the Polish frame (locale, Qt's
// translations, message boxes), the splash to its half, the main window, the
// data module (or the hand-over when it cannot open), the other windows, the
// splash to its end. A program fills in the steps that are its own.
class WindowProgram {
public:
    struct Titles {
        QString splash;      // the splash's title panel
        QString application; // the application title, message boxes' caption
    };
    explicit WindowProgram(Titles titles);
    virtual ~WindowProgram();
    WindowProgram(const WindowProgram &) = delete;
    WindowProgram &operator=(const WindowProgram &) = delete;

    // False when the data module failed: nothing is to be shown.
    bool startUp();
    // startUp() and the event loop; the program's exit code.
    int run();

protected:
    // The main window and the dialogs made before the data.
    virtual void createMainWindow() = 0;
    // Opens the data; throws when the database cannot be opened.
    virtual void createDataModule() = 0;
    // After a failed data module, splash gone: set the flags, hand over.
    virtual void dataModuleFailed() = 0;
    // Every other window, once.
    virtual void createWindows() = 0;
    virtual QWidget *mainWidget() const = 0;

private:
    Titles titles_;
};

// A program that owns its main window and data module as single objects:
// at the end the main window goes first (its end starts the backup), then
// the data.
template <class MainWindow, class DataModule>
class OwningWindowProgram : public WindowProgram {
public:
    using WindowProgram::WindowProgram;
    ~OwningWindowProgram() override
    {
        menu_.reset();
        dm_.reset();
    }
    MainWindow *mainWindow() const { return menu_.get(); }
    DataModule *dataModule() const { return dm_.get(); }

protected:
    void createMainWindow() override { menu_ = std::make_unique<MainWindow>(); }
    void createDataModule() override { dm_ = std::make_unique<DataModule>(); }
    QWidget *mainWidget() const override { return menu_.get(); }

    std::unique_ptr<MainWindow> menu_;
    std::unique_ptr<DataModule> dm_;
};

// The main window of a window program: its first activation runs the
// start-up checks (onActivate), until they pass it takes no input, and
// closing it ends the program.
class ProgramMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ProgramMainWindow(QWidget *parent = nullptr);
    virtual void onActivate() = 0;
    bool inputEnabled() const { return inputEnabled_; }

protected:
    void setInputEnabled(bool on);
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool inputEnabled_ = true;
};

// What main() of a window program does: --help and --version without a
// window, the application with its name and icon, then the program.
int windowProgramMain(int argc, char **argv, const launcher::CommandLine &line, const QString &applicationName,
                      const QString &iconName, const std::function<std::unique_ptr<WindowProgram>()> &make);

} // namespace common
