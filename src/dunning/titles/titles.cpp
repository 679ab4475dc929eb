/*
 * Creates, edits and removes enforcement title records in the "tytn" table, each with a companion
 * "tytn_n" record. A new title takes defaults from the first "tytw" record, which acts as a
 * template, and flags from the first "param" record. It draws its identifiers and number from
 * counters in "param" and copies debtor data from a reminder header or a contractor record. It
 * then fills one receivable (TYT-1) or up to four rows (TYT-2) with amounts, rate and computed
 * interest. Reminder positions in "upp" are marked as taken when they go on a title and unmarked
 * when it is removed. The copyOn* helpers keep the A-prefixed and R-prefixed mirror columns in
 * step with the fields edited in the form.
 */
#include "titles.h"

#include "platform/store/table.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace dunning {

namespace {

// Field names are plain ASCII, so a Latin-1 conversion is enough.
QString s(const char *text) { return QString::fromLatin1(text); }

} // namespace

// Columns of the one receivable of a TYT-1 title: 31 to 38 hold its values, and 39 to 41 the three
// breaks, such as "39_przerwa_od" and "41_przerwa_do".
ReceivableColumns ReceivableColumns::single()
{
    ReceivableColumns c;
    c.kind = s("31_rodzaj");
    c.period = s("32_okres");
    c.periodText = s("32_okresS");
    c.principal = s("33_kwota");
    c.base = s("34_kwota_od");
    c.from = s("36_odsetki_od");
    c.rate = s("37_stopa");
    c.interest = s("38_kwota_odsetek");
    for (int i = 0; i < 3; ++i) {
        c.breakFrom[i] = QStringLiteral("%1_przerwa_od").arg(39 + i);
        c.breakTo[i] = QStringLiteral("%1_przerwa_do").arg(39 + i);
    }
    return c;
}

// Columns of TYT-2 row `k`, ten numbers apart and prefixed with 'R'. For k = 2, b = 41: kind
// "R41_rodzaj", period "R42_okres", principal "R43_kwota", rate "R44_stopa", base "R45_kwota_od",
// from "R46_odsetki_od", interest "R47_kwota_odsetek", and breaks R48 to R50. Here the rate comes
// before the base, unlike in single(). `k` is not checked; the callers shown pass 1 to 4.
ReceivableColumns ReceivableColumns::row(int k)
{
    const int b = 31 + 10 * (k - 1);
    auto n = [b](int offset, const char *suffix) { return QStringLiteral("R%1%2").arg(b + offset).arg(s(suffix)); };
    ReceivableColumns c;
    c.kind = n(0, "_rodzaj");
    c.period = n(1, "_okres");
    c.periodText = n(1, "_okresS");
    c.principal = n(2, "_kwota");
    c.rate = n(3, "_stopa");
    c.base = n(4, "_kwota_od");
    c.from = n(5, "_odsetki_od");
    c.interest = n(6, "_kwota_odsetek");
    for (int i = 0; i < 3; ++i) {
        c.breakFrom[i] = n(7 + i, "_przerwa_od");
        c.breakTo[i] = n(7 + i, "_przerwa_do");
    }
    return c;
}

double RateOnDate(const common::Rates &rates, const QDate &day) { return rates.rateOn(day); }

// Returns the amount rounded to one decimal place. Example: 1.15 is cut to t = 11.5, so i = 11, f
// = 0.5 and round gives 12. The halfway branch gives 2 * round(5.75) = 12, and 1.2 is returned.
// 1.23 gives t = 12.3, r = 12 and 1.2.
double RoundToTenGrosze(double amount)
{
    // Amounts of whole grosze times ten are not exact in binary (1.15 * 10 is
    // 11.4999...), so the product is first cut to a millionth.
    const double t = std::round(amount * 10.0 * 1e6) / 1e6;
    const double i = std::trunc(t);
    const double f = t - i;
    double r = std::round(t);
    if (std::fabs(t - i) == 0.5)
        r = 2.0 * std::round(t / 2.0); // a half to the even neighbour
    // This raises r when the halfway step left it at the truncated value while the fraction is at
    // least one half. Example: t = 12.5 gives 12 above and 13 here.
    if (f >= 0.5 && r == i)
        r += 1.0;
    return r / 10.0;
}

