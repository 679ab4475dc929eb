/*
 * Lays out the printed reminder documents: the reminder form with its payment code, the interest
 * information sheet, the short statement and the register of sent reminders. Each builder fills a
 * report::Report with bands and returns its layout. Running totals live in a shared_ptr that a
 * band's afterPrint adds to and the summary expressions read. Each report's beforeRun zeroes that
 * total before a run. QuietCursor keeps a walked positions table on its record. The statement and
 * the register share one column grid (kRx) and the same frame, headings and row cells.
 */
#include "dunning/reminders/reminder_layouts.h"

#include "common/individual_account.h"
#include "platform/report/datasource.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/text/currency.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"

#include <QHash>

namespace dunning {

using report::Band;
using report::BandEvent;
using report::BandType;
using report::Context;
using report::Font;

namespace {

// Grouped thousands with exactly two decimals. Every money cell and money() uses this mask.
const QString kMask = QStringLiteral("###,###,##0.00");
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;

// Trims each part and drops the blank ones before joining with single spaces, so {" Długa ", "",
// "2/5"} gives "Długa 2/5". All-blank input gives an empty string.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// The street with the house and flat numbers, "Długa 2/5" as addresses are written.
QString streetLine(const store::FieldReader &r)
{
    // House "2" and flat "5" give "2/5". A flat with no house stands alone. A house with no flat
    // stays as it is.
    QString house = r.text(QStringLiteral("K_nr_domu")).trimmed();
    const QString flat = r.text(QStringLiteral("K_nr_lokalu")).trimmed();
    if (!flat.isEmpty())
        house = house.isEmpty() ? flat : house + QLatin1Char('/') + flat;
    return joined({r.text(QStringLiteral("K_adres")), house});
}

QString cityLine(const store::FieldReader &r)
{
    // Postal code first, then the city, with blanks dropped by joined.
    return joined({r.text(QStringLiteral("K_miasto_kod")), r.text(QStringLiteral("K_miasto"))});
}

// Formats with kMask in the given locale, which is the report context's locale wherever it is
// called below.
QString money(double v, const QLocale &locale) { return text::formatNumber(v, kMask, locale); }

// Restores the cursor of a view a report walks as its sub-detail, and keeps
// its grid quiet meanwhile.
struct QuietCursor {
    // Grid updates are switched off before the record number is taken, so the grid does not follow
    // the walk that comes after.
    explicit QuietCursor(store::Table &t) : t(t)
    {
        t.disableControls();
        recNo = t.recNo();
    }
    ~QuietCursor()
    {
        // moveTo runs only for a positive record number. A failure is passed to prompt::swallowed
        // so the destructor never throws, and enableControls still runs afterwards.
        try {
            if (recNo > 0)
                t.moveTo(recNo);
        } catch (const std::exception &e) {
            prompt::swallowed("QuietCursor", e);
        }
        t.enableControls();
    }
    store::Table &t;
    int recNo = 0;
};

// Column headings of the statement and the register (landscape).
const double kRx[] = {0, 9, 31, 51, 81, 136, 186, 231, 255, 277};

// kRx holds ten edges, so c runs from 0 to 8. rcol(5, …) starts at 136 and is 50 wide. rin is the
// same cell with 1 taken off each side for text.
QRectF rcol(int c, double top, double h) { return QRectF(kRx[c], top, kRx[c + 1] - kRx[c], h); }
QRectF rin(int c, double top, double h) { return rcol(c, top, h).adjusted(1, 0, -1, 0); }

// Columns 0–5 and 8 take the full 14 height. "Należność" spans columns 6 and 7 (186 to 255) in the
// top 7, with "rodzaj, okres" and "kwota" under it. kRx[9] serves only as the right edge.
void registerHeadings(Band &ch)
{
    const Font head{7, true};
    const char *heads[] = {"Lp", "Nr ewid. upomnienia", "Data wystawienia upomnienia", "Nr konta zobowiązanego",
                           "Nazwisko i imię lub nazwa (firma) zobowiązanego", "Adres (siedziba)"};
    for (int c = 0; c < 6; ++c)
        ch.addCell(rcol(c, 0, 14), QString::fromUtf8(heads[c]), head, kCentre).wrap();
    ch.addCell({kRx[6], 0, kRx[8] - kRx[6], 7}, QStringLiteral("Należność"), head, kCentre);
    ch.addCell(rcol(6, 7, 7), QStringLiteral("rodzaj, okres"), head, kCentre);
    ch.addCell(rcol(7, 7, 7), QStringLiteral("kwota"), head, kCentre);
    ch.addCell(rcol(8, 0, 14), QStringLiteral("Data daręczenia upomnienia"), head, kCentre).wrap();
}

// The part of a statement or register row that both share.
void registerRow(Band &d)
{
    // Stretch lets the band grow with wrapped names and accounts. Only columns 0–5 and 8 are
    // filled here, so each caller puts its own cells in columns 6 and 7.
    const Font body{8};
    d.stretch = true;
    d.addLine({0, 0}, {kRx[9], 0}, 0.1);
    d.addSystem(rin(0, 1, 4), report::SystemData::RowNumber, QStringLiteral("%1"), body, Qt::AlignHCenter | Qt::AlignTop)
        .named(QStringLiteral("lp"));
    d.addField(rin(1, 1, 4), QStringLiteral("Numer"), {}, body, kLeftTop).named(QStringLiteral("Numer"));
    d.addField(rin(1, 5, 4), QStringLiteral("Anulowane_S"), {}, Font{8, true}, kLeftTop)
        .named(QStringLiteral("Anulowane_S"));
    d.addField(rin(2, 1, 4), QStringLiteral("Data"), {}, body, kLeftTop).named(QStringLiteral("Data"));
    d.addField(rin(3, 1, 4), QStringLiteral("K_konto"), {}, body, kLeftTop).wrap().named(QStringLiteral("K_konto"));
    d.addField(rin(4, 1, 4), QStringLiteral("K_nazwa"), {}, body, kLeftTop).wrap().named(QStringLiteral("K_nazwa"));
    // The city line sits on the first line of the address column, and the street (K_adres) is on
    // the line below it.
    d.addExpression(rin(5, 1, 4), [](const Context &c) -> QString { return cityLine(c.master()); }, body, kLeftTop)
        .named(QStringLiteral("city"));
    d.addField(rin(5, 5, 4), QStringLiteral("K_adres"), {}, body, kLeftTop).named(QStringLiteral("K_adres"));
    d.addField(rin(8, 1, 4), QStringLiteral("Data_dor"), {}, body, Qt::AlignHCenter | Qt::AlignTop)
        .named(QStringLiteral("Data_dor"));
}

// Adds the title band, a summary with the boxed total under the amount column (7), and a page
// footer numbering "page of pages". The caller's afterPrint adds into total. beforeRun resets it
// so a repeated run does not count rows twice.
void registerFrame(report::Report &r, const QString &title, std::shared_ptr<text::Currency> total)
{
    r.title = title;
    r.orientation = QPageLayout::Landscape;
    Band &t = r.addBand(BandType::Title, 12);
    t.addText({0, 0, kRx[9], 9}, title, Font{12, true}, kCentre).named(QStringLiteral("title"));
    Band &s = r.addBand(BandType::Summary, 9);
    s.addLine({0, 0}, {kRx[9], 0}, 0.1);
    s.addBox(rcol(7, 1.5, 6.5), report::AllBorders, 0.5);
    s.addExpression(rin(7, 1.5, 6.5), [total](const Context &c) { return money(total->toDouble(), c.locale()); },
                    Font{8, true}, kRight)
        .named(QStringLiteral("sum"));
    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1.5, kRx[9], 4.5}, report::SystemData::PageNumber, QStringLiteral("Strona %1 z %2"), Font{7},
                kCentre);
    r.beforeRun = [total](const Context &) { *total = {}; };
}

} // namespace

