#pragma once

#include "page.h"

#include <functional>

class QIODevice;
class QPainter;
class QPrinter;
class QWidget;

namespace report {

// Draws a page on any paint device: `dotsPerMm` device units make a
// millimetre and `origin` is where the sheet's corner lies.
void renderPage(QPainter &painter, const Page &page, double dotsPerMm, const QPointF &origin = {});

// Sends the pages (the page range chosen in the print dialog, if any) to a
// printer that is set up already. False when the printer cannot start.
bool printDocument(const Document &doc, QPrinter &printer);

// A4 PDF with the fonts embedded. False (with the reason) when it cannot be written.
bool writePdf(const Document &doc, QIODevice *device, QString *error = nullptr);
bool writePdf(const Document &doc, const QString &fileName, QString *error = nullptr);

// The steps of printing and saving that talk to the user. The defaults use
// Qt's dialogs; tests put their own in.
struct PrintSeams {
    // Shows the print dialog for the printer; true when the user accepted it.
    std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    // Readies the default printer when printing without a dialog; false when
    // there is none.
    std::function<bool(QPrinter &printer)> defaultPrinter;
    // Sends the pages to the printer once it is chosen (printDocument).
    std::function<bool(const Document &doc, QPrinter &printer)> send;
    // Asks where to save the PDF; an empty name cancels.
    std::function<QString(QWidget *parent, const QString &suggested)> saveFileDialog;
    std::function<void(QWidget *parent, const QString &message)> showError;
};

// The seams printing and new previews use; replace members to change them.
PrintSeams &printSeams();

enum class PrintMode {
    Dialog, // the print dialog first
    Direct, // straight to the default printer
};

// True only when the pages were sent to a printer: the dialog (if any) was
// accepted and printing started. An empty document prints nothing.
bool printReport(const Document &doc, PrintMode mode = PrintMode::Dialog, QWidget *parent = nullptr);
bool printReport(const Document &doc, PrintMode mode, const PrintSeams &seams, QWidget *parent = nullptr);

} // namespace report
