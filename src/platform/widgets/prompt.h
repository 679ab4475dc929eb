#pragma once

#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

namespace widgets {

enum class Answer { Yes, No, Cancel, Ok };

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };

// Every message and question of the programs goes through this seam, so that
// tests can answer from a script and fail on anything unexpected.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(const QString &text, const QString &caption) = 0;
    virtual Answer ask(const QString &text, Buttons buttons, const QString &caption) = 0;
    // The toolkit's standard error box.
    virtual void error(const QString &text, const QString &caption) = 0;
};

// The prompter in use; message boxes with Polish buttons unless replaced.
Prompter &prompter();
// Replaces the prompter (tests); nullptr restores the message boxes.
void setPrompter(Prompter *p);
Prompter *installedPrompter(); // nullptr while the message boxes are in use

void showMessage(const QString &text, const QString &caption = QString());
Answer ask(const QString &text, Buttons buttons = Buttons::YesNoCancel, const QString &caption = QString());
void showError(const QString &text);
// The standard error box for an exception that a handler passes on.
void showError(const std::exception &e);

// Every modal dialog is opened through this seam. The default runs exec().
using DialogRunner = std::function<int(QDialog *dialog)>;
int execDialog(QDialog *dialog);
// Replaces how dialogs run (tests); an empty function restores exec().
void setDialogRunner(DialogRunner runner);
DialogRunner dialogRunner();

} // namespace widgets
