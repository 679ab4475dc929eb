/*
 * Turns a text into QR modules with libqrencode and paints them as black squares on a white
 * square, leaving a four-module quiet zone. drawQrCode encodes again on every call; nothing is
 * cached.
 */
#include "qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace report {

// The unique_ptr with QRcode_free frees the code on every return path. Version 0 lets libqrencode
// pick the smallest symbol that holds the bytes.
QVector<QVector<bool>> qrModules(const QString &text)
{
    QVector<QVector<bool>> rows;
    if (text.isEmpty())
        return rows;
    const QByteArray bytes = text.toUtf8();
    // 8-bit mode takes the bytes as they are: Polish letters stay UTF-8.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        return rows;
    const int w = code->width;
    rows.resize(w);
    for (int y = 0; y < w; ++y) {
        rows[y].resize(w);
        for (int x = 0; x < w; ++x)
            rows[y][x] = code->data[y * w + x] & 1;
    }
    return rows;
}

void drawQrCode(QPainter &p, const QString &text, const QRectF &rect)
{
    const QVector<QVector<bool>> rows = qrModules(text);
    if (rows.isEmpty())
        return;
    constexpr int kQuiet = 4;
    const int n = int(rows.size()) + 2 * kQuiet;
    // The square takes the rect's smaller side and is anchored at its top-left. A 21-module code
    // in a 40 by 60 rect has n = 29 and modules of 40 / 29 ≈ 1.38 units.
    const double side = std::min(rect.width(), rect.height());
    const double module = side / n;
    p.save();
    // With antialiasing off, neighbouring modules meet edge to edge with no grey seams between
    // them.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(rect.topLeft(), QSizeF(side, side)), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            if (rows[y][x])
                p.drawRect(QRectF(rect.left() + (x + kQuiet) * module, rect.top() + (y + kQuiet) * module, module,
                                  module));
    p.restore();
}

} // namespace report
