/*
 * Builds the printed layouts of the bookkeeping reports. Each public function creates a Report and
 * lets frame add the title band (the body's data, print time) and the page-number footer. It then
 * adds header, detail, sub-detail or summary bands, attaches a query or table as data source and
 * returns layout(). Sizes are millimetres on a 190 mm line, and the kDocX and kEkX grids give the
 * cell edges shared by headings and fields. Column totals are summed before the data source is
 * attached: the query is walked with first/next and rewound to its first row. Each total is then
 * printed as a fixed value.
 */
#include "bookkeeping/reports/report_layouts.h"

#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/text/currency.h"

namespace bookkeeping {

using report::Band;
using report::BandType;
using report::Context;
using report::Font;

namespace {

// Turns UTF-8 literals that hold Polish letters into QString.
QString s(const char *t) { return QString::fromUtf8(t); }

// The amount mask: grouped digits with two decimal places; money applies it in the locale it is
// given.
const QString kMask = QStringLiteral("###,###,##0.00");
constexpr double kWidth = 190; // A4 portrait between 10 mm margins
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
const Font kText{8};
const Font kBold{8, true};
const Font kHead{7.5, true};

QString money(double v, const QLocale &l) { return report::formatValue(v, kMask, l); }

// The sum of a column over every row of the selection, added as currency.
double total(store::Query &q, const QString &column)
{
    text::Currency sum;
    for (bool more = q.first(); more; more = q.next())
        sum += q.money(column);
    q.first();
    return sum.toDouble();
}

// What a document leaves owed: an open payment counts against the
// contractor's debt, not towards it.
text::Currency owed(const store::FieldReader &doc)
{
    // With Kwota 100.00, Rodzaj "Z" gives -100.00 and any other kind gives 100.00.
    const text::Currency open = doc.money(QStringLiteral("Kwota"));
    return doc.text(QStringLiteral("Rodzaj")) == QLatin1String("Z") ? -open : open;
}

// Walks and rewinds the query as total does, but sums each row's signed amount from owed.
double totalOwed(store::Query &q)
{
    text::Currency sum;
    for (bool more = q.first(); more; more = q.next())
        sum += owed(q);
    q.first();
    return sum.toDouble();
}

void addOwed(Band &b, const QRectF &rect, const Font &font, const QString &name)
{
    // Evaluated per printed row from the current row, so the sign follows each document's kind.
    b.addExpression(rect, [](const Context &c) -> QString { return money(owed(c.row()).toDouble(), c.locale()); },
                    font, kRight)
        .named(name);
}

// Title, date and time of printing, the body's data and the page numbers.
Band &frame(report::Report &r, const QString &title, const Body &body, double height = 30, bool withNip = false)
{
    r.title = title;
    r.margins = QMarginsF(10, 10, 10, 10);
    // The title and footer print even when the data source has no rows.
    r.printIfEmpty = true;
    // Returns the title band so callers can add to it. Body lines start at 10 mm and take 4.2 mm
    // each: four lines end at 26.8 mm within the default 30, but a fifth (NIP) line ends at 31.0,
    // so callers with withNip pass a greater height.
    Band &t = r.addBand(BandType::Title, height);
    // Long titles take a second line rather than run under the date.
    t.addText({0, 0, 152, 9.5}, title, Font{10.5, true}, Qt::AlignLeft | Qt::AlignTop).wrap().named(QStringLiteral("title"));
    // The print date and time fill the 38 mm to the right of the 152 mm title cell.
    t.addSystem({152, 0, kWidth - 152, 5}, report::SystemData::DateTime, QStringLiteral("%1"), Font{8}, kRight)
        .named(QStringLiteral("printed"));
    QStringList lines{body.name1, body.name2, body.town, body.street};
    if (withNip)
        lines << body.nip;
    // Only the first body line is bold; lines are named body1 upwards in order.
    for (int i = 0; i < lines.size(); ++i)
        t.addText({0, 10 + 4.2 * i, 100, 4.2}, lines[i], Font{8, i == 0}).named(QStringLiteral("body%1").arg(i + 1));
    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1.5, kWidth, 4.5}, report::SystemData::PageNumber, QStringLiteral("Strona: %1"), Font{7}, kRight)
        .named(QStringLiteral("page"));
    return t;
}

