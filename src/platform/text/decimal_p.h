#pragma once

#include <string>

// Internal: a non-negative decimal as the digits a double prints with, so that
// rounding works on 1.005 as written and not on its binary neighbour 1.00499...
namespace text::detail {

struct Decimal
{
    std::string digits; // significant digits, no leading or trailing zeros; empty for zero
    int pointPos = 0;   // value = 0.<digits> * 10^pointPos

    bool isZero() const { return digits.empty(); }
    // Digit at position i counted from the first digit after "0." (may be out of range).
    char digitAt(int i) const
    {
        return i >= 0 && i < int(digits.size()) ? digits[std::size_t(i)] : '0';
    }
};

// |value| to 15 significant digits. value must be finite.
Decimal toDecimal(double value);

// Rounded half away from zero to the given number of decimals.
Decimal roundedTo(Decimal d, int decimals);

} // namespace text::detail
