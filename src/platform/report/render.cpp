/*
 * Draws laid-out Pages onto any painter device and drives three outputs: the screen through the
 * public renderPage, printers through printDocument and printReport, and PDF through writePdf.
 * Item positions are millimetres multiplied by a dots-per-millimetre factor. Fonts are scaled the
 * same way and kept in one Fonts cache, shared by every page of a print or PDF run. printReport
 * prepares an A4 QPrinter, lets a dialog or the default printer choose the device, then sends the
 * pages. It calls through PrintSeams and checks each seam before use; the shared defaults come
 * from printSeams().
 */
#include "render.h"

#include "qr_code.h"

#include "platform/files/saved_file.h"
#include "platform/widgets/grid_export.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>
#include <vector>

namespace report {

namespace {

// The few fonts of a run of pages, each made once for the device.
class Fonts {
public:
    // A linear search by Font equality. The returned reference points into the vector, so it is
    // only good until the next new font is added.
    Fonts(const QPaintDevice *device, double dotsPerMm) : device_(device), dotsPerMm_(dotsPerMm) {}
    const QFont &operator()(const Font &f)
    {
        for (const auto &[font, made] : fonts_)
            if (font == f)
                return made;
        QFont made = f.toQFont();
        // Point sizes are meant on paper: scale them to this device's millimetre.
        made.setPointSizeF(f.size * dotsPerMm_ * 25.4 / device_->logicalDpiY());
        fonts_.emplace_back(f, made);
        return fonts_.back().second;
    }

private:
    const QPaintDevice *device_;
    double dotsPerMm_;
    std::vector<std::pair<Font, QFont>> fonts_;
};

void drawText(QPainter &p, const Item &it, const QRectF &r, Fonts &fonts)
{
    const QFont &f = fonts(it.font);
    if (p.font() != f)
        p.setFont(f);
    // Glyphs are filled with the pen's colour, its width plays no part: the
    // pen of the frame lines drawn before serves as long as the colour is the
    // same, and the device is not told of a new pen for every text.
    if (p.pen().style() == Qt::NoPen || p.pen().color() != it.color)
        p.setPen(it.color);
    // Wrapped text prints in the lines the layout chose; they fit the column
    // as measured, so a device whose glyphs come out a hair wider must not
    // cut them off.
    const bool broken = !it.lines.isEmpty();
    // Lines from the layout are joined with newlines, so the device breaks the text exactly where
    // the layout did.
    const QString text = broken ? it.lines.join(u'\n') : it.text;
    const int flags = int(it.align) | (broken ? int(Qt::TextDontClip) : 0);
    if (it.rotation == 0) {
        p.drawText(r, flags, text);
        return;
    }
    p.save();
    // 270 turns the frame clockwise about the top-right corner, so text runs top to bottom. Any
    // other non-zero rotation turns it counter-clockwise about the bottom-left corner, so text
    // reads bottom to top. Width and height swap because the text runs along the rect's height.
    if (it.rotation == 270) {
        p.translate(r.topRight());
        p.rotate(90);
    } else {
        p.translate(r.bottomLeft());
        p.rotate(-90);
    }
    p.drawText(QRectF(0, 0, r.height(), r.width()), flags, text);
    p.restore();
}

QPen linePen(const Item &it, double dotsPerMm)
{
    // The pen is never thinner than one device unit. 0.2 mm at 3.78 px/mm is 0.76 px, which is
    // drawn as 1 px; at 1200 dpi it is about 9.45 units.
    QPen pen(it.color, std::max(it.lineWidth * dotsPerMm, 1.0));
    // Square caps extend each end by half the width, so separately drawn sides of a box meet fully
    // at the corners.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QPageLayout a4(QPageLayout::Orientation o)
{
    // Zero margins go with setFullPage, so item millimetres are measured from the paper's own
    // corner.
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

namespace {

void renderPage(QPainter &p, const Page &page, double dotsPerMm, const QPointF &origin, Fonts &fonts)
{
    // save and restore leave the caller's painter as it was. NoBrush keeps drawRect from filling
    // boxes. Items are drawn in list order, so later ones cover earlier ones.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setBrush(Qt::NoBrush);
    auto px = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * dotsPerMm, origin.y() + mm.y() * dotsPerMm, mm.width() * dotsPerMm,
                      mm.height() * dotsPerMm);
    };
    for (const Item &it : page.items) {
        const QRectF r = px(it.rect);
        switch (it.kind) {
        case Item::Kind::Text:
            if (!it.text.isEmpty())
                drawText(p, it, r, fonts);
            break;
        case Item::Kind::Line:
            p.setPen(linePen(it, dotsPerMm));
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case Item::Kind::Box:
            if (it.fill.isValid())
                p.fillRect(r, it.fill);
            p.setPen(linePen(it, dotsPerMm));
            // A full frame is one drawRect. Any other combination draws each side that is asked
            // for, and NoBorder draws only the fill.
            if (it.borders == AllBorders) {
                p.drawRect(r);
                break;
            }
            if (it.borders & LeftBorder)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (it.borders & TopBorder)
                p.drawLine(r.topLeft(), r.topRight());
            if (it.borders & RightBorder)
                p.drawLine(r.topRight(), r.bottomRight());
            if (it.borders & BottomBorder)
                p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case Item::Kind::QrCode:
            drawQrCode(p, it.text, r);
            break;
        case Item::Kind::Image:
            if (!it.image.isNull()) {
                // The smooth-scaling hint stays on for the rest of the page until the final
                // restore.
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(r, it.image);
            }
            break;
        }
    }
    p.restore();
}

} // namespace

void renderPage(QPainter &p, const Page &page, double dotsPerMm, const QPointF &origin)
{
    // A fresh cache on each call, so every repaint of the preview builds its fonts again.
    Fonts fonts(p.device(), dotsPerMm);
    renderPage(p, page, dotsPerMm, origin, fonts);
}

bool printDocument(const Document &doc, QPrinter &printer)
{
    if (doc.pages.isEmpty())
        return false;
    // Page numbers are counted from 1. With 5 pages and a chosen range of 2 to 9, pages 2 to 5
    // print. A toPage of 0 means up to the last page.
    int from = 1, to = int(doc.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
        if (from > to)
            return false;
    }
    printer.setFullPage(true);
    // The first printed page's orientation is set before begin. Each later one is set before
    // newPage, so a landscape page among portrait ones gets its own orientation.
    printer.setPageLayout(a4(doc.pages[from - 1].orientation));
    if (!doc.title.isEmpty())
        printer.setDocName(doc.title);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // At 600 dpi this is about 23.6 dots per millimetre. The origin {} is the paper's corner
    // because of full-page mode.
    Fonts fonts(&printer, printer.resolution() / 25.4);
    for (int i = from; i <= to; ++i) {
        const Page &page = doc.pages[i - 1];
        if (i > from) {
            printer.setPageLayout(a4(page.orientation));
            if (!printer.newPage())
                return false;
        }
        renderPage(p, page, printer.resolution() / 25.4, {}, fonts);
    }
    return p.end();
}

bool writePdf(const Document &doc, QIODevice *device, QString *error)
{
    if (doc.pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("Raport nie ma stron.");
        return false;
    }
    QPdfWriter w(device);
    // At 1200 dpi, one millimetre is about 47.24 units, so thin lines and small text keep their
    // precision.
    w.setResolution(1200);
    w.setTitle(doc.title);
    w.setCreator(QStringLiteral("Ordax"));
    // As with printing, the first page's layout is set before begin and each later one before
    // newPage.
    w.setPageLayout(a4(doc.pages.first().orientation));
    QPainter p;
    if (!p.begin(&w)) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć pliku PDF.");
        return false;
    }
    const double dpm = w.resolution() / 25.4;
    Fonts fonts(&w, dpm);
    for (qsizetype i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            w.setPageLayout(a4(doc.pages[i].orientation));
            w.newPage();
        }
        renderPage(p, doc.pages[i], dpm, {}, fonts);
    }
    return p.end();
}