// The document lines: two lines per document under two-line headings.
const double kDocX[] = {0, 24, 41, 66, 86, 106, 126, 162, kWidth};
QRectF docCell(int c, int line, double x0 = 0, double x1 = 0)
{
    return QRectF(kDocX[c] + 0.5 + x0, 0.5 + 4.2 * line, kDocX[c + 1] - kDocX[c] - 1 - x0 + x1, 4.2);
}

// `owedAmounts`: the open amounts as owed, payments lowering them.
void documentBands(report::Report &r, store::Query &docs, DocumentsLayout layout, const QString &openHeading,
                   bool owedAmounts = false)
{
    const bool settlement = layout == DocumentsLayout::Settlement;
    Band &h = r.addBand(BandType::ColumnHeader, 10);
    h.repeatOnEveryPage = true;
    h.addLine({0, 9.6}, {kWidth, 9.6}, 0.3);
    // Headings are indexed by column 0 to 7. An empty bottom heading (Rozlicz. in settlement,
    // Treść always) is skipped below, leaving that second heading line blank.
    const QString top[] = {s("Symb.    Numer"), s("Data dok."), settlement ? openHeading : s("Paragraf"),
                           settlement ? s("Rozlicz.") : s("Typ"), s("Konto WN"), s("Konto MA"), s("Data płat."),
                           s("Treść")};
    const QString bottom[] = {s("Identyfikator"), s("Data dow."), settlement ? s("Storno") : s("Dział"),
                              settlement ? QString() : s("Placów."), s("Kwota WN"), s("Kwota MA"), s("Kontrahent"),
                              QString()};
    for (int c = 0; c < 8; ++c) {
        // Amount columns 4 and 5, and the open-amount column 2 in the settlement layout, are
        // right-aligned to line up with their figures.
        const Qt::Alignment a = (c == 4 || c == 5 || (settlement && c == 2)) ? kRight : kLeft;
        // The mark beside the open amount keeps a little distance from it.
        const double gap = settlement && c == 3 ? 2 : 0;
        h.addText(docCell(c, 0, gap), top[c], kHead, a).named(QStringLiteral("h%1a").arg(c));
        if (!bottom[c].isEmpty())
            h.addText(docCell(c, 1), bottom[c], kHead, a).named(QStringLiteral("h%1b").arg(c));
    }

    // The band is 9.4 mm: two 4.2 mm lines from 0.5 mm plus the separator at 9.2 mm.
    Band &d = r.addBand(BandType::Detail, 9.4);
    d.stretch = true;
    // Symbol and number sit side by side on column 0's first line, so they use fixed rectangles
    // instead of docCell.
    d.addField(QRectF(0.5, 0.5, 9, 4.2), QStringLiteral("Dsymbol"), {}, kText).named(QStringLiteral("Dsymbol"));
    d.addField(QRectF(10, 0.5, 15.5, 4.2), QStringLiteral("Dnumer"), {}, kText).named(QStringLiteral("Dnumer"));
    d.addField(docCell(0, 1), QStringLiteral("Diden"), {}, kBold).named(QStringLiteral("Diden"));
    d.addField(docCell(1, 0), QStringLiteral("Ddatadok"), {}, kText).named(QStringLiteral("Ddatadok"));
    d.addField(docCell(1, 1), QStringLiteral("Ddatadow"), {}, kText).named(QStringLiteral("Ddatadow"));
    if (settlement) {
        // With owedAmounts the open amount is printed through owed, with payments negative;
        // otherwise the stored Kwota is printed as it is.
        if (owedAmounts)
            addOwed(d, docCell(2, 0), kText, QStringLiteral("Kwota"));
        else
            d.addField(docCell(2, 0), QStringLiteral("Kwota"), kMask, kText, kRight).named(QStringLiteral("Kwota"));
        d.addField(docCell(2, 1), QStringLiteral("Storno"), {}, kText, kRight).named(QStringLiteral("Storno"));
        d.addField(docCell(3, 0, 2), QStringLiteral("Rozliczony"), {}, kText).named(QStringLiteral("Rozliczony"));
    } else {
        d.addField(docCell(2, 0), QStringLiteral("Eparagraf"), {}, kText).named(QStringLiteral("Eparagraf"));
        d.addField(docCell(2, 1), QStringLiteral("Edzial"), {}, kText).named(QStringLiteral("Edzial"));
        d.addField(docCell(3, 0), QStringLiteral("Etyp"), {}, kText).named(QStringLiteral("Etyp"));
        d.addField(docCell(3, 1), QStringLiteral("Eplacowka"), {}, kText).named(QStringLiteral("Eplacowka"));
    }
    d.addField(docCell(4, 0), QStringLiteral("Kwn"), {}, kText, kRight).named(QStringLiteral("Kwn"));
    d.addField(docCell(4, 1), QStringLiteral("Kwotawn"), kMask, kBold, kRight).named(QStringLiteral("Kwotawn"));
    d.addField(docCell(5, 0), QStringLiteral("Kma"), {}, kText, kRight).named(QStringLiteral("Kma"));
    d.addField(docCell(5, 1), QStringLiteral("Kwotama"), kMask, kBold, kRight).named(QStringLiteral("Kwotama"));
    d.addField(docCell(6, 0), QStringLiteral("Ddataplatnosci"), {}, kText).named(QStringLiteral("Ddataplatnosci"));
    d.addField(docCell(6, 1), QStringLiteral("EKnazwa"), {}, kText).named(QStringLiteral("EKnazwa"));
    // The description spans both lines of the last column (8.4 mm = 2 × 4.2) and wraps within it.
    d.addField(QRectF(kDocX[7] + 0.5, 0.5, kDocX[8] - kDocX[7] - 1, 8.4), QStringLiteral("Dtresc"), {}, Font{7},
               Qt::AlignLeft | Qt::AlignTop)
        .wrap()
        .named(QStringLiteral("Dtresc"));
    d.addLine({0, 9.2}, {kWidth, 9.2}, 0.1);

    // Totals are taken before setDataSource, and each walk rewinds the query. In the documents
    // layout open stays 0 and gets no cell.
    const double debit = total(docs, QStringLiteral("Kwotawn")), credit = total(docs, QStringLiteral("Kwotama"));
    const double open = !settlement ? 0 : owedAmounts ? totalOwed(docs) : total(docs, QStringLiteral("Kwota"));
    Band &sum = r.addBand(BandType::Summary, 7);
    sum.addLine({0, 0.5}, {kWidth, 0.5}, 0.3);
    // "Razem:" spans columns 0 and 1, 41 mm wide.
    sum.addText(QRectF(kDocX[0], 1.5, kDocX[2], 4.5), QStringLiteral("Razem:"), kBold);
    // The lambda copies v, so every printing shows the total fixed at build time, not a per-row
    // value.
    auto sumCell = [&sum](int c, double v, const QString &name) {
        sum.addExpression(QRectF(kDocX[c] + 0.5, 1.5, kDocX[c + 1] - kDocX[c] - 1, 4.5),
                          [v](const Context &ctx) -> QString { return money(v, ctx.locale()); }, kBold, kRight)
            .named(name);
    };
    sumCell(4, debit, QStringLiteral("sumKwotawn"));
    sumCell(5, credit, QStringLiteral("sumKwotama"));
    if (settlement)
        sumCell(2, open, QStringLiteral("sumKwota"));
    r.setDataSource(docs);
}

