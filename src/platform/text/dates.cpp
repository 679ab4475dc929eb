/*
 * Moves a date forward one month remainder at a time, and turns a valid date into the locale's
 * short form.
 */
#include "dates.h"

namespace text {

QDate addDays(const QDate &date, int days)
{
    if (!date.isValid() || days <= 0)
        return date;

    int year = date.year();
    int month = date.month();
    int day = date.day();
    qint64 left = days;
    while (left > 0) {
        const int toMonthEnd = QDate(year, month, 1).daysInMonth() - day;
        if (left <= toMonthEnd) {
            day += int(left);
            break;
        }
        // Crossing a month end uses up its remaining days plus one for day 1. For example, 30
        // January plus 5 leaves 3 at 1 February, which gives 4 February.
        left -= toMonthEnd + 1;
        day = 1;
        if (++month > 12) {
            month = 1;
            year = year == -1 ? 1 : year + 1; // the calendar has no year 0
        }
    }
    return QDate(year, month, day);
}

QString formatDate(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace text
