/*
 * Exercises the report engine by building reports from in-memory or store-backed data sets, laying
 * them out into a Document of pages and checking the placed items by name, text, page and
 * rectangle in millimetres. Helpers in the anonymous namespace gather named items page by page, so
 * each test can compare whole sequences in print order. Each test configures a Report (data
 * source, bands, groups, hooks), calls layout() and inspects the result. The Polish default locale
 * set in initTestCase decides the number and date texts the tests expect. The last test fills a
 * fixed form page from a key/value hash instead of running a report.
 */
#include "platform/report/form.h"
#include "platform/report/report.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"
#include "platform/text/currency.h"
#include "platform/text/format.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Tolerance for comparing millimetre coordinates produced by floating-point layout arithmetic.
constexpr double kEps = 1e-6;
// Mask with grouping and two decimals; under the Polish locale 1234567.891 prints as "1 234
// 567,89", with non-breaking spaces as group separators.
const QString kAmount = QStringLiteral("###,###,##0.00");

// Qt's Polish group separator is a non-breaking space; expectations mark it '_'.
QString pl(QString s)
{
    // Example: pl("1_000,00") gives "1", U+00A0, "000,00". Only the by-value copy is changed.
    return s.replace(u'_', QChar(0x00A0));
}

// The item pointer refers into a Document, so a Placed is usable only while that Document lives.
struct Placed {
    int page; // from 0
    const Item *item;
};

// Walks pages in order and keeps each page's findAll order, so the tests read the list as print
// order across the whole run.
QList<Placed> named(const Document &doc, const QString &name)
{
    QList<Placed> out;
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const Item *i : doc.pages[p].findAll(name))
            out << Placed{p, i};
    return out;
}

// Texts of the named items, in the order that named() returns them.
QStringList textsOf(const Document &doc, const QString &name)
{
    QStringList out;
    for (const Placed &p : named(doc, name))
        out << p.item->text;
    return out;
}

// Every text of the run in print order, across pages.
QStringList allTexts(const Document &doc)
{
    QStringList out;
    for (const Page &p : doc.pages)
        out << p.texts();
    return out;
}

// Builds rows {i, "Pozycja i"} for i from 1 to n; n = 0 gives an empty list.
QList<QVector<QVariant>> numbered(int n)
{
    QList<QVector<QVariant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({i, QStringLiteral("Pozycja %1").arg(i)});
    return rows;
}

} // namespace

// Each slot builds its own Report and Document, so no layout state carries over between tests.
class TestReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Sets comma decimals, non-breaking-space grouping and dates like "5.03.2024" for every
        // expected text below.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void paginationKeepsBandsWhole_data();
    void paginationKeepsBandsWhole();
    void groupHeaderKeepsWithItsFirstRow();
    void bandTallerThanPageStillEnds();
    void emptyDataSet_data();
    void emptyDataSet();
    void nestedGroupsBreakAndSumThroughHooks();
    void subDetailUnderEachMaster();
    void storeViewsAsDataSets();
    void fieldTexts_data();
    void fieldTexts();
    void childFollowsParent();
    void beforePrintHidesOrChangesBand();
    void runningRowNumberRestartsEachRun();
    void landscapePage();
    void formPageFillsFieldsAndChecks_data();
    void formPageFillsFieldsAndChecks();
};

// Runs the pagination checks twice: with the column header repeated on each page and shown only
// once.
void TestReport::paginationKeepsBandsWhole_data()
{
    QTest::addColumn<bool>("repeatHeader");
    QTest::newRow("header on every page") << true;
    QTest::newRow("header once") << false;
}