// Empty or blank parts are left out, so no double separators appear; parts "A", "", "B" give "A
// B".
QString joined(const store::FieldReader &row, std::initializer_list<const char *> columns, const QString &sep = QStringLiteral(" "))
{
    QStringList parts;
    for (const char *c : columns) {
        const QString v = row.text(QString::fromLatin1(c)).trimmed();
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join(sep);
}

// A column's text after a prefix, or nothing when it is empty.
QString flat(const store::FieldReader &row, const char *column, const QString &prefix)
{
    // With prefix "/" and Nr_lokalu "5" gives "/5"; an empty column gives nothing, so no bare
    // prefix is printed.
    const QString v = row.text(QString::fromLatin1(column)).trimmed();
    return v.isEmpty() ? QString() : QString(prefix + v);
}

// The contractor's lines of the unsettled reports: number over tax number,
// name over second name, town over street, the amount.
const double kEkX[] = {0, 24, 92, 160, kWidth};
// Four columns of 24, 68, 68 and 30 mm; the amount KR is on the first line of the last column, and
// its font differs between the two unsettled reports.
void contractorLines(Band &d, const Font &amountFont)
{
    auto cell = [](int c, int line) {
        return QRectF(kEkX[c] + 0.5, 0.5 + 4.2 * line, kEkX[c + 1] - kEkX[c] - 1, 4.2);
    };
    d.addField(cell(0, 0), QStringLiteral("numer"), {}, kBold).named(QStringLiteral("numer"));
    d.addField(cell(0, 1), QStringLiteral("nip"), {}, kBold).named(QStringLiteral("nip"));
    d.addField(cell(1, 0), QStringLiteral("nazwa"), {}, kText).named(QStringLiteral("nazwa"));
    d.addField(cell(1, 1), QStringLiteral("nazwa2"), {}, kText).named(QStringLiteral("nazwa2"));
    d.addExpression(cell(2, 0), [](const Context &c) -> QString {
        return joined(c.row(), {"miasto_kod", "miasto_poczta"});
    }, kText).named(QStringLiteral("miasto"));
    d.addExpression(cell(2, 1), [](const Context &c) -> QString {
        return joined(c.row(), {"adres", "Nr_domu", "Nr_lokalu"});
    }, kText).named(QStringLiteral("adres"));
    d.addField(cell(3, 0), QStringLiteral("KR"), kMask, amountFont, kRight).named(QStringLiteral("KR"));
}

// Column headings run across the first line; the second line carries only "NIP" under "Numer". The
// rule sits 0.4 mm above the band's bottom, so it follows heights of 10 or 15.
Band &contractorHeader(report::Report &r, const QString &amountHeading, double height)
{
    Band &h = r.addBand(BandType::ColumnHeader, height);
    h.repeatOnEveryPage = true;
    const QString headings[] = {QStringLiteral("Numer"), QStringLiteral("Nazwa"), QStringLiteral("Adres"), amountHeading};
    for (int c = 0; c < 4; ++c)
        h.addText(QRectF(kEkX[c] + 0.5, 0.5, kEkX[c + 1] - kEkX[c] - 1, 4.2), headings[c], kHead, c == 3 ? kRight : kLeft)
            .named(QStringLiteral("h%1").arg(c));
    h.addText(QRectF(kEkX[0] + 0.5, 4.7, kEkX[1] - 1, 4.2), QStringLiteral("NIP"), kHead).named(QStringLiteral("hnip"));
    h.addLine({0, height - 0.4}, {kWidth, height - 0.4}, 0.3);
    return h;
}

// "Razem:" is right-aligned in the address column, next to the total in the amount column.
void amountSummary(report::Report &r, double amount, const Font &font)
{
    Band &sum = r.addBand(BandType::Summary, 7);
    sum.addLine({0, 0.5}, {kWidth, 0.5}, 0.3);
    sum.addText(QRectF(kEkX[2], 1.5, kEkX[3] - kEkX[2], 4.5), QStringLiteral("Razem:"), kBold, kRight);
    sum.addExpression(QRectF(kEkX[3] + 0.5, 1.5, kEkX[4] - kEkX[3] - 1, 4.5),
                      [amount](const Context &c) -> QString { return money(amount, c.locale()); }, font, kRight)
        .named(QStringLiteral("sumKR"));
}

} // namespace

