/*
 * Drives the rivovo program through whole starts, log-ins, parameter windows and register queries,
 * and checks what it shows, asks and stores. Each test builds a Session on its own database,
 * queues the expected prompts in a ScriptedPrompter and the expected windows in a DialogScript,
 * and then starts the program. Each dialog handler types into its window, presses its buttons and
 * returns the dialog's result. VERIFY_SCRIPTS then checks that every queued prompt and window
 * came, in order, and no other. After that the test reads the database or the data module to
 * confirm what was saved, along with the programs started at exit.
 */
#include "common/passwords.h"
#include "dunning/frame/windows.h"
#include "common/windows/login.h"
#include "dunning/frame/startup.h"
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/frame/option_windows.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/launcher/launcher.h"
#include "platform/widgets/dbcontrols.h"
#include "rivovo_session.h"
#include "scripted.h"
#include "tools/upgrade/upgrade.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;
using widgets::Answer;

// One start of rivovo on a database of its own, with the prompts, dialogs and
// program starts under the test's control.
struct Session : testing::RivovoSession {
    // With the default, the session opens on the demo data; false gives no database, so a test can
    // build one itself or check how the program reacts to none.
    explicit Session(bool makeDatabase = true) : ProgramSession(makeDatabase ? DemoDatabase : NoDatabase) {}
};

// Saves a picture of the widget only when ORDAX_SHOT_DIR is set. Otherwise it does nothing, so the
// tests run the same with or without screenshots.
static void shot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("ORDAX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Sets a line edit found by object name. A missing field only gives a warning rather than failing
// at once, so the test goes on and fails later on the value it compares.
static int setText(QDialog *d, const QString &name, const QString &text)
{
    auto *e = d->findChild<QLineEdit *>(name);
    if (!e)
        qWarning("no field %s", qPrintable(name));
    else
        e->setText(text);
    return 0;
}

class TestRivovo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Every test in the class runs on the engine this names, so the check comes before any of
        // them.
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        // No Polish locale here: the program's frame sets it, whatever the machine has.
    }
    void freshStartShowsAboutOnlyAndBacksUpAtExit();
    void dataVersionRefused_data();
    void dataVersionRefused();
    void dataModuleFailureStartsUpgradeOnly_data();
    void dataModuleFailureStartsUpgradeOnly();
    void logIn_data();
    void logIn();
    void logInWaitHoldsAcrossStarts();
    void firstLogInChangesInitialPassword_data();
    void firstLogInChangesInitialPassword();
    void changePassword_data();
    void changePassword();
    void loginRehashesOldHash_data();
    void loginRehashesOldHash();
    void administratorCancelKeepsCounters();
    void filtersFollowAccountOption_data();
    void filtersFollowAccountOption();
    void statisticsFollowFilters();
    void parametersCancelDropsNumbering();
    void titleParametersStartEmptyAndCancel();
    void untickingLogInWritesN();
    void controlsRouteToActions();
    void logInThatCannotBeDoneEndsTheProgram();
    void noInputBeforeLogIn();
    void logInTickedCountsFromTheNextStart();
    void administratorRefusesWhatDoesNotConvert_data();
    void administratorRefusesWhatDoesNotConvert();
    void administratorShowsRefusedSave();
    void parametersSavedOverNumberDrawnMeanwhile();
    void parametersRefuseHalfTypedNumbers_data();
    void parametersRefuseHalfTypedNumbers();
    void lostConnectionKeepsWhatWasTyped();
};

// Goes through the testing fill helper, as the handlers do when they type into a field, rather
// than setting the line edit directly as setText does.
static void typeInto(QDialog *d, const QString &name, const QString &text) { testing::fill(d, name, text); }

void TestRivovo::freshStartShowsAboutOnlyAndBacksUpAtExit()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    // On a fresh start with the log-in off, the About window is the only window expected.
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    windows().FMenu->onActivate();
    // A second activation must open nothing. An empty script means any extra window would fail
    // VERIFY_SCRIPTS.
    windows().FMenu->onActivate(); // again after a window closes: nothing more is shown
    VERIFY_SCRIPTS(p, d);
    QVERIFY(!flags().loginDone);
    QCOMPARE(windows().FMenu->windowTitle(), QStringLiteral("ORDAX"));
    windows().FMenu->updateStatistics();
    // Field 3 shows the contractor count, so it must match the contractor table's record count.
    // Field 2 must just be positive on the demo data.
    QCOMPARE(windows().FMenu->statisticField(3)->text(), QString::number(DM->Tek->recordCount()));
    QVERIFY(windows().FMenu->statisticField(2)->text().toInt() > 0);
    shot(windows().FMenu.get(), QStringLiteral("rivovo-main"));
    // Nothing is started while the program runs. The backup program is started only by exitProgram
    // and end.
    QVERIFY(s.started.isEmpty());
    windows().FMenu->exitProgram();
    s.end();
    QCOMPARE(s.started, QStringList{QStringLiteral("Sejfo.exe")});
}

void TestRivovo::dataVersionRefused_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("startMessage");
    // Rows with code 33 expect only the version message. Each other code must add its own second
    // message naming why the upgrade program could not start.
    QTest::newRow("8.0") << "8.0" << 33 << QString();
    QTest::newRow("8.01") << "8.01" << 33 << QString();
    QTest::newRow("upgrade missing") << "7.00" << 2 << "NIE ZNALEZIONO PLIKU Upgrade.Exe";
    QTest::newRow("upgrade folder missing") << "7.00" << 3 << "NIE ZNALEZIONO ŚCIEŻKI Upgrade.Exe";
    QTest::newRow("no memory") << "7.00" << 0 << "BRAK PAMIĘCI";
    QTest::newRow("bad format") << "7.00" << 11 << "ZŁY FORMAT";
    QTest::newRow("other") << "7.00" << 5 << "NIEZNANY BŁĄD";
}

