/*
 * Log-in, password-change and administrator dialogs over the users and parameter views, together
 * with the slowdown of repeated wrong passwords. tryLogin and storeNewPassword first wait out the
 * delay owed to the account's stored count of wrong tries, then either raise that count with its
 * time or reset it. The count is kept in the users record, so it holds across desks and restarts;
 * a login with no record falls back to a counter in memory. The wait and the clock are read
 * through two replaceable function seams.
 */
#include "common/windows/login.h"

#include "common/passwords.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QTimeZone>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace common {

namespace {

// OK is the default button but is not wired to accept. Callers connect accepted to their own
// handler, which closes the dialog only when its checks pass; Cancel rejects directly.
QDialogButtonBox *okCancel(QDialog *d, bool withCancel = true)
{
    auto *box = new QDialogButtonBox(d);
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    if (withCancel)
        QObject::connect(box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole),
                         &QPushButton::clicked, d, &QDialog::reject);
    return box;
}

// Counts wrong tries for a login that has no users record. It is reset on any passed try and
// whenever the wait is replaced.
int failures = 0; // of an account that has no record to keep them in
// These are function-local statics, so a replacement holds for the whole process; while they are
// empty, the real wait and the UTC clock are used.
std::function<void(std::chrono::milliseconds)> &waitSeam()
{
    static std::function<void(std::chrono::milliseconds)> wait;
    return wait;
}
std::function<QDateTime()> &clockSeam()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now() { return clockSeam() ? clockSeam()() : QDateTime::currentDateTimeUtc(); }

void wait(std::chrono::milliseconds delay)
{
    // A zero or negative remainder, for example when the delay has already passed, returns at
    // once.
    if (delay.count() <= 0)
        return;
    if (waitSeam()) {
        waitSeam()(delay);
        return;
    }
    // Repaints, but takes neither keys nor clicks meanwhile.
    QWidget *window = QApplication::activeWindow();
    // The active window is disabled while a local event loop runs until the single-shot timer
    // quits it, so painting continues without a blocking sleep. The window is enabled again
    // afterwards.
    if (window)
        window->setEnabled(false);
    QEventLoop loop;
    QTimer::singleShot(delay, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (window)
        window->setEnabled(true);
}

// The SQL table name comes from the database layout named user, so the raw queries reach the same
// table as the view.
QString usersTable(store::Table &users) { return users.database().layout(QStringLiteral("user"))->sqlTable(); }

// The account's wrong passwords in a row and when the last came, as stored
// now (another desk or an earlier start may have added to them).
struct Failures {
    bool known = false;
    int count = 0;
    QDateTime last;
};

Failures storedFailures(store::Table &users, const QString &login)
{
    // Reads the database rather than the view's buffer, so counts written by other desks are seen.
    // With duplicate logins, the lowest _id wins.
    QSqlQuery q = users.database().run(
        QStringLiteral("SELECT bledne_hasla, bledne_haslo_o FROM %1 WHERE login = :login ORDER BY _id LIMIT 1")
            .arg(usersTable(users)),
        {{QStringLiteral("login"), login}});
    Failures f;
    if (!q.next())
        return f;
    f.known = true;
    f.count = q.value(0).toInt();
    if (!q.value(1).isNull())
        f.last = QDateTime::fromMSecsSinceEpoch(qint64(q.value(1).toDouble()), Qt::UTC);
    return f;
}

} // namespace

// ---------------------------------------------------------------- failed tries

std::chrono::milliseconds delayAfterFailures(int n)
{
    if (n <= 0)
        return std::chrono::milliseconds(0);
    // The delay doubles from one second per wrong try and is capped at 30 seconds: 1 gives 1000 ms
    // and 3 gives 4000 ms. A count of 6 would give 32000 ms and is capped to 30000; the shift
    // stops growing after five.
    return std::chrono::milliseconds(qMin(1000LL << qMin(n - 1, 5), 30000LL));
}

