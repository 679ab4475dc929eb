/*
 * Runs a dunning round. find reads the overdue unsettled entries, groups them by contractor,
 * computes each entry's interest, and keeps the debtors whose ticked sum reaches the minimum.
 * create reads the entries and contractors again inside a transaction and cuts each debtor's
 * ticked entries into batches of at most kMaxPositions. It passes them to Reminders::createMany
 * and stamps each new header's runda with the round date. The criteria live in "upkryt" and the
 * excluded contractors in "upkrytk". Further calls list past rounds and their reminders, mark
 * reminders sent and list reminders ready for a title.
 */
#include "dunning/round/dunning_round.h"

#include "platform/store/query.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

namespace dunning {

using text::Currency;

namespace {

// A null value gives an invalid date. A QDate is taken as it is. Any other value is read as text
// and only its first ten characters are parsed, so a date-time string yields its ISO date part.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

} // namespace

// Blank parts are dropped and the others are trimmed and joined by single spaces; if every part is
// blank, the result is empty.
QString joinedWords(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// House "12" and flat "3" give "12/3", a flat alone gives "3", and with street "Polna" the result
// is "Polna 12/3".
QString streetWithNumbers(const QString &street, const QString &house, const QString &flat)
{
    QString number = house.trimmed();
    if (!flat.trimmed().isEmpty())
        number = number.isEmpty() ? flat.trimmed() : number + QLatin1Char('/') + flat.trimmed();
    return joinedWords({street, number});
}

// An entry as the database holds it now.
struct DunningRound::Found {
    qint64 id = 0;
    // The id_kop of the "sfkrn" row, compared against the debtors' numer.
    qint64 contractor = 0;
    EntryForReminder entry;
    QDate datdok;
};

RoundCriteria RoundCriteria::defaults(Currency cost)
{
    RoundCriteria c;
    // The default minimum is five times the reminder cost: a cost of 10.00 gives 50.00.
    c.minimum = cost * 5;
    return c;
}

bool RoundDebtor::ticked() const
{
    return std::any_of(entries.begin(), entries.end(), [](const RoundEntry &e) { return e.ticked; });
}

int RoundDebtor::tickedEntries() const
{
    return int(std::count_if(entries.begin(), entries.end(), [](const RoundEntry &e) { return e.ticked; }));
}

Currency RoundDebtor::sum() const
{
    Currency s;
    for (const RoundEntry &e : entries)
        if (e.ticked)
            s += e.entry.kwotaw;
    return s;
}

Currency RoundDebtor::interest() const
{
    Currency s;
    for (const RoundEntry &e : entries)
        if (e.ticked)
            s += e.interest;
    return s;
}

int RoundDebtor::reminders() const
{
    // Rounds up: 9 ticked entries with 4 positions per reminder give (9 + 3) / 4 = 3 reminders,
    // and none ticked gives 0.
    return (tickedEntries() + Reminders::kMaxPositions - 1) / Reminders::kMaxPositions;
}

QList<DunningRound::Found> DunningRound::qualifyingEntries(const RoundCriteria &c)
{
    bool byAccount = false;
    {
        QSqlQuery p = db_.run(QStringLiteral("SELECT opcje4 FROM param"));
        // When opcje4 of "param" reads "1", the query below is narrowed by kwndat_1.
        byAccount = p.next() && p.value(0).toString() == QLatin1String("1");
    }
    // Receivables as the creation window offers them, overdue, and in no
    // reminder of the last days nor in a title.
    QString sql = QStringLiteral(
        "SELECT s.id_fkrn, s.id_kop, s.ident_, s.datdok, s.datdow, s.datpla, s.kwotaw FROM sfkrn s "
        "WHERE s.nalzap = 78 AND s.datpla IS NOT NULL AND s.datpla < :due "
        "AND NOT EXISTS (SELECT 1 FROM upp p JOIN upn n ON n.id_upn = p.id_upn WHERE p.faktura = s.ident_ "
        "AND (COALESCE(p.tytul, 0) = 1 OR (COALESCE(n.anulowane, 0) = 0 AND n.data >= :recent)))");
    if (byAccount)
        sql += QStringLiteral(" AND s.kwndat_1 = 222");
    // The comparison is strict. With overdueDays 14, an entry due exactly 14 days before the round
    // date is left out, and one due 15 days before is taken. Any non-cancelled reminder on or
    // after the round date minus recentDays, or any title, also excludes the entry.
    QSqlQuery q = db_.run(sql, {{QStringLiteral("due"), iso(c.date.addDays(-c.overdueDays))},
                                {QStringLiteral("recent"), iso(c.date.addDays(-c.recentDays))}});
    QList<Found> out;
    while (q.next()) {
        Found f;
        f.id = q.value(0).toLongLong();
        f.contractor = q.value(1).toLongLong();
        f.entry.ident = q.value(2).toString();
        f.datdok = dateOf(q.value(3));
        f.entry.datdow = dateOf(q.value(4));
        f.entry.datpla = dateOf(q.value(5));
        f.entry.kwotaw = Currency::fromVariant(q.value(6));
        out << f;
    }
    // By contractor, then as the creation window orders them: by document date.
    std::sort(out.begin(), out.end(), [](const Found &a, const Found &b) {
        if (a.contractor != b.contractor)
            return a.contractor < b.contractor;
        if (a.datdok != b.datdok)
            return a.datdok < b.datdok; // an empty date first
        return a.id < b.id;
    });
    return out;
}

QList<RoundDebtor> DunningRound::find(const RoundCriteria &c, const common::Rates &rates)
{
    if (!c.date.isValid())
        throw store::Error(QStringLiteral("Nie określono daty upomnienia."));
    const QList<Found> entries = qualifyingEntries(c);

    struct Who {
        QString name, address;
    };
    QHash<qint64, Who> contractors;
    // Only the first "ek" row read for a number is kept. Its address reads as the street with
    // numbers, a comma, then postcode and city.
    QSqlQuery e = db_.run(QStringLiteral("SELECT numer, nazwa, adres, nr_domu, nr_lokalu, miasto_kod, miasto FROM ek"));
    while (e.next()) {
        const qint64 numer = e.value(0).toLongLong();
        if (!contractors.contains(numer))
            contractors.insert(numer, {e.value(1).toString().trimmed(),
                                       streetWithNumbers(e.value(2).toString(), e.value(3).toString(), e.value(4).toString()) +
                                           QStringLiteral(", ") + joinedWords({e.value(5).toString(), e.value(6).toString()})});
    }
    const QSet<qint64> excluded(c.excluded.begin(), c.excluded.end());

    QList<RoundDebtor> out;
    // i jumps to the end of each contractor's run, so every entry is visited once.
    for (qsizetype i = 0; i < entries.size();) {
        const qint64 who = entries[i].contractor;
        qsizetype end = i;
        while (end < entries.size() && entries[end].contractor == who)
            ++end;
        // A contractor missing from the register has no address to send to.
        if (!excluded.contains(who) && contractors.contains(who)) {
            RoundDebtor d;
            d.numer = who;
            d.name = contractors[who].name;
            d.address = contractors[who].address;
            for (qsizetype k = i; k < end; ++k) {
                RoundEntry r;
                r.id = entries[k].id;
                r.entry = entries[k].entry;
                r.datdok = entries[k].datdok;
                // Interest runs from the day after the due date up to the round date on the
                // entry's amount, and is rounded to two decimals.
                const common::Interest in = common::computeInterest(
                    rates, false, Reminders::interestFrom(r.entry.datpla), c.date, r.entry.kwotaw.toDouble());
                r.interest = Currency::fromDouble(in.amount).rounded(2);
                d.entries << r;
            }
            // Only ticked entries count toward the minimum.
            if (d.sum() >= c.minimum)
                out << d;
        }
        i = end;
    }
    return out;
}

namespace {

// A contractor's record of "ek" kept after the query that read it has moved on.
class ContractorRow : public store::FieldReader {
public:
    // Keeps one "ek" row after the query that read it is gone. The column map is shared by all
    // rows, and names are looked up in lower case. fieldIndex throws for an unknown name, while
    // findField returns -1.
    ContractorRow(std::shared_ptr<const QHash<QString, int>> columns, QVector<QVariant> values)
        : columns_(std::move(columns)), values_(std::move(values))
    {
    }
    int fieldIndex(const QString &name) const override
    {
        const int i = findField(name);
        if (i < 0)
            throw store::Error(QStringLiteral("Nieznane pole \"%1\".").arg(name));
        return i;
    }
    // An index outside the row gives an empty QVariant.
    QVariant valueAt(int index) const override { return values_.value(index); }

protected:
    int findField(const QString &name) const override { return columns_->value(name.toLower(), -1); }

private:
    std::shared_ptr<const QHash<QString, int>> columns_;
    QVector<QVariant> values_;
};

} // namespace

QList<qint64> DunningRound::create(const QList<RoundDebtor> &debtors, const RoundCriteria &c, Currency cost,
                                   const QString &description, const std::function<void(int, int)> &progress)
{
    if (!c.date.isValid())
        throw store::Error(QStringLiteral("Nie określono daty upomnienia."));
    // The re-read, the creation and the runda stamps are all committed together.
    store::Transaction tx(db_);
    // The entries as they are now, inside the transaction: another desk may
    // have put some into a reminder or a title since they were shown.
    QHash<qint64, Found> now;
    // Only entries that still meet the criteria are used.
    for (const Found &f : qualifyingEntries(c))
        now.insert(f.id, f);

    // The contractors as they are now: their data goes into the reminders.
    QHash<qint64, std::shared_ptr<ContractorRow>> contractors;
    {
        QSet<qint64> wanted;
        for (const RoundDebtor &d : debtors)
            wanted.insert(d.numer);
        store::Query ek(db_);
        // The ordering, together with skipping numbers already held, keeps for each number the
        // "ek" row with the lowest id_ek.
        ek.setSql(QStringLiteral("SELECT * FROM ek ORDER BY numer, id_ek"));
        ek.open();
        auto columns = std::make_shared<QHash<QString, int>>();
        for (int i = 0; i < ek.columnNames().size(); ++i)
            columns->insert(ek.columnNames()[i].toLower(), i);
        const int numer = columns->value(QStringLiteral("numer"));
        for (int r = 0; r < ek.recordCount(); ++r) {
            const qint64 n = ek.valueAt(r, numer).toLongLong();
            if (!wanted.contains(n) || contractors.contains(n))
                continue;
            QVector<QVariant> values;
            for (int i = 0; i < ek.columnNames().size(); ++i)
                values << ek.valueAt(r, i);
            contractors.insert(n, std::make_shared<ContractorRow>(columns, std::move(values)));
        }
    }

    // One reminder per four entries, as many as the reminder form holds.
    QList<Reminders::Batch> batches;
    for (const RoundDebtor &d : debtors) {
        QList<EntryForReminder> entries;
        for (const RoundEntry &e : d.entries) {
            auto it = now.constFind(e.id);
            // An entry is taken only if it is ticked, still qualifies and still belongs to this
            // debtor.
            if (e.ticked && it != now.constEnd() && it->contractor == d.numer)
                entries << it->entry;
        }
        if (entries.isEmpty())
            continue;
        auto who = contractors.constFind(d.numer);
        if (who == contractors.constEnd())
            throw store::Error(QStringLiteral("Kontrahent %1 %2: nie ma go w ewidencji kontrahentów.").arg(d.numer).arg(d.name));
        // 9 entries give batches of 4, 4 and 1. The first batch always carries the cost, and the
        // later ones carry it only when costOncePerDebtor is off.
        for (qsizetype i = 0; i < entries.size(); i += Reminders::kMaxPositions)
            batches.push_back({who->get(), entries.mid(i, Reminders::kMaxPositions), i == 0 || !c.costOncePerDebtor});
    }
    const QList<qint64> made = Reminders(db_).createMany(batches, c.date, cost, description, progress);
    // runda records which round made each reminder, for pastRounds and roundReminders.
    for (qint64 id : made)
        db_.execute(QStringLiteral("UPDATE upn SET runda = :d WHERE id_upn = :id"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("d"), iso(c.date)}});
    tx.commit();
    // A closing report, since createMany reports only every 500th reminder.
    if (progress)
        progress(int(batches.size()), int(batches.size()));
    return made;
}

// The cost comes from "koszt" of "param" and sets the default minimum. Only the first "upkryt" row
// overrides the defaults, and when there is none the defaults stand. Excluded contractors are read
// in number order.
RoundCriteria DunningRound::loadCriteria()
{
    Currency cost;
    {
        QSqlQuery p = db_.run(QStringLiteral("SELECT koszt FROM param"));
        if (p.next())
            cost = Currency::fromVariant(p.value(0));
    }
    RoundCriteria c = RoundCriteria::defaults(cost);
    QSqlQuery q = db_.run(QStringLiteral("SELECT dni_po_terminie, kwota_min, dni_upomnienia, koszt_raz FROM upkryt"));
    if (q.next()) {
        c.overdueDays = int(q.value(0).toLongLong());
        c.minimum = Currency::fromVariant(q.value(1));
        c.recentDays = int(q.value(2).toLongLong());
        // Criteria kept before the choice existed keep the default.
        c.costOncePerDebtor = q.value(3).isNull() || q.value(3).toLongLong() != 0;
    }
    QSqlQuery k = db_.run(QStringLiteral("SELECT numer FROM upkrytk ORDER BY numer"));
    while (k.next())
        c.excluded << k.value(0).toLongLong();
    return c;
}

void DunningRound::saveCriteria(const RoundCriteria &c)
{
    // The criteria are kept as one "upkryt" row with id 1, and both tables are replaced as a
    // whole. The QSet drops duplicate exclusions before the inserts.
    store::Transaction tx(db_);
    db_.execute(QStringLiteral("DELETE FROM upkryt"));
    db_.execute(QStringLiteral("INSERT INTO upkryt (id_upkryt, dni_po_terminie, kwota_min, dni_upomnienia, koszt_raz) "
                               "VALUES (1, :n, :min, :m, :once)"),
                {{QStringLiteral("n"), c.overdueDays},
                 {QStringLiteral("min"), c.minimum.toDouble()},
                 {QStringLiteral("m"), c.recentDays},
                 {QStringLiteral("once"), c.costOncePerDebtor ? 1 : 0}});
    db_.execute(QStringLiteral("DELETE FROM upkrytk"));
    for (qint64 n : QSet<qint64>(c.excluded.begin(), c.excluded.end()))
        db_.execute(QStringLiteral("INSERT INTO upkrytk (numer) VALUES (:n)"), {{QStringLiteral("n"), n}});
    tx.commit();
}

QList<QDate> DunningRound::pastRounds()
{
    QList<QDate> days;
    // Newest round first; each date appears once.
    QSqlQuery q = db_.run(QStringLiteral("SELECT DISTINCT runda FROM upn WHERE runda IS NOT NULL ORDER BY runda DESC"));
    while (q.next())
        days << dateOf(q.value(0));
    return days;
}

QList<qint64> DunningRound::roundReminders(const QDate &date)
{
    QList<qint64> ids;
    // A round's reminders bear its date: the index of the dates finds them.
    QSqlQuery q = db_.run(QStringLiteral("SELECT id_upn FROM upn WHERE data = :d AND runda = :r ORDER BY numer"),
                          {{QStringLiteral("d"), iso(date)}, {QStringLiteral("r"), iso(date)}});
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

void DunningRound::markSent(const QList<qint64> &ids)
{
    store::Transaction tx(db_);
    for (qint64 id : ids)
        db_.execute(QStringLiteral("UPDATE upn SET wyslane = 1, _ver = _ver + 1 WHERE id_upn = :id "
                                   "AND COALESCE(wyslane, 0) = 0"),
                    {{QStringLiteral("id"), id}});
    tx.commit();
}

// Counts the ids whose reminder is marked sent; an id with no header does not count.
int DunningRound::alreadySent(const QList<qint64> &ids)
{
    int n = 0;
    for (qint64 id : ids) {
        QSqlQuery q = db_.run(QStringLiteral("SELECT COALESCE(wyslane, 0) FROM upn WHERE id_upn = :id"),
                              {{QStringLiteral("id"), id}});
        if (q.next() && q.value(0).toLongLong() != 0)
            ++n;
    }
    return n;
}

// A reminder is ready when it is not cancelled, not settled ("T"), and was delivered on or before
// today minus `days`. It also needs at least one waiting position and none already in a title. The
// count column gives the number of waiting positions.
QList<ReadyReminder> DunningRound::readyForTitle(const QDate &today, int days)
{
    // A position waits when its entry is still unsettled and it is in no title.
    const QString waiting = QStringLiteral(
        "FROM upp p WHERE p.id_upn = n.id_upn AND COALESCE(p.tytul, 0) = 0 "
        "AND EXISTS (SELECT 1 FROM sfkrn s WHERE s.ident_ = p.faktura AND s.nalzap = 78)");
    QSqlQuery q = db_.run(
        QStringLiteral("SELECT n.id_upn, n.numer, n.data, n.data_dor, n.k_numer, n.k_nazwa, n.kwota, "
                       "(SELECT COUNT(*) %1) FROM upn n "
                       "WHERE COALESCE(n.anulowane, 0) = 0 AND n.rozliczone_s <> 'T' "
                       "AND n.data_dor IS NOT NULL AND n.data_dor <= :by "
                       "AND EXISTS (SELECT 1 %1) "
                       "AND NOT EXISTS (SELECT 1 FROM upp t WHERE t.id_upn = n.id_upn AND COALESCE(t.tytul, 0) = 1) "
                       "ORDER BY n.numer, n.id_upn")
            .arg(waiting),
        {{QStringLiteral("by"), iso(today.addDays(-days))}});
    QList<ReadyReminder> out;
    while (q.next()) {
        ReadyReminder r;
        r.idUpn = q.value(0).toLongLong();
        r.numer = q.value(1).toLongLong();
        r.date = dateOf(q.value(2));
        r.delivered = dateOf(q.value(3));
        r.contractor = q.value(4).toLongLong();
        r.name = q.value(5).toString();
        r.amount = Currency::fromVariant(q.value(6));
        r.positions = int(q.value(7).toLongLong());
        out << r;
    }
    return out;
}

// Separators are commas, semicolons and whitespace, and repeated numbers are kept once: "3, 5;5 7"
// gives 3, 5, 7. A piece that is not a number above zero ends parsing with nullopt, and `bad`
// receives that piece. Blank input gives an empty list.
std::optional<QList<qint64>> DunningRound::parseNumbers(const QString &typed, QString *bad)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QList<qint64> out;
    for (const QString &piece : typed.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        if (!ok || n <= 0) {
            if (bad)
                *bad = piece;
            return std::nullopt;
        }
        if (!out.contains(n))
            out << n;
    }
    return out;
}

// 3, 5, 7 give "3, 5, 7", the form parseNumbers reads back.
QString DunningRound::joinNumbers(const QList<qint64> &numbers)
{
    QStringList s;
    for (qint64 n : numbers)
        s << QString::number(n);
    return s.join(QStringLiteral(", "));
}

} // namespace dunning
