#pragma once
// What a committed step needs to survive a power cut: the embedded
// database's sync setting, a folder on a local disk (SQLite's write-ahead log
// keeps its index in shared memory, which only works between programs of one
// machine: on a network or user-space file system several desks corrupt the
// file), and a server that syncs what it commits.

#include <QString>
#include <QStringList>

namespace store {

class Database;

// Every connection to the embedded database syncs the log at each commit:
// a step reported as done must survive a power cut, since its paper (a
// reminder with its number) outlives the database.
inline constexpr const char *kSqliteDurability = "PRAGMA synchronous=FULL";
// What `PRAGMA synchronous` reads back under that setting.
inline constexpr int kSqliteSynchronousFull = 2;

// The name of a network or user-space file system for a statfs type, empty
// for a local one.
QString networkFileSystemName(qint64 statfsType);

// Why the database may not lie in the folder (or, for a folder not made yet,
// in its nearest existing parent); empty when it may.
QString networkFolderProblem(const QString &directory);

// The server's settings that let a committed transaction be lost on a crash
// ("fsync=off" ...); empty when none is off, and on the embedded database.
QStringList serverDurabilityGaps(Database &db);
// The warning for those settings, or empty.
QString serverDurabilityWarning(Database &db);

} // namespace store
