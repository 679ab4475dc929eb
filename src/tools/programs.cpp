/*
 * Entry points of the Upgrade and Sejfo programs. Each main first lets launcher::handleCommandLine
 * answer. It then scans argv for the options that mean work without a window, because that choice
 * decides between a QApplication and a QCoreApplication that needs no display, and both must exist
 * before QCommandLineParser can read the arguments. In window mode the program's window runs and
 * its succeeded() becomes the exit code. In batch mode results go to standard output and errors to
 * standard error. Upgrade in batch upgrades the database and may then import a Paradox folder;
 * Sejfo either makes a backup or restores one, with an administrator log-in first when the
 * database checks users.
 */
#include "tools/programs.h"

#include "tools/sejfo/backup.h"
#include "tools/paradox/paradox_import.h"
#include "tools/upgrade/upgrade.h"
#include "tools/tool_windows.h"

#include "common/windows/login.h"
#include "platform/launcher/command_line.h"
#include "platform/prompt/prompt.h"
#include "platform/store/database.h"
#include "platform/store/server.h"
#include "platform/store/table.h"
#include "platform/widgets/application.h"
#include "platform/widgets/icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tools {

namespace {

// Scans the raw argv, skipping the program name. Matching is exact, so "--batch=1" or "-batch" do
// not count.
bool hasArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Work without a window needs no display.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv, bool windowed)
{
    if (windowed)
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Imports the Paradox tables of `folder`: one line per table on `out`.
int importParadoxBatch(const QString &directory, const QString &folder, bool replace, QTextStream &out)
{
    try {
        // The batch program opens one import connection per run, so a fixed connection name is
        // enough here.
        store::Database db(QStringLiteral("ParadoxImport"), directory);
        const ParadoxImportReport report = importParadox(db, folder, replace);
        for (const QString &line : report.lines())
            out << line << '\n';
        // The closing line follows the per-table lines; here the folder is printed as given,
        // without native separators.
        out << (report.tables.isEmpty() ? QStringLiteral("W katalogu %1 nie ma tabel programów.").arg(folder)
                                        : QStringLiteral("Import z plików Paradoxu zakończony."))
            << '\n';
        return 0;
    } catch (const store::Error &e) {
        // Flushes standard output before writing to standard error, so on a shared terminal the
        // lines already produced come before the error.
        out.flush();
        QTextStream(stderr) << QStringLiteral("Nie udało się zaimportować danych: %1").arg(e.message()) << '\n';
        return 1;
    }
}

// Prints and returns the exit code for a command line that cannot be read.
int usage(const QString &error, const QString &help)
{
    QTextStream err(stderr);
    err << error << '\n' << help;
    // Exit code 2 keeps an unreadable command line apart from 1, which means the work itself
    // failed.
    return 2;
}

// Whether the database in use asks for a log-in at start ("Sprawdzaj
// użytkowników" in either program's options). A database that cannot be read
// has nothing to check against; the restore itself then says what is wrong.
bool checksUsers(store::Database &db)
{
    // Tries param and then dparam, reading only the first row by _id. A store::Error for one table
    // is ignored and the next one is tried. Example: checkauth "F" in param and "T" in dparam
    // gives true; if neither holds "T", or both fail, the result is false.
    for (const char *table : {"param", "dparam"}) {
        try {
            QSqlQuery q = db.run(QStringLiteral("SELECT checkauth FROM %1 ORDER BY _id LIMIT 1")
                                     .arg(db.layout(QString::fromLatin1(table))->sqlTable()));
            if (q.next() && q.value(0).toString() == QLatin1String("T"))
                return true;
        } catch (const store::Error &) {
        }
    }
    return false;
}

// The administrator's password for a restore: asked on the terminal, else the
// first line of standard input (as Rivlo takes its password).
std::optional<QString> administratorPassword()
{
    // On a terminal the password is asked for interactively. From a pipe the first line is taken:
    // end of input gives nullopt, and an empty line gives an empty string, which restoreLogIn also
    // refuses.
    if (::isatty(STDIN_FILENO))
        return store::askPassword(QStringLiteral("admin"));
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (line.isNull())
        return std::nullopt;
    return line;
}

// A backup brings back old passwords and the log-in switched off: where the
// database in use checks users, its administrator logs in first. Returns the
// refusal, or an empty text.
QString restoreLogIn(const QString &directory)
{
    declareAllTables();
    std::unique_ptr<store::Database> db;
    try {
        // A database that cannot be opened demands no log-in; the empty text lets the restore go
        // on and report the problem itself.
        db = std::make_unique<store::Database>(QStringLiteral("Sejfo-logowanie"), directory, false);
    } catch (const store::Error &) {
        return QString();
    }
    if (!checksUsers(*db))
        return QString();
    const QString refused = QStringLiteral("Baza danych w użyciu sprawdza użytkowników: odtworzenie kopii wymaga "
                                           "hasła administratora (admin). Kopia nie została odtworzona.");
    const std::optional<QString> password = administratorPassword();
    // A missing or empty password is refused without looking at the user table.
    if (!password || password->isEmpty())
        return refused;
    // The user table is opened on the same connection that checksUsers read.
    store::Table users(*db, QStringLiteral("user"));
    users.open();
    // The hint with the initial password is for the log-in window, not for a script.
    if (!common::tryLogin(users, QStringLiteral("admin"), *password, nullptr))
        return QStringLiteral("Błędne hasło administratora (admin). Kopia nie została odtworzona.");
    return QString();
}

} // namespace

