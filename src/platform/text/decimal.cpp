/*
 * Turns a double's magnitude into its 15 printed significant digits and rounds that digit string
 * half away from zero, carrying through nines; both results drop trailing zeros.
 */
#include "decimal_p.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace text::detail {

namespace {

void trimTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.pointPos = 0;
}

} // namespace

Decimal toDecimal(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0.0)
        return d;

    // Scientific with 14 decimals is "d.ddddddddddddddde[+-]x": 15 significant digits.
    // to_chars does not depend on the C locale, unlike printf.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const auto e = s.find('e');
    d.digits.reserve(15);
    for (std::size_t i = 0; i < e; ++i) {
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    }
    // The exponent after 'e', plus one, gives pointPos, since digits count after "0.": 1.5e+02
    // gives pointPos 3.
    d.pointPos = std::atoi(s.c_str() + e + 1) + 1;
    trimTrailingZeros(d);
    return d;
}

Decimal roundedTo(Decimal d, int decimals)
{
    const int keep = d.pointPos + decimals;
    if (d.isZero() || keep >= int(d.digits.size()))
        return d;
    // When keep is negative, even the first digit lies past the rounding position, so the value is
    // under half a step and rounds to zero.
    if (keep < 0)
        return {};

    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            // Every kept digit was a nine: 0.999 to two decimals becomes digits "1" with pointPos
            // raised to 1.
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    trimTrailingZeros(d);
    return d;
}

} // namespace text::detail
