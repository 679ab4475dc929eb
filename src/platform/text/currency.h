#pragma once

#include <QtGlobal>

#include <compare>

namespace text {

// An amount in ten-thousandths of a złoty. Sums kept as Currency do not drift
// the way adding many doubles does.
class Currency
{
public:
    static constexpr qint64 UnitsPerZloty = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromUnits(qint64 units) { return Currency(units); }
    // Rounded half away from zero to four decimals of the value as written
    // (15 significant digits). NaN gives zero; values out of range saturate.
    static Currency fromDouble(double value);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(UnitsPerZloty); }

    constexpr Currency &operator+=(Currency other) { m_units += other.m_units; return *this; }
    constexpr Currency &operator-=(Currency other) { m_units -= other.m_units; return *this; }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator-(Currency a) { return Currency(-a.m_units); }
    friend constexpr Currency operator*(Currency a, qint64 n) { return Currency(a.m_units * n); }
    friend constexpr Currency operator*(qint64 n, Currency a) { return Currency(a.m_units * n); }

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    constexpr explicit Currency(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};

} // namespace text
