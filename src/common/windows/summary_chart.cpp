/*
 * Turns a summary's figures (ChartFigures) into a bar chart, with an optional line of counts on a
 * second axis, and shows it in ChartPanel beside a table of the exact values. setFigures stores
 * the figures, rebuilds the on-screen chart and swaps in a freshly filled table model; everything
 * else reads the stored figures_. chartImage redraws the chart for paper at a fixed logical size.
 * document lays out an A4 landscape page with that image and a hand-sized table with a "Razem"
 * line. print, savePdf and savePng pass these results to the report and file helpers, with numbers
 * in the Polish locale rather than the machine's own.
 */
#include "common/windows/summary_chart.h"

#include "platform/files/saved_file.h"

#include "platform/report/render.h"
#include "platform/text/currency.h"
#include "platform/text/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grid_export.h"
#include "platform/widgets/prompt.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace common {

namespace {

// One Polish locale, built on first use and shared by every formatter here, so that amounts read
// "1 234,56" on any machine.
const QLocale &polish()
{
    static const QLocale l(QLocale::Polish, QLocale::Poland);
    return l;
}

// True only for a QVariant holding text::Currency; plain doubles and integers are not money here.
bool isMoney(const QVariant &v) { return v.userType() == qMetaTypeId<text::Currency>(); }

// Bars in shades that stay apart when printed in grey.
// Black figures stay legible on the first (light) one.
const QColor kBarColours[] = {QColor(0x9d, 0xb4, 0xe0), QColor(0x1f, 0x3d, 0x7a), QColor(0x80, 0x80, 0x80)};

// A round top of the value axis: 1, 2 or 5 times a power of ten above `top`.
double niceTop(double top)
{
    // An empty or negative range still gets an axis from 0 to 1.
    if (top <= 0)
        return 1;
    // The power of ten at or below `top`. For 1830, log10 is 3,26, so p is 1000; 1000 is too small
    // and the loop returns 2000. For 0,3, p is 0,1; 0,1 and 0,2 are too small and the result is
    // 0,5.
    const double p = std::pow(10.0, std::floor(std::log10(top)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= top)
            return m * p;
    return 10 * p;
}

// Returns a new axis that the chart takes over once it is added. `whole` asks for integer labels
// and an end of at least 5.
QValueAxis *valueAxis(const QString &title, double top, bool whole, const QFont &font, const QColor &ink)
{
    // Figures of our own at the ticks: Qt's own label format knows no Polish
    // thousands grouping ("2000" beside "1 830,00" in the table).
    auto *a = new QCategoryAxis;
    a->setTitleText(title);
    // Six ticks: a count's axis reaches at least 5, so that each tick is whole.
    const double end = whole ? std::max(5.0, niceTop(top)) : niceTop(top);
    a->setRange(0, end);
    a->setStartValue(0);
    a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The axis shows its own round figures; the exact ones are in the table.
    const QString mask = whole || end >= 10 ? QStringLiteral("###,###,##0") : QStringLiteral("###,###,##0.0");
    // Labels at 0, end/5, …, end. With end 2000 they read 0, 400, 800, 1 200, 1 600, 2 000. Below
    // 10, an amount axis keeps one decimal, since steps of 0,5/5 would otherwise all print as 0.
    // From 10 up, the steps of a round end are whole.
    for (int i = 0; i <= 5; ++i) {
        const double v = end * i / 5;
        a->append(text::formatNumber(v, mask, polish()), v);
    }
    a->setLabelsFont(font);
    a->setTitleFont(font);
    a->setLabelsColor(ink);
    a->setTitleBrush(ink);
    return a;
}

} // namespace

// Money gets two decimals and Int or LongLong none, both with Polish grouping. Any other value, a
// QString included, is shown by QVariant::toString as it stands.
QString figureText(const QVariant &value)
{
    if (isMoney(value))
        return text::formatNumber(value.value<text::Currency>().toDouble(), QStringLiteral("###,###,##0.00"), polish());
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return text::formatNumber(double(value.toLongLong()), QStringLiteral("###,###,##0"), polish());
    return value.toString();
}

// Returns a new chart that the caller owns; the series and axes added to it are owned by the
// chart. The value axis top follows the largest bar over all series.
QChart *buildChart(const ChartFigures &f, bool forPaper)
{
    auto *chart = new QChart;
    const QColor ink = Qt::black;
    QFont font;
    font.setPointSizeF(forPaper ? 11 : 9);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font);
    chart->legend()->setLabelColor(ink);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Axis figures with Polish separators, whatever the machine's locale.
    chart->setLocale(polish());
    chart->setLocalizeNumbers(true);

