#pragma once

#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>

#include <optional>
#include <QString>

namespace decisions {

// What the paid amount typed in "Rozliczenie" gives.
struct PaidCheck {
    QString error;           // the message when refused, else empty
    text::Currency newPrepayment;
};

// Settlement of receivables and its withdrawal. Each function is one
// transaction; they throw store::Error and then nothing is written.
class Payments {
public:
    explicit Payments(store::Database &db) : db_(db) {}

    // Paid amount proposed for a cyclic receivable.
    static text::Currency proposedPaid(text::Currency due, text::Currency prepayment);
    // Reads the typed paid amount (as any typed amount) and checks it against
    // what is due.
    static PaidCheck checkPaid(const QString &typed, text::Currency due, text::Currency prepayment);
    // The same for an amount paid into the bank.
    static PaidCheck checkPaid(text::Currency paid, text::Currency due, text::Currency prepayment);
    // Amounts of the settlement dialog: "0,00".
    static QString formatAmount(text::Currency v);

    // One-time receivable: marks it settled on `paidOn`, or withdraws that.
    void settle(qint64 idRen, const QDate &paidOn);
    void withdraw(qint64 idRen);

    // The prepayment held on the receivable's decision; Error "Nie znaleziono
    // decyzji !" when the decision is gone.
    text::Currency prepaymentOf(qint64 idRen);
    // Cyclic receivable: settles it and stores the decision's new prepayment
    // together. Returns the prepayment before.
    // Refused when the receivable was settled meanwhile, or when the decision's
    // prepayment is no longer `prepaymentShown`.
    text::Currency settleCyclic(qint64 idRen, const QDate &paidOn, text::Currency newPrepayment,
                                std::optional<text::Currency> prepaymentShown = std::nullopt);
    // Withdraws the settlement and credits the whole amount to the decision's
    // prepayment. Returns the new prepayment.
    text::Currency withdrawCyclic(qint64 idRen);

    // Takes a handed-over receivable back out of the unsettled entries: the
    // entry numbered like it goes and its mark is cleared together. False
    // (and nothing changed) when there is no such entry.
    bool takeBackFromReminders(qint64 idRen);

private:
    store::Database &db_;
};

} // namespace decisions
