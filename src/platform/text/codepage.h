#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

// Windows-1250, the coding of Polish texts in the shared tables and of the
// varchar columns of the external accounting system. All 256 bytes are
// mapped: the five bytes Windows leaves unassigned (0x81, 0x83, 0x88, 0x90,
// 0x98) stand for the control characters of the same number, as Windows'
// own conversion hands them out, so no byte is lost on the way through.

// The character of one byte.
char16_t fromWindows1250(unsigned char byte);
// The byte of one character, or -1 when Windows-1250 has no byte for it.
int toWindows1250(char16_t ch);

QString decodeWindows1250(QByteArrayView bytes);
// Characters without a byte become '?'; `lossless` tells whether any did.
QByteArray encodeWindows1250(QStringView text, bool *lossless = nullptr);

} // namespace text
