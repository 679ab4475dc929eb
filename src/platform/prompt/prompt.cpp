#include "prompt.h"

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
    return fallback ? *fallback : standardError();
}

void setPrompter(Prompter *p) { installed = p; }

Prompter *installedPrompter() { return installed; }

void setDefaultPrompter(Prompter *p) { fallback = p; }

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
