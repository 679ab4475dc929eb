/*
 * Starts the windowed program. The command line carries the name and the Polish description, and
 * the factory builds the dunning::Rivovo main object.
 */
#include "dunning/frame/startup.h"

int main(int argc, char **argv)
{
    const launcher::CommandLine line{QStringLiteral("rivovo"),
                                     QStringLiteral("Należności, odsetki, upomnienia i tytuły wykonawcze."), {}};
    return common::windowProgramMain(argc, argv, line, QStringLiteral("rivovo"), QStringLiteral("rivovo"),
                                     [] { return std::make_unique<dunning::Rivovo>(); });
}
