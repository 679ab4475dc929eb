#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// Sides of a box that get a border.
enum Border : unsigned {
    NoBorder = 0,
    LeftBorder = 1,
    TopBorder = 2,
    RightBorder = 4,
    BottomBorder = 8,
    AllBorders = 15,
};
using Borders = unsigned;

struct Font {
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    QString family; // empty: the default sans face

    QFont toQFont() const;
    friend bool operator==(const Font &, const Font &) = default;
};

enum class BandType {
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    Child,
    GroupFooter,
    Summary,
    PageFooter,
    Form, // a fixed form page
};

// One thing placed on a page. Positions are millimetres from the top-left
// corner of the sheet.
struct Item {
    enum class Kind { Text, Line, Box, QrCode, Image };
    Kind kind = Kind::Text;
    QRectF rect;    // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;   // a QR code: the text it holds
    QStringList lines; // a wrapped text as the layout broke it
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int rotation = 0;             // 90: reads bottom to top; 270: top to bottom
    Borders borders = AllBorders; // box sides
    double lineWidth = 0.2;       // mm
    QColor color = Qt::black;
    QColor fill;                  // box background; invalid = none
    QString name;                 // the element's name, when it has one
    QImage image;                 // an image: drawn scaled into rect
    BandType band = BandType::Detail;
};

struct Page {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Item> items;

    QSizeF size() const; // mm of the A4 sheet in this orientation
    // Texts in the order they were placed.
    QStringList texts() const;
    // The first / every text item of that element name.
    const Item *find(const QString &name) const;
    QList<const Item *> findAll(const QString &name) const;
    // The first text item whose text is exactly `text`.
    const Item *findText(const QString &text) const;
};

struct Document {
    QString title; // PDF title and print job name
    QList<Page> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    // Pages of another run appended after these (a range printed one after another).
    void append(const Document &other) { pages += other.pages; }
};

} // namespace report
