/*
 * Builds two landscape reports of unsettled entries with their reminders and enforcement titles,
 * shows each in a preview window, and connects the two print commands to the unsettled-entries
 * register and the main menu. The list report prints one row per record of a prepared query. The
 * summary report prints one row per entry of the register view and looks up the contractor, the
 * first reminder and that reminder's titles with separate queries while each row prints. Both
 * reports share the same frame, the column edges in kX and the headings, and each keeps a running
 * total that is cleared before every run and increased after every printed detail row.
 */
#include "unsettled_listings.h"
#include "dunning/frame/windows.h"

#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/registers/unsettled_entries.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/text/format.h"
#include "platform/widgets/prompt.h"

#include <QSqlQuery>

namespace dunning {

namespace {

using report::Band;
using report::BandType;
using report::Font;

const QString kTitle = QStringLiteral("ZESTAWIENIE ZAPISÓW NIE ROZLICZONYCH - UPOMNIEŃ - TYTUŁÓW WYK.");
const QString kMask = QStringLiteral("###,###,##0.00");
const Qt::Alignment kCentre = Qt::AlignCenter;
const Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;
const Qt::Alignment kRightTop = Qt::AlignRight | Qt::AlignTop;

// Lp, Nr dowodu, Nr fakt., Kwota, Data płatności, Nr upomnienia, Data upomnienia,
// Kwota upomnienia, Nr tytułu wyk., NIP, Nazwa, ID.
const double kX[] = {0, 10, 32, 72, 97, 119, 139, 161, 186, 211, 236, 267, 277};
// The inner box of column c, inset 0.8 on each side, so 1.6 narrower than the column: col(1, 0.5,
// 4) gives x 10.8 and width 20.4. kX holds 13 edges for 12 columns, so c runs from 0 to 11.
QRectF col(int c, double top, double h) { return QRectF(kX[c] + 0.8, top, kX[c + 1] - kX[c] - 1.6, h); }

// The headings fill whole columns, with no inset, in a 10-high band and wrap inside it. The twelve
// texts line up with the twelve columns of kX. The two reports differ only in the text of the
// invoice heading, so the caller passes it in.
void headings(Band &ch, const QString &invoiceHeading)
{
    ch.repeatOnEveryPage = true;
    const QStringList heads = {QStringLiteral("Lp"), QStringLiteral("Nr dowodu"), invoiceHeading,
                               QStringLiteral("Kwota"), QStringLiteral("Data płatności"),
                               QStringLiteral("Nr upomnienia"), QStringLiteral("Data upomnienia"),
                               QStringLiteral("Kwota upomnienia"), QStringLiteral("Nr tytułu wyk."),
                               QStringLiteral("NIP zobowiązanego"), QStringLiteral("Nazwa zobowiązanego"),
                               QStringLiteral("ID")};
    for (int c = 0; c < heads.size(); ++c)
        ch.addCell(QRectF(kX[c], 0, kX[c + 1] - kX[c], 10), heads[c], Font{7, true}, kCentre).wrap();
}

// Both reports share this landscape page and the bold title band spanning the full 277 width.
void frame(report::Report &r)
{
    r.title = kTitle;
    r.orientation = QPageLayout::Landscape;
    r.addBand(BandType::Title, 10).addText({0, 0, 277, 8}, kTitle, Font{11, true}, kCentre).named(QStringLiteral("title"));
}

// An empty document shows only a message and returns false, with no preview. Otherwise the preview
// opens as a modal dialog owned by the main menu window.
bool show(const report::Document &doc)
{
    if (doc.isEmpty()) {
        widgets::showMessage(QStringLiteral("Brak danych do wydruku."));
        return false;
    }
    report::PreviewDialog dlg(doc, windows().FMenu.get());
    dlg.setWindowTitle(doc.title);
    widgets::execDialog(&dlg);
    return true;
}

} // namespace

// One detail row per record of q, in the query's order. Each column entry gives the grid column,
// the field (also used as the element name), a number mask for amounts only, and the alignment.
report::Document unsettledWithRemindersList(store::Query &q)
{
    report::Report r;
    frame(r);
    r.setDataSource(q);
    headings(r.addBand(BandType::ColumnHeader, 10), QStringLiteral("Nr fakt./ dok."));
    Band &d = r.addBand(BandType::Detail, 5);
    const Font body{7};
    d.addSystem(col(0, 0.5, 4), report::SystemData::RowNumber, QStringLiteral("%1"), body, kRightTop)
        .named(QStringLiteral("lp"));
    struct Column {
        int c;
        const char *field, *mask;
        bool right;
    };
    const Column columns[] = {{1, "NUMDOW", nullptr, true},   {2, "IDENT_", nullptr, false},
                              {3, "KWOTAW", "###,###,##0.00", true}, {4, "DATPLA", nullptr, false},
                              {5, "numer", nullptr, true},    {6, "Data", nullptr, false},
                              {7, "kwota", "###,###,##0.00", true},  {8, "A05_numerS", nullptr, false},
                              {9, "A13_nip", nullptr, false}, {10, "K_nazwa", nullptr, false},
                              {11, "K_NUMER", nullptr, true}};
    for (const Column &c : columns)
        d.addField(col(c.c, 0.5, 4), QString::fromLatin1(c.field), c.mask ? QString::fromLatin1(c.mask) : QString(), body,
                   c.right ? kRightTop : kLeftTop)
            .named(QString::fromLatin1(c.field));
    // The total sits in a shared_ptr because the handlers that use it are stored in the report
    // after this function returns. beforeRun clears it, so a second run of the same report starts
    // again from zero. The total adds the reminder amount "kwota", and it prints under column 7,
    // "Kwota upomnienia".
    auto total = std::make_shared<text::Currency>();
    r.beforeRun = [total](const report::Context &) { *total = {}; };
    d.afterPrint = [total](report::BandEvent &e) { *total += e.context.master().money(QStringLiteral("kwota")); };
    Band &s = r.addBand(BandType::Summary, 8);
    s.addLine({0, 0.5}, {277, 0.5}, 0.3);
    s.addExpression(col(7, 1.5, 4.5), [total](const report::Context &c) -> QString {
        return text::formatNumber(total->toDouble(), kMask, c.locale());
    }, Font{7, true}, kRightTop).named(QStringLiteral("sum"));
    return r.layout();
}

// Each 14-high row grows to fit its text and starts with a thin rule that separates the entries.
// The handlers capture db by reference, so db must stay alive until layout() has run.
report::Document unsettledSummary(store::Table &entries, store::Database &db)
{
    report::Report r;
    frame(r);
    r.setDataSource(entries);
    headings(r.addBand(BandType::ColumnHeader, 10), QStringLiteral("Nr fakt./dok."));
    Band &d = r.addBand(BandType::Detail, 14);
    d.stretch = true;
    const Font body{7};
    d.addLine({0, 0}, {277, 0}, 0.1);
    d.addSystem(col(0, 0.5, 4), report::SystemData::RowNumber, QStringLiteral("%1"), body, kRightTop)
        .named(QStringLiteral("lp"));
    d.addField(col(1, 0.5, 4), QStringLiteral("NUMDOW"), {}, body, kRightTop).named(QStringLiteral("NUMDOW"));
    d.addField(col(2, 0.5, 4), QStringLiteral("IDENT_"), {}, body, kLeftTop).named(QStringLiteral("IDENT_"));
    d.addField(col(3, 0.5, 4), QStringLiteral("KWOTAW"), kMask, body, kRightTop).named(QStringLiteral("KWOTAW"));
    d.addField(col(4, 0.5, 4), QStringLiteral("DATPLA"), {}, body, kLeftTop).named(QStringLiteral("DATPLA"));
    // The contractor of the entry, its reminder and the titles of that reminder.
    auto contractor = [&db](const report::Context &c, int what) -> QString {
        // Runs one query per call, so three queries per row. Column 0 gives the NIP, 1 the name
        // and 2 "id_ek". The text is empty when no contractor's "numer" matches the entry's
        // "ID_KOP".
        QSqlQuery q = db.run(QStringLiteral("SELECT nip, nazwa, id_ek FROM ek WHERE numer = :n"),
                             {{QStringLiteral("n"), c.master().value(QStringLiteral("ID_KOP"))}});
        return q.next() ? q.value(what).toString() : QString();
    };
    d.addExpression(col(9, 0.5, 4), [contractor](const report::Context &c) -> QString { return contractor(c, 0); }, body,
                    kLeftTop).named(QStringLiteral("NIP"));
    d.addExpression(col(10, 0.5, 4), [contractor](const report::Context &c) -> QString { return contractor(c, 1); },
                    body, kLeftTop).named(QStringLiteral("Nazwa"));
    d.addExpression(col(11, 0.5, 4), [contractor](const report::Context &c) -> QString { return contractor(c, 2); },
                    body, kRightTop).named(QStringLiteral("Id_EK"));
    // Small italic captions on the first line of the row, above the reminder and title texts that
    // print at a top of 5.
    d.addText(QRectF(kX[5] + 0.8, 0.5, 40, 4), QStringLiteral("Lista upomnień"), Font{6, false, true}, kLeftTop);
    d.addText(QRectF(kX[8] + 0.8, 0.5, 20, 4), QStringLiteral("tytuów"), Font{6, false, true}, kLeftTop);
    // The reminder of the entry's first position by "_id" whose "faktura" equals the entry's
    // "IDENT_". It returns number, date, amount and "id_upn" in that order, or an empty list when
    // there is none. Both expressions below call it, so each row queries it twice.
    auto reminder = [&db](const report::Context &c) {
        QSqlQuery q = db.run(QStringLiteral("SELECT upn.numer, upn.data, upn.kwota, upn.id_upn FROM upp JOIN upn "
                                            "ON upn.id_upn = upp.id_upn WHERE upp.faktura = :f ORDER BY upp._id LIMIT 1"),
                             {{QStringLiteral("f"), c.master().text(QStringLiteral("IDENT_"))}});
        QVariantList out;
        if (q.next())
            out = {q.value(0), q.value(1), q.value(2), q.value(3)};
        return out;
    };
    d.addExpression(QRectF(kX[5] + 0.8, 5, kX[8] - kX[5] - 1.6, 4), [reminder](const report::Context &c) -> QString {
        const QVariantList v = reminder(c);
        if (v.isEmpty())
            return QString();
        // Only the first ten characters are parsed, so a value that carries a time part still
        // reads as yyyy-MM-dd.
        const QDate date = QDate::fromString(v[1].toString().left(10), Qt::ISODate);
        return v[0].toString() + QStringLiteral("   ") + c.locale().toString(date, QLocale::ShortFormat)
               + QStringLiteral("   ") + text::formatNumber(v[2].toDouble(), kMask, c.locale());
    }, body, kLeftTop).named(QStringLiteral("reminder"));
    // Every title with that reminder's "id_upn", in "id_tytn" order, one per line. Wrapping,
    // together with the row's stretch, lets more titles make the row taller.
    d.addExpression(QRectF(kX[8] + 0.8, 5, kX[9] - kX[8] - 1.6, 9), [reminder, &db](const report::Context &c) -> QString {
        const QVariantList v = reminder(c);
        if (v.isEmpty())
            return QString();
        QSqlQuery q = db.run(QStringLiteral("SELECT a05_numers FROM tytn WHERE id_upn = :id ORDER BY id_tytn"),
                             {{QStringLiteral("id"), v[3]}});
        QStringList titles;
        while (q.next())
            titles << q.value(0).toString();
        return titles.join(QLatin1Char('\n'));
    }, body, kLeftTop).named(QStringLiteral("titles")).wrap();
    // This total adds the entry amounts "KWOTAW", not the reminder amounts. It prints across
    // columns 2 and 3 with " zł".
    auto total = std::make_shared<text::Currency>();
    r.beforeRun = [total](const report::Context &) { *total = {}; };
    d.afterPrint = [total](report::BandEvent &e) { *total += e.context.master().money(QStringLiteral("KWOTAW")); };
    Band &s = r.addBand(BandType::Summary, 8);
    s.addLine({0, 0.5}, {277, 0.5}, 0.3);
    s.addExpression(QRectF(kX[2], 1.5, kX[4] - kX[2], 4.5), [total](const report::Context &c) -> QString {
        return text::formatNumber(total->toDouble(), QStringLiteral("###,###,##0.00 zł"), c.locale());
    }, Font{7, true}, kRightTop).named(QStringLiteral("sum"));
    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1, 277, 4}, report::SystemData::PageNumber, QStringLiteral("strona nr %1"), Font{7}, kCentre)
        .named(QStringLiteral("page"));
    return r.layout();
}

