#include "page.h"

#include <QPageSize>

namespace report {

QFont Font::toQFont() const
{
    QFont f(family.isEmpty() ? QStringLiteral("DejaVu Sans") : family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    // Unhinted glyphs scale linearly, so text measured at one resolution
    // wraps the same way on the printer, in the PDF and on screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: "fi" stays two letters when the PDF is searched or copied.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QSizeF Page::size() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const Item &i : items)
        if (i.kind == Item::Kind::Text)
            out << i.text;
    return out;
}

const Item *Page::find(const QString &name) const
{
    for (const Item &i : items)
        if (i.kind == Item::Kind::Text && i.name == name)
            return &i;
    return nullptr;
}

QList<const Item *> Page::findAll(const QString &name) const
{
    QList<const Item *> out;
    for (const Item &i : items)
        if (i.kind == Item::Kind::Text && i.name == name)
            out << &i;
    return out;
}

const Item *Page::findText(const QString &text) const
{
    for (const Item &i : items)
        if (i.kind == Item::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace report
