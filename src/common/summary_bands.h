#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace common {

// Pieces of the summaries' SQL that both programs share. Each band is a CASE
// over one date column with the bounds bound as parameters, so that one
// statement groups a whole table on either engine.

// The age of an entry past its due date, counted from the summary's day:
// 0 not yet due (due that day or later, or no due date), 1 for 1-30 days,
// 2 for 31-90, 3 for 91-180, 4 for 181-365, 5 for over 365.
inline constexpr int kAgeBands = 6;
QStringList ageBandLabels();
QStringList ageBandShortLabels(); // for a chart's axis
// The band of `dateExpression`; the bounds go into `params` under `prefix`.
QString ageBandSql(const QString &dateExpression, const QDate &day, QVariantMap &params,
                   const QString &prefix = QStringLiteral("ab"));

// The month of `dateExpression` counted from `firstMonth` (0 .. months - 1),
// and the condition that keeps the dates inside those months.
QString monthBandSql(const QString &dateExpression, const QDate &firstMonth, int months, QVariantMap &params,
                     const QString &prefix = QStringLiteral("mb"));
QString monthRangeSql(const QString &dateExpression, const QDate &firstMonth, int months, QVariantMap &params,
                      const QString &prefix = QStringLiteral("mr"));

// An amount worked out in SQL, rounded to grosze before it is read
// (text::Currency::fromVariant): on SQLite a sum of doubles carries dust
// (805,92 - 155,55 - 650,37 is 1.1e-13, not 0).
QString exactAmount(const QString &expression);
// The sum of an amount column, rounded the same way.
QString exactSum(const QString &expression);

// "12.2026": a month as the summaries label it.
QString monthLabel(const QDate &month);

} // namespace common