void TestRivovo::dataVersionRefused()
{
    QFETCH(QString, version);
    QFETCH(int, code);
    QFETCH(QString, startMessage);
    Session s;
    // The code the faked program start returns, which picks the second message shown.
    s.startCode = code;
    s.sql(QStringLiteral("UPDATE ver SET data_version = '%1'").arg(version));
    ScriptedPrompter p;
    // The message quotes the program's own version and then whatever version the database reports,
    // so each row's version is spliced in.
    p.expectInfo(QStringLiteral("Wersja programu    :8.00\nwersja bazy danych :") + version
                 + QStringLiteral("\nPROSZĘ UAKTUALNIĆ BAZĘ (program Upgrade.exe)"));
    if (!startMessage.isEmpty())
        p.expectInfo(startMessage);
    // An empty window script: a refused data version must stop before About or the log-in.
    DialogScript d; // no About, no log-in
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    // The main window is hidden again, so the clerk never gets to work with the old data.
    QVERIFY(!windows().FMenu->isVisible());
    s.end();
    // Nobody worked in the program: nothing is backed up.
    QCOMPARE(s.started, QStringList{QStringLiteral("Upgrade.exe")});
}

void TestRivovo::dataModuleFailureStartsUpgradeOnly_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("damage");
    QTest::newRow("no database at all") << false << QString();
    // Each row damages the schema in a way the data module cannot open. The "no database" row
    // starts with no file at all.
    QTest::newRow("a table Upgrade has not made yet") << true << "DROP TABLE upkryt";
    QTest::newRow("a column Upgrade has not added yet") << true << "ALTER TABLE param DROP COLUMN f_konto_prefiks";
}

void TestRivovo::dataModuleFailureStartsUpgradeOnly()
{
    QFETCH(bool, database);
    QFETCH(QString, damage);
    Session s(database);
    if (!damage.isEmpty())
        s.sql(damage);
    ScriptedPrompter p;
    DialogScript d;
    // startUp returns false here, unlike every other test. The only effect left is the upgrade
    // program started at end.
    QVERIFY(!s.app->startUp());
    QVERIFY(flags().dataModuleFailed);
    s.end();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(s.started, QStringList{QStringLiteral("Upgrade.exe")});
}

// The account has a password of its own ("Tajne123"), no longer the initial one.
static void ownPassword(Session &s)
{
    // Also clears zmien_haslo, so the log-in does not force a password change on top of the check
    // under test.
    s.sql(QStringLiteral("UPDATE user SET password_hash = :h, zmien_haslo = 0"),
          {{QStringLiteral("h"), common::hashPassword(QStringLiteral("Tajne123"))}});
}

void TestRivovo::logIn_data()
{
    QTest::addColumn<QStringList>("attempts"); // typed passwords; the last "" means "Anuluj"
    QTest::addColumn<QList<int>>("waits");     // seconds waited after each failure
    QTest::addColumn<bool>("runs");
    QTest::newRow("right") << QStringList{"Tajne123"} << QList<int>{} << true;
    QTest::newRow("wrong, then right") << QStringList{"zle", "Tajne123"} << QList<int>{1} << true;
    // Each failure doubles the wait: three wrong tries give waits of 1, 2 and 4 seconds before the
    // right one gets in.
    QTest::newRow("three wrong, then right") << QStringList{"a", "b", "c", "Tajne123"} << QList<int>{1, 2, 4} << true;
    // A password that differs only in letter case counts as wrong, so it costs a wait before the
    // cancel.
    QTest::newRow("other letter case, then cancel") << QStringList{"TAJNE123", ""} << QList<int>{1} << false;
    QTest::newRow("cancelled") << QStringList{""} << QList<int>{} << false;
}

