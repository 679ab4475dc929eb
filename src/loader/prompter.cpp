#include "prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace loader {

namespace {

QString title() { return QString::fromUtf16(kApplicationTitle); }

} // namespace

// ---------------------------------------------------------------- message boxes

void MessageBoxPrompter::info(const QString &text)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

void MessageBoxPrompter::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

Prompter::Answer MessageBoxPrompter::ask(const QString &text)
{
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

// ---------------------------------------------------------------- stderr

void StderrPrompter::info(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void StderrPrompter::error(const QString &text) { info(text); }

Prompter::Answer StderrPrompter::ask(const QString &text)
{
    info(text);
    return Answer::Cancel;
}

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
    passwordEdit->setFocus();
    const bool ok = dialog.exec() == QDialog::Accepted;
    std::optional<Credentials> answer;
    if (ok)
        answer = Credentials{userEdit->text(), passwordEdit->text()};
    passwordEdit->clear();
    return answer;
}

FixedLoginPrompt::~FixedLoginPrompt() { wipe(credentials_.password); }

std::optional<Credentials> FixedLoginPrompt::ask(const QString &, const QString &)
{
    return credentials_;
}

void wipe(QString &secret)
{
    // As far as it goes: copies that Qt or the driver made are out of reach.
    secret.fill(QChar(u'\0'));
    secret.clear();
}

} // namespace loader
