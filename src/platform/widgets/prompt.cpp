/*
 * Qt message-box and dialog support for the prompt seam. MessageBoxPrompter builds each box over
 * the active window, with its caption chosen by caption(). useMessageBoxes installs one such
 * prompter as the program's default and registers a windowed password prompt with the store. Every
 * modal dialog here, the password one included, runs through execDialog, which uses the file-wide
 * runner when one is set.
 */
#include "prompt.h"

#include "application.h"

#include "platform/store/database.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace widgets {

namespace {

// This stays empty until setDialogRunner stores a function; execDialog tests it for emptiness on
// each call, so an empty function brings back plain exec().
DialogRunner runner;

} // namespace

QString MessageBoxPrompter::caption(const QString &asked) const
{
    // The first non-empty caption wins. With no asked caption and no constructor caption,
    // applicationTitle() is used, and if that is empty too, the Qt application name.
    if (!asked.isEmpty())
        return asked;
    if (!caption_.isEmpty())
        return caption_;
    const QString app = applicationTitle();
    return app.isEmpty() ? QApplication::applicationName() : app;
}

void MessageBoxPrompter::information(const QString &text, const QString &asked)
{
    QMessageBox box(QMessageBox::Information, caption(asked), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

Answer MessageBoxPrompter::ask(const QString &text, Buttons buttons, const QString &asked)
{
    QMessageBox box(QMessageBox::Question, caption(asked), text, QMessageBox::NoButton, QApplication::activeWindow());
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
    // Enter picks "Tak" where the box has it, and Escape maps to "Anuluj" where the box has it.
    if (yes)
        box.setDefaultButton(yes);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton *hit = box.clickedButton();
    // The null checks matter: buttons that were not created stay null, so a null clickedButton
    // would otherwise match them. Anything unmatched, such as a box closed without a button, gives
    // Cancel.
    if (hit && hit == yes)
        return Answer::Yes;
    if (hit && hit == no)
        return Answer::No;
    if (hit && hit == ok)
        return Answer::Ok;
    return Answer::Cancel;
}

void MessageBoxPrompter::error(const QString &text, const QString &asked)
{
    QMessageBox box(QMessageBox::Critical, caption(asked), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void useMessageBoxes()
{
    // It is static, so the pointer given to setDefaultPrompter stays valid until exit; repeated
    // calls install the same object.
    static MessageBoxPrompter boxes;
    prompt::setDefaultPrompter(&boxes);
    // A server database without the password in the password file: asked in
    // a window, once per start.
    store::setPasswordPrompt([](const QString &account) -> std::optional<QString> {
        QInputDialog d(QApplication::activeWindow());
        d.setWindowTitle(QStringLiteral("Hasło do bazy danych"));
        d.setLabelText(QStringLiteral("Hasło dla %1:").arg(account));
        d.setTextEchoMode(QLineEdit::Password);
        d.setOkButtonText(QStringLiteral("OK"));
        d.setCancelButtonText(QStringLiteral("Anuluj"));
        // Cancel gives nullopt; OK returns the typed text, even when it is empty.
        if (execDialog(&d) != QDialog::Accepted)
            return std::nullopt;
        return d.textValue();
    });
}

void showError(const std::exception &e)
{
    // A store::Error shows its own message; any other exception shows what() decoded from the
    // local 8-bit encoding.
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
