#pragma once

#include <QString>

namespace launcher {

// Starts a program by file name, detached; returns a start code (>= 32 started).
int startProgram(const QString &commandLine);

} // namespace launcher
