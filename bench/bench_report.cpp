// Figures of the report engine: a register of reminders with three positions
// each (group sums per month, a summary, boxed column header on every page,
// "Strona N z M" footer) laid out and written as PDF.
//   bench_report [reminders] [out.pdf]   (default 10000 reminders, a temporary file)
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"
#include "platform/text/format.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace report;

using bench::ms;

// Builds a reminder register in memory and times the report engine on it: first the layout into
// pages, then the PDF writing. The master source holds one row per reminder. A sub-detail callback
// refills a second source with three invoice rows for each master row. Bands for title, repeated
// column header, month footer, detail, sub-detail, summary and page footer sit on a fixed column
// grid, and band hooks keep the month and grand totals. Timings, page and item counts and the file
// size are printed to stdout.
int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is constructed, so the program runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Polish is made the default locale, so locale-aware number and date formatting follows Polish
    // conventions.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // A non-numeric first argument converts to 0, which leaves the register empty.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // The temporary directory, and the default PDF in it, is removed when main returns; pass a
    // path to keep the file.
    QTemporaryDir tmp;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.filePath(QStringLiteral("rejestr.pdf"));

    const QStringList names = {QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Sp. z o.o."),
                               QStringLiteral("Kowalski Jan"), QStringLiteral("Wiśniewska Małgorzata"),
                               QStringLiteral("Zakład Ślusarski Łęcki i Synowie")};
    MemorySource master({QStringLiteral("Numer"), QStringLiteral("Data"), QStringLiteral("K_konto"),
                         QStringLiteral("K_nazwa"), QStringLiteral("K_miasto_kod"), QStringLiteral("K_miasto"),
                         QStringLiteral("K_adres"), QStringLiteral("Razem"), QStringLiteral("Data_dor"),
                         QStringLiteral("Anulowane_S")});
    QList<QVector<QVariant>> rows;
    rows.reserve(count);
    const QDate start(2024, 1, 2);
    for (int i = 1; i <= count; ++i) {
        // Dates spread evenly over a year and never decrease as i grows. With 10000 rows, i = 5000
        // gives offset 182 (2024-07-02) and i = 10000 gives 365 (2025-01-01). The max keeps the
        // divisor nonzero.
        const QDate d = start.addDays(i * 365 / std::max(count, 1));
        // Row i = 1 gets account 221-1001, postal code 00-101, house number 2 and Razem 100 + 3.17
        // + 11.6 = 114.77. Every 50th row is marked X in Anulowane_S, and Data_dor is Data plus 7
        // days.
        rows.append({i, d, QStringLiteral("221-%1").arg(1000 + i % 9000), names[i % names.size()],
                     QStringLiteral("00-%1").arg(100 + i % 900), QStringLiteral("Łódź"),
                     QStringLiteral("ul. Źródlana %1").arg(i % 200 + 1), 100.0 + (i % 997) * 3.17 + 11.6,
                     d.addDays(7), i % 50 == 0 ? QStringLiteral("X") : QString()});
    }
    master.setRows(rows);
    MemorySource positions({QStringLiteral("Faktura"), QStringLiteral("Data_fakt")});

    Report r;
    r.title = QStringLiteral("EWIDENCJA WYSŁANYCH UPOMNIEŃ");
    r.orientation = QPageLayout::Landscape;
    r.setDataSource(master);
    // For each master row the callback replaces the rows of positions with three invoices named
    // after the reminder. For example, Numer 7 gives FV/7/1 to FV/7/3, dated 40, 35 and 30 days
    // before its Data.
    r.setSubDetail(positions, [&positions](const store::FieldReader &m) {
        const qint64 n = m.integer(QStringLiteral("Numer"));
        const QDate d = m.date(QStringLiteral("Data"));
        positions.setRows({{QStringLiteral("FV/%1/1").arg(n), d.addDays(-40)},
                           {QStringLiteral("FV/%1/2").arg(n), d.addDays(-35)},
                           {QStringLiteral("FV/%1/3").arg(n), d.addDays(-30)}});
    });

    // Columns: Lp | Nr | Data | Konto | Nazwa | Adres | rodzaj, okres | kwota | Data dor.
    const double x[] = {0, 10, 32, 54, 79, 139, 194, 229, 254, 277};
    // Column c spans x[c] to x[c + 1]; for c = 4 that is 79 to 139, width 60. The ten edges give
    // nine columns ending at 277, the width that every full-width element below uses.
    auto col = [&x](int c, double top, double h) { return QRectF(x[c], top, x[c + 1] - x[c], h); };
    // Insets a cell by 1 on each side, so column 4 becomes 80 to 138.
    auto in = [&col](int c, double top, double h) { return col(c, top, h).adjusted(1, 0, -1, 0); };
    const Font head{7, true};
    const Font body{8};
    const QString mask = QStringLiteral("###,###,##0.00");

    Band &title = r.addBand(BandType::Title, 14);
    title.addText({0, 0, 277, 8}, r.title, Font{12, true}, Qt::AlignCenter);
    title.addSystem({200, 8, 77, 5}, SystemData::DateTime, QStringLiteral("Wydruk z dnia %1"), Font{7},
                    Qt::AlignRight | Qt::AlignVCenter);

    Band &ch = r.addBand(BandType::ColumnHeader, 14);
    ch.repeatOnEveryPage = true;
    const char *heads[] = {"Lp", "Nr ewid. upomnienia", "Data wystawienia upomnienia", "Nr konta zobowiązanego",
                           "Nazwisko i imię lub nazwa (firma) zobowiązanego", "Adres (siedziba)"};
    // The first six headers fill the whole 14-high band and wrap their long titles.
    for (int c = 0; c < 6; ++c)
        ch.addCell(col(c, 0, 14), QString::fromUtf8(heads[c]), head, Qt::AlignCenter).wrap();
    // Należność spans columns 6 and 7 (194 to 254) in the upper half, with its two subheadings
    // below it at top 7.
    ch.addCell({x[6], 0, x[8] - x[6], 7}, QStringLiteral("Należność"), head, Qt::AlignCenter);
    ch.addCell(col(6, 7, 7), QStringLiteral("rodzaj, okres"), head, Qt::AlignCenter);
    ch.addCell(col(7, 7, 7), QStringLiteral("kwota"), head, Qt::AlignCenter);
    ch.addCell(col(8, 0, 14), QStringLiteral("Data daręczenia upomnienia"), head, Qt::AlignCenter).wrap();

    // Sums are kept by the hooks, as the callers of the engine do.
    text::Currency monthSum, total;
    // Rows are grouped by the year-month of Data, e.g. 2024-03. The generated dates never
    // decrease, so each month forms one run of rows.
    Group &month = r.addGroup([](const store::FieldReader &row) {
        return row.date(QStringLiteral("Data")).toString(QStringLiteral("yyyy-MM"));
    });
    Band &mf = month.footer(6);
    // The month sum is cleared only after the footer has printed, so sumMonth still shows the
    // month being closed and the next month starts from zero.
    mf.afterPrint = [&monthSum](BandEvent &) { monthSum = {}; };
    mf.addBox({0, 0, 277, 6}, TopBorder | BottomBorder);
    mf.addExpression({x[4], 0, x[7] - x[4], 6},
                     [](const Context &c) {
                         // Labels the month from the master row's Data in MM.yyyy form, e.g. Razem
                         // za 03.2024:.
                         return QStringLiteral("Razem za %1:").arg(
                             c.master().date(QStringLiteral("Data")).toString(QStringLiteral("MM.yyyy")));
                     },
                     Font{8, true}, Qt::AlignRight | Qt::AlignVCenter);
    // Formats the running month sum with the same mask as the detail amounts.
    mf.addExpression(in(7, 0, 6), [&](const Context &) { return text::formatNumber(monthSum.toDouble(), mask); },
                     Font{8, true}, Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("sumMonth"));

    Band &d = r.addBand(BandType::Detail, 9);
    // Stretch is set because the name field below wraps inside an 8-high cell.
    d.stretch = true;
    d.addLine({0, 0}, {277, 0}, 0.1);
    d.addSystem(in(0, 1, 4), SystemData::RowNumber, QStringLiteral("%1"), body, Qt::AlignRight | Qt::AlignTop);
    d.addField(in(1, 1, 4), QStringLiteral("Numer"), {}, body, Qt::AlignLeft | Qt::AlignTop);
    // Shows a bold X under the number for every 50th reminder and nothing otherwise.
    d.addField(in(1, 5, 4), QStringLiteral("Anulowane_S"), {}, Font{8, true}, Qt::AlignLeft | Qt::AlignTop);
    d.addField(in(2, 1, 4), QStringLiteral("Data"), {}, body, Qt::AlignLeft | Qt::AlignTop);
    d.addField(in(3, 1, 4), QStringLiteral("K_konto"), {}, body, Qt::AlignLeft | Qt::AlignTop);
    d.addField(in(4, 1, 8), QStringLiteral("K_nazwa"), {}, body, Qt::AlignLeft | Qt::AlignTop).wrap();
    d.addExpression(in(5, 1, 4),
                    [](const Context &c) -> QString {
                        return c.master().text(QStringLiteral("K_miasto_kod")) + u' ' +
                               c.master().text(QStringLiteral("K_miasto"));
                    },
                    body, Qt::AlignLeft | Qt::AlignTop);
    d.addField(in(5, 5, 4), QStringLiteral("K_adres"), {}, body, Qt::AlignLeft | Qt::AlignTop);
    d.addText(in(6, 1, 4), QStringLiteral("faktura,data:"), body, Qt::AlignLeft | Qt::AlignTop);
    d.addField(in(7, 1, 4), QStringLiteral("Razem"), mask, body, Qt::AlignRight | Qt::AlignTop);
    d.addField(in(8, 1, 4), QStringLiteral("Data_dor"), {}, body, Qt::AlignCenter | Qt::AlignTop);
    // Each printed reminder adds its Razem as money to both the month sum and the grand total. The
    // Currency values become double only when they are formatted.
    d.afterPrint = [&](BandEvent &e) {
        const auto a = e.context.master().money(QStringLiteral("Razem"));
        monthSum += a;
        total += a;
    };

    Band &sd = r.addBand(BandType::SubDetail, 4);
    sd.addField({x[6] + 1, 0, 19, 4}, QStringLiteral("Faktura"), {}, Font{7});
    // Invoice number and date sit inside column 6, beside the faktura,data: label of the detail
    // band.
    sd.addField({x[6] + 20, 0, 14, 4}, QStringLiteral("Data_fakt"), {}, Font{7});

    Band &sum = r.addBand(BandType::Summary, 10);
    sum.addBox({0, 2, 277, 7}, AllBorders, 0.5);
    sum.addText({x[4], 2, x[7] - x[4], 7}, QStringLiteral("RAZEM:"), Font{9, true}, Qt::AlignRight | Qt::AlignVCenter);
    sum.addExpression(in(7, 2, 7), [&](const Context &) { return text::formatNumber(total.toDouble(), mask); },
                      Font{9, true}, Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("sumTotal"));

    Band &pf = r.addBand(BandType::PageFooter, 6);
    pf.addLine({0, 1}, {277, 1}, 0.1);
    pf.addSystem({0, 1.5, 277, 4.5}, SystemData::PageNumber, QStringLiteral("Strona %1 z %2"), Font{7},
                 Qt::AlignCenter);

    // Both sums are reset before each run, so the hooks start from zero whenever layout is called.
    r.beforeRun = [&](const Context &) { monthSum = total = {}; };

    QElapsedTimer t;
    t.start();
    // Only the layout into pages is timed here; the PDF writing gets its own timing below.
    const Document doc = r.layout();
    const double layoutMs = ms(t);
    qsizetype items = 0;
    // Counts every placed item across all pages as a measure of the layout's size.
    for (const Page &p : doc.pages)
        items += p.items.size();
    // Positions are reported as count * 3 because the sub-detail callback always supplies three
    // rows.
    std::printf("layout: %d reminders, %d positions -> %lld pages, %lld items in %.0f ms\n", count, count * 3,
                qint64(doc.pages.size()), qint64(items), layoutMs);

    t.restart();
    QString error;
    // A failed write prints the engine's error and exits with 1.
    if (!writePdf(doc, out, &error)) {
        std::printf("PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = ms(t);
    // File size in MiB: the byte count divided by 1048576.
    std::printf("PDF: %.0f ms, %.1f MB (%s)\n", pdfMs, QFileInfo(out).size() / 1048576.0, qPrintable(out));
    std::printf("total %.0f ms (goal <= 5000 ms)\n", layoutMs + pdfMs);
    return 0;
}
