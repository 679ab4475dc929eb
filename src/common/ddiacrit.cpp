/*
 * Translates single-byte text between codings of the 18 Polish letters. Each kept coding is an
 * array of byte codes in kLetterOrder order, and codes() maps a row number to its array. reset()
 * fills a 256-entry identity table, build() writes one coding's letters over it, and convert()
 * passes bytes through it. build() does not reset first, so builds made one after another add up;
 * call reset() before making a new translation.
 */
#include "ddiacrit.h"

namespace common {

namespace {

using Codes = std::array<unsigned char, Ddiacrit::kLetters>;

// Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż. Rows 3 to 10 hold codings that no
// program chooses; they are not kept.
constexpr Codes kPlain{65, 67, 69, 76, 78, 79, 83, 90, 90, 97, 99, 101, 108, 110, 111, 115, 122, 122};
constexpr Codes kMazovia{143, 149, 144, 156, 165, 163, 152, 160, 161, 134, 141, 145, 146, 164, 162, 158, 166, 167};
constexpr Codes kLatin2{164, 143, 168, 157, 227, 224, 151, 141, 189, 165, 134, 169, 136, 228, 162, 152, 171, 190};
constexpr Codes kWindows1250{165, 198, 202, 163, 209, 211, 140, 143, 175, 185, 230, 234, 179, 241, 243, 156, 159, 191};
constexpr Codes kStandard1{197, 242, 201, 163, 209, 250, 255, 237, 225, 229, 236, 230, 198, 241, 243, 128, 186, 170};
constexpr Codes kStandard2{198, 188, 201, 157, 185, 250, 156, 225, 237, 230, 143, 197, 229, 165, 243, 215, 142, 158};

// Only the six listed rows have arrays; rows 3 to 10 and any other number give nullptr, which
// build(), code() and hasRow() all test for.
const Codes *codes(int r)
{
    switch (r) {
    case Ddiacrit::Plain: return &kPlain;
    case Ddiacrit::Mazovia: return &kMazovia;
    case Ddiacrit::Latin2: return &kLatin2;
    case Ddiacrit::Windows1250: return &kWindows1250;
    case Ddiacrit::Standard1: return &kStandard1;
    case Ddiacrit::Standard2: return &kStandard2;
    default: return nullptr;
    }
}

} // namespace

const char16_t Ddiacrit::kLetterOrder[kLetters + 1] = u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż";

void Ddiacrit::reset()
{
    for (int i = 0; i < 256; ++i)
        table_[i] = static_cast<unsigned char>(i);
}

void Ddiacrit::build(int from, int to)
{
    const Codes *a = codes(from);
    const Codes *b = codes(to);
    if (!a || !b)
        return;
    // Only the 18 letter bytes of `from` are rewritten. Where `from` gives one byte to two
    // letters, the later letter decides. In Plain, Ź and Ż are both 90, so byte 90 becomes the
    // target's Ż.
    for (int i = 0; i < kLetters; ++i)
        table_[(*a)[i]] = (*b)[i];
}

QByteArray Ddiacrit::convert(const QByteArray &bytes) const
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(table_[static_cast<unsigned char>(bytes[i])]);
    return out;
}

int Ddiacrit::code(int r, int letter)
{
    const Codes *c = codes(r);
    // Refuses letters outside 0..17 as well as rows without codes.
    if (!c || letter < 0 || letter >= kLetters)
        return -1;
    return (*c)[letter];
}

bool Ddiacrit::hasRow(int r) { return codes(r) != nullptr; }

} // namespace common
