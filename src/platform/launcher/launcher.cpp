#include "launcher.h"

namespace launcher {

int startProgram(const QString &commandLine)
{
    (void)commandLine;
    return 2;
}

} // namespace launcher