// Rows of different heights (some wrap and stretch) over several pages: no
// band crosses the page footer, every row comes once and in order, the footer
// sits at the same place on every page with "Strona N z M".
void TestReport::paginationKeepsBandsWhole()
{
    QFETCH(bool, repeatHeader);
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Opis")});
    QList<QVector<QVariant>> rows;
    // Every seventh row gets a description long enough to wrap in the 40 mm column and so to
    // stretch its row. The other rows fit in 6 mm.
    for (int i = 1; i <= 80; ++i)
        rows.append({i, i % 7 == 0 ? QStringLiteral("Długi opis należności, który nie mieści się w jednym wierszu "
                                                    "kolumny i musi zostać zawinięty na kilka linii tekstu.")
                                   : QStringLiteral("krótki")});
    src.setRows(rows);

    Report r;
    r.setDataSource(src);
    Band &title = r.addBand(BandType::Title, 20);
    title.addText({0, 0, 190, 20}, QStringLiteral("TYTUŁ")).named(QStringLiteral("title"));
    Band &ch = r.addBand(BandType::ColumnHeader, 8);
    ch.repeatOnEveryPage = repeatHeader;
    ch.addCell({0, 0, 190, 8}, QStringLiteral("Nagłówek")).named(QStringLiteral("head"));
    Band &d = r.addBand(BandType::Detail, 6);
    // Stretch lets the detail band grow to the height of its wrapped field instead of clipping it
    // at 6 mm.
    d.stretch = true;
    d.addField({0, 0, 20, 6}, QStringLiteral("Nr")).named(QStringLiteral("nr"));
    d.addField({20, 0, 40, 6}, QStringLiteral("Opis")).named(QStringLiteral("opis")).wrap();
    // The frame spans the full row, so a stretched row must produce a taller box.
    d.addBox({0, 0, 190, 6});
    Band &pf = r.addBand(BandType::PageFooter, 8);
    pf.addSystem({0, 0, 190, 8}, SystemData::PageNumber, QStringLiteral("Strona %1 z %2"))
        .named(QStringLiteral("foot"));

    const Document doc = r.layout();
    const int pages = int(doc.pages.size());
    QVERIFY(pages >= 3);
    // The A4 height of 297 mm, minus the 10 mm bottom margin, minus the 8 mm footer, puts the
    // footer top at 279 mm. No other band may end below that.
    const double footerTop = 297 - 10 - 8;

    const QList<Placed> nrs = named(doc, QStringLiteral("nr"));
    const QList<Placed> opis = named(doc, QStringLiteral("opis"));
    QCOMPARE(nrs.size(), 80);
    for (int i = 0; i < nrs.size(); ++i) {
        QCOMPARE(nrs[i].item->text, QString::number(i + 1));
        // A row's number and description share a page, which proves that no band was split across
        // a page break.
        QCOMPARE(opis[i].page, nrs[i].page); // one row, one page
    }
    for (int p = 0; p < pages; ++p) {
        for (const Item &it : doc.pages[p].items) {
            if (it.band == BandType::PageFooter)
                continue;
            // Every non-footer item lies between the 10 mm top margin and the footer top.
            QVERIFY2(it.rect.top() >= 10 - kEps && it.rect.bottom() <= footerTop + kEps,
                     qPrintable(QStringLiteral("page %1: %2 at %3..%4").arg(p + 1).arg(it.text)
                                    .arg(it.rect.top()).arg(it.rect.bottom())));
        }
        const Item *foot = doc.pages[p].find(QStringLiteral("foot"));
        QVERIFY(foot);
        // M is the total page count, so the footer text can only be filled once the whole layout
        // is known.
        QCOMPARE(foot->text, QStringLiteral("Strona %1 z %2").arg(p + 1).arg(pages));
        QCOMPARE(foot->rect.top(), footerTop);
    }
    // A stretched row's frame encloses its wrapped text.
    const Item *wrapped = doc.pages[0].findText(rows[6][1].toString());
    QVERIFY(wrapped && wrapped->rect.height() > 6 + kEps);
    QVERIFY(wrapped->lines.size() >= 3);
    // Joining the lines with single spaces must give back the text, so wrapping breaks at spaces
    // and neither loses nor adds characters.
    QCOMPARE(wrapped->lines.join(u' '), wrapped->text);

    // Title once; column header under it on page 1, at the top of later pages when repeated.
    QCOMPARE(named(doc, QStringLiteral("title")).size(), 1);
    const QList<Placed> heads = named(doc, QStringLiteral("head"));
    QCOMPARE(heads.size(), repeatHeader ? pages : 1);
    // The 20 mm title sits at the 10 mm top margin, so the header under it starts at 10 + 20 = 30
    // mm.
    QCOMPARE(heads[0].item->rect.top(), 30.0);
    if (repeatHeader) {
        QCOMPARE(heads[1].page, 1);
        // Later pages have no title, so the repeated header starts at the top margin.
        QCOMPARE(heads[1].item->rect.top(), 10.0);
    }
    // Pages are filled: the first row of each next page would not have fitted.
    for (int p = 1; p < pages; ++p) {
        double lastBottom = 0;
        for (const Item &it : doc.pages[p - 1].items)
            if (it.band == BandType::Detail)
                lastBottom = std::max(lastBottom, it.rect.bottom());
        // firstHeight takes the tallest item at the first detail top, which is the stretched frame
        // when the row wrapped.
        double firstHeight = 0, firstTop = 1e9;
        for (const Item &it : doc.pages[p].items)
            if (it.band == BandType::Detail && it.rect.top() <= firstTop + kEps) {
                firstTop = it.rect.top();
                firstHeight = std::max(firstHeight, it.rect.height());
            }
        // The previous page's last detail bottom plus the next page's first row height exceeds 279
        // mm, so that row could not have stayed on the earlier page.
        QVERIFY(lastBottom + firstHeight > footerTop);
    }
}

