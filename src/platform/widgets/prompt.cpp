#include "prompt.h"

#include "platform/store/database.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace widgets {

namespace {

QString defaultCaption(const QString &caption)
{
    if (!caption.isEmpty())
        return caption;
    const QString app = QApplication::applicationDisplayName();
    return app.isEmpty() ? QApplication::applicationName() : app;
}

class MessageBoxPrompter : public Prompter {
public:
    void information(const QString &text, const QString &caption) override
    {
        QMessageBox box(QMessageBox::Information, defaultCaption(caption), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }

    Answer ask(const QString &text, Buttons buttons, const QString &caption) override
    {
        QMessageBox box(QMessageBox::Question, defaultCaption(caption), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton *yes = nullptr, *no = nullptr, *cancel = nullptr, *ok = nullptr;
        switch (buttons) {
        case Buttons::Ok:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            break;
        case Buttons::OkCancel:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
            break;
        case Buttons::YesNo:
            yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
            break;
        case Buttons::YesNoCancel:
            yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
            break;
        }
        if (cancel)
            box.setEscapeButton(cancel);
        box.exec();
        QAbstractButton *hit = box.clickedButton();
        if (hit && hit == yes)
            return Answer::Yes;
        if (hit && hit == no)
            return Answer::No;
        if (hit && hit == ok)
            return Answer::Ok;
        return Answer::Cancel;
    }

    void error(const QString &text, const QString &caption) override
    {
        QMessageBox box(QMessageBox::Critical, defaultCaption(caption), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    }
};

MessageBoxPrompter &boxes()
{
    static MessageBoxPrompter p;
    return p;
}

Prompter *current = nullptr;
DialogRunner runner;

} // namespace

Prompter &prompter() { return current ? *current : boxes(); }

void setPrompter(Prompter *p) { current = p; }

Prompter *installedPrompter() { return current; }

void showMessage(const QString &text, const QString &caption) { prompter().information(text, caption); }

Answer ask(const QString &text, Buttons buttons, const QString &caption)
{
    return prompter().ask(text, buttons, caption);
}

void showError(const QString &text) { prompter().error(text, QString()); }

void showError(const std::exception &e)
{
    if (auto *se = dynamic_cast<const store::Error *>(&e))
        showError(se->message());
    else
        showError(QString::fromLocal8Bit(e.what()));
}

int execDialog(QDialog *dialog)
{
    if (runner)
        return runner(dialog);
    return dialog->exec();
}

void setDialogRunner(DialogRunner r) { runner = std::move(r); }

DialogRunner dialogRunner() { return runner; }

} // namespace widgets