BodyTexts BodyTexts::fromParam(const store::FieldReader &p)
{
    // Each text is trimmed. The braces list follows the members' order, and the final {} leaves
    // accountPrefix empty.
    auto t = [&p](const char *f) { return p.text(QString::fromLatin1(f)).trimmed(); };
    BodyTexts b{t("f_nazwa1"), t("f_nazwa2"),       t("f_miasto"), t("f_ulica"),        t("f_telefon"),
                t("Up_przedrostek"), t("f_bank"), t("f_konto"), t("u_platnosc_info"), t("f_nip"), {}};
    // A database not yet upgraded has no prefix: the office's account as before.
    if (p.hasField(QString::fromLatin1(common::kPrefixColumn)))
        b.accountPrefix = t(common::kPrefixColumn);
    return b;
}

// A prefix yields the contractor's own account, built from the prefix and the contractor number
// and then grouped for printing. Without a prefix, or when no individual account can be built, the
// office account is printed.
QString paymentAccount(const BodyTexts &body, qint64 contractorNumber)
{
    if (!body.accountPrefix.isEmpty()) {
        const QString own = common::individualAccount(body.accountPrefix, contractorNumber);
        if (!own.isEmpty())
            return common::groupedAccount(own);
    }
    return body.account;
}

QString paymentCode(const BodyTexts &body, qint64 contractorNumber, text::Currency due, const QString &title)
{
    // Only the digits count. An account of any other length yields no code at all, and
    // reminderForm then prints neither the code nor the due line.
    QString account = common::digitsOf(paymentAccount(body, contractorNumber));
    if (account.size() != common::kAccountDigits)
        return {};
    // A bar would end a field early.
    auto clean = [](QString t, int width) { return t.remove(QLatin1Char('|')).simplified().left(width); };
    // Units become grosze: 123.45 zł gives 12345, written "012345". A negative amount, or one over
    // 9999.99 zł, is written as "000000" instead.
    const qint64 grosze = due.rounded().units() / (text::Currency::UnitsPerZloty / 100);
    const QString amount = grosze >= 0 && grosze <= 999999 ? QStringLiteral("%1").arg(grosze, 6, 10, QLatin1Char('0'))
                                                           : QStringLiteral("000000");
    // Nine fields in order: the first ten NIP digits, "PL", the account, the amount, the
    // recipient, the title and three empty fields, all joined by bars.
    return QStringList{common::digitsOf(body.nip).left(10), QStringLiteral("PL"), account, amount,
                       clean(body.name1, 20), clean(title, 32), QString(), QString(), QString()}
        .join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- reminder form

text::Currency dueWithInterest(const store::FieldReader &header, store::Table &positions, const common::Rates &rates)
{
    // Interest on each position runs from its Odsetki_od to the reminder's own Data on its Kwota.
    // A position is skipped when either date is invalid.
    const QDate day = header.date(QStringLiteral("Data"));
    text::Currency interest;
    QuietCursor keep(positions);
    for (bool more = positions.first(); more; more = positions.next()) {
        const QDate from = positions.date(QStringLiteral("Odsetki_od"));
        if (from.isValid() && day.isValid())
            interest += text::Currency::fromDouble(
                common::computeInterest(rates, false, from, day, positions.number(QStringLiteral("Kwota"))).amount);
    }
    // The interest is added up unrounded and rounded once at the end, then added to the header's
    // Kwota and Koszty.
    return header.money(QStringLiteral("Kwota")) + header.money(QStringLiteral("Koszty")) + interest.rounded();
}

// Uses the same grosze range test as paymentCode. When this is false, the code still prints but
// carries a zero amount.
bool fitsPaymentCode(text::Currency due)
{
    const qint64 grosze = due.rounded().units() / (text::Currency::UnitsPerZloty / 100);
    return grosze >= 0 && grosze <= 999999;
}

// The current record of headers is the master, and positions supplies the sub-detail rows under
// it.
report::Document reminderForm(store::Table &headers, store::Table &positions, const BodyTexts &body,
                              const common::Rates &rates)
{
    report::Report r;
    // The PDF is offered under this name: one reminder's file is told from another's.
    r.title = QStringLiteral("Upomnienie nr %1").arg(body.prefix + headers.text(QStringLiteral("Numer")));
    // Only the header record the table stands on goes into the form.
    r.setCurrentRecord(headers);
    r.setSubDetail(positions);
    const Font normal{9};
    const Font bold{9, true};

    // Columns of the table: Lp | Rodzaj | Miesiąc/Rok | Kwota | Kwota od | Odsetki od.
    const double x[] = {0, 10, 62, 88, 118, 152, 190};
    // Six columns over 190 wide, with edges from x: col(3, …) starts at 88 and is 30 wide.
    auto col = [&x](int c, double top, double h) { return QRectF(x[c], top, x[c + 1] - x[c], h); };

    Band &t = r.addBand(BandType::Title, 96);
    // Five sender lines, 5 apart. Only the first is bold and larger.
    const QStringList bodyLines = {body.name1, body.name2, body.city, body.street, body.phone};
    for (int i = 0; i < bodyLines.size(); ++i)
        t.addText({0, 5.0 * i, 110, 5}, bodyLines[i], i == 0 ? Font{10, true} : normal)
            .named(QStringLiteral("body%1").arg(i + 1));
    t.addText({120, 0, 70, 5}, QStringLiteral("Za potwierdzeniem odbioru"), bold, kRight);
    // The prefix is copied into the expression, so the number line does not depend on body later.
    const QString prefix = body.prefix;
    t.addExpression({0, 34, 190, 8},
                    [prefix](const Context &c) -> QString {
                        return QStringLiteral("UPOMNIENIE Nr Up ") + prefix + c.master().text(QStringLiteral("Numer"));
                    },
                    Font{14, true}, kCentre)
        .named(QStringLiteral("number"));
    t.addExpression({0, 42, 190, 6},
                    [](const Context &c) -> QString {
                        return QStringLiteral("z dnia: ") +
                               text::formatDate(c.master().date(QStringLiteral("Data")), c.locale());
                    },
                    Font{10}, kCentre)
        .named(QStringLiteral("date"));
    // Six fixed lines, printed 5 apart on the left under the date.
    const char *legal[] = {"Na podstawie art. 15 ustawy z", "dnia 17 czerwca 1966 r. o postępowaniu",
                           "egzekucyjnym w administracji (Dz.U. z", "2005 r. Nr 229 poz. 1954 ze zm.)",
                           "wzywa się do uregulowania", "należności wymienionych w zestawieniu."};
    for (int i = 0; i < 6; ++i)
        t.addText({0, 58 + 5.0 * i, 95, 5}, QString::fromUtf8(legal[i]), normal);
    t.addText({110, 58, 80, 5}, QStringLiteral("Adresat:"), bold);
    t.addField({110, 63, 80, 10}, QStringLiteral("K_nazwa"), {}, Font{10, true}, kLeftTop)
        .wrap()
        .named(QStringLiteral("K_nazwa"));
    t.addExpression({110, 73, 80, 5}, [](const Context &c) { return streetLine(c.master()); }, normal)
        .named(QStringLiteral("street"));
    t.addExpression({110, 78, 80, 5}, [](const Context &c) { return cityLine(c.master()); }, normal)
        .named(QStringLiteral("city"));
    t.addField({110, 83, 80, 5}, QStringLiteral("K_NIP"), {}, normal).named(QStringLiteral("K_NIP"));

    const Font head{8, true};
    Band &ch = r.addBand(BandType::ColumnHeader, 16);
    ch.addCell(col(0, 0, 16), QStringLiteral("Lp."), head, kCentre);
    ch.addCell(col(1, 0, 16), QStringLiteral("Rodzaj należności"), head, kCentre);
    // Cells of several lines: one frame, a text per line.
    auto stacked = [&](int c, const QStringList &lines) {
        ch.addBox(col(c, 0, 16));
        const double h = 4;
        const double top = (16 - h * lines.size()) / 2;
        for (int i = 0; i < lines.size(); ++i)
            ch.addText(col(c, top + h * i, h).adjusted(1, 0, -1, 0), lines[i], head, kCentre);
    };
    stacked(2, {QStringLiteral("Miesiąc/Rok"), QStringLiteral("(Data fakt.)")});
    stacked(3, {QStringLiteral("Kwota"), QStringLiteral("nal. głównej")});
    stacked(4, {QStringLiteral("Kwota,"), QStringLiteral("od której nal."), QStringLiteral("się odsetki")});
    stacked(5, {QStringLiteral("Odsetki za zwłokę"), QStringLiteral("liczy się od dnia")});

    // A zero-height detail: the header gives the body nothing of its own, only the positions'
    // sub-detail rows.
    r.addBand(BandType::Detail, 0);
    Band &row = r.addBand(BandType::SubDetail, 7);
    row.addFieldCell(col(0, 0, 7), QStringLiteral("Lp"), {}, normal, kCentre).named(QStringLiteral("Lp"));
    row.addFieldCell(col(1, 0, 7), QStringLiteral("Faktura"), {}, normal).named(QStringLiteral("Faktura"));
    row.addFieldCell(col(2, 0, 7), QStringLiteral("Data_fakt"), {}, normal, kCentre).named(QStringLiteral("Data_fakt"));
    row.addFieldCell(col(3, 0, 7), QStringLiteral("Kwota"), kMask, normal, kRight).named(QStringLiteral("Kwota"));
    row.addFieldCell(col(4, 0, 7), QStringLiteral("Kwota_od"), kMask, normal, kRight).named(QStringLiteral("Kwota_od"));
    row.addFieldCell(col(5, 0, 7), QStringLiteral("Odsetki_od"), {}, normal, kCentre)
        .named(QStringLiteral("Odsetki_od"));

    // Costs and total: "x" where a date or an interest day would stand.
    Band &foot = r.addBand(BandType::Summary, 24);
    foot.stretch = true;
    // The label spans columns 0–1 and "x" fills columns 2 and 5. The amount field sits in column 3
    // and column 4 stays an empty framed cell.
    auto footRow = [&](double top, const QString &label, const QString &field, const Font &f) {
        foot.addCell({x[0], top, x[2] - x[0], 7}, label, f);
        foot.addCell(col(2, top, 7), QStringLiteral("x"), normal, kCentre);
        foot.addFieldCell(col(3, top, 7), field, kMask, f, kRight).named(field);
        foot.addCell(col(4, top, 7), QString());
        foot.addCell(col(5, top, 7), QStringLiteral("x"), normal, kCentre);
    };
    footRow(0, QStringLiteral("Koszty upomnienia"), QStringLiteral("Koszty"), normal);
    footRow(7, QStringLiteral("RAZEM"), QStringLiteral("Razem"), bold);
    foot.addText({0, 18, 190, 5}, body.paymentInfo, normal, kLeftTop).wrap().named(QStringLiteral("paymentInfo"));

    // A child band of 52 follows the summary and holds the bank line, the warning, the signature
    // and the payment code.
    Band &after = foot.addChild(52);
    // The bank line appears only when there is a bank, an account or a prefix. body is copied into
    // the expression, and K_numer of the master picks the individual account.
    if (!body.bank.isEmpty() || !body.account.isEmpty() || !body.accountPrefix.isEmpty())
        after.addExpression({0, 2, 190, 5},
                            [body](const Context &c) -> QString {
                                return joined({body.bank, QStringLiteral("nr"),
                                               paymentAccount(body, c.master().integer(QStringLiteral("K_numer")))});
                            },
                            bold)
            .named(QStringLiteral("bank"));
    const char *warning[] = {
        "W razie niewpłacenia należności we wskazanym terminie, zostanie wszczęte postępowanie",
        "egzekucyjne w celu przymusowego ściągnięcia tych należności w trybie egzekucji administracyjnej,",
        "co spowoduje dodatkowe obciążenie kosztami egzekucji, które zaspokajane są w pierwszej kolejności."};
    for (int i = 0; i < 3; ++i)
        after.addText({0, 11 + 4.5 * i, 190, 4.5}, QString::fromUtf8(warning[i]), Font{8.5});
    after.addText({105, 38, 85, 5}, QString(70, QLatin1Char('.')), normal, kCentre).named(QStringLiteral("signature"));
    after.addText({95, 43, 95, 4}, QStringLiteral("(podpis z podaniem imienia, nazwiska i stanowiska służbowego)"),
                  Font{7}, kCentre);

    // The payment code: what is due with interest on the reminder's own date
    // and costs, titled with the reminder's number and its first receivable.
    // The same on every print of the reminder, and printed beside the code so
    // that the paper and the code agree.
    QuietCursor keep(positions);
    // The title takes the first position with a non-blank Faktura. The loop stops once one is
    // found.
    QString first;
    for (bool more = positions.first(); more && first.isEmpty(); more = positions.next())
        first = positions.text(QStringLiteral("Faktura")).trimmed();
    // dueWithInterest walks positions again under its own QuietCursor, nested inside the one
    // above.
    const text::Currency due = dueWithInterest(headers, positions, rates);
    // The title is "Upomnienie <prefix><Numer>" followed by the first invoice. joined leaves the
    // invoice out when none was found.
    const QString code = paymentCode(body, headers.integer(QStringLiteral("K_numer")), due,
                                     joined({QStringLiteral("Upomnienie ") + body.prefix + headers.text(QStringLiteral("Numer")),
                                             first}));
    // An empty code (the account had the wrong number of digits) leaves out both the code and the
    // due line.
    if (!code.isEmpty()) {
        after.addQrCode({0, 26, 26, 26}, [code](const Context &) { return code; }).named(QStringLiteral("paymentCode"));
        // due and day are fixed when the layout is built and copied into the expression. The
        // printed sum is therefore the one the code carries.
        const QDate day = headers.date(QStringLiteral("Data"));
        after.addExpression({30, 27, 72, 9},
                            [due, day](const Context &c) -> QString {
                                return QStringLiteral("Do zapłaty z odsetkami na dzień %1: %2 zł")
                                    .arg(text::formatDate(day, c.locale()), money(due.toDouble(), c.locale()));
                            },
                            Font{9, true}, kLeftTop)
            .wrap()
            .named(QStringLiteral("paymentDue"));
        // The code then holds zeros, so the reader is told to enter the amount by hand.
        if (!fitsPaymentCode(due))
            after.addText({30, 37, 72, 9},
                          QStringLiteral("Kwota nie mieści się w kodzie płatności: wpisz ją w przelewie samodzielnie."),
                          Font{8.5}, kLeftTop)
                .wrap()
                .named(QStringLiteral("paymentDueTyped"));
    }
    return r.layout();
}

// ---------------------------------------------------------------- interest information

QString grandTotal(const QString &printedSum, double costs, const QLocale &locale)
{
    // The printed sum is parsed back: spaces, tabs and no-break spaces are removed first. In a
    // Polish locale "1 234,50" becomes 1234.50, and with costs of 10 the result is "1244,50".
    QString s = printedSum;
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QChar(0x00A0));
    bool ok = false;
    double sum = locale.toDouble(s, &ok);
    // The second try removes the locale's own group separator, in case that character is some
    // other kind of space.
    if (!ok) {
        // A locale grouping by another kind of space (narrow no-break space).
        s.remove(locale.groupSeparator());
        sum = locale.toDouble(s, &ok);
    }
    // An unreadable sum throws store::Error, with the printed text quoted in the message.
    if (!ok)
        throw store::Error(QStringLiteral("Nie można odczytać sumy \"%1\".").arg(printedSum));
    // Adding in Currency avoids summing two doubles. An empty mask leaves the format to
    // formatNumber.
    const text::Currency total = text::Currency::fromDouble(sum) + text::Currency::fromDouble(costs);
    return text::formatNumber(total.toDouble(), QString(), locale);
}