void TestReport::groupHeaderKeepsWithItsFirstRow()
{
    // Group A: header at 10, 26 rows of 10 mm to 275; B's header would fit
    // (275..280) but not its first row.
    MemorySource src({QStringLiteral("G"), QStringLiteral("Nr")});
    // Rows 1 to 26 are in group A and row 27 alone in group B. The body ends at 297 − 10 = 287 mm,
    // so B's first row would run from 280 to 290 mm and overrun.
    for (int i = 1; i <= 27; ++i)
        src.addRow({i <= 26 ? QStringLiteral("A") : QStringLiteral("B"), i});
    Report r;
    r.setDataSource(src);
    r.addGroup(QStringLiteral("G")).header(5).addField({0, 0, 20, 5}, QStringLiteral("G"));
    r.addBand(BandType::Detail, 10).addField({0, 0, 20, 10}, QStringLiteral("Nr"));
    const Document doc = r.layout();
    // A field without a name is found under its field name, here "G".
    const QList<Placed> heads = named(doc, QStringLiteral("G"));
    QCOMPARE(heads.size(), 2);
    QCOMPARE(heads[1].page, 1);
    QCOMPARE(heads[1].item->rect.top(), 10.0);
    // B's row follows its header onto page 1.
    QCOMPARE(named(doc, QStringLiteral("Nr")).last().page, 1);
}