// Reads the first param row by _id. An empty table gives a default Body, so the title prints blank
// body lines. Each value is trimmed.
Body Body::read(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT f_nazwa1, f_nazwa2, f_miasto, f_ulica, f_nip FROM param ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty())
        return {};
    auto t = [&q](const char *c) { return q.text(QString::fromLatin1(c)).trimmed(); };
    return {t("f_nazwa1"), t("f_nazwa2"), t("f_miasto"), t("f_ulica"), t("f_nip")};
}

report::Document documentsReport(store::Query &docs, const Body &body, DocumentsLayout layout)
{
    report::Report r;
    frame(r, layout == DocumentsLayout::Documents ? QStringLiteral("RAPORT - dowody") : QStringLiteral("RAPORT - rozliczenie"),
          body);
    // The "Nie rozlicz" heading is used only by the settlement layout; the documents layout puts
    // "Paragraf" in that column.
    documentBands(r, docs, layout, QStringLiteral("Nie rozlicz"));
    return r.layout();
}

// Everything sits in one 46 mm summary band, with no data source. Values are formatted once with
// r.locale when the layout is built.
report::Document accountReport(const AccountReportData &data, const Body &body)
{
    report::Report r;
    frame(r, QStringLiteral("RAPORT - stan konta"), body);
    Band &b = r.addBand(BandType::Summary, 46);
    b.addText({0, 0, 20, 5}, QStringLiteral("FILTR:"), kBold);
    b.addText({22, 0, 16, 5}, QStringLiteral("Od daty:"), kText);
    b.addText({38, 0, 25, 5}, data.from, kBold).named(QStringLiteral("from"));
    b.addText({66, 0, 16, 5}, QStringLiteral("Do daty:"), kText);
    b.addText({82, 0, 25, 5}, data.to, kBold).named(QStringLiteral("to"));
    const char *filters[] = {"Typ", "Paragraf", "Miejsc", "Oddział", "Plac.", "Kontrahent"};
    for (int i = 0; i < 6; ++i) {
        // Six filter columns, 28 mm apart from 22 mm, so the last one starts at 162 and ends at
        // 189.
        b.addText({22.0 + 28 * i, 7, 27, 4.5}, s(filters[i]), kHead).named(QStringLiteral("f%1").arg(i));
        b.addText({22.0 + 28 * i, 11.5, 27, 4.5}, data.filters[i], kText).named(QStringLiteral("filter%1").arg(i));
    }
    b.addLine({0, 18}, {kWidth, 18}, 0.2);
    const QString headings[] = {QStringLiteral("Konto"), QStringLiteral("Kwota WN"), QStringLiteral("Kwota MA"),
                                QStringLiteral("SALDO")};
    const double x[] = {0, 40, 90, 140, kWidth};
    const QLocale locale = r.locale;
    const QString values[] = {data.account, money(data.debit.toDouble(), locale), money(data.credit.toDouble(), locale),
                              money((data.debit - data.credit).toDouble(), locale)};
    const char *names[] = {"account", "debit", "credit", "balance"};
    for (int i = 0; i < 4; ++i) {
        b.addText({x[i] + 0.5, 20, x[i + 1] - x[i] - 1, 5}, headings[i], kHead, i ? kRight : kLeft);
        b.addText({x[i] + 0.5, 25.5, x[i + 1] - x[i] - 1, 5}, values[i], Font{9, true}, i ? kRight : kLeft)
            .named(QString::fromLatin1(names[i]));
    }
    const char *by[] = {"Wyszukiwanie wg daty dowodu", "Wyszukiwanie wg daty dokumentu", "Wyszukiwanie wg daty płatności"};
    // qBound keeps the index in range: -1 prints the first wording, 5 prints the third.
    b.addText({0, 35, kWidth, 5}, s(by[qBound(0, data.dateColumn, 2)]), kText).named(QStringLiteral("by"));
    return r.layout();
}

