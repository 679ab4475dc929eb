/*
 * Runs the built programs (rivovo, dochody, decyzje, Rivlo, Upgrade, Sejfo) as child processes and
 * checks their exit codes, the Polish texts they print and what they leave on disk. It also opens
 * the Upgrade and Sejfo windows inside this process. Each child finds its database through the
 * KW_RIVOVO variable, and sometimes its backup folder through ORDAX_BACKUP_DIR. A fresh temporary
 * folder gives each row its own location. Data-driven slots pair a _data function that adds
 * columns and rows with a body that fetches them, so the column names and types must match on both
 * sides.
 */
#include "engines.h"
#include "scripted.h"
#include "common/passwords.h"
#include "platform/store/database.h"
#include "tools/programs.h"
#include "tools/upgrade/upgrade.h"
#include "tools/tool_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a built program on the alias, with `input` on its standard input;
// returns its exit code (-1 when it crashed).
int runProgram(const QString &alias, const QString &backups, const QString &program, const QStringList &arguments,
               const QByteArray &input, QString *out, QString *err)
{
    // The child inherits this process's whole environment, with only the location alias and the
    // backup folder overridden.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KW_RIVOVO"), alias);
    env.insert(QStringLiteral("ORDAX_BACKUP_DIR"), backups);
    p.setProcessEnvironment(env);
    // ORDAX_BIN_DIR is a string literal that is joined with "/" at compile time, and the program
    // name is appended at run time.
    p.start(QStringLiteral(ORDAX_BIN_DIR "/") + program, arguments);
    // Closing the write channel after the input sends end-of-file. A program that reads a line,
    // such as a password, gets nothing more, and with empty input it reads end-of-file at once.
    p.write(input);
    p.closeWriteChannel();
    // Waits at most 120 000 ms for the program to end.
    p.waitForFinished(120000);
    *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    *err = QString::fromLocal8Bit(p.readAllStandardError());
    // A crash gives -1, which cannot be mistaken for the codes 0, 1 and 2 that the programs
    // return. After a crash the exit code itself means nothing.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// Qt Test runs the private slots in declaration order. initTestCase runs first, and each _data
// function runs just before the slot of the same name.
class TestPrograms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Affects only this process, so only the windows opened here. The child programs choose
        // their locale by themselves.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void batch_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // on stdout, or stderr for a failure

        // Success text for data version 8.00, expected on stdout from every row whose exit code is
        // 0.
        const QString done = QStringLiteral("Baza danych jest aktualna (wersja 8.00).");
        // "none" makes no folder at all, so Upgrade --batch has to create the folder and the
        // database itself.
        QTest::newRow("upgrade creates") << "Upgrade" << QStringList{"--batch"} << "none" << 0 << done;
        QTest::newRow("upgrade with demo") << "Upgrade" << QStringList{"--batch", "--demo"} << "none" << 0
                                           << "Dodano przykładowych kontrahentów";
        // Exit code 1 marks a failure at run time, while 2 (next row) marks a command-line error;
        // both texts are searched on stderr.
        QTest::newRow("upgrade unwritable") << "Upgrade" << QStringList{"--batch"} << "unwritable" << 1
                                            << "Nie udało się uaktualnić bazy danych";
        QTest::newRow("upgrade bad option") << "Upgrade" << QStringList{"--batch", "--nic"} << "none" << 2
                                            << "Nieznana opcja: --nic";
        // batch() sets no ORDAX_BACKUP_DIR, so this checks that the path Sejfo picks by itself
        // contains a backups folder and the ordax- prefix.
        QTest::newRow("sejfo backup") << "Sejfo" << QStringList{"--batch"} << "database" << 0 << "/backups/ordax-";
        QTest::newRow("sejfo no database") << "Sejfo" << QStringList{"--batch"} << "none" << 1
                                           << "Nie znaleziono bazy danych";
        // batch() replaces "@junk" with the path of a small file that holds plain text rather than
        // a database.
        QTest::newRow("sejfo restore junk") << "Sejfo" << QStringList{"--restore", "@junk"} << "database" << 1
                                            << "nie jest poprawną kopią bazy danych";
    }

    void batch()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, setup);
        QFETCH(int, exitCode);
        QFETCH(QString, output);

        // Each row gets a fresh folder, which is deleted when tmp leaves scope at the end of the
        // row.
        QTemporaryDir tmp;
        QString dir = tmp.filePath(QStringLiteral("dane"));
        if (setup == QLatin1String("unwritable")) {
            // A directory cannot be made under a file, whoever runs the test.
            QFile blocker(tmp.filePath(QStringLiteral("plik")));
            // Opening the file for writing creates it empty. The file stays on disk after blocker
            // is destroyed at the end of the block.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            dir = tmp.filePath(QStringLiteral("plik/dane"));
        } else if (setup == QLatin1String("database")) {
            // The database is made in-process before the child runs, so the Sejfo rows have
            // something to back up.
            tools::upgradeDatabase(dir);
        }
        // The junk file is written for every row. For rows without "@junk" the replacement below
        // changes nothing.
        const QString junk = tmp.filePath(QStringLiteral("junk.sqlite"));
        QFile j(junk);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write("nie baza");
        j.close();
        // Replaces the placeholder anywhere inside each argument, not only whole arguments.
        arguments.replaceInStrings(QStringLiteral("@junk"), junk);

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the alias is set here; ORDAX_BACKUP_DIR is taken from the test's own environment if
        // it is set there.
        env.insert(QStringLiteral("KW_RIVOVO"), dir);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORDAX_BIN_DIR "/") + program, arguments);
        // The row fails if the program is still running after 60 s.
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // The exit status is checked before the code, because a crashed process has no meaningful
        // exit code.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        // Success text is looked for on stdout and failure text on stderr. On a mismatch both
        // streams are printed.
        QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
        // A failing run must not also print the "up to date" line from the success message.
        if (exitCode != 0)
            QVERIFY(!out.contains(QStringLiteral("aktualna")));
    }

    // Upgrade and Sejfo as a clerk runs them, on either engine.
    void upgradeThenBackupAndRestore_data() { testing::addEngineRows(); }

    void upgradeThenBackupAndRestore()
    {
        QFETCH(testing::Engine, engine);
        ORDAX_REQUIRE_ENGINE(engine);
        // path() is the value the children receive as KW_RIVOVO, for either engine.
        testing::TestLocation location(engine);
        QTemporaryDir backups;
        // Standard input stays empty. stderr is logged only when a step returns non-zero, so a
        // failing step shows why.
        auto run = [&](const QString &program, const QStringList &arguments, QString *out) {
            QString err;
            const int code = runProgram(location.path(), backups.path(), program, arguments, {}, out, &err);
            if (code != 0)
                qWarning("%s", qPrintable(program + QLatin1String(": ") + err));
            return code;
        };
        QString out;
        // The first run creates the database and adds demo data; both happen in one run.
        QCOMPARE(run(QStringLiteral("Upgrade"), {QStringLiteral("--batch"), QStringLiteral("--demo")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("Baza danych jest aktualna (wersja 8.00).")), qPrintable(out));
        // The second run on the same location finds nothing to do. out is overwritten by each run.
        QCOMPARE(run(QStringLiteral("Upgrade"), {QStringLiteral("--batch")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("Nie wprowadzono żadnych zmian.\n")), qPrintable(out));
        // Sejfo --batch prints only the path of the new backup; trimmed() drops the trailing
        // newline.
        QCOMPARE(run(QStringLiteral("Sejfo"), {QStringLiteral("--batch")}, &out), 0);
        const QString file = out.trimmed();
        // A server database is backed up as a .dump file, a SQLite one as a .sqlite file.
        QVERIFY2(file.endsWith(engine == testing::Engine::Postgres ? QStringLiteral(".dump") : QStringLiteral(".sqlite")),
                 qPrintable(file));
        QVERIFY(QFileInfo::exists(file));
        // A new database has the log-in check off, so the restore asks for no password and the
        // empty input is enough.
        QCOMPARE(run(QStringLiteral("Sejfo"), {QStringLiteral("--restore"), file}, &out), 0);
        QVERIFY2(out.endsWith(QStringLiteral("Odtworzono bazę danych z kopii: %1\n").arg(file)), qPrintable(out));
    }

    // A backup brings back old passwords and the log-in switched off: where the
    // database in use checks users, Sejfo --restore wants its administrator's
    // password first, and without it nothing changes.
    void restoreAsksForTheAdministrator_data() { testing::addEngineRows(); }

    // The backup is taken while the new database still has checkauth N, so the copy carries N.
    void restoreAsksForTheAdministrator()
    {
        QFETCH(testing::Engine, engine);
        ORDAX_REQUIRE_ENGINE(engine);
        testing::TestLocation location(engine);
        QTemporaryDir backups;
        // Standard input is chosen per call and stdout is discarded; only the exit code and stderr
        // are checked.
        auto run = [&](const QStringList &arguments, const QByteArray &input, QString *err) {
            QString out;
            return runProgram(location.path(), backups.path(), QStringLiteral("Sejfo"), arguments, input, &out, err);
        };
        tools::upgradeDatabase(location.path());
        QString out, err;
        QCOMPARE(runProgram(location.path(), backups.path(), QStringLiteral("Sejfo"), {QStringLiteral("--batch")}, {},
                            &out, &err),
                 0);
        const QString file = out.trimmed();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        // Since that copy the office has switched the log-in on and set a password.
        const auto checkAuth = [&] {
            store::Database db(QStringLiteral("check"), location.path());
            QSqlQuery q = db.run(QStringLiteral("SELECT checkauth FROM param"));
            return q.next() ? q.value(0).toString() : QString();
        };
        {
            // The block closes the "setup" connection before Sejfo runs.
            store::Database db(QStringLiteral("setup"), location.path());
            db.execute(QStringLiteral("UPDATE param SET checkauth = 'T'"));
            // Stores a hash of Tajne123 for admin and clears the must-change flag, so the password
            // can be checked as it stands.
            db.execute(QStringLiteral("UPDATE \"user\" SET password_hash = :h, zmien_haslo = 0 WHERE login = 'admin'"),
                       {{QStringLiteral("h"), common::hashPassword(QStringLiteral("Tajne123"))}});
        }
        const QStringList restore{QStringLiteral("--restore"), file};
        // With empty input Sejfo refuses with code 1. The whole stderr text is compared exactly,
        // including the final newline.
        QCOMPARE(run(restore, QByteArray(), &err), 1);
        QCOMPARE(err, QStringLiteral("Baza danych w użyciu sprawdza użytkowników: odtworzenie kopii wymaga hasła "
                                     "administratora (admin). Kopia nie została odtworzona.\n"));
        // The live database is unchanged after a refusal: the check is still on.
        QCOMPARE(checkAuth(), QStringLiteral("T"));
        // A wrong password line gives a different refusal, and again nothing is restored.
        QCOMPARE(run(restore, "wefro\n", &err), 1);
        QCOMPARE(err, QStringLiteral("Błędne hasło administratora (admin). Kopia nie została odtworzona.\n"));
        QCOMPARE(checkAuth(), QStringLiteral("T"));
        // The right password lets the restore through. The copy's N replaces the live T, which
        // shows that param was restored.
        QCOMPARE(run(restore, "Tajne123\n", &err), 0);
        QCOMPARE(checkAuth(), QStringLiteral("N"));
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // its first line

        // Each of the six programs gets the same four rows.
        const QStringList programs{"rivovo", "dochody", "decyzje", "Rivlo", "Upgrade", "Sejfo"};
        for (const QString &program : programs) {
            // The version line ends in a newline, so commandLine() compares the whole stdout.
            QTest::newRow(qPrintable(program + " --version")) << program << QStringList{"--version"} << 0
                                               << program + " 8.0.1\n" << "";
            // The expected text has no newline, so only the first line of stdout is compared.
            QTest::newRow(qPrintable(program + " --help")) << program << QStringList{"--help"} << 0
                                            << "Użycie: " + program + " [opcje]" << "";
            QTest::newRow(qPrintable(program + " unknown")) << program << QStringList{"--nic"} << 2 << ""
                                             << "Nieznana opcja: --nic";
            // A single-dash option is refused as unknown, the same as a long one.
            QTest::newRow(qPrintable(program + " single dash")) << program << QStringList{"-x"} << 2 << ""
                                                 << "Nieznana opcja: -x";
        }
        // --help comes first but the bad option still wins, so every argument is checked before
        // help is printed.
        QTest::newRow("help after a bad option") << "Upgrade" << QStringList{"--help", "--nic"} << 2 << ""
                                                 << "Nieznana opcja: --nic";
        // A switch with "=value" attached is refused.
        QTest::newRow("switch given a value") << "Upgrade" << QStringList{"--batch=1"} << 2 << ""
                                              << "Opcja --batch nie przyjmuje wartości.";
        // --password-file is last, so it has no value to take.
        QTest::newRow("value missing") << "Rivlo" << QStringList{"--start", "--password-file"} << 2 << ""
                                       << "Brak wartości opcji --password-file.";
        // --restore takes "--nic" as its value, so no unknown-option error occurs. --help then
        // prints the usage with code 0, and the check at the end shows that no restore created the
        // folder.
        QTest::newRow("value taken, then help") << "Sejfo" << QStringList{"--restore", "--nic", "--help"} << 0
                                                << "Użycie: Sejfo [opcje]" << "";
    }

    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QTemporaryDir tmp;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any window would need this platform, which does not exist: the program would abort.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("brak"));
        // The folder is never made here. The last check requires that it still does not exist.
        env.insert(QStringLiteral("KW_RIVOVO"), tmp.filePath(QStringLiteral("dane")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORDAX_BIN_DIR "/") + program, arguments);
        QVERIFY(p.waitForFinished(60000));
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        if (exitCode == 0) {
            QVERIFY(stdErr.isEmpty());
            // An expected text ending in a newline is compared with the whole stdout; otherwise
            // only with the first line.
            if (out.endsWith(u'\n'))
                QCOMPARE(stdOut, out);
            else
                QCOMPARE(stdOut.section(u'\n', 0, 0), out);
            // The option list must show --version with two spaces on each side.
            if (arguments.contains(QStringLiteral("--help")))
                QVERIFY(stdOut.contains(QStringLiteral("  --version  ")));
        } else {
            // A failure prints nothing on stdout. Its first stderr line is the message and its
            // second is the usage line.
            QVERIFY(stdOut.isEmpty());
            QCOMPARE(stdErr.section(u'\n', 0, 0), err);
            QCOMPARE(stdErr.section(u'\n', 1, 1), QStringLiteral("Użycie: %1 [opcje]").arg(program));
        }
        // No row may create the database folder: option errors, --help and --version all return
        // before the location is touched.
        QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("dane"))));
    }

    // A mistyped alias names a folder with no database: the window asks
    // before it makes one; --batch (above) creates without asking.
    void upgradeWindow_data()
    {
        QTest::addColumn<QString>("setup"); // "none": no folder, "empty": a folder without database, "database"
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        const QString done = QStringLiteral("Baza danych jest aktualna (wersja 8.00).");
        // Answering Tak creates the missing folder and the database.
        QTest::newRow("no folder, Tak") << "none" << "Tak" << done;
        // Answering Nie leaves the missing folder uncreated, as checked in upgradeWindow().
        QTest::newRow("no folder, Nie") << "none" << "Nie" << "Nie utworzono bazy danych.";
        QTest::newRow("empty folder, Nie") << "empty" << "Nie" << "Nie utworzono bazy danych.";
        // An empty answer adds no expected question: a database that exists is upgraded without
        // asking.
        QTest::newRow("database there") << "database" << "" << done;
    }

    void upgradeWindow()
    {
        QFETCH(QString, setup);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("dane"));
        if (setup == QLatin1String("empty"))
            QVERIFY(QDir().mkpath(dir));
        else if (setup == QLatin1String("database"))
            tools::upgradeDatabase(dir);
        // Each expected question is paired with an answer. done() and report() are checked once
        // the window has a result.
        testing::ScriptedPrompter prompts;
        if (!answer.isEmpty())
            prompts.expectQuestion(QStringLiteral("Baza danych nie istnieje: %1. Utworzyć nową?").arg(dir),
                                   answer == QLatin1String("Tak") ? prompt::Answer::Yes : prompt::Answer::No);
        const auto window = tools::openUpgradeWindow(dir, false, {}, false);
        QCOMPARE(window->windowTitle(), QStringLiteral("Upgrade - aktualizacja bazy danych"));
        window->show();
        // Polls while running the event loop, because the window does its work after show().
        QTRY_COMPARE(window->resultText(), result);
        QVERIFY2(prompts.done(), qPrintable(prompts.report()));
        // Only the refusal text counts as failure.
        QCOMPARE(window->succeeded(), result != QLatin1String("Nie utworzono bazy danych."));
        // The window tests use a plain folder, and ordax.sqlite exists exactly when the window
        // succeeded.
        QCOMPARE(QFileInfo::exists(dir + QStringLiteral("/ordax.sqlite")), window->succeeded());
        // After a refusal the missing folder is still missing: the window makes no empty folder.
        if (setup == QLatin1String("none"))
            QCOMPARE(QFileInfo::exists(dir), window->succeeded());
        // A new database gets the admin user, and the window's log says so.
        if (answer == QLatin1String("Tak"))
            QVERIFY(window->logText().contains(QStringLiteral("Dodano użytkownika admin")));
    }

    // After show() the window backs up the database, reports success and then hides itself after
    // kCloseAfterMs. The timeout leaves 3 s of slack.
    void sejfoWindowClosesAfterBackup()
    {
        QTemporaryDir tmp;
        tools::upgradeDatabase(tmp.path());
        tools::SejfoWindow window(tmp.path());
        window.show();
        QTRY_VERIFY(window.succeeded());
        QVERIFY(window.resultText().startsWith(QStringLiteral("Kopia bazy danych zapisana: ")));
        // Success does not hide the window at once; it stays visible until the delay has passed.
        QVERIFY(window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), tools::SejfoWindow::kCloseAfterMs + 3000);
    }

    void sejfoWindowKeepsError()
    {
        QTemporaryDir tmp;
        // "brak" is never created, so there is no database to back up.
        tools::SejfoWindow window(tmp.filePath(QStringLiteral("brak")));
        window.show();
        QTRY_VERIFY(window.resultText().startsWith(QStringLiteral("Nie znaleziono bazy danych")));
        // Waits 500 ms past the close delay: an error must keep the window open for the reader.
        QTest::qWait(tools::SejfoWindow::kCloseAfterMs + 500);
        QVERIFY(window.isVisible());
        QVERIFY(!window.succeeded());
    }
};

// QTEST_MAIN creates a QApplication, which the windows shown above need.
QTEST_MAIN(TestPrograms)
#include "tst_programs.moc"
