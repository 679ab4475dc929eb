/*
 * Writes reminders, an "upn" header with its "upp" positions, to the database, each step inside
 * one store::Transaction so that it is written whole or not at all. Id_upn, the reminder number
 * up_numer and Id_upp are drawn from counters of "param" inside that transaction.
 * createFromEntries and writeEmpty build a single header through store::Table, while createMany
 * writes many through store::Appender after one duplicate check for the whole day. appendPosition,
 * postPosition, removePosition and postHeader work on the views the register window keeps open and
 * keep a header's Kwota equal to its positions' sum and Razem equal to Kwota plus Koszty. remove
 * deletes the positions, then the header.
 */
#include "dunning/reminders/reminders.h"

#include "platform/store/appender.h"
#include "platform/store/table.h"
#include "platform/text/currency.h"
#include "platform/text/dates.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace dunning {

using text::Currency;

QDate Reminders::interestFrom(const QDate &dueDate)
{
    // Interest starts the day after the due date, also across the end of a month or year, as
    // text::AddDays counts it.
    return text::AddDays(dueDate, 1);
}

// Expects `upp` already appended, so in insert state; it sets only what every new position shares,
// and the callers then write the amount, dates and invoice. Tytul false and Tytul_S empty mark the
// position as in no title.
void Reminders::startPosition(store::Table &upp, qint64 idUpp, qint64 lp, const QVariant &idUpn, const QVariant &number)
{
    upp.setInteger(QStringLiteral("Id_upp"), idUpp);
    upp.setInteger(QStringLiteral("Lp"), lp);
    upp.setValue(QStringLiteral("Id_upn"), idUpn);
    upp.setValue(QStringLiteral("Numer_up"), number);
    upp.setLogical(QStringLiteral("Tytul"), false);
    upp.setText(QStringLiteral("Tytul_S"), QString());
}

qint64 Reminders::appendPosition(store::Table &positions, const store::FieldReader &header)
{
    // The new Lp follows the last stored one: with positions numbered 1 to 3 it gets 4, and an
    // empty view starts at 1. Calling last() moves the cursor, so it must run before append().
    qint64 lp = 1;
    if (positions.last())
        lp = positions.integer(QStringLiteral("Lp")) + 1;
    // The Id_upp is drawn before the record exists, so the counter stays advanced even if the new
    // position is cancelled.
    const qint64 id = db_.drawCounter(QStringLiteral("param"), QStringLiteral("Id_upp"));
    positions.append();
    startPosition(positions, id, lp, header.value(QStringLiteral("Id_upn")), header.value(QStringLiteral("Numer")));
    return id;
}

// Needs the headers in an order in which numbers rise. locate finds the first header numbered
// `from`, and the walk stops at the first one above `to`. With numbers in the order 5, 6, 9, 7 and
// a range of 5 to 8, the result is the Id_upn of 5 and 6 only. When no header carries `from`, the
// list is empty.
QList<qint64> Reminders::coveredByRange(store::Table &headers, qint64 from, qint64 to)
{
    QList<qint64> ids;
    // 0 stands for an empty table, and then no return to a record is tried.
    const qint64 current = headers.recordCount() > 0 ? headers.integer(QStringLiteral("Id_upn")) : 0;
    // Controls stay off while the cursor moves, so the grid does not follow each step. The catch
    // turns them back on before rethrowing, so a failure does not leave the grid frozen.
    headers.disableControls();
    try {
        if (headers.locate(QStringLiteral("Numer"), from)) {
            while (!headers.eof() && headers.integer(QStringLiteral("Numer")) <= to) {
                ids << headers.integer(QStringLiteral("Id_upn"));
                // A false return from next() also ends the walk, not only eof().
                if (!headers.next())
                    break;
            }
        }
        if (current)
            headers.locate(QStringLiteral("Id_upn"), current);
    } catch (...) {
        headers.enableControls();
        throw;
    }
    headers.enableControls();
    return ids;
}

