/*
 * Runs the Rivlo program as a child process with "--start" against a temporary ODBC source and a
 * freshly upgraded database, once per data row. Each row gives the arguments, a setup word that
 * chooses how the password is supplied or whether the source is offline, the expected exit code,
 * the expected stderr substrings and whether a load should happen. Database dumps taken before and
 * after the run are compared against that last column. Every row also requires that the password
 * never reaches stderr and that stdout stays empty.
 */
#include "engines.h"
#include "loadertest.h"
#include "odbcfixture.h"
#include "tools/dbcheck.h"

#include "tools/upgrade/upgrade.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testing::Contractor;
using testing::OdbcFixture;
using testing::Receivable;

// "Rivlo --start": the nightly load without a window.
class TestRivlo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void start_data()
    {
        // "@file" and "@missing" are placeholders that start() swaps for real paths in the
        // temporary directory before launching.
        QTest::addColumn<QStringList>("arguments"); // @file: the password file
        // Only "644" gives the password file group and world read access; every other setup,
        // including "stdin", "no stdin" and "offline", still writes the file with owner-only
        // permissions.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("messages");  // lines expected on stderr
        QTest::addColumn<bool>("loaded");

        const QString finished = QStringLiteral("Zakończono ładowanie bazy");
        QTest::newRow("password file") << QStringList{"--start", "--password-file", "@file"} << "600" << 0
                                       << QStringList{finished, "Załadowano należności: 1 (pominięte bez numeru "
                                                                "kontrahenta: 0), kontrahenci: 1."}
                                       << true;
        QTest::newRow("password on standard input") << QStringList{"--start"} << "stdin" << 0
                                                    << QStringList{finished} << true;
        QTest::newRow("password file others may read")
            << QStringList{"--start", "--password-file=@file"} << "644" << 2
            << QStringList{"mogą czytać inni użytkownicy, więc hasło nie zostało użyte"} << false;
        QTest::newRow("no password file") << QStringList{"--start", "--password-file", "@missing"} << "600" << 2
                                          << QStringList{"Nie można otworzyć pliku hasła"} << false;
        QTest::newRow("nothing on standard input") << QStringList{"--start"} << "no stdin" << 2
                                                   << QStringList{"Nie podano hasła"} << false;
        // A refused connection exits with 1 rather than 2, yet the finishing message still appears
        // after the load error.
        QTest::newRow("connection refused")
            << QStringList{"--start", "--password-file", "@file"} << "offline" << 1
            << QStringList{"Nie można połączyć się z bazą danych KW_RIVOVO02_ODBC", "BŁĄD PODCZAS ŁADOWANIA BAZY !!!",
                           finished}
            << false;
        QTest::newRow("unknown option") << QStringList{"--start", "--cicho"} << "600" << 2
                                        << QStringList{"Nieznana opcja: --cicho", "Użycie: Rivlo"} << false;
    }

    void start()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, setup);
        QFETCH(int, exitCode);
        QFETCH(QStringList, messages);
        QFETCH(bool, loaded);

        QTemporaryDir tmp;
        OdbcFixture source(tmp.filePath(QStringLiteral("odbc")));
        Receivable r;
        // The account starts with the "201-" prefix stored in the options below; when the load
        // succeeds, the final checks expect 4 in sfkrn.ID_KOP and in ek.Numer.
        r.account = QStringLiteral("201-4");
        source.add(r);
        Contractor c;
        c.number = 4;
        source.add(c);
        const testing::TestLocation location;
        const QString dir = location.path();
        tools::upgradeDatabase(dir);
        {
            // The block is scoped so dm is destroyed before the check database, and later the
            // child process, open the same directory.
            loader::TDM dm(dir);
            testing::seedBefore(dm);
            dm.storeOptions(testing::options(QStringLiteral("201-"), 5));
        }
        QStringList before;
        {
            store::Database db(QStringLiteral("check"), dir);
            before = testing::dump(db);
        }

        // The password holds a ';' and a non-ASCII letter and goes to the file with a trailing
        // newline.
        const QByteArray password = "tajne;hasło";
        const QString file = tmp.filePath(QStringLiteral("haslo"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(password + "\n");
        f.close();
        QVERIFY(f.setPermissions(setup == QLatin1String("644")
                                     ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                     : QFile::ReadOwner | QFile::WriteOwner));
        // "@missing" becomes a path to "brak", a file that is never created, so the program cannot
        // open it.
        arguments.replaceInStrings(QStringLiteral("@file"), file);
        arguments.replaceInStrings(QStringLiteral("@missing"), tmp.filePath(QStringLiteral("brak")));
        if (setup == QLatin1String("offline"))
            source.takeOffline();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KW_RIVOVO"), dir);
        source.addTo(env);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RIVLO_PROGRAM), arguments);
        QVERIFY(p.waitForStarted());
        // Only the "stdin" row writes the password; the write channel is closed in every row so
        // the child sees end of input, which in the "no stdin" row means no password at all and
        // exit code 2.
        if (setup == QLatin1String("stdin"))
            p.write(password + "\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Stderr is attached to the failure message so a wrong exit code shows what the program
        // printed.
        QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
        for (const QString &m : messages)
            QVERIFY2(err.contains(m), qPrintable(err));
        QVERIFY(!err.contains(QString::fromUtf8(password)));
        QVERIFY(p.readAllStandardOutput().isEmpty());

        store::Database db(QStringLiteral("check"), dir);
        const QStringList after = testing::dump(db);
        // A failed or refused run must leave the dump identical, and a successful one must change
        // it.
        QCOMPARE(after != before, loaded);
        if (loaded) {
            QCOMPARE(testing::scalar(db, QStringLiteral("SELECT ID_KOP FROM sfkrn")).toInt(), 4);
            QCOMPARE(testing::scalar(db, QStringLiteral("SELECT Numer FROM ek")).toInt(), 4);
        }
    }
};

QTEST_GUILESS_MAIN(TestRivlo)
#include "tst_rivlo.moc"
