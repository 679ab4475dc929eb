#include "dunning/frame/startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rivovo"));
    dunning::Rivovo program;
    return program.run();
}