report::Document contractorTotalsReport(store::Query &totals, const Body &body, bool onlyNonZero)
{
    report::Report r;
    // onlyNonZero changes only the title; which rows appear is decided by the totals query.
    frame(r, onlyNonZero ? s("RAPORT - stan kont według kontrahentów salda <> 0")
                         : s("RAPORT - stan kont według kontrahentów"),
          body);
    const double x[] = {0, 85, 120, 155, kWidth};
    const QString headings[] = {QStringLiteral("Kontrahent"), QStringLiteral("Kwota WN"), QStringLiteral("Kwota MA"),
                                QStringLiteral("SALDO")};
    const char *fields[] = {"EKnazwa", "WNsum", "MAsum", "saldo1"};
    Band &h = r.addBand(BandType::ColumnHeader, 6);
    h.repeatOnEveryPage = true;
    Band &d = r.addBand(BandType::Detail, 5);
    for (int i = 0; i < 4; ++i) {
        const QRectF cell(x[i] + 0.5, 0.5, x[i + 1] - x[i] - 1, 4.2);
        h.addText(cell, headings[i], kHead, i ? kRight : kLeft).named(QStringLiteral("h%1").arg(i));
        // The first column is plain text, left-aligned; the other three are amounts with the mask,
        // bold and right-aligned.
        d.addField(cell, QString::fromLatin1(fields[i]), i ? kMask : QString(), i ? kBold : kText, i ? kRight : kLeft)
            .named(QString::fromLatin1(fields[i]));
    }
    h.addLine({0, 5.6}, {kWidth, 5.6}, 0.3);
    d.addLine({0, 4.9}, {kWidth, 4.9}, 0.1);
    r.setDataSource(totals);
    return r.layout();
}

