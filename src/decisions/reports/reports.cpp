/*
 * Builds the two landscape registers: decisions from "red" and receivables from "ren". The select
 * functions prepare a query over a date range, ordered by number. The register functions lay out a
 * report over such a query. Both registers go through frame, which sets the title, the office
 * heading, the column headings, the shared detail columns, the sum and the page number. It returns
 * the detail band, and the caller adds its two last columns to it. The sum lives in a shared
 * Currency that the detail band adds to after each row, that the summary reads, and that is reset
 * before each run.
 */
#include "decisions/reports/reports.h"

#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/text/currency.h"

#include <memory>

namespace decisions {

using report::Band;
using report::BandType;
using report::Context;
using report::Font;

namespace {

// Display mask for amounts, used for both the row amounts and the sum.
const QString kMask = QStringLiteral("###,###,##0.00");
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kRightTop = Qt::AlignRight | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Columns of both registers, millimetres from the left margin (277 mm body).
const double kX[] = {0, 10, 32, 72, 112, 192, 220, 245, 277};
// Cell of column c, inset 1 mm from each column line. For example, column 4 (112 to 192) gives x
// 113 and width 78. c must be from 0 to 7, since kX holds the nine column edges.
QRectF cell(int c, double top, double h) { return QRectF(kX[c] + 1, top, kX[c + 1] - kX[c] - 2, h); }

QString iso(const QDate &d)
{
    // A null or invalid date raises store::Error before anything is bound, so the query is never
    // opened with an empty date.
    if (!d.isValid())
        throw store::Error(QString::fromUtf8("Błędna data."));
    return d.toString(Qt::ISODate);
}

// Title, headings, the addressee column, the sum and the page footer that
// both registers share; the caller adds its two last columns.
Band &frame(report::Report &r, const QString &title, const Office &office, const QStringList &headings,
            std::shared_ptr<text::Currency> total)
{
    r.title = title;
    r.orientation = QPageLayout::Landscape;
    r.margins = QMarginsF(10, 10, 10, 10);
    // The report is produced even when the query returns no rows; the sum then prints as zero,
    // because it is reset before the run.
    r.printIfEmpty = true;
    Band &t = r.addBand(BandType::Title, 34);
    const QString lines[] = {office.name1, office.name2, office.address1, office.address2};
    // Four office lines, 4.5 mm apart; only the first (i == 0) is bold.
    for (int i = 0; i < 4; ++i)
        t.addText({0, 4.5 * i, 150, 4.5}, lines[i], Font{9, i == 0}).named(QStringLiteral("office%1").arg(i + 1));
    // Print date and time in the top right corner; 197 + 80 reaches the 277 mm body width.
    t.addSystem({197, 0, 80, 4.5}, report::SystemData::DateTime, QStringLiteral("%1"), Font{8}, Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("printed"));
    t.addText({0, 22, kX[8], 8}, title, Font{11, true}, kCentre).named(QStringLiteral("title"));

    Band &ch = r.addBand(BandType::ColumnHeader, 8);
    // Headings repeat on each page, so a long register stays readable.
    ch.repeatOnEveryPage = true;
    for (int c = 0; c < 8; ++c) {
        ch.addBox({kX[c], 0, kX[c + 1] - kX[c], 8});
        // A heading wider than its column takes two lines instead of losing letters.
        ch.addText(cell(c, 0, 8), headings.value(c), Font{8, true}, kCentre).wrap().named(QStringLiteral("h%1").arg(c));
    }

    Band &d = r.addBand(BandType::Detail, 14);
    // A 14 mm band that may grow when the wrapped number, road or remarks need more lines. The
    // line at its foot separates rows.
    d.stretch = true;
    d.addLine({0, 14}, {kX[8], 14}, 0.1);
    d.addSystem(cell(0, 1, 4), report::SystemData::RowNumber, QStringLiteral("%1"), Font{8}, kRightTop).named(QStringLiteral("lp"));
    d.addField(cell(1, 1, 4), QStringLiteral("DataWystawienia"), {}, Font{8}, kLeftTop).named(QStringLiteral("DataWystawienia"));
    d.addField(cell(2, 1, 12), QStringLiteral("Numer"), {}, Font{8}, kLeftTop).wrap().named(QStringLiteral("Numer"));
    d.addField(cell(3, 1, 12), QStringLiteral("Droga"), {}, Font{8}, kLeftTop).wrap().named(QStringLiteral("Droga"));
    d.addField(cell(4, 1, 4), QStringLiteral("Ek_Nazwa"), {}, Font{8, true}, kLeftTop).named(QStringLiteral("Ek_Nazwa"));
    d.addField(cell(4, 5, 4), QStringLiteral("Ek_Adres"), {}, Font{8}, kLeftTop).named(QStringLiteral("Ek_Adres"));
    d.addExpression(cell(4, 9, 4),
                    [](const Context &c) -> QString {
                        // Postcode and town joined by a space; the outer trim drops the space when
                        // either part is empty, e.g. "00-950" with no town gives "00-950".
                        const QString town = c.row().text(QStringLiteral("Ek_Miasto_kod")).trimmed() + QLatin1Char(' ')
                            + c.row().text(QStringLiteral("Ek_Miasto")).trimmed();
                        return town.trimmed();
                    },
                    Font{8}, kLeftTop)
        .named(QStringLiteral("Ek_Miasto"));
    d.addField(cell(5, 1, 4), QStringLiteral("Kwota"), kMask, Font{8}, kRightTop).named(QStringLiteral("Kwota"));
    // Adds each printed row's Kwota to the shared total; frame runs before the data source is set,
    // so the captured pointer is the link between detail and summary.
    d.afterPrint = [total](report::BandEvent &e) {
        *total += e.context.master().money(QStringLiteral("Kwota"));
    };

    Band &s = r.addBand(BandType::Summary, 9);
    s.addLine({0, 0}, {kX[8], 0}, 0.3);
    s.addText({kX[4], 1.5, kX[5] - kX[4] - 2, 5}, QStringLiteral("Razem:"), Font{8, true}, Qt::AlignRight | Qt::AlignVCenter);
    // Evaluated when the summary prints, after every detail row has added its amount.
    s.addExpression(cell(5, 1.5, 5),
                    [total](const Context &c) { return report::formatValue(total->toDouble(), kMask, c.locale()); },
                    Font{8, true}, Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("sum"));

    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1.5, kX[8], 4.5}, report::SystemData::PageNumber, QStringLiteral("Strona: %1"), Font{7},
                Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("page"));
    // Without this reset, a second run of the same report would add the rows onto the previous
    // sum.
    r.beforeRun = [total](const Context &) { *total = {}; };
    return d;
}

} // namespace