// Accepts an empty entry, or a Polish NIP of ten digits with or without "PL". It also accepts two
// ASCII letters followed by a body that matches that country's pattern and holds at least one
// digit; an unlisted code takes 2 to 15 letters and digits. Dashes and spaces are removed and
// letters upper-cased first, so "de 123-456-789" is checked as "DE123456789", whose body matches
// DE's nine digits.
bool taxNumberAccepted(const QString &typed)
{
    QString s = typed.trimmed().toUpper();
    s.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (s.isEmpty())
        return true;
    static const QRegularExpression polish(QStringLiteral("^(PL)?\\d{10}$"));
    if (polish.match(s).hasMatch())
        return true;
    // The numbers of the countries a debtor most often comes from; another
    // country's code takes letters and digits.
    static const QHash<QString, QString> forms = {
        {"AT", "U\\d{8}"}, {"BE", "[01]\\d{9}"}, {"BG", "\\d{9,10}"}, {"CY", "\\d{8}[A-Z]"}, {"CZ", "\\d{8,10}"},
        {"DE", "\\d{9}"}, {"DK", "\\d{8}"}, {"EE", "\\d{9}"}, {"EL", "\\d{9}"}, {"GR", "\\d{9}"},
        {"ES", "[A-Z0-9]\\d{7}[A-Z0-9]"}, {"FI", "\\d{8}"}, {"FR", "[A-Z0-9]{2}\\d{9}"}, {"HR", "\\d{11}"},
        {"HU", "\\d{8}"}, {"IE", "\\d{7}[A-Z]{1,2}|\\d[A-Z+*]\\d{5}[A-Z]"}, {"IT", "\\d{11}"}, {"LT", "\\d{9}|\\d{12}"},
        {"LU", "\\d{8}"}, {"LV", "\\d{11}"}, {"MT", "\\d{8}"}, {"NL", "\\d{9}B\\d{2}"}, {"PT", "\\d{9}"},
        {"RO", "\\d{2,10}"}, {"SE", "\\d{12}"}, {"SI", "\\d{8}"}, {"SK", "\\d{10}"}, {"GB", "\\d{9}|\\d{12}"},
        {"XI", "\\d{9}|\\d{12}"}, {"PL", "\\d{10}"}};
    // Fewer than three characters, or a prefix that is not two ASCII letters, is refused. isLetter
    // alone would let letters such as 'Ą' through.
    if (s.size() < 3 || !s.at(0).isLetter() || !s.at(1).isLetter() || s.at(0).unicode() > 'Z' || s.at(1).unicode() > 'Z')
        return false;
    const QString form = forms.value(s.left(2), QStringLiteral("[A-Z0-9]{2,15}"));
    // The pattern is anchored and grouped, so an alternative such as LT's two lengths must match
    // the whole body. The digit test refuses an all-letter body: "XXABCD" has body "ABCD", which
    // fits the default pattern but has no digit.
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(form)).match(s.mid(2)).hasMatch()
           && std::any_of(s.cbegin() + 2, s.cend(), [](QChar c) { return c.isDigit(); });
}

// Swaps the contractor's kind codes pairwise, 1 with 3 and 2 with 4. Any other code, after
// trimming, gives an empty text.
QString debtorKindOnTitle(const QString &contractorKind)
{
    static const QHash<QString, QString> onTitle = {{QStringLiteral("1"), QStringLiteral("3")},
                                                    {QStringLiteral("2"), QStringLiteral("4")},
                                                    {QStringLiteral("3"), QStringLiteral("1")},
                                                    {QStringLiteral("4"), QStringLiteral("2")}};
    return onTitle.value(contractorKind.trimmed());
}

