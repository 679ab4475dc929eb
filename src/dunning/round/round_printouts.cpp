/*
 * Lays out the printouts of a dunning round with the report library: each reminder's form twice,
 * then the registered-letter dispatch list. Both builders first narrow "upn" to the stretch of
 * reminder numbers that the given ids span, then keep only the wanted ids. Because of that step,
 * the id list may come in any order. bodyTexts reads the issuing body's texts from "param", which
 * both builders need.
 */
#include "dunning/round/round_printouts.h"

#include "dunning/round/dunning_round.h"

#include "platform/report/datasource.h"
#include "platform/report/report.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace dunning {

using report::Band;
using report::BandType;
using report::Context;
using report::Font;

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kLeftTop = Qt::AlignLeft | Qt::AlignTop;

// The round's reminders in number order: the numbers of one round follow
// each other, so one stretch of the number index holds them all.
struct Span {
    qint64 from = 0, to = 0;
};

// The span is found from the smallest and largest id: for ids {40, 42} it is the lowest and
// highest number among ids 40 to 41 to 42. A reminder of another desk can fall inside the span, so
// callers still filter by id. Empty ids give {0, 0}, and the callers' empty set then keeps
// nothing.
Span numbersOf(store::Database &db, const QList<qint64> &ids)
{
    Span s;
    if (ids.isEmpty())
        return s;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    QSqlQuery q = db.run(QStringLiteral("SELECT MIN(numer), MAX(numer) FROM upn WHERE id_upn BETWEEN :a AND :b"),
                         {{QStringLiteral("a"), *lo}, {QStringLiteral("b"), *hi}});
    // An aggregate without GROUP BY returns one row even when no id matches. Its NULLs read as 0.
    if (q.next()) {
        s.from = q.value(0).toLongLong();
        s.to = q.value(1).toLongLong();
    }
    return s;
}

} // namespace

BodyTexts bodyTexts(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT * FROM param"));
    q.open();
    // When "param" has no row, default texts are used.
    return q.first() ? BodyTexts::fromParam(q) : BodyTexts{};
}

