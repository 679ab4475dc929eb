#include "dunning/frame/startup.h"

#include "platform/launcher/command_line.h"
#include "platform/widgets/icons.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const launcher::CommandLine line{QStringLiteral("rivovo"),
                                     QStringLiteral("Należności, odsetki, upomnienia i tytuły wykonawcze."), {}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rivovo"));
    QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("rivovo")));
    dunning::Rivovo program;
    return program.run();
}
