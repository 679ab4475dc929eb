#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace text {

// Adds days by walking the calendar forward month by month: the day runs up to
// the month's end, then the next month starts at day 1 (counting one day).
// Only forward: for days <= 0, and for a null or invalid date, the date comes
// back unchanged.
QDate addDays(const QDate &date, int days);

// The name the screens and numbering code use for the same walk.
inline QDate AddDays(const QDate &date, int days)
{
    return addDays(date, days);
}

// The locale's short date format ("d.MM.yyyy" for Polish); empty for a null date.
QString formatDate(const QDate &date, const QLocale &locale = QLocale());

} // namespace text