QString organWithOffice(const QString &organ, const QString &name, const QString &address, bool nameOnly)
{
    // Organ and name are joined by a space; unless `nameOnly` is set, ", " and the address follow.
    QString out = organ + QLatin1Char(' ') + name;
    if (!nameOnly)
        out += QStringLiteral(", ") + address;
    return out;
}

// The first record of "tytw", or empty values when there is none.
struct Titles::Template {
    // Field name to value of the template record. A name it lacks gives an invalid QVariant and an
    // empty text.
    QHash<QString, QVariant> v;
    QString text(const char *name) const { return v.value(s(name)).toString(); }
    QVariant value(const char *name) const { return v.value(s(name)); }
    // The template fixes the rate only when its "37_stopa_op" is "O". fillReceivable then takes
    // the rate from the template and computes no interest.
    bool rateGiven() const { return text("37_stopa_op") == QLatin1String("O"); }
};

// Read anew on every call, so each title uses the template as it stands at that moment.
Titles::Template Titles::readTemplate()
{
    Template t;
    store::Table tytw(db_, QStringLiteral("tytw"));
    tytw.open();
    if (tytw.first()) {
        for (int i = 0; i < tytw.layout().fieldCount(); ++i)
            t.v.insert(tytw.layout().field(i).name, tytw.valueAt(i));
    }
    return t;
}

// With no "param" record the Options defaults stand. "opcje1" and "opcje2" are on only when they
// are "1", while "opcje3" is on for any value but "0", an empty one included.
Titles::Options Titles::options()
{
    Options o;
    store::Table param(db_, QStringLiteral("param"));
    param.open();
    if (param.first()) {
        o.roundToTenGrosze = param.text(QStringLiteral("opcje1")) == QLatin1String("1");
        o.copyPrincipalToBase = param.text(QStringLiteral("opcje2")) == QLatin1String("1");
        o.officeNameOnly = param.text(QStringLiteral("opcje3")) != QLatin1String("0");
    }
    return o;
}

// Draws all three counters in one call. The result is read by position in the order the counters
// are named, so that list and the fields of TitleNumbers must stay in the same order.
TitleNumbers Titles::drawNumbers()
{
    const QList<qint64> n = db_.drawCounters(
        QStringLiteral("param"), {QStringLiteral("Id_tytn"), QStringLiteral("Id_tytn_n"), QStringLiteral("tyt_numer")});
    return TitleNumbers{n[0], n[1], n[2]};
}

// Sets the fields every new title shares. It must run before fillReceivable, which reads "06_data"
// as the end of the interest period.
void Titles::fillCommon(store::Table &t, const TitleNumbers &n, const Template &tpl, const QDate &today)
{
    t.setInteger(QStringLiteral("Id_tytn"), n.idTytn);
    for (const char *f : {"Num_up", "05_numer", "A05_numer"})
        t.setInteger(s(f), n.number);
    // The printed number is the template's "05_numerS" prefix followed by the drawn number; prefix
    // "T/" and number 17 give "T/17". Both number columns get it.
    const QString printed = tpl.text("05_numerS") + QString::number(n.number);
    t.setText(QStringLiteral("05_numerS"), printed);
    t.setText(QStringLiteral("A05_numerS"), printed);
    for (const char *f : {"01_nip", "07_organ", "29_akt", "30_podstawa", "30_numer", "35_odsetki", "42_inna_podstawa",
                          "43_bank", "44_numer", "46_zabezpieczona", "46_forma", "50_nie_doreczono", "51_przekazanie"})
        t.setValue(s(f), tpl.value(f));
    t.setValue(QStringLiteral("47_pierwszenstwo"), tpl.value("47_pierszenstwo"));
    // An invalid template date is not written, so the column keeps what the new record had.
    if (tpl.value("30_zdnia").toDate().isValid())
        t.setDate(QStringLiteral("30_zdnia"), tpl.value("30_zdnia").toDate());
    t.setDate(QStringLiteral("06_data"), today);
    t.setDate(QStringLiteral("53_data"), today);
    t.setInteger(QStringLiteral("08_liczba_stron"), 0);
    t.setText(QStringLiteral("11_nazwa_skrocona"), QString());
    t.setText(QStringLiteral("18_podmiot"), QString());
    t.setText(QStringLiteral("17_zobowiazany"), QStringLiteral("1"));
    for (const char *f : {"56_kraj", "57_wojewodztwo", "58_powiat", "59_gmina", "60_ulica", "61_dom", "62_lokal",
                          "63_miejscowosc", "64_kod", "65_poczta", "Opis", "Anulowane_S", "Opcje1", "Opcje2"})
        t.setText(s(f), QString());
    for (const char *f : {"Wyslane", "Doreczone", "Anulowane"})
        t.setLogical(s(f), false);
    t.setInteger(QStringLiteral("US"), 0);
}

