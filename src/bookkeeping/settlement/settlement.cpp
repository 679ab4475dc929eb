/*
 * Settles posted receivables against payments of the same contractor and identifier, and copies
 * the receivables still open into sfkrn. run loads every ddkn document into memory, optionally
 * reopens them all, then serves receivables in _id order by consuming the payments of their group
 * front to back. It writes back only rows whose amount or settled mark changed.
 * exportOpenReceivables empties sfkrn, appends the open receivables with ids taken from the param
 * counter, and stores the advanced counter. Both work inside one transaction that is committed
 * only after every write has run.
 */
#include "bookkeeping/settlement/settlement.h"

#include "bookkeeping/row_writer.h"
#include "bookkeeping/tables.h"

#include "platform/store/appender.h"
#include "platform/store/query.h"

#include <QHash>

#include <algorithm>
#include <QSqlQuery>

#include <vector>

namespace bookkeeping {

using store::Error;
using text::Currency;

namespace {

// What the settlement reads and writes of one document.
struct Doc {
    qint64 id = 0;
    QString kind, posted, reversed, settled, iden;
    qint64 contractor = 0;
    Currency debit, credit, debitSaved;
    Currency amount;
    // Separates a NULL Kwota from zero; readBook sets it from the column and setAmount clears it.
    bool amountEmpty = true;
    // As stored, to write back only what changed.
    Currency storedAmount;
    bool storedAmountEmpty = true;
    QString storedSettled;
};

bool isPosted(const Doc &d) { return d.posted == QLatin1String(mark::Posted); }
bool isReversed(const Doc &d) { return d.reversed == QLatin1String(mark::Reversed); }
bool isSettled(const Doc &d) { return d.settled == QLatin1String(mark::Settled); }

// Clearing amountEmpty makes a zero amount get written as 0 rather than NULL.
void setAmount(Doc &d, Currency v)
{
    d.amount = v;
    d.amountEmpty = false;
}

// The document open again with its full amount; other kinds keep their amount.
void reopen(Doc &d)
{
    // Clears the settled mark. A receivable takes back its debit and a payment its credit; any
    // other kind keeps its amount and its emptiness.
    d.settled.clear();
    if (d.kind == QLatin1String(mark::Receivable))
        setAmount(d, d.debit);
    else if (d.kind == QLatin1String(mark::Payment))
        setAmount(d, d.credit);
}

// Reads every row in _id order; receivables are later served, and payments queued, in this same
// order.
std::vector<Doc> readBook(store::Database &db)
{
    std::vector<Doc> docs;
    QSqlQuery q = db.run(QStringLiteral("SELECT _id, Rodzaj, Zatwierdzony, Storno, Rozliczony, Diden, Kkontrahent, "
                                        "Dkwotawn, Dkwotama, Kwotawn, Kwota FROM ddkn ORDER BY _id"));
    while (q.next()) {
        Doc d;
        d.id = q.value(0).toLongLong();
        d.kind = q.value(1).toString();
        d.posted = q.value(2).toString();
        d.reversed = q.value(3).toString();
        d.settled = q.value(4).toString();
        d.iden = q.value(5).toString();
        d.contractor = q.value(6).toLongLong();
        // Whole grosze, also of a book written before amounts were rounded.
        d.debit = Currency::fromVariant(q.value(7)).rounded();
        d.credit = Currency::fromVariant(q.value(8)).rounded();
        d.debitSaved = Currency::fromVariant(q.value(9)).rounded();
        const QVariant amount = q.value(10);
        d.amountEmpty = amount.isNull();
        d.amount = Currency::fromVariant(amount).rounded();
        d.storedAmount = d.amount;
        d.storedAmountEmpty = d.amountEmpty;
        d.storedSettled = d.settled;
        docs.push_back(std::move(d));
    }
    return docs;
}

// A payment waits for receivables of its contractor with its identifier.
QString groupKey(qint64 contractor, const QString &iden)
{
    // The separator keeps keys apart, e.g. contractor 1 with identifier "23" gives "1\x1f23" and
    // contractor 12 with "3" gives "12\x1f3".
    return QString::number(contractor) + QLatin1Char('\x1f') + iden;
}

} // namespace

Settlement::Settlement(store::Database &db) : db_(db) {}

Settlement::Result Settlement::run(Mode mode, const Progress &progress)
{
    store::Transaction tx(db_);
    std::vector<Doc> docs = readBook(db_);
    Result result;
    result.documents = int(docs.size());
    const int total = result.documents;
    // Reports every 1000th written row and the last one.
    auto tell = [&progress, total](int done) {
        if (progress && (done % 1000 == 0 || done == total))
            progress(done, total);
    };

    // Any mode other than Normal first reopens every document. WithdrawOnly then skips matching,
    // so only this reset is saved.
    if (mode != Mode::Normal) {
        for (Doc &d : docs)
            reopen(d);
    }

    if (mode != Mode::WithdrawOnly) {
        // The payments that may still settle something, by contractor and
        // identifier, in the order of the identifier index.
        QHash<QString, std::vector<int>> payments;
        std::vector<int> receivables;
        for (int i = 0; i < int(docs.size()); ++i) {
            const Doc &d = docs[i];
            // Partly settled documents still take part, with their remaining amount.
            if (!isPosted(d) || isReversed(d) || isSettled(d))
                continue;
            if (d.kind == QLatin1String(mark::Payment))
                payments[groupKey(d.contractor, d.iden)].push_back(i);
            else if (d.kind == QLatin1String(mark::Receivable))
                receivables.push_back(i);
        }
        // Kept across receivables, so a later receivable of the same group resumes where the
        // previous one stopped; head[key] starts at 0.
        QHash<QString, size_t> head; // first payment of a group not yet settled
        result.receivables = int(receivables.size());
        int served = 0;
        for (int r : receivables) {
            Doc &rec = docs[r];
            // An empty amount counts as zero, so such a receivable matches nothing.
            Currency rest = rec.amountEmpty ? Currency() : rec.amount;
            bool matched = false;
            const QString key = groupKey(rec.contractor, rec.iden);
            auto group = payments.find(key);
            if (group != payments.end() && rest.isPositive()) {
                size_t &at = head[key];
                std::vector<int> &list = group.value();
                while (at < list.size() && rest.isPositive()) {
                    Doc &pay = docs[list[at]];
                    if (isSettled(pay)) {
                        ++at;
                        continue;
                    }
                    const Currency open = pay.amountEmpty ? Currency() : pay.amount;
                    // Example: payment open 300 and rest 100 leaves the payment at 200, partly
                    // settled, with rest 0. A payment of 100 against rest 250 drops to 0, is
                    // settled, and 150 moves on to the next payment.
                    if (open > rest) {
                        setAmount(pay, open - rest);
                        rest = Currency();
                        pay.settled = QString::fromLatin1(mark::PartlySettled);
                    } else {
                        rest -= open;
                        setAmount(pay, Currency());
                        pay.settled = QString::fromLatin1(mark::Settled);
                    }
                    matched = true;
                    // A partly settled payment stays at the head, ready for the next receivable.
                    if (isSettled(pay))
                        ++at;
                }
            }
            // A receivable that touched no payment keeps its amount and mark.
            if (matched) {
                // A negative rest is written as zero.
                const Currency left = rest.isNegative() ? Currency() : rest;
                if (left.isZero()) {
                    setAmount(rec, Currency());
                    rec.settled = QString::fromLatin1(mark::Settled);
                } else {
                    setAmount(rec, left);
                    // Marked partly settled only when Kwotawn exceeds what is left, e.g. 500
                    // against 200; otherwise the mark stays as it was.
                    if (rec.debitSaved > left)
                        rec.settled = QString::fromLatin1(mark::PartlySettled);
                }
            }
            ++served;
            // Scales progress while matching, e.g. 2000 of 4000 receivables among 10000 documents
            // reports 5000; max guards a run with no receivables.
            if (progress && served % 1000 == 0)
                progress(int(qint64(served) * total / std::max(1, result.receivables)), total);
        }
    }

    // Prepared once for all rows; each update also bumps _ver.
    RowWriter update(db_, QStringLiteral("UPDATE ddkn SET Kwota = ?, Rozliczony = ?, _ver = _ver + 1 WHERE _id = ?"));
    int done = 0;
    for (const Doc &d : docs) {
        // Changed when emptiness differs, or when both amounts are set and differ.
        const bool amountChanged = d.amountEmpty != d.storedAmountEmpty || (!d.amountEmpty && d.amount != d.storedAmount);
        if (amountChanged || d.settled != d.storedSettled) {
            // An empty amount is written as NULL.
            update.run({d.amountEmpty ? nullNumber() : QVariant(d.amount.toDouble()), d.settled, d.id});
            ++result.changed;
        }
        tell(++done);
    }
    tx.commit();
    // Announced only after the commit.
    db_.notifyWritten(QStringLiteral("ddkn"), nullptr);
    return result;
}

int Settlement::exportOpenReceivables(const Progress &progress)
{
    store::Transaction tx(db_);
    // Each export replaces the whole contents of sfkrn.
    db_.execute(QStringLiteral("DELETE FROM sfkrn"));
    store::Query open(db_);
    // Only receivables with a positive Kwota that pass the Zatwierdzony, Storno and Rozliczony
    // conditions are copied, in _id order.
    open.setSql(QStringLiteral("SELECT Kwn, Dsymbol, Dnumer, Diden, Ddatadow, Ddataplatnosci, Ddatadok, Kwota, Dtresc, "
                               "Kkontrahent FROM ddkn WHERE Zatwierdzony = 'K' AND Rodzaj = 'N' AND "
                               "COALESCE(Storno, '') = '' AND COALESCE(Rozliczony, '') <> 'R' AND Kwota > 0 "
                               "ORDER BY _id"));
    open.open();
    store::Query param(db_);
    param.setSql(QStringLiteral("SELECT _id, Id_sfkrn FROM param ORDER BY _id LIMIT 1"));
    param.open();
    // Throws before anything is appended; the uncommitted transaction includes the DELETE.
    if (param.isEmpty())
        throw Error(QString::fromUtf8("Brak parametrów programu (tabela param)."));
    qint64 next = param.integer(QStringLiteral("Id_sfkrn"));
    const int total = open.recordCount();

    store::Appender sfkrn(db_, QStringLiteral("sfkrn"));
    const int id = sfkrn.field(QStringLiteral("Id_FKRN")), kind = sfkrn.field(QStringLiteral("NALZAP")),
              account = sfkrn.field(QStringLiteral("KWNDAT_1")), symbol = sfkrn.field(QStringLiteral("SYMDOW")),
              number = sfkrn.field(QStringLiteral("NUMDOW")), iden = sfkrn.field(QStringLiteral("IDENT_")),
              recorded = sfkrn.field(QStringLiteral("DATDOW")), due = sfkrn.field(QStringLiteral("DATPLA")),
              issued = sfkrn.field(QStringLiteral("DATDOK")), amount = sfkrn.field(QStringLiteral("KWOTAW")),
              text = sfkrn.field(QStringLiteral("TRESC_")), contractor = sfkrn.field(QStringLiteral("ID_KOP"));
    // An empty source value becomes an empty field instead of 0.
    auto setInt = [&sfkrn](int f, const QVariant &v) {
        if (v.isNull())
            sfkrn.clear(f);
        else
            sfkrn.setInteger(f, v.toLongLong());
    };
    int done = 0;
    for (bool more = open.first(); more; more = open.next()) {
        sfkrn.setInteger(id, next++);
        sfkrn.setInteger(kind, 78);
        setInt(account, open.value(QStringLiteral("Kwn")));
        sfkrn.setText(symbol, open.text(QStringLiteral("Dsymbol")));
        setInt(number, open.value(QStringLiteral("Dnumer")));
        sfkrn.setText(iden, open.text(QStringLiteral("Diden")));
        sfkrn.setDate(recorded, open.date(QStringLiteral("Ddatadow")));
        sfkrn.setDate(due, open.date(QStringLiteral("Ddataplatnosci")));
        sfkrn.setDate(issued, open.date(QStringLiteral("Ddatadok")));
        sfkrn.setMoney(amount, open.money(QStringLiteral("Kwota")));
        sfkrn.setText(text, open.text(QStringLiteral("Dtresc")));
        setInt(contractor, open.value(QStringLiteral("Kkontrahent")));
        sfkrn.post();
        ++done;
        if (progress && (done % 500 == 0 || done == total))
            progress(done, total);
    }
    // Stores the advanced counter, e.g. 100 with three rows gives ids 100 to 102 and stores 103.
    db_.execute(QStringLiteral("UPDATE param SET Id_sfkrn = :v, _ver = _ver + 1 WHERE _id = :id"),
                {{QStringLiteral("v"), next}, {QStringLiteral("id"), param.value(QStringLiteral("_id"))}});
    // Finishes the appender before committing, so the appended rows are part of the transaction.
    sfkrn.finish();
    tx.commit();
    // Returns the number of rows the query found.
    return total;
}

} // namespace bookkeeping