void printUnsettledList()
{
    // Closing and reopening runs the query again, so the list reflects the current data. The
    // document is fully laid out before the query closes again.
    store::Query &q = *DM->Qtytn1;
    q.close();
    q.open();
    const report::Document doc = unsettledWithRemindersList(q);
    q.close();
    show(doc);
}

// The flag is cleared and the view refreshed again before the preview opens, so the register shows
// all entries again. On any exception the flag is cleared, any failure of the second refresh is
// dropped, and the first exception is rethrown. On that path the statistics are not updated.
void printUnsettledSummary()
{
    // The entries view then keeps only entries that have a reminder.
    flags().summaryPrintRunning = true;
    try {
        DM->Tsfkrn->refresh();
        const report::Document doc = unsettledSummary(*DM->Tsfkrn, DM->DSP());
        flags().summaryPrintRunning = false;
        DM->Tsfkrn->refresh();
        show(doc);
    } catch (...) {
        flags().summaryPrintRunning = false;
        try {
            DM->Tsfkrn->refresh();
        } catch (const std::exception &) {
        }
        throw;
    }
    if (windows().FMenu)
        windows().FMenu->updateStatistics();
}

void registerUnsettledListings()
{
    // Wraps an action so that a std::exception becomes an error dialog instead of leaving the
    // handler. Handlers are set only on the windows that exist.
    auto guarded = [](void (*fn)()) {
        return [fn] {
            try {
                fn();
            } catch (const std::exception &e) {
                widgets::showError(e);
            }
        };
    };
    if (windows().FBsfkrn) {
        windows().FBsfkrn->printList = guarded(printUnsettledList);
        windows().FBsfkrn->printSummary = guarded(printUnsettledSummary);
    }
    if (windows().FMenu) {
        windows().FMenu->setActionHandler(PrintUnsettledEntries, guarded(printUnsettledList));
        windows().FMenu->setActionHandler(PrintUnsettledSummary, guarded(printUnsettledSummary));
    }
}

} // namespace dunning