Office Office::read(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT FNazwa1, FNazwa2, FAdres1, FAdres2 FROM rparam"));
    q.open();
    // With no rparam record, the heading lines stay empty instead of the printout failing.
    if (q.isEmpty())
        return {};
    auto t = [&q](const char *f) { return q.text(QString::fromLatin1(f)).trimmed(); };
    return {t("FNazwa1"), t("FNazwa2"), t("FAdres1"), t("FAdres2")};
}

// Conditions are appended with AND; setting both onlyOneTime and onlyCyclic asks for Typ to be
// both '-' and 'C', so no rows come back.
void selectDecisions(store::Query &q, const DecisionRegisterFilter &f)
{
    QString sql = QStringLiteral("SELECT * FROM red WHERE (Anulowane = 'N') AND (DataWystawienia >= :od) "
                                 "AND (DataWystawienia <= :do)");
    if (f.onlyApproved)
        sql += QStringLiteral(" AND (Zatwierdzone = 'Z')");
    if (f.onlyOneTime)
        sql += QStringLiteral(" AND (Typ = '-')");
    if (f.onlyCyclic)
        sql += QStringLiteral(" AND (Typ = 'C')");
    sql += QStringLiteral(" ORDER BY Numer");
    // The query is closed and its bindings are cleared so that the same query object can take new
    // SQL. If iso throws below, the query is left closed.
    q.close();
    q.clearBindings();
    q.setSql(sql);
    q.bind(QStringLiteral("od"), iso(f.from));
    q.bind(QStringLiteral("do"), iso(f.to));
    q.open();
}

