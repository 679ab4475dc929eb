#pragma once

#include "datasource.h"
#include "page.h"

#include <QDateTime>
#include <QLocale>
#include <QMarginsF>
#include <QPointF>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace store {
class Table;
class Query;
} // namespace store

namespace report {

class Context;
class Band;

enum class SystemData {
    Date,       // date of the run, the locale's short format
    Time,       // time of the run, hours and minutes
    DateTime,
    PageNumber, // pattern "%1" = this page, "%2" = pages of the run
    PageCount,
    RowNumber,  // running number of the master row in this run, from 1;
                // in a sub-detail band, of the sub-detail row under its master
};

// Which row a field element reads. Auto: the sub-detail row in sub-detail
// bands (and their children), the master row everywhere else.
enum class DataSet { Auto, Master, SubDetail };

using Expression = std::function<QString(const Context &)>;

// A thing a band prints. Rectangles are millimetres from the band's top-left
// corner, which sits on the left margin.
struct Element {
    enum class Kind { Text, Field, Expression, System, Line, Box, QrCode };
    Kind kind = Kind::Text;
    QString name;                 // lets hooks and tests find it
    QRectF rect;                  // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;                 // fixed text; for system data the pattern
    QString field;                // column of the data set
    QString mask;                 // number mask, or a date format for a date
    report::Expression expression;
    SystemData system = SystemData::Date;
    DataSet dataSet = DataSet::Auto;
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int rotation = 0;             // 90: reads bottom to top; 270: top to bottom
    Borders borders = AllBorders; // box
    double lineWidth = 0.2;       // mm, lines and boxes
    QColor color = Qt::black;
    QColor fill;                  // box background
    bool visible = true;

    Element &named(const QString &n) { name = n; return *this; }
    Element &wrap(bool on = true) { wordWrap = on; return *this; }
    Element &sideways(int degrees = 90) { rotation = degrees; return *this; }
    Element &from(DataSet d) { dataSet = d; return *this; }
    Element &colored(const QColor &c) { color = c; return *this; }
    Element &filled(const QColor &c) { fill = c; return *this; }
};

// What a band hook sees and may change.
struct BandEvent {
    Band &band;         // element texts and visibility may be changed
    const Context &context;
    bool print = true;  // before-print: false leaves the band out this time
    int page = 0;       // on/after-print: the page (from 1) the band is on
    double top = 0;     // on/after-print: mm from the top of the sheet
    double height = 0;  // on/after-print: after stretching

    // After-print: the text the named element of this band printed.
    QString printedText(const QString &name) const;
    const Page *pageData = nullptr;
    qsizetype firstItem = 0, endItem = 0;
};
using BandHook = std::function<void(BandEvent &)>;

class Band {
public:
    Band(BandType type, double height) : height(height), type_(type) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    BandType type() const { return type_; }

    static constexpr Qt::Alignment kAlign = Qt::AlignLeft | Qt::AlignVCenter;
    Element &addText(const QRectF &rect, const QString &text, const Font &font = {},
                     Qt::Alignment align = kAlign);
    Element &addField(const QRectF &rect, const QString &field, const QString &mask = {},
                      const Font &font = {}, Qt::Alignment align = kAlign);
    Element &addExpression(const QRectF &rect, report::Expression expression, const Font &font = {},
                           Qt::Alignment align = kAlign);
    // With QStringBuilder a lambda that returns `a + b` hands back a builder
    // that points at temporaries gone by the time it becomes a QString.
    template<class F>
        requires(!std::is_same_v<std::decay_t<F>, report::Expression>)
    Element &addExpression(const QRectF &rect, F &&f, const Font &font = {}, Qt::Alignment align = kAlign)
    {
        static_assert(std::is_same_v<std::invoke_result_t<F &, const Context &>, QString>,
                      "an expression must return QString: declare the lambda `-> QString`");
        return addExpression(rect, report::Expression(std::forward<F>(f)), font, align);
    }
    Element &addSystem(const QRectF &rect, SystemData what, const QString &pattern = QStringLiteral("%1"),
                       const Font &font = {}, Qt::Alignment align = kAlign);
    Element &addLine(const QPointF &from, const QPointF &to, double width = 0.2);
    Element &addBox(const QRectF &rect, Borders borders = AllBorders, double width = 0.2);
    // A QR code of the text the expression gives, filling the square of
    // `rect`; nothing when the text is empty.
    Element &addQrCode(const QRectF &rect, report::Expression expression);
    // A boxed table cell: the frame and its text, set 1 mm in from the sides.
    Element &addCell(const QRectF &rect, const QString &text, const Font &font = {},
                     Qt::Alignment align = kAlign, Borders borders = AllBorders);
    Element &addFieldCell(const QRectF &rect, const QString &field, const QString &mask = {},
                          const Font &font = {}, Qt::Alignment align = kAlign, Borders borders = AllBorders);
    Element &add(Element e);
    // The first element of that name; nullptr when there is none.
    Element *element(const QString &name);

