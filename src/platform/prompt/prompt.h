#pragma once

#include <QString>

#include <exception>

namespace prompt {

enum class Answer { Yes, No, Cancel, Ok };

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };

// Every message and question of the programs goes through this interface, so
// that tests can answer from a script and fail on anything unexpected, and a
// run without a display can write to standard error. It needs nothing but Qt
// Core: rules may tell the user something without knowing about windows.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(const QString &text, const QString &caption) = 0;
    virtual Answer ask(const QString &text, Buttons buttons, const QString &caption) = 0;
    virtual void error(const QString &text, const QString &caption) = 0;
};

// One line per message on standard error; a question is answered "Anuluj".
class StderrPrompter : public Prompter {
public:
    void information(const QString &text, const QString &caption) override;
    Answer ask(const QString &text, Buttons buttons, const QString &caption) override;
    void error(const QString &text, const QString &caption) override;
};

// The prompter in use: the installed one, else the program's default: message
// boxes in a window program (its frame sets them), standard error in a run
// without windows that chose it (useTerminal). With neither, a question ends
// the run rather than being answered by the program.
Prompter &prompter();
// Installs a prompter over the default (tests); nullptr goes back to it.
void setPrompter(Prompter *p);
Prompter *installedPrompter(); // nullptr while the default is in use
// The default of the program; nullptr leaves none.
void setDefaultPrompter(Prompter *p);
// Standard error as the default: for runs without windows (--batch) only.
void useTerminal();

void showMessage(const QString &text, const QString &caption = QString());
Answer ask(const QString &text, Buttons buttons = Buttons::YesNoCancel, const QString &caption = QString());
void showError(const QString &text);

// An error the program goes on after, where that is the intended behaviour:
// nothing the clerk sees, one warning line for whoever runs the program from
// a terminal. `where` names the step, e.g. "TFBsfkrn::activate".
void swallowed(const char *where, const std::exception &e);

} // namespace prompt