report::Document unsettledReport(store::Query &contractors, const Body &body)
{
    report::Report r;
    frame(r, s("RAPORT - zestawienie zapisów nie rozliczonych wg kontrahentów"), body);
    contractorHeader(r, s("Kwota do zapłaty"), 10);
    Band &d = r.addBand(BandType::Detail, 9.4);
    contractorLines(d, kText);
    d.addLine({0, 9.2}, {kWidth, 9.2}, 0.1);
    // The KR total is summed before the contractors query becomes the data source.
    amountSummary(r, total(contractors, QStringLiteral("KR")), kText);
    r.setDataSource(contractors);
    return r.layout();
}

report::Document unsettledDetailedReport(store::Query &contractors, store::Table &documents, const Body &body)
{
    report::Report r;
    frame(r, s("RAPORT - zestawienie zapisów nie rozliczonych wg kontrahentów szczegółowo"), body);
    // A 15 mm header: contractor headings on its first two lines, document headings from 9.4 mm,
    // and the rule at 14.6 mm.
    Band &h = contractorHeader(r, s("Suma nie rozl."), 15);
    const double x[] = {0, 10, 22, 50, 68, 86, 132, 151, 172, kWidth};
    const char *docHeadings[] = {"Symb.", "Numer", "Identyfikator", "Data dok.", "Data płat.", "Treść", "Kwota WN",
                                 "Nie rozliczone", "Odsetki"};
    for (int i = 0; i < 9; ++i)
        h.addText(QRectF(x[i] + 0.5, 9.4, x[i + 1] - x[i] - 1, 4.2), s(docHeadings[i]), Font{7, true},
                  i >= 6 ? kRight : kLeft)
            .named(QStringLiteral("d%1").arg(i));

    Band &d = r.addBand(BandType::Detail, 9.4);
    contractorLines(d, kBold);
    // A rule on each contractor's top edge separates one contractor's block from the next.
    d.addLine({0, 0}, {kWidth, 0}, 0.2);

    Band &sub = r.addBand(BandType::SubDetail, 4.4);
    const char *fields[] = {"Dsymbol", "Dnumer", "Diden", "Ddatadok", "Ddataplatnosci", "Dtresc", "Kwotawn", "Kwota",
                            "odsetki"};
    for (int i = 0; i < 9; ++i) {
        const QRectF cell(x[i] + 0.5, 0.2, x[i + 1] - x[i] - 1, 4);
        // The "Nie rozliczone" column is printed through owed, so payments show as negative
        // amounts.
        if (i == 7) {
            addOwed(sub, cell, Font{7}, QString::fromLatin1(fields[i]));
            continue;
        }
        // Columns 6 and up are amounts with the mask, right-aligned; only the identifier (column
        // 2) is bold.
        sub.addField(cell, QString::fromLatin1(fields[i]), i >= 6 ? kMask : QString(), i == 2 ? Font{7, true} : Font{7},
                     i >= 6 ? kRight : kLeft)
            .named(QString::fromLatin1(fields[i]));
    }
    amountSummary(r, total(contractors, QStringLiteral("KR")), kBold);
    r.setDataSource(contractors);
    // For each contractor row, documents is limited to the range from that contractor's numer to
    // the same numer, before that contractor's sub-detail lines print.
    r.setSubDetail(documents, [&documents](const store::FieldReader &master) {
        const QVariant n = master.value(QStringLiteral("numer"));
        documents.setRange({n}, {n});
    });
    return r.layout();
}

