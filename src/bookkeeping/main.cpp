#include "startup.h"

#include "platform/launcher/command_line.h"
#include "platform/widgets/icons.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("dochody"), QStringLiteral("Księgowanie dochodów budżetowych."),
                                     {}};
    if (const auto code = launcher::handleCommandLine(argc, argv, line))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dochody"));
    QApplication::setWindowIcon(widgets::applicationIcon(QStringLiteral("dochody")));
    bookkeeping::Dochody program;
    return program.run();
}
