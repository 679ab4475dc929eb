#pragma once

#include "platform/report/page.h"
#include "platform/sheet/sheet.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <optional>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace common {

// What one chart of a summary shows: bars per category, perhaps a line of
// counts over them on a second axis, and the exact figures for the table.
struct ChartFigures {
    QString title;    // above the chart, on the printout and the file names
    QString subtitle; // the date and the contractor the figures are for
    QStringList categories; // short: the table gives them whole
    QString categoryAxis;
    struct Series {
        QString name;
        QList<double> values; // for drawing only: the table holds the exact figures
    };
    QList<Series> bars;
    QString barAxis;
    bool wholeBars = false; // the bars count things: whole figures on their axis
    std::optional<Series> line; // on the right-hand axis
    QString lineAxis;
    bool horizontal = false; // categories down the side (long names)
    // The table beside the chart: captions, kinds and rows of QString, qint64
    // or text::Currency.
    QStringList columns;
    QList<sheet::Column::Kind> kinds;
    QList<QVariantList> rows;
    bool totals = true; // the printout adds a "Razem" line for counts and amounts
    QList<int> identifiers; // columns of numbers that name (a contractor's number): never summed
};

// A chart with its figures in a table beside it, and what can be done with
// them: "Drukuj" (the print dialog), "Zapisz PDF", "Zapisz PNG" and "Eksport"
// of the table.
class ChartPanel : public QWidget {
    Q_OBJECT
public:
    // `title` names the chart, its printout and the files saved.
    explicit ChartPanel(const QString &title, QWidget *parent = nullptr);

    void setFigures(const ChartFigures &figures); // keeps the panel's title
    const ChartFigures &figures() const { return figures_; }

    QChartView *chartView() const { return view_; }
    QTableView *table() const { return table_; }
    QPushButton *printButton() const { return print_; }
    QPushButton *pdfButton() const { return pdf_; }
    QPushButton *pngButton() const { return png_; }

    // The printout: an A4 landscape page with the title, the chart drawn for
    // paper and the table with its "Razem" line.
    report::Document document() const;
    // The chart drawn black on white for paper or a file, `width` pixels wide.
    QImage chartImage(int width) const;

    bool print();
    void savePdf();
    void savePng();

private:
    QString fileName() const;
    ChartFigures figures_;
    QLabel *title_;
    QChartView *view_;
    QTableView *table_;
    QStandardItemModel *model_;
    QPushButton *print_, *pdf_, *png_;
};

// The text of a table value as the summaries show it: amounts "1 234,56",
// counts "1 234".
QString figureText(const QVariant &value);

// A chart of the figures, for the screen or (`forPaper`) black on white.
QChart *buildChart(const ChartFigures &figures, bool forPaper);

} // namespace common
