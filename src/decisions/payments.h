#pragma once

#include "platform/store/database.h"

#include <QDate>
#include <QString>

namespace decisions {

// What the paid amount typed in "Rozliczenie" gives.
struct PaidCheck {
    QString error;           // the message when refused, else empty
    double newPrepayment = 0; // rounded to grosze
};

// Settlement of receivables and its withdrawal. Each function is one
// transaction; they throw store::Error and then nothing is written.
class Payments {
public:
    explicit Payments(store::Database &db) : db_(db) {}

    // Paid amount proposed for a cyclic receivable.
    static double proposedPaid(double due, double prepayment);
    // Reads the typed paid amount (the locale's decimal separator or a point)
    // and checks it against what is due.
    static PaidCheck checkPaid(const QString &typed, double due, double prepayment);
    // Amounts of the settlement dialog: "0.00" with the locale's separator.
    static QString formatAmount(double v);

    // One-time receivable: marks it settled on `paidOn`, or withdraws that.
    void settle(qint64 idRen, const QDate &paidOn);
    void withdraw(qint64 idRen);

    // The prepayment held on the receivable's decision; Error "Nie znaleziono
    // decyzji !" when the decision is gone.
    double prepaymentOf(qint64 idRen);
    // Cyclic receivable: settles it and stores the decision's new prepayment
    // together. Returns the prepayment before.
    double settleCyclic(qint64 idRen, const QDate &paidOn, double newPrepayment);
    // Withdraws the settlement and credits the whole amount to the decision's
    // prepayment. Returns the new prepayment.
    double withdrawCyclic(qint64 idRen);

    // Takes a handed-over receivable back out of the unsettled entries: the
    // entry numbered like it goes and its mark is cleared together. False
    // (and nothing changed) when there is no such entry.
    bool takeBackFromReminders(qint64 idRen);

private:
    store::Database &db_;
};

} // namespace decisions
