// What a clerk types into an amount or a date field.
#include "fuzz_target.h"

#include "platform/text/currency.h"
#include "platform/widgets/dbcontrols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto amount = text::Currency::parse(typed)) {
        // What was read shows again as the same amount.
        if (text::Currency::parse(amount->toPlainString(2)) != amount)
            __builtin_trap();
    }
    (void)text::Currency::parse(typed, 4);
    (void)widgets::parseDate(typed);
    return 0;
}
