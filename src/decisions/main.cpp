#include "startup.h"

#include "platform/launcher/command_line.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("decyzje"), QStringLiteral("Decyzje w sprawie opłat."), {}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Decyzje"));
    decisions::Decyzje program;
    return program.run();
}