// Collects the trimmed ident of each entry without a valid due date. Two such entries give "Zapisy
// bez daty płatności: A, B." and the explanation after it. An empty list, or one where every date
// is valid, gives an empty string.
QString Reminders::missingDueDateNote(const QList<EntryForReminder> &entries)
{
    QStringList idents;
    for (const EntryForReminder &e : entries)
        if (!e.datpla.isValid())
            idents << e.ident.trimmed();
    if (idents.isEmpty())
        return QString();
    return QStringLiteral("Zapisy bez daty płatności: %1.\n"
                          "Ich pozycje nie mają daty \"Odsetki od\", więc odsetki od nich nie są naliczane. "
                          "Datę można wpisać w pozycji upomnienia.")
        .arg(idents.join(QStringLiteral(", ")));
}

// The contractor's data a reminder keeps as it stood at creation.
static const std::pair<const char *, const char *> kContractorFields[] = {
    {"K_adres", "Adres"},       {"K_nr_domu", "Nr_domu"},       {"K_nr_lokalu", "Nr_lokalu"},
    {"K_miasto_kod", "Miasto_kod"}, {"K_miasto_poczta", "Miasto_poczta"}, {"K_miasto", "Miasto"},
    {"K_nazwa", "Nazwa"},       {"K_kraj", "Kraj"},             {"K_wojewodztwo", "Wojewodztwo"},
    {"K_powiat", "Powiat"},     {"K_gmina", "Gmina"},           {"K_rodzaj", "Rodzaj"},
    {"K_regon", "Regon"},       {"K_przedsiebiorstwo", "Przedsiebiorstwo"},
    {"K_telefon", "Telefon"},   {"K_NIP", "NIP"},               {"K_konto", "Konto"},
    {"K_bank", "Bank"}};

// Copies each "ek" field named in kContractorFields into its K_ column, and Numer into K_numer, so
// the reminder keeps the contractor's data as it stood at creation. It then clears the four flags,
// their text markers and Kod1. The header must be in insert or edit state.
void Reminders::copyContractor(store::Table &upn, const store::FieldReader &ek)
{
    for (const auto &[to, from] : kContractorFields)
        upn.setValue(QString::fromLatin1(to), ek.value(QString::fromLatin1(from)));
    upn.setValue(QStringLiteral("K_numer"), ek.value(QStringLiteral("Numer")));
    for (const char *f : {"Wyslane", "Doreczone", "MaTytul", "Anulowane"})
        upn.setLogical(QString::fromLatin1(f), false);
    upn.setText(QStringLiteral("MaTytul_S"), QString());
    upn.setText(QStringLiteral("Anulowane_S"), QString());
    upn.setInteger(QStringLiteral("Kod1"), 0);
}