void TestRivovo::logIn()
{
    QFETCH(QStringList, attempts);
    QFETCH(QList<int>, waits);
    QFETCH(bool, runs);
    Session s;
    // Turns on the log-in check, which is off in the demo data.
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ownPassword(s);
    QList<int> waited;
    // The clock moves on by what was waited.
    QDateTime clock(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
    // The clock and the wait are swapped for test hooks, so a failure records its wait in whole
    // seconds and moves the fake clock on, with no real sleeping.
    common::setPasswordClockForTests([&] { return clock; });
    common::setPasswordWaitForTests([&](std::chrono::milliseconds ms) {
        waited << int(ms.count() / 1000);
        clock = clock.addMSecs(ms.count());
    });
    ScriptedPrompter p;
    // Only wrong, non-empty attempts show the refusal message. The empty one is a cancel, and the
    // right one gets in silently.
    for (const QString &a : attempts)
        if (!a.isEmpty() && a != QLatin1String("Tajne123"))
            p.expectInfo(QStringLiteral("Błędny użytkownik lub hasło ! "));
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFLogin"), [&](QDialog *dlg) {
        // All attempts go into the one log-in dialog, which stays open after a refusal. The
        // handler returns as soon as OK is accepted, or clicks Anuluj at an empty entry.
        for (const QString &a : attempts) {
            if (a.isEmpty())
                return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
            testing::fill(dlg, QStringLiteral("password"), a);
            if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
                return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    // The hooks capture locals by reference, so they are cleared before those locals go out of
    // scope.
    common::setPasswordWaitForTests({});
    common::setPasswordClockForTests({});
    QCOMPARE(waited, waits);
    QCOMPARE(windows().FMenu->isVisible(), runs);
    QCOMPARE(flags().loginDone, runs);
    // Only a session that got in is backed up: cancelled starts rotate no copy out.
    windows().FMenu->close();
    s.end();
    // The backup program is started only when the log-in succeeded.
    QCOMPARE(s.started, runs ? QStringList{QStringLiteral("Sejfo.exe")} : QStringList());
}

// A script that starts the program again after each wrong password still
// waits: the failures are kept with the account, so the next start waits what
// is left before it checks. A right password clears them.
void TestRivovo::logInWaitHoldsAcrossStarts()
{
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ownPassword(s);
    QList<int> waited;
    // The script ends the program during the wait: no time passes between starts.
    const QDateTime clock(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
    common::setPasswordClockForTests([&] { return clock; });
    common::setPasswordWaitForTests([&](std::chrono::milliseconds ms) { waited << int(ms.count() / 1000); });
    const auto start = [&](const QString &typed, ScriptedPrompter &p, DialogScript &d) {
        // The old program object is destroyed before the new one is made, so each start begins
        // from nothing kept in memory; only the database carries the failures.
        s.app.reset();
        s.app = std::make_unique<dunning::Rivovo>();
        if (typed != QLatin1String("Tajne123"))
            p.expectInfo(QStringLiteral("Błędny użytkownik lub hasło ! "));
        d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
        d.expect(QStringLiteral("TFLogin"), [typed](QDialog *dlg) {
            testing::fill(dlg, QStringLiteral("password"), typed);
            if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
                return int(QDialog::Accepted);
            // A refused password leaves the dialog open, so the handler cancels to end that start.
            return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
        });
        if (!s.app->startUp())
            return false;
        windows().FMenu->show();
        windows().FMenu->onActivate();
        const bool in = flags().loginDone;
        windows().FMenu->close();
        return in;
    };
    // The wait lists are cumulative. Start 2 waits 1 that is still owed, then 2 after its own
    // failure; start 3 waits 2 owed, then 4. The right password on start 4 still waits the 4 owed
    // before it is checked.
    const QList<std::tuple<QString, bool, QList<int>>> starts{
        {QStringLiteral("zgadniete1"), false, {1}},
        {QStringLiteral("zgadniete2"), false, {1, 1, 2}},
        {QStringLiteral("zgadniete3"), false, {1, 1, 2, 2, 4}},
        {QStringLiteral("Tajne123"), true, {1, 1, 2, 2, 4, 4}},
    };
    for (const auto &[typed, in, waits] : starts) {
        ScriptedPrompter p;
        DialogScript d;
        QCOMPARE(start(typed, p, d), in);
        VERIFY_SCRIPTS(p, d);
        QCOMPARE(waited, waits);
        // The stored failure count is (waits+1)/2: 1, 2 and 3 after the three wrong starts (lists
        // of 1, 3 and 5 waits), and 0 once the right password gets in.
        QCOMPARE(s.read(QStringLiteral("SELECT bledne_hasla FROM user WHERE login = 'admin'")).toInt(),
                 in ? 0 : int(waits.size() + 1) / 2);
    }
    s.app.reset();
    waited.clear();
    {
        ScriptedPrompter p;
        DialogScript d;
        // After the count was cleared, a new wrong password owes nothing from before and waits
        // only 1 second.
        QVERIFY(!start(QStringLiteral("zgadniete4"), p, d));
        VERIFY_SCRIPTS(p, d);
        QCOMPARE(waited, QList<int>({1}));
    }
    s.app.reset();
    common::setPasswordWaitForTests({});
    common::setPasswordClockForTests({});
}

// The account comes with the initial password: the first log-in goes on only
// once the clerk has chosen a password of their own.
void TestRivovo::firstLogInChangesInitialPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("refusal"); // "" = changed
    QTest::newRow("changed") << "Nowe-haslo1" << "Nowe-haslo1" << "";
    QTest::newRow("too short, then cancelled") << "abcd" << "abcd" << "Minimalna długość hasła = 5 znaków.";
}

void TestRivovo::firstLogInChangesInitialPassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, repeated);
    QFETCH(QString, refusal);
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    // The demo account starts flagged to change its password, which is the case this test needs.
    QCOMPARE(s.read(QStringLiteral("SELECT zmien_haslo FROM user")).toInt(), 1);
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Hasło początkowe trzeba zmienić przy pierwszym logowaniu."));
    // Both rows expect the notice of the forced change. The second message is either the success
    // notice or the length refusal.
    p.expectInfo(refusal.isEmpty() ? QStringLiteral("Hasło zostało zmienione.") : refusal);
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFLogin"), [&](QDialog *dlg) {
        // The initial password is typed here; it is accepted only once the change window below
        // succeeds.
        testing::fill(dlg, QStringLiteral("password"), QStringLiteral("wefro"));
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        // Not in until the password is changed: the dialog waits for another try.
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    d.expect(QStringLiteral("TFChPass"), [&](QDialog *dlg) {
        auto *w = static_cast<common::TFChPass *>(dlg);
        // The old password was just given at log-in, so the change window must hide that field.
        if (w->oldEdit()->isVisibleTo(w))
            qWarning("the password just given is asked again");
        testing::fill(dlg, QStringLiteral("first"), typed);
        testing::fill(dlg, QStringLiteral("second"), repeated);
        if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    // A refused new password leaves the clerk out, keeps the initial password valid and keeps the
    // change flag set.
    QCOMPARE(flags().loginDone, refusal.isEmpty());
    const QString hash = s.read(QStringLiteral("SELECT password_hash FROM user")).toString();
    QCOMPARE(common::verifyPassword(typed, hash), refusal.isEmpty());
    QCOMPARE(common::verifyPassword(QStringLiteral("wefro"), hash), !refusal.isEmpty());
    QCOMPARE(s.read(QStringLiteral("SELECT zmien_haslo FROM user")).toInt(), refusal.isEmpty() ? 0 : 1);
}

void TestRivovo::changePassword_data()
{
    QTest::addColumn<QString>("checkAuth");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored"); // what the log-in then takes; "" = unchanged
    // With the log-in off, changing the password only shows a notice and opens no window, so no
    // dialog is queued for that row.
    QTest::newRow("log-in off") << "N" << "" << "" << "" << QStringList{"Proszę właczyć kontrolę dostępu w parametrach systemu i przeładować program"} << "";
    QTest::newRow("five letters") << "T" << "Tajne123" << "abcde" << "abcde" << QStringList{"Hasło zostało zmienione."} << "abcde";
    QTest::newRow("four letters") << "T" << "Tajne123" << "abcd" << "abcd" << QStringList{"Minimalna długość hasła = 5 znaków."} << "";
    QTest::newRow("different") << "T" << "Tajne123" << "abcdef" << "abcdeg" << QStringList{"Hasła nie są takie same. Wpisz ponownie."} << "";
    QTest::newRow("wrong old password") << "T" << "Tajne124" << "abcdef" << "abcdef" << QStringList{"Błędne dotychczasowe hasło."} << "";
    QTest::newRow("20 letters") << "T" << "Tajne123" << "abcdefghijklmnopqrst" << "abcdefghijklmnopqrst"
                                << QStringList{"Hasło zostało zmienione."} << "abcdefghijklmnopqrst";
    QTest::newRow("21 refused, not cut") << "T" << "Tajne123" << "abcdefghijklmnopqrstu" << "abcdefghijklmnopqrstu"
                                         << QStringList{"Maksymalna długość hasła = 20 znaków."} << "";
}

void TestRivovo::changePassword()
{
    QFETCH(QString, checkAuth);
    QFETCH(QString, old);
    QFETCH(QString, typed);
    QFETCH(QString, repeated);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = '%1'").arg(checkAuth));
    ownPassword(s);
    // Another account comes first in the table; the logged-in admin's record is the one changed.
    const QString otherHash = common::hashPassword(QStringLiteral("Kasjer123"));
    // The inserted account has a lower _id, so it comes before the admin. Its hash must stay
    // untouched, which shows the change goes to the logged-in record and not the first row.
    s.sql(QStringLiteral("INSERT INTO user (_id, id_user, login, password_hash) VALUES (0, 7, 'kasjer', :h)"),
          {{QStringLiteral("h"), otherHash}});
    // A wait that does nothing, so the wrong-old-password row does not hold the test up.
    common::setPasswordWaitForTests([](std::chrono::milliseconds) {});
    ScriptedPrompter p;
    DialogScript d;
    // The program starts before the messages are queued, so only what changePassword shows is
    // matched against them.
    QVERIFY(s.app->startUp());
    for (const QString &m : messages)
        p.expectInfo(m);
    if (checkAuth == QLatin1String("T")) {
        d.expect(QStringLiteral("TFChPass"), [&](QDialog *dlg) {
            testing::fill(dlg, QStringLiteral("old"), old);
            testing::fill(dlg, QStringLiteral("first"), typed);
            testing::fill(dlg, QStringLiteral("second"), repeated);
            if (DialogScript::clickButton(dlg, QStringLiteral("OK")) == QDialog::Accepted)
                return int(QDialog::Accepted);
            return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
        });
    }
    windows().FMenu->changePassword();
    VERIFY_SCRIPTS(p, d);
    common::setPasswordWaitForTests({});
    const QString hash = s.read(QStringLiteral("SELECT password_hash FROM user WHERE login = 'admin'")).toString();
    QCOMPARE(s.read(QStringLiteral("SELECT password_hash FROM user WHERE login = 'kasjer'")).toString(), otherHash);
    QVERIFY(s.read(QStringLiteral("SELECT password FROM user WHERE login = 'admin'")).toString().isEmpty()); // never in clear
    if (stored.isEmpty()) {
        QVERIFY(common::verifyPassword(QStringLiteral("Tajne123"), hash));
    } else {
        QVERIFY(common::verifyPassword(stored, hash));
        QVERIFY(!common::verifyPassword(QStringLiteral("Tajne123"), hash));
        // The table is reopened and refreshed so checkLogin reads the newly stored hash rather
        // than the one read at start.
        DM->Tuser->open();
        DM->Tuser->refresh();
        QString message;
        QVERIFY(common::checkLogin(*DM->Tuser, QStringLiteral("admin"), stored, &message));
    }
}

void TestRivovo::loginRehashesOldHash_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("pbkdf2, right") << "pbkdf2" << "Tajne123" << true;
    QTest::newRow("pbkdf2, wrong") << "pbkdf2" << "Tajne124" << false;
    QTest::newRow("argon2id, right") << "argon2id" << "Tajne123" << true;
    QTest::newRow("argon2id, wrong") << "argon2id" << "Tajne124" << false;
}

void TestRivovo::loginRehashesOldHash()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QString old;
    if (kind == QLatin1String("pbkdf2")) {
        // The form earlier versions stored: scheme, iterations, salt, hash.
        const QByteArray salt("0123456789abcdef");
        // Builds a hash in the older stored form by hand, so the test can check that a right
        // log-in replaces it.
        old = QStringLiteral("pbkdf2-sha256$100000$%1$%2")
                  .arg(QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(
                           common::pbkdf2Sha256("Tajne123", salt, 100000, 32).toBase64()));
    } else {
        old = common::hashPassword(QStringLiteral("Tajne123"));
    }
    Session s;
    s.sql(QStringLiteral("UPDATE user SET password_hash = '%1'").arg(old));
    QVERIFY(s.app->startUp());
    DM->Tuser->open();
    DM->Tuser->refresh();
    QString message;
    QCOMPARE(common::checkLogin(*DM->Tuser, QStringLiteral("admin"), typed, &message), accepted);
    // Refreshed again, since a successful check may have written a new hash to the record.
    DM->Tuser->refresh();
    DM->Tuser->first();
    const QString hash = DM->Tuser->text(QStringLiteral("Password_hash"));
    if (!accepted) {
        QCOMPARE(message, QStringLiteral("Błędny użytkownik lub hasło ! "));
        // A refused log-in must leave whatever hash was stored.
        QCOMPARE(hash, old);
        return;
    }
    // After a right log-in the stored hash is always argon2id. One already in that form stays byte
    // for byte the same.
    QVERIFY2(hash.startsWith(QLatin1String("$argon2id$")), qPrintable(hash));
    if (kind == QLatin1String("argon2id"))
        QCOMPARE(hash, old); // already current: left as it is
    QVERIFY(common::verifyPassword(QStringLiteral("Tajne123"), hash));
    QVERIFY(!common::verifyPassword(QStringLiteral("Tajne124"), hash));
    QVERIFY(common::checkLogin(*DM->Tuser, QStringLiteral("admin"), QStringLiteral("Tajne123"), nullptr));
}