std::unique_ptr<UpgradeWindow> openUpgradeWindow(const QString &directory, bool demo, const QString &importFolder,
                                                 bool replace)
{
    widgets::prepareWindowProgram(QStringLiteral("Upgrade"));
    auto window = std::make_unique<UpgradeWindow>(directory, demo);
    // An import folder makes the window import after its upgrade, with `replace` passed along.
    if (!importFolder.isEmpty())
        window->importAfterUpgrade(importFolder, replace);
    return window;
}

std::unique_ptr<SejfoWindow> openSejfoWindow(const QString &directory)
{
    widgets::prepareWindowProgram(QStringLiteral("Sejfo"));
    return std::make_unique<SejfoWindow>(directory);
}

int upgradeMain(int argc, char **argv)
{
    const launcher::CommandLine line{
        QStringLiteral("Upgrade"), QStringLiteral("Tworzy lub uaktualnia bazę danych KW_RIVOVO."),
        {{QStringLiteral("batch"), {}, QStringLiteral("praca bez okna; wynik na standardowym wyjściu")},
         {QStringLiteral("demo"), {}, QStringLiteral("dodaje dane przykładowe do bazy bez kontrahentów")},
         {QStringLiteral("import-paradox"), QStringLiteral("KATALOG"),
          QStringLiteral("wczytuje do bazy tabele Paradoxu (pliki .DB i .MB) z katalogu")},
         {QStringLiteral("replace"), {},
          QStringLiteral("przy imporcie zastępuje zawartość tabel, które mają już rekordy")}}};
    // When handleCommandLine yields a code, the program ends with it before any application object
    // is created.
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    const bool batch = hasArgument(argc, argv, "--batch");
    // Batch mode is read from raw argv because the application type must be chosen before the
    // parser can use QCoreApplication::arguments().
    auto app = makeApplication(argc, argv, !batch);
    QCoreApplication::setApplicationName(QStringLiteral("Upgrade"));
    // setWindowIcon is a QApplication static, so it is called only when a QApplication was
    // created.
    if (!batch)
        QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("upgrade")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tworzy lub uaktualnia bazę danych KW_RIVOVO."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("batch"), QStringLiteral("Praca bez okna; wynik na standardowym wyjściu.")});
    parser.addOption({QStringLiteral("demo"), QStringLiteral("Dodaje dane przykładowe do bazy bez kontrahentów.")});
    parser.addOption({QStringLiteral("import-paradox"), QStringLiteral("Wczytuje do bazy tabele Paradoxu z katalogu."),
                      QStringLiteral("katalog")});
    parser.addOption({QStringLiteral("replace"), QStringLiteral("Przy imporcie zastępuje zawartość tabel.")});
    // parse rather than process, so a bad command line goes through usage with exit code 2.
    // showHelp prints the help and ends the process with code 0.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText(), parser.helpText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    const bool demo = parser.isSet(QStringLiteral("demo"));
    const QString importFolder = parser.value(QStringLiteral("import-paradox"));
    const bool replace = parser.isSet(QStringLiteral("replace"));
    const QString directory = store::Alias::directory(QStringLiteral("KW_RIVOVO"));

    if (!batch) {
        const auto window = openUpgradeWindow(directory, demo, importFolder, replace);
        window->show();
        QCoreApplication::exec();
        // The exit code follows the window's succeeded() once the event loop ends; the window
        // stays alive until then.
        return window->succeeded() ? 0 : 1;
    }

    prompt::useTerminal();
    QTextStream out(stdout);
    out << QStringLiteral("Katalog bazy danych: %1").arg(directory) << '\n';
    try {
        const UpgradeReport report = upgradeDatabase(directory, demo);
        for (const QString &line : report.lines)
            out << line << '\n';
        out << upgradeDoneText() << '\n';
        // Flushes the report and the done text before the warnings go to standard error, so the
        // warnings come after them.
        out.flush();
        for (const QString &w : report.warnings)
            QTextStream(stderr) << w << '\n';
    } catch (const store::Error &e) {
        out.flush();
        QTextStream(stderr) << QStringLiteral("Nie udało się uaktualnić bazy danych: %1").arg(e.message()) << '\n';
        return 1;
    }
    // The import runs only after a successful upgrade, and its exit code becomes the program's; a
    // failed upgrade has already returned 1.
    if (!importFolder.isEmpty())
        return importParadoxBatch(directory, importFolder, replace, out);
    return 0;
}