qint64 Reminders::createFromEntries(const store::FieldReader &contractor, const QList<EntryForReminder> &entries,
                                    const QDate &date, Currency cost, const QString &description)
{
    // The duplicate check, the counters, the header and every position all lie inside this
    // transaction, and nothing is committed before the last post.
    store::Transaction tx(db_);
    // Two desks working from the same list: an entry already in a reminder of
    // this contractor of the same day is not put into a second one.
    for (const EntryForReminder &e : entries) {
        // The check matches the same invoice ident, day and contractor number, and leaves
        // cancelled reminders out. The error names the lowest-numbered clashing reminder.
        QSqlQuery q = db_.run(QStringLiteral("SELECT upn.numer FROM upp JOIN upn ON upn.id_upn = upp.id_upn "
                                             "WHERE upp.faktura = :f AND upn.data = :d AND upn.k_numer = :k "
                                             "AND COALESCE(upn.anulowane, 0) = 0 ORDER BY upn.numer LIMIT 1"),
                              {{QStringLiteral("f"), e.ident},
                               {QStringLiteral("d"), date.toString(Qt::ISODate)},
                               {QStringLiteral("k"), contractor.value(QStringLiteral("Numer"))}});
        if (q.next())
            throw store::Error(QStringLiteral("Należność %1 jest już w upomnieniu nr %2 z tego dnia.")
                                   .arg(e.ident, q.value(0).toString()));
    }
    const QList<qint64> n = db_.drawCounters(QStringLiteral("param"), {QStringLiteral("Id_upn"), QStringLiteral("up_numer")});
    // The values come back in the order the counters are named.
    const qint64 idUpn = n[0], number = n[1];
    store::Table upn(db_, QStringLiteral("upn"));
    upn.open();
    upn.append();
    upn.setInteger(QStringLiteral("Id_upn"), idUpn);
    upn.setDate(QStringLiteral("Data"), date);
    upn.setInteger(QStringLiteral("Numer"), number);
    upn.setMoney(QStringLiteral("Koszty"), cost);
    upn.setText(QStringLiteral("Opis"), description);
    // Kwota and Razem start at zero because the total is known only after the positions. The
    // header is posted first, so its Id_upn exists before they refer to it.
    upn.setMoney(QStringLiteral("Kwota"), Currency());
    upn.setMoney(QStringLiteral("Razem"), Currency());
    copyContractor(upn, contractor);
    upn.post();

    store::Table upp(db_, QStringLiteral("upp"));
    upp.open();
    Currency total;
    int lp = 1;
    for (const EntryForReminder &e : entries) {
        upp.append();
        // Each position draws its own Id_upp; Lp runs 1, 2, 3 in the entries' order.
        startPosition(upp, db_.drawCounter(QStringLiteral("param"), QStringLiteral("Id_upp")), lp++, idUpn, number);
        upp.setDate(QStringLiteral("Data_fakt"), e.datdow);
        upp.setText(QStringLiteral("Faktura"), e.ident);
        upp.setMoney(QStringLiteral("Kwota"), e.kwotaw);
        upp.setDate(QStringLiteral("Odsetki_od"), interestFrom(e.datpla));
        upp.post();
        total += e.kwotaw;
    }

    // Entries of 100.00 and 50.00 with a cost of 10.00 give Kwota 150.00 and Razem 160.00.
    upn.edit();
    upn.setMoney(QStringLiteral("Kwota"), total);
    upn.setMoney(QStringLiteral("Razem"), total + cost);
    upn.post();
    tx.commit();
    return idUpn;
}

// "Kontrahent 6 Filipek Franciszek: ..." for a failure on that contractor's reminder.
static store::Error ofContractor(const store::FieldReader &ek, const QString &why)
{
    return store::Error(QStringLiteral("Kontrahent %1 %2: %3")
                            .arg(ek.integer(QStringLiteral("Numer")))
                            .arg(ek.text(QStringLiteral("Nazwa")).trimmed(), why));
}

