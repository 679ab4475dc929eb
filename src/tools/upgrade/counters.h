#pragma once

#include "platform/store/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace tools {

// A counter of a parameters record ("param", "dparam", "rparam") and the
// columns whose numbers it hands out.
struct Counter {
    const char *table;
    const char *name;
    QList<QPair<const char *, const char *>> uses; // table, column
};
const QList<Counter> &counters();

// A counter that raiseCounters() moved: from `was` (none when it was empty).
struct RaisedCounter {
    QString table;
    QString name;
    std::optional<qint64> was;
    qint64 now = 0;
    QString line() const; // "Licznik param.Id_ek podniesiono z 3 do 11."
};

// Sets every counter that is empty or not above the numbers in use to the
// first free number, so that the next number drawn never repeats one already
// issued; with `emptyOnly`, only the empty ones. Run inside the caller's
// write transaction.
QList<RaisedCounter> raiseCounters(store::Database &db, bool emptyOnly = false);

} // namespace tools
