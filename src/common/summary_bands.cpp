/*
 * Builds pieces of the summaries' SQL: CASE expressions that put a date column into age or month
 * bands, a half-open month range condition, rounding wrappers for amounts, and a month label.
 * Every bound is inserted into the caller's params map under a prefixed name, so that map must be
 * bound to the statement using the returned text, and different prefixes let several bands share
 * one map.
 */
#include "common/summary_bands.h"

namespace common {

QStringList ageBandLabels()
{
    return {QStringLiteral("Nie wymagalne"), QStringLiteral("1–30 dni"), QStringLiteral("31–90 dni"),
            QStringLiteral("91–180 dni"), QStringLiteral("181–365 dni"), QStringLiteral("Ponad 365 dni")};
}

QStringList ageBandShortLabels()
{
    return {QStringLiteral("w terminie"), QStringLiteral("1–30"), QStringLiteral("31–90"), QStringLiteral("91–180"),
            QStringLiteral("181–365"), QStringLiteral("ponad 365")};
}

// The WHENs run from the youngest band to the oldest and CASE takes the first that holds, so each
// needs only a lower bound. With day D, a due date 30 days back fails >= D but meets >= D-30,
// giving band 1; one 31 days back gives band 2; anything before D-365 falls to 5.
QString ageBandSql(const QString &dateExpression, const QDate &day, QVariantMap &params, const QString &prefix)
{
    // The earliest due date of each band: the day itself for "not yet due"
    // (due today is not overdue yet), then 30, 90, 180 and 365 days back.
    static constexpr int kDaysBack[] = {0, 30, 90, 180, 365};
    QString sql = QStringLiteral("CASE WHEN %1 IS NULL THEN 0").arg(dateExpression);
    for (int band = 0; band < kAgeBands - 1; ++band) {
        const QString name = prefix + QString::number(band);
        params.insert(name, day.addDays(-kDaysBack[band]));
        sql += QStringLiteral(" WHEN %1 >= :%2 THEN %3").arg(dateExpression, name).arg(band);
    }
    return sql + QStringLiteral(" ELSE %1 END").arg(kAgeBands - 1);
}

// Tests from the last month down to month 1 against each month's first day, so a date gets the
// latest month it has reached; anything earlier, before firstMonth too, is 0, so the range
// condition must go with it. E.g. March with 3 months: from May 1 is 2, from April 1 is 1, else 0.
QString monthBandSql(const QString &dateExpression, const QDate &firstMonth, int months, QVariantMap &params,
                     const QString &prefix)
{
    const QDate first(firstMonth.year(), firstMonth.month(), 1);
    QString sql = QStringLiteral("CASE");
    for (int m = months - 1; m >= 1; --m) {
        const QString name = prefix + QString::number(m);
        params.insert(name, first.addMonths(m));
        sql += QStringLiteral(" WHEN %1 >= :%2 THEN %3").arg(dateExpression, name).arg(m);
    }
    return sql + QStringLiteral(" ELSE 0 END");
}

QString monthRangeSql(const QString &dateExpression, const QDate &firstMonth, int months, QVariantMap &params,
                      const QString &prefix)
{
    // Only the month of firstMonth counts: the range runs from its first day up to, not including,
    // the first day after the last month, whatever its length.
    const QDate first(firstMonth.year(), firstMonth.month(), 1);
    params.insert(prefix + QStringLiteral("from"), first);
    params.insert(prefix + QStringLiteral("to"), first.addMonths(months));
    return QStringLiteral("%1 >= :%2from AND %1 < :%2to").arg(dateExpression, prefix);
}

QString exactAmount(const QString &expression)
{
    // Rounds to two decimals in SQL, as NUMERIC, before the value reaches the program.
    return QStringLiteral("ROUND(CAST(%1 AS NUMERIC), 2)").arg(expression);
}

QString exactSum(const QString &expression) { return exactAmount(QStringLiteral("SUM(%1)").arg(expression)); }

QString monthLabel(const QDate &month)
{
    // The month is padded to two digits.
    return QStringLiteral("%1.%2").arg(month.month(), 2, 10, QLatin1Char('0')).arg(month.year());
}

} // namespace common
