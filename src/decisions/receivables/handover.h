#pragma once

#include "platform/store/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace decisions {

// Hand-over of overdue receivables to the unsettled entries of the reminders.
class Handover {
public:
    explicit Handover(store::Database &db) : db_(db) {}

    // What "Upom." finds on a receivable before writing anything.
    enum class State {
        Settled,      // nothing to do, no message
        NotDue,       // "Data płatności nie minęła."
        HandedOver,   // already marked: ask before sending again
        Ready,
    };
    State state(qint64 idRen, const QDate &today);
    // Whether an unsettled entry numbered like the receivable exists.
    bool entryExists(qint64 idRen);
    // Writes the entry (numbered from "Id_sfkrn" of "param") and marks the
    // receivable "U", both in one transaction. Refuses a settled receivable,
    // one not yet due and one whose entry exists. Returns the entry's "Id_FKRN".
    qint64 handOver(qint64 idRen, const QDate &today);
    // The same for many receivables in one transaction: each that can go
    // goes, the rest are skipped. Returns how many went.
    int handOverAll(const QList<qint64> &idRens, const QDate &today);

private:
    store::Database &db_;
};

} // namespace decisions