bool writePdf(const Document &doc, const QString &fileName, QString *error)
{
    // files::writeFile supplies the QFile. A write error shows up on the QFile itself rather than
    // in writePdf's result, so it is checked separately and reported with the file name.
    return files::writeFile(
        fileName,
        [&](QFile &f, QString *why) {
            if (!writePdf(doc, &f, why))
                return false;
            if (f.error() != QFileDevice::NoError) {
                *why = QStringLiteral("Nie można zapisać pliku %1: %2").arg(fileName, f.errorString());
                return false;
            }
            return true;
        },
        error);
}

PrintSeams &printSeams()
{
    // A single function-local static shared by every caller. It is returned by non-const
    // reference, so a seam replaced there is used by all later printReport calls and by previews
    // created afterwards.
    static PrintSeams seams{
        [](QPrinter &printer, QWidget *parent) {
            QPrintDialog dlg(&printer, parent);
            dlg.setWindowTitle(QStringLiteral("Drukowanie"));
            return dlg.exec() == QDialog::Accepted;
        },
        [](QPrinter &printer) {
            // With no default printer this returns false, and printReport shows its
            // missing-printer message.
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (info.isNull())
                return false;
            printer.setPrinterName(info.printerName());
            return true;
        },
        [](const Document &doc, QPrinter &printer) { return printDocument(doc, printer); },
        [](QWidget *parent, const QString &suggested) {
            return widgets::askSaveFile(parent, QStringLiteral("Zapisz jako PDF"), suggested,
                                        {{QStringLiteral("Pliki PDF (*.pdf)"), QStringLiteral(".pdf")}});
        },
        [](QWidget *parent, const QString &message) {
            QMessageBox::warning(parent, QStringLiteral("Ordax"), message);
        },
    };
    return seams;
}

bool printReport(const Document &doc, PrintMode mode, QWidget *parent)
{
    return printReport(doc, mode, printSeams(), parent);
}

// An empty document returns false with no message. A cancelled print dialog also returns false
// quietly, while a missing default printer or a failed send is reported through showError when
// that seam is set.
bool printReport(const Document &doc, PrintMode mode, const PrintSeams &seams, QWidget *parent)
{
    if (doc.pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4(doc.pages.first().orientation));
    printer.setFullPage(true);
    // The dialog offers every page from the start, e.g. 1 to 12 for twelve pages, and
    // printDocument reads back whatever range the user picks.
    printer.setFromTo(1, int(doc.pages.size()));
    if (mode == PrintMode::Dialog) {
        if (!seams.printDialog || !seams.printDialog(printer, parent))
            return false;
    } else if (!seams.defaultPrinter || !seams.defaultPrinter(printer)) {
        if (seams.showError)
            seams.showError(parent, QStringLiteral("Brak drukarki domyślnej."));
        return false;
    }
    // An unset send seam falls back to printDocument.
    if (!(seams.send ? seams.send(doc, printer) : printDocument(doc, printer))) {
        if (seams.showError)
            seams.showError(parent, QStringLiteral("Nie można wydrukować raportu."));
        return false;
    }
    return true;
}

} // namespace report
