#pragma once

#include <QByteArray>

#include <array>

namespace common {

// The single-byte codes of the 18 Polish letters in several codings, and a
// byte-for-byte translation from one coding to another.
class Ddiacrit {
public:
    static constexpr int kRows = 14;
    static constexpr int kLetters = 18;
    // Rows of the letter table the programs choose.
    enum Row {
        Plain = 0,       // letters without diacritics
        Mazovia = 1,
        Latin2 = 2,      // code page 852
        Windows1250 = 11,
        Standard1 = 12,
        Standard2 = 13,
    };

    // The letters in the order of every row.
    static const char16_t kLetterOrder[kLetters + 1];

    Ddiacrit() { reset(); }

    // Every byte translates to itself.
    void reset();
    // For each letter in order, the byte of row `from` translates to the byte
    // of row `to` (a later letter with the same byte wins). Rows outside the
    // table, or rows the suite keeps no codes for, change nothing.
    void build(int from, int to);
    unsigned char convert(unsigned char byte) const { return table_[byte]; }
    QByteArray convert(const QByteArray &bytes) const;

    // Code of letter `letter` (0..17) in `row`, or -1 when the row is not kept.
    static int code(int row, int letter);
    static bool hasRow(int row);

private:
    std::array<unsigned char, 256> table_;
};

} // namespace common
