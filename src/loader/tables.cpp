#include "tables.h"

using namespace store;

namespace loader {

namespace {

// Options of the loader: one record, edited in its window.
TableDef viopt()
{
    TableDef t{"viopt", {
        longInt("ID_viopt"), alpha("Fnaleznosci", 1), alpha("Fkontrahenci", 1),
        alpha("WN1", 50), longInt("WN1_poz"), alpha("WN2", 50), longInt("WN2_poz"),
        alpha("WN3", 50), alpha("WN4", 50), longInt("WN3_poz"), longInt("WN4_poz"),
    }, {}};
    for (int i = 1; i <= 4; ++i)
        t.fields << alpha(QStringLiteral("MA%1").arg(i), 50);
    for (int i = 1; i <= 4; ++i)
        t.fields << longInt(QStringLiteral("MA%1_poz").arg(i));
    t.fields << alpha("PL", 1);
    for (int i = 1; i <= 3; ++i)
        t.fields << alpha(QStringLiteral("Opt%1").arg(i), 1);
    for (int i = 1; i <= 3; ++i)
        t.fields << longInt(QStringLiteral("Kod%1").arg(i));
    return t;
}

} // namespace

void declareTables(Catalog &catalog)
{
    catalog.add(viopt());
    // Emptied on every load of receivables; nothing fills it.
    catalog.add(TableDef{"sfkzk", {longInt("Id_FKZK"), alpha("SYMDOW", 2), longInt("NUMDOW"),
                                   longInt("POZDOW"), date("DATDOK")}, {}});
}

} // namespace loader
