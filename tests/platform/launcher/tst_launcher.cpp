/*
 * Exercises startProgram as it resolves a command line to a program in the test program directory
 * or on PATH and passes on its arguments, along with its failure codes, startErrorText and the
 * quoting rules of splitCommandLine. initTestCase fills two temporary directories with recorder
 * shell scripts and files that cannot be run, points the launcher's program directory at one and
 * puts the other first on PATH; cleanupTestCase undoes both. Each recorder writes its arguments to
 * a .out file that waitForArguments polls for, reads and then deletes.
 */
#include "platform/launcher/launcher.h"

#include <QtTest>

namespace {

// A failing QVERIFY here records the failure but returns only from this helper, so the calling
// test goes on.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions runnable = readWrite | QFile::ExeOwner;

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_beside;  // plays the running program's directory
    // Prepended to PATH in initTestCase, so programs here are found by search rather than beside
    // the program.
    QTemporaryDir m_pathDir; // a directory on PATH
    QByteArray m_savedPath;

    // A script that writes its arguments, one a line, to <dir>/<name>.out.
    void writeRecorder(const QString &dir, const QString &name)
    {
        const QString out = dir + u'/' + name + QStringLiteral(".out");
        // Output goes to a .tmp file and is then renamed, so the .out file appears complete in one
        // step and the poll never reads half-written text.
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.toUtf8() + ".tmp' && mv '"
            + out.toUtf8() + ".tmp' '" + out.toUtf8() + "'\n";
        writeFile(dir + u'/' + name, script, runnable);
    }

