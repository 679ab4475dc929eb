#pragma once

#include "page.h"
#include "render.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

class PageView;

// The on-screen preview of laid-out pages: page navigation, zoom, printing
// and saving as PDF. The caller opens it modally and afterwards asks
// printed() whether the pages went to the printer from it.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Document doc, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    // Taken from printSeams() when the preview is made.
    PrintSeams seams;

    bool printed() const { return printed_; }
    const Document &document() const { return doc_; }
    int currentPage() const { return page_; } // from 0
    int pageCount() const { return int(doc_.pages.size()); }
    double zoom() const { return zoom_; }     // 1.0: the sheet at its real size
    QString pageLabel() const;

public Q_SLOTS:
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    bool print();
    bool saveAsPdf();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int page);
    void setZoom(double zoom, bool fit);
    void update();

    Document doc_;
    int page_ = 0;
    double zoom_ = 1.0;
    bool fit_ = true;
    bool printed_ = false;
    PageView *view_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *label_ = nullptr;
    QToolButton *first_ = nullptr, *prior_ = nullptr, *next_ = nullptr, *last_ = nullptr;
    QToolButton *print_ = nullptr, *save_ = nullptr;
};

// Shows the pages modally; true when they were printed from the preview.
bool preview(const Document &doc, QWidget *parent = nullptr);

} // namespace report
