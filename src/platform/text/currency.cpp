#include "currency.h"

#include "decimal_p.h"

#include <QString>
#include <QVariant>

#include <cmath>
#include <limits>

namespace text {

Currency Currency::fromDouble(double value)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    if (std::isnan(value))
        return {};
    // Below a million the written digits (15 of them) differ from the double
    // by far less than 1e-3 of a unit, so away from a half unit the product
    // rounds as they do, without printing them.
    if (std::fabs(value) < 1e6) {
        const double scaled = value * double(UnitsPerZloty);
        const double whole = std::round(scaled);
        if (std::fabs(std::fabs(scaled - whole) - 0.5) > 1e-3)
            return fromUnits(qint64(whole));
    }

    const detail::Decimal d = detail::roundedTo(detail::toDecimal(value), 4);
    const int places = d.pointPos + 4; // digits of the whole amount in units
    qint64 units = 0;
    if (places > 18) {
        units = max; // also covers infinity
    } else {
        for (int i = 0; i < places; ++i)
            units = units * 10 + (d.digitAt(i) - '0');
    }
    return fromUnits(value < 0 ? -units : units);
}

namespace {

constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Whole złoty digits a stored amount may have (NUMERIC(15,2)).
constexpr int kMaxWholeDigits = 13;

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

Currency Currency::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return {};
        if (auto c = parse(s, 4))
            return *c;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? fromDouble(d) : Currency();
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return fromUnits(value.toLongLong() * UnitsPerZloty);
    default:
        return fromDouble(value.toDouble());
    }
}

std::optional<Currency> Currency::parse(const QString &typed, int decimals)
{
    const QString s = typed.trimmed();
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QChar(0x2212))) {
        negative = true;
        ++i;
    }
    // Whole part: digits, optionally grouped by three with spaces.
    qint64 whole = 0;
    int wholeDigits = 0;  // significant and leading zeros alike
    int groupDigits = 0;  // digits since the last space
    bool grouped = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (++wholeDigits > kMaxWholeDigits + 3)
                return std::nullopt;
            whole = whole * 10 + (c.unicode() - '0');
            ++groupDigits;
        } else if (isSpace(c)) {
            // A separator follows one to three digits first, then three each.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    if (wholeDigits == 0 || groupDigits == 0 || (grouped && groupDigits != 3))
        return std::nullopt;
    if (whole >= pow10(kMaxWholeDigits))
        return std::nullopt;
    qint64 fraction = 0;
    if (i < n) {
        const QChar sep = s[i];
        if (sep != QLatin1Char(',') && sep != QLatin1Char('.'))
            return std::nullopt;
        // A dot after grouped digits would be read as a thousands separator by some.
        if (sep == QLatin1Char('.') && grouped)
            return std::nullopt;
        ++i;
        int places = 0;
        for (; i < n; ++i) {
            const QChar c = s[i];
            if (!(c.isDigit() && c.unicode() < 128))
                return std::nullopt;
            if (++places > decimals)
                return std::nullopt;
            fraction = fraction * 10 + (c.unicode() - '0');
        }
        if (places == 0)
            return std::nullopt;
        fraction *= pow10(4 - places);
    }
    const qint64 units = whole * UnitsPerZloty + fraction;
    return fromUnits(negative ? -units : units);
}

Currency Currency::rounded(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const qint64 step = pow10(4 - decimals);
    if (step == 1)
        return *this;
    // Without adding half a step first, so that a saturated value keeps its sign.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const qint64 magnitude = m_units < 0 ? (m_units == std::numeric_limits<qint64>::min() ? max : -m_units) : m_units;
    qint64 whole = magnitude / step;
    if ((magnitude % step) * 2 >= step && whole < max / step)
        ++whole;
    const qint64 r = whole * step;
    return fromUnits(m_units < 0 ? -r : r);
}

Currency Currency::times(double factor, int decimals) const
{
    // Through the decimal the product prints as, so 0,5 of 0,01 is 0,01.
    return fromDouble(double(m_units) * factor / double(UnitsPerZloty)).rounded(decimals);
}

QString Currency::toPlainString(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const Currency r = rounded(decimals);
    const quint64 magnitude = r.m_units < 0 ? 0 - quint64(r.m_units) : quint64(r.m_units);
    QString s = QString::number(magnitude / UnitsPerZloty);
    if (decimals > 0) {
        const qint64 frac = magnitude % UnitsPerZloty / pow10(4 - decimals);
        s += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    return r.m_units < 0 ? QLatin1Char('-') + s : s;
}

} // namespace text
