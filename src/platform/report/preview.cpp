/*
 * Shows a laid-out Document in a modal dialog: a PageView inside a scroll area paints the current
 * page through renderPage, while a tool bar and shortcuts drive page changes, zoom, printing and
 * PDF saving. Every change of page or zoom ends in update(), which hands the view a pointer to the
 * page and the zoom, refreshes the label and enables only the buttons that can act. The dialog
 * starts in fit-to-width mode, and a filter on the viewport refits on each resize until a manual
 * zoom clears fit_. Printing and saving call through the public seams member, so seams replaced
 * after construction are the ones used.
 */
#include "preview.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {
constexpr int kPad = 12; // px of grey around the sheet
// Zoom 1.0 is the sheet at real size, and each step multiplies or divides by 1.25. From 1.0, two
// steps in give 1.5625, and the seventh step in (about 4.77) is clamped to 4.0.
constexpr double kMinZoom = 0.25, kMaxZoom = 4.0, kZoomStep = 1.25;
} // namespace

// Paints the current sheet, white on grey, at the preview's zoom.
class PageView : public QWidget {
public:
    explicit PageView(QWidget *parent) : QWidget(parent) {}

    // Keeps a non-owning pointer into the dialog's Document, which must stay alive while the view
    // can paint. Resizing the widget to the sheet plus padding is what gives the scroll area its
    // range. With no page, it sizes for a portrait A4 sheet of 210 by 297 mm.
    void set(const Page *page, double zoom)
    {
        page_ = page;
        zoom_ = zoom;
        const QSizeF mm = page ? page->size() : QSizeF(210, 297);
        const double dpm = dotsPerMm();
        // At zoom 1.0 and 96 logical dpi, dpm is about 3.78, so 210 by 297 mm gives 793 by 1122
        // px, plus 24 px of padding on each axis.
        resize(int(mm.width() * dpm) + 2 * kPad, int(mm.height() * dpm) + 2 * kPad);
        QWidget::update();
    }
    // Screen pixels per millimetre at this zoom, from the logical dpi: 96 dpi at zoom 1.0 gives 96
    // / 25.4 ≈ 3.78.
    double dotsPerMm() const { return zoom_ * logicalDpiX() / 25.4; }

protected:
    // The grey fills the whole widget, so the padding shows around the sheet. A darker copy offset
    // 3 px right and down sits under the white sheet as its shadow. The clip keeps items that
    // reach past the sheet's edges off the grey.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!page_)
            return;
        const double dpm = dotsPerMm();
        const QSizeF mm = page_->size();
        const QRectF sheet(kPad, kPad, mm.width() * dpm, mm.height() * dpm);
        p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(sheet, Qt::white);
        p.setClipRect(sheet);
        // The origin is the sheet's top-left corner, so item millimetres land on the white sheet
        // and not on the padding.
        renderPage(p, *page_, dpm, sheet.topLeft());
    }

private:
    const Page *page_ = nullptr;
    double zoom_ = 1.0;
};

