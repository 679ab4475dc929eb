/*
 * Builds and runs the three statements behind the summary figures over sfkrn, upn and tytn, each
 * one query per figure. The ...Sql methods return the text and fill a named-parameter map that the
 * matching reader passes to db_.run along with it. The readers then map result rows into lists of
 * fixed length: six age bands, twelve months, or up to limit debtors. Bands or months with no rows
 * stay zero. Both the age figures and the debtors share openReceivables and take the same optional
 * contractor filter.
 */
#include "dunning/summary/receivable_summary.h"

#include "common/summary_bands.h"
#include "common/tables.h"

#include <QSqlQuery>

using text::Currency;

namespace dunning {

namespace {

// The open receivables of "sfkrn" (alias s), as the register shows them.
QString openReceivables()
{
    // If param has no rows, MAX gives NULL, COALESCE turns it into '', and every receivable entry
    // counts. Only when opcje4 is '1' does the kwndat_1 test narrow the set. The two constants are
    // written into the text, not bound.
    return QStringLiteral("s.nalzap = %1 AND ((SELECT COALESCE(MAX(p.opcje4), '') FROM param p) <> '1' "
                          "OR s.kwndat_1 = %2)")
        .arg(common::kEntryReceivable)
        .arg(common::kDebitAccountByHand);
}

// Used to anchor the twelve-month window, so a day late in a month and the 1st give the same
// months.
QDate firstOfMonth(const QDate &d) { return QDate(d.year(), d.month(), 1); }

} // namespace

QString ReceivableSummary::ageSql(const QDate &day, std::optional<qint64> contractor, QVariantMap &params)
{
    // Both ageSql and debtorsSql start from this same condition, so their totals cover the same
    // entries.
    QString where = openReceivables();
    if (contractor) {
        where += QStringLiteral(" AND s.id_kop = :kop");
        // The map is an out-parameter shared with ageBandSql below, so the band parameters and
        // :kop end up in one map for db_.run.
        params.insert(QStringLiteral("kop"), *contractor);
    }
    // Summed per due date first, along the index that holds what is summed;
    // the band is then worked out once per date rather than once per entry.
    return QStringLiteral("SELECT %1 AS band, SUM(x.n), %2 FROM (SELECT s.datpla AS d, COUNT(*) AS n, "
                          "SUM(s.kwotaw) AS amount FROM sfkrn s WHERE %3 GROUP BY s.datpla) x GROUP BY 1")
        .arg(common::ageBandSql(QStringLiteral("x.d"), day, params), common::exactSum(QStringLiteral("x.amount")),
             where);
}

// Bands the query returns no row for keep count 0 and an empty amount.
QList<ReceivableSummary::AgeBand> ReceivableSummary::byAge(const QDate &day, std::optional<qint64> contractor)
{
    QVariantMap params;
    const QString sql = ageSql(day, contractor, params);
    QSqlQuery q = db_.run(sql, params);
    QList<AgeBand> out(common::kAgeBands);
    while (q.next()) {
        const int band = q.value(0).toInt();
        // A band index outside 0..kAgeBands-1 from ageBandSql is dropped rather than written past
        // the list.
        if (band < 0 || band >= common::kAgeBands)
            continue;
        out[band].count = q.value(1).toLongLong();
        out[band].amount = Currency::fromVariant(q.value(2));
    }
    return out;
}

// Entries whose id_kop is NULL group together and come back as contractor 0. The name subquery
// then matches nothing, so the name is empty.
QString ReceivableSummary::debtorsSql(int limit, std::optional<qint64> contractor, QVariantMap &params)
{
    QString where = openReceivables();
    if (contractor) {
        where += QStringLiteral(" AND s.id_kop = :kop");
        params.insert(QStringLiteral("kop"), *contractor);
    }
    // The name from the register after grouping: one look-up per debtor shown.
    // Grouped along the index by contractor, so no sort of all the entries.
    return QStringLiteral("SELECT COALESCE(g.kop, 0), g.n, g.amount, (SELECT MIN(e.nazwa) FROM ek e WHERE e.numer = g.kop) "
                          "FROM (SELECT s.id_kop AS kop, COUNT(*) AS n, %1 AS amount FROM sfkrn s "
                          "WHERE %2 GROUP BY s.id_kop) g ORDER BY g.amount DESC, COALESCE(g.kop, 0) LIMIT %3")
        .arg(common::exactSum(QStringLiteral("s.kwotaw")), where)
        .arg(qMax(1, limit));
}

// Rows arrive in query order, largest amount first, with ties broken by the lower contractor
// number.
QList<ReceivableSummary::Debtor> ReceivableSummary::largestDebtors(int limit, std::optional<qint64> contractor)
{
    QVariantMap params;
    const QString sql = debtorsSql(limit, contractor, params);
    QSqlQuery q = db_.run(sql, params);
    QList<Debtor> out;
    while (q.next()) {
        Debtor d;
        d.contractor = q.value(0).toLongLong();
        d.count = q.value(1).toLongLong();
        d.amount = Currency::fromVariant(q.value(2));
        d.name = q.value(3).toString();
        out << d;
    }
    return out;
}

QString ReceivableSummary::monthSql(const QDate &day, std::optional<qint64> contractor, QVariantMap &params)
{
    // For a day in March, first is the 1st of April of the previous year. This gives twelve months
    // ending with March.
    const QDate first = firstOfMonth(day).addMonths(-11);
    QString reminders = QStringLiteral("COALESCE(n.anulowane, 0) = 0 AND ")
                        + common::monthRangeSql(QStringLiteral("n.data"), first, 12, params, QStringLiteral("ur"));
    QString titles = QStringLiteral("COALESCE(t.anulowane, 0) = 0 AND ")
                     + common::monthRangeSql(QStringLiteral("t.\"06_data\""), first, 12, params, QStringLiteral("tr"));
    QString titleJoin;
    if (contractor) {
        reminders += QStringLiteral(" AND n.k_numer = :kop1");
        // The join only applies to titles with a nonzero id_upn. Other titles get NULL r columns
        // and fall to the NIP test.
        titleJoin = QStringLiteral(" LEFT JOIN upn r ON r.id_upn = t.id_upn AND COALESCE(t.id_upn, 0) <> 0");
        // A title counts for the contractor through its reminder. If no reminder joined, a
        // non-empty 13_nip equal to a NIP of that contractor in ek is used instead.
        titles += QStringLiteral(" AND (r.k_numer = :kop2 OR (r.id_upn IS NULL AND t.\"13_nip\" <> '' AND "
                                 "t.\"13_nip\" IN (SELECT e.nip FROM ek e WHERE e.numer = :kop3)))");
        // Each placeholder in the statement has its own name, so the same value is inserted three
        // times.
        params.insert(QStringLiteral("kop1"), *contractor);
        params.insert(QStringLiteral("kop2"), *contractor);
        params.insert(QStringLiteral("kop3"), *contractor);
    }
    // Kind 0 rows are reminders and kind 1 rows are titles. byMonth reads them back by this
    // number.
    return QStringLiteral("SELECT x.kind, %1 AS month, COUNT(*), %2 FROM ("
                          "SELECT 0 AS kind, n.data AS d, n.kwota AS amount FROM upn n WHERE %3 "
                          "UNION ALL SELECT 1, t.\"06_data\", t.\"33_kwota\" FROM tytn t%4 WHERE %5) x "
                          "GROUP BY x.kind, 2")
        .arg(common::monthBandSql(QStringLiteral("x.d"), first, 12, params),
             common::exactSum(QStringLiteral("x.amount")), reminders, titleJoin, titles);
}

QList<ReceivableSummary::Month> ReceivableSummary::byMonth(const QDate &day, std::optional<qint64> contractor)
{
    QVariantMap params;
    const QString sql = monthSql(day, contractor, params);
    QSqlQuery q = db_.run(sql, params);
    // All twelve slots exist with their first-of-month dates even when a month has no reminder or
    // title.
    QList<Month> out(12);
    const QDate first = firstOfMonth(day).addMonths(-11);
    for (int m = 0; m < 12; ++m)
        out[m].month = first.addMonths(m);
    while (q.next()) {
        const int m = q.value(1).toInt();
        if (m < 0 || m >= 12)
            continue;
        // Any kind other than 0 is taken as titles.
        if (q.value(0).toInt() == 0) {
            out[m].reminders = q.value(2).toLongLong();
            out[m].remindersAmount = Currency::fromVariant(q.value(3));
        } else {
            out[m].titles = q.value(2).toLongLong();
            out[m].titlesAmount = Currency::fromVariant(q.value(3));
        }
    }
    return out;
}

} // namespace dunning
