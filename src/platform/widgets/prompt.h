#pragma once

#include "platform/prompt/prompt.h"

#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace widgets {

// The prompt seam lives in platform/prompt (Qt Core only); the windows reach
// it under these names.
using prompt::Answer;
using prompt::Buttons;
using prompt::Prompter;
using prompt::prompter;
using prompt::setPrompter;
using prompt::installedPrompter;
using prompt::showMessage;
using prompt::ask;
using prompt::showError;
// The standard error box for an exception that a handler passes on.
void showError(const std::exception &e);

// Message boxes over the active window with Polish buttons ("OK", "Tak",
// "Nie", "Anuluj"). The caption is the one asked for, else `caption` given
// here, else the application's name.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QString caption = QString()) : caption_(std::move(caption)) {}
    void information(const QString &text, const QString &caption) override;
    Answer ask(const QString &text, Buttons buttons, const QString &caption) override;
    void error(const QString &text, const QString &caption) override;

private:
    QString caption(const QString &asked) const;
    QString caption_;
};

// Makes message boxes the program's default prompter; a program with windows
// calls it at start.
void useMessageBoxes();

// Every modal dialog is opened through this seam. The default runs exec().
using DialogRunner = std::function<int(QDialog *dialog)>;
int execDialog(QDialog *dialog);
// Replaces how dialogs run (tests); an empty function restores exec().
void setDialogRunner(DialogRunner runner);
DialogRunner dialogRunner();

} // namespace widgets
