#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace launcher {

// Start codes. Below 32 the start failed; 32 and more means the program runs.
enum StartCode : int {
    OutOfResources = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    BadFormat = 11,
    OtherFailure = 31,
    Started = 33,
};

// Starts a program by its file name, detached, never through a shell:
// "Upgrade.exe", "Ordwix.exe tytul.xml", "\"My Tool.exe\" \"a b\"".
// A bare name is looked for beside the running program, then on PATH; a name
// with a directory part ('/' or '\') is taken relative to the current
// directory. Each place is tried with the name as given and with ".exe"
// dropped (or added when it is missing).
// Returns one of the StartCode values: FileNotFound, PathNotFound (the named
// directory does not exist), BadFormat (found but not a runnable program),
// OutOfResources, OtherFailure, or Started.
int startProgram(const QString &commandLine);

// The message for a failed start; empty for a code of 32 or more. The suffix
// (" Upgrade.Exe") is appended to the two "not found" texts only.
QString startErrorText(int code, const QString &suffix = {});

// Splits a command line at blanks; double quotes group blanks into one
// argument and are removed, "" inside quotes is a literal quote.
QStringList splitCommandLine(const QString &commandLine);

// Replaces the running program's directory as the first place searched.
// An empty string restores the default.
void setProgramDirectoryForTests(const QString &directory);

// Replaces starting altogether (tests record what would start and answer a
// code); an empty function restores real starts.
void setStarterForTests(std::function<int(const QString &)> starter);

} // namespace launcher