report::Document balanceConfirmation(store::Query &docs, const store::FieldReader &ek, const Body &body,
                                     const QString &text, const QString &day)
{
    report::Report r;
    // A title height of 34 mm leaves room for the fifth body line, the NIP, which withNip adds.
    Band &t = frame(r, s("POTWIERDZENIE SALDA NA DZIEŃ ") + day, body, 34, true);
    const QString lines[] = {
        ek.text(QStringLiteral("Nazwa")).trimmed(),
        ek.text(QStringLiteral("Nazwa2")).trimmed(),
        joined(ek, {"Miasto_kod", "Miasto"}),
        joined(ek, {"Adres", "Nr_domu"}) + flat(ek, "Nr_lokalu", QStringLiteral("/")),
        flat(ek, "NIP", QStringLiteral("NIP: ")),
    };
    // The contractor's five lines sit in the right half at 110 mm, level with the body's lines on
    // the left.
    for (int i = 0; i < 5; ++i)
        t.addText({110, 10 + 4.2 * i, 80, 4.2}, lines[i], Font{8, i == 0}).named(QStringLiteral("ek%1").arg(i + 1));
    // The confirmation text goes in a child band of the title, so it prints right under it.
    auto &memo = t.addChild(10);
    memo.stretch = true;
    memo.addText({0, 1, kWidth, 8}, text, Font{8}, Qt::AlignLeft | Qt::AlignTop).wrap().named(QStringLiteral("text"));

    // Open amounts are printed as owed, so the confirmed balance has payments subtracted.
    documentBands(r, docs, DocumentsLayout::Settlement, QStringLiteral("Nie rozliczone"), true);
    // Relies on documentBands having added the summary band. Its height is raised to 30 mm to take
    // the signature lines at 19.5 mm and captions at 20 to 24.5 mm.
    Band *sum = r.band(BandType::Summary);
    sum->height = 30;
    // The open amount leads in the confirmation.
    if (report::Element *e = sum->element(QStringLiteral("sumKwota")))
        e->font = Font{9, true};
    sum->addText({0, 20, 70, 4.5}, QStringLiteral("podpis"), kText, kCentre).named(QStringLiteral("sign1"));
    sum->addLine({0, 19.5}, {70, 19.5}, 0.1).named(QStringLiteral("line1"));
    sum->addText({120, 20, 70, 4.5}, QStringLiteral("podpis - potwierdzenie"), kText, kCentre).named(QStringLiteral("sign2"));
    sum->addLine({120, 19.5}, {kWidth, 19.5}, 0.1).named(QStringLiteral("line2"));
    return r.layout();
}