report::Document dispatchList(store::Database &db, const QList<qint64> &ids, const BodyTexts &body, const QDate &date)
{
    // A set makes the per-row id check constant-time.
    const QSet<qint64> wanted(ids.begin(), ids.end());
    const Span span = numbersOf(db, ids);
    report::MemorySource rows({QStringLiteral("Adresat"), QStringLiteral("Adres"), QStringLiteral("Numer")});
    QSqlQuery q = db.run(QStringLiteral("SELECT id_upn, numer, k_nazwa, k_adres, k_nr_domu, k_nr_lokalu, k_miasto_kod, "
                                        "k_miasto, k_numer FROM upn WHERE numer BETWEEN :a AND :b ORDER BY numer, id_upn"),
                         {{QStringLiteral("a"), span.from}, {QStringLiteral("b"), span.to}});
    // A debtor whose entries took several reminders gets them in one registered
    // letter: one line, every number on it.
    struct Letter {
        QString who, address;
        QStringList numbers;
    };
    QList<Letter> letters;
    // Maps a contractor number ("k_numer") to its position in letters. Letters keep the order in
    // which each debtor first appears, which is that debtor's lowest reminder number.
    QHash<qint64, qsizetype> letterOf;
    while (q.next()) {
        if (!wanted.contains(q.value(0).toLongLong()))
            continue;
        // The printed number carries the body's prefix, as on the form.
        const QString number = body.prefix + q.value(1).toString();
        const qint64 debtor = q.value(8).toLongLong();
        if (auto it = letterOf.constFind(debtor); it != letterOf.constEnd()) {
            letters[*it].numbers << number;
            continue;
        }
        // Two address lines: the street with house and flat numbers, then the postcode and city
        // joined by a space.
        const QString address =
            streetWithNumbers(q.value(3).toString(), q.value(4).toString(), q.value(5).toString()) + QLatin1Char('\n') +
            joinedWords({q.value(6).toString(), q.value(7).toString()});
        letterOf.insert(debtor, letters.size());
        letters << Letter{q.value(2).toString().trimmed(), address, {number}};
    }
    for (const Letter &l : letters)
        rows.addRow({QVariant(l.who), QVariant(l.address), QVariant(l.numbers.join(QStringLiteral(", ")))});
    // This counts rows, that is letters. A debtor with three reminders counts once.
    const int count = rows.rowCount();

    report::Report r;
    r.title = QStringLiteral("Wykaz przesyłek poleconych");
    r.setDataSource(rows);
    // Lp. | Adresat | Adres | Nr upomnienia | Nr nadawczy | Opłata
    const double x[] = {0, 9, 62, 117, 146, 170, 190};
    auto col = [&x](int c, double top, double h) { return QRectF(x[c], top, x[c + 1] - x[c], h); };
    const Font normal{8};
    const Font head{8, true};

    Band &t = r.addBand(BandType::Title, 24);
    t.addText({0, 0, 120, 5}, body.name1, Font{9, true}).named(QStringLiteral("body1"));
    t.addText({0, 5, 120, 5}, joinedWords({body.street, body.city}), normal).named(QStringLiteral("body2"));
    t.addText({120, 0, 70, 5}, QStringLiteral("Data: ") + text::formatDate(date), normal, Qt::AlignRight | Qt::AlignVCenter)
        .named(QStringLiteral("date"));
    t.addText({0, 13, 190, 8}, r.title, Font{12, true}, kCentre).named(QStringLiteral("title"));

    Band &ch = r.addBand(BandType::ColumnHeader, 10);
    // The header is repeated on every page, so a list running over several pages keeps its column
    // names.
    ch.repeatOnEveryPage = true;
    const char *heads[] = {"Lp.", "Adresat", "Adres", "Nr upomnienia", "Nr nadawczy", "Opłata"};
    for (int c = 0; c < 6; ++c)
        ch.addCell(col(c, 0, 10), QString::fromUtf8(heads[c]), head, kCentre).wrap();

    Band &d = r.addBand(BandType::Detail, 10);
    d.stretch = true;
    d.addBox(col(0, 0, 10));
    d.addSystem(col(0, 0, 10), report::SystemData::RowNumber, QStringLiteral("%1"), normal, kCentre)
        .named(QStringLiteral("Lp"));
    d.addFieldCell(col(1, 0, 10), QStringLiteral("Adresat"), {}, normal, kLeftTop).wrap().named(QStringLiteral("Adresat"));
    d.addFieldCell(col(2, 0, 10), QStringLiteral("Adres"), {}, normal, kLeftTop).wrap().named(QStringLiteral("Adres"));
    d.addFieldCell(col(3, 0, 10), QStringLiteral("Numer"), {}, normal, kCentre).wrap().named(QStringLiteral("Numer"));
    // The post office number and fee cells get no data. They are only placed so the row spans all
    // six columns.
    d.addCell(col(4, 0, 10), QString());
    d.addCell(col(5, 0, 10), QString());

    Band &s = r.addBand(BandType::Summary, 10);
    s.addText({0, 3, 190, 6}, QStringLiteral("Liczba przesyłek: %1").arg(count), head).named(QStringLiteral("count"));

    Band &f = r.addBand(BandType::PageFooter, 6);
    // The page footer uses two placeholders: this page and the page count.
    f.addSystem({0, 1.5, 190, 4.5}, report::SystemData::PageNumber, QStringLiteral("Strona %1 z %2"), Font{7}, kCentre);
    return r.layout();
}

report::Document roundPrintout(store::Database &db, const QList<qint64> &ids, const BodyTexts &body,
                               const common::Rates &rates, const QDate &date, const std::function<void(int, int)> &progress)
{
    report::Document doc;
    // The title uses an ISO date rather than the display format.
    doc.title = QStringLiteral("Upomnienia %1").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
    const QSet<qint64> wanted(ids.begin(), ids.end());
    const Span span = numbersOf(db, ids);
    store::Table upn(db, QStringLiteral("upn"));
    // setRange applies to the index chosen here, so the bounds below are reminder numbers, read in
    // number order.
    upn.setIndexName(QStringLiteral("numer1"));
    upn.open();
    upn.setRange({span.from}, {span.to});
    store::Table upp(db, QStringLiteral("upp"));
    upp.setOrderFields({QStringLiteral("Id_upn"), QStringLiteral("Lp")});
    // upp follows the current upn row. Each form therefore sees only its own reminder's positions,
    // in "Lp" order.
    upp.setMaster(&upn, QStringLiteral("Id_upn"), QStringLiteral("Id_upn"));
    upp.open();
    int done = 0;
    for (upn.first(); !upn.eof(); upn.next()) {
        if (!wanted.contains(upn.integer(QStringLiteral("Id_upn"))))
            continue;
        const report::Document form = reminderForm(upn, upp, body, rates);
        doc.append(form); // the original
        doc.append(form); // and its copy
        // Only wanted reminders are counted, so `done` runs against the number of ids given.
        if (progress)
            progress(++done, int(ids.size()));
    }
    // The dispatch list is built from the same ids and date, so it always closes the document.
    doc.append(dispatchList(db, ids, body, date));
    return doc;
}

} // namespace dunning
