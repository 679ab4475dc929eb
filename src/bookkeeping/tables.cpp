#include "bookkeeping/tables.h"

#include "common/tables.h"

using namespace store;

namespace bookkeeping {

namespace {

// Columns of an accounting document, shared by the current year, the closed
// years and the unused "ddkn_i" (which numbers its records itself and has no
// delivery date).
QList<FieldDef> documentColumns(const QString &idColumn, bool withDeliveryDate)
{
    QList<FieldDef> f = {
        longInt(idColumn), longInt("Id_FKRN"), longInt("Kdzial"), longInt("Ksuma"),
        longInt("Kwn"), longInt("Kma"), longInt("Ktyp"), longInt("Kparagraf"),
        longInt("Kmiejscowosc"), longInt("Koddzial"), longInt("Kplacowka"),
        longInt("Kkontrahent"),
        alpha("Dsymbol", 3), longInt("Dnumer"), alpha("Diden", 15), longInt("Drok"),
        date("Ddatadok"), date("Ddataplatnosci"), date("Ddatadow"), alpha("Dtresc", 250),
        amount("Dkwotawn"), amount("Dkwotama"),
        longInt("OpcjeI1"), alpha("OpcjeS1", 1), alpha("Rodzaj", 1), alpha("Zatwierdzony", 1),
        alpha("Storno", 1), amount("Kwota"), alpha("OpcjeS2", 1), alpha("Rozliczony", 1),
        amount("Kwotawn"), amount("Kwotama"),
    };
    if (withDeliveryDate)
        f << date("Ddatadoreczenia");
    return f;
}

// The sort orders of the document grid, on the current and on closed years.
QList<IndexDef> documentSortIndexes()
{
    return {
        index("Dsymbol_numer_rok01", {"Dsymbol", "Dnumer", "Drok"}),
        index("Diden01", {"Diden"}),
        index("Ddatadow01", {"Ddatadow"}),
        index("Ddatadok01", {"Ddatadok"}),
        index("Ddataplatnosci01", {"Ddataplatnosci"}),
        index("Dnumer01", {"Dnumer"}),
        index("Ktyp01", {"Ktyp"}),
        index("Kparagraf01", {"Kparagraf"}),
        index("Kmiejscowosc01", {"Kmiejscowosc"}),
        index("Koddzia01", {"Koddzial"}), // sic: the name has always lacked the "l"
        index("Kplacowka01", {"Kplacowka"}),
        index("Kkontrahent01", {"Kkontrahent"}),
        index("rodzaj01", {"Rodzaj"}),
        index("Kwn01", {"Kwn"}),
        index("Kma01", {"Kma"}),
    };
}

// What the summary of the payments per month reads, whole in the index. A
// column a view filters on by equality (approval and reversal, in the
// settlement's view) must not lead this index or the next: with no
// statistics SQLite would take the index for the view's filter and sort every
// row of the view at each step instead of walking its order's index.
IndexDef paymentsIndex()
{
    return index("Wplaty01", {"Ddatadow", "Rodzaj", "Zatwierdzony", "Storno", "Dsymbol", "Kparagraf", "Kwn", "Kma",
                              "Dkwotama"});
}

// Accounting documents of the current year.
TableDef ddkn()
{
    TableDef t{"ddkn", documentColumns("Id_ddkn", true), documentSortIndexes()};
    t.indexes << paymentsIndex();
    // What the summary of the open documents reads, whole in the index; led
    // by the kind, which no view filters on (and which has its own index).
    t.indexes << index("Otwarte01", {"Rodzaj", "Zatwierdzony", "Ddataplatnosci", "Ddatadow", "Storno", "Rozliczony",
                                     "Kwota"});
    return t;
}

// Documents of closed years, moved here by the year close.
TableDef ddknzo()
{
    TableDef t{"ddknzo", documentColumns("Id_ddkn", true), {index("Drok01", {"Drok"})}};
    t.indexes << documentSortIndexes();
    t.indexes << paymentsIndex();
    return t;
}

// Booking templates applied to a new document.
TableDef ddkn_w()
{
    return TableDef{"ddkn_w", {
        longInt("Numer"), longInt("Kdzial"), longInt("Kwn"), longInt("Kma"), longInt("Ktyp"),
        longInt("Kparagraf"), longInt("Kmiejscowosc"), longInt("Koddzial"),
        longInt("Kplacowka"), longInt("Kkontrahent"),
        alpha("Dsymbol", 3), alpha("Dtresc", 250), amount("Dkwotawn"), amount("Dkwotama"),
    }, {}};
}

// Parameters of the bookkeeping program: one record.
TableDef dparam()
{
    return TableDef{"dparam", {
        autoInc("Id_dparam"), longInt("Id_ddkn"),
        alpha("opcje1", 1), alpha("opcje2", 1), alpha("opcje3", 1), alpha("opcje4", 1),
        longInt("Kod1"), longInt("Kod2"), longInt("Kod3"), longInt("Kod4"),
        longInt("Rok"),
        alpha("Nazwa1", 100), alpha("Nazwa2", 100), alpha("Adres1", 100), alpha("Adres2", 100),
        alpha("NIP", 13), longInt("Id_ddks"), longInt("Nr_ddks"),
        alpha("Potw_salda", 4000), // free-length text; the width only has to hold a letter
        alpha("CheckAuth", 1),
        // The payment documents a bank statement makes: symbol and codes.
        alpha("W_symbol", 3), longInt("W_Kwn"), longInt("W_Kma"), longInt("W_Ktyp"), longInt("W_Kparagraf"),
        longInt("W_Kmiejscowosc"), longInt("W_Koddzial"), longInt("W_Kplacowka"),
    }, {}};
}

// A dictionary mapping a number to a name.
TableDef dictionary(const QString &table, const QString &nameColumn)
{
    return TableDef{table, {longInt("Numer"), alpha(nameColumn, 50)}, {}};
}

} // namespace

void declareTables(Catalog &catalog)
{
    catalog.add(ddkn());
    catalog.add(ddknzo());
    // Never read or written; kept because existing databases carry it.
    catalog.add(TableDef{"ddkn_i", documentColumns("Id_ddkn_i", false), {}});
    catalog.add(ddkn_w());
    catalog.add(dparam());
    // Dictionaries of the analytic codes and symbols of a document.
    catalog.add(dictionary("detyp", "Typ"));
    // A paragraph carries its budget classification for the revenue report;
    // entries from before it have none until the clerk fills them.
    TableDef depar = dictionary("depar", "Paragraf");
    depar.fields << alpha("Kl_dzial", 3) << alpha("Kl_rozdzial", 5) << alpha("Kl_paragraf", 4);
    catalog.add(depar);
    // The revenue plan per year and budget classification.
    catalog.add(TableDef{"dplan",
                         {longInt("Rok"), alpha("Kl_dzial", 3), alpha("Kl_rozdzial", 5), alpha("Kl_paragraf", 4),
                          amount("Plan")},
                         {index("Rok01", {"Rok", "Kl_dzial", "Kl_rozdzial", "Kl_paragraf"})}});
    catalog.add(dictionary("demiejsc", "Miejscowosc"));
    catalog.add(dictionary("dedzial", "Dzial"));
    catalog.add(dictionary("deplac", "Placowka"));
    TableDef dekonto = dictionary("dekonto", "Konto");
    dekonto.fields << alpha("Bilansowe", 1);
    catalog.add(dekonto);
    catalog.add(TableDef{"desymbol", {alpha("Symbol", 3), alpha("Opis", 50), longInt("Numer"),
                                      longInt("Paragraf")}, {}});
    catalog.add(common::versionTable("dver"));
}

} // namespace bookkeeping
