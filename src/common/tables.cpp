#include "tables.h"

#include "platform/store/database.h"
#include "platform/store/schema.h"
#include "platform/store/schemasync.h"

#include <memory>

using namespace store;

namespace common {

namespace {

TableDef ek()
{
    TableDef t{"ek", {
        longInt("Id_EK"), longInt("Numer"), alpha("Symbol", 15), alpha("NIP", 13),
        alpha("Nazwa", 65), alpha("Nazwa2", 65), alpha("Miasto", 25), alpha("Adres", 40),
        alpha("Opcje", 1), longInt("Kod"), alpha("Miasto_kod", 10), alpha("Miasto_poczta", 25),
        alpha("Nr_domu", 5), alpha("Nr_lokalu", 5), alpha("Kraj", 10), alpha("Wojewodztwo", 25),
        alpha("Powiat", 20), alpha("Gmina", 20), alpha("Rodzaj", 1), alpha("Regon", 18),
        alpha("Przedsiebiorstwo", 60), alpha("Bank", 40), alpha("Konto", 40),
        alpha("Telefon", 15), alpha("Fax", 15), alpha("Www", 100), alpha("Email", 50),
        longInt("Id_platnika"), alpha("Status", 1), alpha("Glowny", 1), alpha("Grupa", 2),
        alpha("Odbierajacy1", 30), alpha("Odbierajacy2", 30), alpha("Odbierajacy3", 30),
        alpha("Odbierajacy4", 30),
        alpha("Cecha1", 20), alpha("Cecha2", 20), alpha("Cecha3", 20), alpha("Cecha4", 20),
        alpha("Dow_pesel", 12), alpha("Dow_numer", 9), date("Dow_wydany_dnia"),
        alpha("Dow_wydany_przez", 50), alpha("Dow_info", 40), alpha("Cennik", 1),
        amount("Saldo"), alpha("Opcje1", 1), alpha("Opcje2", 1), alpha("Opcje3", 1),
        alpha("Opis", 250),
    }, {}};
    t.indexes = {index("numer1", {"Numer"}), index("nazwa1", {"Nazwa"}),
                 index("miasto1", {"Miasto"}), index("nip1", {"NIP"})};
    return t;
}

TableDef sfkrn()
{
    TableDef t{"sfkrn", {
        longInt("Id_FKRN"), alpha("SYMDOW", 2), longInt("NUMDOW"), date("DATDOW"),
        date("DATPLA"), shortInt("NALZAP"), money("KWOTAW"), money("KWOTAM"),
        alpha("TRESC_", 20), longInt("KWNDAT_1"), longInt("KMADAT_1"), longInt("ID_KOP"),
        date("DATDOK"), alpha("Opcje1", 1), alpha("Opcje2", 1), alpha("IDENT_", 30),
    }, {}};
    t.indexes = {index("SYMDOW1", {"SYMDOW"}), index("NUMDOW1", {"NUMDOW"}),
                 index("IDENT_1", {"IDENT_"}), index("DATDOK1", {"DATDOK"}),
                 index("DATPLA1", {"DATPLA"}), index("ID_KOP1", {"ID_KOP"}),
                 // What the summaries of the receivables read, whole in the
                 // index: by due date and by contractor. The entry kind the
                 // register filters on must not lead them: with no statistics
                 // SQLite would take them for the register's filter and sort
                 // the whole register at every step. (The names are those of
                 // the first version, so that Upgrade rebuilds them in place.)
                 index("NALZAP_DATPLA1", {"DATPLA", "NALZAP", "KWNDAT_1", "KWOTAW"}),
                 index("NALZAP_ID_KOP1", {"ID_KOP", "NALZAP", "KWNDAT_1", "KWOTAW"})};
    return t;
}

TableDef param()
{
    TableDef t{"param", {
        autoInc("id_param"), alpha("f_nazwa1", 50), alpha("f_nazwa2", 50), alpha("f_miasto", 30),
        alpha("f_ulica", 30), alpha("f_nip", 13), alpha("f_telefon", 30), alpha("f_bank", 40),
        alpha("f_konto", 50), alpha("f_nazwisko", 50),
        alpha("opcje1", 1), alpha("opcje2", 1), alpha("opcje3", 1), alpha("opcje4", 1),
        longInt("up_numer"), longInt("tyt_numer"), money("koszt"),
    }, {}};
    for (const char *c : {"t_nazwa", "t_nazwa_skr", "t_regon", "t_kraj", "t_woj", "t_powiat",
                          "t_gmina", "t_ulica", "t_dom", "t_lokal", "t_miasto", "t_kod",
                          "t_poczta", "t_telefon"})
        t.fields << alpha(c, 50);
    for (const char *c : {"Id_ek", "Id_sfkrn", "Id_upn", "Id_upp", "Id_tytn", "Id_tytp",
                          "Id_eus", "Id_ewoj", "Id_add1", "Id_add2", "Id_add3", "Id_add4",
                          "Kod1", "Kod2", "Kod3", "Kod4", "Id_tytn_n", "Id_tytn_r", "Id_tytn_k"})
        t.fields << longInt(c);
    t.fields << alpha("F_nazwisko2", 50) << alpha("F_nazwisko3", 50) << alpha("F_fax", 20)
             << alpha("F_www", 50) << alpha("F_email", 50) << alpha("F_regon", 20)
             << alpha("Up_przedrostek", 15) << alpha("Start_F", 1) << alpha("Start_D", 1)
             << alpha("Start_T", 1) << longInt("Id_user") << alpha("CheckAuth", 1)
             << alpha("u_platnosc_info", 240);
    // The bank's prefix of the contractors' individual accounts (sort code
    // and the office's digits); empty: payments go to the office's account.
    t.fields << alpha("f_konto_prefiks", 22);
    return t;
}

TableDef so()
{
    TableDef t{"so", {autoInc("Id_so"), date("Od_daty"), number("Stawka"), alpha("Opcje", 1)}, {}};
    t.indexes = {index("od_daty01", {"Od_daty"})};
    return t;
}

TableDef user()
{
    TableDef t{"user", {
        longInt("Id_user"), alpha("Login", 20),
        alpha("Password", 20), // kept empty: no password is stored in clear
        alpha("Name", 40), alpha("Info", 100), alpha("SpecialAccount", 1),
    }, {}};
    for (int i = 1; i <= 29; ++i)
        t.fields << alpha(QStringLiteral("Right%1").arg(i, 2, 10, QLatin1Char('0')), 1);
    t.fields << longInt("Opt");
    // Salted hash of the password; it does not fit the 20 characters of "Password".
    t.fields << alpha("Password_hash", 120);
    // Set for an account that came without a password of its own and got the
    // initial one: it must choose its own at the next log-in.
    t.fields << logical("Zmien_haslo");
    // Wrong passwords in a row and when the last was typed (milliseconds since
    // 1970, UTC): the wait after them holds across starts and desks.
    t.fields << longInt("Bledne_hasla") << number("Bledne_haslo_o");
    return t;
}

} // namespace

TableDef versionTable(const QString &name)
{
    return TableDef{name, {alpha("Data_version", 6), alpha("Program", 20), date("Data_zmiany"),
                           alpha("Opis", 100)}, {}};
}

void declareTables(Catalog &catalog)
{
    catalog.add(ek());
    catalog.add(sfkrn());
    catalog.add(param());
    catalog.add(so());
    catalog.add(user());
    catalog.add(versionTable("ver"));
    TableDef eus{"eus", {longInt("Id_eus"), alpha("Nazwa", 30), alpha("Adres", 50), alpha("Opcje", 1)},
                 {index("Id_eus1", {"Id_eus"})}};
    catalog.add(eus);
    catalog.add(TableDef{"ewoj", {longInt("Id_ewoj"), alpha("Nazwa", 20), alpha("Kod", 1)}, {}});
    catalog.add(TableDef{"temp1", {longInt("Id1")}, {}});
    // Bank statements taken in as payments, by the program that took them
    // ("D" dochody, "R" decyzje), and the lines of each already booked: a
    // statement is taken in once.
    catalog.add(TableDef{"wyciag", {
        alpha("Program", 1), alpha("Rachunek", 34), alpha("Numer", 35), date("Data"),
        date("Data_importu"), alpha("Godzina_importu", 5), longInt("Linie"), longInt("Zaksiegowane"),
        logical("Zamkniety"),
    }, {index("rachunek1", {"Program", "Rachunek", "Numer"})}});
    // "Klucz" knows a line again when the bank sends it once more, under
    // another statement number or twice in one file.
    catalog.add(TableDef{"wyciagp", {
        alpha("Program", 1), alpha("Rachunek", 34), alpha("Numer", 35), date("Data"), longInt("Linia"),
        alpha("Klucz", 40),
    }, {index("wyciag1", {"Program", "Rachunek", "Numer"}), index("klucz1", {"Program", "Klucz"})}});
}

store::Database *openUpgradedAlias(const QString &connection)
{
    std::unique_ptr<store::Database> db(store::Database::openAlias(connection));
    const QStringList gaps = store::schemaGaps(*db, store::Catalog::instance().tableNames());
    if (!gaps.isEmpty())
        throw store::Error(QStringLiteral("Baza danych wymaga uaktualnienia programem Upgrade (%1).")
                               .arg(gaps.mid(0, 5).join(QStringLiteral(", "))));
    return db.release();
}

} // namespace common