QList<qint64> Reminders::createMany(const QList<Batch> &reminders, const QDate &date, Currency cost,
                                   const QString &description, const std::function<void(int, int)> &progress)
{
    QList<qint64> ids;
    // An empty list returns before any transaction or counter is touched.
    if (reminders.isEmpty())
        return ids;
    store::Transaction tx(db_);
    // As createFromEntries: an entry already in a reminder of the contractor
    // of the same day goes into no second one. One look for the whole day.
    QHash<QString, qint64> takenBy;
    {
        // One query serves every batch. Each non-cancelled reminder of the day is keyed by
        // contractor number, a tab and the invoice ident, and the first reminder number read for a
        // key is kept for the error message.
        QSqlQuery q = db_.run(QStringLiteral("SELECT upp.faktura, upn.k_numer, upn.numer FROM upp "
                                             "JOIN upn ON upn.id_upn = upp.id_upn "
                                             "WHERE upn.data = :d AND COALESCE(upn.anulowane, 0) = 0"),
                              {{QStringLiteral("d"), date.toString(Qt::ISODate)}});
        while (q.next()) {
            const QString key = q.value(1).toString() + QLatin1Char('\t') + q.value(0).toString();
            if (!takenBy.contains(key))
                takenBy.insert(key, q.value(2).toLongLong());
        }
    }
    qint64 positions = 0;
    for (const Batch &b : reminders) {
        const QString who = b.contractor->value(QStringLiteral("Numer")).toString() + QLatin1Char('\t');
        for (const EntryForReminder &e : b.entries) {
            // Stored text is cut to its column: compare as it was stored.
            auto it = takenBy.constFind(who + e.ident.left(30));
            if (it != takenBy.constEnd())
                throw ofContractor(*b.contractor, QStringLiteral("Należność %1 jest już w upomnieniu nr %2 z tego dnia.")
                                                      .arg(e.ident)
                                                      .arg(*it));
        }
        // All entries of all batches are counted, so that a single drawCounters call can reserve
        // the whole block of Id_upp.
        positions += b.entries.size();
    }
    const qint64 n = reminders.size();
    // Counters are reserved as blocks, and first holds the first value of each. With 3 batches of
    // 4, 4 and 1 entries and first = {100, 50, 700}, the headers get Id_upn 100 to 102 and numbers
    // 50 to 52, and the positions get Id_upp 700 to 708.
    const QList<qint64> first = db_.drawCounters(QStringLiteral("param"),
                                                 {QStringLiteral("Id_upn"), QStringLiteral("up_numer"), QStringLiteral("Id_upp")},
                                                 {n, n, positions});
    store::Appender upn(db_, QStringLiteral("upn"));
    store::Appender upp(db_, QStringLiteral("upp"));
    auto f = [](store::Appender &a, const char *name) { return a.field(QString::fromLatin1(name)); };
    // Column indexes are looked up once, so the loop below sets fields by index rather than by
    // name.
    const int hId = f(upn, "Id_upn"), hData = f(upn, "Data"), hNumer = f(upn, "Numer"), hKoszty = f(upn, "Koszty"),
              hOpis = f(upn, "Opis"), hKwota = f(upn, "Kwota"), hRazem = f(upn, "Razem"), hKNumer = f(upn, "K_numer"),
              hKod1 = f(upn, "Kod1");
    // Pairs each Appender column with the "ek" field it takes, as copyContractor does.
    std::vector<std::pair<int, QString>> copied;
    for (const auto &[to, from] : kContractorFields)
        copied.emplace_back(f(upn, to), QString::fromLatin1(from));
    std::vector<int> falses;
    for (const char *l : {"Wyslane", "Doreczone", "MaTytul", "Anulowane"})
        falses.push_back(f(upn, l));
    const int pId = f(upp, "Id_upp"), pLp = f(upp, "Lp"), pIdUpn = f(upp, "Id_upn"), pNumer = f(upp, "Numer_up"),
              pTytul = f(upp, "Tytul"), pDataFakt = f(upp, "Data_fakt"), pFaktura = f(upp, "Faktura"),
              pKwota = f(upp, "Kwota"), pOdsetki = f(upp, "Odsetki_od");

    qint64 idUpp = first[2];
    for (qint64 i = 0; i < n; ++i) {
        const Batch &b = reminders[i];
        const qint64 idUpn = first[0] + i, number = first[1] + i;
        // Only a store::Error from this reminder is rethrown with the contractor's name; other
        // exceptions pass unchanged.
        try {
        Currency total;
        int lp = 1;
        // Unlike createFromEntries, positions go before their header here, so the header is
        // written once, with its totals already known.
        for (const EntryForReminder &e : b.entries) {
            upp.setInteger(pId, idUpp++);
            upp.setInteger(pLp, lp++);
            upp.setInteger(pIdUpn, idUpn);
            upp.setInteger(pNumer, number);
            upp.setInteger(pTytul, 0);
            upp.setDate(pDataFakt, e.datdow);
            upp.setText(pFaktura, e.ident);
            upp.setMoney(pKwota, e.kwotaw);
            upp.setDate(pOdsetki, interestFrom(e.datpla));
            upp.post();
            total += e.kwotaw;
        }
        upn.setInteger(hId, idUpn);
        upn.setDate(hData, date);
        upn.setInteger(hNumer, number);
        // With a cost of 10.00, a charged batch gets Koszty 10.00 and Razem of total plus 10.00,
        // and an uncharged one gets Koszty 0 and Razem equal to the total.
        const Currency charged = b.charged ? cost : Currency();
        upn.setMoney(hKoszty, charged);
        upn.setText(hOpis, description);
        upn.setMoney(hKwota, total);
        upn.setMoney(hRazem, total + charged);
        for (const auto &[field, from] : copied)
            upn.setText(field, b.contractor->value(from).toString());
        upn.setInteger(hKNumer, b.contractor->integer(QStringLiteral("Numer")));
        for (int l : falses)
            upn.setInteger(l, 0);
        upn.setInteger(hKod1, 0);
        upn.post();
        } catch (const store::Error &e) {
            throw ofContractor(*b.contractor, e.message());
        }
        ids << idUpn;
        // Reports after every 500th reminder, so 1200 reminders report at 500 and 1000; no report
        // is made for the rest here.
        if (progress && (i + 1) % 500 == 0)
            progress(int(i + 1), int(n));
    }
    // Rows held back for a batch go out here, so that a refusal is told with
    // its reason rather than as a spoilt transaction.
    db_.ready();
    // The appenders are finished after ready() and before the commit, so that their rows are part
    // of it.
    upn.finish();
    upp.finish();
    tx.commit();
    return ids;
}