// Writes one receivable into the columns `c`. The kind text is the template prefix plus the
// document, the principal is rounded when the option asks, and the base is the principal or 0, as
// the other option says. Example: amount 1.15 with both options on gives principal and base 1.2.
void Titles::fillReceivable(store::Table &t, const ReceivableColumns &c, const Template &tpl, const Options &o,
                            const QString &document, const QDate &period, double amount, const QDate &from,
                            double rate, bool rowsAfterFirst, FillNotes &notes)
{
    t.setText(c.kind, tpl.text("31_rodzaj") + document);
    t.setDate(c.period, period);
    const double principal = o.roundToTenGrosze ? RoundToTenGrosze(amount) : amount;
    t.setNumber(c.principal, principal);
    const double base = o.copyPrincipalToBase ? principal : 0.0;
    t.setNumber(c.base, base);
    t.setDate(c.from, from);
    // Rows after the first get a zero interest up front, so they still hold a value when the
    // template fixes the rate; in that case the first row's interest column is left as it was.
    if (rowsAfterFirst)
        t.setNumber(c.interest, 0);
    if (tpl.rateGiven()) {
        t.setNumber(c.rate, tpl.value("37_stopa").toDouble());
        return;
    }
    t.setNumber(c.rate, rate);
    // The breaks are read back from the record, so they are whatever the record holds at this
    // point.
    common::Breaks breaks;
    for (int i = 0; i < 3; ++i)
        breaks[i] = {t.date(c.breakFrom[i]), t.date(c.breakTo[i])};
    // Interest runs on the base, not the principal, from `from` to the title's "06_data".
    // `missingRate` is OR-ed in, so one row without a rate marks the whole title.
    const common::Interest r = common::computeInterest(rates_, true, from, t.date(QStringLiteral("06_data")), base, breaks);
    notes.missingRate = notes.missingRate || r.missingRate;
    t.setNumber(c.interest, r.amount);
}

