/*
 * Formats a double through a display mask. The mask splits into positive, negative and zero
 * sections, and a section parses into tokens with placeholder counts. render then writes the
 * value's rounded decimal digits into those tokens. formatNumber picks the section by sign and by
 * whether the value rounds to zero; an empty first section falls back to generalFormat.
 */
#include "format.h"

#include "decimal_p.h"

#include <QList>

#include <cmath>

namespace text {

namespace {

using detail::Decimal;

struct Token
{
    enum Kind { IntDigit, FracDigit, Point, Literal };
    Kind kind;
    QString text; // for Literal
};

// intPlaces and fracPlaces count the placeholders on each side of the point; intMin and fracMin
// count how many must show even as zeros.
struct Section
{
    QList<Token> tokens;
    bool grouping = false;
    int intPlaces = 0;
    int intMin = 0;
    int fracPlaces = 0;
    int fracMin = 0;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString &mask)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        // Quote characters stay in the section text, so parseSection still sees the literals they
        // enclose.
        current += c;
    }
    sections << current;
    return sections;
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    int firstIntZero = -1;
    auto addLiteral = [&s](const QString &lit) {
        if (!s.tokens.isEmpty() && s.tokens.last().kind == Token::Literal)
            s.tokens.last().text += lit;
        else
            s.tokens.append(Token{Token::Literal, lit});
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            // An unclosed quote makes the rest of the section literal text.
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            addLiteral(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                s.tokens.append(Token{Token::FracDigit, {}});
                ++s.fracPlaces;
                // A '0' after a '#' makes every decimal up to it show: "0.#0" gives fracMin 2.
                if (c == u'0')
                    s.fracMin = s.fracPlaces;
            } else {
                s.tokens.append(Token{Token::IntDigit, {}});
                if (c == u'0' && firstIntZero < 0)
                    firstIntZero = s.intPlaces;
                ++s.intPlaces;
            }
        } else if (c == u'.') {
            // Only the first point counts; further ones are dropped.
            if (!afterPoint)
                s.tokens.append(Token{Token::Point, {}});
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                s.grouping = true;
        } else {
            addLiteral(QString(c));
        }
    }
    // Every integer placeholder from the first '0' onward always shows: "#,##0" has intPlaces 4
    // and its first zero at 3, so intMin is 1.
    s.intMin = firstIntZero < 0 ? 0 : s.intPlaces - firstIntZero;
    return s;
}

QString render(const Section &s, const Decimal &d, bool minus, const QLocale &locale)
{
    QString intDigits;
    // Whole digits come from digitAt, so positions past the stored digits read '0': digits "15"
    // with pointPos 3 give "150". A value below one gives none until intMin pads it.
    for (int i = 0; i < d.pointPos; ++i)
        intDigits += QLatin1Char(d.digitAt(i));
    if (intDigits.size() < s.intMin)
        intDigits.prepend(QString(s.intMin - intDigits.size(), u'0'));

    QString fracDigits;
    for (int i = 0; i < s.fracPlaces; ++i)
        fracDigits += QLatin1Char(d.digitAt(d.pointPos + i));
    qsizetype fracLen = fracDigits.size();
    // Trailing zeros past fracMin are dropped, so 1.5 with "0.##" shows one decimal.
    while (fracLen > s.fracMin && fracDigits.at(fracLen - 1) == u'0')
        --fracLen;

    const QString groupSep = locale.groupSeparator();
    const int k = int(intDigits.size());
    QString out;
    // Digit at position p counted from the right of the whole part.
    auto putDigit = [&](int p) {
        out += intDigits.at(k - 1 - p);
        // The separator follows the digit at a position that is a multiple of three, so it falls
        // between thousands and hundreds.
        if (s.grouping && p > 0 && p % 3 == 0)
            out += groupSep;
    };

    if (minus)
        out += u'-';
    int intIndex = 0;
    int fracIndex = 0;
    bool wholeDone = false;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::IntDigit: {
            const int p = s.intPlaces - 1 - intIndex;
            if (!wholeDone) {
                // The leftmost placeholder takes every digit the mask has no room for.
                for (int q = k - 1; q > p; --q)
                    putDigit(q);
                wholeDone = true;
            }
            // A placeholder left of the value's digits writes nothing here, because the zeros
            // intMin asked for were already prepended.
            if (p < k)
                putDigit(p);
            ++intIndex;
            break;
        }
        case Token::Point:
            if (!wholeDone) {
                for (int q = k - 1; q >= 0; --q)
                    putDigit(q);
                wholeDone = true;
            }
            if (fracLen > 0)
                out += locale.decimalPoint();
            break;
        case Token::FracDigit:
            if (fracIndex < fracLen)
                out += fracDigits.at(fracIndex);
            ++fracIndex;
            break;
        }
    }
    return out;
}

QString generalFormat(double value, const QLocale &locale)
{
    const Decimal d = detail::toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");

    QString out;
    if (value < 0)
        out += u'-';
    const int n = int(d.digits.size());
    // Outside up to 15 whole digits and values from 0.00001 the exponent form takes over: 1.5e20
    // has pointPos 21 and prints as 1,5E20.
    if (d.pointPos > 15 || d.pointPos < -4) {
        out += QLatin1Char(d.digits[0]);
        if (n > 1) {
            out += locale.decimalPoint();
            out += QLatin1String(d.digits.data() + 1, n - 1);
        }
        out += u'E';
        out += QString::number(d.pointPos - 1);
        return out;
    }
    // Below one, -pointPos zeros follow the point: 0.05 has digits "5" and pointPos -1, giving
    // 0,05.
    if (d.pointPos <= 0) {
        out += u'0';
        out += locale.decimalPoint();
        out += QString(-d.pointPos, u'0');
        out += QLatin1String(d.digits.data(), n);
        return out;
    }
    for (int i = 0; i < d.pointPos; ++i)
        out += QLatin1Char(d.digitAt(i));
    if (n > d.pointPos) {
        out += locale.decimalPoint();
        out += QLatin1String(d.digits.data() + d.pointPos, n - d.pointPos);
    }
    return out;
}

} // namespace

QString formatNumber(double value, const QString &mask, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const QStringList sections = splitSections(mask);
    if (sections.first().isEmpty())
        return generalFormat(value, locale);

    const Section positive = parseSection(sections.first());
    const Decimal magnitude = detail::toDecimal(value);
    // Rounding to the positive section's decimals decides whether the zero section applies, for
    // negative values too.
    const Decimal rounded = detail::roundedTo(magnitude, positive.fracPlaces);

    if (rounded.isZero() && sections.size() > 2 && !sections.at(2).isEmpty())
        return render(parseSection(sections.at(2)), Decimal{}, false, locale);
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        const Section negative = parseSection(sections.at(1));
        // The negative section gets no '-' of its own; its literals carry the sign, and it rounds
        // to its own number of decimals.
        return render(negative, detail::roundedTo(magnitude, negative.fracPlaces), false, locale);
    }
    return render(positive, rounded, value < 0 && !rounded.isZero(), locale);
}

} // namespace text