PreviewDialog::PreviewDialog(Document doc, QWidget *parent)
    : QDialog(parent), seams(printSeams()), doc_(std::move(doc))
{
    setWindowTitle(doc_.title.isEmpty() ? QStringLiteral("Podgląd wydruku")
                                        : QStringLiteral("Podgląd wydruku - %1").arg(doc_.title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    // Within a laptop's 768 lines (less the title bar and the panel), and
    // within the screen's free area where that is smaller still.
    QSize size(1000, 700);
    // Uses the parent's screen when there is one, else the primary screen. On a screen whose free
    // area is 1366 by 728, the dialog comes out 1000 by 694.
    if (QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        size = size.boundedTo(QSize(free.width() - 8, free.height() - 34));
    }
    resize(size);

    // Every button gets an object name, and the tooltip falls back to the button's own text when
    // no separate tip is given.
    auto button = [this](const QString &text, const QString &name, const QString &tip = {}) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setToolTip(tip.isEmpty() ? text : tip);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };
    // The four page buttons, print and save are kept as members because update() enables and
    // disables them. The zoom, fit and close buttons stay local because they are always enabled.
    first_ = button(QStringLiteral("|◀"), QStringLiteral("first"), QStringLiteral("Pierwsza strona"));
    prior_ = button(QStringLiteral("◀"), QStringLiteral("prior"), QStringLiteral("Poprzednia strona"));
    next_ = button(QStringLiteral("▶"), QStringLiteral("next"), QStringLiteral("Następna strona"));
    last_ = button(QStringLiteral("▶|"), QStringLiteral("last"), QStringLiteral("Ostatnia strona"));
    auto *zoomIn = button(QStringLiteral("Powiększ"), QStringLiteral("zoomIn"));
    auto *zoomOut = button(QStringLiteral("Pomniejsz"), QStringLiteral("zoomOut"));
    auto *fit = button(QStringLiteral("Cała szerokość"), QStringLiteral("fitWidth"));
    print_ = button(QStringLiteral("Drukuj"), QStringLiteral("print"));
    save_ = button(QStringLiteral("Zapisz jako PDF"), QStringLiteral("savePdf"));
    auto *close = button(QStringLiteral("Zamknij"), QStringLiteral("close"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("pageLabel"));
    label_->setMinimumWidth(110);
    label_->setAlignment(Qt::AlignCenter);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QWidget *w : {static_cast<QWidget *>(first_), static_cast<QWidget *>(prior_), static_cast<QWidget *>(label_),
                       static_cast<QWidget *>(next_), static_cast<QWidget *>(last_)})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(zoomOut);
    bar->addWidget(zoomIn);
    bar->addWidget(fit);
    bar->addStretch();
    bar->addWidget(print_);
    bar->addWidget(save_);
    bar->addSpacing(16);
    bar->addWidget(close);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(scroll_);
    scroll_->setWidget(view_);
    // The filter sits on the viewport rather than the dialog, because fitting depends on the
    // viewport's width, which also changes when the scroll bar appears or goes.
    scroll_->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(first_, &QToolButton::clicked, this, &PreviewDialog::firstPage);
    connect(prior_, &QToolButton::clicked, this, &PreviewDialog::priorPage);
    connect(next_, &QToolButton::clicked, this, &PreviewDialog::nextPage);
    connect(last_, &QToolButton::clicked, this, &PreviewDialog::lastPage);
    connect(zoomIn, &QToolButton::clicked, this, &PreviewDialog::zoomIn);
    connect(zoomOut, &QToolButton::clicked, this, &PreviewDialog::zoomOut);
    connect(fit, &QToolButton::clicked, this, &PreviewDialog::fitWidth);
    connect(print_, &QToolButton::clicked, this, &PreviewDialog::print);
    connect(save_, &QToolButton::clicked, this, &PreviewDialog::saveAsPdf);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    // Each shortcut is parented to the dialog, so it lives exactly as long as the dialog does.
    auto key = [this](QKeySequence seq, void (PreviewDialog::*slot)()) {
        connect(new QShortcut(seq, this), &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_PageDown), &PreviewDialog::nextPage);
    key(QKeySequence(Qt::Key_PageUp), &PreviewDialog::priorPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), &PreviewDialog::firstPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewDialog::lastPage);
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), &PreviewDialog::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), &PreviewDialog::zoomOut);
    // print() returns bool, so it cannot go through the key helper, which takes only void slots;
    // the lambda drops the result.
    connect(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this, [this] { print(); });

    // Called last because it needs the scroll area and the view in place. It sets fit_ and calls
    // update(), which gives the view its first page. Because fit_ stays true, the viewport's first
    // real resize refits to the final width.
    fitWidth();
}

PreviewDialog::~PreviewDialog() = default;

// Page numbers shown are counted from 1: page_ 0 of a 3-page document reads as page 1 of 3.
QString PreviewDialog::pageLabel() const
{
    if (doc_.pages.isEmpty())
        return QStringLiteral("Brak stron");
    return QStringLiteral("Strona %1 z %2").arg(page_ + 1).arg(doc_.pages.size());
}

