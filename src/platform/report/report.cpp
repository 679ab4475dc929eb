/*
 * Builds report definitions (elements in bands, groups, data sources) and lays one run out as a
 * Document of pages. Layouter::run walks the master rows once and prints bands in order: title and
 * column header, then for each row the footers and headers of the groups whose key changed, the
 * detail band and the sub-detail rows, and finally the last footers and the summary. newPage and
 * finishPage print the page header and page footer around whatever the body bands place. The
 * Layouter keeps the current page, the vertical position in millimetres and the Context that
 * fields, expressions and hooks read. The page count is not known until the end, so page-number
 * texts that need it are recorded as fixups and filled in after the last page.
 */
#include "report.h"

#include "textlayout_p.h"

#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"

#include <QPageSize>

namespace report {

// ---------------------------------------------------------------- elements

QString BandEvent::printedText(const QString &name) const
{
    // pageData is set only once the band's items are placed, so before-print and on-print hooks
    // get an empty string here.
    if (!pageData)
        return QString();
    // The item range covers this band's own items only. A child band is placed after endItem is
    // recorded, so its items fall outside the range.
    for (qsizetype i = firstItem; i < endItem && i < pageData->items.size(); ++i) {
        const Item &it = pageData->items[i];
        if (it.kind == Item::Kind::Text && it.name == name)
            return it.text;
    }
    return QString();
}

// elements is a std::deque, so references returned by earlier add calls stay valid when more
// elements are added.
Element &Band::add(Element e)
{
    elements.push_back(std::move(e));
    return elements.back();
}

Element &Band::addText(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align)
{
    Element e;
    e.kind = Element::Kind::Text;
    e.rect = rect;
    e.text = text;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::addField(const QRectF &rect, const QString &field, const QString &mask, const Font &font,
                        Qt::Alignment align)
{
    Element e;
    e.kind = Element::Kind::Field;
    e.rect = rect;
    e.field = field;
    // The element takes the field's name, so element() and printedText() find a field element by
    // its column name.
    e.name = field;
    e.mask = mask;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::addExpression(const QRectF &rect, report::Expression expression, const Font &font,
                             Qt::Alignment align)
{
    Element e;
    e.kind = Element::Kind::Expression;
    e.rect = rect;
    e.expression = std::move(expression);
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::addSystem(const QRectF &rect, SystemData what, const QString &pattern, const Font &font,
                         Qt::Alignment align)
{
    Element e;
    e.kind = Element::Kind::System;
    e.rect = rect;
    e.system = what;
    // For system data the text holds the pattern whose "%1" (and "%2" for page numbers) textOf
    // fills in.
    e.text = pattern;
    e.font = font;
    e.align = align;
    return add(std::move(e));
}

Element &Band::addLine(const QPointF &from, const QPointF &to, double width)
{
    Element e;
    e.kind = Element::Kind::Line;
    // A line is kept as a rectangle from `from` to `to` that is not normalised, so its direction
    // survives even when `to` lies left of or above `from`.
    e.rect = QRectF(from, to);
    e.lineWidth = width;
    return add(std::move(e));
}

Element &Band::addBox(const QRectF &rect, Borders borders, double width)
{
    Element e;
    e.kind = Element::Kind::Box;
    e.rect = rect;
    e.borders = borders;
    e.lineWidth = width;
    return add(std::move(e));
}

Element &Band::addQrCode(const QRectF &rect, report::Expression expression)
{
    Element e;
    e.kind = Element::Kind::QrCode;
    e.rect = rect;
    e.expression = std::move(expression);
    return add(std::move(e));
}

static constexpr double kCellPad = 1.0; // mm

Element &Band::addCell(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align,
                       Borders borders)
{
    // The frame goes in before the text, and the text element is what the call returns, so chained
    // setters such as named() or wrap() apply to the text.
    addBox(rect, borders);
    return addText(rect.adjusted(kCellPad, 0, -kCellPad, 0), text, font, align);
}

Element &Band::addFieldCell(const QRectF &rect, const QString &field, const QString &mask, const Font &font,
                            Qt::Alignment align, Borders borders)
{
    addBox(rect, borders);
    return addField(rect.adjusted(kCellPad, 0, -kCellPad, 0), field, mask, font, align);
}

// Linear search that returns the first match, so a duplicate name further down is never found.
Element *Band::element(const QString &name)
{
    for (Element &e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

Band &Band::addChild(double h)
{
    // Replaces any earlier child; the old one is destroyed with its elements.
    child_ = std::make_unique<Band>(BandType::Child, h);
    return *child_;
}

Band &Group::header(double height)
{
    // Calling header again replaces the earlier header band; footer behaves the same way.
    header_ = std::make_unique<Band>(BandType::GroupHeader, height);
    return *header_;
}

Band &Group::footer(double height)
{
    footer_ = std::make_unique<Band>(BandType::GroupFooter, height);
    return *footer_;
}

// ---------------------------------------------------------------- report

Report::Report() = default;
Report::~Report() = default;

void Report::setDataSource(DataSource &source)
{
    // Switching to a borrowed source drops any source the report owned, so the caller keeps
    // `source` alive while the report runs.
    ownedMaster_.reset();
    master_ = &source;
}

void Report::setDataSource(std::unique_ptr<DataSource> source)
{
    // The report owns this source; master_ always points at whichever source is current.
    ownedMaster_ = std::move(source);
    master_ = ownedMaster_.get();
}

void Report::setDataSource(store::Table &table)
{
    // The wrapper is owned by the report, but the table itself must outlive every layout() run.
    setDataSource(std::make_unique<CursorSource<store::Table>>(table));
}

void Report::setDataSource(store::Query &query)
{
    setDataSource(std::make_unique<CursorSource<store::Query>>(query));
}

void Report::setCurrentRecord(store::Table &table)
{
    setDataSource(std::make_unique<CurrentRowSource<store::Table>>(table));
}

void Report::setSubDetail(DataSource &source, DetailOpener open)
{
    // Same ownership rule as the master source: a borrowed sub-detail source releases any owned
    // one.
    ownedSub_.reset();
    sub_ = &source;
    openSub_ = std::move(open);
}

void Report::setSubDetail(std::unique_ptr<DataSource> source, DetailOpener open)
{
    ownedSub_ = std::move(source);
    sub_ = ownedSub_.get();
    openSub_ = std::move(open);
}

void Report::setSubDetail(store::Table &table, DetailOpener open)
{
    setSubDetail(std::make_unique<CursorSource<store::Table>>(table), std::move(open));
}

void Report::setSubDetail(store::Query &query, DetailOpener open)
{
    setSubDetail(std::make_unique<CursorSource<store::Query>>(query), std::move(open));
}

Band &Report::addBand(BandType type, double height)
{
    // Group headers, group footers and child bands are owned by their Group or parent Band, so
    // they cannot sit in the per-type slots.
    Q_ASSERT(type != BandType::GroupHeader && type != BandType::GroupFooter && type != BandType::Child);
    // Slots are indexed by the enum value; assigning a new band destroys the one already there.
    auto &slot = bands_[int(type)];
    slot = std::make_unique<Band>(type, height);
    return *slot;
}

Band *Report::band(BandType type) const
{
    return bands_[int(type)].get();
}

Group &Report::addGroup(GroupKey key)
{
    groups_.push_back(std::make_unique<Group>(std::move(key)));
    return *groups_.back();
}

Group &Report::addGroup(const QString &field)
{
    // The field name is captured by value and read from each master row when keys are compared.
    return addGroup([field](const store::FieldReader &row) { return row.value(field); });
}

QSizeF Report::pageSize() const
{
    // The size comes from a Page of the same orientation, so it matches the pages layout()
    // produces.
    Page p;
    p.orientation = orientation;
    return p.size();
}

double Report::bodyWidth() const
{
    // For example, portrait A4 with the default 10 mm margins gives 210 - 10 - 10 = 190 mm.
    return pageSize().width() - margins.left() - margins.right();
}

QString formatValue(const QVariant &v, const QString &mask, const QLocale &locale)
{
    // Invalid and null values both print as an empty string.
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return mask.isEmpty() ? text::formatDate(v.toDate(), locale) : locale.toString(v.toDate(), mask);
    case QMetaType::QDateTime:
        return mask.isEmpty() ? locale.toString(v.toDateTime(), QLocale::ShortFormat)
                              : locale.toString(v.toDateTime(), mask);
    case QMetaType::Double:
    case QMetaType::Float:
        return text::formatNumber(v.toDouble(), mask, locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Without a mask, whole numbers print as plain digits with no grouping (1234567 stays
        // "1234567"); with one they go through the number formatter as doubles.
        return mask.isEmpty() ? QString::number(v.toLongLong()) : text::formatNumber(v.toDouble(), mask, locale);
    case QMetaType::Bool:
        // Booleans print as the letters "T" and "N", not as true/false.
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("N");
    default:
        // Every other type uses QVariant's own string conversion.
        return v.toString();
    }
}

// ---------------------------------------------------------------- layout

namespace {

// "%1" is always replaced. "%2" is replaced only when a second value is passed, so
// fillPattern("Page %1 of %2", "3") keeps "%2", while adding "7" gives "Page 3 of 7".
QString fillPattern(QString pattern, const QString &one, const QString &two = QString())
{
    pattern.replace(QLatin1String("%1"), one);
    if (!two.isNull())
        pattern.replace(QLatin1String("%2"), two);
    return pattern;
}

} // namespace

class Layouter {
public:
    explicit Layouter(Report &r) : r_(r) {}
    Document run();

private:
    // Locates one placed item by page and item index. It keeps the original pattern, the page
    // number current when the item was placed, and whether only the page count goes in.
    struct Fixup {
        qsizetype page, item;
        QString pattern;
        int pageNo;
        bool countOnly;
    };

    void ensurePage();
    void newPage();
    void finishPage();
    bool printBand(Band &band, bool keepOnPage = false);
    QString textOf(const Element &e, bool deferPageCount, bool *deferred);
    double bodyBottom() const;
    void printSubDetail();
    void snapshot();

    Report &r_;
    Document doc_;
    Page *page_ = nullptr;
    double y_ = 0;
    int bodyBands_ = 0;  // bands other than the repeated headers on this page
    bool titleDone_ = false;
    // True while the page header or footer prints, so those bands are not counted in bodyBands_.
    bool inPageFrame_ = false;
    Context ctx_;
    // A row with no columns, so master() and detail() always refer to a valid reader even when
    // there is no row.
    MemoryRow empty_;
    MemoryRow last_;     // the last master row printed, for footers and summary
    std::vector<Fixup> fixups_;
};

double Layouter::bodyBottom() const
{
    // For example, portrait A4 with a 10 mm bottom margin and an 8 mm visible page footer gives
    // 297 - 10 - 8 = 279 mm.
    double bottom = r_.pageSize().height() - r_.margins.bottom();
    if (Band *f = r_.band(BandType::PageFooter); f && f->visible)
        bottom -= f->height;
    return bottom;
}

void Layouter::ensurePage()
{
    if (!page_)
        newPage();
}

void Layouter::newPage()
{
    // The previous page gets its footer before the next page is appended.
    if (page_)
        finishPage();
    Page p;
    p.orientation = r_.orientation;
    doc_.pages.append(p);
    page_ = &doc_.pages.last();
    // Pages are numbered from 1 by their count so far.
    ctx_.pageNumber_ = int(doc_.pages.size());
    y_ = r_.margins.top();
    bodyBands_ = 0;
    // The page header prints with sub-detail mode off, so its fields and row numbers refer to the
    // master row. The mode is restored afterwards for the sub-detail row being printed.
    const bool sub = std::exchange(ctx_.inSubDetail_, false);
    inPageFrame_ = true;
    if (Band *h = r_.band(BandType::PageHeader))
        printBand(*h, true);
    // titleDone_ keeps the column header from being repeated on a page that the title band starts;
    // run() prints the first column header itself.
    if (Band *c = r_.band(BandType::ColumnHeader); c && titleDone_ && c->repeatOnEveryPage)
        printBand(*c, true);
    inPageFrame_ = false;
    ctx_.inSubDetail_ = sub;
}

void Layouter::finishPage()
{
    if (Band *f = r_.band(BandType::PageFooter); f && f->visible) {
        // The footer sits at a fixed distance from the bottom edge, whatever y_ was. y_ is
        // overwritten here, and newPage resets it afterwards.
        y_ = r_.pageSize().height() - r_.margins.bottom() - f->height;
        const bool sub = std::exchange(ctx_.inSubDetail_, false);
        inPageFrame_ = true;
        printBand(*f, true);
        inPageFrame_ = false;
        ctx_.inSubDetail_ = sub;
    }
}

QString Layouter::textOf(const Element &e, bool deferPageCount, bool *deferred)
{
    switch (e.kind) {
    case Element::Kind::Text:
        return e.text;
    case Element::Kind::Field: {
        // Explicit Master or SubDetail settings win; Auto follows the band being printed.
        const bool sub = e.dataSet == DataSet::SubDetail || (e.dataSet == DataSet::Auto && ctx_.inSubDetail_);
        // With no valid row, such as printIfEmpty with an empty data set, fields print empty.
        if (sub ? !ctx_.detailValid_ : !ctx_.masterValid_)
            return QString();
        const store::FieldReader &row = sub ? *ctx_.detail_ : *ctx_.master_;
        return formatValue(row.value(e.field), e.mask, r_.locale);
    }
    case Element::Kind::Expression:
    case Element::Kind::QrCode:
        // A QR code's text comes from its expression, just as an expression element's does.
        return e.expression ? e.expression(ctx_) : QString();
    case Element::Kind::System:
        switch (e.system) {
        case SystemData::Date:
            return fillPattern(e.text, text::formatDate(ctx_.printTime_.date(), r_.locale));
        case SystemData::Time:
            return fillPattern(e.text, r_.locale.toString(ctx_.printTime_.time(), QLocale::ShortFormat));
        case SystemData::DateTime:
            return fillPattern(e.text, text::formatDate(ctx_.printTime_.date(), r_.locale) + u' ' +
                                           r_.locale.toString(ctx_.printTime_.time(), QLocale::ShortFormat));
        case SystemData::RowNumber:
            return fillPattern(e.text, QString::number(ctx_.inSubDetail_ ? ctx_.subRowNumber_ : ctx_.rowNumber_));
        case SystemData::PageNumber:
            // A number pattern without "%2" can be filled at once. One with "%2" needs the total,
            // so the raw pattern is kept and the caller records a fixup.
            if (deferPageCount && e.text.contains(QLatin1String("%2"))) {
                *deferred = true;
                return e.text;
            }
            return fillPattern(e.text, QString::number(ctx_.pageNumber_));
        case SystemData::PageCount:
            if (deferPageCount) {
                *deferred = true;
                return e.text;
            }
            // Reached only when not deferring, and then gives the page count so far.
            return fillPattern(e.text, QString::number(doc_.pages.size()));
        }
        break;
    case Element::Kind::Line:
    case Element::Kind::Box:
        break;
    }
    return QString();
}

// Places a band (and its child) at the current position, moving to a new page
// first when it does not fit above the page footer. Returns whether it printed.
bool Layouter::printBand(Band &band, bool keepOnPage)
{
    // A hidden band prints nothing, and neither does its child.
    if (!band.visible)
        return false;
    // The band type is set before beforePrint so the hook sees it. It is set again below because
    // newPage prints header and footer bands that change it.
    ctx_.bandType_ = band.type();
    BandEvent ev{band, ctx_};
    if (band.beforePrint) {
        band.beforePrint(ev);
        if (!ev.print || !band.visible)
            return false;
    }
    // newPageBefore takes effect only when the page already has body bands. Page header and footer
    // bands pass keepOnPage and never break.
    if (band.newPageBefore && !keepOnPage && bodyBands_ > 0)
        newPage();
    ensurePage();
    ctx_.bandType_ = band.type();

    // Texts first: a stretching band needs them to know its height.
    const size_t n = band.elements.size();
    std::vector<QString> texts(n);
    std::vector<QStringList> lines(n);
    double grow = 0;
    for (size_t i = 0; i < n; ++i) {
        const Element &e = band.elements[i];
        // System texts are left out of the measuring pass: page-count values are not known yet,
        // and they never stretch the band.
        if (!e.visible || e.kind == Element::Kind::Line || e.kind == Element::Kind::Box ||
            e.kind == Element::Kind::System)
            continue;
        // Field and expression texts are evaluated once here and reused when the items are placed.
        texts[i] = textOf(e, false, nullptr);
        if (e.kind == Element::Kind::QrCode)
            continue; // a square of its own size, never wrapped
        if (texts[i].isEmpty())
            continue;
        const bool upright = e.rotation == 0;
        // Rotated text runs along the rectangle's height, so it wraps to that length.
        if (e.wordWrap)
            lines[i] = detail::breakLines(e.font, texts[i], upright ? e.rect.width() : e.rect.height());
        if (band.stretch && upright) {
            const double need = e.wordWrap ? detail::linesHeight(e.font, int(lines[i].size()))
                                           : detail::textHeight(e.font, texts[i]);
            // For example, a 6 mm band with an element at top 1 mm that needs 9 mm grows by 1 + 9
            // - 6 = 4 mm, giving a height of 10. grow never drops below 0, so bands never shrink.
            grow = std::max(grow, e.rect.top() + need - band.height);
        }
    }
    const double height = band.height + grow;
    // A heading is not left alone at the foot of a page: it needs room for
    // one row under it.
    double reserve = 0;
    if (band.type() == BandType::ColumnHeader || band.type() == BandType::GroupHeader)
        if (Band *d = r_.band(BandType::Detail); d && d->visible)
            reserve = d->height;

    // The 1e-6 tolerance absorbs rounding. Requiring body bands on the page means a band taller
    // than an empty page is printed past the bottom instead of breaking forever. For example, y
    // 270 + height 6 + reserve 5 > 279 starts a new page.
    if (!keepOnPage && y_ + height + reserve > bodyBottom() + 1e-6 && bodyBands_ > 0) {
        newPage();
        ctx_.bandType_ = band.type();
    }
    if (!inPageFrame_)
        ++bodyBands_;

    // On-print hooks see the final page and position; the items are not on the page yet.
    ev.page = ctx_.pageNumber_;
    ev.top = y_;
    ev.height = height;
    if (band.onPrint)
        band.onPrint(ev);

    const double left = r_.margins.left();
    const double top = y_;
    ev.pageData = page_;
    // firstItem and endItem bracket this band's items for printedText().
    ev.firstItem = page_->items.size();
    for (size_t i = 0; i < band.elements.size(); ++i) {
        const Element &e = band.elements[i];
        if (!e.visible)
            continue;
        Item it;
        // Band coordinates become sheet coordinates: shifted by the left margin and the band's
        // top.
        it.rect = e.rect.translated(left, top);
        // Whatever reaches the band's bottom edge grows with it, so that the
        // frames of a table row stay closed.
        if (grow > 0 && e.rect.bottom() >= band.height - 1e-6)
            it.rect.setBottom(it.rect.bottom() + grow);
        it.font = e.font;
        it.align = e.align;
        it.wordWrap = e.wordWrap;
        it.rotation = e.rotation;
        it.borders = e.borders;
        it.lineWidth = e.lineWidth;
        it.color = e.color;
        it.fill = e.fill;
        it.name = e.name;
        it.band = band.type();
        bool deferred = false;
        switch (e.kind) {
        case Element::Kind::Line:
            it.kind = Item::Kind::Line;
            break;
        case Element::Kind::Box:
            it.kind = Item::Kind::Box;
            break;
        case Element::Kind::QrCode:
            it.kind = Item::Kind::QrCode;
            it.text = std::move(texts[i]);
            break;
        case Element::Kind::System:
            // System texts are computed only at placement, with page-count patterns deferred.
            it.text = textOf(e, true, &deferred);
            break;
        default:
            it.text = std::move(texts[i]);
            it.lines = std::move(lines[i]);
            break;
        }
        page_->items.append(std::move(it));
        if (deferred)
            fixups_.push_back({doc_.pages.size() - 1, page_->items.size() - 1, e.text, ctx_.pageNumber_,
                               e.system == SystemData::PageCount});
    }
    ev.endItem = page_->items.size();
    y_ += height;

    if (band.afterPrint)
        band.afterPrint(ev);
    // The child prints right below with the same keepOnPage, so a page frame's child also stays on
    // its page.
    if (Band *c = band.child())
        printBand(*c, keepOnPage);
    return true;
}

void Layouter::printSubDetail()
{
    Band *sub = r_.band(BandType::SubDetail);
    // Both a SubDetail band and a sub-detail source are needed; otherwise nothing prints.
    if (!sub || !r_.sub_)
        return;
    if (r_.openSub_)
        r_.openSub_(*ctx_.master_);
    DataSource &src = *r_.sub_;
    ctx_.detail_ = &src.row();
    ctx_.subRowNumber_ = 0;
    for (src.first(); !src.eof(); src.next()) {
        ++ctx_.subRowNumber_;
        ctx_.detailValid_ = true;
        // The flag is set per row around printBand, so the child band also reads the detail row.
        // newPage saves and restores it around the page frame.
        ctx_.inSubDetail_ = true;
        printBand(*sub);
        ctx_.inSubDetail_ = false;
    }
    ctx_.detailValid_ = false;
    // After the rows, detail() points back at the empty row and reports no row.
    ctx_.detail_ = &empty_;
}

void Layouter::snapshot()
{
    const store::FieldReader &row = *ctx_.master_;
    // Values are copied by column index into last_, which run() sized from the master's columns.
    // With no rows, last_ is empty and nothing is copied.
    for (int i = 0; i < last_.values.size(); ++i)
        last_.values[i] = row.valueAt(i);
}

Document Layouter::run()
{
    doc_.title = r_.title;
    // One timestamp per run, so every Date, Time and DateTime element in the run shows the same
    // moment.
    ctx_.printTime_ = r_.printTime.isValid() ? r_.printTime : QDateTime::currentDateTime();
    ctx_.locale_ = r_.locale;
    ctx_.master_ = &empty_;
    ctx_.detail_ = &empty_;
    if (r_.beforeRun)
        r_.beforeRun(ctx_);

    DataSource *master = r_.master_;
    // Views are handed back as they were also when a field name is wrong.
    struct RunGuard {
        DataSource *src;
        explicit RunGuard(DataSource *s) : src(s)
        {
            if (src)
                src->beginRun();
        }
        ~RunGuard()
        {
            if (src)
                src->endRun();
        }
    } guard(master);
    const bool hasRows = master && master->first();
    // An empty data set without printIfEmpty yields a document with no pages, but afterRun is
    // still called.
    if (!hasRows && !r_.printIfEmpty) {
        if (r_.afterRun)
            r_.afterRun(ctx_);
        return doc_;
    }
    if (hasRows) {
        ctx_.master_ = &master->row();
        ctx_.masterValid_ = true;
    }

    auto &groups = r_.groups_;
    if (hasRows) {
        last_.setColumns(master->columns());
        last_.values.resize(last_.columns().size());
    }

    // The first page is created here, so even an empty report with printIfEmpty gets its page
    // header.
    ensurePage();
    if (Band *t = r_.band(BandType::Title))
        printBand(*t);
    // From now on, new pages repeat a column header marked repeatOnEveryPage.
    titleDone_ = true;
    if (Band *c = r_.band(BandType::ColumnHeader))
        printBand(*c);

    // Prints footers from the innermost group out to `from`, reading the snapshot of the previous
    // row, then restores the live row pointer.
    auto printFooters = [&](size_t from) {
        const store::FieldReader *live = ctx_.master_;
        ctx_.master_ = &last_;
        // Counts down past `from`: with three groups and from = 1, it prints groups 2 then 1.
        for (size_t g = groups.size(); g-- > from;)
            if (Band *f = groups[g]->footerBand())
                printBand(*f);
        ctx_.master_ = live;
    };

    if (hasRows) {
        std::vector<QVariant> keys(groups.size());
        bool firstRow = true;
        for (; !master->eof(); master->next()) {
            ++ctx_.rowNumber_;
            size_t changed = groups.size();
            for (size_t g = 0; g < groups.size(); ++g) {
                // A group without a key yields an invalid QVariant every time, so it changes only
                // on the first row.
                QVariant k = groups[g]->key ? groups[g]->key(*ctx_.master_) : QVariant();
                // changed becomes the outermost group whose key differs, and every inner group
                // restarts too. For example, keys (A,2) after (A,1) give changed = 1, while (B,2)
                // after (A,2) give changed = 0, so both footers and both headers print. On the
                // first row changed is 0.
                if (changed == groups.size() && (firstRow || k != keys[g]))
                    changed = g;
                keys[g] = std::move(k);
            }
            if (!firstRow && changed < groups.size())
                printFooters(changed);
            for (size_t g = changed; g < groups.size(); ++g)
                if (Band *h = groups[g]->headerBand())
                    printBand(*h);
            if (Band *d = r_.band(BandType::Detail))
                printBand(*d);
            printSubDetail();
            // The snapshot is taken after this row's bands, so the next row's footers read this
            // row.
            snapshot();
            firstRow = false;
            if (r_.progress && r_.progressEvery > 0 && ctx_.rowNumber_ % r_.progressEvery == 0)
                r_.progress(ctx_.rowNumber_);
        }
        // The cursor is now past the end, so the final footers and the summary read the last row
        // printed.
        ctx_.master_ = &last_;
        if (!firstRow)
            printFooters(0);
    }
    if (Band *s = r_.band(BandType::Summary))
        printBand(*s);
    finishPage();

    // Only now is the page total known. For example, "Page %1 of %2" placed on page 2 of 5 becomes
    // "Page 2 of 5", and a PageCount "%1 pages" becomes "5 pages".
    const QString count = QString::number(doc_.pages.size());
    for (const Fixup &f : fixups_) {
        Item &it = doc_.pages[f.page].items[f.item];
        it.text = f.countOnly ? fillPattern(f.pattern, count) : fillPattern(f.pattern, QString::number(f.pageNo), count);
    }
    if (r_.afterRun)
        r_.afterRun(ctx_);
    return doc_;
}

Document Report::layout()
{
    // Each call uses a fresh Layouter, so row and page numbers start over on every run.
    Layouter l(*this);
    return l.run();
}

} // namespace report
