#include "dunning/tables.h"

using namespace store;

namespace dunning {

namespace {

// Reminder headers, with the contractor's data as they stood at creation.
TableDef upn()
{
    TableDef t{"upn", {
        longInt("Id_upn"), longInt("Numer"), alpha("Numer_info", 10), date("Data"),
        amount("Kwota"), amount("Koszty"), number("Odsetki"), amount("Razem"),
        longInt("K_numer"), alpha("K_nazwa", 65), alpha("K_miasto_kod", 10),
        alpha("K_miasto_poczta", 25), alpha("K_miasto", 25), alpha("K_adres", 40),
        alpha("K_nr_domu", 5), alpha("K_nr_lokalu", 5), alpha("K_kraj", 10),
        alpha("K_wojewodztwo", 25),
        alpha("K_powiat", 20), alpha("K_gmina", 20), // no width given: the store default of 20
        alpha("K_rodzaj", 1), alpha("K_regon", 18), alpha("K_przedsiebiorstwo", 60),
        alpha("K_telefon", 15), alpha("K_konto", 40), alpha("K_bank", 40), alpha("K_NIP", 13),
        alpha("Opis", 50), logical("Wyslane"),
        alpha("Opcje", 1), alpha("Opcje2", 1), alpha("Opcje3", 1), alpha("Add_S1", 50),
        date("Data_dor"), logical("MaTytul"), alpha("MaTytul_S", 1), logical("Doreczone"),
        logical("Anulowane"), alpha("Anulowane_S", 1), longInt("Kod1"), alpha("Rozliczone_S", 1),
        amount("Rozliczone_kwota"), longInt("Rozliczone_dekret"),
        date("Runda"), // the day of the dunning round that made it, to print the round again
    }, {}};
    t.indexes = {index("numer1", {"Numer"}), index("data1", {"Data"}),
                 index("k_nazwa1", {"K_nazwa"}), index("k_miasto1", {"K_miasto"}),
                 index("k_nip1", {"K_NIP"})};
    return t;
}

// Reminder positions: one unsettled receivable each.
TableDef upp()
{
    TableDef t{"upp", {
        longInt("Id_upp"), longInt("Id_upn"), longInt("Numer_up"), date("Data_fakt"),
        amount("Kwota"), date("Odsetki_od"), logical("Tytul"), alpha("Tytul_S", 1),
        logical("Tytul_druk"), alpha("Tytul_druk_S", 1), alpha("Opis", 50), alpha("Opcje", 2),
        longInt("Lp"), alpha("Opcje2", 1), longInt("Kod1"), longInt("Tytul_num"),
        alpha("Tytul_num_S", 15), amount("Kwota_od"), alpha("Faktura", 30),
    }, {}};
    // The master-detail link from "upn" needs an index on Id_upn; its name is ours.
    t.indexes = {index("id_upn1", {"Id_upn"}), index("faktura1", {"Faktura"})};
    return t;
}

// One receivable row of a title (rows 1-4 start at 31, 41, 51, 61). "tytn"
// names its columns with a leading "R", "tytn_r" without.
QList<FieldDef> receivableRow(const QString &prefix, int first)
{
    auto name = [&](int pos, const char *suffix) -> QString {
        return prefix + QString::number(first + pos) + QLatin1String(suffix);
    };
    return {
        alpha(name(0, "_rodzaj"), 40), date(name(1, "_okres")), alpha(name(1, "_okresS"), 40),
        amount(name(2, "_kwota")), number(name(3, "_stopa")), amount(name(4, "_kwota_od")),
        date(name(5, "_odsetki_od")), number(name(6, "_kwota_odsetek")),
        date(name(7, "_przerwa_od")), date(name(7, "_przerwa_do")),
        date(name(8, "_przerwa_od")), date(name(8, "_przerwa_do")),
        date(name(9, "_przerwa_od")), date(name(9, "_przerwa_do")),
    };
}

constexpr int kRowStarts[] = {31, 41, 51, 61};

// A debtor's tax number: ten digits, or a foreign one with its country code
// and the spaces or dashes the title editor allows.
constexpr int kTaxNumberWidth = 20;

// Enforcement titles, laid out after the positions of the official form.
TableDef tytn()
{
    TableDef t{"tytn", {
        longInt("Id_tytn"), longInt("Id_upn"), longInt("Id_upp"), longInt("Num_up"),
        alpha("01_nip", 13), longInt("05_numer"), alpha("05_numerS", 15), date("06_data"),
        alpha("07_organ", 90), longInt("08_liczba_stron"), alpha("09_rodzaj", 1),
        alpha("10_nazwa", 60), alpha("11_nazwa_skrocona", 60), date("12_data_urodzenia"),
        alpha("13_nip", kTaxNumberWidth), alpha("14_regon", 18), alpha("15_telefon", 15),
        alpha("16_przedsiebiorstwo", 60), alpha("17_zobowiazany", 1), alpha("18_podmiot", 60),
        alpha("19_kraj", 10), alpha("20_wojewodztwo", 25), alpha("21_powiat", 20),
        alpha("22_gmina", 20), alpha("23_ulica", 30), alpha("24_dom", 5), alpha("25_lokal", 5),
        alpha("26_miejscowosc", 25), alpha("27_kod", 6), alpha("28_poczta", 20),
        alpha("30_podstawa", 1), date("30_zdnia"), date("30_deklaracja"),
        alpha("31_rodzaj", 40), date("32_okres"), alpha("32_okresS", 15), amount("33_kwota"),
        amount("34_kwota_od"), alpha("35_odsetki", 1), date("36_odsetki_od"), number("37_stopa"),
        number("38_kwota_odsetek"),
        date("39_przerwa_od"), date("39_przerwa_do"), date("40_przerwa_od"),
        date("40_przerwa_do"), date("41_przerwa_od"), date("41_przerwa_do"),
        alpha("42_inna_podstawa", 60), alpha("43_bank", 40), alpha("44_numer", 40),
        alpha("46_zabezpieczona", 1), alpha("46_forma", 40), alpha("47_pierwszenstwo", 100),
        amount("48_koszty"), date("49_doreczono"), alpha("50_nie_doreczono", 45),
        alpha("51_przekazanie", 1), date("53_data"), alpha("54_bank_zob", 40),
        alpha("55_numer_zob", 40), alpha("56_kraj", 10), alpha("57_wojewodztwo", 25),
        alpha("58_powiat", 20), alpha("59_gmina", 20), alpha("60_ulica", 30), alpha("61_dom", 5),
        alpha("62_lokal", 5), alpha("63_miejscowosc", 25), alpha("64_kod", 6),
        alpha("65_poczta", 20), alpha("Opis", 100),
        longInt("A05_numer"), alpha("A05_numerS", 15), alpha("A10_nazwa", 60),
        alpha("A13_nip", kTaxNumberWidth), alpha("A31_rodzaj", 40), date("A32_okres"), amount("A33_kwota"),
        logical("Wyslane"), logical("Doreczone"), logical("Anulowane"), alpha("Anulowane_S", 1),
        alpha("Opcje1", 1), alpha("Opcje2", 1), longInt("US"), alpha("Typ", 1),
        alpha("31_rodzaj_n", 20),
        longInt("Id_upp1"), longInt("Id_upp2"), longInt("Id_upp3"), longInt("Id_upp4"),
    }, {}};
    for (int first : kRowStarts)
        t.fields << receivableRow(QStringLiteral("R"), first);
    for (int first : kRowStarts)
        t.fields << alpha(QStringLiteral("R%1_rodzaj_n").arg(first), 20);
    t.fields << amount("Rozliczone_kwota") << longInt("Rozliczone_dekret")
             << alpha("Rozliczone_S", 1) << alpha("30_numer", 25) << alpha("29_akt", 240);
    t.indexes = {index("5_numer1", {"05_numer"}), index("6_data1", {"06_data"}),
                 index("13_nip1", {"13_nip"}), index("32_okres1", {"32_okres"}),
                 index("33_kwota1", {"33_kwota"}), index("id_upp1", {"Id_upp"}),
                 index("id_upn1", {"Id_upn"})};
    return t;
}

// Section N of a title: the debtor's spouse or partners, fifteen persons of
// twelve columns each, starting at form position 431.
TableDef tytn_n()
{
    TableDef t{"tytn_n", {longInt("Id_tytn_n"), longInt("Id_tytn")}, {}};
    for (int person = 1; person <= 15; ++person) {
        const int p = 431 + 12 * (person - 1);
        auto name = [p](int offset, const char *suffix) -> QString {
            return QLatin1Char('S') + QString::number(p + offset) + QLatin1String(suffix);
        };
        // Person 12's name column has always been narrower than the others.
        const int nameWidth = person == 12 ? 25 : 50;
        t.fields << alpha(name(0, "_NIP"), kTaxNumberWidth) << alpha(name(1, "_nazwisko"), nameWidth)
                 << alpha(name(2, "_kraj"), 10) << alpha(name(3, "_wojewodztwo"), 25)
                 << alpha(name(4, "_powiat"), 20) << alpha(name(5, "_gmina"), 15)
                 << alpha(name(6, "_ulica"), 30) << alpha(name(7, "_dom"), 5)
                 << alpha(name(8, "_lokal"), 5) << alpha(name(9, "_miejscowosc"), 25)
                 << alpha(name(10, "_kod"), 6) << alpha(name(11, "_poczta"), 20);
    }
    t.fields << alpha("Opcje1", 1) << alpha("Opcje2", 1);
    t.indexes = {index("Id_tytn01", {"Id_tytn"})};
    return t;
}

// Four-row detail of a title; kept in the database, used by no operation.
// Widths follow the like-named columns of "tytn".
TableDef tytn_r()
{
    TableDef t{"tytn_r", {longInt("Id_tytn_r"), longInt("Id_tytn")}, {}};
    for (int k = 1; k <= 4; ++k)
        t.fields << longInt(QStringLiteral("Id_upn_%1").arg(k));
    for (int k = 1; k <= 4; ++k)
        t.fields << longInt(QStringLiteral("Id_upp_%1").arg(k));
    for (int first : kRowStarts)
        t.fields << receivableRow(QString(), first);
    for (int first : kRowStarts)
        t.fields << alpha(QStringLiteral("A%1_rodzaj").arg(first), 40)
                 << date(QStringLiteral("A%1_okres").arg(first + 1))
                 << amount(QStringLiteral("A%1_kwota").arg(first + 2));
    for (int first : kRowStarts)
        t.fields << alpha(QStringLiteral("%1_rodzaj_n").arg(first), 20);
    t.fields << alpha("Opcje1", 1) << alpha("Opcje2", 1);
    t.indexes = {index("Id_tytn01", {"Id_tytn"})};
    return t;
}

// One receivable of a title per record; kept in the database, used by no operation.
TableDef tytn_k()
{
    TableDef t{"tytn_k", {
        longInt("Id_tytn_k"), longInt("Id_tytn"), longInt("Id_upn"), longInt("Id_upp"),
        alpha("Typ", 1), // width as "Typ" of "tytn"
        longInt("Num_up"), alpha("Rodzaj", 40), date("Okres"), alpha("OkresS", 15),
        amount("Kwota"), amount("Kwota_od"), number("Stopa"), number("Kwota_odsetek"),
        alpha("Opcje1", 1), alpha("Opcje2", 1),
    }, {}};
    t.indexes = {index("Id_tytn01", {"Id_tytn"})};
    return t;
}

// Title template: the creditor's standing data copied into every new title.
TableDef tytw()
{
    return TableDef{"tytw", {
        longInt("Id_tytw"), alpha("01_nip", 13), alpha("05_numerS", 15), alpha("07_organ", 90),
        alpha("30_podstawa", 1), date("30_zdnia"), date("30_deklaracja"), alpha("31_rodzaj", 30),
        alpha("35_odsetki", 1), number("37_stopa"), alpha("37_stopa_op", 1),
        alpha("42_inna_podstawa", 60), alpha("43_bank", 40), alpha("44_numer", 40),
        alpha("46_zabezpieczona", 1), alpha("46_forma", 40),
        alpha("47_pierszenstwo", 100), // sic: the stored name lacks the "w"
        alpha("50_nie_doreczono", 45), alpha("51_przekazanie", 1),
        alpha("Opcje1", 1), alpha("Opcje2", 1), alpha("Opcje3", 1),
        longInt("Kod1"), longInt("Kod2"), longInt("Kod3"),
        alpha("30_numer", 5), alpha("29_akt", 240),
    }, {}};
}

// The criteria of the dunning round, shared by all desks: one record.
TableDef upkryt()
{
    return TableDef{"upkryt", {
        longInt("Id_upkryt"), longInt("Dni_po_terminie"), amount("Kwota_min"), longInt("Dni_upomnienia"),
        logical("Koszt_raz"), // the cost once per debtor and round, however many reminders it gets
    }, {}};
}

// Contractors the dunning round leaves out, by "Numer" of "ek".
TableDef upkrytk()
{
    TableDef t{"upkrytk", {longInt("Numer")}, {}};
    t.indexes = {index("numer1", {"Numer"})};
    return t;
}

} // namespace

void declareTables(Catalog &catalog)
{
    catalog.add(upn());
    catalog.add(upp());
    catalog.add(tytn());
    catalog.add(tytn_n());
    catalog.add(tytn_r());
    catalog.add(tytn_k());
    catalog.add(tytw());
    catalog.add(upkryt());
    catalog.add(upkrytk());
}

} // namespace dunning
