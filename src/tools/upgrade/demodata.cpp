/*
 * Fills a database with the data of a sample office, working through the module rules where there
 * are some. addDemoData adds the contractors first, drawing their Id_EK and Numer from the param
 * counters. It passes their Numer values, indexed like kContractors, to every later part:
 * unsettled entries, interest rates, tax offices, voivodeships, the office details in param, then
 * reminders with titles, road-lane decisions and a budget-revenue book. Apart from the
 * contractors, each part checks its own tables and does nothing where they already hold rows. The
 * interest rates are added before the titles, which read them from so.
 */
#include "tools/upgrade/demodata.h"

#include "tools/upgrade/records.h"

#include "dunning/titles/titles.h"
#include "dunning/reminders/reminders.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/handover.h"
#include "decisions/receivables/payments.h"
#include "bookkeeping/documents/documents.h"
#include "platform/store/table.h"

#include <QDate>
#include <QSqlQuery>

using namespace store;

namespace tools {

namespace {

// One row of ek. Every field is converted from UTF-8, and kind is copied to Rodzaj unchanged.
struct Contractor {
    const char *symbol;
    const char *name;
    const char *name2;
    const char *nip;
    const char *kind; // "Rodzaj"
    const char *postCode;
    const char *town;
    const char *street;
    const char *house;
    const char *flat;
    const char *voivodeship;
    const char *district;
    const char *commune;
    const char *phone;
};

// The position of a contractor in this array is the index that Entry, kReminders, the decisions
// and the documents use.
const Contractor kContractors[] = {
    {"ZURAW", "Przedsiębiorstwo Usługowe „Żuraw” Sp. z o.o.", "", "728-261-04-17", "2", "90-006", "Łódź",
     "ul. Piotrkowska", "112", "", "łódzkie", "Łódź", "Łódź", "42 630 15 20"},
    {"WISNIEWSKA", "Małgorzata Wiśniewska", "", "679-102-33-48", "4", "30-552", "Kraków",
     "ul. Wielicka", "28", "14", "małopolskie", "Kraków", "Kraków", "601 234 567"},
    {"KOWALCZYK", "Jan Kowalczyk", "Usługi Remontowo-Budowlane", "583-118-72-09", "3", "80-831", "Gdańsk",
     "ul. Długa", "47", "", "pomorskie", "Gdańsk", "Gdańsk", "58 301 44 12"},
    {"SLONECZNE", "Spółdzielnia Mieszkaniowa „Słoneczne Wzgórze”", "", "779-014-25-63", "2", "60-101", "Poznań",
     "ul. Głogowska", "215", "", "wielkopolskie", "Poznań", "Poznań", "61 865 20 00"},
    {"LECKI", "Gospodarstwo Rolne Zdzisław Łęcki", "", "775-160-88-21", "3", "99-100", "Topola Królewska",
     "Topola Królewska", "17", "", "łódzkie", "łęczycki", "Łęczyca", "502 118 940"},
    {"CWIKLINSKI", "Józef Ćwikliński", "", "732-185-46-90", "4", "95-100", "Zgierz",
     "ul. Łęczycka", "9", "3", "łódzkie", "zgierski", "Zgierz", "694 020 311"},
    {"ZOLKIEWSKA", "Anna Żółkiewska-Nowak", "", "898-207-61-35", "4", "50-043", "Wrocław",
     "ul. Świdnicka", "35", "2", "dolnośląskie", "Wrocław", "Wrocław", "71 344 09 87"},
    {"ZLOTYKLOS", "Piekarnia „Złoty Kłos” s.c.", "Edyta i Paweł Źróbek", "644-330-17-52", "1", "41-200", "Sosnowiec",
     "ul. Małachowskiego", "6", "", "śląskie", "Sosnowiec", "Sosnowiec", "32 266 51 08"},
};

// An unsettled entry: a receivable (78) or a payment (90) of a contractor above.
struct Entry {
    // This must be below 8, the number of entries in kContractors.
    int contractor; // index into kContractors
    short side;     // "NALZAP"
    const char *symbol;
    const char *ident;
    const char *text;
    // The month and day of the issue in the demo year. The due date is the issue date plus
    // termDays, so 0 makes an entry due on the day it is issued.
    int month;
    int day;
    int termDays;
    double amount;
    int debitAccount;
    int creditAccount;
};

constexpr short N = 78; // receivable
constexpr short Z = 90; // payment

// Only contractors 0 to 5 appear here. In addDemoData this gives them Opcje "U", while contractors
// 6 and 7 get an empty value.
const Entry kEntries[] = {
    {0, N, "FV", "FV/2026/001", "Najem lokalu", 1, 5, 14, 2460.00, 222, 750},
    {0, N, "FV", "FV/2026/014", "Najem lokalu", 2, 4, 14, 2460.00, 222, 750},
    {0, N, "FV", "FV/2026/027", "Najem lokalu", 3, 4, 14, 2460.00, 222, 750},
    {0, N, "FV", "FV/2026/041", "Media - lokal", 3, 31, 14, 387.45, 222, 750},
    {0, Z, "WB", "FV/2026/001", "Wpłata", 2, 12, 0, 1000.00, 130, 222},
    {1, N, "DE", "DEC/2026/0117", "Podatek od nieruch.", 2, 16, 29, 412.00, 221, 720},
    {1, N, "DE", "DEC/2026/0118", "Podatek od nieruch.", 2, 16, 105, 412.00, 221, 720},
    {1, N, "FV", "FV/2026/052", "Opłata za wodę", 4, 30, 14, 96.38, 222, 720},
    {2, N, "FV", "FV/2026/009", "Dzierżawa gruntu", 1, 20, 21, 1830.00, 222, 750},
    {2, N, "FV", "FV/2026/033", "Zajęcie pasa drogow.", 3, 12, 14, 644.80, 222, 720},
    {2, N, "NK", "NK/2026/004", "Kara umowna", 4, 8, 7, 1500.00, 222, 760},
    {2, Z, "WB", "NK/2026/004", "Wpłata", 5, 6, 0, 500.00, 130, 222},
    {3, N, "FV", "FV/2026/003", "Opłata śmieciowa", 1, 10, 14, 7385.60, 222, 720},
    {3, N, "FV", "FV/2026/021", "Opłata śmieciowa", 2, 10, 14, 7385.60, 222, 720},
    {3, N, "FV", "FV/2026/036", "Opłata śmieciowa", 3, 10, 14, 7412.20, 222, 720},
    {3, N, "FV", "FV/2026/048", "Użytkowanie wiecz.", 3, 31, 0, 12640.00, 222, 720},
    {4, N, "DE", "DEC/2026/0342", "Podatek rolny", 2, 20, 23, 1287.00, 221, 720},
    {4, N, "DE", "DEC/2026/0343", "Podatek rolny", 2, 20, 84, 1287.00, 221, 720},
    {4, N, "DE", "DEC/2026/0344", "Podatek leśny", 2, 20, 84, 164.00, 221, 720},
    {4, N, "FV", "FV/2026/058", "Opłata za wodę", 5, 29, 14, 212.57, 222, 720},
    {5, N, "FV", "FV/2026/017", "Najem garażu", 2, 2, 14, 246.00, 222, 750},
    {5, N, "FV", "FV/2026/030", "Najem garażu", 3, 2, 14, 246.00, 222, 750},
    {5, N, "FV", "FV/2026/044", "Najem garażu", 4, 1, 14, 246.00, 222, 750},
    {5, N, "FV", "FV/2026/061", "Najem garażu", 6, 1, 14, 246.00, 222, 750},
    {5, N, "OP", "OP/2026/012", "Opłata targowa", 6, 13, 7, 85.00, 222, 720},
};

// Interest on tax arrears: twice the NBP lombard rate plus 2 points, at least 8 %.
const struct { int y, m, d; double rate; } kRates[] = {
    {2016, 1, 1, 8.0},   {2022, 2, 9, 8.5},   {2022, 3, 9, 10.0},  {2022, 4, 7, 12.0},
    {2022, 5, 6, 13.5},  {2022, 6, 9, 15.0},  {2022, 7, 8, 16.0},  {2022, 9, 8, 16.5},
    {2023, 9, 7, 15.0},  {2023, 10, 5, 14.5}, {2025, 5, 8, 13.5},  {2025, 7, 3, 13.0},
    {2025, 9, 4, 12.5},  {2025, 10, 9, 12.0}, {2025, 11, 6, 11.5},
};

const struct { const char *name; const char *address; } kTaxOffices[] = {
    {"Urząd Skarbowy w Łęczycy", "ul. Zachodnia 13, 99-100 Łęczyca"},
    {"Urząd Skarbowy w Zgierzu", "ul. Mielczarskiego 3, 95-100 Zgierz"},
    {"Urząd Skarbowy w Kutnie", "ul. Kościuszki 22, 99-300 Kutno"},
    {"II Urząd Skarbowy Łódź-Bałuty", "ul. Smugowa 10/12, 91-433 Łódź"},
};

// The voivodeships with the letters of their vehicle registration marks.
const struct { const char *name; const char *code; } kVoivodeships[] = {
    {"dolnośląskie", "D"},       {"kujawsko-pomorskie", "C"}, {"lubelskie", "L"},
    {"lubuskie", "F"},           {"łódzkie", "E"},            {"małopolskie", "K"},
    {"mazowieckie", "W"},        {"opolskie", "O"},           {"podkarpackie", "R"},
    {"podlaskie", "B"},          {"pomorskie", "G"},          {"śląskie", "S"},
    {"świętokrzyskie", "T"},     {"warmińsko-mazurskie", "N"}, {"wielkopolskie", "P"},
    {"zachodniopomorskie", "Z"},
};

// Converts the UTF-8 literals of this file. Literals that are ASCII only use fromLatin1 instead.
QString u(const char *s) { return QString::fromUtf8(s); }

// Reminders of three contractors, by the documents of their receivables.
const struct { int contractor; const char *documents[3]; } kReminders[] = {
    {0, {"FV/2026/001", "FV/2026/014", "FV/2026/027"}},
    {2, {"FV/2026/009", "FV/2026/033", nullptr}},
    {4, {"DEC/2026/0342", nullptr, nullptr}},
};

// A few reminders, and two titles made from them: a TYT-2 of the first
// reminder's positions and a TYT-1 of the last one's.
QStringList addRemindersAndTitles(Database &db, const QList<qint64> &contractors, int year)
{
    QStringList lines;
    // If either table already has rows, this whole part is skipped, titles included.
    if (countRows(db, QStringLiteral("upn")) > 0 || countRows(db, QStringLiteral("tytn")) > 0)
        return lines;
    Table ek(db, QStringLiteral("ek"));
    ek.open();
    dunning::Reminders reminders(db);
    QList<qint64> made;
    for (const auto &r : kReminders) {
        QList<dunning::EntryForReminder> entries;
        for (const char *document : r.documents) {
            for (const Entry &e : kEntries) {
                // Only receivables match. The payment that carries the ident FV/2026/001 for
                // contractor 0 is therefore left off that contractor's reminder.
                if (document && e.side == N && QLatin1String(e.ident) == QLatin1String(document)) {
                    const QDate issued(year, e.month, e.day);
                    entries << dunning::EntryForReminder{issued, u(e.ident), text::Currency::fromDouble(e.amount),
                                                                    issued.addDays(e.termDays)};
                }
            }
        }
        // A contractor that cannot be found, or that has no matching receivable, gets no reminder
        // and leaves made shorter.
        if (!ek.locate(QStringLiteral("Numer"), contractors[r.contractor]) || entries.isEmpty())
            continue;
        // Each reminder gets the same issue date and amount. The ids returned by createFromEntries
        // are collected in kReminders order.
        made << reminders.createFromEntries(ek, entries, QDate(year, 6, 15), text::Currency::fromUnits(160000), QStringLiteral("Należności zaległe"));
    }
    lines << QStringLiteral("Dodano przykładowe upomnienia: %1.").arg(made.size());
    // Titles need all three reminders. When they exist, made.first() and made.last() belong to
    // contractors 0 and 4.
    if (made.size() < 3)
        return lines;

    // The title settings record is written once, and only into an empty tytw.
    if (countRows(db, QStringLiteral("tytw")) == 0) {
        Table tytw(db, QStringLiteral("tytw"));
        tytw.open();
        tytw.append();
        const QVariantMap values = {
            {QStringLiteral("Id_tytw"), 1},
            {QStringLiteral("01_nip"), QStringLiteral("775-000-12-34")},
            {QStringLiteral("05_numerS"), QStringLiteral("FN.3123.")},
            {QStringLiteral("07_organ"), QStringLiteral("Naczelnik Urzędu Skarbowego w Łęczycy")},
            {QStringLiteral("30_podstawa"), QStringLiteral("1")},
            {QStringLiteral("31_rodzaj"), QStringLiteral("Należność wg dok. ")},
            {QStringLiteral("35_odsetki"), QStringLiteral("2")},
            {QStringLiteral("37_stopa_op"), QStringLiteral("T")},
            {QStringLiteral("43_bank"), QStringLiteral("Bank Spółdzielczy w Przykładowie")},
            {QStringLiteral("44_numer"), QStringLiteral("12 3456 0007 0000 0000 1234 5678")},
            {QStringLiteral("46_zabezpieczona"), QStringLiteral("1")},
            {QStringLiteral("51_przekazanie"), QStringLiteral("1")},
            {QStringLiteral("29_akt"), QStringLiteral("Ustawa z dnia 29 sierpnia 1997 r. - Ordynacja podatkowa")},
        };
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            tytw.setValue(it.key(), it.value());
        tytw.post();
    }
    Table so(db, QStringLiteral("so"));
    so.setIndexName(QStringLiteral("od_daty01"));
    so.open();
    // The rates are read from so in od_daty01 order. addDemoData fills so before it calls this
    // function.
    const common::Rates rates = common::Rates::fromTable(so);
    dunning::Titles titles(db, rates);
    Table upn(db, QStringLiteral("upn"));
    Table upp(db, QStringLiteral("upp"));
    upn.open();
    // Positions are found by scanning all of upp in Id_upn, Lp order and keeping the rows of the
    // current reminder.
    upp.setOrderFields({QStringLiteral("Id_upn"), QStringLiteral("Lp")});
    upp.open();
    int titleCount = 0;
    for (qint64 idUpn : {made.first(), made.last()}) {
        if (!upn.locate(QStringLiteral("Id_upn"), idUpn))
            continue;
        QList<dunning::PositionForTitle> positions;
        for (upp.first(); !upp.eof(); upp.next())
            if (upp.integer(QStringLiteral("Id_upn")) == idUpn)
                positions << dunning::PositionForTitle{upp.integer(QStringLiteral("Id_upp")), upp.text(QStringLiteral("Faktura")),
                                                       upp.date(QStringLiteral("Data_fakt")), upp.number(QStringLiteral("Kwota")),
                                                       upp.date(QStringLiteral("Odsetki_od"))};
        // Both titles share one date. titleCount counts only reminders that were found again in
        // upn.
        titles.createFromReminder(upn, positions, QDate(year, 9, 1));
        ++titleCount;
    }
    lines << QStringLiteral("Dodano przykładowe tytuły wykonawcze: %1.").arg(titleCount);
    return lines;
}

} // namespace

// A handful of decisions of the road-lane fees: one-time and cyclic, approved
// and not, paid, overdue and one handed over to the reminders.
QStringList addDecisions(Database &db, const QList<qint64> &contractors, int year)
{
    QStringList lines;
    // Decisions go only into an empty red.
    if (countRows(db, QStringLiteral("red")) > 0)
        return lines;
    // Payment and hand-over act on the Id_ren that approve returns, so pay and handOver take
    // effect only where approve is true. With all contractors found, 4 of the 5 decisions are
    // approved.
    const struct {
        int contractor; // index into the demo contractors
        const char *number;
        const char *typ;
        const char *road;
        double amount, cyclic;
        int month, day;
        bool approve, pay, handOver;
    } kDecisions[] = {
        {0, "GD.7011.1.%1", "-", "DP 2104E Przykładowo - Łęka", 1240.00, 0, 2, 2, true, true, false},
        {1, "GD.7011.2.%1", "-", "DP 2110E ul. Polna", 386.40, 0, 2, 16, true, false, true},
        {2, "GD.7011.3.%1", "C", "DP 2104E km 3+200 - reklama", 960.00, 480.00, 1, 12, true, true, false},
        {3, "GD.7011.4.%1", "C", "DP 2117E zjazd", 150.00, 150.00, 3, 2, true, false, false},
        {4, "GD.7011.5.%1", "-", "DP 2110E przyłącze wodociągowe", 212.80, 0, 11, 20, false, false, false},
    };
    decisions::Decisions rules(db);
    Table ek(db, QStringLiteral("ek"));
    ek.open();
    Table red(db, QStringLiteral("red"));
    red.open();
    int approved = 0;
    for (const auto &d : kDecisions) {
        // A decision is skipped when its contractor index is out of range or its Numer is not
        // found in ek.
        if (d.contractor >= contractors.size() || !ek.locate(QStringLiteral("Numer"), contractors[d.contractor]))
            continue;
        const QDate issued(year, d.month, d.day);
        red.append();
        rules.fillNew(red, ek);
        red.setText(QStringLiteral("Numer"), QString::fromLatin1(d.number).arg(year));
        red.setText(QStringLiteral("Typ"), QString::fromLatin1(d.typ));
        red.setText(QStringLiteral("Droga"), u(d.road));
        red.setNumber(QStringLiteral("Kwota"), d.amount);
        red.setNumber(QStringLiteral("KwotaCykliczna"), d.cyclic);
        red.setDate(QStringLiteral("DataWystawienia"), issued);
        // Receipt is set three days after issue, and termAfterReceipt counts the payment term from
        // that receipt date.
        red.setDate(QStringLiteral("DataOdbioru"), issued.addDays(3));
        red.setDate(QStringLiteral("DataPlatnosci"), decisions::Decisions::termAfterReceipt(issued.addDays(3)));
        decisions::Decisions::copyContractor(red, ek);
        red.post();
        if (!d.approve)
            continue;
        // approve takes the Id_red of the record just posted. It returns the receivable id that
        // Payments and Handover use.
        const qint64 idRen = rules.approve(red.integer(QStringLiteral("Id_red")));
        ++approved;
        if (d.pay)
            decisions::Payments(db).settle(idRen, issued.addDays(20));
        if (d.handOver)
            decisions::Handover(db).handOver(idRen, QDate(year, 12, 1));
    }
    // With no WHERE clause, every rparam row gets the issuer's names, address and NIP.
    db.execute(QStringLiteral("UPDATE rparam SET FNazwa1 = :n1, FNazwa2 = :n2, FAdres1 = :a1, FAdres2 = :a2, FNip = :nip"),
               {{QStringLiteral("n1"), QStringLiteral("Starostwo Powiatowe w Przykładowie")},
                {QStringLiteral("n2"), QStringLiteral("Zarząd Dróg Powiatowych")},
                {QStringLiteral("a1"), QStringLiteral("ul. Główna 1")},
                {QStringLiteral("a2"), QStringLiteral("99-199 Przykładowo")},
                {QStringLiteral("nip"), QStringLiteral("775-000-56-78")}});
    lines << QStringLiteral("Dodano przykładowe decyzje: %1 (zatwierdzone: %2).").arg(std::size(kDecisions)).arg(approved);
    return lines;
}

// A small budget-revenue book: dictionaries with their "none" records,
// receivables of several contractors and symbols, payments settling some of
// them, posted, entered and reversed documents.
QStringList addBook(Database &db, const QList<qint64> &contractors, int year)
{
    QStringList lines;
    // Once ddkn has any row, this whole part is skipped, dictionaries included.
    if (countRows(db, QStringLiteral("ddkn")) > 0)
        return lines;
    // Upgrade already keeps the "none" records numbered 0.
    auto fill = [&db](const char *table, const char *nameColumn, const QList<std::pair<int, const char *>> &rows) {
        Table t(db, QString::fromLatin1(table));
        t.open();
        for (const auto &[number, name] : rows) {
            if (t.locate(QStringLiteral("Numer"), number))
                continue;
            t.append();
            t.setInteger(QStringLiteral("Numer"), number);
            t.setText(QString::fromLatin1(nameColumn), u(name));
            t.post();
        }
    };
    fill("dekonto", "Konto", {{0, "Brak konta"}, {101, "Kasa"}, {133, "Rachunek budżetu"},
                              {221, "Należności z tytułu dochodów budżetowych"},
                              {720, "Przychody z tytułu dochodów budżetowych"}});
    fill("detyp", "Typ", {{0, "Brak typu"}, {1, "Podatek"}, {2, "Opłata"}, {3, "Dzierżawa"}});
    fill("depar", "Paragraf", {{0, "Brak paragrafu"}, {370, "Wpływy z opłaty targowej"},
                               {750, "Wpływy z najmu i dzierżawy"}, {690, "Wpływy z różnych opłat"}});
    // The budget classification of the paragraphs and the year's plan, for
    // the report of the plan's execution.
    {
        Table depar(db, QStringLiteral("depar"));
        depar.open();
        for (const auto &[number, section, chapter, paragraph] :
             {std::tuple{370, "756", "75616", "0430"}, std::tuple{750, "700", "70005", "0750"},
              std::tuple{690, "750", "75023", "0690"}}) {
            // The classification is written only into an existing paragraph whose Kl_dzial is
            // still empty.
            if (!depar.locate(QStringLiteral("Numer"), number) || !depar.isEmpty(QStringLiteral("Kl_dzial")))
                continue;
            depar.edit();
            depar.setText(QStringLiteral("Kl_dzial"), QString::fromLatin1(section));
            depar.setText(QStringLiteral("Kl_rozdzial"), QString::fromLatin1(chapter));
            depar.setText(QStringLiteral("Kl_paragraf"), QString::fromLatin1(paragraph));
            depar.post();
        }
        // The plan rows use the same section, chapter and paragraph codes that were written into
        // depar above.
        if (countRows(db, QStringLiteral("dplan")) == 0) {
            Table plan(db, QStringLiteral("dplan"));
            plan.open();
            for (const auto &[section, chapter, paragraph, amount] :
                 {std::tuple{"756", "75616", "0430", 1500.0}, std::tuple{"700", "70005", "0750", 12000.0},
                  std::tuple{"750", "75023", "0690", 800.0}}) {
                plan.append();
                plan.setInteger(QStringLiteral("Rok"), year);
                plan.setText(QStringLiteral("Kl_dzial"), QString::fromLatin1(section));
                plan.setText(QStringLiteral("Kl_rozdzial"), QString::fromLatin1(chapter));
                plan.setText(QStringLiteral("Kl_paragraf"), QString::fromLatin1(paragraph));
                plan.setNumber(QStringLiteral("Plan"), amount);
                plan.post();
            }
        }
    }
    fill("demiejsc", "Miejscowosc", {{0, "Brak miejscowości"}, {1, "Przykładowo"}, {2, "Łęka"}});
    fill("dedzial", "Dzial", {{0, "Brak oddziału"}, {1, "Referat Finansowy"}});
    fill("deplac", "Placowka", {{0, "Brak placówki"}, {1, "Kasa urzędu"}});
    if (countRows(db, QStringLiteral("desymbol")) == 0) {
        Table symbols(db, QStringLiteral("desymbol"));
        symbols.open();
        for (const auto &[symbol, text] : {std::pair{"FV", "Faktura VAT"}, std::pair{"NO", "Nota obciążeniowa"},
                                           std::pair{"WB", "Wyciąg bankowy"}, std::pair{"KP", "Kasa przyjmie"},
                                           std::pair{"BO", "Bilans otwarcia"}}) {
            symbols.append();
            symbols.setText(QStringLiteral("Symbol"), QString::fromLatin1(symbol));
            symbols.setText(QStringLiteral("Opis"), u(text));
            symbols.setInteger(QStringLiteral("Numer"), 1);
            symbols.post();
        }
    }
    Table ek(db, QStringLiteral("ek"));
    ek.open();
    // A contractor numbered 0, "Brak kontrahenta", is added when missing, like the 0 rows of the
    // dictionaries. Its Id_EK is drawn from the same counter the demo contractors use.
    if (!ek.locate(QStringLiteral("Numer"), 0)) {
        ek.append();
        ek.setValue(QStringLiteral("Id_EK"), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_ek")));
        ek.setValue(QStringLiteral("Numer"), 0);
        ek.setValue(QStringLiteral("Nazwa"), QStringLiteral("Brak kontrahenta"));
        ek.post();
    }

    // contractor index, symbol, kind, identifier, amount, month, day, text, then what happens to it
    enum Fate { Entered, Posted, Reversed };
    const struct {
        int contractor;
        const char *symbol;
        const char *kind;
        const char *ident;
        double amount;
        int month, day;
        const char *text;
        Fate fate;
    } kDocuments[] = {
        {0, "FV", "N", "FV/1/%1", 1230.00, 1, 15, "Dzierżawa gruntu za I kwartał", Posted},
        {0, "WB", "Z", "FV/1/%1", 1230.00, 2, 3, "Wpłata za fakturę FV/1", Posted},
        {1, "FV", "N", "FV/2/%1", 640.00, 2, 10, "Opłata targowa - luty", Posted},
        {1, "KP", "Z", "FV/2/%1", 240.00, 3, 1, "Wpłata w kasie - część", Posted},
        {2, "NO", "N", "NO/1/%1", 415.50, 3, 20, "Nota za zajęcie pasa drogowego", Posted},
        {3, "FV", "N", "FV/3/%1", 980.00, 4, 2, "Dzierżawa lokalu użytkowego", Posted},
        {3, "FV", "N", "FV/4/%1", 980.00, 4, 2, "Dzierżawa lokalu - dokument wystawiony omyłkowo", Reversed},
        {4, "FV", "N", "FV/5/%1", 320.00, 11, 28, "Opłata za wypis z rejestru", Entered},
        {2, "WB", "Z", "NO/1/%1", 100.00, 12, 2, "Wpłata na poczet noty NO/1", Entered},
    };
    bookkeeping::Documents rules(db);
    Table ddkn(db, QStringLiteral("ddkn"));
    ddkn.open();
    int added = 0;
    for (const auto &d : kDocuments) {
        if (d.contractor >= contractors.size())
            continue;
        const QDate issued(year, d.month, d.day);
        // Kind "N" is a receivable and any other kind is a payment. This choice sets the due date,
        // both accounts, the type, the paragraph, and which amount column holds the sum.
        const bool receivable = QLatin1String(d.kind) == QLatin1String("N");
        ddkn.append();
        rules.fillNew(ddkn);
        ddkn.setText(QStringLiteral("Dsymbol"), QString::fromLatin1(d.symbol));
        // Dnumer comes from rules.nextNumber for the document's symbol.
        ddkn.setInteger(QStringLiteral("Dnumer"), rules.nextNumber(QString::fromLatin1(d.symbol)));
        ddkn.setText(QStringLiteral("Diden"), QString::fromLatin1(d.ident).arg(year));
        ddkn.setText(QStringLiteral("Rodzaj"), QString::fromLatin1(d.kind));
        ddkn.setDate(QStringLiteral("Ddatadow"), issued);
        ddkn.setDate(QStringLiteral("Ddatadok"), issued);
        ddkn.setDate(QStringLiteral("Ddataplatnosci"), receivable ? issued.addDays(14) : issued);
        ddkn.setText(QStringLiteral("Dtresc"), u(d.text));
        // A receivable is posted to accounts 221 and 720, and a payment to 133 and 221. These
        // accounts, type 3, paragraph 750, place 1 and division 1 were all filled into the
        // dictionaries above.
        ddkn.setInteger(QStringLiteral("Kwn"), receivable ? 221 : 133);
        ddkn.setInteger(QStringLiteral("Kma"), receivable ? 720 : 221);
        ddkn.setInteger(QStringLiteral("Ktyp"), receivable ? 3 : 0);
        ddkn.setInteger(QStringLiteral("Kparagraf"), receivable ? 750 : 0);
        ddkn.setInteger(QStringLiteral("Kmiejscowosc"), 1);
        ddkn.setInteger(QStringLiteral("Koddzial"), 1);
        ddkn.setInteger(QStringLiteral("Kkontrahent"), contractors[d.contractor]);
        ddkn.setNumber(QStringLiteral("Dkwotawn"), receivable ? d.amount : 0.0);
        ddkn.setNumber(QStringLiteral("Dkwotama"), receivable ? 0.0 : d.amount);
        // save returns the text of a refusal. Any refusal throws and ends the whole demo run.
        const QString refused = rules.save(ddkn);
        if (!refused.isEmpty())
            throw Error(QStringLiteral("Przykładowy dowód: ") + refused);
        ++added;
        // Posted and Reversed documents are both posted. A Reversed one is then reversed, so it is
        // posted before it is reversed.
        if (d.fate != Entered)
            rules.post(ddkn);
        if (d.fate == Reversed)
            rules.reverse(ddkn);
    }
    lines << QStringLiteral("Dodano przykładowe dowody księgowe: %1.").arg(added);
    return lines;
}

QStringList addDemoData(Database &db)
{
    QStringList lines;
    // The demo year is fixed, and every date of the demo data is built within it.
    const int year = 2026;

    Table ek(db, QStringLiteral("ek"));
    ek.open();
    QList<qint64> numbers;
    for (const Contractor &c : kContractors) {
        // Id_ek and Kod1 are drawn together for each contractor. drawn[0] becomes Id_EK, and
        // drawn[1] becomes the Numer by which the other tables refer to the contractor.
        const QList<qint64> drawn = db.drawCounters(QStringLiteral("param"), {QStringLiteral("Id_ek"), QStringLiteral("Kod1")});
        const int index = int(numbers.size());
        bool hasEntries = false;
        for (const Entry &e : kEntries)
            hasEntries = hasEntries || e.contractor == index;
        ek.append();
        ek.setValue(QStringLiteral("Id_EK"), drawn[0]);
        ek.setValue(QStringLiteral("Numer"), drawn[1]);
        ek.setValue(QStringLiteral("Symbol"), u(c.symbol));
        ek.setValue(QStringLiteral("Nazwa"), u(c.name));
        ek.setValue(QStringLiteral("Nazwa2"), u(c.name2));
        ek.setValue(QStringLiteral("NIP"), u(c.nip));
        ek.setValue(QStringLiteral("Rodzaj"), u(c.kind));
        ek.setValue(QStringLiteral("Miasto_kod"), u(c.postCode));
        ek.setValue(QStringLiteral("Miasto"), u(c.town));
        ek.setValue(QStringLiteral("Miasto_poczta"), u(c.town));
        ek.setValue(QStringLiteral("Adres"), u(c.street));
        ek.setValue(QStringLiteral("Nr_domu"), u(c.house));
        ek.setValue(QStringLiteral("Nr_lokalu"), u(c.flat));
        ek.setValue(QStringLiteral("Kraj"), QStringLiteral("POLSKA"));
        ek.setValue(QStringLiteral("Wojewodztwo"), u(c.voivodeship));
        ek.setValue(QStringLiteral("Powiat"), u(c.district));
        ek.setValue(QStringLiteral("Gmina"), u(c.commune));
        ek.setValue(QStringLiteral("Telefon"), u(c.phone));
        ek.setValue(QStringLiteral("Kod"), 0);
        ek.setValue(QStringLiteral("Opcje"), hasEntries ? QStringLiteral("U") : QString());
        ek.post();
        // numbers[i] is the Numer of kContractors[i]. Every later part looks contractors up by
        // this index.
        numbers << drawn[1];
    }
    lines << QStringLiteral("Dodano przykładowych kontrahentów: %1.").arg(numbers.size());

    if (countRows(db, QStringLiteral("sfkrn")) == 0) {
        Table sfkrn(db, QStringLiteral("sfkrn"));
        sfkrn.open();
        int documentNumber = 0;
        for (const Entry &e : kEntries) {
            const QDate issued(year, e.month, e.day);
            sfkrn.append();
            sfkrn.setValue(QStringLiteral("Id_FKRN"), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn")));
            sfkrn.setValue(QStringLiteral("SYMDOW"), u(e.symbol));
            // NUMDOW counts from 1 in kEntries order, whatever the symbol.
            sfkrn.setValue(QStringLiteral("NUMDOW"), ++documentNumber);
            sfkrn.setValue(QStringLiteral("DATDOW"), issued);
            sfkrn.setValue(QStringLiteral("DATPLA"), issued.addDays(e.termDays));
            sfkrn.setValue(QStringLiteral("DATDOK"), issued);
            sfkrn.setValue(QStringLiteral("NALZAP"), e.side);
            // A receivable's amount goes to KWOTAW and a payment's to KWOTAM. The other column is
            // 0.
            sfkrn.setValue(QStringLiteral("KWOTAW"), e.side == N ? e.amount : 0.0);
            sfkrn.setValue(QStringLiteral("KWOTAM"), e.side == N ? 0.0 : e.amount);
            sfkrn.setValue(QStringLiteral("TRESC_"), u(e.text));
            sfkrn.setValue(QStringLiteral("KWNDAT_1"), e.debitAccount);
            sfkrn.setValue(QStringLiteral("KMADAT_1"), e.creditAccount);
            // ID_KOP holds the contractor's Numer, not its Id_EK.
            sfkrn.setValue(QStringLiteral("ID_KOP"), numbers[e.contractor]);
            sfkrn.setValue(QStringLiteral("IDENT_"), u(e.ident));
            sfkrn.post();
        }
        lines << QStringLiteral("Dodano przykładowe zapisy nie rozliczone: %1.").arg(std::size(kEntries));
    }

    if (countRows(db, QStringLiteral("so")) == 0) {
        Table so(db, QStringLiteral("so"));
        so.open();
        for (const auto &r : kRates) {
            so.append();
            so.setValue(QStringLiteral("Od_daty"), QDate(r.y, r.m, r.d));
            so.setValue(QStringLiteral("Stawka"), r.rate);
            so.post();
        }
        lines << QStringLiteral("Dodano stawki odsetek: %1.").arg(std::size(kRates));
    }

    if (countRows(db, QStringLiteral("eus")) == 0) {
        Table eus(db, QStringLiteral("eus"));
        eus.open();
        for (const auto &o : kTaxOffices) {
            eus.append();
            eus.setValue(QStringLiteral("Id_eus"), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_eus")));
            eus.setValue(QStringLiteral("Nazwa"), u(o.name));
            eus.setValue(QStringLiteral("Adres"), u(o.address));
            eus.post();
        }
        lines << QStringLiteral("Dodano urzędy skarbowe: %1.").arg(std::size(kTaxOffices));
    }

    if (countRows(db, QStringLiteral("ewoj")) == 0) {
        Table ewoj(db, QStringLiteral("ewoj"));
        ewoj.open();
        for (const auto &v : kVoivodeships) {
            ewoj.append();
            ewoj.setValue(QStringLiteral("Id_ewoj"), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_ewoj")));
            ewoj.setValue(QStringLiteral("Nazwa"), u(v.name));
            ewoj.setValue(QStringLiteral("Kod"), u(v.code));
            ewoj.post();
        }
        lines << QStringLiteral("Dodano województwa: %1.").arg(std::size(kVoivodeships));
    }

    Table param(db, QStringLiteral("param"));
    param.open();
    // Office data is written only when the param record exists and f_nazwa1 is still empty, so
    // details the office has entered are kept.
    if (param.first() && param.text(QStringLiteral("f_nazwa1")).isEmpty()) {
        const QVariantMap body = {
            {QStringLiteral("f_nazwa1"), QStringLiteral("Urząd Gminy Przykładowo")},
            {QStringLiteral("f_nazwa2"), QStringLiteral("Referat Finansowy")},
            {QStringLiteral("f_miasto"), QStringLiteral("99-199 Przykładowo")},
            {QStringLiteral("f_ulica"), QStringLiteral("ul. Główna 1")},
            {QStringLiteral("f_nip"), QStringLiteral("775-000-12-34")},
            {QStringLiteral("f_telefon"), QStringLiteral("24 721 00 00")},
            {QStringLiteral("f_bank"), QStringLiteral("Bank Spółdzielczy w Przykładowie")},
            {QStringLiteral("f_konto"), QStringLiteral("12 3456 0007 0000 0000 1234 5678")},
            {QStringLiteral("f_nazwisko"), QStringLiteral("Elżbieta Wróblewska - Skarbnik Gminy")},
            {QStringLiteral("F_nazwisko2"), QStringLiteral("Tomasz Jędrzejczak - Wójt Gminy")},
            {QStringLiteral("F_email"), QStringLiteral("sekretariat@przykladowo.example")},
            {QStringLiteral("F_www"), QStringLiteral("https://przykladowo.example")},
            {QStringLiteral("F_regon"), QStringLiteral("000000000")},
            {QStringLiteral("Up_przedrostek"), QStringLiteral("FN.3122.")},
            {QStringLiteral("koszt"), 16.00},
            {QStringLiteral("opcje2"), QStringLiteral("1")}, // interest runs on the whole principal
            {QStringLiteral("u_platnosc_info"),
             QStringLiteral("Wpłaty należy dokonać na rachunek Urzędu Gminy Przykładowo "
                            "nr 12 3456 0007 0000 0000 1234 5678 lub w kasie urzędu.")},
            {QStringLiteral("t_nazwa"), QStringLiteral("Gmina Przykładowo")},
            {QStringLiteral("t_nazwa_skr"), QStringLiteral("UG Przykładowo")},
            {QStringLiteral("t_regon"), QStringLiteral("000000000")},
            {QStringLiteral("t_kraj"), QStringLiteral("POLSKA")},
            {QStringLiteral("t_woj"), QStringLiteral("łódzkie")},
            {QStringLiteral("t_powiat"), QStringLiteral("łęczycki")},
            {QStringLiteral("t_gmina"), QStringLiteral("Przykładowo")},
            {QStringLiteral("t_ulica"), QStringLiteral("ul. Główna")},
            {QStringLiteral("t_dom"), QStringLiteral("1")},
            {QStringLiteral("t_miasto"), QStringLiteral("Przykładowo")},
            {QStringLiteral("t_kod"), QStringLiteral("99-199")},
            {QStringLiteral("t_poczta"), QStringLiteral("Przykładowo")},
            {QStringLiteral("t_telefon"), QStringLiteral("24 721 00 00")},
        };
        param.edit();
        for (auto it = body.cbegin(); it != body.cend(); ++it)
            param.setValue(it.key(), it.value());
        param.post();
        lines << QStringLiteral("Wpisano przykładowe dane urzędu.");
    }
    // These parts run last, because they need the contractors, and the titles also read the
    // interest rates in so.
    lines << addRemindersAndTitles(db, numbers, year);
    lines << addDecisions(db, numbers, year);
    lines << addBook(db, numbers, year);
    return lines;
}

} // namespace tools
