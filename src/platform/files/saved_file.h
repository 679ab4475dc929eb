#pragma once

#include <QString>

#include <functional>

class QFile;

namespace files {

// What the programs save holds debtors' names, addresses and debts: the
// owner and the owner's group only, as the database's own files.
inline constexpr unsigned kSavedFileMode = 0660;

// Writes `target` whole or not at all. `write` fills a new temporary file in
// the target's folder, created with kSavedFileMode whatever the umask, open
// for writing (a writer that needs a path uses file.fileName()); it returns
// false with a message in `error` to give up. The file is then renamed over
// the target: a symbolic link standing at that name is replaced, never
// followed. On failure the target stays as it was and `error` says why, in
// Polish, naming the target.
bool writeFile(const QString &target, const std::function<bool(QFile &file, QString *error)> &write,
               QString *error);

// Whether something stands at `file` (a file, or a link, dangling or not):
// what saving there would replace.
bool standsAt(const QString &file);

} // namespace files
