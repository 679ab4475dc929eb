#include "startup.h"

#include "platform/launcher/command_line.h"
#include "platform/widgets/icons.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("decyzje"), QStringLiteral("Decyzje w sprawie opłat."), {}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Decyzje"));
    QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("decyzje")));
    decisions::Decyzje program;
    return program.run();
}
