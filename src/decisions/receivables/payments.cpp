/*
 * Settles receivables and withdraws settlements, both one-time and cyclic, against the ren and red
 * tables. Private helpers read a receivable and its decision's prepayment, refuse a step that
 * another desk already took, and write the settled mark, the open state and the prepayment. Each
 * public write opens its own store::Transaction, reads inside it and commits only at the end, so a
 * throw from any helper leaves nothing written. The static members compute and check amounts
 * without touching the database, for the settlement dialog and the bank statement settlement.
 */
#include "decisions/receivables/payments.h"

#include "decisions/decisions/decisions.h"
#include "platform/store/query.h"
#include "platform/text/format.h"

#include <QLocale>

#include <cmath>

namespace decisions {

using store::Error;
using text::Currency;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

struct Receivable {
    qint64 idRed = 0;
    Currency amount;
    QString number;
    bool settled = false;
};

// Throws when the row is missing. settled is true only when Rozliczone equals mark::Settled.
Receivable readReceivable(store::Database &db, qint64 idRen)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Id_red, Kwota, Numer, Rozliczone FROM ren WHERE Id_ren = :id"));
    q.bind(QStringLiteral("id"), idRen);
    q.open();
    if (q.isEmpty())
        throw Error(s("Nie znaleziono rekordu."));
    return {q.integer(QStringLiteral("Id_red")), q.money(QStringLiteral("Kwota")), q.text(QStringLiteral("Numer")),
            q.text(QStringLiteral("Rozliczone")) == mark::Settled};
}

// Throws when the decision row is missing.
Currency prepaymentOfDecision(store::Database &db, qint64 idRed)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Przedplata FROM red WHERE Id_red = :id"));
    q.bind(QStringLiteral("id"), idRed);
    q.open();
    if (q.isEmpty())
        throw Error(s("Nie znaleziono decyzji !"));
    return q.money(QStringLiteral("Przedplata"));
}

// A second desk may have settled or withdrawn the receivable since this one
// showed it: the step is refused rather than done twice.
void requireOpen(const Receivable &r)
{
    if (r.settled)
        throw Error(s("Należność została już rozliczona na innym stanowisku."));
}

void requireSettled(const Receivable &r)
{
    if (!r.settled)
        throw Error(s("Rozliczenie należności zostało już wycofane na innym stanowisku."));
}

// The date is checked before the UPDATE, so an invalid date throws before this helper writes
// anything.
void setSettled(store::Database &db, qint64 idRen, const QDate &paidOn)
{
    if (!paidOn.isValid())
        throw Error(s("Błędna data zapłaty."));
    db.execute(QStringLiteral("UPDATE ren SET Rozliczone = 'R', DataZaplaty = :d, _ver = _ver + 1 WHERE Id_ren = :id"),
               {{QStringLiteral("d"), paidOn.toString(Qt::ISODate)}, {QStringLiteral("id"), idRen}});
}

void setOpen(store::Database &db, qint64 idRen)
{
    // Withdrawing empties both the settled mark and the payment date.
    db.execute(QStringLiteral("UPDATE ren SET Rozliczone = '', DataZaplaty = NULL, _ver = _ver + 1 WHERE Id_ren = :id"),
               {{QStringLiteral("id"), idRen}});
}

void setPrepayment(store::Database &db, qint64 idRed, Currency v)
{
    // The value is rounded before it is stored.
    db.execute(QStringLiteral("UPDATE red SET Przedplata = :p, _ver = _ver + 1 WHERE Id_red = :id"),
               {{QStringLiteral("p"), v.rounded().toDouble()}, {QStringLiteral("id"), idRed}});
}

} // namespace

Currency Payments::proposedPaid(Currency due, Currency prepayment)
{
    // Zero when the prepayment covers the amount due; otherwise the rest, so due 100 with a
    // prepayment of 30 gives 70.
    return due > prepayment ? (due - prepayment).rounded() : Currency();
}

QString Payments::formatAmount(Currency v)
{
    // Always formatted with the Polish locale, whatever the system locale is.
    return text::formatNumber(v.rounded().toDouble(), QStringLiteral("###,###,##0.00"), QLocale(QLocale::Polish, QLocale::Poland));
}

PaidCheck Payments::checkPaid(const QString &typed, Currency due, Currency prepayment)
{
    const std::optional<Currency> paid = Currency::parse(typed);
    // Unparsable and negative input are refused with the same message.
    if (!paid || paid->isNegative())
        return {s("Błędnie wpisana kwota."), {}};
    return checkPaid(*paid, due, prepayment);
}

PaidCheck Payments::checkPaid(Currency paid, Currency due, Currency prepayment)
{
    // Whatever exceeds the amount due becomes the new prepayment. Paid 80 with prepayment 30
    // against due 100 gives 10, an exact 70 gives 0, and 60 gives −10, which is refused.
    const Currency rest = (paid + prepayment - due).rounded();
    if (rest.isNegative())
        return {s("Przedpłata i wpłacona kwota nie wystarczają do rozliczenia."), {}};
    return {QString(), rest};
}

void Payments::settle(qint64 idRen, const QDate &paidOn)
{
    store::Transaction tx(db_);
    // The receivable is read inside the transaction, so a settlement made elsewhere since it was
    // shown is seen and refused.
    requireOpen(readReceivable(db_, idRen));
    setSettled(db_, idRen, paidOn);
    tx.commit();
}

void Payments::withdraw(qint64 idRen)
{
    store::Transaction tx(db_);
    requireSettled(readReceivable(db_, idRen));
    setOpen(db_, idRen);
    tx.commit();
}

Currency Payments::prepaymentOf(qint64 idRen)
{
    return prepaymentOfDecision(db_, readReceivable(db_, idRen).idRed);
}

Currency Payments::settleCyclic(qint64 idRen, const QDate &paidOn, Currency newPrepayment,
                                std::optional<Currency> prepaymentShown)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    requireOpen(r);
    // Read inside the same transaction as the writes that follow, and returned as the value
    // before.
    const Currency before = prepaymentOfDecision(db_, r.idRed);
    // The new prepayment was worked out from the one the clerk saw.
    if (prepaymentShown && *prepaymentShown != before)
        throw Error(s("Przedpłata decyzji została zmieniona na innym stanowisku. Rozlicz należność ponownie."));
    setSettled(db_, idRen, paidOn);
    setPrepayment(db_, r.idRed, newPrepayment);
    tx.commit();
    return before;
}

Currency Payments::withdrawCyclic(qint64 idRen)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    requireSettled(r);
    // The whole receivable amount is added to the prepayment as it stands now: a prepayment of 10
    // and an amount of 100 give 110.
    const Currency now = prepaymentOfDecision(db_, r.idRed) + r.amount;
    setOpen(db_, idRen);
    setPrepayment(db_, r.idRed, now);
    tx.commit();
    return now;
}

bool Payments::takeBackFromReminders(qint64 idRen)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    // Every entry carrying the receivable's number is deleted, and the row count decides the
    // result.
    const int removed = db_.execute(QStringLiteral("DELETE FROM sfkrn WHERE IDENT_ = :n"), {{QStringLiteral("n"), r.number}});
    // Returning before the commit keeps nothing, because the DELETE removed no row.
    if (removed == 0)
        return false;
    db_.execute(QStringLiteral("UPDATE ren SET WyslaneUpomnienia = '', _ver = _ver + 1 WHERE Id_ren = :id"),
                {{QStringLiteral("id"), idRen}});
    tx.commit();
    return true;
}

} // namespace decisions