    // A band printed right after this one whenever this one prints.
    Band &addChild(double height);
    Band *child() const { return child_.get(); }

    std::deque<Element> elements;
    double height;              // mm
    bool stretch = false;       // grow when wrapped or multi-line text needs room
    bool visible = true;
    bool repeatOnEveryPage = false; // column header: at the top of every page
    bool newPageBefore = false;     // start a new page unless the page is still empty
    QString name;

    BandHook beforePrint; // may hide the band (event.print) or change texts
    BandHook onPrint;     // its place is fixed; system data not yet filled
    BandHook afterPrint;  // its items are on the page

private:
    BandType type_;
    std::unique_ptr<Band> child_;
};

using GroupKey = std::function<QVariant(const store::FieldReader &row)>;

// Rows with the same key form a group; a header prints before its first row
// and a footer after its last. Groups added first are the outer ones.
class Group {
public:
    explicit Group(GroupKey key) : key(std::move(key)) {}
    Band &header(double height);
    Band &footer(double height);
    Band *headerBand() const { return header_.get(); }
    Band *footerBand() const { return footer_.get(); }
    GroupKey key;

private:
    std::unique_ptr<Band> header_, footer_;
};

// What expressions and hooks read during a run.
class Context {
public:
    // The current master row; in a group footer and the summary, the last row
    // printed before it.
    const store::FieldReader &master() const { return *master_; }
    // The current sub-detail row (empty outside the sub-detail band).
    const store::FieldReader &detail() const { return *detail_; }
    // The row the band's field elements read by default.
    const store::FieldReader &row() const { return inSubDetail_ ? *detail_ : *master_; }
    bool hasRow() const { return inSubDetail_ ? detailValid_ : masterValid_; }
    int rowNumber() const { return rowNumber_; }
    int subRowNumber() const { return subRowNumber_; }
    int pageNumber() const { return pageNumber_; }
    BandType bandType() const { return bandType_; }
    const QDateTime &printTime() const { return printTime_; }
    const QLocale &locale() const { return locale_; }

private:
    friend class Layouter;
    const store::FieldReader *master_ = nullptr;
    const store::FieldReader *detail_ = nullptr;
    bool masterValid_ = false, detailValid_ = false;
    bool inSubDetail_ = false;
    int rowNumber_ = 0, subRowNumber_ = 0, pageNumber_ = 0;
    BandType bandType_ = BandType::Title;
    QDateTime printTime_;
    QLocale locale_;
};

using RunHook = std::function<void(const Context &)>;
using DetailOpener = std::function<void(const store::FieldReader &master)>;

// A banded report: bands over a master data set with an optional sub-detail
// data set, laid out on A4 pages.
class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // mm
    bool printIfEmpty = false;         // title, headers and summary without rows
    QLocale locale;                    // numbers and dates
    QDateTime printTime;               // invalid: the moment the run starts
    RunHook beforeRun, afterRun;
    // Called every `progressEvery` master rows with the rows done, so that a
    // long run can show progress and let the window repaint.
    std::function<void(int rows)> progress;
    int progressEvery = 200;

    // The master rows. Without a data source the report has no rows. A view
    // is walked from its first row and left on the row it was on.
    void setDataSource(DataSource &source);
    void setDataSource(std::unique_ptr<DataSource> source);
    void setDataSource(store::Table &table);
    void setDataSource(store::Query &query);
    // Just the current record of the view: one reminder, one title page.
    void setCurrentRecord(store::Table &table);

    // Rows printed under each master row in the sub-detail band. `open` is
    // called for every master row before the rows are read from the first;
    // a detail view linked to its master needs none.
    void setSubDetail(DataSource &source, DetailOpener open = {});
    void setSubDetail(std::unique_ptr<DataSource> source, DetailOpener open = {});
    void setSubDetail(store::Table &table, DetailOpener open = {});
    void setSubDetail(store::Query &query, DetailOpener open = {});

    // One band of each kind; adding one again replaces it. Groups and child
    // bands have their own calls.
    Band &addBand(BandType type, double height);
    Band *band(BandType type) const;
    Group &addGroup(GroupKey key);
    Group &addGroup(const QString &field);
    const std::vector<std::unique_ptr<Group>> &groups() const { return groups_; }

    QSizeF pageSize() const;  // mm
    double bodyWidth() const; // mm between the side margins

    // One run: the pages of the report. Field names unknown to the data set
    // throw store::Error.
    Document layout();

private:
    friend class Layouter;
    DataSource *master_ = nullptr;
    std::unique_ptr<DataSource> ownedMaster_;
    DataSource *sub_ = nullptr;
    std::unique_ptr<DataSource> ownedSub_;
    DetailOpener openSub_;
    std::unique_ptr<Band> bands_[int(BandType::Form) + 1];
    std::vector<std::unique_ptr<Group>> groups_;
};

// Text of a value as a report prints it: numbers by the mask (the general
// format without one, whole numbers plain), dates in the locale's short
// format or by the mask as a date format.
QString formatValue(const QVariant &value, const QString &mask, const QLocale &locale);

} // namespace report
