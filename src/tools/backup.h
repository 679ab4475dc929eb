#pragma once

#include <QString>
#include <QStringList>

namespace tools {

// How many backups to keep: $ORDAX_BACKUP_KEEP, else 10.
int backupKeepSetting();

// Backups live beside the database: <directory>/backups. Those of a server
// database go to $ORDAX_BACKUP_DIR, else ~/.local/share/ordax/backups.
QString backupDirectory(const QString &directory);

// Writes a consistent copy of the database of `directory` while other programs
// may go on writing, as <directory>/backups/ordax-YYYYMMDD-HHMMSS.sqlite (with
// "-2", "-3" ... when that name is taken), then deletes the oldest backups so
// that `keep` remain. A server database is written by the server's pg_dump in
// its custom format, as ordax-YYYYMMDD-HHMMSS.dump, under the same rule.
// Returns the new file. Throws store::Error.
QString backupDatabase(const QString &directory, int keep);

// Replaces the data of the database of `directory` by that of `backupFile`,
// in one transaction, while other programs may have the database open. The
// file is checked first; a file that is no sound backup leaves everything as
// it was. The state before the restore is saved as a backup of its own. Then
// the layout is brought up to date. A server database is restored by the
// server's pg_restore in one transaction, after `pg_restore --list` has read
// the file. Returns lines of what was done. Throws store::Error.
QStringList restoreDatabase(const QString &directory, const QString &backupFile);

} // namespace tools