// Prints one document from ddkn's current record, everything in one 90 mm detail band.
report::Document documentPrint(store::Table &ddkn)
{
    report::Report r;
    r.title = s("DOWÓD KSIĘGOWY");
    r.margins = QMarginsF(10, 10, 10, 10);
    Band &d = r.addBand(BandType::Detail, 90);
    d.addText({0, 0, 60, 7}, s("DOWÓD KSIĘGOWY"), Font{12, true});
    d.addExpression({60, 0, 50, 7}, [](const Context &c) -> QString {
        // Symbol and number are joined untrimmed, with a slash between them: "S" and "7" give
        // "S/7".
        return c.row().text(QStringLiteral("Dsymbol")) + QLatin1Char('/') + c.row().text(QStringLiteral("Dnumer"));
    }, Font{12, true}).named(QStringLiteral("number"));
    const char *dateLabels[] = {"Data dowodu:", "Data dokumentu:", "Data płatności:"};
    const char *dateFields[] = {"Ddatadow", "Ddatadok", "Ddataplatnosci"};
    for (int i = 0; i < 3; ++i) {
        d.addText({120, 10.0 + 5 * i, 35, 5}, s(dateLabels[i]), kText);
        d.addField({155, 10.0 + 5 * i, 35, 5}, QString::fromLatin1(dateFields[i]), {}, kBold)
            .named(QString::fromLatin1(dateFields[i]));
    }
    const char *flagLabels[] = {"Identyfikator", "Zatwierdzony:", "Rodzaj:", "Storno:"};
    const char *flagFields[] = {"Diden", "Zatwierdzony", "Rodzaj", "Storno"};
    for (int i = 0; i < 4; ++i) {
        d.addText({0, 10.0 + 5 * i, 30, 5}, s(flagLabels[i]), kText);
        d.addField({30, 10.0 + 5 * i, 60, 5}, QString::fromLatin1(flagFields[i]), {}, kBold)
            .named(QString::fromLatin1(flagFields[i]));
    }
    d.addField({0, 32, kWidth, 10}, QStringLiteral("Dtresc"), {}, kText, Qt::AlignLeft | Qt::AlignTop)
        .wrap()
        .named(QStringLiteral("Dtresc"));
    d.addText({0, 44, 20, 5}, QStringLiteral("Dekret:"), kBold);
    const char *codeHeadings[] = {"WN", "MA", "Typ", "Paragraf", "Miejsc", "Oddział", "Plac.", "Kontrahent"};
    for (int i = 0; i < 8; ++i)
        d.addText({20.0 + 20 * i, 44, 19, 5}, s(codeHeadings[i]), kHead, kCentre);
    // All eight codes are joined with '-' in a fixed order, so empty codes leave adjacent dashes:
    // only Kwn "A" and Kma "B" set gives "A-B------".
    d.addExpression({20, 49, 160, 5}, [](const Context &c) -> QString {
        QStringList codes;
        for (const char *f : {"Kwn", "Kma", "Ktyp", "Kparagraf", "Kmiejscowosc", "Koddzial", "Kplacowka", "Kkontrahent"})
            codes << c.row().text(QString::fromLatin1(f));
        return codes.join(QLatin1Char('-'));
    }, kBold).named(QStringLiteral("codes"));
    d.addText({0, 58, 80, 5}, QStringLiteral("Kwota dokumentu"), kBold);
    d.addText({100, 58, 90, 5}, QStringLiteral("Kwota dokumentu po korekcie"), kBold);
    // The left side shows the document's own amounts (Dkwota…); the right side shows the amounts
    // after correction (Kwota…).
    const char *amounts[][2] = {{"Dkwotawn", "Dkwotama"}, {"Kwotawn", "Kwotama"}};
    for (int side = 0; side < 2; ++side) {
        const double x = side ? 100 : 0;
        d.addText({x, 64, 25, 5}, QStringLiteral("Kwota WN"), kText);
        d.addField({x + 25, 64, 35, 5}, QString::fromLatin1(amounts[side][0]), kMask, kBold, kRight)
            .named(QString::fromLatin1(amounts[side][0]));
        d.addText({x, 69, 25, 5}, QStringLiteral("Kwota MA"), kText);
        d.addField({x + 25, 69, 35, 5}, QString::fromLatin1(amounts[side][1]), kMask, kBold, kRight)
            .named(QString::fromLatin1(amounts[side][1]));
    }
    r.setCurrentRecord(ddkn);
    return r.layout();
}

} // namespace bookkeeping