void waitBeforePasswordTry(store::Table &users, const QString &login)
{
    const Failures f = storedFailures(users, login);
    // There is no wait for an unknown login, a zero count, or a missing time of the last failure.
    if (!f.known || f.count <= 0 || !f.last.isValid())
        return;
    const qint64 since = f.last.msecsTo(now());
    // Only the rest of the delay is waited. With 3 failures and the last one 1500 ms ago, 4000 -
    // 1500 = 2500 ms remain; a last time in the future counts as zero elapsed.
    const qint64 left = delayAfterFailures(f.count).count() - std::max<qint64>(since, 0);
    wait(std::chrono::milliseconds(left));
}

void passwordTryFailed(store::Table &users, const QString &login)
{
    int count = 0;
    {
        store::Transaction tx(users.database());
        // The increment is done in SQL, so concurrent desks each add one; _ver is raised by one in
        // the same statement.
        const int changed = users.database().execute(
            QStringLiteral("UPDATE %1 SET bledne_hasla = COALESCE(bledne_hasla, 0) + 1, bledne_haslo_o = :at, "
                           "_ver = _ver + 1 WHERE login = :login")
                .arg(usersTable(users)),
            {{QStringLiteral("at"), double(now().toMSecsSinceEpoch())}, {QStringLiteral("login"), login}});
        // Zero changed rows means the login has no record, so the in-memory counter is used
        // instead.
        if (changed > 0)
            count = storedFailures(users, login).count;
        tx.commit();
    }
    // The wait comes after the transaction, which would hold up other desks.
    wait(delayAfterFailures(count > 0 ? count : ++failures));
}

void passwordTryPassed(store::Table &users, const QString &login)
{
    failures = 0;
    // The write is skipped when nothing is stored, which also covers a login with no record.
    if (storedFailures(users, login).count == 0)
        return;
    store::Transaction tx(users.database());
    users.database().execute(
        QStringLiteral("UPDATE %1 SET bledne_hasla = 0, bledne_haslo_o = NULL, _ver = _ver + 1 WHERE login = :login")
            .arg(usersTable(users)),
        {{QStringLiteral("login"), login}});
    tx.commit();
}

void setPasswordWaitForTests(std::function<void(std::chrono::milliseconds)> wait)
{
    // Also clears the in-memory counter, so each replaced wait starts from no failures.
    waitSeam() = std::move(wait);
    failures = 0;
}

void setPasswordClockForTests(std::function<QDateTime()> clock) { clockSeam() = std::move(clock); }

bool tryLogin(store::Table &users, const QString &login, const QString &password, QString *message,
              bool *mustChange)
{
    // The delay is served before the check, so even the right password waits out earlier failures.
    waitBeforePasswordTry(users, login);
    if (!checkLogin(users, login, password, message, mustChange)) {
        passwordTryFailed(users, login);
        return false;
    }
    passwordTryPassed(users, login);
    return true;
}

// ---------------------------------------------------------------- log-in

TFLogin::TFLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFLogin"));
    setWindowTitle(QStringLiteral("Logowanie"));
    auto *col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Nazwa użytkownika"), this));
    user_ = new QLineEdit(QStringLiteral("admin"), this);
    user_->setReadOnly(true);
    user_->setFocusPolicy(Qt::NoFocus);
    col->addWidget(user_);
    auto *passwordLabel = new QLabel(QStringLiteral("Hasło dostępu"), this);
    col->addWidget(passwordLabel);
    password_ = new QLineEdit(this);
    passwordLabel->setBuddy(password_);
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    col->addWidget(password_);
    auto *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFLogin::okClicked);
    col->addWidget(buttons);
    setMinimumWidth(280);
}

QString TFLogin::login() const { return user_->text(); }

