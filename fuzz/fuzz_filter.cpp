// Filter expressions of the views ("Zatwierdzony = 'K' AND Kwota > 0").
#include "fuzz_target.h"

#include "platform/store/database.h"
#include "platform/store/filterexpr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const store::TableLayout table(store::TableDef{
        QStringLiteral("fuzz"),
        {store::longInt("Id"), store::alpha("Nazwa", 10), store::money("Kwota"), store::date("Data"),
         store::logical("anulowane"), store::alpha("Zatwierdzony", 1), store::alpha("Storno", 1),
         store::shortInt("Lp"), store::number("Stopa")},
        {}});
    const QString expression = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const store::FilterSql sql = store::translateFilter(expression, table);
        // Every literal goes in as a parameter, never as text of the statement.
        if (sql.sql.contains(QLatin1Char('\'')) || sql.sql.contains(QLatin1Char(';')))
            __builtin_trap();
    } catch (const store::Error &) {
    }
    return 0;
}