// Fills a title from a contractor record instead of a reminder. It neither appends nor posts: the
// caller must have `t` and `tn` ready to take values and posts them afterwards. Only a TYT-1 title
// gets a receivable here. That receivable uses the rate of `today`, and its date serves as both
// the period and the start of interest.
FillNotes Titles::fillForContractor(store::Table &t, store::Table &tn, const TitleNumbers &n,
                                    const store::FieldReader &ek, TitleKind kind, const TitleData &data,
                                    const QDate &today)
{
    FillNotes notes;
    const Template tpl = readTemplate();
    const Options o = options();
    fillCommon(t, n, tpl, today);
    tn.setInteger(QStringLiteral("Id_tytn_n"), n.idTytnN);
    tn.setInteger(QStringLiteral("Id_tytn"), n.idTytn);
    t.setText(QStringLiteral("Typ"), kind == TitleKind::Tyt1 ? QStringLiteral("1") : QStringLiteral("2"));
    for (const char *f : {"Id_upn", "Id_upp", "Id_upp1", "Id_upp2", "Id_upp3", "Id_upp4"})
        t.setInteger(s(f), 0);
    static const std::pair<const char *, const char *> debtor[] = {
        {"10_nazwa", "Nazwa"},           {"A10_nazwa", "Nazwa"},
        {"13_nip", "NIP"},               {"A13_nip", "NIP"},         {"14_regon", "Regon"},
        {"15_telefon", "Telefon"},       {"16_przedsiebiorstwo", "Przedsiebiorstwo"},
        {"19_kraj", "Kraj"},             {"20_wojewodztwo", "Wojewodztwo"},
        {"21_powiat", "Powiat"},         {"22_gmina", "Gmina"},      {"23_ulica", "Adres"},
        {"24_dom", "Nr_domu"},           {"25_lokal", "Nr_lokalu"},  {"26_miejscowosc", "Miasto"},
        {"27_kod", "Miasto_kod"},        {"28_poczta", "Miasto_poczta"},
        {"54_bank_zob", "Bank"},         {"55_numer_zob", "Konto"}};
    for (const auto &[to, from] : debtor)
        t.setValue(s(to), ek.value(s(from)));
    t.setText(QStringLiteral("09_rodzaj"), debtorKindOnTitle(ek.text(QStringLiteral("Rodzaj"))));
    // The costs asked for in "Dane do tytułu"; a TYT-2 title has no such dialog.
    t.setNumber(QStringLiteral("48_koszty"), kind == TitleKind::Tyt1 ? data.costs : 0.0);
    t.setText(QStringLiteral("Rozliczone_S"), QStringLiteral("N"));
    t.setNumber(QStringLiteral("Rozliczone_kwota"), 0);
    t.setInteger(QStringLiteral("Rozliczone_dekret"), 0);
    if (kind == TitleKind::Tyt1) {
        const ReceivableColumns c = ReceivableColumns::single();
        fillReceivable(t, c, tpl, o, data.document, data.date, data.amount, data.date,
                       RateOnDate(rates_, today), false, notes);
        t.setText(QStringLiteral("A31_rodzaj"), data.document);
        t.setDate(QStringLiteral("A32_okres"), data.date);
        // The A-columns mirror the principal as stored, so after any rounding.
        t.setNumber(QStringLiteral("A33_kwota"), t.number(c.principal));
    }
    return notes;
}

// Each update raises "_ver" by one. Unmarking writes 0 and empty texts to the flag columns;
// `number` is written as passed in either case.
void Titles::markPosition(qint64 idUpp, bool taken, qint64 number, const QString &numberText)
{
    db_.execute(QStringLiteral("UPDATE upp SET tytul = :t, tytul_s = :ts, tytul_num = :n, tytul_num_s = :ns, "
                               "_ver = _ver + 1 WHERE id_upp = :id"),
                {{QStringLiteral("t"), taken ? 1 : 0},
                 {QStringLiteral("ts"), taken ? QStringLiteral("T") : QString(QLatin1String(""))},
                 {QStringLiteral("n"), number},
                 {QStringLiteral("ns"), taken ? numberText : QString(QLatin1String(""))},
                 {QStringLiteral("id"), idUpp}});
}