// A 400 mm detail band is taller than the whole A4 body. Layout must still finish, putting one row
// on each page.
void TestReport::bandTallerThanPageStillEnds()
{
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Opis")}, numbered(3));
    Report r;
    r.setDataSource(src);
    r.addBand(BandType::Detail, 400).addField({0, 0, 20, 5}, QStringLiteral("Nr"));
    const Document doc = r.layout();
    QCOMPARE(doc.pages.size(), 3);
    // The 5 mm field is the only text in each band, so three rows give exactly three pages with
    // texts 1, 2 and 3.
    QCOMPARE(allTexts(doc), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

void TestReport::emptyDataSet_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("printIfEmpty");
    QTest::addColumn<QStringList>("texts");
    // Texts expected when an empty set is printed anyway: title, column header, summary label and
    // footer. The detail band prints nothing.
    const QStringList frame{QStringLiteral("TYTUŁ"), QStringLiteral("Lp"), QStringLiteral("Razem"),
                            QStringLiteral("Strona 1")};
    // Without printIfEmpty, an empty source and a missing source both give a document with no
    // pages.
    QTest::newRow("no rows") << true << false << QStringList();
    QTest::newRow("no data set") << false << false << QStringList();
    QTest::newRow("no rows, print anyway") << true << true << frame;
}

void TestReport::emptyDataSet()
{
    QFETCH(bool, withSource);
    QFETCH(bool, printIfEmpty);
    QFETCH(QStringList, texts);
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Kwota")});
    Report r;
    // In the "no data set" row the report runs with no source at all.
    if (withSource)
        r.setDataSource(src);
    r.printIfEmpty = printIfEmpty;
    bool ran = false, ended = false;
    r.beforeRun = [&](const Context &) { ran = true; };
    r.afterRun = [&](const Context &) { ended = true; };
    r.addBand(BandType::Title, 10).addText({0, 0, 50, 10}, QStringLiteral("TYTUŁ"));
    r.addBand(BandType::ColumnHeader, 10).addText({0, 0, 50, 10}, QStringLiteral("Lp"));
    r.addBand(BandType::Detail, 5).addField({0, 0, 20, 5}, QStringLiteral("Nr"));
    Band &s = r.addBand(BandType::Summary, 5);
    s.addText({0, 0, 20, 5}, QStringLiteral("Razem"));
    s.addField({20, 0, 20, 5}, QStringLiteral("Kwota"), kAmount);
    r.addBand(BandType::PageFooter, 5).addSystem({0, 0, 50, 5}, SystemData::PageNumber, QStringLiteral("Strona %1"));

    const Document doc = r.layout();
    // Zero pages whenever nothing is expected, one page otherwise.
    QCOMPARE(doc.pages.size(), texts.isEmpty() ? 0 : 1);
    QStringList got = allTexts(doc);
    got.removeAll(QString()); // the summary's field has no row to read
    QCOMPARE(got, texts);
    // The run hooks fire even when nothing is printed.
    QVERIFY(ran && ended);
}

// Two levels (year, month): a change of the outer key breaks the inner group
// too; footers print innermost first, read the last row of their group, and
// show the sums the hooks kept.
void TestReport::nestedGroupsBreakAndSumThroughHooks()
{
    MemorySource src({QStringLiteral("Rok"), QStringLiteral("Mies"), QStringLiteral("Kwota")},
                     {{2023, 12, 100.10}, {2024, 1, 1000.0}, {2024, 1, 234.56}, {2024, 2, 0.44}, {2025, 2, 5.0}});
    Report r;
    r.setDataSource(src);
    // The hooks keep the running sums: detail rows add to all three, and each footer clears its
    // own after printing.
    text::Currency month, year, total;
    // Clearing at the start of each run makes a second layout start again from zero.
    r.beforeRun = [&](const Context &) { month = year = total = {}; };

    Group &gy = r.addGroup(QStringLiteral("Rok"));
    gy.header(5).addField({0, 0, 30, 5}, QStringLiteral("Rok")).named(QStringLiteral("seq"));
    Band &fy = gy.footer(5);
    fy.addExpression({0, 0, 60, 5},
                     [&](const Context &c) {
                         // Trace for 2024: the footer shows 1000.00 + 234.56 + 0.44 = 1235.00,
                         // formatted as "1 235,00".
                         return QStringLiteral("rok %1: %2").arg(c.master().text(QStringLiteral("Rok")),
                                                                 text::formatNumber(year.toDouble(), kAmount));
                     })
        .named(QStringLiteral("seq"));
    // The footer's expression is read before afterPrint clears the sum, so the footer still shows
    // the full year.
    fy.afterPrint = [&](BandEvent &) { year = {}; };

    Group &gm = r.addGroup(
        [](const store::FieldReader &row) { return row.integer(QStringLiteral("Mies")); });
    // The mask "00" pads the header month, so 1 prints as "01". The footer reads the raw text and
    // shows "1".
    gm.header(5).addField({0, 0, 30, 5}, QStringLiteral("Mies"), QStringLiteral("00")).named(QStringLiteral("seq"));
    Band &fm = gm.footer(5);
    fm.addExpression({0, 0, 60, 5},
                     [&](const Context &c) {
                         return QStringLiteral("mies %1: %2").arg(c.master().text(QStringLiteral("Mies")),
                                                                  text::formatNumber(month.toDouble(), kAmount));
                     })
        .named(QStringLiteral("seq"));
    fm.afterPrint = [&](BandEvent &) { month = {}; };

    Band &d = r.addBand(BandType::Detail, 5);
    d.addField({0, 0, 30, 5}, QStringLiteral("Kwota"), kAmount).named(QStringLiteral("seq"));
    // The amount is added only after its row has printed, so the footers that follow include it,
    // and the detail field itself shows the plain value.
    d.afterPrint = [&](BandEvent &e) {
        const auto a = e.context.master().money(QStringLiteral("Kwota"));
        month += a;
        year += a;
        total += a;
    };
    r.addBand(BandType::Summary, 5)
        .addExpression({0, 0, 60, 5}, [&](const Context &) { return text::formatNumber(total.toDouble(), kAmount); })
        .named(QStringLiteral("seq"));

    const Document doc = r.layout();
    // The grand total is 100.10 + 1235.00 + 5.00 = 1340.10. The second "02" header under 2025
    // shows that the outer break also restarted the inner group.
    const QStringList expected{
        QStringLiteral("2023"), QStringLiteral("12"), QStringLiteral("100,10"), QStringLiteral("mies 12: 100,10"),
        QStringLiteral("rok 2023: 100,10"),
        QStringLiteral("2024"), QStringLiteral("01"), pl("1_000,00"), QStringLiteral("234,56"),
        pl("mies 1: 1_234,56"), QStringLiteral("02"), QStringLiteral("0,44"), QStringLiteral("mies 2: 0,44"),
        pl("rok 2024: 1_235,00"),
        QStringLiteral("2025"), QStringLiteral("02"), QStringLiteral("5,00"), QStringLiteral("mies 2: 5,00"),
        QStringLiteral("rok 2025: 5,00"),
        pl("1_340,10")};
    // Every checked item is named "seq", so one list captures the interleaved print order of all
    // bands.
    QCOMPARE(textsOf(doc, QStringLiteral("seq")), expected);
}

// Positions under each reminder, numbered from 1 under each; a master with no
// positions prints alone; fields of the sub-detail band read the position,
// or the master when told so.
void TestReport::subDetailUnderEachMaster()
{
    MemorySource master({QStringLiteral("Numer"), QStringLiteral("K_nazwa")},
                        {{5, QStringLiteral("Żabka")}, {6, QStringLiteral("Ćma")}, {8, QStringLiteral("Łoś")}});
    // Positions keyed by master number. Number 6 has no entry, so value() returns an empty list
    // and that master prints alone.
    const QHash<int, QList<QVector<QVariant>>> byNumber{
        {5, {{QStringLiteral("FV/1"), 10.0}, {QStringLiteral("FV/2"), 20.0}}},
        {8, {{QStringLiteral("FV/9"), 30.5}}}};
    MemorySource positions({QStringLiteral("Faktura"), QStringLiteral("Kwota")});
    int opened = 0;

    Report r;
    r.setDataSource(master);
    // The opener runs once per master row and reloads the positions before the sub-detail band
    // prints. The count reaches 3 because it also runs for the master with no positions.
    r.setSubDetail(positions, [&](const store::FieldReader &m) {
        ++opened;
        positions.setRows(byNumber.value(int(m.integer(QStringLiteral("Numer")))));
    });
    Band &d = r.addBand(BandType::Detail, 6);
    // In the detail band RowNumber counts master rows and is formatted as "1.", "2.", "3.".
    d.addSystem({0, 0, 10, 6}, SystemData::RowNumber, QStringLiteral("%1.")).named(QStringLiteral("seq"));
    d.addField({10, 0, 30, 6}, QStringLiteral("K_nazwa")).named(QStringLiteral("seq"));
    Band &s = r.addBand(BandType::SubDetail, 5);
    // In the sub-detail band RowNumber counts positions and restarts at 1 under each master.
    s.addSystem({0, 0, 10, 5}, SystemData::RowNumber).named(QStringLiteral("seq"));
    s.addField({10, 0, 20, 5}, QStringLiteral("Faktura")).named(QStringLiteral("seq"));
    s.addField({30, 0, 20, 5}, QStringLiteral("Kwota"), kAmount).named(QStringLiteral("seq"));
    // Numer exists only in the master set, so this field is told to read the master row.
    s.addField({50, 0, 20, 5}, QStringLiteral("Numer")).from(DataSet::Master).named(QStringLiteral("seq"));
    s.addChild(3).addExpression({0, 0, 50, 3}, [](const Context &c) {
        // subRowNumber is the position's number and rowNumber is the master's number. For "Łoś",
        // the third master, this gives "poz. 1/3".
        return QStringLiteral("poz. %1/%2").arg(c.subRowNumber()).arg(c.rowNumber());
    }).named(QStringLiteral("seq"));

    const Document doc = r.layout();
    QCOMPARE(opened, 3);
    const QStringList expected{
        QStringLiteral("1."), QStringLiteral("Żabka"),
        QStringLiteral("1"), QStringLiteral("FV/1"), QStringLiteral("10,00"), QStringLiteral("5"), QStringLiteral("poz. 1/1"),
        QStringLiteral("2"), QStringLiteral("FV/2"), QStringLiteral("20,00"), QStringLiteral("5"), QStringLiteral("poz. 2/1"),
        QStringLiteral("2."), QStringLiteral("Ćma"),
        QStringLiteral("3."), QStringLiteral("Łoś"),
        QStringLiteral("1"), QStringLiteral("FV/9"), QStringLiteral("30,50"), QStringLiteral("8"), QStringLiteral("poz. 1/3")};
    QCOMPARE(textsOf(doc, QStringLiteral("seq")), expected);
}

// A table view as master with a view linked to it as sub-detail (no opener
// needed), in the view's order; the group footer reads its group's last row;
// the view is back on the user's record afterwards. Or only that record, as
// a single reminder prints.
void TestReport::storeViewsAsDataSets()
{
    // Registers two table definitions in the catalog singleton: headers with an index on Numer,
    // and positions keyed by the same Numer.
    store::Catalog::instance().add(store::TableDef{
        QStringLiteral("tst_rep_h"),
        {store::longInt("Numer"), store::alpha("Nazwa", 20), store::money("Razem")},
        {store::index("numer1", {"Numer"})}});
    store::Catalog::instance().add(store::TableDef{
        QStringLiteral("tst_rep_p"), {store::longInt("Numer"), store::alpha("Faktura", 10)}, {}});
    QTemporaryDir dir;
    store::Database db(QStringLiteral("rep"), dir.path(), true);
    // Creates the registered tables in the temporary database before they are opened.
    store::syncSchema(db, {QStringLiteral("tst_rep_h"), QStringLiteral("tst_rep_p")});
    store::Table h(db, QStringLiteral("tst_rep_h")), p(db, QStringLiteral("tst_rep_p"));
    h.open();
    p.open();
    // Headers are inserted as 3, 1, 2, and each gets n − 1 positions: 1 has none, 2 has F2/1, and
    // 3 has F3/1 and F3/2.
    for (const auto &[n, name, amount] : {std::tuple{3, "Łęcka", 30.0}, {1, "Ząb", 10.0}, {2, "Ząb", 20.0}}) {
        h.append();
        h.setInteger(QStringLiteral("Numer"), n);
        h.setText(QStringLiteral("Nazwa"), QString::fromUtf8(name));
        h.setNumber(QStringLiteral("Razem"), amount);
        h.post();
        for (int k = 1; k < n; ++k) {
            p.append();
            p.setInteger(QStringLiteral("Numer"), n);
            p.setText(QStringLiteral("Faktura"), QStringLiteral("F%1/%2").arg(n).arg(k));
            p.post();
        }
    }
    // With the index set, the view reads 1, 2, 3 rather than the insertion order.
    h.setIndexName(QStringLiteral("numer1"));
    // Links p to h on Numer, so the sub-detail needs no opener and follows each header row by
    // itself.
    p.setMaster(&h, QStringLiteral("Numer"), QStringLiteral("Numer"));
    // Puts h on record 3. The layout must leave it there afterwards.
    QVERIFY(h.moveTo(3));
    int moves = 0;
    // Counts the current-record changes during the run. The check below allows at most one.
    connect(&h, &store::Table::currentChanged, this, [&] { ++moves; });

    Report r;
    r.setDataSource(h);
    r.setSubDetail(p);
    // Records 1 and 2 share the name "Ząb" and form one group. Its footer reads the last row's
    // Numer through a mask with a quoted literal prefix, giving "do nr 2".
    r.addGroup(QStringLiteral("Nazwa")).footer(5).addField({0, 0, 40, 5}, QStringLiteral("Numer"), QStringLiteral("'do nr '0"))
        .named(QStringLiteral("seq"));
    r.addBand(BandType::Detail, 5).addField({0, 0, 40, 5}, QStringLiteral("Nazwa")).named(QStringLiteral("seq"));
    r.addBand(BandType::SubDetail, 5).addField({0, 0, 40, 5}, QStringLiteral("Faktura")).named(QStringLiteral("seq"));

    const Document doc = r.layout();
    // Record 1 has no positions, so "Ząb" is followed directly by the second "Ząb" and its
    // position F2/1.
    const QStringList expected{QStringLiteral("Ząb"), QStringLiteral("Ząb"), QStringLiteral("F2/1"),
                               QStringLiteral("do nr 2"), QStringLiteral("Łęcka"), QStringLiteral("F3/1"),
                               QStringLiteral("F3/2"), QStringLiteral("do nr 3")};
    QCOMPARE(textsOf(doc, QStringLiteral("seq")), expected);
    QCOMPARE(h.recNo(), 3);
    QVERIFY(!h.controlsDisabled());
    QVERIFY(moves <= 1);

    Report one;
    // setCurrentRecord limits the run to the record h is on when layout runs, instead of walking
    // the whole view.
    one.setCurrentRecord(h);
    one.setSubDetail(p);
    one.addBand(BandType::Detail, 5).addField({0, 0, 40, 5}, QStringLiteral("Nazwa")).named(QStringLiteral("seq"));
    one.addBand(BandType::SubDetail, 5).addField({0, 0, 40, 5}, QStringLiteral("Faktura")).named(QStringLiteral("seq"));
    // The summary reads Razem from that single record: 30.0 prints as "30,00".
    one.addBand(BandType::Summary, 5).addField({0, 0, 40, 5}, QStringLiteral("Razem"), kAmount).named(QStringLiteral("seq"));
    QVERIFY(h.moveTo(3));
    QCOMPARE(textsOf(one.layout(), QStringLiteral("seq")),
             (QStringList{QStringLiteral("Łęcka"), QStringLiteral("F3/1"), QStringLiteral("F3/2"), QStringLiteral("30,00")}));
    QCOMPARE(h.recNo(), 3);
}

void TestReport::fieldTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("amount") << QVariant(1234567.891) << kAmount << pl("1_234_567,89");
    // Literal text in the mask is kept. The ".00" part after " zł " turns .5 into ",50", giving "1
    // 234 zł ,50 gr".
    QTest::newRow("amount zł gr") << QVariant(1234.5) << QStringLiteral("###,###,##0 zł .00 gr") << pl("1_234 zł ,50 gr");
    QTest::newRow("amount negative") << QVariant(-0.5) << kAmount << QStringLiteral("-0,50");
    // With an empty mask, a number prints in general form with a decimal comma and no grouping.
    QTest::newRow("number general") << QVariant(1246.16) << QString() << QStringLiteral("1246,16");
    QTest::newRow("integer plain") << QVariant(qint64(123456)) << QString() << QStringLiteral("123456");
    // With an empty mask, a date prints in the locale's short form: 5 March 2024 becomes
    // "5.03.2024".
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << QString() << QStringLiteral("5.03.2024");
    QTest::newRow("date by format") << QVariant(QDate(2024, 3, 5)) << QStringLiteral("MM/yyyy") << QStringLiteral("03/2024");
    QTest::newRow("Polish letters") << QVariant(QStringLiteral("ZAŻÓŁĆ gęślą jaźń")) << QString()
                                    << QStringLiteral("ZAŻÓŁĆ gęślą jaźń");
    // A null value prints as empty text even with an amount mask, not as "0,00".
    QTest::newRow("empty amount") << QVariant() << kAmount << QString();
}