    // Horizontal puts the categories down the left and the amounts along the bottom; the attach
    // calls below are the same for both kinds.
    QAbstractBarSeries *bars = f.horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    double top = 0;
    int colour = 0;
    // top gathers the largest value of every series and starts at 0, so negative values never
    // lower it.
    for (const ChartFigures::Series &s : f.bars) {
        auto *set = new QBarSet(s.name);
        for (double v : s.values) {
            *set << v;
            top = std::max(top, v);
        }
        // Colours cycle through the three shades, so a fourth series takes the first shade again.
        set->setColor(kBarColours[colour++ % 3]);
        set->setBorderColor(ink);
        bars->append(set);
    }
    chart->addSeries(bars);
    auto *categories = new QBarCategoryAxis;
    QStringList names = f.categories;
    // Category labels over 28 characters are cut to 27 plus an ellipsis, 28 in all; the table
    // keeps the whole names.
    for (QString &n : names)
        if (n.size() > 28)
            n = n.left(27) + QChar(0x2026);
    categories->append(names);
    categories->setTitleText(f.categoryAxis);
    categories->setTitleFont(font);
    categories->setTitleBrush(ink);
    categories->setLabelsFont(font);
    categories->setLabelsColor(ink);
    // Short names ("w terminie", "ponad 365") are read whole, never "w termi…".
    categories->setTruncateLabels(false);
    // The value axis is built after all values are read, so its round top covers the tallest bar.
    QValueAxis *amounts = valueAxis(f.barAxis, top, f.wholeBars, font, ink);
    if (f.horizontal) {
        chart->addAxis(categories, Qt::AlignLeft);
        chart->addAxis(amounts, Qt::AlignBottom);
    } else {
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(amounts, Qt::AlignLeft);
    }
    bars->attachAxis(categories);
    bars->attachAxis(amounts);
    // The count marks are drawn only on vertical charts; when horizontal is set, the line is
    // ignored.
    if (f.line && !f.horizontal) {
        // Counts as marks over the bars, on their own axis at the right.
        auto *line = new QScatterSeries;
        line->setName(f.line->name);
        line->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        line->setMarkerSize(forPaper ? 11 : 9);
        line->setColor(Qt::white);
        line->setBorderColor(ink);
        double lineTop = 0;
        // Mark i stands at x = i, the position of the i-th category on the shared category axis.
        for (int i = 0; i < f.line->values.size(); ++i) {
            line->append(i, f.line->values[i]);
            lineTop = std::max(lineTop, f.line->values[i]);
        }
        QPen pen(ink);
        pen.setWidthF(forPaper ? 2 : 1.5);
        line->setPen(pen);
        line->setPointLabelsVisible(true);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        line->setPointLabelsFont(font);
        line->setPointLabelsColor(ink);
        line->setPointLabelsClipping(false);
        chart->addSeries(line);
        // Adding 15% of headroom lets the number printed over the highest mark fit: a highest
        // count of 40 gives 46, which rounds to an axis top of 50.
        QValueAxis *counts = valueAxis(f.lineAxis, lineTop * 1.15, true, font, ink);
        chart->addAxis(counts, Qt::AlignRight);
        line->attachAxis(categories);
        line->attachAxis(counts);
    }
    return chart;
}

