#include "decisions/tables.h"

#include "common/tables.h"

using namespace store;

namespace decisions {

namespace {

// The contractor's data copied into a decision and on into its receivables.
QList<FieldDef> contractorCopy()
{
    return {
        longInt("Id_ek"), longInt("Ek_Numer"), alpha("Ek_Symbol", 15), alpha("Ek_Nazwa", 65),
        alpha("Ek_Nazwa2", 65), alpha("Ek_Adres", 40), alpha("Ek_Miasto_kod", 10),
        alpha("Ek_Miasto", 25),
    };
}

// Both registers sort by number, dates and contractor; the primary order is
// the store's own.
QList<IndexDef> registerIndexes()
{
    return {index("Numer01", {"Numer"}), index("DataWystawienia01", {"DataWystawienia"}),
            index("DataPlatnosci01", {"DataPlatnosci"}), index("Id_ek01", {"Id_ek"})};
}

// Decisions obliging a contractor to pay.
TableDef red()
{
    TableDef t{"red", {longInt("Id_red")}, registerIndexes()};
    t.indexes << index("Id_red00", {"Id_red"}); // the primary order
    t.fields << contractorCopy();
    t.fields << alpha("Typ", 1) << alpha("Droga", 40) << amount("Kwota")
             << date("DataWystawienia") << date("DataOdbioru") << date("DataPlatnosci")
             << alpha("Bezterminowa", 1) << date("DataWaznosci") << longInt("NumerPlatnosci")
             << amount("KwotaCykliczna") << amount("Przedplata") << alpha("Zatwierdzone", 1)
             << alpha("Anulowane", 1) << alpha("Uwagi", 254) << alpha("Numer", 30);
    return t;
}

// Receivables made from the decisions.
TableDef ren()
{
    TableDef t{"ren", {longInt("Id_ren"), longInt("Id_red")}, registerIndexes()};
    // The primary order, and the receivables of one decision.
    t.indexes << index("Id_ren00", {"Id_ren"}) << index("Id_red00", {"Id_red"});
    t.fields << contractorCopy();
    t.fields << alpha("Typ", 1) << alpha("Droga", 40) << amount("Kwota")
             << date("DataWystawienia") << date("DataPlatnosci") << date("DataZaplaty")
             << alpha("Rozliczone", 1) << alpha("WyslaneUpomnienia", 1) << alpha("Anulowane", 1)
             << alpha("Uwagi", 254) << alpha("Numer", 30);
    return t;
}

// Parameters of the decisions program: one record.
TableDef rparam()
{
    return TableDef{"rparam", {
        longInt("Id_rparam"), longInt("Id_red"), longInt("Id_ren"), date("DataCykliczna"),
        alpha("FNazwa1", 50), alpha("FNazwa2", 50), alpha("FAdres1", 50), alpha("FAdres2", 50),
        alpha("FNip", 13),
    }, {}};
}

} // namespace

void declareTables(Catalog &catalog)
{
    catalog.add(red());
    catalog.add(ren());
    catalog.add(rparam());
    catalog.add(common::versionTable("rver"));
}

} // namespace decisions
