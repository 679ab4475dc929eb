/*
 * Entry point of decyzje: passes the command line, the program names and a factory for Decyzje to
 * the shared runner, whose result is the exit code.
 */
#include "decisions/frame/startup.h"

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("decyzje"), QStringLiteral("Decyzje w sprawie opłat."), {}};
    return common::windowProgramMain(argc, argv, line, QStringLiteral("Decyzje"), QStringLiteral("decyzje"),
                                     [] { return std::make_unique<decisions::Decyzje>(); });
}
