#pragma once

#include <QtGlobal>

#include <compare>
#include <optional>

class QString;
class QVariant;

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

    // A value as the store or a query gives it: decimal text (a server's
    // NUMERIC) read digit by digit, a number through fromDouble, NULL as zero.
    static Currency fromVariant(const QVariant &value);

    // An amount as a clerk types it: digits with at most `decimals` decimals,
    // a comma or a lone dot before them, spaces (also the no-break ones) as
    // thousands separators, an optional minus. Nothing else; no exponents,
    // no "nan". Empty when the text is not such an amount or is too large for
    // a stored amount.
    static std::optional<Currency> parse(const QString &typed, int decimals = 2);

    // Half away from zero to the given number of decimals (0..4).
    Currency rounded(int decimals = 2) const;
    // A share of the amount (a rate, a fraction), rounded to `decimals`.
    Currency times(double factor, int decimals = 2) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isPositive() const { return m_units > 0; }
    constexpr bool isNegative() const { return m_units < 0; }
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

    // Plain decimal text with a dot and exactly `decimals` decimals, as SQL
    // and files take it ("-1234.50").
    QString toPlainString(int decimals = 2) const;

private:
    constexpr explicit Currency(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};

// 12.34_zl for amounts written in code and tests.
namespace literals {
inline Currency operator""_zl(long double value) { return Currency::fromDouble(double(value)); }
inline constexpr Currency operator""_zl(unsigned long long value)
{
    return Currency::fromUnits(qint64(value) * Currency::UnitsPerZloty);
}
} // namespace literals

} // namespace text
