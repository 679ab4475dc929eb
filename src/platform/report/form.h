#pragma once

#include "page.h"

#include <QHash>

#include <functional>

namespace report {

// One declared piece of a fixed form page. Rectangles are millimetres from
// the sheet's corner.
struct FormCell {
    enum class Kind { Text, Field, Line, Box, Check };
    Kind kind = Kind::Text;
    QRectF rect;   // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;  // Text: what it says; Check: the value that marks the square
    QString key;   // Field and Check: whose value it shows
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    int rotation = 0;
    Borders borders = AllBorders;
    double lineWidth = 0.2;
};

// Short builders, so that a form reads as a table of its cells.
namespace form {
FormCell text(const QRectF &rect, const QString &text, const Font &font = {},
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool wordWrap = false);
FormCell sideways(const QRectF &rect, const QString &text, const Font &font = {},
                  Qt::Alignment align = Qt::AlignCenter);
FormCell field(const QRectF &rect, const QString &key, const Font &font = {},
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
FormCell box(const QRectF &rect, Borders borders = AllBorders, double width = 0.2);
FormCell line(const QPointF &from, const QPointF &to, double width = 0.2);
// A square that shows "X" when the value of `key` is exactly `value`.
FormCell check(const QRectF &rect, const QString &key, const QString &value);
} // namespace form

// A page drawn from its declared cells, with the values filled in by key.
class FormPage {
public:
    explicit FormPage(QList<FormCell> cells = {}, QPageLayout::Orientation orientation = QPageLayout::Portrait)
        : cells(std::move(cells)), orientation(orientation)
    {
    }
    FormPage &operator<<(const FormCell &c) { cells << c; return *this; }
    FormPage &operator<<(const QList<FormCell> &c) { cells << c; return *this; }

    // Keys that fields and checks ask for.
    QStringList keys() const;
    Page fill(const std::function<QString(const QString &key)> &value) const;
    Page fill(const QHash<QString, QString> &values) const;

    QList<FormCell> cells;
    QPageLayout::Orientation orientation;
};

} // namespace report
