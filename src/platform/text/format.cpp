#include "format.h"

namespace text {

QString formatNumber(double value, const QString &mask, const QLocale &locale)
{
    (void)mask;
    return locale.toString(value, 'g', 15);
}

} // namespace text