// Positions are the data source, one detail row each. header and rates are captured by reference
// and read each time an expression is evaluated. Interest runs up to today, not up to the
// reminder's date.
report::Document interestInformation(const store::FieldReader &header, store::Table &positions,
                                     const common::Rates &rates, const QDate &today)
{
    report::Report r;
    r.title = QStringLiteral("Upomnienie - informacje");
    r.setDataSource(positions);
    const Font normal{8};
    const Font bold{8, true};
    // Lp | Dokument | Data dok. | Data płat. | Kwota dok. | Odsetki | RAZEM | Kwota do od. | Odsetki
    const double x[] = {0, 8, 40, 59, 78, 100, 120, 142, 166, 190};
    auto col = [&x](int c, double top, double h) { return QRectF(x[c], top, x[c + 1] - x[c], h); };

    Band &t = r.addBand(BandType::Title, 40);
    t.addText({0, 0, 190, 8}, r.title, Font{12, true}, kCentre);
    // Returns an expression that reads field f from header each time it is evaluated.
    auto headerText = [&header](const QString &f) {
        return [&header, f](const Context &) -> QString { return header.text(f); };
    };
    auto headerDate = [&header](const QString &f) {
        return [&header, f](const Context &c) -> QString { return text::formatDate(header.date(f), c.locale()); };
    };
    const Font label{9, true};
    const Font value{9};
    t.addText({0, 12, 24, 5}, QStringLiteral("Kontrahent:"), label, kLeftTop);
    t.addExpression({24, 12, 90, 10}, headerText(QStringLiteral("K_nazwa")), value, kLeftTop)
        .wrap()
        .named(QStringLiteral("K_nazwa"));
    t.addExpression({120, 12, 70, 5}, headerText(QStringLiteral("K_adres")), value).named(QStringLiteral("K_adres"));
    t.addExpression({120, 17, 70, 5}, [&header](const Context &) { return cityLine(header); }, value)
        .named(QStringLiteral("city"));
    t.addExpression({120, 22, 70, 5}, headerText(QStringLiteral("K_NIP")), value).named(QStringLiteral("K_NIP"));
    t.addText({0, 30, 36, 5}, QStringLiteral("Numer upomnienia:"), label);
    t.addExpression({36, 30, 20, 5}, headerText(QStringLiteral("Numer")), value).named(QStringLiteral("Numer"));
    t.addText({58, 30, 14, 5}, QStringLiteral("z dnia:"), label);
    t.addExpression({72, 30, 24, 5}, headerDate(QStringLiteral("Data")), value).named(QStringLiteral("Data"));
    t.addText({104, 30, 48, 5}, QStringLiteral("odsetki liczone na dzień:"), label);
    t.addExpression({152, 30, 25, 5}, [today](const Context &c) { return text::formatDate(today, c.locale()); }, value)
        .named(QStringLiteral("today"));

    Band &ch = r.addBand(BandType::ColumnHeader, 9);
    // Unlike the title band, the nine column headings repeat on each page.
    ch.repeatOnEveryPage = true;
    const char *heads[] = {"Lp.", "Dokument", "Data dok.", "Data płat.", "Kwota dok.",
                           "Odsetki", "RAZEM", "Kwota do od.", "Odsetki"};
    for (int c = 0; c < 9; ++c)
        ch.addCell(col(c, 0, 9), QString::fromUtf8(heads[c]), bold, kCentre).wrap();

    struct Sums {
        text::Currency kwota, odsetki, razem;
    };
    // One Sums is shared by the detail's afterPrint and the three summary expressions. beforeRun
    // clears it before each run.
    auto sums = std::make_shared<Sums>();
    r.beforeRun = [sums](const Context &) { *sums = {}; };

    Band &d = r.addBand(BandType::Detail, 6);
    // A non-empty mask entry ("m") means kMask, and an empty one means no mask. Odsetki_od is
    // shown under the "Data płat." heading.
    const struct {
        const char *field;
        const char *mask;
        Qt::Alignment align;
    } cells[] = {{"Lp", "", kCentre},      {"Faktura", "", Qt::AlignLeft | Qt::AlignVCenter},
                 {"Data_fakt", "", kCentre}, {"Odsetki_od", "", kCentre},
                 {"Kwota", "m", kRight},    {"Codsetki_k1", "m", kRight},
                 {"Crazem_k1", "m", kRight}, {"Kwota_od", "m", kRight},
                 {"Codsetki_k2", "m", kRight}};
    for (int c = 0; c < 9; ++c)
        d.addFieldCell(col(c, 0, 6), QString::fromLatin1(cells[c].field), *cells[c].mask ? kMask : QString(), normal,
                       cells[c].align)
            .named(QString::fromLatin1(cells[c].field));
    // Only Kwota, Codsetki_k1 and Crazem_k1 are summed. The Kwota_od and Codsetki_k2 columns get
    // no total.
    d.afterPrint = [sums](BandEvent &e) {
        const store::FieldReader &row = e.context.master();
        sums->kwota += text::Currency::fromDouble(row.number(QStringLiteral("Kwota")));
        sums->odsetki += text::Currency::fromDouble(row.number(QStringLiteral("Codsetki_k1")));
        sums->razem += text::Currency::fromDouble(row.number(QStringLiteral("Crazem_k1")));
    };

    // How each position's interest came about: one line per rate period, its
    // share of both interest columns beside it.
    const QStringList periodColumns = {QStringLiteral("Okres"), QStringLiteral("Odsetki1"), QStringLiteral("Odsetki2")};
    // The report owns the source once it is moved in. The raw pointer stays behind so that each
    // master row can refill it.
    auto periods = std::make_unique<report::MemorySource>(periodColumns);
    report::MemorySource *periodRows = periods.get();
    // For each position, both amounts are split into periods from Odsetki_od to today. Each Kwota
    // period makes one row. The Kwota_od interest comes from the period at the same index, or is
    // null where k2 is shorter.
    r.setSubDetail(std::move(periods), [periodRows, &rates, today](const store::FieldReader &p) {
        const QDate from = p.date(QStringLiteral("Odsetki_od"));
        const auto k1 = common::interestPeriods(rates, false, from, today, p.number(QStringLiteral("Kwota")));
        const auto k2 = common::interestPeriods(rates, false, from, today, p.number(QStringLiteral("Kwota_od")));
        QList<QVector<QVariant>> rows;
        // The default QLocale formats these lines, not the report context's locale.
        const QLocale locale;
        for (size_t i = 0; i < k1.size(); ++i) {
            const common::InterestPeriod &k = k1[i];
            // "1 dzień" for a single day, otherwise "%1 dni" with the count.
            const QString days = k.days == 1 ? QStringLiteral("1 dzień") : QStringLiteral("%1 dni").arg(k.days);
            const QString line = QStringLiteral("%1 – %2: %3 po %4% rocznie")
                                     .arg(text::formatDate(k.from, locale), text::formatDate(k.to, locale), days,
                                          text::formatNumber(k.rate, QStringLiteral("0.00"), locale));
            rows.append({line, k.interest, i < k2.size() ? QVariant(k2[i].interest) : QVariant()});
        }
        periodRows->setRows(rows);
    });
    Band &sd = r.addBand(BandType::SubDetail, 4);
    const Font small{7, false, true};
    // The period text spans columns 1 to 4, 2 in from column 1's left edge and 1 short of column
    // 5.
    sd.addField({x[1] + 2, 0, x[5] - x[1] - 3, 4}, QStringLiteral("Okres"), {}, small).named(QStringLiteral("period"));
    sd.addField(col(5, 0, 4).adjusted(1, 0, -1, 0), QStringLiteral("Odsetki1"), kMask, small, kRight)
        .named(QStringLiteral("periodInterest1"));
    sd.addField(col(8, 0, 4).adjusted(1, 0, -1, 0), QStringLiteral("Odsetki2"), kMask, small, kRight)
        .named(QStringLiteral("periodInterest2"));

    Band &s = r.addBand(BandType::Summary, 30);
    s.addLine({0, 1}, {190, 1}, 0.3);
    s.addText({0, 2, x[4], 6}, QStringLiteral("Suma kwot i odsetek"), bold);
    // Sums of the printed rows, placed under the Kwota dok., Odsetki and RAZEM columns.
    s.addExpression(col(4, 2, 6).adjusted(1, 0, -1, 0),
                    [sums](const Context &c) { return money(sums->kwota.toDouble(), c.locale()); }, bold, kRight)
        .named(QStringLiteral("sumKwota"));
    s.addExpression(col(5, 2, 6).adjusted(1, 0, -1, 0),
                    [sums](const Context &c) { return money(sums->odsetki.toDouble(), c.locale()); }, bold, kRight)
        .named(QStringLiteral("sumOdsetki"));
    s.addExpression(col(6, 2, 6).adjusted(1, 0, -1, 0),
                    [sums](const Context &c) { return money(sums->razem.toDouble(), c.locale()); }, bold, kRight)
        .named(QStringLiteral("sumRazem"));
    s.addText({0, 8, x[4], 6}, QStringLiteral("Koszty upomnienia"), normal);
    // The costs come from the header, not from the rows, and go under the RAZEM column.
    s.addExpression(col(6, 8, 6).adjusted(1, 0, -1, 0),
                    [&header](const Context &c) { return money(header.number(QStringLiteral("Koszty")), c.locale()); },
                    normal, kRight)
        .named(QStringLiteral("Koszty"));
    s.addBox({0, 16, 190, 12}, report::AllBorders, 0.8);
    s.addText({2, 16, 140, 12},
              QStringLiteral("Suma ogółem do zapłaty na dzień wystawienia upomnienia (należność+odsetki+koszty)"),
              Font{9, true})
        .wrap();
    // The total of all is rebuilt from the printed RAZEM text plus the header costs, so it matches
    // the rounding of the figure shown above it.
    s.addExpression({142, 16, 46, 12},
                    [sums, &header](const Context &c) {
                        return grandTotal(money(sums->razem.toDouble(), c.locale()),
                                          header.number(QStringLiteral("Koszty")), c.locale());
                    },
                    Font{11, true}, kRight)
        .named(QStringLiteral("grandTotal"));

    return r.layout();
}

