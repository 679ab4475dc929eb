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

// A sum of an amount column as the store keeps amounts: rounded to grosze
// in SQL before it is read (text::Currency::fromVariant).
QString exactSum(const QString &expression);

// "12.2026": a month as the summaries label it.
QString monthLabel(const QDate &month);

} // namespace common
