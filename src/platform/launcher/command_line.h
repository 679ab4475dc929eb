#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace launcher {

// One option a program takes, besides --help and --version.
struct Option {
    QString name;        // without the leading "--"
    QString valueName;   // empty for a switch; else "--name VALUE" or "--name=VALUE"
    QString description; // may hold several lines
};

struct CommandLine {
    QString program;
    QString description;
    QList<Option> options;
};

QString helpText(const CommandLine &line);
QString versionText(const QString &program);

// Run before the application object: answers --help and --version on standard
// output and refuses an unknown option on standard error, so neither opens a
// window. Returns the exit status when the program must end at once (0, or 2
// for a command line it cannot read); nothing when it should go on.
std::optional<int> handleCommandLine(int argc, char **argv, const CommandLine &line);

} // namespace launcher
