#pragma once

#include "platform/store/table.h"

#include <QDialog>

class QLineEdit;

namespace common {

// Log-in dialog "Logowanie": the user name is fixed to "admin".
class TFLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);
    // The users view the check reads; opened by the caller.
    void setUsers(store::Table *users) { users_ = users; }
    QLineEdit *userEdit() const { return user_; }
    QLineEdit *passwordEdit() const { return password_; }

private:
    void okClicked();
    store::Table *users_ = nullptr;
    QLineEdit *user_;
    QLineEdit *password_;
};

// Checks a log-in against the first matching record of "user". On failure
// `message` gets the text to show; it names the initial password only while
// the account still has it. Throws store::Error when the table cannot be read.
bool checkLogin(store::Table &users, const QString &login, const QString &password, QString *message);

// Password-change dialog "Zmiana hasła dostępu".
class TFChPass : public QDialog {
    Q_OBJECT
public:
    explicit TFChPass(QWidget *parent = nullptr);
    QLineEdit *firstEdit() const { return first_; }
    QLineEdit *secondEdit() const { return second_; }
    QString password() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();
    QLineEdit *first_;
    QLineEdit *second_;
};

// "Zmień hasło": refuses unless `checkAuth` is "T"; stores the new password
// (as a salted hash) in the first record of `users`. Errors are swallowed.
void changePassword(TFChPass &dialog, const QString &checkAuth, store::Table &users);

// Administrator window "Administrator": the record counters of "param".
class TFadmin : public QDialog {
    Q_OBJECT
public:
    TFadmin(store::Table *param, QWidget *parent = nullptr);

private:
    // Refuses counters that are empty or not numbers, then posts "param"; a
    // refused post is shown and the window stays open.
    void okClicked();
    store::Table *param_;
};

// The administrator command: asks, puts "param" into edit, shows the window
// (whose "OK" posts) and cancels otherwise.
void runAdministrator(TFadmin &dialog, store::Table &param);

} // namespace common
