#include "bookkeeping/frame/startup.h"

int main(int argc, char *argv[])
{
    const launcher::CommandLine line{QStringLiteral("dochody"), QStringLiteral("Księgowanie dochodów budżetowych."),
                                     {}};
    return common::windowProgramMain(argc, argv, line, QStringLiteral("Dochody"), QStringLiteral("dochody"),
                                     [] { return std::make_unique<bookkeeping::Dochody>(); });
}
