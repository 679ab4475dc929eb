/*
 * Implements the per-row rules of the load: strict 32-bit integer parsing, choosing the account
 * prefix, and cutting the contractor number out of an account. It also provides the synthetic
 * account and the letter conversion for texts whose bytes were decoded with the wrong code page.
 */
#include "rules.h"

#include "platform/text/codepage.h"

#include <limits>

namespace loader {

std::optional<qint32> readInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text or a lone sign is not a number.
    if (i == text.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
        // The cap at max+1 keeps the running value inside 64 bits and still lets "-2147483648"
        // through. "+2147483648" also passes here, but it is rejected after the sign is applied.
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(v);
}

int matchPrefix(const QString &account, const QString &wn1, const QString &wn2)
{
    // wn1 is tried first, so when both prefixes match, as "20" and "201" do for "2015", the answer
    // is 1.
    if (!wn1.isEmpty() && account.startsWith(wn1))
        return 1;
    if (!wn2.isEmpty() && account.startsWith(wn2))
        return 2;
    return 0;
}

std::optional<qint32> contractorNumber(const QString &account, qint64 position)
{
    // Positions before the first character read from the first.
    const qsizetype from = position < 1 ? 0 : qsizetype(position - 1);
    if (from >= account.size())
        return std::nullopt;
    // For example, account "201-00123 " at position 5 starts at index 4 and gives "00123" once
    // spaces are cut, which yields 123. Only spaces are cut.
    QStringView rest = QStringView(account).mid(from);
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.mid(1);
    while (!rest.isEmpty() && rest.back() == u' ')
        rest.chop(1);
    return readInteger(rest);
}

qint32 syntheticAccount(const QString &account)
{
    // "20123" gives 123. A shorter account gives a shorter slice, so "201" gives 1 and "20" gives
    // 0.
    return readInteger(QStringView(account).mid(2, 3)).value_or(0);
}

// ---------------------------------------------------------------- letters

int LetterConverter::sourceRow(const QString &coding)
{
    if (coding == QLatin1String("1"))
        return common::Ddiacrit::Mazovia;
    if (coding == QLatin1String("2"))
        return common::Ddiacrit::Latin2;
    if (coding == QLatin1String("3"))
        return common::Ddiacrit::Standard1;
    if (coding == QLatin1String("4"))
        return common::Ddiacrit::Standard2;
    if (coding == QLatin1String("5"))
        return common::Ddiacrit::kRows; // no such row: nothing changes
    return -1;
}

LetterConverter::LetterConverter(const QString &coding)
{
    table_.reset();
    const int row = sourceRow(coding);
    if (row >= 0)
        table_.build(row, common::Ddiacrit::Windows1250);
    // identity_ stays true only when the built table maps each of the 256 bytes to itself. Such
    // codings then cost no per-character work.
    for (int b = 0; b < 256; ++b)
        if (table_.convert(static_cast<unsigned char>(b)) != b)
            identity_ = false;
}

QString LetterConverter::operator()(const QString &text) const
{
    if (identity_)
        return text;
    QString out = text;
    QChar *d = out.data();
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int byte = text::toWindows1250(d[i].unicode());
        if (byte < 0)
            continue;
        const unsigned char to = table_.convert(static_cast<unsigned char>(byte));
        if (to != byte)
            d[i] = QChar(text::fromWindows1250(to));
    }
    return out;
}

} // namespace loader
