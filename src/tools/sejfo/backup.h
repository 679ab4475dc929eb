#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tools {

// The backups of `names` (file names) that rotation deletes at `now`: it
// keeps the newest `keep`, the newest of each day of the last month and the
// newest of each month of the last year. Copies made before a restore carry
// a name of their own and are never among them.
QStringList backupsToRotateOut(const QStringList &names, const QString &extension, const QDateTime &now, int keep);

// How many backups to keep: $ORDAX_BACKUP_KEEP, else 10.
int backupKeepSetting();

// Backups live beside the database: <directory>/backups. Those of a server
// database go to $ORDAX_BACKUP_DIR, else ~/.local/share/ordax/backups.
QString backupDirectory(const QString &directory);

// Writes a consistent copy of the database of `directory` while other programs
// may go on writing, as <directory>/backups/ordax-YYYYMMDD-HHMMSS.sqlite (with
// "-2", "-3" ... when that name is taken), then deletes the backups that
// rotation lets go (backupsToRotateOut). A server database is written by the
// server's pg_dump in its custom format, as ordax-YYYYMMDD-HHMMSS.dump, under
// the same rule.
// Returns the new file. Throws store::Error.
QString backupDatabase(const QString &directory, int keep);

// Checks, read-only and on a connection of its own, that `file` is a whole
// database of ours: readable, every table of the suite there as a real table,
// every value one its column can hold. Throws store::Error naming what is wrong.
void checkBackupFile(const QString &file);

// Replaces the data of the database of `directory` by that of `backupFile`,
// in one transaction, while other programs may have the database open. The
// file is checked first; a file that is no sound backup leaves everything as
// it was: one that lacks a table of the suite, holds a value a column cannot
// keep, or (from a server) holds anything but our tables, their data and our
// indexes. The state before the restore is saved as a backup that rotation
// never deletes. Only our tables and columns are copied, into the layout
// Upgrade makes; afterwards every counter stands above the numbers in use.
// Returns lines of what was done. Throws store::Error.
QStringList restoreDatabase(const QString &directory, const QString &backupFile);

} // namespace tools
