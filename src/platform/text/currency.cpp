#include "currency.h"

#include "decimal_p.h"

#include <cmath>
#include <limits>

namespace text {

Currency Currency::fromDouble(double value)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    if (std::isnan(value))
        return {};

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

} // namespace text