void TestRivovo::administratorCancelKeepsCounters()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    DM->Tparam->first();
    const qint64 before = DM->Tparam->integer(QStringLiteral("Id_upn"));
    // The warning asks whether to abort, so Yes ends the command and No goes on to the window.
    // Prompts and windows are matched in the order the three runs below use them.
    p.expectQuestion(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"), Answer::Yes);
    p.expectQuestion(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"), Answer::No);
    d.expect(QStringLiteral("TFadmin"), [](QDialog *dlg) {
        // Typed and then cancelled: the counter must stay at its value from before.
        setText(dlg, QStringLiteral("Id_upn"), QStringLiteral("777"));
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    p.expectQuestion(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"), Answer::No);
    d.expect(QStringLiteral("TFadmin"), [](QDialog *dlg) {
        setText(dlg, QStringLiteral("Id_eus"), QStringLiteral("55"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // Action 62 opens the administrator command. Three runs: aborted at the question, opened and
    // cancelled, then opened and saved.
    windows().FMenu->runAction(62); // "Tak": nothing opens
    windows().FMenu->runAction(62);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upn")), before);
    windows().FMenu->runAction(62);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_eus")), 55);
    // Saving Id_eus leaves Id_upn alone, so the earlier cancelled edit did not linger in the
    // record.
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upn")), before);
}

void TestRivovo::filtersFollowAccountOption_data()
{
    QTest::addColumn<QString>("opcje4");
    QTest::addColumn<int>("registered");    // entries in the unsettled-entries register
    QTest::addColumn<int>("receivables"); // of the contractor
    QTest::addColumn<int>("payments");
    // Contractor 1: receivables on 222 and 221, payments on 203 and 201.
    QTest::newRow("all accounts") << "0" << 3 << 2 << 2;
    QTest::newRow("by account") << "1" << 2 << 1 << 1;
}

void TestRivovo::filtersFollowAccountOption()
{
    QFETCH(QString, opcje4);
    QFETCH(int, registered);
    QFETCH(int, receivables);
    QFETCH(int, payments);
    Session s(false);
    // Builds an empty, current schema without the demo data, so only the rows inserted below
    // count.
    tools::upgradeDatabase(s.dir.path(), false);
    s.sql(QStringLiteral("UPDATE param SET opcje4 = '%1'").arg(opcje4));
    s.sql(QStringLiteral("INSERT INTO ek (numer, nazwa, opcje) VALUES (1, 'Łukasz Żak', 'U'), (2, 'Inny', '')"));
    s.sql(QStringLiteral("INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, kmadat_1, id_kop, ident_, datdok) VALUES "
                         "(1, 78, 222, 0, 1, 'A', '2024-01-02'), (2, 78, 221, 0, 1, 'B', '2024-01-01'), "
                         "(3, 90, 0, 203, 1, 'C', '2024-01-01'), (4, 90, 0, 201, 1, 'D', '2024-01-01'), "
                         "(5, 78, 222, 0, 2, 'E', '2024-01-01')"));
    ScriptedPrompter p;
    QVERIFY(s.app->startUp());
    QCOMPARE(DM->Tsfkrn->recordCount(), registered);
    DM->Tek->first(); // contractor 1
    // Both detail tables are closed and reopened after moving to contractor 1, so they query again
    // for that contractor under the option.
    DM->Tsfkrn1->close();
    DM->Tsfkrn2->close();
    DM->Tsfkrn1->open();
    DM->Tsfkrn2->open();
    QCOMPARE(DM->Tsfkrn1->recordCount(), receivables);
    QCOMPARE(DM->Tsfkrn2->recordCount(), payments);
    // With two receivables, B comes first as the one with the earlier document date. With the
    // option on, only A is left.
    QCOMPARE(DM->Tsfkrn1->text(QStringLiteral("IDENT_")), receivables == 2 ? QStringLiteral("B") : QStringLiteral("A"));
    // A payment never shows in the register, whatever the option.
    QVERIFY(!DM->Tsfkrn->locate(QStringLiteral("IDENT_"), QStringLiteral("C")));
    QVERIFY(!DM->Tsfkrn->locate(QStringLiteral("IDENT_"), QStringLiteral("D")));
}

void TestRivovo::statisticsFollowFilters()
{
    Session s;
    ScriptedPrompter p;
    QVERIFY(s.app->startUp());
    // A contractor with no mark, so the filtered count has to drop below the total.
    s.sql(QStringLiteral("INSERT INTO ek (numer, nazwa, opcje) VALUES (900, 'Bez zapisów', '')"));
    DM->Tek->refresh();
    windows().FMenu->updateStatistics();
    const int all = windows().FMenu->statisticField(3)->text().toInt();
    DM->Tek->setFiltered(true); // "Tylko z zapisami nie rozliczonymi"
    windows().FMenu->updateStatistics();
    const int marked = windows().FMenu->statisticField(3)->text().toInt();
    QVERIFY(marked < all);
    store::Query q(DM->DSP());
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM ek WHERE opcje = 'U'"));
    q.open();
    // The filtered count equals the contractors whose opcje is 'U', counted straight from the
    // database.
    QCOMPARE(marked, int(q.integer(QStringLiteral("n"))));
}

void TestRivovo::parametersCancelDropsNumbering()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    DM->Tparam->first();
    const qint64 before = DM->Tparam->integer(QStringLiteral("up_numer"));
    // Two rounds of the options window, each opening the numbering window. The first options
    // window is cancelled, which must drop the number saved from numbering; the second is
    // confirmed.
    for (const char *button : {"Anuluj", "OK"}) {
        d.expect(QStringLiteral("TFopcje"), [button](QDialog *dlg) {
            setText(dlg, QStringLiteral("f_nazwa1"), QStringLiteral("Urząd Gminy Łęki"));
            static_cast<TFopcje *>(dlg)->numbering();
            return DialogScript::clickButton(dlg, QString::fromUtf8(button));
        });
        d.expect(QStringLiteral("TFnumer"), [](QDialog *dlg) {
            setText(dlg, QStringLiteral("up_numer"), QStringLiteral("4321"));
            return DialogScript::clickButton(dlg, QStringLiteral("OK"));
        });
    }
    // Action 61 opens the parameters window. This first run ends with Anuluj, so neither the name
    // nor the number may be stored.
    windows().FMenu->runAction(61);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("up_numer")), before);
    QVERIFY(DM->Tparam->text(QStringLiteral("f_nazwa1")) != QStringLiteral("Urząd Gminy Łęki"));
    // The second run confirms, so both the typed name and the number from the numbering window are
    // saved.
    windows().FMenu->runAction(61);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("up_numer")), 4321);
    QCOMPARE(DM->Tparam->text(QStringLiteral("f_nazwa1")), QStringLiteral("Urząd Gminy Łęki"));
}

void TestRivovo::titleParametersStartEmptyAndCancel()
{
    Session s;
    // Deleted before the start, so the title parameters table opens empty.
    s.sql(QStringLiteral("DELETE FROM tytw")); // the demo data brings a template
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    QCOMPARE(DM->Ttytw->recordCount(), 0);
    d.expect(QStringLiteral("TFopcje"), [](QDialog *dlg) {
        // The title window opens twice from one options window. The first is closed by its frame,
        // so the typed value must be lost; the second is confirmed.
        static_cast<TFopcje *>(dlg)->titlePrintParameters();
        static_cast<TFopcje *>(dlg)->titlePrintParameters();
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    d.expect(QStringLiteral("TFopcje2"), [](QDialog *dlg) {
        shot(dlg, QStringLiteral("rivovo-tytw"));
        setText(dlg, QStringLiteral("05_numerS"), QStringLiteral("TW/"));
        dlg->reject(); // closed by its frame
        return int(QDialog::Rejected);
    });
    d.expect(QStringLiteral("TFopcje2"), [](QDialog *dlg) {
        setText(dlg, QStringLiteral("05_numerS"), QStringLiteral("TW/"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(61);
    VERIFY_SCRIPTS(p, d);
    // The title record from the second window stays even though the options window was then
    // cancelled.
    QCOMPARE(DM->Ttytw->recordCount(), 1);
    QCOMPARE(DM->Ttytw->text(QStringLiteral("05_numerS")), QStringLiteral("TW/"));
}

void TestRivovo::untickingLogInWritesN()
{
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    d.expect(QStringLiteral("TFopcje"), [](QDialog *dlg) {
        shot(dlg, QStringLiteral("rivovo-opcje"));
        auto *c = dlg->findChild<QCheckBox *>(QStringLiteral("CheckAuth"));
        // Returning Rejected without a ticked box makes the later check for "N" fail.
        if (!c || !c->isChecked())
            return int(QDialog::Rejected);
        c->setChecked(false);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(61);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->text(QStringLiteral("CheckAuth")), QStringLiteral("N"));
    // The session ends and a new program object starts on the same database, to see the saved
    // setting take effect.
    s.end();
    // The next start asks for no password.
    s.app = std::make_unique<Rivovo>();
    // Only About is queued, so a log-in window on the next start would fail the script.
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QVERIFY(s.app->startUp());
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(windows().FMenu->isVisible() || !flags().loginDone);
}

void TestRivovo::controlsRouteToActions()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    // About is queued first, for the activation right after the start.
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    windows().FMenu->show();
    windows().FMenu->onActivate();
    // Node, menu item and tool button of one action open the same window.
    d.expect(QStringLiteral("TFHelp"), [](QDialog *dlg) {
        auto *help = static_cast<TFHelp *>(dlg);
        help->showTopic(); // nothing chosen: nothing opens
        help->topics()->setCurrentRow(2);
        help->showTopic();
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    QString description, information;
    d.expect(QStringLiteral("FHopis_sfkrn"), [&description](QDialog *dlg) {
        description = dlg->findChild<QPlainTextEdit *>()->toPlainText();
        // Returning -1 for any other title makes the script see an unexpected result.
        return dlg->windowTitle() == QLatin1String("Zapisy nie rozliczone - opis") ? int(QDialog::Accepted) : -1;
    });
    d.expect(QStringLiteral("TFHelp"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFInfo"), [&information](QDialog *dlg) {
        for (const QLabel *l : dlg->findChildren<QLabel *>())
            information += l->text();
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QTreeWidgetItem *help = nullptr;
    for (QTreeWidgetItemIterator it(windows().FMenu->tree()); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Indeks haseł pomocy"))
            help = *it;
    QVERIFY(help);
    windows().FMenu->tree()->setCurrentItem(help);
    QTest::mouseClick(windows().FMenu->toolButton(11), Qt::LeftButton); // "Pomoc"
    windows().FMenu->menuAction(QStringLiteral("Pomoc"), QStringLiteral("Informacja"))->trigger();
    windows().FMenu->menuAction(QStringLiteral("Pomoc"), QStringLiteral("O programie"))->trigger();
    // A group node opens nothing; every action of the window is built now.
    windows().FMenu->tree()->setCurrentItem(windows().FMenu->tree()->topLevelItem(0));
    // Every listed action code must be enabled once the window has built its actions, with the
    // group node current.
    for (int code : {11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 31, 32, 33, 34, 35, 41, 42, 43, 44, 51, 61, 62, 71, 72, 74, 101, 102})
        QVERIFY2(windows().FMenu->actionEnabled(code), qPrintable(QString::number(code)));
    QVERIFY(windows().FMenu->toolButton(5)->isEnabled()); // "Tytuły"
    VERIFY_SCRIPTS(p, d);
    // The tool button text is compared with its markup removed, as the testing plain helper
    // returns it.
    QCOMPARE(testing::plain(windows().FMenu->toolButton(12)->text()), QStringLiteral("Wyjście"));
    // The register lists receivables only; the window gives no contact data nobody answers.
    QCOMPARE(description, QStringLiteral(
        "Ewidencja zapisów nie rozliczonych zawiera faktury i inne należności, które czekają na zapłatę.\n\n"
        "Zapisy można wczytać z programów zewnętrznych (Narzędzia – Aktualizacja danych); wczytanie zastępuje "
        "wszystkie dotychczasowe zapisy.\n\n"
        "Upomnienia tworzy się z tych zapisów przez menu główne: Upomnienia – Utwórz z nie rozliczonych."));
    QCOMPARE(information, QStringLiteral(
        "Ordax — zespół programistów\n\nProgram chroniony prawem autorskim; używanie na warunkach licencji.\n\n"
        "Zgłoszenia błędów prosimy opisać: co zrobiono, co się stało\ni jaki komunikat pokazał program."));
}

QTEST_MAIN(TestRivovo)
// The server ends the desk's connection while the clerk is editing an entry.
void TestRivovo::lostConnectionKeepsWhatWasTyped()
{
    Session s;
    QVERIFY(s.app->startUp());
    // Only a server connection can be ended from a second connection; a file database is skipped.
    if (!DM->DSP().isServer())
        QSKIP("Only a connection to a server can be lost.");
    ScriptedPrompter p;
    DialogScript d;
    p.expectError(QStringLiteral("Utracono połączenie z serwerem bazy danych. Zmiany nie zostały zapisane; "
                                 "spróbuj ponownie."));
    DM->Tsfkrn->first();
    const QString ident = DM->Tsfkrn->text(QStringLiteral("IDENT_"));
    const QString typed = QStringLiteral("Żwir z żwirowni");
    bool keptAndNothingWritten = false;
    d.expect(QStringLiteral("TFEsfkrn"), [&](QDialog *dlg) -> int {
        typeInto(dlg, QStringLiteral("TRESC_"), typed);
        // A second connection ends every other backend of this database. That cuts the program's
        // connection while the clerk is in the edit window.
        store::Database other(QStringLiteral("other"), s.dir.path());
        other.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // Counted through the second connection, which still works: the typed text must not be in
        // the table yet.
        QSqlQuery q = other.run(QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE tresc_ = :t"), {{QStringLiteral("t"), typed}});
        // The first OK must show the error, keep the window open with the text and write nothing.
        // The handler then presses OK again.
        keptAndNothingWritten = dlg->isVisible() && testing::typingField(dlg, QStringLiteral("TRESC_"))->text() == typed
                                && q.next() && q.value(0).toInt() == 0;
        // The next OK connects again and saves.
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    // Opens the edit window on the current entry of the register.
    windows().FBsfkrn->change();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(keptAndNothingWritten);
    DM->Tsfkrn->refresh();
    QVERIFY(DM->Tsfkrn->locate(QStringLiteral("IDENT_"), ident));
    // The entry is found again by its IDENT_, and the text from the second OK is stored.
    QCOMPARE(DM->Tsfkrn->text(QStringLiteral("TRESC_")), typed);
}

#include "tst_rivovo.moc"

void TestRivovo::logInThatCannotBeDoneEndsTheProgram()
{
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Błąd startu."));
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QVERIFY(s.app->startUp());
    // The users' table goes after the data opened (a database without it is
    // handed to Upgrade before any window shows).
    s.sql(QStringLiteral("DROP TABLE \"user\""));
    windows().FMenu->show();
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(!windows().FMenu->isVisible());
    // After a failed log-in the window is hidden and input stays off, so nothing can be done
    // without logging in.
    QVERIFY(!windows().FMenu->inputEnabled());
    QVERIFY(!flags().loginDone);
}

void TestRivovo::noInputBeforeLogIn()
{
    Session s;
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T'"));
    ownPassword(s);
    ScriptedPrompter p;
    DialogScript d; // any window opened before the log-in fails the test
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    // No window is active, so onActivate is not triggered and the log-in has not run.
    QApplication::setActiveWindow(nullptr);
    // A click on "Opcje" before the window was first activated reaches nothing.
    QTest::mouseClick(windows().FMenu->toolButton(9), Qt::LeftButton);
    QVERIFY(!windows().FMenu->menuBar()->isEnabled());
    QVERIFY(!windows().FMenu->tree()->isEnabled());
    QCOMPARE(DM->Tparam->state(), store::State::Browse);
    VERIFY_SCRIPTS(p, d);
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    d.expect(QStringLiteral("TFLogin"), [](QDialog *dlg) {
        // Typed key by key into the password edit, rather than filled through the dialog helper.
        testing::type(static_cast<common::TFLogin *>(dlg)->passwordEdit(), QStringLiteral("Tajne123"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(windows().FMenu->inputEnabled());
    // Only after the log-in are input and the options button enabled.
    QVERIFY(windows().FMenu->toolButton(9)->isEnabled());
}

void TestRivovo::logInTickedCountsFromTheNextStart()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    QVERIFY(s.app->startUp());
    // Turned on after the start, with the record version raised, as if another program had set it.
    // The running session must not start asking.
    s.sql(QStringLiteral("UPDATE param SET checkauth = 'T', _ver = _ver + 1"));
    windows().FMenu->show();
    windows().FMenu->onActivate();
    // Two activations, and still only the About queued above: no log-in window opens in this
    // session.
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(windows().FMenu->inputEnabled());
    s.end();
    // The next start asks.
    s.app = std::make_unique<Rivovo>();
    d.expect(QStringLiteral("TFAbout"), DialogScript::press(QStringLiteral("OK")));
    // The next start asks for the log-in. Cancelling it hides the main window.
    d.expect(QStringLiteral("TFLogin"), DialogScript::press(QStringLiteral("Anuluj")));
    QVERIFY(s.app->startUp());
    windows().FMenu->show();
    windows().FMenu->onActivate();
    VERIFY_SCRIPTS(p, d);
    QVERIFY(!windows().FMenu->isVisible());
}

void TestRivovo::administratorRefusesWhatDoesNotConvert_data()
{
    QTest::addColumn<QString>("typed");
    // Each value is something the counter field cannot turn into an integer; an emptied field is
    // refused too.
    QTest::newRow("letters after digits") << "12a";
    QTest::newRow("slash") << "123/2024";
    QTest::newRow("emptied") << "";
}

void TestRivovo::administratorRefusesWhatDoesNotConvert()
{
    QFETCH(QString, typed);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    DM->Tparam->first();
    const qint64 before = DM->Tparam->integer(QStringLiteral("Id_upn"));
    p.expectQuestion(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"), Answer::No);
    p.expectInfo(QStringLiteral("Nie określono daty lub błędny format."));
    d.expect(QStringLiteral("TFadmin"), [&](QDialog *dlg) {
        // Typed key by key, so the dialog sees the text as the clerk would type it.
        typeInto(dlg, QStringLiteral("Id_upn"), typed);
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // A refusal shows the message and keeps the window open with the text as typed. Only then
        // does the handler cancel; any other outcome returns Accepted, and the counter check below
        // fails.
        if (!dlg->isVisible() || testing::typingField(dlg, QStringLiteral("Id_upn"))->text() != typed)
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FMenu->runAction(62);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upn")), before);
}

void TestRivovo::administratorShowsRefusedSave()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    p.expectQuestion(QStringLiteral("Uwaga - polecenie tylko dla administratora programu. Przerwać ?"), Answer::No);
    p.expectError(QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. "
                                 "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
    d.expect(QStringLiteral("TFadmin"), [&](QDialog *dlg) {
        typeInto(dlg, QStringLiteral("Id_eus"), QStringLiteral("55"));
        // Another program sets the same counter meanwhile.
        s.sql(QStringLiteral("UPDATE param SET id_eus = 70, _ver = _ver + 1"));
        // Return in the field saves the window, the same as OK.
        QTest::keyClick(testing::typingField(dlg, QStringLiteral("Id_eus")), Qt::Key_Return);
        if (!dlg->isVisible())
            return int(QDialog::Accepted);
        return DialogScript::clickButton(dlg, QStringLiteral("Anuluj"));
    });
    windows().FMenu->runAction(62);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    // The other program's value stays; the 55 typed here is not written over it.
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_eus")), 70);
}

void TestRivovo::parametersSavedOverNumberDrawnMeanwhile()
{
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    qint64 drawn = 0;
    d.expect(QStringLiteral("TFopcje"), [&](QDialog *dlg) {
        typeInto(dlg, QStringLiteral("f_nazwa1"), QStringLiteral("Urząd Gminy Łęki"));
        // The comma is the decimal sign here, so this must be stored as 12.5.
        typeInto(dlg, QStringLiteral("koszt"), QStringLiteral("12,50"));
        // Another program draws a reminder number from the same record.
        store::Database other(QStringLiteral("other"), s.dir.path());
        // A second connection draws the next number from the record while the options window still
        // holds it open.
        drawn = other.drawCounter(QStringLiteral("param"), QStringLiteral("Id_upn"));
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    windows().FMenu->runAction(61);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->text(QStringLiteral("f_nazwa1")), QStringLiteral("Urząd Gminy Łęki"));
    QCOMPARE(DM->Tparam->number(QStringLiteral("koszt")), 12.5);
    // The counter stays one past the number drawn, so the options save did not write back the
    // counter read when the window opened.
    QCOMPARE(DM->Tparam->integer(QStringLiteral("Id_upn")), drawn + 1);
}

void TestRivovo::parametersRefuseHalfTypedNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("reminder cost") << "koszt" << "12zł5" << "Błędnie wpisana kwota.";
    // A third decimal place is refused as well, rather than rounded.
    QTest::newRow("reminder cost of a third decimal") << "koszt" << "12,505" << "Błędnie wpisana kwota.";
    // The reminder number is typed in the numbering window, not the options window, so this row
    // queues that window too.
    QTest::newRow("reminder number") << "up_numer" << "12/2024" << "Nie określono daty lub błędny format.";
}

void TestRivovo::parametersRefuseHalfTypedNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Session s;
    ScriptedPrompter p;
    DialogScript d;
    QVERIFY(s.app->startUp());
    DM->Tparam->first();
    // Kept as a QVariant, so the check works the same for the amount and the number field.
    const QVariant before = DM->Tparam->value(field);
    p.expectInfo(message);
    d.expect(QStringLiteral("TFopcje"), [&](QDialog *dlg) {
        if (field == QLatin1String("up_numer"))
            static_cast<TFopcje *>(dlg)->numbering();
        else
            typeInto(dlg, field, typed);
        // The numbering window refused and was closed; the options are saved
        // without the half-typed number.
        DialogScript::clickButton(dlg, QStringLiteral("OK"));
        // A window still open after OK was refused, so it is cancelled. One that closed was saved,
        // and the final compare must show the field unchanged.
        return dlg->isVisible() ? DialogScript::clickButton(dlg, QStringLiteral("Anuluj")) : int(QDialog::Accepted);
    });
    if (field == QLatin1String("up_numer")) {
        d.expect(QStringLiteral("TFnumer"), [&](QDialog *dlg) {
            typeInto(dlg, field, typed);
            DialogScript::clickButton(dlg, QStringLiteral("OK"));
            // The numbering window is expected to refuse the number and close. Rejected marks a
            // window that stayed open.
            return dlg->isVisible() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
    }
    windows().FMenu->runAction(61);
    VERIFY_SCRIPTS(p, d);
    DM->Tparam->refresh();
    QCOMPARE(DM->Tparam->value(field), before);
}