bool checkLogin(store::Table &users, const QString &login, const QString &password, QString *message,
                bool *mustChange)
{
    bool ok = false;
    bool initial = false;
    // An unknown login fails without any hash check, and mustChange is then left as it was.
    if (users.locate(QStringLiteral("Login"), login)) {
        const QString stored = users.text(QStringLiteral("Password_hash"));
        ok = verifyPassword(password, stored);
        // mustChange is set only for a correct password. The initial-password test runs only on
        // failure, to decide whether the hint may be shown.
        if (mustChange)
            *mustChange = ok && users.value(QStringLiteral("Zmien_haslo")).toBool();
        initial = !ok && verifyPassword(initialPassword(), stored);
        // Old PBKDF2 hashes become Argon2id at the first log-in that proves the password.
        // A refused write leaves the old hash, which still works: the log-in stands.
        if (ok && needsRehash(stored)) {
            try {
                users.edit();
                users.setText(QStringLiteral("Password_hash"), hashPassword(password));
                users.post();
            } catch (const std::exception &) {
                // A failed edit or post is cancelled, so the record is left browsing.
                if (users.state() != store::State::Browse)
                    users.cancel();
            }
        }
    }
    if (!ok && message) {
        *message = QStringLiteral("Błędny użytkownik lub hasło ! ");
        // The hint only helps while nobody has set a password of their own.
        if (initial)
            *message += QStringLiteral("\nPoczątkowe logowanie:\nużytkownik=admin\nhasło=") + initialPassword();
    }
    return ok;
}

void TFLogin::okClicked()
{
    QString message;
    bool ok = false;
    bool mustChange = false;
    try {
        // Any error, including a missing users view, rejects the whole log-in dialog instead of
        // showing a message.
        if (!users_)
            throw store::Error(QStringLiteral("Brak tabeli użytkowników."));
        ok = tryLogin(*users_, user_->text(), password_->text(), &message, &mustChange);
    } catch (const std::exception &) {
        reject();
        return;
    }
    if (!ok) {
        widgets::showMessage(message);
        return;
    }
    if (mustChange) {
        widgets::showMessage(QStringLiteral("Hasło początkowe trzeba zmienić przy pierwszym logowaniu."));
        // The change dialog is created once and reused on later attempts.
        if (!firstChange_)
            firstChange_ = new TFChPass(this);
        // The password just typed becomes the old password for the change, so the change dialog
        // does not ask for it again (askOld is false).
        const QString typed = password_->text();
        firstChange_->prepare(
            [this, typed](const QString &, const QString &newPassword) {
                return storeNewPassword(*users_, user_->text(), typed, newPassword);
            },
            false);
        if (widgets::execDialog(firstChange_) != QDialog::Accepted) {
            password_->clear();
            return; // the log-in is not done until the password is changed
        }
        widgets::showMessage(QStringLiteral("Hasło zostało zmienione."));
    }
    accept();
}

QString storeNewPassword(store::Table &users, const QString &login, const QString &oldPassword,
                         const QString &newPassword)
{
    // This is served like a log-in try: the old password is checked under the same delay and
    // failure count.
    waitBeforePasswordTry(users, login);
    {
        store::Transaction tx(users.database());
        // The view is refreshed inside the transaction, so the hash compared is the current one.
        users.refresh();
        if (users.locate(QStringLiteral("Login"), login)
            && verifyPassword(oldPassword, users.text(QStringLiteral("Password_hash")))) {
            try {
                users.edit();
                users.setText(QStringLiteral("Password_hash"), hashPassword(newPassword));
                // The plain Password field is emptied and the must-change flag is cleared along
                // with the new hash.
                users.setText(QStringLiteral("Password"), QString());
                users.setLogical(QStringLiteral("Zmien_haslo"), false);
                users.post();
            } catch (...) {
                if (users.state() != store::State::Browse)
                    users.cancel();
                // The edit is cancelled and the error rethrown, leaving the transaction
                // uncommitted.
                throw;
            }
            tx.commit();
            // Failures are reset only after the commit.
            passwordTryPassed(users, login);
            return QString();
        }
    }
    // Reached for an unknown login or a wrong old password. By this point the transaction's scope
    // has closed, so the wait holds no transaction open.
    passwordTryFailed(users, login);
    return QStringLiteral("Błędne dotychczasowe hasło.");
}

