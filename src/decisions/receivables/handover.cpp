/*
 * Hands overdue receivables from ren over to the unsettled entries table sfkrn. readReceivable
 * loads one row or throws, stateOf classifies it, hasEntry looks for an entry carrying the same
 * number in IDENT_, and appendEntry fills one entry from the row. handOver sends a single
 * receivable and refuses one that cannot go, while handOverAll sends a list in one transaction and
 * skips those instead.
 */
#include "decisions/receivables/handover.h"

#include "decisions/decisions/decisions.h"
#include "platform/store/appender.h"
#include "platform/store/query.h"

namespace decisions {

using store::Error;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Leaves the query open on the row for the caller; a missing row throws.
void readReceivable(store::Query &q, qint64 idRen)
{
    q.setSql(QStringLiteral("SELECT * FROM ren WHERE Id_ren = :id"));
    q.bind(QStringLiteral("id"), idRen);
    q.open();
    if (q.isEmpty())
        throw Error(s("Nie znaleziono rekordu."));
}

// The checks run in order: a settled receivable is Settled even when overdue or marked, and one
// not yet due is NotDue even when marked. On the due day itself today < due is false, so the
// receivable already counts as overdue.
Handover::State stateOf(const store::FieldReader &ren, const QDate &today)
{
    if (ren.text(QStringLiteral("Rozliczone")) == mark::Settled)
        return Handover::State::Settled;
    const QDate due = ren.date(QStringLiteral("DataPlatnosci"));
    // Without a due date there is nothing overdue.
    if (!due.isValid() || today < due)
        return Handover::State::NotDue;
    if (ren.text(QStringLiteral("WyslaneUpomnienia")) == mark::HandedOver)
        return Handover::State::HandedOver;
    return Handover::State::Ready;
}

// Entries are matched by receivable number only, so any entry with that number counts.
bool hasEntry(store::Database &db, const QString &number)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM sfkrn WHERE IDENT_ = :n"));
    q.bind(QStringLiteral("n"), number);
    q.open();
    return q.integer(QStringLiteral("n")) > 0;
}

// The entry of one receivable; the caller draws the number.
void appendEntry(store::Appender &a, qint64 id, const store::FieldReader &ren)
{
    a.setInteger(a.field(QStringLiteral("Id_FKRN")), id);
    // Fixed codes written into every entry.
    a.setInteger(a.field(QStringLiteral("NALZAP")), 78);
    a.setText(a.field(QStringLiteral("SYMDOW")), QStringLiteral("D"));
    a.setInteger(a.field(QStringLiteral("NUMDOW")), ren.integer(QStringLiteral("Id_red")));
    a.setText(a.field(QStringLiteral("IDENT_")), ren.text(QStringLiteral("Numer")));
    const QDate issued = ren.date(QStringLiteral("DataWystawienia"));
    // Both document dates stay unset when the receivable has no issue date.
    if (issued.isValid()) {
        a.setDate(a.field(QStringLiteral("DATDOW")), issued);
        a.setDate(a.field(QStringLiteral("DATDOK")), issued);
    }
    a.setDate(a.field(QStringLiteral("DATPLA")), ren.date(QStringLiteral("DataPlatnosci")));
    a.setNumber(a.field(QStringLiteral("KWOTAW")), ren.number(QStringLiteral("Kwota")));
    a.setText(a.field(QStringLiteral("TRESC_")), QStringLiteral("Decyzja"));
    // An empty contractor number leaves ID_KOP unset instead of writing a value.
    if (!ren.isEmpty(QStringLiteral("Ek_Numer")))
        a.setInteger(a.field(QStringLiteral("ID_KOP")), ren.integer(QStringLiteral("Ek_Numer")));
    a.post();
}

} // namespace

Handover::State Handover::state(qint64 idRen, const QDate &today)
{
    store::Query q(db_);
    readReceivable(q, idRen);
    return stateOf(q, today);
}

bool Handover::entryExists(qint64 idRen)
{
    store::Query q(db_);
    readReceivable(q, idRen);
    return hasEntry(db_, q.text(QStringLiteral("Numer")));
}

qint64 Handover::handOver(qint64 idRen, const QDate &today)
{
    store::Transaction tx(db_);
    store::Query ren(db_);
    readReceivable(ren, idRen);
    // HandedOver and Ready both pass here, since whether to resend a marked receivable is asked
    // before this call.
    switch (stateOf(ren, today)) {
    case State::Settled:
        throw Error(s("Należność jest rozliczona."));
    case State::NotDue:
        throw Error(s("Data płatności nie minęła."));
    default:
        break;
    }
    // An existing entry with the same number refuses the hand-over, so this path never enters a
    // number twice.
    if (hasEntry(db_, ren.text(QStringLiteral("Numer"))))
        throw Error(s("Najpierw usuń należność z Upomnień."));
    // The number is drawn inside the transaction, so a refusal further on keeps nothing.
    const qint64 id = db_.drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn"));
    store::Appender sfkrn(db_, QStringLiteral("sfkrn"));
    appendEntry(sfkrn, id, ren);
    sfkrn.finish();
    db_.execute(QStringLiteral("UPDATE ren SET WyslaneUpomnienia = 'U', _ver = _ver + 1 WHERE Id_ren = :id"),
                {{QStringLiteral("id"), idRen}});
    tx.commit();
    return id;
}

int Handover::handOverAll(const QList<qint64> &idRens, const QDate &today)
{
    store::Transaction tx(db_);
    // One appender serves every entry of the list and is finished once, after the loop.
    store::Appender sfkrn(db_, QStringLiteral("sfkrn"));
    int done = 0;
    for (qint64 idRen : idRens) {
        store::Query ren(db_);
        // An id that is not found throws from readReceivable and ends the whole call before the
        // commit.
        readReceivable(ren, idRen);
        const State st = stateOf(ren, today);
        // Settled, not-yet-due and already-entered receivables are skipped without a message,
        // while one that is marked but has no entry is sent again.
        if ((st != State::Ready && st != State::HandedOver) || hasEntry(db_, ren.text(QStringLiteral("Numer"))))
            continue;
        // Each entry draws its own number from the counter.
        appendEntry(sfkrn, db_.drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn")), ren);
        db_.execute(QStringLiteral("UPDATE ren SET WyslaneUpomnienia = 'U', _ver = _ver + 1 WHERE Id_ren = :id"),
                    {{QStringLiteral("id"), idRen}});
        ++done;
    }
    sfkrn.finish();
    tx.commit();
    return done;
}

} // namespace decisions
