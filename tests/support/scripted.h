#pragma once

#include "platform/prompt/prompt.h"
#include "platform/widgets/prompt.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMessageBox;

namespace testing {

// The one test double of the prompt seam. It answers messages and questions
// from a script of expected texts; anything not in the script, or out of
// order, is recorded as a failure that the test reads with `failures()`. With
// `RecordMessages` it expects no script: messages are only recorded (read
// them with `shown()`), and a question is a failure.
//
// In a test with windows it does not stand in for the prompter: the program's
// own message boxes are shown, and each one, found as the active modal window,
// is read and answered by pressing its button ("Tak", "Nie", "Anuluj", "OK"),
// so the test takes the program's path. Without windows (a QCoreApplication)
// it is installed as the prompter itself. The newest one alive answers; the
// one before comes back when it goes, so a fixture can keep a strict one that
// fails whatever its test did not expect. It can also be handed to code that
// takes a prompt::Prompter, which then asks it directly.
class ScriptedPrompter : public prompt::Prompter {
public:
    enum Mode { Script, RecordMessages };
    explicit ScriptedPrompter(Mode mode = Script);
    ~ScriptedPrompter() override;

    // Expect a message, a question or an error box of exactly this text.
    ScriptedPrompter &expectInfo(const QString &text);
    ScriptedPrompter &expectQuestion(const QString &text, prompt::Answer answer);
    ScriptedPrompter &expectError(const QString &text);

    void information(const QString &text, const QString &caption) override;
    prompt::Answer ask(const QString &text, prompt::Buttons buttons, const QString &caption) override;
    void error(const QString &text, const QString &caption) override;

    QStringList failures() const { return failures_; }
    QStringList seen() const { return seen_; }
    // The texts of every message and question, in order; a question with "?" before it.
    QStringList shown() const { return shown_; }
    bool done() const { return steps_.isEmpty() && failures_.isEmpty(); }
    QString report() const;

private:
    enum Kind { Info, Question, Error };
    struct Step {
        Kind kind;
        QString text;
        prompt::Answer answer;
    };
    prompt::Answer next(Kind kind, const QString &text);
    friend class MessageBoxAnswerer;
    void answerBox(QMessageBox *box);
    QList<Step> steps_;
    QStringList failures_;
    QStringList seen_;
    QStringList shown_;
    Mode mode_;
    bool boxes_ = false; // answers real message boxes
    prompt::Prompter *previous_ = nullptr;
    ScriptedPrompter *outer_ = nullptr;
};

// Runs modal dialogs from a script: each expected dialog (by object name or
// class name) gets a handler that fills it and returns its result.
class DialogScript {
public:
    using Handler = std::function<int(QDialog *)>;
    DialogScript();
    ~DialogScript();
    DialogScript &expect(const QString &name, Handler handler);
    // A handler that presses the dialog's button with this text and returns
    // the dialog's result (Rejected if it stayed open).
    static Handler press(const QString &buttonText);
    static int clickButton(QDialog *d, const QString &buttonText);
    QStringList failures() const { return failures_; }
    QStringList seen() const { return seen_; }
    bool done() const { return steps_.isEmpty() && failures_.isEmpty(); }
    QString report() const;

private:
    struct Step {
        QString name;
        Handler handler;
    };
    QList<Step> steps_;
    QStringList failures_;
    QStringList seen_;
    widgets::DialogRunner previous_;
};

// A caption as the clerk reads it: without the accelerator mark that every
// window gives its buttons, labels and menus ("&Zapisz" reads "Zapisz").
QString plain(const QString &caption);

// The line edit a person types into for the field of that object name (a
// line edit, or the text of a date field); nullptr when there is none.
QLineEdit *typingField(QWidget *window, const QString &name);
// Types as a clerk does: clicks into the field, selects what is there, erases
// it, types `text` key by key and leaves the field with Tab.
void type(QLineEdit *edit, const QString &text);
// Key by key into whatever has `w`, Polish letters included.
void typeKeys(QWidget *w, const QString &text);
// type() into the field of that object name inside a dialog; a missing field
// fails the test.
void fill(QDialog *dialog, const QString &name, const QString &text);

// Saves a picture of a window when ORDAX_SHOT_DIR names a folder, so that a
// person can look at what the tests drove.
void shot(QWidget *window, const QString &name);

} // namespace testing

// Both scripts were played to their end, with nothing unexpected on the way.
#define VERIFY_SCRIPTS(prompts, dialogs)                                                                     \
    do {                                                                                                     \
        QVERIFY2((prompts).done(), qPrintable((prompts).report()));                                          \
        QVERIFY2((dialogs).done(), qPrintable((dialogs).report()));                                          \
    } while (0)
