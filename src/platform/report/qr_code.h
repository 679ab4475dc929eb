#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

namespace report {

// A QR code as rows of modules (true: dark), made by libqrencode from the
// UTF-8 bytes of `text` with error correction L; empty when the text is empty
// or too long for a code.
QVector<QVector<bool>> qrModules(const QString &text);

// Draws the code of `text` into the square of `rect` (device units), with
// the quiet zone of four modules the readers need, on white.
void drawQrCode(QPainter &p, const QString &text, const QRectF &rect);

} // namespace report
