#pragma once

#include <QLocale>
#include <QString>

namespace text {

// Formats a number by a display mask in the given locale.
//
//   '0'  digit, always shown          '#'  digit, shown when significant
//   ','  before the decimal point: group thousands with the locale's separator
//   '.'  the locale's decimal separator; the '0'/'#' after it set the decimals
//   'x' or "x"  quoted literal text; any other character is literal as well
//   ';'  separates sections: positive;negative;zero
//
// "###,###,##0 zł .00 gr" of 1234.5 gives "1 234 zł ,50 gr" (with the Polish
// non-breaking group separator). Rounding is half away from zero on the value's
// 15-digit decimal form, so 1.005 with "0.00" gives "1,01". A negative value
// gets a leading '-' unless a negative section supplies its own text, and no
// '-' when it rounds to zero.
//
// An empty mask gives the general format: up to 15 significant digits, no
// group separators, no trailing zeros ("1246,16", 0.1 + 0.2 gives "0,3");
// an exponent ("1,5E20", "1E-7") beyond 15 whole digits or below 0.00001.
QString formatNumber(double value, const QString &mask, const QLocale &locale = QLocale());

} // namespace text
