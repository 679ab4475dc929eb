#pragma once

#include "platform/store/database.h"

#include <QDate>
#include <QString>

namespace store { class Table; class FieldReader; class Query; }

namespace decisions {

// Kinds and marks of "red" and "ren".
namespace mark {
inline const QString OneTime = QStringLiteral("-");
inline const QString Cyclic = QStringLiteral("C");
inline const QString Approved = QStringLiteral("Z");
inline const QString Settled = QStringLiteral("R");
inline const QString HandedOver = QStringLiteral("U");
inline const QString NotCancelled = QStringLiteral("N");
inline const QString Yes = QStringLiteral("T");
inline const QString No = QStringLiteral("N");
}

// Decisions and the receivables they make. Every step the clerk sees as one
// runs in one transaction, drawing its numbers inside it; functions throw
// store::Error and then nothing is written.
class Decisions {
public:
    explicit Decisions(store::Database &db) : db_(db) {}

    // "Numer" of "red" and "ren" holds 30 characters; a decision's own number
    // leaves room for "-" and three digits of its receivables' ordinal.
    static constexpr int kStoredNumberLength = 30;
    static constexpr int kNumberLength = 26;
    // The number of the decision's receivable `ordinal`: "12/2006-2".
    static QString receivableNumber(const QString &decision, qint64 ordinal);

    // The payment term 28 days after receipt, moved from a weekend to Monday.
    static QDate termAfterReceipt(const QDate &receipt);

    // Fills a decision appended in `red` for the contractor `ek` (current
    // record of "ek") with a number drawn from "rparam"; the number stays used
    // even when the decision is then cancelled.
    void fillNew(store::Table &red, const store::FieldReader &ek);

    // The editor's checks in their order on the decision being edited;
    // empties "DataWaznosci" of a decision valid without end. Returns the first
    // failing check's message, or an empty text.
    QString check(store::Table &red, const QDate &today);
    // Opens `ek` on the contractor with that "Id_ek"; false when he is gone.
    static bool readContractor(store::Query &ek, const QVariant &idEk);
    // Copies the contractor's data into the decision being edited.
    static void copyContractor(store::Table &red, const store::FieldReader &ek);

    // Why the decision cannot be approved, or an empty text.
    static QString approvalDateError(const store::FieldReader &red);
    // Approves the decision: its first receivable, the mark, and for a cyclic
    // one the next payment ordinal. Returns the receivable's "Id_ren".
    qint64 approve(qint64 idRed);
    // Deletes all receivables of the decision, clears the mark and the
    // prepayment. Returns how many receivables went.
    int withdrawApproval(qint64 idRed);
    // Deletes an unapproved decision; refuses an approved one.
    void remove(qint64 idRed);

    // Appends one receivable of the decision `red` (a query or view row of
    // "red"): from approval with the decision's amount and dates, from the
    // cycle with the cyclic amount and the run's dates. Call inside a
    // transaction; draws "Id_ren". Returns it.
    qint64 makeReceivable(const store::FieldReader &red, bool fromCycle, const QDate &issued = {},
                          const QDate &due = {});

private:
    store::Database &db_;
};

// Messages of the decisions.
namespace msg {
inline const QString Approved = QStringLiteral("Dokument zatwierdzony !");
}

} // namespace decisions
