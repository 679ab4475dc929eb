#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace text {

// Formats a number by a display mask ("###,###,##0.00", "###,###,##0 zł .00 gr",
// "0.00", ...) in the given locale. An empty mask gives the general format.
QString formatNumber(double value, const QString &mask, const QLocale &locale = QLocale());

} // namespace text