// Builds the title label, the chart view, the table and its buttons; the chart and table stay
// empty until setFigures. The chart view takes four parts of the row's width and the table column
// three.
ChartPanel::ChartPanel(const QString &title, QWidget *parent) : QWidget(parent)
{
    figures_.title = title;
    auto *outer = new QVBoxLayout(this);
    title_ = new QLabel(this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    outer->addWidget(title_);
    auto *row = new QHBoxLayout;
    view_ = new QChartView(this);
    view_->setObjectName(QStringLiteral("chart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(480, 320);
    view_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(view_, 4);
    auto *side = new QVBoxLayout;
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("figures"));
    table_->setAccessibleName(QStringLiteral("Tabela danych wykresu"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    model_ = new QStandardItemModel(this);
    table_->setModel(model_);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->setWordWrap(false);
    side->addWidget(table_, 1);
    auto *buttons = new QHBoxLayout;
    print_ = widgets::addButton(QStringLiteral("&Drukuj"), this, buttons);
    print_->setObjectName(QStringLiteral("Drukuj"));
    pdf_ = widgets::addButton(QStringLiteral("Zapisz PD&F"), this, buttons);
    pdf_->setObjectName(QStringLiteral("PDF"));
    png_ = widgets::addButton(QStringLiteral("Zapisz PN&G"), this, buttons);
    png_->setObjectName(QStringLiteral("PNG"));
    widgets::addExportButton(table_, title, this, buttons);
    side->addLayout(buttons);
    row->addLayout(side, 3);
    outer->addLayout(row, 1);
    // Each button calls the public method for the same job, so print, savePdf and savePng can also
    // be called directly.
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(pdf_, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(png_, &QPushButton::clicked, this, [this] { savePng(); });
}

// Replaces everything except the title given to the constructor, which also names the printout and
// the saved files.
void ChartPanel::setFigures(const ChartFigures &figures)
{
    const QString title = figures_.title;
    figures_ = figures;
    figures_.title = title;
    title_->setText(figures_.subtitle.isEmpty() ? title : title + QStringLiteral(" – ") + figures_.subtitle);
    // setChart hands the new chart to the view and releases the old one without deleting it, so it
    // is deleted here once the view no longer shows it.
    QChart *old = view_->chart();
    view_->setChart(buildChart(figures_, false));
    delete old;

    // A new model filled whole, then shown: a screen reader never meets a
    // table half filled.
    auto *model = new QStandardItemModel(this);
    model->setColumnCount(int(figures_.columns.size()));
    for (int c = 0; c < figures_.columns.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, figures_.columns[c]);
        // Columns beyond the kinds list are taken as Text. The kind is stored on the header under
        // SheetKindRole.
        const auto kind = c < figures_.kinds.size() ? figures_.kinds[c] : sheet::Column::Kind::Text;
        model->setHeaderData(c, Qt::Horizontal, int(kind), widgets::SheetKindRole);
    }
    for (const QVariantList &row : figures_.rows) {
        QList<QStandardItem *> items;
        for (const QVariant &v : row) {
            auto *item = new QStandardItem(figureText(v));
            // The display text is formatted, while the raw QVariant stays under RawValueRole, so a
            // Currency or qint64 is kept exact beside its text.
            item->setData(v, widgets::RawValueRole);
            // Anything that is not a QString, such as an amount or a count, is right-aligned.
            if (v.typeId() != QMetaType::QString)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        model->appendRow(items);
    }
    // The view moves to the new model before the old one is deleted, so it never holds a freed
    // model.
    table_->setModel(model);
    delete model_;
    model_ = model;
    // The figures whole; the first column (names) takes what is left.
    QHeaderView *header = table_->horizontalHeader();
    // Resize modes are set after setModel, because the header's sections exist only once the
    // model's columns do.
    for (int c = 1; c < model_->columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (model_->columnCount() > 0)
        header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Builds a separate paper chart in a local scene each time. The scene deletes it when it goes out
// of scope, and the on-screen chart is never touched.
QImage ChartPanel::chartImage(int width) const
{
    // The chart laid out at a size of its own, then drawn scaled: lines and
    // letters stay sharp at any width.
    const QSizeF logical(900, 600);
    QGraphicsScene scene;
    QChart *chart = buildChart(figures_, true);
    scene.addItem(chart);
    chart->resize(logical);
    chart->setTitle(QString());
    // Posted events are delivered and the layout is activated here, so the series and axes have
    // their geometry before the scene is rendered.
    QCoreApplication::sendPostedEvents();
    if (chart->layout())
        chart->layout()->activate();
    // The height keeps the 900 by 600 proportion: 2400 pixels wide gives 1600 high, and 1800 gives
    // 1200.
    QImage image(width, int(width * logical.height() / logical.width()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The whole 900 by 600 scene rectangle is scaled into the image, so a wider image gets sharper
    // lettering rather than larger.
    scene.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())), QRectF(QPointF(0, 0), logical));
    return image;
}

// Places every item in millimetres on one page. The title and subtitle run across the top; the
// chart sits on the left and the table on the right, both starting 30 mm down.
report::Document ChartPanel::document() const
{
    using report::Item;
    report::Document doc;
    doc.title = figures_.title;
    report::Page page;
    page.orientation = QPageLayout::Landscape;
    auto text = [&page](const QRectF &r, const QString &t, double size, bool bold, Qt::Alignment align) {
        Item it;
        it.kind = Item::Kind::Text;
        it.rect = r;
        it.text = t;
        it.font.size = size;
        it.font.bold = bold;
        it.align = align | Qt::AlignVCenter;
        page.items << it;
    };
    auto box = [&page](const QRectF &r, QColor fill = QColor()) {
        Item it;
        it.kind = Item::Kind::Box;
        it.rect = r;
        it.fill = fill;
        page.items << it;
    };
    // 297 mm is the A4 landscape width; with 12 mm margins, 273 mm remain.
    const double left = 12, top = 12, width = 297 - 2 * left;
    text(QRectF(left, top, width, 8), figures_.title, 14, true, Qt::AlignLeft);
    if (!figures_.subtitle.isEmpty())
        text(QRectF(left, top + 8, width, 6), figures_.subtitle, 10, false, Qt::AlignLeft);

    const double chartWidth = 165, chartTop = top + 18;
    Item chart;
    chart.kind = Item::Kind::Image;
    // The chart keeps the image's 3:2 proportion: 165 mm wide and 110 mm high.
    chart.rect = QRectF(left, chartTop, chartWidth, chartWidth * 600.0 / 900.0);
    chart.image = chartImage(2400);
    chart.name = QStringLiteral("chart");
    page.items << chart;

    // The table: the first column takes what the others leave.
    const double tableLeft = left + chartWidth + 6, tableWidth = width - chartWidth - 6;
    const int columns = int(figures_.columns.size());
    if (columns > 0) {
        QList<QVariantList> rows = figures_.rows;
        // Each column's type in the total row follows the first row. A Currency column is summed
        // as Currency and a LongLong one as qint64; identifier columns and any other type stay
        // blank. rows is a copy, so figures_ never gains the line.
        if (figures_.totals && !rows.isEmpty()) {
            // "Razem" of the counts and amounts, added as the currency they are.
            QVariantList sum;
            sum << QStringLiteral("Razem");
            for (int c = 1; c < columns; ++c) {
                const QVariant first = rows.first().value(c);
                if (figures_.identifiers.contains(c)) {
                    sum << QString();
                } else if (isMoney(first)) {
                    text::Currency total;
                    for (const QVariantList &r : rows)
                        total += r.value(c).value<text::Currency>();
                    sum << QVariant::fromValue(total);
                } else if (first.typeId() == QMetaType::LongLong) {
                    qint64 total = 0;
                    for (const QVariantList &r : rows)
                        total += r.value(c).toLongLong();
                    sum << total;
                } else {
                    sum << QString();
                }
            }
            rows << sum;
        }
        // Each column as wide as its longest figure or header word (about
        // 1,55 mm a letter at 8 points); the names of the first take what
        // the figures leave, and are cut when that is too little.
        constexpr double kLetter = 1.55;
        QList<double> widths;
        for (int c = 0; c < columns; ++c) {
            qsizetype letters = 0;
            for (const QString &word : figures_.columns[c].split(QLatin1Char(' ')))
                letters = std::max(letters, qsizetype(std::ceil(word.size() * 1.15))); // bold
            for (const QVariantList &r : rows)
                letters = std::max(letters, figureText(r.value(c)).size() + (isMoney(r.value(c)) ? 2 : 0));
            // A column's width is its letters times 1,55 mm plus 3 mm. A money figure "1 234,56"
            // counts 8 + 2 = 10 letters, so it needs 18,5 mm.
            widths << letters * kLetter + 3;
        }
        double figuresWidth = 0;
        for (int c = 1; c < columns; ++c)
            figuresWidth += widths[c];
        // The figures may take at most tableWidth - 16, which is 86 mm, so the names keep 16 mm.
        // Beyond that, each figure column is scaled by the same factor: 120 mm of figures are
        // scaled by 86/120.
        if (figuresWidth > tableWidth - 16) { // too many figures: all narrower alike
            for (int c = 1; c < columns; ++c)
                widths[c] *= (tableWidth - 16) / figuresWidth;
            figuresWidth = tableWidth - 16;
        }
        // The first column gets what is left, never less than 16 mm, because the figures are
        // capped above.
        widths[0] = tableWidth - figuresWidth;
        const double rowHeight = 5.5, headHeight = 10;
        double y = chartTop;
        double x = tableLeft;
        for (int c = 0; c < columns; ++c) {
            box(QRectF(x, y, widths[c], headHeight), QColor(0xe8, 0xe8, 0xe8));
            Item h;
            h.kind = Item::Kind::Text;
            h.rect = QRectF(x + 1, y, widths[c] - 2, headHeight);
            h.text = figures_.columns[c];
            h.font.size = 8;
            h.font.bold = true;
            h.wordWrap = true;
            // Broken into lines here, word by word: the renderer prints them as given.
            const int perLine = std::max(1, int((widths[c] - 2) / (kLetter * 1.1)));
            for (const QString &word : h.text.split(QLatin1Char(' '))) {
                if (!h.lines.isEmpty() && h.lines.last().size() + 1 + word.size() <= perLine)
                    h.lines.last() += QLatin1Char(' ') + word;
                else
                    h.lines << word;
            }
            h.align = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            h.name = QStringLiteral("header");
            page.items << h;
            x += widths[c];
        }
        y += headHeight;
        for (int r = 0; r < rows.size(); ++r) {
            // Only the appended "Razem" row is bold: the last row, when totals is set.
            const bool totalLine = figures_.totals && r == rows.size() - 1;
            x = tableLeft;
            for (int c = 0; c < columns; ++c) {
                box(QRectF(x, y, widths[c], rowHeight));
                const QVariant v = rows[r].value(c);
                Item t;
                t.kind = Item::Kind::Text;
                t.rect = QRectF(x + 1, y, widths[c] - 2, rowHeight);
                QString shown = figureText(v);
                // A long name is cut to its column rather than run over the next.
                const int fits = int((widths[c] - 2) / kLetter);
                if (shown.size() > fits)
                    shown = shown.left(fits - 1) + QChar(0x2026);
                t.text = shown;
                t.font.size = 8;
                t.font.bold = totalLine;
                t.align = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
                t.name = QStringLiteral("cell");
                page.items << t;
                x += widths[c];
            }
            y += rowHeight;
        }
    }
    doc.pages << page;
    return doc;
}

// The title with each '/' turned into '-', offered as the default name by the save dialogs.
QString ChartPanel::fileName() const
{
    QString name = figures_.title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

bool ChartPanel::print()
{
    // Prints through report::printReport in Dialog mode with the panel as parent, and returns its
    // result as it is.
    return report::printReport(document(), report::PrintMode::Dialog, this);
}

void ChartPanel::savePdf()
{
    const QString file = widgets::askSaveFile(this, QStringLiteral("Zapisz PDF"), fileName(),
                                              {{QStringLiteral("Plik PDF (*.pdf)"), QStringLiteral(".pdf")}});
    // An empty name means the save dialog was cancelled: nothing is written and no message is
    // shown.
    if (file.isEmpty())
        return;
    QString error;
    // On failure, writePdf fills `error` and that text is shown. Success is confirmed with the
    // path in native separators.
    if (!report::writePdf(document(), file, &error)) {
        widgets::showMessage(error);
        return;
    }
    widgets::showMessage(QStringLiteral("Zapisano plik %1.").arg(QDir::toNativeSeparators(file)));
}

void ChartPanel::savePng()
{
    const QString file = widgets::askSaveFile(this, QStringLiteral("Zapisz PNG"), fileName(),
                                              {{QStringLiteral("Obraz PNG (*.png)"), QStringLiteral(".png")}});
    if (file.isEmpty())
        return;
    // The image is 1800 pixels wide and 1200 high.
    const QImage image = chartImage(1800);
    QString error;
    // The image is written through files::writeFile, whose callback reports QImage::save's result.
    // A failure's text is shown, and success is confirmed as for the PDF.
    if (!files::writeFile(file, [&](QFile &out, QString *) { return image.save(&out, "PNG"); }, &error)) {
        widgets::showMessage(error);
        return;
    }
    widgets::showMessage(QStringLiteral("Zapisano plik %1.").arg(QDir::toNativeSeparators(file)));
}

} // namespace common
