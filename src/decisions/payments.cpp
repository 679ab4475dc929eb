/*
 * Settles and reopens receivables (rows of "ren") and keeps the prepayment of their decision
 * ("red") in step, checks a typed paid sum, and removes a receivable's rows from "sfkrn". Each
 * writing method opens a transaction, reads the receivable first so an unknown id throws before
 * any write, and then updates and commits. Every update raises the row's _ver by one.
 */
#include "payments.h"

#include "decisions.h"
#include "platform/store/query.h"

#include <QLocale>

#include <cmath>

namespace decisions {

using store::Error;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// One row of "ren"; settled is true when its Rozliczone field equals mark::Settled.
struct Receivable {
    qint64 idRed = 0;
    double amount = 0;
    QString number;
    bool settled = false;
};

Receivable readReceivable(store::Database &db, qint64 idRen)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Id_red, Kwota, Numer, Rozliczone FROM ren WHERE Id_ren = :id"));
    q.bind(QStringLiteral("id"), idRen);
    q.open();
    // A missing row throws store::Error, which ends the caller's transaction before any update.
    if (q.isEmpty())
        throw Error(s("Nie znaleziono rekordu."));
    return {q.integer(QStringLiteral("Id_red")), q.number(QStringLiteral("Kwota")), q.text(QStringLiteral("Numer")),
            q.text(QStringLiteral("Rozliczone")) == mark::Settled};
}

double prepaymentOfDecision(store::Database &db, qint64 idRed)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Przedplata FROM red WHERE Id_red = :id"));
    q.bind(QStringLiteral("id"), idRed);
    q.open();
    if (q.isEmpty())
        throw Error(s("Nie znaleziono decyzji !"));
    return q.number(QStringLiteral("Przedplata"));
}

// Rounds to the grosz: 10.004 gives 1000.4 hundredths, rounded to 1000, so 10.00.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

void setSettled(store::Database &db, qint64 idRen, const QDate &paidOn)
{
    // An invalid date throws before the update, so no receivable is marked settled without a
    // payment date.
    if (!paidOn.isValid())
        throw Error(s("Błędna data zapłaty."));
    // The payment date is stored as ISO text.
    db.execute(QStringLiteral("UPDATE ren SET Rozliczone = 'R', DataZaplaty = :d, _ver = _ver + 1 WHERE Id_ren = :id"),
               {{QStringLiteral("d"), paidOn.toString(Qt::ISODate)}, {QStringLiteral("id"), idRen}});
}

void setOpen(store::Database &db, qint64 idRen)
{
    db.execute(QStringLiteral("UPDATE ren SET Rozliczone = '', DataZaplaty = NULL, _ver = _ver + 1 WHERE Id_ren = :id"),
               {{QStringLiteral("id"), idRen}});
}

void setPrepayment(store::Database &db, qint64 idRed, double v)
{
    db.execute(QStringLiteral("UPDATE red SET Przedplata = :p, _ver = _ver + 1 WHERE Id_red = :id"),
               {{QStringLiteral("p"), v}, {QStringLiteral("id"), idRed}});
}

} // namespace

double Payments::proposedPaid(double due, double prepayment)
{
    // Due 100 with prepayment 30 proposes 70; a prepayment of at least the due amount proposes 0.
    return due > prepayment ? round2(due - prepayment) : 0.0;
}

QString Payments::formatAmount(double v)
{
    return QLocale().toString(round2(v), 'f', 2);
}

PaidCheck Payments::checkPaid(const QString &typed, double due, double prepayment)
{
    // Spaces and non-breaking spaces are removed so that grouped digits parse; text the locale
    // refuses is tried again in the C locale with the comma read as a decimal point.
    QString t = typed.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    bool ok = false;
    double paid = QLocale().toDouble(t, &ok);
    if (!ok)
        paid = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(paid) || paid < 0)
        return {s("Błędnie wpisana kwota."), 0};
    // Sums equal to the due amount up to a grosz fraction settle it.
    const double rest = round2(round2(paid) + prepayment - due);
    if (rest < 0)
        return {s("Przedpłata i wpłacona kwota nie wystarczają do rozliczenia."), 0};
    // A rest that rounds to negative zero is not below zero and is returned as plain 0.
    return {QString(), rest == 0 ? 0.0 : rest};
}

void Payments::settle(qint64 idRen, const QDate &paidOn)
{
    store::Transaction tx(db_);
    // Read only so that an unknown id throws before the update.
    readReceivable(db_, idRen);
    setSettled(db_, idRen, paidOn);
    tx.commit();
}

void Payments::withdraw(qint64 idRen)
{
    store::Transaction tx(db_);
    readReceivable(db_, idRen);
    setOpen(db_, idRen);
    tx.commit();
}

double Payments::prepaymentOf(qint64 idRen)
{
    return prepaymentOfDecision(db_, readReceivable(db_, idRen).idRed);
}

double Payments::settleCyclic(qint64 idRen, const QDate &paidOn, double newPrepayment)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    // The prepayment before the change is returned so the caller has the old value.
    const double before = prepaymentOfDecision(db_, r.idRed);
    setSettled(db_, idRen, paidOn);
    setPrepayment(db_, r.idRed, round2(newPrepayment));
    tx.commit();
    return before;
}

double Payments::withdrawCyclic(qint64 idRen)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    // The receivable's amount goes back to the prepayment: 30 and an amount of 100 give 130.
    const double now = round2(prepaymentOfDecision(db_, r.idRed) + r.amount);
    setOpen(db_, idRen);
    setPrepayment(db_, r.idRed, now);
    tx.commit();
    return now;
}

bool Payments::takeBackFromReminders(qint64 idRen)
{
    store::Transaction tx(db_);
    const Receivable r = readReceivable(db_, idRen);
    const int removed = db_.execute(QStringLiteral("DELETE FROM sfkrn WHERE IDENT_ = :n"), {{QStringLiteral("n"), r.number}});
    // With no reminder rows removed, false is returned before the commit, and WyslaneUpomnienia is
    // left as it was.
    if (removed == 0)
        return false;
    db_.execute(QStringLiteral("UPDATE ren SET WyslaneUpomnienia = '', _ver = _ver + 1 WHERE Id_ren = :id"),
                {{QStringLiteral("id"), idRen}});
    tx.commit();
    return true;
}

} // namespace decisions