// Checks, fills and marks the positions inside one transaction, posting "tytn_n" before "tytn" and
// committing last; an exception before that point skips the commit. One position makes a TYT-1
// title; two or more make a TYT-2 title of at most four rows.
CreatedTitle Titles::createFromReminder(const store::FieldReader &upn, const QList<PositionForTitle> &positions,
                                        const QDate &today)
{
    if (positions.isEmpty())
        throw store::Error(QStringLiteral("Brak zaznaczenia pozycji."));
    CreatedTitle out;
    store::Transaction tx(db_);
    // Another desk may have made a title of these positions since this one
    // showed them: a position goes into one title only.
    for (const PositionForTitle &p : positions) {
        QSqlQuery q = db_.run(QStringLiteral("SELECT tytul, tytul_num_s FROM upp WHERE id_upp = :id"),
                              {{QStringLiteral("id"), p.idUpp}});
        // A missing row means the position is gone. A non-zero "tytul" means the position is
        // already on a title, whose printed number the message shows.
        if (!q.next())
            throw store::Error(QStringLiteral("Pozycja %1 została usunięta z upomnienia na innym stanowisku.")
                                   .arg(p.faktura));
        if (q.value(0).toLongLong() != 0)
            throw store::Error(QStringLiteral("Pozycja %1 jest już w tytule %2.").arg(p.faktura, q.value(1).toString()));
    }
    const Template tpl = readTemplate();
    const Options o = options();
    // Numbers are drawn only after every position has passed the check.
    const TitleNumbers n = drawNumbers();
    store::Table t(db_, QStringLiteral("tytn"));
    store::Table tn(db_, QStringLiteral("tytn_n"));
    t.open();
    tn.open();
    t.append();
    tn.append();
    tn.setInteger(QStringLiteral("Id_tytn_n"), n.idTytnN);
    tn.setInteger(QStringLiteral("Id_tytn"), n.idTytn);
    fillCommon(t, n, tpl, today);
    out.kind = positions.size() == 1 ? TitleKind::Tyt1 : TitleKind::Tyt2;
    t.setText(QStringLiteral("Typ"), out.kind == TitleKind::Tyt1 ? QStringLiteral("1") : QStringLiteral("2"));
    t.setValue(QStringLiteral("Id_upn"), upn.value(QStringLiteral("Id_upn")));
    // Id_upp holds the first position for both kinds; a TYT-2 title also lists its rows in Id_upp1
    // to Id_upp4.
    t.setInteger(QStringLiteral("Id_upp"), positions.first().idUpp);
    static const std::pair<const char *, const char *> debtor[] = {
        {"10_nazwa", "K_nazwa"},            {"A10_nazwa", "K_nazwa"},
        {"13_nip", "K_NIP"},                {"A13_nip", "K_NIP"},        {"14_regon", "K_regon"},
        {"15_telefon", "K_telefon"},        {"16_przedsiebiorstwo", "K_przedsiebiorstwo"},
        {"19_kraj", "K_kraj"},              {"20_wojewodztwo", "K_wojewodztwo"},
        {"21_powiat", "K_powiat"},          {"22_gmina", "K_gmina"},     {"23_ulica", "K_adres"},
        {"24_dom", "K_nr_domu"},            {"25_lokal", "K_nr_lokalu"}, {"26_miejscowosc", "K_miasto"},
        {"27_kod", "K_miasto_kod"},         {"28_poczta", "K_miasto_poczta"},
        {"48_koszty", "Koszty"},            {"54_bank_zob", "K_bank"},   {"55_numer_zob", "K_konto"}};
    for (const auto &[to, from] : debtor)
        t.setValue(s(to), upn.value(s(from)));
    // A reminder with "K_rodzaj" "1" gives a title of kind "3".
    t.setText(QStringLiteral("09_rodzaj"), debtorKindOnTitle(upn.text(QStringLiteral("K_rodzaj"))));
    const double rate = RateOnDate(rates_, today);
    // Read after fillCommon has set it, so every position is marked with the same printed number.
    const QString printed = t.text(QStringLiteral("05_numerS"));
    if (out.kind == TitleKind::Tyt1) {
        const PositionForTitle &p = positions.first();
        const ReceivableColumns c = ReceivableColumns::single();
        fillReceivable(t, c, tpl, o, p.faktura, p.dataFakt, p.kwota, p.odsetkiOd, rate, false, out.notes);
        t.setText(QStringLiteral("A31_rodzaj"), p.faktura);
        t.setDate(QStringLiteral("A32_okres"), p.dataFakt);
        t.setNumber(QStringLiteral("A33_kwota"), t.number(c.principal));
        markPosition(p.idUpp, true, n.number, printed);
        // A TYT-1 title also copies its single receivable into the row-1 columns, whose first
        // names are the same ones copyOnEditorOk writes later.
        const ReceivableColumns r1 = ReceivableColumns::row(1);
        const std::pair<QString, QString> copies[] = {{r1.kind, c.kind},   {r1.period, c.period}, {r1.principal, c.principal},
                                                      {r1.rate, c.rate},   {r1.base, c.base},     {r1.from, c.from},
                                                      {r1.interest, c.interest}};
        for (const auto &[to, from] : copies)
            t.setValue(to, t.value(from));
    } else {
        // Positions past the fourth are neither filled nor marked.
        for (int k = 1; k <= 4 && k <= positions.size(); ++k) {
            const PositionForTitle &p = positions[k - 1];
            t.setInteger(QStringLiteral("Id_upp%1").arg(k), p.idUpp);
            fillReceivable(t, ReceivableColumns::row(k), tpl, o, p.faktura, p.dataFakt, p.kwota, p.odsetkiOd, rate,
                           k > 1, out.notes);
            markPosition(p.idUpp, true, n.number, printed);
        }
    }
    tn.post();
    t.post();
    tx.commit();
    out.idTytn = n.idTytn;
    out.number = n.number;
    out.numberText = printed;
    return out;
}