int sejfoMain(int argc, char **argv)
{
    const launcher::CommandLine line{
        QStringLiteral("Sejfo"), QStringLiteral("Kopia zapasowa i odtwarzanie bazy danych KW_RIVOVO."),
        {{QStringLiteral("batch"), {}, QStringLiteral("praca bez okna; nazwa kopii na standardowym wyjściu")},
         {QStringLiteral("restore"), QStringLiteral("PLIK"), QStringLiteral("odtwarza bazę danych z kopii")}}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    // --restore also means batch mode, so a restore never opens the window.
    const bool batch = hasArgument(argc, argv, "--batch") || hasArgument(argc, argv, "--restore");
    auto app = makeApplication(argc, argv, !batch);
    QCoreApplication::setApplicationName(QStringLiteral("Sejfo"));
    if (!batch)
        QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("sejfo")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kopia zapasowa i odtwarzanie bazy danych KW_RIVOVO."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("batch"), QStringLiteral("Praca bez okna; nazwa kopii na standardowym wyjściu.")});
    parser.addOption({QStringLiteral("restore"), QStringLiteral("Odtwarza bazę danych z kopii."),
                      QStringLiteral("plik")});
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText(), parser.helpText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    const QString directory = store::Alias::directory(QStringLiteral("KW_RIVOVO"));

    if (!batch) {
        const auto window = openSejfoWindow(directory);
        window->show();
        QCoreApplication::exec();
        return window->succeeded() ? 0 : 1;
    }

    prompt::useTerminal();
    QTextStream out(stdout);
    try {
        if (parser.isSet(QStringLiteral("restore"))) {
            // The log-in check comes before restoreDatabase; a refusal returns 1 and the backup is
            // not read.
            const QString refused = restoreLogIn(directory);
            if (!refused.isEmpty()) {
                out.flush();
                QTextStream(stderr) << refused << '\n';
                return 1;
            }
            const QStringList lines = restoreDatabase(directory, parser.value(QStringLiteral("restore")));
            for (const QString &line : lines)
                out << line << '\n';
        } else {
            // Writes the text backupDatabase returns, the copy's name according to the option
            // help, on one line.
            out << backupDatabase(directory, backupKeepSetting()) << '\n';
        }
        return 0;
    } catch (const store::Error &e) {
        out.flush();
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
}

} // namespace tools