// Takes the cost from "koszt" of the current "param" record. It draws Id_upn and the number, and
// writes a header with zero amounts that is marked unsettled ("N"). Returns the new Id_upn.
qint64 Reminders::writeEmpty(const store::FieldReader &contractor, const QDate &today)
{
    store::Transaction tx(db_);
    store::Table param(db_, QStringLiteral("param"));
    param.open();
    const Currency cost = param.money(QStringLiteral("koszt"));
    const QList<qint64> n = db_.drawCounters(QStringLiteral("param"), {QStringLiteral("Id_upn"), QStringLiteral("up_numer")});
    store::Table upn(db_, QStringLiteral("upn"));
    upn.open();
    upn.append();
    upn.setInteger(QStringLiteral("Id_upn"), n[0]);
    upn.setDate(QStringLiteral("Data"), today);
    upn.setInteger(QStringLiteral("Numer"), n[1]);
    upn.setMoney(QStringLiteral("Koszty"), cost);
    upn.setText(QStringLiteral("Opis"), QString());
    upn.setMoney(QStringLiteral("Kwota"), Currency());
    upn.setMoney(QStringLiteral("Razem"), Currency());
    copyContractor(upn, contractor);
    upn.setText(QStringLiteral("Rozliczone_S"), QStringLiteral("N"));
    upn.setMoney(QStringLiteral("Rozliczone_kwota"), Currency());
    upn.setInteger(QStringLiteral("Rozliczone_dekret"), 0);
    upn.post();
    tx.commit();
    return n[0];
}

