#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace loader {

// True when the arguments ask for the run without a window.
bool wantsBatch(const QStringList &arguments);

// "Rivlo --start [--password-file FILE]": one load without a window. The
// password comes from FILE, which only its owner may read, or from standard
// input. Messages go to standard error. Returns the exit status: 0 loaded,
// 1 the load failed, 2 wrong use.
int runBatch(const QStringList &arguments, std::FILE *input = stdin);

// The first line of a password file; throws store::Error when the file is
// missing, no regular file, or readable by anyone but its owner.
QString readPasswordFile(const QString &path);

} // namespace loader
