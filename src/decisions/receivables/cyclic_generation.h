#pragma once

#include "platform/store/database.h"

#include <QDate>
#include <QString>

namespace store { class FieldReader; }

namespace decisions {

// The yearly run of cyclic receivables: one receivable for every approved,
// active cyclic decision, all of a run or none.
class CyclicGeneration {
public:
    explicit CyclicGeneration(store::Database &db) : db_(db) {}

    // The date from which the next run is allowed ("DataCykliczna").
    QDate allowedFrom();
    // Whether a run is allowed today.
    static bool allowed(const QDate &allowedFrom, const QDate &today) { return !(today < allowedFrom); }
    // The date of the next run: the same day a year later; 29 February gives
    // 28 February, so the run stays in its month and a year is never run twice.
    static QDate nextDate(const QDate &d);
    // Whether the decision takes part in a run on `today`.
    static bool takesPart(const store::FieldReader &red, const QDate &today);

    // Makes the receivables dated `issued`, due `due`, advances the decisions'
    // ordinals and moves "DataCykliczna" on by a year, all in one transaction.
    // Returns how many receivables were made. Throws store::Error.
    int run(const QDate &issued, const QDate &due, const QDate &today);

private:
    store::Database &db_;
};

} // namespace decisions