void selectPayments(store::Query &q, const QDate &from, const QDate &to, bool onlyOpen)
{
    QString sql = QStringLiteral("SELECT * FROM ren WHERE (Anulowane = 'N') AND (DataWystawienia >= :od) "
                                 "AND (DataWystawienia <= :do)");
    // Keeps receivables not marked 'R' in Rozliczone; rows where Rozliczone holds anything else
    // count as open.
    if (onlyOpen)
        sql += QStringLiteral(" AND (Rozliczone <> 'R')");
    sql += QStringLiteral(" ORDER BY Numer");
    q.close();
    q.clearBindings();
    q.setSql(sql);
    q.bind(QStringLiteral("od"), iso(from));
    q.bind(QStringLiteral("do"), iso(to));
    q.open();
}

report::Document decisionRegister(store::Query &rows, const Office &office)
{
    report::Report r;
    auto total = std::make_shared<text::Currency>();
    Band &d = frame(r, QString::fromUtf8("REJETR DECYZJI ZA ZAJĘCIE PASA DROGOWEGO DRÓG POWIATOWYCH - ROCZNIE"), office,
                    {QStringLiteral("Lp."), QStringLiteral("Data wyst."), QStringLiteral("Numer"),
                     QStringLiteral("Nr drogi"), QStringLiteral("Adresat"), QStringLiteral("Kwota"),
                     QString::fromUtf8("Data ważności"), QStringLiteral("Uwagi")},
                    total);
    d.addExpression(cell(6, 1, 4),
                    [](const Context &c) -> QString {
                        // 'T' in Bezterminowa prints only the word; any other value prints "Do
                        // daty:" with the date on the line below.
                        return c.row().text(QStringLiteral("Bezterminowa")) == QLatin1String("T")
                            ? QStringLiteral("Bezterminowa")
                            : QStringLiteral("Do daty:");
                    },
                    Font{8}, kLeftTop)
        .named(QStringLiteral("validity"));
    d.addExpression(cell(6, 5, 4),
                    [](const Context &c) -> QString {
                        if (c.row().text(QStringLiteral("Bezterminowa")) == QLatin1String("T"))
                            return QString();
                        // The validity date is formatted with no mask, in the report's locale.
                        return report::formatValue(c.row().value(QStringLiteral("DataWaznosci")), {}, c.locale());
                    },
                    Font{8}, kLeftTop)
        .named(QStringLiteral("DataWaznosci"));
    d.addField(cell(7, 1, 12), QStringLiteral("Uwagi"), {}, Font{7}, kLeftTop).wrap().named(QStringLiteral("Uwagi"));
    // The data source is attached after all bands exist; layout then produces the pages.
    r.setDataSource(rows);
    return r.layout();
}

report::Document paymentsRegister(store::Query &rows, const Office &office)
{
    report::Report r;
    auto total = std::make_shared<text::Currency>();
    Band &d = frame(r, QString::fromUtf8("REJETR PŁATNOŚCI - DECYZJE ZA ZAJĘCIE PASA DROGOWEGO DRÓG POWIATOWYCH"), office,
                    {QStringLiteral("Lp."), QStringLiteral("Data wyst."), QStringLiteral("Numer"),
                     QStringLiteral("Nr drogi"), QStringLiteral("Adresat"), QStringLiteral("Kwota"),
                     QString::fromUtf8("Termin płatności"), QString::fromUtf8("Data zapłaty")},
                    total);
    // The payments register's two last columns: payment due date and date paid, without the
    // decision's remarks.
    d.addField(cell(6, 1, 4), QStringLiteral("DataPlatnosci"), {}, Font{8}, kLeftTop).named(QStringLiteral("DataPlatnosci"));
    d.addField(cell(7, 1, 4), QStringLiteral("DataZaplaty"), {}, Font{8}, kLeftTop).named(QStringLiteral("DataZaplaty"));
    r.setDataSource(rows);
    return r.layout();
}

} // namespace decisions
