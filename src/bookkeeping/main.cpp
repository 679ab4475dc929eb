/*
 * Chooses between a windowless bank-statement import and the normal window program. The arguments
 * are scanned for "--import-statement" in either its spaced or its "=" form. On a match, the
 * shared command-line handler runs first. If it does not end the program, the import runs under a
 * console QCoreApplication with terminal prompts, and its result becomes the exit code. Without a
 * match, the shared window-program entry runs and is given a factory for Dochody.
 */
#include "bookkeeping/frame/startup.h"
#include "bookkeeping/statements/statement_batch.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{
        QStringLiteral("dochody"), QStringLiteral("Księgowanie dochodów budżetowych."),
        {{QStringLiteral("import-statement"), QStringLiteral("PLIK"),
          QString::fromUtf8("wyciąg bankowy (MT940 albo camt.053) bez okna: księguje wpłaty dopasowane\n"
                            "po rachunku indywidualnym albo identyfikatorze należności, resztę zostawia\n"
                            "do okna; podsumowanie na standardowe wyjście błędów")}}};
    // Starts at one so the program's own name is never taken for the option.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--import-statement") || a.startsWith(QLatin1String("--import-statement="))) {
            // A returned code ends the program at once; only an empty result goes on to the
            // import.
            if (const auto code = launcher::handleCommandLine(argc, argv, line))
                return *code;
            // "--import-statement=a.sta" gives "a.sta"; the spaced form takes the next argument;
            // the spaced option as the last argument gives an empty file name.
            const QString file = a.contains(QLatin1Char('=')) ? a.section(QLatin1Char('='), 1)
                                 : i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1])
                                                : QString();
            QCoreApplication app(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("dochody"));
            prompt::useTerminal();
            return bookkeeping::importStatementFromCommandLine(file);
        }
    }
    return common::windowProgramMain(argc, argv, line, QStringLiteral("Dochody"), QStringLiteral("dochody"),
                                     [] { return std::make_unique<bookkeeping::Dochody>(); });
}
