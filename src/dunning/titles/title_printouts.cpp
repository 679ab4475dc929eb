/*
 * Builds and shows the register printout of execution titles: a landscape report with a header
 * about the creditor and the enforcement authority, one detail row per title of the filtered view,
 * and signature and page-number bands. PrintTitleRegister is the driver. It saves the table's
 * filter, record and controls state, then runs the period and office dialogs and narrows the table
 * by filter and index range. Next it counts the titles and sums their amounts, reads creditor and
 * authority data from "param", "tytw" and "eus", and previews the report. Whether cancelled,
 * failed or finished, it ends in restore, which undoes the filter and range, refreshes, and moves
 * back to the saved title.
 */
#include "title_printouts.h"
#include "dunning/frame/windows.h"

#include "title_register.h"

#include "dunning/frame/data_module.h"
#include "dunning/registers/period_choice.h"
#include "dunning/registers/tax_office_choice.h"
#include "dunning/frame/main_window.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/text/format.h"
#include "platform/widgets/prompt.h"

namespace dunning {

namespace {

using report::Band;
using report::BandType;
using report::Font;

// Display mask for the row amounts: thousands grouped and always two decimals.
const QString kMask = QStringLiteral("###,###,##0.00");
const Qt::Alignment kCentre = Qt::AlignCenter;
const Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;

// Column edges of the landscape register, mm.
const double kX[] = {0, 8, 30, 80, 125, 160, 195, 220, 235, 250, 265, 277};

// Column c spans kX[c] to kX[c+1], so c runs 0..10. For example, col(3, 1, 14) starts at 80 mm and
// is 45 mm wide.
QRectF col(int c, double top, double h) { return QRectF(kX[c], top, kX[c + 1] - kX[c], h); }

// Row k's period is in "R32_okres", "R42_okres", and so on. The text field with the "S" suffix
// wins when it is non-empty; otherwise the date is formatted short, and an invalid date gives an
// empty string.
QString periodOf(const store::FieldReader &r, int row, const QLocale &locale)
{
    const QString base = QStringLiteral("R%1_okres").arg(32 + 10 * row);
    const QString text = r.text(base + QLatin1Char('S'));
    if (!text.isEmpty())
        return text;
    const QDate d = r.date(base);
    return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : QString();
}

} // namespace

// Resets head, then walks every record from first to eof, so the cursor ends past the last record.
// Type "1" adds "33_kwota"; any other type adds "R33_kwota", "R43_kwota", "R53_kwota" and
// "R63_kwota".
void countTitles(store::Table &t, TitleRegisterHead &head)
{
    head.count = 0;
    head.total = {};
    for (t.first(); !t.eof(); t.next()) {
        ++head.count;
        if (t.text(QStringLiteral("Typ")) == QLatin1String("1")) {
            head.total += t.money(QStringLiteral("33_kwota"));
        } else {
            for (int k = 0; k < 4; ++k)
                head.total += t.money(QStringLiteral("R%1_kwota").arg(33 + 10 * k));
        }
    }
}

report::Document titleRegisterReport(store::Table &titles, const TitleRegisterHead &head)
{
    report::Report r;
    r.title = QStringLiteral("EWIDENCJA TYTUŁÓW WYKONAWCZYCH");
    r.orientation = QPageLayout::Landscape;
    const Font small{7}, label{7, true}, body{8};
    Band &t = r.addBand(BandType::Title, 78);
    t.addText({0, 0, 277, 8}, r.title, Font{12, true}, kCentre).named(QStringLiteral("title"));
    t.addText({0, 9, 277, 5}, QStringLiteral("Organ egzekucyjny: ") + head.authority, Font{9}, kLeftTop)
        .named(QStringLiteral("authority"));
    t.addText({0, 15, 277, 5},
              QStringLiteral("Przesyła się niżej wymienione tytuły wykonawcze celem przymusowego ściągnięcia "
                             "należności :"),
              Font{9}, kLeftTop);
    t.addBox({0, 21, 277, 46});
    t.addText({2, 22, 60, 5}, QStringLiteral("WIERZYCIEL"), label, kLeftTop);
    t.addText({2, 27, 60, 4}, QStringLiteral("(pieczęć wierzyciela)"), small, kLeftTop);
    t.addText({70, 22, 60, 5}, QStringLiteral("DANE IDEN."), label, kLeftTop);
    t.addText({175, 22, 60, 5}, QStringLiteral("ADRES SIEDZIBY"), label, kLeftTop);
    struct Labelled {
        double x, y;
        const char *caption, *key;
    };
    const Labelled fields[] = {{70, 28, "Nazwa pełna", "t_nazwa"},
                               {70, 34, "Nazwa skrócona", "t_nazwa_skr"},
                               {70, 40, "Identyfikator REGON", "t_regon"},
                               {70, 46, "Nr teczki wierzyciela", nullptr},
                               {175, 28, "Kraj", "t_kraj"},
                               {175, 32.5, "Województwo", "t_woj"},
                               {175, 37, "Powiat", "t_powiat"},
                               {175, 41.5, "Ulica", "t_ulica"},
                               {175, 46, "Nr domu", "t_dom"},
                               {226, 46, "Nr lokalu", "t_lokal"},
                               {175, 50.5, "Miejscowość", "t_miasto"},
                               {175, 55, "Kod pocztowy", "t_kod"},
                               {226, 55, "Poczta", "t_poczta"},
                               {175, 59.5, "Telefon", "t_telefon"},
                               {226, 59.5, "Faks", nullptr},
                               {70, 59.5, "Teleks", nullptr}};
    // Captions whole ("Identyfikator REGON" is the longest); a value runs to
    // the next caption of its line or to the edge of its half of the box.
    constexpr double kCaption = 29;
    for (const Labelled &f : fields) {
        t.addText({f.x, f.y, kCaption, 4}, QString::fromUtf8(f.caption), small, kLeftTop)
            .wrap()
            .named(QStringLiteral("caption"));
        // Captions without a key print alone, with no value beside them.
        if (!f.key)
            continue;
        // A value ends at 173 mm in the left half or 276 mm in the right, cut to 1 mm before any
        // caption further right on the same line. Example: "Nr domu" at 175 stops at 225 because
        // of "Nr lokalu" at 226, so its width is 225 - 175 - 29 = 21.
        double end = f.x < 175 ? 173 : 276;
        for (const Labelled &g : fields)
            if (g.y == f.y && g.x > f.x && g.x < end)
                end = g.x - 1;
        t.addText({f.x + kCaption, f.y, end - f.x - kCaption, 4}, head.creditor.value(QString::fromLatin1(f.key)), body,
                  kLeftTop)
            .named(QString::fromLatin1(f.key));
    }
    t.addText({0, 68, 90, 5}, QStringLiteral("Liczba tytułów wykonawczych ogółem"), Font{8}, kLeftTop);
    t.addText({90, 68, 30, 5}, QString::number(head.count), Font{8, true}, kLeftTop).named(QStringLiteral("count"));
    t.addText({125, 68, 90, 5}, QStringLiteral("Kwota nalezności objętych tytułami ogółem (kol. 6)"), Font{8}, kLeftTop);
    // The total is captured by value and formatted at render time with the report's locale: two
    // decimals, no currency symbol.
    t.addExpression({215, 68, 40, 5}, [total = head.total](const report::Context &c) -> QString {
        return c.locale().toCurrencyString(total.toDouble(), QString(), 2);
    }, Font{8, true}, kLeftTop).named(QStringLiteral("total"));

    r.setDataSource(titles);
    Band &ch = r.addBand(BandType::ColumnHeader, 18);
    ch.repeatOnEveryPage = true;
    const Font head7{7, true};
    const char *heads[] = {"Lp", "Nr kolejny tytułu wyk.", "Nazwisko i imię lub nazwa (firma) zobowiązanego", "Adres",
                           "Nr konta"};
    for (int c = 0; c < 5; ++c)
        ch.addCell(col(c, 0, 14), QString::fromUtf8(heads[c]), head7, kCentre).wrap();
    // "Należność" spans columns 5 and 6 in the upper half, with "rodzaj, okres" and "kwota"
    // beneath it.
    ch.addCell({kX[5], 0, kX[7] - kX[5], 7}, QStringLiteral("Należność"), head7, kCentre);
    ch.addCell(col(5, 7, 7), QStringLiteral("rodzaj, okres"), head7, kCentre);
    ch.addCell(col(6, 7, 7), QStringLiteral("kwota"), head7, kCentre);
    ch.addCell(col(7, 0, 14), QStringLiteral("Rejon egzek."), head7, kCentre).wrap();
    ch.addCell({kX[8], 0, kX[10] - kX[8], 7}, QStringLiteral("Likwidacja tytułu wykonawczego"), Font{6, true}, kCentre)
        .wrap();
    ch.addCell(col(8, 7, 7), QStringLiteral("data"), head7, kCentre);
    ch.addCell(col(9, 7, 7), QStringLiteral("podpis"), head7, kCentre);
    ch.addCell(col(10, 0, 14), QStringLiteral("Podpis nadającego klauzulę wykonalności"), Font{5, true}, kCentre).wrap();
    // Column numbers 1 to 11 run along the bottom strip of the header, from y 14 to 18.
    for (int c = 0; c < 11; ++c)
        ch.addCell(col(c, 14, 4), QString::number(c + 1), Font{6}, kCentre);
    // "Uwagi" shares the last column with the clause signature.
    ch.addText({kX[10], 0, kX[11] - kX[10], 3}, QStringLiteral("Uwagi"), Font{5}, kCentre);

    // Four receivable lines of 3.6 mm start at y 1 and end at 15.4, just above the 16 mm rule.
    Band &d = r.addBand(BandType::Detail, 16);
    d.stretch = true;
    d.addLine({0, 16}, {277, 16}, 0.1);
    d.addSystem(col(0, 1, 4), report::SystemData::RowNumber, QStringLiteral("%1"), body, Qt::AlignHCenter | Qt::AlignTop)
        .named(QStringLiteral("lp"));
    d.addField(col(1, 1, 4).adjusted(1, 0, -1, 0), QStringLiteral("05_numerS"), {}, body, kLeftTop)
        .named(QStringLiteral("05_numerS"));
    d.addField(col(2, 1, 14).adjusted(1, 0, -1, 0), QStringLiteral("10_nazwa"), {}, body, kLeftTop)
        .named(QStringLiteral("10_nazwa")).wrap();
    d.addExpression(col(3, 1, 14).adjusted(1, 0, -1, 0), [](const report::Context &c) -> QString {
        const store::FieldReader &r = c.master();
        QString street = r.text(QStringLiteral("23_ulica"));
        // A house number follows the street after a space, and a flat number after a slash, each
        // only when non-empty; f[1] tells "24_dom" from "25_lokal". Example: "Polna", "3", "5"
        // gives "Polna 3/5", then a newline, the postcode and the town.
        for (const char *f : {"24_dom", "25_lokal"})
            if (!r.text(QString::fromLatin1(f)).isEmpty())
                street += (f[1] == '4' ? QStringLiteral(" ") : QStringLiteral("/")) + r.text(QString::fromLatin1(f));
        return street + QLatin1Char('\n') + r.text(QStringLiteral("27_kod")) + QLatin1Char(' ')
               + r.text(QStringLiteral("26_miejscowosc"));
    }, Font{7}, kLeftTop).named(QStringLiteral("address")).wrap();
    d.addField(col(4, 1, 14).adjusted(1, 0, -1, 0), QStringLiteral("55_numer_zob"), {}, Font{7}, kLeftTop).wrap();
    for (int k = 0; k < 4; ++k) {
        d.addExpression({kX[5] + 1, 1 + 3.6 * k, kX[6] - kX[5] - 2, 3.6}, [k](const report::Context &c) -> QString {
            // Row k reads "R31_rodzaj", "R41_rodzaj", and so on. When the period is empty, only
            // the kind is shown.
            const QString kind = c.master().text(QStringLiteral("R%1_rodzaj").arg(31 + 10 * k));
            const QString period = periodOf(c.master(), k, c.locale());
            return period.isEmpty() ? kind : kind + QStringLiteral(", ") + period;
        }, Font{6.5}, kLeftTop).named(QStringLiteral("row%1").arg(k + 1));
        d.addField({kX[6] + 1, 1 + 3.6 * k, kX[7] - kX[6] - 2, 3.6}, QStringLiteral("R%1_kwota").arg(33 + 10 * k), kMask,
                   Font{6.5}, Qt::AlignRight | Qt::AlignTop)
            .named(QStringLiteral("amount%1").arg(k + 1));
    }
    d.addField(col(10, 1, 5), QStringLiteral("Anulowane_S"), {}, Font{9, true}, Qt::AlignHCenter | Qt::AlignTop)
        .named(QStringLiteral("Anulowane_S"));

    Band &s = r.addBand(BandType::Summary, 20);
    s.addText({10, 14, 100, 4}, QStringLiteral("(data i podpis sporządzającego ewidencję)"), small, kCentre);
    s.addText({167, 14, 100, 4}, QStringLiteral("(data i podpis przyjmujacego ewidencję)"), small, kCentre);
    Band &f = r.addBand(BandType::PageFooter, 6);
    f.addSystem({0, 1, 277, 4}, report::SystemData::PageNumber, QStringLiteral("Strona %1 z %2"), small, kCentre);
    return r.layout();
}

void PrintTitleRegister()
{
    store::Table *t = DM->Ttytn;
    // An empty table has no id to go back to; 0 tells restore to skip the locate.
    const qint64 current = t->recordCount() > 0 ? t->integer(QStringLiteral("Id_tytn")) : 0;
    bool ranged = false;
    // Saved so that restore can put the expression back after an include-cancelled choice clears
    // it.
    const QString hideCancelled = t->filterExpression();
    // Controls stay disabled while the table is filtered, ranged and walked. restore re-enables
    // them even when its own steps throw.
    t->disableControls();
    auto restore = [&] {
        try {
            t->setFiltered(false);
            t->setFilterExpression(hideCancelled);
            if (ranged) {
                t->cancelRange();
                if (windows().FBtytul)
                    windows().FBtytul->setSortOrder(windows().FBtytul->sortOrder());
            }
            t->refresh();
            if (current)
                t->locate(QStringLiteral("Id_tytn"), current);
        } catch (const std::exception &e) {
            widgets::showError(e);
        }
        t->enableControls();
    };
    try {
        windows().Ffind_period->clearNumbers();
        // The office dialog appears only after the period dialog is accepted; cancelling either
        // one restores and returns.
        if (widgets::execDialog(windows().Ffind_period.get()) != QDialog::Accepted || widgets::execDialog(windows().Ffind_us.get()) != QDialog::Accepted) {
            restore();
            return;
        }
        const TFfind_period::Range range = windows().Ffind_period->range();
        // One office with the cancelled ones: the office's filter without the expression that hides them.
        if (range.withCancelled)
            t->setFilterExpression(QString());
        // Filtering is turned on when a single office was chosen or cancelled titles are hidden.
        // With cancelled included and all offices, it stays off.
        if (windows().Ffind_us->onlyChosen() || !range.withCancelled)
            t->setFiltered(true);
        // Dates use index "6_data1" and numbers use "5_numer1". Any other kind prints the whole
        // filtered view, and ranged stays false, so restore cancels nothing.
        if (range.kind == TFfind_period::ByDates) {
            ranged = true;
            t->setIndexName(QStringLiteral("6_data1"));
            t->setRange({range.dateFrom}, {range.dateTo});
        } else if (range.kind == TFfind_period::ByNumbers) {
            ranged = true;
            t->setIndexName(QStringLiteral("5_numer1"));
            t->setRange({range.numberFrom}, {range.numberTo});
        }
        TitleRegisterHead head;
        countTitles(*t, head);
        store::Query q(DM->DSP());
        q.setSql(QStringLiteral("SELECT * FROM param"));
        q.open();
        // With no row in "param", creditor stays empty and the header values print blank.
        if (q.first())
            for (const char *k : {"t_nazwa", "t_nazwa_skr", "t_regon", "t_kraj", "t_woj", "t_powiat", "t_ulica", "t_dom",
                                  "t_lokal", "t_miasto", "t_kod", "t_poczta", "t_telefon"})
                head.creditor.insert(QString::fromLatin1(k), q.text(QString::fromLatin1(k)));
        // Errors while reading the authority are swallowed, so the printout still appears with
        // whatever authority text was gathered.
        try {
            store::Query w(DM->DSP());
            w.setSql(QStringLiteral("SELECT * FROM tytw"));
            w.open();
            if (w.first())
                head.authority = w.text(QStringLiteral("07_organ"));
            if (windows().Ffind_us->onlyChosen()) {
                store::Query us(DM->DSP());
                us.setSql(QStringLiteral("SELECT nazwa, adres FROM eus WHERE id_eus = :id"));
                us.bind(QStringLiteral("id"), windows().Ffind_us->chosenOffice());
                us.open();
                // Reuses the "param" query: an "opcje3" other than "0" leaves the office address
                // out.
                const bool nameOnly = q.first() && q.text(QStringLiteral("opcje3")) != QLatin1String("0");
                if (us.first()) {
                    head.authority += QStringLiteral(", ") + us.text(QStringLiteral("nazwa"));
                    if (!nameOnly)
                        head.authority += QStringLiteral(", ") + us.text(QStringLiteral("adres"));
                }
            }
        } catch (const std::exception &) {
            // The authority stays as far as it was read.
        }
        const report::Document doc = titleRegisterReport(*t, head);
        // The preview's parent is the register window when it is visible, otherwise the main menu.
        report::PreviewDialog dlg(doc, windows().FBtytul.get() && windows().FBtytul->isVisible() ? static_cast<QWidget *>(windows().FBtytul.get()) : windows().FMenu.get());
        dlg.setWindowTitle(doc.title);
        widgets::execDialog(&dlg);
    } catch (const std::exception &e) {
        // restore runs before the error message, and the return keeps it from running a second
        // time.
        restore();
        widgets::showError(e);
        return;
    }
    restore();
}

void registerTitleRegisterPrintout()
{
    if (windows().FBtytul) {
        windows().FBtytul->printRegister = PrintTitleRegister;
        windows().FBtytul->updateButtons();
    }
}

} // namespace dunning