    QStringList waitForArguments(const QString &dir, const QString &name)
    {
        QFile out(dir + u'/' + name + QStringLiteral(".out"));
        // The lambda gives the macro a void function to return from on timeout, since this method
        // returns a QStringList; it waits up to 10 seconds.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.exists(), 10000); }();
        if (!out.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no output>")};
        const QString text = QString::fromUtf8(out.readAll());
        out.close();
        // Removing the file makes the next row that runs the same script wait for fresh output.
        out.remove();
        // With no arguments the script prints one empty line, so "\n" splits to an empty list,
        // which is what the ".Exe in other case" row expects; empty arguments would be dropped the
        // same way.
        return text.split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QVERIFY(m_beside.isValid());
        QVERIFY(m_pathDir.isValid());
        launcher::setProgramDirectoryForTests(m_beside.path());

        writeRecorder(m_beside.path(), QStringLiteral("prog"));
        writeRecorder(m_pathDir.path(), QStringLiteral("onpath"));
        // data.exe has a "#!" line but no execute bit, text.exe is executable but has no "#!"
        // line, and folder.exe is a directory; the failureCodes rows expect BadFormat for all
        // three.
        writeFile(m_beside.path() + QStringLiteral("/data.exe"), "#!/bin/sh\n", readWrite);
        writeFile(m_beside.path() + QStringLiteral("/text.exe"), "just text\n", runnable);
        QVERIFY(QDir(m_beside.path()).mkdir(QStringLiteral("folder.exe")));

        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_pathDir.path()) + ':' + m_savedPath);
    }

    void cleanupTestCase()
    {
        qputenv("PATH", m_savedPath);
        launcher::setProgramDirectoryForTests({});
    }

    void startsAndPassesArguments_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");
        // These rows show that a trailing ".exe" in any letter case resolves to the script without
        // it, and that a bare name works too.
        QTest::newRow("beside, .exe given") << QStringLiteral("prog.exe tytul.xml") << QStringLiteral("prog")
                                            << QStringList{QStringLiteral("tytul.xml")};
        QTest::newRow("beside, bare name") << QStringLiteral("prog tytul.xml") << QStringLiteral("prog")
                                           << QStringList{QStringLiteral("tytul.xml")};
        QTest::newRow("beside, .Exe in other case") << QStringLiteral("prog.Exe") << QStringLiteral("prog")
                                                    << QStringList{};
        QTest::newRow("quoted arguments") << QStringLiteral("prog.exe \"a b\" c") << QStringLiteral("prog")
                                          << QStringList{QStringLiteral("a b"), QStringLiteral("c")};
        // The whole text must reach the script as one literal argument, so the launcher may not
        // hand the line to a shell.
        QTest::newRow("shell characters stay text") << QStringLiteral("prog.exe $(id);ls") << QStringLiteral("prog")
                                                    << QStringList{QStringLiteral("$(id);ls")};
        QTest::newRow("on PATH") << QStringLiteral("onpath.exe x") << QStringLiteral("onpath")
                                 << QStringList{QStringLiteral("x")};
    }

    void startsAndPassesArguments()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);

        const QString dir = script == QLatin1String("onpath") ? m_pathDir.path() : m_beside.path();
        QCOMPARE(launcher::startProgram(commandLine), int(launcher::Started));
        QCOMPARE(waitForArguments(dir, script), arguments);
    }

    void startsByPathWithDirectory()
    {
        // A quoted absolute path is resolved as given, and it still matches the script without the
        // ".exe" suffix.
        const QString commandLine = u'"' + m_beside.path() + QStringLiteral("/prog.exe\" z");
        QCOMPARE(launcher::startProgram(commandLine), int(launcher::Started));
        QCOMPARE(waitForArguments(m_beside.path(), QStringLiteral("prog")), QStringList{QStringLiteral("z")});
    }

    void failureCodes_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QStringLiteral("nosuchprogram_ordax.exe") << int(launcher::FileNotFound);
        // An empty command line counts as a missing file, not a missing path.
        QTest::newRow("empty") << QString() << int(launcher::FileNotFound);
        QTest::newRow("missing directory") << QStringLiteral("nosuchdir/prog.exe") << int(launcher::PathNotFound);
        // A backslash is treated as a directory separator like '/', so this also yields
        // PathNotFound.
        QTest::newRow("backslash directory") << QStringLiteral("nosuchdir\\prog.exe") << int(launcher::PathNotFound);
        QTest::newRow("not executable") << QStringLiteral("data.exe") << int(launcher::BadFormat);
        QTest::newRow("executable text") << QStringLiteral("text.exe") << int(launcher::BadFormat);
        QTest::newRow("directory") << QStringLiteral("folder.exe") << int(launcher::BadFormat);
    }

    void failureCodes()
    {
        QFETCH(QString, commandLine);
        QFETCH(int, code);
        QCOMPARE(launcher::startProgram(commandLine), code);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        const QString upgrade = QStringLiteral(" Upgrade.Exe");
        // Codes 0 and 11 ignore the suffix, 2 and 3 append it as given with its leading space,
        // other codes below 32 give the unknown-error text, and 32 and 33 give an empty string.
        QTest::newRow("0") << 0 << upgrade << QStringLiteral("BRAK PAMIĘCI");
        QTest::newRow("2") << 2 << QString() << QStringLiteral("NIE ZNALEZIONO PLIKU");
        QTest::newRow("2 with suffix") << 2 << upgrade << QStringLiteral("NIE ZNALEZIONO PLIKU Upgrade.Exe");
        QTest::newRow("3") << 3 << QString() << QStringLiteral("NIE ZNALEZIONO ŚCIEŻKI");
        QTest::newRow("3 with suffix") << 3 << upgrade << QStringLiteral("NIE ZNALEZIONO ŚCIEŻKI Upgrade.Exe");
        QTest::newRow("11") << 11 << upgrade << QStringLiteral("ZŁY FORMAT");
        QTest::newRow("other") << 5 << upgrade << QStringLiteral("NIEZNANY BŁĄD");
        QTest::newRow("31") << 31 << QString() << QStringLiteral("NIEZNANY BŁĄD");
        QTest::newRow("32 started") << 32 << upgrade << QString();
        QTest::newRow("33 started") << 33 << QString() << QString();
    }

    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(launcher::startErrorText(code, suffix), expected);
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("program and argument") << QStringLiteral("Ordwix.exe tytul.xml")
                                              << QStringList{QStringLiteral("Ordwix.exe"), QStringLiteral("tytul.xml")};
        // Runs of blanks outside quotes separate parts and are otherwise dropped, while blanks
        // inside quotes are kept.
        QTest::newRow("quoted with blanks") << QStringLiteral("  \"My Tool.exe\"   \"a  b\" c ")
                                            << QStringList{QStringLiteral("My Tool.exe"), QStringLiteral("a  b"),
                                                           QStringLiteral("c")};
        QTest::newRow("empty quoted argument") << QStringLiteral("a \"\"") << QStringList{QStringLiteral("a"), QString()};
        // Inside quotes a doubled quote stands for one literal quote: the text reads as he said,
        // then ", then hi, then ", and the last quote closes it, giving he said "hi".
        QTest::newRow("doubled quote") << QStringLiteral("say \"he said \"\"hi\"\"\"")
                                       << QStringList{QStringLiteral("say"), QStringLiteral("he said \"hi\"")};
        QTest::newRow("nothing") << QStringLiteral("   ") << QStringList{};
    }

    void splitCommandLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(QStringList, parts);
        QCOMPARE(launcher::splitCommandLine(commandLine), parts);
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