// This shadows QWidget::update and brings the view, the label and the buttons in line with page_
// and zoom_. With no pages, the view gets a null page, and print and save are disabled.
void PreviewDialog::update()
{
    const bool any = !doc_.pages.isEmpty();
    view_->set(any ? &doc_.pages[page_] : nullptr, zoom_);
    label_->setText(pageLabel());
    first_->setEnabled(page_ > 0);
    prior_->setEnabled(page_ > 0);
    // On the last page of three, page_ is 2, so 3 < 3 is false and both forward buttons are
    // disabled.
    next_->setEnabled(page_ + 1 < pageCount());
    last_->setEnabled(page_ + 1 < pageCount());
    print_->setEnabled(any);
    save_->setEnabled(any);
}

void PreviewDialog::showPage(int page)
{
    // With no pages, the upper bound is max(0, -1) = 0, which keeps page_ at 0. priorPage on page
    // 0 asks for -1 and stays at 0. Each call scrolls back to the top, even when the page did not
    // change.
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    update();
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewDialog::firstPage() { showPage(0); }
void PreviewDialog::priorPage() { showPage(page_ - 1); }
void PreviewDialog::nextPage() { showPage(page_ + 1); }
void PreviewDialog::lastPage() { showPage(pageCount() - 1); }

// fit records whether this zoom came from fitting. A manual zoom passes false, which stops later
// resizes from refitting.
void PreviewDialog::setZoom(double zoom, bool fit)
{
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    fit_ = fit;
    update();
}

void PreviewDialog::zoomIn() { setZoom(zoom_ * kZoomStep, false); }
void PreviewDialog::zoomOut() { setZoom(zoom_ / kZoomStep, false); }

// Measures the current page, so a landscape page fits its 297 mm width rather than 210 mm.
void PreviewDialog::fitWidth()
{
    const QSizeF mm = doc_.pages.isEmpty() ? QSizeF(210, 297) : doc_.pages[page_].size();
    // The viewport keeps room for the vertical scroll bar, which a zoomed
    // page always needs.
    const int scrollBar = scroll_->verticalScrollBar()->isVisible() ? 0 : scroll_->verticalScrollBar()->sizeHint().width();
    const double avail = scroll_->viewport()->width() - 2 * kPad - scrollBar;
    // For example, a 960 px viewport with no visible bar and a 17 px bar hint leaves 960 - 24 - 17
    // = 919 px. A portrait sheet at 96 dpi is about 793.7 px, so the zoom becomes about 1.158.
    setZoom(avail / (mm.width() * view_->logicalDpiX() / 25.4), true);
}

// Every event is passed on, so the viewport still handles its own resizes after the refit.
bool PreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_)
        fitWidth();
    return QDialog::eventFilter(watched, event);
}

// printed_ becomes true only when the pages were actually sent. A cancelled print dialog or a
// failed print leaves it unchanged.
bool PreviewDialog::print()
{
    if (!printReport(doc_, PrintMode::Dialog, seams, this))
        return false;
    printed_ = true;
    return true;
}

// An empty document, or an unset save-dialog seam, returns false without asking anything.
bool PreviewDialog::saveAsPdf()
{
    if (doc_.pages.isEmpty() || !seams.saveFileDialog)
        return false;
    QString name = doc_.title.isEmpty() ? QStringLiteral("wydruk") : doc_.title;
    // A register or list without a number of its own gets the day it was
    // made, so that yesterday's file is not offered for overwriting today.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // A title with no digit at all gets a space and today's date in yyyy-MM-dd form. A title that
    // holds any digit anywhere is kept as it is.
    if (!name.contains(digit))
        name += QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Characters not allowed in Windows file names become underscores: a title "A/B" is offered as
    // "A_B.pdf".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    QString file = seams.saveFileDialog(this, QDir::home().filePath(name + QStringLiteral(".pdf")));
    if (file.isEmpty())
        return false;
    // The check ignores case, so a name ending in ".PDF" is kept as typed, and "raport" becomes
    // "raport.pdf".
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString error;
    // writePdf fills error. The message reaches the user only when a showError seam is set; either
    // way the result is false.
    if (!writePdf(doc_, file, &error)) {
        if (seams.showError)
            seams.showError(this, error);
        return false;
    }
    return true;
}

bool preview(const Document &doc, QWidget *parent)
{
    // The dialog takes its Document by value, so the pages are copied into it and the caller's
    // document is left alone.
    PreviewDialog dlg(doc, parent);
    dlg.exec();
    return dlg.printed();
}

} // namespace report
