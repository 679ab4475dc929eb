#pragma once

#include "platform/store/table.h"

#include <QDateTime>
#include <QDialog>

#include <chrono>
#include <functional>

class QLineEdit;

namespace common {

// After a wrong password the next try waits: 1 s after the first failure,
// twice as long after each further one, at most 30 s. The failures of an
// account and the time of the last are kept in its "user" record, so the
// wait holds when the program is started again and on every desk. Meanwhile
// the window takes no input but repaints.
std::chrono::milliseconds delayAfterFailures(int failures);
// Waits what is left of the wait after the account's last wrong password.
void waitBeforePasswordTry(store::Table &users, const QString &login);
// One more wrong password for the account: counted, then waited for.
void passwordTryFailed(store::Table &users, const QString &login);
// A right password: the account's count is cleared.
void passwordTryPassed(store::Table &users, const QString &login);
// Replaces the wait and the clock (tests keep a clock of their own); empty:
// the real ones.
void setPasswordWaitForTests(std::function<void(std::chrono::milliseconds)> wait);
void setPasswordClockForTests(std::function<QDateTime()> clock);

class TFChPass;

// Log-in dialog "Logowanie": the user name is fixed to "admin". An account
// that still has the password it came with must choose its own before the
// log-in is done.
class TFLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFLogin(QWidget *parent = nullptr);
    // The users view the check reads; opened by the caller.
    void setUsers(store::Table *users) { users_ = users; }
    QLineEdit *userEdit() const { return user_; }
    QLineEdit *passwordEdit() const { return password_; }
    QString login() const;

private:
    void okClicked();
    store::Table *users_ = nullptr;
    QLineEdit *user_;
    QLineEdit *password_;
    TFChPass *firstChange_ = nullptr;
};

// Checks a log-in against the first matching record of "user". On failure
// `message` gets the text to show; it names the initial password only while
// the account still has it. `mustChange` tells whether the account must
// choose a password of its own. Throws store::Error when the table cannot be read.
bool checkLogin(store::Table &users, const QString &login, const QString &password, QString *message,
                bool *mustChange = nullptr);

// One try at the log-in, waits included: what is left of the account's wait,
// then checkLogin, then the count of wrong passwords goes up or is cleared.
// Throws store::Error.
bool tryLogin(store::Table &users, const QString &login, const QString &password, QString *message,
              bool *mustChange = nullptr);

// Stores `newPassword` (as a salted hash) for the account `login`, when
// `oldPassword` is the one it has, read inside the write transaction. Returns
// the message that refuses the change, or an empty text. Throws store::Error.
QString storeNewPassword(store::Table &users, const QString &login, const QString &oldPassword,
                         const QString &newPassword);

// Password-change dialog "Zmiana hasła dostępu". Its "OK" checks the new
// password (5 to 20 characters, typed twice alike) and hands it with the old
// one to what stores it; a refusal is shown and the dialog stays open.
class TFChPass : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<QString(const QString &oldPassword, const QString &newPassword)>;
    explicit TFChPass(QWidget *parent = nullptr);
    // `askOld`: the old password is typed here (not when the clerk has just
    // given it at the log-in).
    void prepare(Save save, bool askOld);
    QLineEdit *oldEdit() const { return old_; }
    QLineEdit *firstEdit() const { return first_; }
    QLineEdit *secondEdit() const { return second_; }
    QString password() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClicked();
    void clearFields();
    Save save_;
    QWidget *oldLabel_;
    QLineEdit *old_;
    QLineEdit *first_;
    QLineEdit *second_;
};

// "Zmień hasło": refuses unless `checkAuth` is "T"; asks for the old password
// and stores the new one in the record of the logged-in account `login`.
// Errors are swallowed.
void changePassword(TFChPass &dialog, const QString &checkAuth, store::Table &users, const QString &login);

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
