#pragma once

#include "platform/store/database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tools {

// What the import did with one table.
struct ParadoxTableResult {
    QString table;                // our name, e.g. "ek"
    QString file;                 // the file as found, e.g. "EK.DB"
    qint64 read = 0;              // records read from the file
    qint64 stored = 0;            // records written to the database
    QStringList skippedColumns;   // columns of the file our table does not have
    QString line() const;         // the summary line printed for it
};

struct ParadoxImportReport {
    QList<ParadoxTableResult> tables;
    QStringList notes; // files passed over, counters raised
    QStringList lines() const;
};

// Called now and then while records are read: records done, records in all files.
using ParadoxImportProgress = std::function<void(qint64 done, qint64 total)>;

// A table of the suite found in the folder: the .DB file and its .MB file
// (empty when there is none), names in any letter case.
struct ParadoxSource {
    QString table;
    QString file;
    QString memoFile;
};
// Throws store::Error when the folder cannot be read or holds two files of
// one table. `notes` gets a line for every .DB file that is not ours.
QList<ParadoxSource> findParadoxTables(const QString &folder, QStringList *notes = nullptr);

// Tables the folder would fill that already hold records of their own (the
// single parameter records and what a new database starts with do not count).
QStringList paradoxTablesHoldingRecords(store::Database &db, const QString &folder);

// Reads every table of the suite found in `folder` into the database: columns
// matched by name in any letter case, texts decoded from the code page of the
// file, cut to our widths. Refuses tables that hold records unless `replace`
// is set; with it each imported table is emptied and refilled. Counters of
// "param", "dparam" and "rparam" end above every number in use. All in one
// transaction: any failure throws store::Error naming the file, record and
// column, and the database stays as it was.
ParadoxImportReport importParadox(store::Database &db, const QString &folder, bool replace,
                                  const ParadoxImportProgress &progress = {});

// The question put in the window instead of refusing.
QString paradoxReplaceQuestion(const QStringList &tables);

} // namespace tools
