#pragma once

#include "page.h"

#include <QStringList>

namespace report::detail {

// Lines of a wrapped text as it will print in a column `widthMm` wide. The
// breaks are fixed here, once, so that the printer, the PDF and the screen
// all show the same lines whatever their resolution.
QStringList breakLines(const Font &font, const QString &text, double widthMm);

// Height in mm of text of that many lines; and of a text as it stands
// (its own line breaks only).
double linesHeight(const Font &font, int lines);
double textHeight(const Font &font, const QString &text);

} // namespace report::detail