// Posts the companion record, when it is open, and then the title in one transaction. On failure
// both tables are cancelled and refreshed. Refresh errors are swallowed so that the exception
// rethrown is the post's own.
void Titles::post(store::Table &t, store::Table &tn)
{
    try {
        store::Transaction tx(db_);
        if (tn.isOpen())
            tn.post();
        t.post();
        tx.commit();
    } catch (...) {
        cancel(t, tn);
        for (store::Table *v : {&t, &tn}) {
            try {
                if (v->isOpen())
                    v->refresh();
            } catch (const store::Error &) {
            }
        }
        throw;
    }
}

void Titles::cancel(store::Table &t, store::Table &tn)
{
    // Tables that are not open are skipped.
    if (t.isOpen())
        t.cancel();
    if (tn.isOpen())
        tn.cancel();
}

// Empty when the title is gone or has no number.
std::optional<qint64> Titles::numberOf(qint64 idTytn)
{
    QSqlQuery q = db_.run(QStringLiteral("SELECT \"05_numer\" FROM tytn WHERE id_tytn = :id"),
                          {{QStringLiteral("id"), idTytn}});
    if (!q.next() || q.isNull(0))
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool Titles::isLastDrawn(qint64 idTytn)
{
    const std::optional<qint64> n = numberOf(idTytn);
    // False when the title has no number; otherwise the counter in "param" decides.
    return n && db_.isLastDrawn(QStringLiteral("param"), QStringLiteral("tyt_numer"), *n);
}

// Unmarks every position the title holds, gives its number back when asked, then deletes the
// companion record and the title, all in one transaction. A title already deleted elsewhere throws
// before anything changes.
void Titles::remove(qint64 idTytn, bool decreaseNumber)
{
    store::Transaction tx(db_);
    QSqlQuery q = db_.run(QStringLiteral("SELECT id_upp, id_upp1, id_upp2, id_upp3, id_upp4 FROM tytn WHERE id_tytn = :id"),
                          {{QStringLiteral("id"), idTytn}});
    if (!q.next())
        throw store::Error(QStringLiteral("Tytuł został w międzyczasie usunięty przez inny program."));
    QList<qint64> positions;
    // The five columns are Id_upp and Id_upp1 to Id_upp4; values of zero or null are skipped.
    for (int i = 0; i < 5; ++i)
        if (q.value(i).toLongLong() > 0)
            positions << q.value(i).toLongLong();
    // Releases the query's result before the updates and deletes that follow.
    q.finish();
    for (qint64 id : positions)
        markPosition(id, false);
    // Only the last number drawn may be given again; checked here, where no
    // other desk can draw meanwhile.
    if (decreaseNumber)
        if (const std::optional<qint64> number = numberOf(idTytn))
            db_.giveBackNumber(QStringLiteral("param"), QStringLiteral("tyt_numer"), *number);
    // The companion record is deleted first, then the title.
    db_.execute(QStringLiteral("DELETE FROM tytn_n WHERE id_tytn = :id"), {{QStringLiteral("id"), idTytn}});
    db_.execute(QStringLiteral("DELETE FROM tytn WHERE id_tytn = :id"), {{QStringLiteral("id"), idTytn}});
    tx.commit();
}

// Puts the record into edit, sets the flag and its "X" text, and posts. If the post fails, the
// edit is cancelled so the table is not left in edit mode, and the error is rethrown.
void Titles::setCancelled(store::Table &t, bool cancelled)
{
    t.edit();
    t.setLogical(QStringLiteral("Anulowane"), cancelled);
    t.setText(QStringLiteral("Anulowane_S"), cancelled ? QStringLiteral("X") : QString());
    try {
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

// Brings the A-number columns in line with the edited number. For a TYT-1 title it also copies the
// single receivable's kind, period, period text and principal into the R-prefixed row-1 columns;
// "31_rodzaj", for example, goes to "R31_rodzaj".
void Titles::copyOnEditorOk(store::Table &t)
{
    t.setValue(QStringLiteral("A05_numer"), t.value(QStringLiteral("05_numer")));
    t.setValue(QStringLiteral("A05_numerS"), t.value(QStringLiteral("05_numerS")));
    if (t.text(QStringLiteral("Typ")) == QLatin1String("1")) {
        for (const char *f : {"31_rodzaj", "32_okres", "32_okresS", "33_kwota"})
            t.setValue(QLatin1Char('R') + s(f), t.value(s(f)));
    }
}

void Titles::copyOnSectionA(store::Table &t)
{
    // Mirrors the name and NIP into the A-columns after section A is edited.
    t.setValue(QStringLiteral("A10_nazwa"), t.value(QStringLiteral("10_nazwa")));
    t.setValue(QStringLiteral("A13_nip"), t.value(QStringLiteral("13_nip")));
}

void Titles::copyOnSectionB1(store::Table &t, bool roundToTenGrosze)
{
    // Rounds "33_kwota" first, when asked and when it holds a value, so the A-columns copy the
    // rounded amount. An empty amount stays empty rather than becoming 0.
    if (roundToTenGrosze && !t.isEmpty(QStringLiteral("33_kwota")))
        t.setNumber(QStringLiteral("33_kwota"), RoundToTenGrosze(t.number(QStringLiteral("33_kwota"))));
    t.setValue(QStringLiteral("A31_rodzaj"), t.value(QStringLiteral("31_rodzaj")));
    t.setValue(QStringLiteral("A32_okres"), t.value(QStringLiteral("32_okres")));
    t.setValue(QStringLiteral("A33_kwota"), t.value(QStringLiteral("33_kwota")));
}

// Recomputes one receivable's interest on an edited title. The rate is that of the issue date
// "06_data", not of today, and interest runs from the row's start date to the issue date. An empty
// base counts as 0. Unlike fillReceivable, this ignores a template-fixed rate, and `missingRate`
// reflects this row only.
FillNotes Titles::computeInterest(store::Table &t, const ReceivableColumns &c)
{
    FillNotes notes;
    const QDate issued = t.date(QStringLiteral("06_data"));
    t.setNumber(c.rate, RateOnDate(rates_, issued));
    common::Breaks breaks;
    for (int i = 0; i < 3; ++i)
        breaks[i] = {t.date(c.breakFrom[i]), t.date(c.breakTo[i])};
    const double base = t.isEmpty(c.base) ? 0.0 : t.number(c.base);
    const common::Interest r = common::computeInterest(rates_, true, t.date(c.from), issued, base, breaks);
    notes.missingRate = r.missingRate;
    t.setNumber(c.interest, r.amount);
    return notes;
}

} // namespace dunning
