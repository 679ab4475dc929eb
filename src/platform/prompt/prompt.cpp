#include "prompt.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>

namespace prompt {

namespace {

Prompter *installed = nullptr;
Prompter *fallback = nullptr;

void line(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

StderrPrompter &standardError()
{
    static StderrPrompter p;
    return p;
}

bool windowProgram()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

// Nobody chose how to reach the user. A question is never answered for the
// clerk, and a window program says nothing on a terminal: both end the run at
// once, so that a test (or a program that skipped its frame) cannot pass over
// them. Messages of code without windows still reach standard error.
class MissingPrompter : public Prompter {
public:
    void information(const QString &text, const QString &caption) override { message(text, caption); }
    Answer ask(const QString &text, Buttons, const QString &) override
    {
        qFatal("a question with no one to answer it: %s", qPrintable(text));
        return Answer::Cancel;
    }
    void error(const QString &text, const QString &caption) override { message(text, caption); }

private:
    static void message(const QString &text, const QString &)
    {
        if (windowProgram())
            qFatal("a window program's message with no prompter: %s", qPrintable(text));
        line(text);
    }
};

MissingPrompter &missing()
{
    static MissingPrompter p;
    return p;
}

} // namespace

void StderrPrompter::information(const QString &text, const QString &) { line(text); }

Answer StderrPrompter::ask(const QString &text, Buttons, const QString &)
{
    line(text);
    return Answer::Cancel;
}

void StderrPrompter::error(const QString &text, const QString &) { line(text); }

Prompter &prompter()
{
    if (installed)
        return *installed;
    return fallback ? *fallback : missing();
}

void setPrompter(Prompter *p) { installed = p; }

Prompter *installedPrompter() { return installed; }

void setDefaultPrompter(Prompter *p) { fallback = p; }

void useTerminal() { fallback = &standardError(); }

void showMessage(const QString &text, const QString &caption) { prompter().information(text, caption); }

Answer ask(const QString &text, Buttons buttons, const QString &caption)
{
    return prompter().ask(text, buttons, caption);
}

void showError(const QString &text) { prompter().error(text, QString()); }

void swallowed(const char *where, const std::exception &e)
{
    qWarning("%s: %s (passed over)", where, e.what());
}

} // namespace prompt
