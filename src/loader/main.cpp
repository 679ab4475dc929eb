/*
 * Program entry point: it handles the command line, then either runs one load without a display or
 * opens the loading window. The batch path uses a QCoreApplication and sends prompts to the
 * terminal. The window path opens the local database through TDM and builds the dialog with a
 * dialog log-in prompt. The exit code comes from the outcome.
 */
#include "batch.h"
#include "datamodule.h"
#include "prompter.h"
#include "tfload.h"

#include "platform/launcher/command_line.h"
#include "platform/widgets/application.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/prompt.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

int main(int argc, char **argv)
{
    const launcher::CommandLine line{
        QStringLiteral("Rivlo"),
        QStringLiteral("Ładowanie danych z bazy zewnętrznej do bazy KW_RIVOVO."),
        {{QStringLiteral("start"), {},
          QStringLiteral("jedno ładowanie bez okna; komunikaty na standardowe wyjście błędów")},
         {QStringLiteral("password-file"), QStringLiteral("PLIK"),
          QStringLiteral("hasło do bazy KW_RIVOVO02_ODBC w pierwszym wierszu pliku,\n"
                         "który może czytać tylko jego właściciel;\n"
                         "bez tej opcji hasło jest czytane ze standardowego wejścia")}}};
    // A returned code ends the program at once, before any application object exists.
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // The nightly run needs no display.
    if (loader::wantsBatch(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Rivlo"));
        prompt::useTerminal();
        return loader::runBatch(arguments);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Rivlo"));
    QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("rivlo")));
    widgets::prepareWindowProgram(QString::fromUtf16(loader::kApplicationTitle));
    prompt::Prompter &prompter = prompt::prompter();
    std::unique_ptr<loader::TDM> dm;
    try {
        // Without the local database there is nothing to load into, so the error is shown and the
        // program exits with 1.
        dm = loader::TDM::openAlias();
    } catch (const store::Error &e) {
        prompter.error(e.message(), {});
        return 1;
    }
    loader::DialogLoginPrompt login;
    loader::TFLoad window(*dm, prompter, login);
    window.exec();
    // exec blocks until the window closes; 1 is returned when the window reports a failed load.
    return window.failed() ? 1 : 0;
}
