#include "startup.h"

#include "platform/launcher/command_line.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("dochody"), QStringLiteral("Księgowanie dochodów budżetowych."),
                                     {}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dochody"));
    bookkeeping::Dochody program;
    return program.run();
}
