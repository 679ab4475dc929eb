/*
 * Builds the SQL for the summary figures and reads the results into fixed-size lists. monthSql and
 * openSql only produce the statement text and fill its bound parameters. byMonth and openByAge run
 * those statements and place each result row into its month or age band, skipping rows outside the
 * expected range. codes and bookYear are plain lookups.
 */
#include "bookkeeping/summary/revenue_summary.h"

#include "bookkeeping/tables.h"
#include "common/summary_bands.h"

#include <QSqlQuery>

using text::Currency;

namespace bookkeeping {

QString RevenueSummary::monthSql(const store::Dialect &dialect, int year, By by, qint64 code, QVariantMap &params)
{
    // For year Y the 24 month bands start on 1 January of Y−1. Bands 0–11 are the months of Y−1
    // and bands 12–23 those of Y.
    const QDate first(year - 1, 1, 1);
    // The same payments of both books; each part binds its own names.
    auto part = [&](const QString &table, const QString &tag) {
        // The two years are most of a book: read it whole rather than walk
        // the date's index row by row.
        QString where = QStringLiteral("Rodzaj = 'Z' AND Zatwierdzony = 'K' AND COALESCE(Storno, '') = '' "
                                       "AND Dsymbol <> 'BO' AND ")
                        + common::monthRangeSql(dialect.scanColumn(QStringLiteral("Ddatadow")), first, 24, params, tag);
        // By::All adds no condition, and `code` is then not bound at all.
        if (by == By::Paragraph) {
            where += QStringLiteral(" AND Kparagraf = :%1c").arg(tag);
            params.insert(tag + QLatin1Char('c'), code);
        } else if (by == By::Account) {
            where += QStringLiteral(" AND (Kwn = :%1w OR Kma = :%1m)").arg(tag);
            params.insert(tag + QLatin1Char('w'), code);
            params.insert(tag + QLatin1Char('m'), code);
        }
        // Each part groups by day, so the outer query maps a day to its month once per distinct
        // day.
        return QStringLiteral("SELECT Ddatadow AS d, COUNT(*) AS n, SUM(Dkwotama) AS amount FROM %1 WHERE %2 "
                              "GROUP BY Ddatadow")
            .arg(table, where);
    };
    // The tags "a" and "z" make the parameter names of the two parts distinct, for example :ac and
    // :zc, so both can share one params map.
    const QString current = part(QStringLiteral("ddkn"), QStringLiteral("a"));
    const QString closed = part(QStringLiteral("ddknzo"), QStringLiteral("z"));
    // Summed per day first; the month is then worked out once per day.
    return QStringLiteral("SELECT %1 AS month, SUM(x.n), %2 FROM (%3 UNION ALL %4) x GROUP BY 1")
        .arg(common::monthBandSql(QStringLiteral("x.d"), first, 24, params),
             common::exactSum(QStringLiteral("x.amount")), current, closed);
}

QList<RevenueSummary::Month> RevenueSummary::byMonth(int year, By by, qint64 code)
{
    QVariantMap params;
    const QString sql = monthSql(db_.dialect(), year, by, code, params);
    QSqlQuery q = db_.run(sql, params);
    // All twelve months are pre-filled with their numbers and zero figures, so a month with no
    // payments still appears.
    QList<Month> out(12);
    for (int m = 0; m < 12; ++m)
        out[m].month = m + 1;
    while (q.next()) {
        const int band = q.value(0).toInt();
        // Rows outside the 24 bands are skipped rather than indexing out of range.
        if (band < 0 || band >= 24)
            continue;
        // Bands 2 and 14 both land in out[2], March: band 2 fills the previous-year figures, band
        // 14 the current ones.
        Month &m = out[band % 12];
        if (band < 12) {
            m.previousCount = q.value(1).toLongLong();
            m.previous = Currency::fromVariant(q.value(2));
        } else {
            m.count = q.value(1).toLongLong();
            m.amount = Currency::fromVariant(q.value(2));
        }
    }
    return out;
}

QString RevenueSummary::openSql(const QDate &day, QVariantMap &params)
{
    // A receivable ages from its due date, a payment from its date in the book.
    const QString date = QStringLiteral("CASE WHEN Rodzaj = 'N' THEN Ddataplatnosci ELSE Ddatadow END");
    return QStringLiteral("SELECT Rodzaj, %1 AS band, COUNT(*), %2 FROM ddkn WHERE Zatwierdzony = 'K' "
                          "AND COALESCE(Storno, '') = '' AND COALESCE(Rozliczony, '') <> 'R' AND Kwota > 0 "
                          "AND Rodzaj IN ('N', 'Z') GROUP BY Rodzaj, 2")
        .arg(common::ageBandSql(date, day, params), common::exactSum(QStringLiteral("Kwota")));
}

QList<RevenueSummary::AgeBand> RevenueSummary::openByAge(const QDate &day)
{
    QVariantMap params;
    const QString sql = openSql(day, params);
    QSqlQuery q = db_.run(sql, params);
    // One zeroed entry per age band, so empty bands still show.
    QList<AgeBand> out(common::kAgeBands);
    while (q.next()) {
        const int band = q.value(1).toInt();
        if (band < 0 || band >= common::kAgeBands)
            continue;
        // Rows whose Rodzaj equals mark::Receivable fill the receivable figures. Every other row
        // fills the payment figures; the query returns only N and Z.
        if (q.value(0).toString() == QLatin1String(mark::Receivable)) {
            out[band].receivables = q.value(2).toLongLong();
            out[band].receivablesAmount = Currency::fromVariant(q.value(3));
        } else {
            out[band].payments = q.value(2).toLongLong();
            out[band].paymentsAmount = Currency::fromVariant(q.value(3));
        }
    }
    return out;
}

QList<RevenueSummary::Code> RevenueSummary::codes(By by)
{
    QList<Code> out;
    // By::All has no codes to choose from, and no query is run.
    if (by == By::All)
        return out;
    QSqlQuery q = db_.run(by == By::Paragraph ? QStringLiteral("SELECT Numer, Paragraf FROM depar ORDER BY Numer")
                                              : QStringLiteral("SELECT Numer, Konto FROM dekonto ORDER BY Numer"));
    while (q.next())
        out << Code{q.value(0).toLongLong(), q.value(1).toString()};
    return out;
}

int RevenueSummary::bookYear()
{
    // Takes the first dparam row by _id. An empty table gives 0.
    QSqlQuery q = db_.run(QStringLiteral("SELECT Rok FROM dparam ORDER BY _id LIMIT 1"));
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace bookkeeping
