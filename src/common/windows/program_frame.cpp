/*
 * Runs the start of a window program and the activations of its main window. windowProgramMain
 * handles the command line, builds the QApplication and calls run. run goes through startUp
 * (splash, main window, data module, other windows) and then the event loop. Each activation of a
 * ProgramMainWindow calls onActivate, which can hand a program's steps to activateMainWindow. The
 * StartFlags it fills are then read by startBackupAtExit.
 */
#include "common/windows/program_frame.h"

#include <QEvent>

#include <QToolBar>

#include <QMenuBar>

#include "platform/launcher/launcher.h"
#include "platform/widgets/application.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/splash.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace common {

bool activateMainWindow(StartFlags &flags, const ActivationSteps &steps, QWidget *window)
{
    // Modal dialogs of the activation take the activation away and give it back, which calls in
    // here again; that nested call does nothing.
    if (flags.activating)
        return false; // the activation underway goes on
    flags.activating = true;
    // Clears the guard before closing, so neither the close nor any later activation is turned
    // away.
    const auto closeWindow = [&] {
        flags.activating = false;
        window->close();
        return false;
    };
    // Taken before the steps, so the catch below still knows whether a log-in was owed.
    const bool loginPending = flags.loginRequired && !flags.loginDone;
    try {
        if (steps.first)
            steps.first();
        if (!flags.versionChecked) {
            // Marked before asking, so the check runs once even when it throws.
            flags.versionChecked = true;
            if (steps.versionAccepted && !steps.versionAccepted())
                return closeWindow();
        }
        if (flags.firstActivationPending) {
            flags.firstActivationPending = false;
            if (steps.beforeAbout)
                steps.beforeAbout();
            if (steps.about)
                widgets::execDialog(steps.about);
            if (loginPending && steps.logIn) {
                if (!steps.logIn())
                    return closeWindow();
                flags.loginDone = true;
            }
            if (steps.afterLogIn)
                steps.afterLogIn();
        }
        if (steps.last)
            steps.last();
    } catch (const std::exception &) {
        widgets::showMessage(QStringLiteral("Błąd startu."));
        // Nobody works in the program without the log-in it asks for.
        if (loginPending && !flags.loginDone)
            return closeWindow();
    }
    // A required log-in whose step is empty never sets loginDone: the window stays, but no session
    // starts and nothing is backed up at exit.
    if (!flags.loginRequired || flags.loginDone)
        flags.sessionStarted = true;
    flags.activating = false;
    return true;
}

void startBackupAtExit(const StartFlags &flags)
{
    if (!flags.dataModuleFailed && flags.sessionStarted)
        launcher::startProgram(QStringLiteral("Sejfo.exe"));
}

WindowProgram::WindowProgram(Titles titles) : titles_(std::move(titles)) {}

WindowProgram::~WindowProgram() = default;

bool WindowProgram::startUp()
{
    widgets::prepareWindowProgram(titles_.application);
    auto splash = std::make_unique<widgets::Splash>(QStringLiteral("Uruchamianie programu. Proszę czekać..."),
                                                    titles_.splash);
    splash->show();
    splash->repaint();
    for (int i = 1; i <= 50; ++i)
        splash->setProgress(i);
    createMainWindow();
    try {
        createDataModule();
    } catch (const std::exception &) {
        // The splash goes before the hand-over, so what dataModuleFailed shows is not hidden under
        // it.
        splash.reset();
        dataModuleFailed();
        return false;
    }
    createWindows();
    for (int i = 51; i <= 100; ++i)
        splash->setProgress(i);
    splash.reset();
    return true;
}

int WindowProgram::run()
{
    // A failed start returns 0 without showing the window or entering the event loop.
    if (!startUp())
        return 0;
    mainWidget()->show();
    return QApplication::exec();
}

int windowProgramMain(int argc, char **argv, const launcher::CommandLine &line, const QString &applicationName,
                      const QString &iconName, const std::function<std::unique_ptr<WindowProgram>()> &make)
{
    // A set code (help or version) ends the program before any QApplication exists.
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(applicationName);
    QApplication::setWindowIcon(widgets::applicationIcon(iconName));
    return make()->run();
}

ProgramMainWindow::ProgramMainWindow(QWidget *parent) : QMainWindow(parent) {}

void ProgramMainWindow::setInputEnabled(bool on)
{
    inputEnabled_ = on;
    // The menu bar, central widget and toolbars are disabled rather than the window itself, so it
    // still repaints and gets activation changes.
    menuBar()->setEnabled(on);
    if (centralWidget())
        centralWidget()->setEnabled(on);
    for (QToolBar *bar : findChildren<QToolBar *>())
        bar->setEnabled(on);
}

void ProgramMainWindow::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    // Only gaining the activation runs the checks; losing it does not.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        onActivate();
}

void ProgramMainWindow::closeEvent(QCloseEvent *e)
{
    QMainWindow::closeEvent(e);
    // Quits even while other top-level windows are open.
    QApplication::quit();
}

} // namespace common