void TestReport::fieldTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    MemorySource src({QStringLiteral("v")}, {{value}});
    Report r;
    r.setDataSource(src);
    r.addBand(BandType::Detail, 5).addField({0, 0, 60, 5}, QStringLiteral("v"), mask);
    const Document doc = r.layout();
    QCOMPARE(doc.pages.size(), 1);
    // The unnamed field is looked up under its field name "v".
    QCOMPARE(doc.pages[0].find(QStringLiteral("v"))->text, expected);
}

// The child sits right under its parent, also when the parent stretched, and
// is left out with it.
void TestReport::childFollowsParent()
{
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Opis")},
                     {{1, QStringLiteral("krótki")},
                      {2, QStringLiteral("bardzo długi opis, który na pewno zawinie się w wąskiej kolumnie raportu")},
                      {3, QStringLiteral("ukryty")}});
    Report r;
    r.setDataSource(src);
    Band &d = r.addBand(BandType::Detail, 5);
    d.stretch = true;
    // The 25 mm column makes row 2 wrap, so its band stretches.
    d.addField({0, 0, 25, 5}, QStringLiteral("Opis")).wrap();
    d.addBox({0, 0, 100, 5}).named(QStringLiteral("frame"));
    // Row 3 is hidden, and its child band must disappear with it.
    d.beforePrint = [](BandEvent &e) { e.print = e.context.master().integer(QStringLiteral("Nr")) != 3; };
    d.addChild(4).addField({0, 0, 20, 4}, QStringLiteral("Nr")).named(QStringLiteral("child"));

    const Document doc = r.layout();
    QList<const Item *> frames;
    // All rows fit on page 0, so the frames are gathered there only.
    for (const Item &it : doc.pages[0].items)
        if (it.kind == Item::Kind::Box)
            frames << &it;
    const QList<Placed> children = named(doc, QStringLiteral("child"));
    QCOMPARE(children.size(), 2);
    QCOMPARE(frames.size(), 2);
    QVERIFY(frames[1]->rect.height() > 5 + kEps); // stretched
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(children[i].item->text, QString::number(i + 1));
        // The child's top equals its parent frame's bottom, including after the stretched row 2.
        QCOMPARE(children[i].item->rect.top(), frames[i]->rect.bottom());
        QCOMPARE(children[i].item->band, BandType::Child);
    }
}

