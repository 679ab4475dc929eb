/*
 * Implements the two log-in prompts and the wiping of secrets used with them. The dialog prompt
 * asks afresh on each call. The fixed prompt hands back the credentials it was built with and
 * wipes its copy of the password when destroyed.
 */
#include "prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace loader {

// ---------------------------------------------------------------- log-in

std::optional<Credentials> DialogLoginPrompt::ask(const QString &dataSource, const QString &user)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Logowanie do bazy danych"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Baza danych:"), new QLabel(dataSource));
    auto *userEdit = new QLineEdit(user);
    form->addRow(QStringLiteral("Użytkownik:"), userEdit);
    auto *passwordEdit = new QLineEdit;
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Hasło:"), passwordEdit);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(340);
    // Focus goes to the password because the user name arrives already filled in.
    passwordEdit->setFocus();
    // Credentials are returned only on OK; Anuluj or closing the dialog gives nullopt.
    const bool ok = dialog.exec() == QDialog::Accepted;
    std::optional<Credentials> answer;
    if (ok)
        answer = Credentials{userEdit->text(), passwordEdit->text()};
    // The password edit is cleared once its text has been copied into the answer.
    passwordEdit->clear();
    return answer;
}

FixedLoginPrompt::~FixedLoginPrompt() { wipe(credentials_.password); }

std::optional<Credentials> FixedLoginPrompt::ask(const QString &, const QString &)
{
    // The data source and user are ignored, and every call returns the same stored credentials.
    return credentials_;
}

void wipe(QString &secret)
{
    // As far as it goes: copies that Qt or the driver made are out of reach.
    secret.fill(QChar(u'\0'));
    secret.clear();
}

} // namespace loader