// ---------------------------------------------------------------- password change

TFChPass::TFChPass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFChPass"));
    setWindowTitle(QStringLiteral("Zmiana hasła dostępu"));
    auto *col = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Wpisz hasło"), this);
    auto *g = new QVBoxLayout(group);
    oldLabel_ = new QLabel(QStringLiteral("Wpisz dotychczasowe hasło:"), group);
    g->addWidget(oldLabel_);
    old_ = new QLineEdit(group);
    old_->setObjectName(QStringLiteral("old"));
    old_->setEchoMode(QLineEdit::Password);
    static_cast<QLabel *>(oldLabel_)->setBuddy(old_);
    g->addWidget(old_);
    auto *firstLabel = new QLabel(QStringLiteral("Wpisz nowe hasło (maks. 20 znaków):"), group);
    g->addWidget(firstLabel);
    first_ = new QLineEdit(group);
    first_->setObjectName(QStringLiteral("first"));
    first_->setEchoMode(QLineEdit::Password);
    firstLabel->setBuddy(first_);
    g->addWidget(first_);
    auto *secondLabel = new QLabel(QStringLiteral("Powtórz nowe hasło:"), group);
    g->addWidget(secondLabel);
    second_ = new QLineEdit(group);
    second_->setObjectName(QStringLiteral("second"));
    second_->setEchoMode(QLineEdit::Password);
    secondLabel->setBuddy(second_);
    g->addWidget(second_);
    col->addWidget(group);
    auto *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFChPass::okClicked);
    col->addWidget(buttons);
}

QString TFChPass::password() const { return first_->text(); }

void TFChPass::prepare(Save save, bool askOld)
{
    save_ = std::move(save);
    // When the old password is not asked, its field is also disabled, which sends the focus in
    // clearFields to the first new-password field.
    oldLabel_->setVisible(askOld);
    old_->setVisible(askOld);
    old_->setEnabled(askOld);
    // Emptied here too: a dialog run through the seam is not shown.
    clearFields();
}

void TFChPass::clearFields()
{
    old_->clear();
    first_->clear();
    second_->clear();
    (old_->isEnabled() ? old_ : first_)->setFocus(Qt::OtherFocusReason);
}

void TFChPass::showEvent(QShowEvent *e)
{
    clearFields();
    QDialog::showEvent(e);
}

void TFChPass::okClicked()
{
    // The checks run in order and each one keeps the dialog open: at least 5 characters, at most
    // kPasswordLength, both entries equal, then the save callback.
    if (first_->text().size() < 5) {
        widgets::showMessage(QStringLiteral("Minimalna długość hasła = 5 znaków."));
        return;
    }
    // Refused rather than cut: the clerk would not know what the password is.
    if (first_->text().size() > kPasswordLength) {
        widgets::showMessage(QStringLiteral("Maksymalna długość hasła = %1 znaków.").arg(kPasswordLength));
        return;
    }
    if (first_->text() != second_->text()) {
        widgets::showMessage(QStringLiteral("Hasła nie są takie same. Wpisz ponownie."));
        return;
    }
    // Without a callback, the dialog accepts on the length and match checks alone.
    if (save_) {
        QString refused;
        try {
            // The callback returns an empty string for success and a message for a refusal; a
            // refusal empties only the old-password field.
            refused = save_(old_->text(), first_->text());
        } catch (const std::exception &e) {
            widgets::showError(e);
            return;
        }
        if (!refused.isEmpty()) {
            widgets::showMessage(refused);
            old_->clear();
            return;
        }
    }
    accept();
}