// A before-print hook leaves rows out (they take no room) or changes a text;
// the after-print hook sees the band's place and its printed text.
void TestReport::beforePrintHidesOrChangesBand()
{
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Zaplacone")},
                     {{1, false}, {2, true}, {3, false}, {4, true}});
    Report r;
    r.setDataSource(src);
    Band &d = r.addBand(BandType::Detail, 7);
    d.addField({0, 0, 20, 7}, QStringLiteral("Nr")).named(QStringLiteral("nr"));
    // An empty static text that the before-print hook fills for each row.
    d.addText({20, 0, 40, 7}, QString()).named(QStringLiteral("stan"));
    d.beforePrint = [](BandEvent &e) {
        const int nr = int(e.context.master().integer(QStringLiteral("Nr")));
        if (nr == 3) {
            e.print = false;
            return;
        }
        // Changing the band element's text affects this printing of the band. Every printed row
        // sets it again, so no earlier row's text is carried over.
        e.band.element(QStringLiteral("stan"))->text = e.context.master().logical(QStringLiteral("Zaplacone"))
                                                           ? QStringLiteral("zapłacone")
                                                           : QStringLiteral("do zapłaty");
    };
    QStringList seen;
    d.afterPrint = [&](BandEvent &e) {
        // Records each printed row as "nr@top:stan", using the texts that actually printed.
        seen << QStringLiteral("%1@%2:%3").arg(e.printedText(QStringLiteral("nr"))).arg(e.top).arg(
            e.printedText(QStringLiteral("stan")));
    };

    const Document doc = r.layout();
    QCOMPARE(textsOf(doc, QStringLiteral("nr")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
    // Tops are 10, 17 and 24 mm. The hidden row 3 takes no room, so row 4 sits at 10 + 7 + 7.
    QCOMPARE(seen, (QStringList{QStringLiteral("1@10:do zapłaty"), QStringLiteral("2@17:zapłacone"),
                                QStringLiteral("4@24:zapłacone")}));
    QCOMPARE(named(doc, QStringLiteral("nr"))[2].item->rect.top(), 24.0);
}

void TestReport::runningRowNumberRestartsEachRun()
{
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Opis")}, numbered(3));
    Report r;
    r.setDataSource(src);
    r.addBand(BandType::Detail, 5).addSystem({0, 0, 20, 5}, SystemData::RowNumber, QStringLiteral("%1."));
    int runs = 0;
    QList<int> progress;
    r.beforeRun = [&](const Context &) { ++runs; };
    // Progress is reported every progressEvery rows with the count so far. Three rows with a step
    // of 2 give one call of 2 per run, and two runs give {2, 2}.
    r.progress = [&](int rows) { progress << rows; };
    r.progressEvery = 2;
    const QStringList expected{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")};
    QCOMPARE(allTexts(r.layout()), expected);
    // The second layout numbers its rows from 1 again instead of continuing from 4.
    QCOMPARE(allTexts(r.layout()), expected);
    QCOMPARE(runs, 2);
    QCOMPARE(progress, (QList<int>{2, 2}));
}

void TestReport::landscapePage()
{
    MemorySource src({QStringLiteral("Nr"), QStringLiteral("Opis")}, numbered(1));
    Report r;
    r.orientation = QPageLayout::Landscape;
    r.setDataSource(src);
    // 297 mm landscape width minus two 10 mm margins gives 277 mm.
    QCOMPARE(r.bodyWidth(), 277.0);
    r.addBand(BandType::Detail, 5).addBox({0, 0, r.bodyWidth(), 5});
    r.addBand(BandType::PageFooter, 6).addSystem({0, 0, 277, 6}, SystemData::PageNumber);
    const Document doc = r.layout();
    QCOMPARE(doc.pages.size(), 1);
    const Page &page = doc.pages[0];
    QCOMPARE(page.orientation, QPageLayout::Landscape);
    QCOMPARE(qRound(page.size().width()), 297);
    QCOMPARE(qRound(page.size().height()), 210);
    // items[0] is the detail box, placed at the left and top margins.
    QCOMPARE(page.items[0].rect, QRectF(10, 10, 277, 5));
    // The footer top is 210 − 10 − 6 = 194 mm.
    QCOMPARE(page.items[1].rect.top(), 210.0 - 10 - 6);
}

void TestReport::formPageFillsFieldsAndChecks_data()
{
    QTest::addColumn<QString>("rodzaj");
    QTest::addColumn<int>("marked"); // which square has "X", 0 = none
    QTest::newRow("third") << QStringLiteral("3") << 3;
    QTest::newRow("first") << QStringLiteral("1") << 1;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("other value") << QStringLiteral("33") << 0;
}

void TestReport::formPageFillsFieldsAndChecks()
{
    QFETCH(QString, rodzaj);
    QFETCH(int, marked);
    // The form is a fixed list of items. Fields and checks are filled by key, and the other items
    // print as given.
    FormPage form({
        form::box({10, 10, 90, 14}),
        form::text({11, 11, 88, 4}, QStringLiteral("1.Numer Identyfikacji Podatkowej wierzyciela"), Font{6}),
        form::field({11, 16, 88, 7}, QStringLiteral("01_nip")),
        form::sideways({0, 30, 8, 60}, QStringLiteral("A.DANE IDENTYFIKACYJNE")),
        form::check({20, 40, 4, 4}, QStringLiteral("09_rodzaj"), QStringLiteral("1")),
        form::check({40, 40, 4, 4}, QStringLiteral("09_rodzaj"), QStringLiteral("2")),
        form::check({60, 40, 4, 4}, QStringLiteral("09_rodzaj"), QStringLiteral("3")),
        form::check({80, 40, 4, 4}, QStringLiteral("09_rodzaj"), QStringLiteral("4")),
    });
    // Keys are listed once each, in first-appearance order, even though four checks share
    // "09_rodzaj".
    QCOMPARE(form.keys(), (QStringList{QStringLiteral("01_nip"), QStringLiteral("09_rodzaj")}));
    const Page page = form.fill(QHash<QString, QString>{{QStringLiteral("01_nip"), QStringLiteral("123-456-32-18")},
                                                        {QStringLiteral("09_rodzaj"), rodzaj}});
    QCOMPARE(page.find(QStringLiteral("01_nip"))->text, QStringLiteral("123-456-32-18"));
    QCOMPARE(page.find(QStringLiteral("01_nip"))->rect, QRectF(11, 16, 88, 7));
    // A sideways item is placed with a rotation of 90.
    QCOMPARE(page.findText(QStringLiteral("A.DANE IDENTYFIKACYJNE"))->rotation, 90);
    // A check shows "X" only when the value equals its own. An empty value or "33" marks none of
    // them.
    const QList<const Item *> squares = page.findAll(QStringLiteral("09_rodzaj"));
    QCOMPARE(squares.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(squares[i]->text, i + 1 == marked ? QStringLiteral("X") : QString());
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
