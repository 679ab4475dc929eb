/*
 * Builds printed forms from fixed cells and fills them for one record. The form helpers each make
 * one FormCell of a kind. FormPage::fill turns every cell into a page Item, asking a caller's
 * function for the text of Field and Check cells by their key. Wrapped text is broken into lines
 * at fill time, against the cell's size.
 */
#include "form.h"

#include "textlayout_p.h"

namespace report {

namespace form {

FormCell text(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align, bool wordWrap)
{
    FormCell c;
    c.kind = FormCell::Kind::Text;
    c.rect = rect;
    c.text = text;
    c.font = font;
    c.align = align;
    c.wordWrap = wordWrap;
    return c;
}

FormCell sideways(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align)
{
    // A sideways cell is wrapped text turned 90 degrees, so fill breaks its lines against the
    // rect's height instead of its width.
    FormCell c = form::text(rect, text, font, align, true);
    c.rotation = 90;
    return c;
}

FormCell field(const QRectF &rect, const QString &key, const Font &font, Qt::Alignment align)
{
    FormCell c;
    c.kind = FormCell::Kind::Field;
    c.rect = rect;
    c.key = key;
    c.font = font;
    c.align = align;
    return c;
}

FormCell box(const QRectF &rect, Borders borders, double width)
{
    FormCell c;
    c.kind = FormCell::Kind::Box;
    c.rect = rect;
    c.borders = borders;
    c.lineWidth = width;
    return c;
}

FormCell line(const QPointF &from, const QPointF &to, double width)
{
    FormCell c;
    c.kind = FormCell::Kind::Line;
    // A line keeps its two end points as the corners of the rect.
    c.rect = QRectF(from, to);
    c.lineWidth = width;
    return c;
}

FormCell check(const QRectF &rect, const QString &key, const QString &value)
{
    FormCell c;
    c.kind = FormCell::Kind::Check;
    c.rect = rect;
    c.key = key;
    // A check keeps, in text, the value that marks it. fill prints "X" only when the key's value
    // equals it.
    c.text = value;
    c.align = Qt::AlignCenter;
    c.font.bold = true;
    return c;
}

} // namespace form

QStringList FormPage::keys() const
{
    QStringList out;
    for (const FormCell &c : cells)
        if ((c.kind == FormCell::Kind::Field || c.kind == FormCell::Kind::Check) && !out.contains(c.key))
            out << c.key;
    return out;
}

Page FormPage::fill(const std::function<QString(const QString &key)> &value) const
{
    Page page;
    page.orientation = orientation;
    page.items.reserve(cells.size());
    for (const FormCell &c : cells) {
        Item it;
        it.band = BandType::Form;
        it.rect = c.rect;
        it.font = c.font;
        it.align = c.align;
        it.wordWrap = c.wordWrap;
        it.rotation = c.rotation;
        it.borders = c.borders;
        it.lineWidth = c.lineWidth;
        switch (c.kind) {
        case FormCell::Kind::Text:
            it.text = c.text;
            break;
        case FormCell::Kind::Field:
            it.name = c.key;
            // Without a value function, fields print empty.
            it.text = value ? value(c.key) : QString();
            break;
        case FormCell::Kind::Line:
            it.kind = Item::Kind::Line;
            break;
        case FormCell::Kind::Box:
            it.kind = Item::Kind::Box;
            break;
        case FormCell::Kind::Check:
            // A check becomes two items over the same rect: a box, appended here, then the mark
            // text, which follows it in the item list.
            it.kind = Item::Kind::Box;
            page.items.append(it);
            it.kind = Item::Kind::Text;
            it.name = c.key;
            // With the cell value "T", a key value of "T" prints "X", and anything else, or no
            // function, prints nothing.
            it.text = value && value(c.key) == c.text ? QStringLiteral("X") : QString();
            break;
        }
        if (it.wordWrap && !it.text.isEmpty())
            it.lines = detail::breakLines(it.font, it.text, it.rotation ? it.rect.height() : it.rect.width());
        page.items.append(std::move(it));
    }
    return page;
}

Page FormPage::fill(const QHash<QString, QString> &values) const
{
    // A key missing from the hash yields an empty string, so its field prints blank and its check
    // stays unmarked.
    return fill([&values](const QString &key) { return values.value(key); });
}

} // namespace report