void changePassword(TFChPass &dialog, const QString &checkAuth, store::Table &users, const QString &login)
{
    try {
        // A change is allowed only when the check-auth value is exactly T.
        if (checkAuth != QLatin1String("T")) {
            widgets::showMessage(
                QStringLiteral("Proszę właczyć kontrolę dostępu w parametrach systemu i przeładować program"));
            return;
        }
        users.open();
        dialog.prepare(
            [&users, login](const QString &oldPassword, const QString &newPassword) {
                return storeNewPassword(users, login, oldPassword, newPassword);
            },
            true);
        if (widgets::execDialog(&dialog) != QDialog::Accepted)
            return;
        widgets::showMessage(QStringLiteral("Hasło zostało zmienione."));
    } catch (const std::exception &) {
        // Any error cancels a pending edit, so the users view is left browsing.
        if (users.isOpen() && users.state() != store::State::Browse)
            users.cancel();
    }
}

// ---------------------------------------------------------------- administrator

TFadmin::TFadmin(store::Table *param, QWidget *parent) : QDialog(parent), param_(param)
{
    setObjectName(QStringLiteral("TFadmin"));
    setWindowTitle(QStringLiteral("Administrator"));
    auto *col = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("NUMERY KOLEJNE REKORDÓW:"), this);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    col->addWidget(heading);
    auto *form = new QFormLayout;
    // Each pair is the caption and the parameter field of one next-record counter; the field name
    // also becomes the editor's object name.
    const std::pair<const char *, const char *> fields[] = {{"EK", "Id_ek"},       {"UPN", "Id_upn"},
                                                            {"UPP", "Id_upp"},     {"TYTN", "Id_tytn"},
                                                            {"TYTP", "Id_tytp"},   {"SFKRN", "Id_sfkrn"},
                                                            {"EUS", "Id_eus"},     {"EWOJ", "Id_ewoj"}};
    for (const auto &[label, field] : fields) {
        auto *e = new widgets::DBEdit(this);
        e->setObjectName(QString::fromLatin1(field));
        e->bind(param, QString::fromLatin1(field));
        form->addRow(QString::fromLatin1(label), e);
    }
    col->addLayout(form);
    auto *warn = new QGroupBox(QStringLiteral("UWAGA:"), this);
    auto *w = new QVBoxLayout(warn);
    auto *text = new QLabel(QStringLiteral("POWYŻSZE DANE MAJĄ WPŁYW NA DZIAŁANIE\nCAŁEGO PROGRAMU.\n"
                                           "NIEUMIEJĘTNE ZMIANY NUMERÓW REKORDÓW\nMOGĄ DOPROWADZIĆ DO NIEPRAWIDŁOWEJ\n"
                                           "PRACY PROGRAMU I UTRATY DANYCH."),
                            warn);
    text->setStyleSheet(QStringLiteral("color: #a00000;"));
    w->addWidget(text);
    col->addWidget(warn);
    auto *buttons = okCancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFadmin::okClicked);
    col->addWidget(buttons);
}

void TFadmin::okClicked()
{
    // typedInputsOk is asked first; then every counter editor must be non-empty, and the first
    // empty one receives the focus.
    if (!widgets::typedInputsOk(this))
        return;
    // An emptied counter would make the next number 0.
    for (auto *e : findChildren<widgets::DBEdit *>()) {
        if (e->text().trimmed().isEmpty()) {
            widgets::showMessage(QStringLiteral("Nie określono daty lub błędny format."));
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A refused post shows the error and keeps the dialog open.
    try {
        param_->post();
        accept();
    } catch (const std::exception &e) {
        widgets::showError(e);
    }
}

void runAdministrator(TFadmin &dialog, store::Table &param)
{
    try {
        // The question asks whether to stop, so only the answer No carries on.
        if (widgets::ask(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"))
            != widgets::Answer::No)
            return;
        // The editors are bound to the current record, so the first parameter record is put in
        // edit before the dialog runs; any result other than OK cancels it.
        param.first();
        param.edit();
        if (widgets::execDialog(&dialog) != QDialog::Accepted)
            param.cancel();
    } catch (const std::exception &e) {
        widgets::showError(e);
        if (param.isOpen() && param.state() != store::State::Browse)
            param.cancel();
    }
}

} // namespace common
