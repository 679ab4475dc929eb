/*
 * Settles receivables from bank statements in two steps. load reads the statements, refuses any
 * already in the register, and builds one Line per credit or reversal line, holding the receivable
 * a PaymentMatcher proposes and any reason the line cannot be booked. settle checks the register
 * again in one transaction, settles each unblocked, matched line through Payments, and records
 * every statement with the indexes of the lines it booked. It notifies the ren and red listeners
 * after the commit. Each Line's outcome text reports what happened to that line.
 */
#include "decisions/receivables/statement_settlement.h"

#include "common/individual_account.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/payments.h"
#include "platform/store/query.h"

namespace decisions {

using store::Error;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

StatementSettlement::StatementSettlement(store::Database &db) : db_(db), register_(db, QStringLiteral("R")) {}

void StatementSettlement::load(const QString &fileName, common::StatementCoding coding)
{
    load(common::readBankStatementFile(fileName, coding));
}

void StatementSettlement::load(const QList<common::BankStatement> &statements)
{
    // The office account is checked before any state of this object changes.
    common::checkOfficeAccount(db_, statements);
    statements_ = statements;
    lines_.clear();
    common::PaymentMatcher matcher(common::readAccountPrefix(db_));
    matcher.addContractors(db_);
    store::Query q(db_);
    // Only receivables that are neither settled nor cancelled are offered to the matcher, earliest
    // due date first, with Id_ren breaking ties.
    q.setSql(QStringLiteral("SELECT Id_ren, Ek_Numer, Numer, DataPlatnosci, Kwota FROM ren WHERE "
                            "COALESCE(Rozliczone, '') <> 'R' AND COALESCE(Anulowane, '') <> 'T' "
                            "ORDER BY DataPlatnosci, Id_ren"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        matcher.addReceivable({q.integer(QStringLiteral("Id_ren")), q.integer(QStringLiteral("Ek_Numer")),
                               q.text(QStringLiteral("Numer")), q.date(QStringLiteral("DataPlatnosci")),
                               q.money(QStringLiteral("Kwota"))});
    // Keys are shared across all statements of the load, so a repeat in a later statement of the
    // same load is blocked too.
    QHash<QString, int> inFile; // key -> file line
    for (int si = 0; si < statements_.size(); ++si) {
        const common::StatementRegister::Entry known = register_.find(statements_[si]);
        if (known.known)
            throw Error(common::StatementRegister::alreadyImported(statements_[si], known));
        const QList<common::StatementLine> &ls = statements_[si].lines;
        const QStringList keys = common::StatementRegister::lineKeys(statements_[si]);
        for (int i = 0; i < ls.size(); ++i) {
            // Only credit or reversal lines become Lines; index keeps the position within the
            // statement, so it stays aligned with keys and with the booked list.
            if (!ls[i].credit && !ls[i].reversal)
                continue;
            Line l;
            l.statement = si;
            l.index = i;
            l.line = ls[i];
            l.proposal = matcher.match(l.line);
            l.contractorName = matcher.contractorName(l.proposal.contractor);
            // Reasons are taken in order: already booked in the register, then repeated in this
            // load, then notBookable. An empty reason means the line can be booked.
            if (const auto booked = register_.bookedAs(keys[i]))
                l.blocked = *booked;
            else if (inFile.contains(keys[i]))
                l.blocked = s("powtórzona w pliku (wiersz %1)").arg(inFile.value(keys[i]));
            else
                l.blocked = common::notBookable(l.line);
            // Inserted for every line, so a further repeat names the file line of the occurrence
            // just before it.
            inFile.insert(keys[i], l.line.fileLine);
            // The outcome starts as the blocking reason, which is empty for a bookable line.
            l.outcome = l.blocked;
            lines_ << l;
        }
    }
}

int StatementSettlement::settle()
{
    store::Transaction tx(db_);
    // Checked again inside the transaction, since another desk may have imported the same
    // statement after load.
    for (const common::BankStatement &st : std::as_const(statements_)) {
        const common::StatementRegister::Entry known = register_.find(st);
        if (known.known)
            throw Error(common::StatementRegister::alreadyImported(st, known));
    }
    Payments payments(db_);
    QList<QList<int>> booked(statements_.size());
    QList<QStringList> keys;
    for (const common::BankStatement &st : std::as_const(statements_))
        keys << common::StatementRegister::lineKeys(st);
    int settled = 0;
    for (Line &l : lines_) {
        l.settled = false;
        if (!l.blocked.isEmpty()) {
            l.outcome = s("nie rozliczono: %1").arg(l.blocked);
            continue;
        }
        // The register is asked again for each line, to catch a booking made after load.
        if (const auto earlier = register_.bookedAs(keys[l.statement][l.index])) {
            l.outcome = s("nie rozliczono: %1").arg(*earlier);
            continue;
        }
        // Zero means the matcher proposed no receivable.
        if (l.proposal.receivable == 0) {
            l.outcome = s("nie rozliczono: nie dopasowano należności");
            continue;
        }
        try {
            const qint64 id = l.proposal.receivable;
            store::Query q(db_);
            q.setSql(QStringLiteral("SELECT Typ, Kwota FROM ren WHERE Id_ren = :id"));
            q.bind(QStringLiteral("id"), id);
            q.open();
            if (q.isEmpty())
                throw Error(s("Nie znaleziono rekordu."));
            const text::Currency due = q.money(QStringLiteral("Kwota"));
            text::Currency over;
            // The prepayment read here is passed as prepaymentShown, so settleCyclic refuses if
            // the prepayment changed between this read and its own.
            if (q.text(QStringLiteral("Typ")) == mark::Cyclic) {
                const text::Currency prepayment = payments.prepaymentOf(id);
                const PaidCheck check = Payments::checkPaid(l.line.amount, due, prepayment);
                if (!check.error.isEmpty())
                    throw Error(check.error);
                payments.settleCyclic(id, l.line.date, check.newPrepayment, prepayment);
                // over is the change in prepayment. Due 100, prepayment 30 and paid 120 give a new
                // prepayment of 50 and over 20; paid exactly 70 gives over −30, so no overpayment
                // is reported.
                over = check.newPrepayment - prepayment;
            } else {
                // A part payment is the clerk's decision, never a settlement.
                if (l.line.amount < due)
                    throw Error(s("Kwota wpłaty niższa niż należność"));
                payments.settle(id, l.line.date);
                // Anything above the amount due is reported as an overpayment only, and no
                // prepayment is stored for it.
                over = l.line.amount - due;
            }
            l.settled = true;
            l.outcome = s("rozliczono należność %1").arg(l.proposal.identifier);
            if (over.isPositive())
                l.outcome += s(", nadpłata %1 zł").arg(Payments::formatAmount(over));
            // Only settled lines' indexes are kept for the register.
            booked[l.statement] << l.index;
            ++settled;
        } catch (const Error &e) {
            // Its own step was undone; the other lines go on.
            l.outcome = s("nie rozliczono: %1").arg(e.message());
        }
    }
    // Every statement of the load is recorded, including one with no booked line.
    for (int si = 0; si < statements_.size(); ++si)
        register_.record(statements_[si], booked[si], true);
    tx.commit();
    // Listeners are told only after the commit, and once per table rather than once per line.
    db_.notifyWritten(QStringLiteral("ren"), nullptr);
    db_.notifyWritten(QStringLiteral("red"), nullptr);
    return settled;
}

} // namespace decisions