// ---------------------------------------------------------------- statement and register

report::Document reminderStatement(store::Table &headers)
{
    // One detail row per header record, with the description in column 6. The column headings
    // print once, not on every page.
    report::Report r;
    auto total = std::make_shared<text::Currency>();
    registerFrame(r, QStringLiteral("EWIDENCJA SKRÓCONA WYSŁANYCH UPOMNIEŃ"), total);
    r.setDataSource(headers);
    registerHeadings(r.addBand(BandType::ColumnHeader, 14));
    Band &d = r.addBand(BandType::Detail, 10);
    registerRow(d);
    d.addField(rin(6, 1, 4), QStringLiteral("Opis"), {}, Font{8}, kLeftTop).wrap().named(QStringLiteral("Opis"));
    d.addField(rin(7, 1, 4), QStringLiteral("Razem"), kMask, Font{8}, Qt::AlignRight | Qt::AlignTop)
        .named(QStringLiteral("amount"));
    // Each printed row adds its Razem to the total shown in the summary.
    d.afterPrint = [total](BandEvent &e) {
        *total += e.context.master().money(QStringLiteral("Razem"));
    };
    return r.layout();
}

// withoutCosts picks Kwota over Razem, both for the printed amount and for the total.
report::Document reminderRegister(store::Table &headers, store::Database &db, bool withoutCosts)
{
    // The invoices of all reminders in one read: a query per reminder would
    // cost more than the whole layout of a long register.
    QHash<qint64, QList<QVector<QVariant>>> invoices;
    {
        store::Query q(db);
        // Rows come grouped by Id_upn and, within each reminder, in _id order, so each reminder's
        // invoices keep their entry order.
        q.setSql(QStringLiteral("SELECT Id_upn, Faktura, Data_fakt FROM upp ORDER BY Id_upn, _id"));
        q.open();
        // Every upp row is added under its reminder's id.
        for (bool more = q.first(); more && !q.eof(); more = q.next())
            invoices[q.integer(QStringLiteral("Id_upn"))].append(
                {q.value(QStringLiteral("Faktura")), q.value(QStringLiteral("Data_fakt"))});
    }

    report::Report r;
    auto total = std::make_shared<text::Currency>();
    registerFrame(r, QStringLiteral("EWIDENCJA WYSŁANYCH UPOMNIEŃ"), total);
    r.setDataSource(headers);
    Band &ch = r.addBand(BandType::ColumnHeader, 14);
    ch.repeatOnEveryPage = true;
    registerHeadings(ch);
    const QString amount = withoutCosts ? QStringLiteral("Kwota") : QStringLiteral("Razem");
    Band &d = r.addBand(BandType::Detail, 10);
    registerRow(d);
    d.addText(rin(6, 1, 4), QStringLiteral("faktura,data:"), Font{8}, kLeftTop);
    d.addField(rin(7, 1, 4), amount, kMask, Font{8}, Qt::AlignRight | Qt::AlignTop).named(QStringLiteral("amount"));
    d.afterPrint = [total, amount](BandEvent &e) {
        *total += e.context.master().money(amount);
    };

    auto rows = std::make_unique<report::MemorySource>(QStringList{QStringLiteral("Faktura"), QStringLiteral("Data_fakt")});
    report::MemorySource *sub = rows.get();
    // Each master row fills the sub-detail with its own invoices. A reminder without any gets an
    // empty list from value().
    r.setSubDetail(std::move(rows), [sub, &invoices](const store::FieldReader &m) {
        sub->setRows(invoices.value(m.integer(QStringLiteral("Id_upn"))));
    });
    // Invoice number and date sit under "faktura,data:" in column 6, at 28 and 15 wide, in a
    // smaller font.
    Band &sd = r.addBand(BandType::SubDetail, 3.6);
    sd.addField({kRx[6] + 1, 0, 28, 3.6}, QStringLiteral("Faktura"), {}, Font{7}).named(QStringLiteral("Faktura"));
    sd.addField({kRx[6] + 29, 0, 15, 3.6}, QStringLiteral("Data_fakt"), {}, Font{7}, kRight)
        .named(QStringLiteral("Data_fakt"));
    return r.layout();
}

} // namespace dunning