// Gives nullopt when no header has this Id_upn or its Numer is null.
std::optional<qint64> Reminders::numberOf(qint64 idUpn)
{
    QSqlQuery q = db_.run(QStringLiteral("SELECT numer FROM upn WHERE id_upn = :id"), {{QStringLiteral("id"), idUpn}});
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool Reminders::isLastDrawn(qint64 idUpn)
{
    const std::optional<qint64> n = numberOf(idUpn);
    // A header without a number is never reported as the last drawn, so lowering the counter is
    // never offered for it.
    return n && db_.isLastDrawn(QStringLiteral("param"), QStringLiteral("up_numer"), *n);
}

void Reminders::remove(qint64 idUpn, bool decreaseNumber)
{
    store::Transaction tx(db_);
    // Only the last number drawn may be given again; decided here, where no
    // other desk can draw meanwhile.
    const std::optional<qint64> number = numberOf(idUpn);
    db_.execute(QStringLiteral("DELETE FROM upp WHERE id_upn = :id"), {{QStringLiteral("id"), idUpn}});
    if (decreaseNumber && number)
        db_.giveBackNumber(QStringLiteral("param"), QStringLiteral("up_numer"), *number);
    db_.execute(QStringLiteral("DELETE FROM upn WHERE id_upn = :id"), {{QStringLiteral("id"), idUpn}});
    tx.commit();
}

static void addToHeader(store::Table &headers, Currency delta)
{
    headers.edit();
    const Currency kwota = headers.money(QStringLiteral("Kwota")) + delta;
    headers.setMoney(QStringLiteral("Kwota"), kwota);
    headers.setMoney(QStringLiteral("Razem"), kwota + headers.money(QStringLiteral("Koszty")));
    headers.post();
}

void Reminders::postPosition(store::Table &positions, store::Table &headers)
{
    store::Transaction tx(db_);
    // The amount is read before the post, because posting moves `positions` to its first record.
    const Currency amount = positions.money(QStringLiteral("Kwota"));
    try {
        positions.post();
        addToHeader(headers, amount);
    } catch (...) {
        // A failed post leaves no header edit pending, so the grid is not left in edit state.
        if (headers.state() != store::State::Browse)
            headers.cancel();
        throw;
    }
    tx.commit();
}

// The cursor must stand on the position to delete. Afterwards the remaining positions are numbered
// again from the first: removing Lp 2 of 1, 2, 3, 4 leaves them as 1, 2, 3.
void Reminders::removePosition(store::Table &positions, store::Table &headers)
{
    store::Transaction tx(db_);
    try {
        // The position goes before the header is written: writing the master
        // sends its detail view back to the first position.
        const Currency amount = positions.money(QStringLiteral("Kwota"));
        positions.remove();
        addToHeader(headers, -amount);
        int lp = 1;
        positions.disableControls();
        for (positions.first(); !positions.eof(); positions.next()) {
            positions.edit();
            positions.setInteger(QStringLiteral("Lp"), lp++);
            positions.post();
        }
        positions.enableControls();
    } catch (...) {
        // Undoes whatever the failure interrupted, namely frozen controls and pending edits on
        // either table, before rethrowing.
        if (positions.controlsDisabled())
            positions.enableControls();
        if (headers.state() != store::State::Browse)
            headers.cancel();
        if (positions.state() != store::State::Browse)
            positions.cancel();
        throw;
    }
    tx.commit();
}

// `headers` must be in edit state. Razem is computed from the edited Kwota and Koszty just before
// the post.
void Reminders::postHeader(store::Table &headers)
{
    store::Transaction tx(db_);
    const Currency razem = headers.money(QStringLiteral("Kwota")) + headers.money(QStringLiteral("Koszty"));
    headers.setMoney(QStringLiteral("Razem"), razem);
    headers.post();
    // Positions carry the number for the lists that show them without the header.
    db_.execute(QStringLiteral("UPDATE upp SET numer_up = :numer, _ver = _ver + 1 "
                               "WHERE id_upn = :id AND (numer_up IS NULL OR numer_up <> :numer2)"),
                {{QStringLiteral("numer"), headers.value(QStringLiteral("Numer"))},
                 {QStringLiteral("numer2"), headers.value(QStringLiteral("Numer"))},
                 {QStringLiteral("id"), headers.value(QStringLiteral("Id_upn"))}});
    tx.commit();
}

// No transaction of its own: one header is edited and posted. "X" in Anulowane_S marks a cancelled
// reminder, and an empty text a restored one.
void Reminders::setCancelled(store::Table &headers, bool cancelled)
{
    headers.edit();
    headers.setLogical(QStringLiteral("Anulowane"), cancelled);
    headers.setText(QStringLiteral("Anulowane_S"), cancelled ? QStringLiteral("X") : QString());
    headers.post();
}

} // namespace dunning
