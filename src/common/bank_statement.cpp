/*
 * Reads bank statements into BankStatement values, from camt.053 XML or from MT940 text.
 * readBankStatements looks at the start of the file to choose. For MT940 it picks or detects a
 * code page, decodes, strips control characters, splits the text into tagged fields and builds
 * statements line by line. The field 86 details of each line are parsed only once its statement is
 * finished. CamtReader walks the XML as a stream, keeping the current element path as one string.
 * Each Ntry gathers its state until the Ntry closes and then becomes one or more lines. Every
 * malformed input stops the whole read through damaged(), naming the file line.
 */
#include "common/bank_statement.h"

#include "common/individual_account.h"
#include "platform/store/database.h"
#include "platform/text/codepage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>

namespace common {

using store::Error;
using text::Currency;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// What the columns of the register hold.
constexpr int kMaxNumber = 35;
constexpr int kMaxAccountDigits = 34;
constexpr int kMaxWholeDigits = 13;

// Always throws; callers rely on it never returning, so no line after a damaged() call runs on bad
// data.
[[noreturn]] void damaged(int line, const QString &what)
{
    throw Error(s("Plik wyciągu jest uszkodzony (wiersz %1): %2. Nic nie zapisano.").arg(line).arg(what));
}

// ---------------------------------------------------------------- code pages

// ISO-8859-2 differs from Windows-1250 only in these bytes of the upper half
// (and has control characters where Windows-1250 has 0x80-0x9F).
char16_t fromIso8859_2(unsigned char b)
{
    // Only the listed bytes get their own code point here. Bytes below 0xA0 map to the same value,
    // C1 controls included, which cleaned() later drops. Every other upper byte goes to the
    // Windows-1250 table.
    switch (b) {
    case 0xA1: return u'\u0104';
    case 0xA5: return u'\u013D';
    case 0xA6: return u'\u015A';
    case 0xA9: return u'\u0160';
    case 0xAB: return u'\u0164';
    case 0xAC: return u'\u0179';
    case 0xAE: return u'\u017D';
    case 0xB1: return u'\u0105';
    case 0xB5: return u'\u013E';
    case 0xB6: return u'\u015B';
    case 0xB7: return u'\u02C7';
    case 0xB9: return u'\u0161';
    case 0xBB: return u'\u0165';
    case 0xBC: return u'\u017A';
    case 0xBE: return u'\u017E';
    default: break;
    }
    return b < 0xA0 ? char16_t(b) : text::fromWindows1250(b);
}

// The upper half of code page 852 (Latin-2 of DOS).
constexpr char16_t kCp852[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179,
    0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6, 0x00DC, 0x0164,
    0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119,
    0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF,
    0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159,
    0x25A0, 0x00A0,
};

QString decodedAs(const QByteArray &bytes, StatementCoding coding)
{
    // Windows1250 and Detect both fall through to Windows-1250, so a Detect that reaches here
    // decodes as Windows-1250.
    switch (coding) {
    case StatementCoding::Utf8: return QString::fromUtf8(bytes);
    case StatementCoding::Iso8859_2:
    case StatementCoding::Cp852: {
        // These single-byte pages give one character per byte, so the string is sized once and
        // filled in place.
        QString out(bytes.size(), Qt::Uninitialized);
        QChar *d = out.data();
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            *d++ = QChar(b < 0x80 ? char16_t(b) : coding == StatementCoding::Cp852 ? kCp852[b - 0x80] : fromIso8859_2(b));
        }
        return out;
    }
    case StatementCoding::Windows1250:
    case StatementCoding::Detect: break;
    }
    return text::decodeWindows1250(bytes);
}

// How Polish a decoded text looks: its letters count for, characters no
// Polish bank writes count against.
int polishScore(const QString &t)
{
    // ASCII characters are skipped and count for nothing. Polish letters score +2. C1 controls and
    // box-drawing characters (U+2500 to U+25FF) score -3. Any other non-ASCII character outside
    // the harmless set scores -1.
    static const QString letters = s("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString harmless = s("§°éäöüÄÖÜ×ßáíú\u00A0–—„”«»");
    int score = 0;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if (letters.contains(c))
            score += 2;
        else if (u < 0xA0 || (u >= 0x2500 && u < 0x2600))
            score -= 3;
        else if (!harmless.contains(c))
            score -= 1;
    }
    return score;
}

// Control characters (also NUL and the block markers of some banks), the
// fillers of empty sub-fields and undecodable bytes never reach a text.
QString cleaned(const QString &t)
{
    QString out;
    out.reserve(t.size());
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        // Tabs become spaces and line breaks stay, because MT940 splitting still needs them. Other
        // C0 controls, DEL, C1 controls, U+FFFD and the byte-order mark are dropped.
        if (u == u'\t')
            out += QLatin1Char(' ');
        else if (u == u'\n' || u == u'\r')
            out += c;
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD || u == 0xFEFF)
            continue;
        else
            out += c;
    }
    return out;
}

// "1234,56" of MT940, "1234.56" of camt. Empty when not an amount; refused
// naming the line when larger than the amount columns hold, or when it has
// grosze below the grosz.
std::optional<Currency> amountOf(const QString &typed, int line)
{
    // Whole part, then an optional '.' or ',' with any digits. "12," matches with an empty
    // fraction, while "-5" or "1 000" do not match and give nullopt.
    static const QRegularExpression form(QStringLiteral("^(\\d+)(?:[.,](\\d*))?$"));
    const auto m = form.match(typed.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(1);
    // Leading zeros are dropped before the length check, so "00012,50" counts as 2 whole digits,
    // not 5.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > kMaxWholeDigits)
        damaged(line, s("kwota %1 jest większa niż 9 999 999 999 999,99").arg(typed.trimmed()));
    QString fraction = m.captured(2);
    // Extra fraction digits pass only as zeros: "1,230" becomes 1,23, while "1,235" is refused.
    if (fraction.size() > 2) {
        for (int i = 2; i < fraction.size(); ++i)
            if (fraction[i] != QLatin1Char('0'))
                damaged(line, s("kwota %1 ma więcej niż dwa miejsca po przecinku").arg(typed.trimmed()));
        fraction.truncate(2);
    }
    // For example, "12,5" gives whole 12 and fraction "50", so 1,250 grosze, then scaled to
    // Currency's units.
    const qint64 grosze = whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
    return Currency::fromUnits(grosze * (Currency::UnitsPerZloty / 100));
}

// The digits of an account as written ("PL61 1090 ...", "/PL61..."), refused
// when longer than any account.
QString accountOf(const QString &written, int line)
{
    const QString d = digitsOf(written);
    if (d.size() > kMaxAccountDigits)
        damaged(line, s("numer rachunku ma więcej niż %1 cyfry").arg(kMaxAccountDigits));
    return d;
}

QString numberOf(const QString &written, int line)
{
    const QString n = written.trimmed();
    // Checked after trimming, so a break only at the ends is allowed; one inside the number is
    // refused.
    if (n.contains(QLatin1Char('\n')) || n.contains(QLatin1Char('\r')))
        damaged(line, s("numer wyciągu zajmuje kilka wierszy"));
    if (n.size() > kMaxNumber)
        damaged(line, s("numer wyciągu jest dłuższy niż %1 znaków").arg(kMaxNumber));
    return n;
}

// 26-digit runs of a text: accounts written in a title or a reference.
QStringList accountsIn(const QString &text)
{
    QStringList out;
    // The lookarounds keep a run from being cut out of a longer number. A run counts only when its
    // digits, spaces removed, number exactly kAccountDigits.
    static const QRegularExpression run(QStringLiteral("(?<!\\d)(?:PL)?(\\d[\\d ]{24,40}\\d)(?!\\d)"));
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const QString d = digitsOf(it.next().captured(1));
        if (d.size() == kAccountDigits)
            out << d;
    }
    return out;
}

QDate yymmdd(const QString &t)
{
    const QDate d = QDate::fromString(t, QStringLiteral("yyMMdd"));
    // "yy" parses into 1900-1999, so adding 100 years puts every two-digit year into 2000-2099:
    // "240315" becomes 15 March 2024.
    return d.isValid() ? d.addYears(d.year() < 2000 ? 100 : 0) : d;
}

} // namespace

QString codingName(StatementCoding c)
{
    switch (c) {
    case StatementCoding::Detect: return s("rozpoznana z pliku");
    case StatementCoding::Utf8: return QStringLiteral("UTF-8");
    case StatementCoding::Windows1250: return QStringLiteral("Windows-1250");
    case StatementCoding::Iso8859_2: return QStringLiteral("ISO-8859-2");
    case StatementCoding::Cp852: return QStringLiteral("CP852 (DOS)");
    }
    return {};
}

StatementCoding detectedCoding(const QByteArray &content)
{
    QByteArray bytes = content;
    // The 0xFF fillers are removed first so that they neither break the UTF-8 test nor lower a
    // code page's score. Pure ASCII passes the test and counts as UTF-8.
    bytes.replace('\xFF', QByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString asUtf8 = utf8(bytes);
    if (!utf8.hasError())
        return StatementCoding::Utf8;
    // Each code page puts the Polish letters on bytes where the others have
    // something no bank writes in a title.
    StatementCoding best = StatementCoding::Windows1250;
    int bestScore = polishScore(decodedAs(bytes, best));
    for (StatementCoding c : {StatementCoding::Iso8859_2, StatementCoding::Cp852}) {
        const int score = polishScore(decodedAs(bytes, c));
        if (score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

namespace {

// ---------------------------------------------------------------- MT940

struct Field {
    // The end-of-message marker becomes its own field, so the following lines cannot join the last
    // real field.
    QString tag; // "-" for the end of a message
    QString text; // continuation lines joined with '\n'
    int line = 0;
};

QList<Field> mt940Fields(const QString &text)
{
    QList<Field> fields;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Unknown tags too, so that they never glue onto the field before them.
    static const QRegularExpression tag(QStringLiteral("^:([0-9A-Z]{2,3}):(.*)$"));
    static const QRegularExpression trailer(QStringLiteral("^-\\s*\\}"));
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i];
        // Lines of the SWIFT envelope without a "{4:" block are skipped; with one, parsing goes on
        // from just after "{4:" on the same line.
        if (l.startsWith(QLatin1Char('{'))) {
            // The SWIFT envelope: the text block "{4:" holds the statement.
            const int body = l.indexOf(QLatin1String("{4:"));
            if (body < 0)
                continue;
            l = l.mid(body + 3);
        }
        const QString trimmed = l.trimmed();
        // Both a bare "-" and the "-}" trailer close a message.
        if (trimmed == QLatin1String("-") || trailer.match(trimmed).hasMatch()) {
            fields << Field{QStringLiteral("-"), QString(), i + 1};
            continue;
        }
        const auto m = tag.match(l);
        if (m.hasMatch()) {
            fields << Field{m.captured(1), m.captured(2), i + 1};
        } else if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('{'))) {
            continue;
        } else if (!fields.isEmpty() && fields.last().tag != QLatin1String("-")) {
            fields.last().text += QLatin1Char('\n') + l;
        } else {
            // Text after an end marker, or before any field, belongs to no field and stops the
            // read.
            damaged(i + 1, s("wiersz poza polem wyciągu"));
        }
    }
    return fields;
}

// Names given twice (in sub-fields 27-28 and 32-33 alike) are kept once.
QString joinedNames(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? b : a;
    // The comparison ignores case and keeps the original spelling. When one name contains the
    // other, only the longer one is kept, so "ABC" and "abc sp" give "abc sp".
    const QString ua = a.toUpper(), ub = b.toUpper();
    if (ua.contains(ub))
        return a;
    if (ub.contains(ua))
        return b;
    return a + QLatin1Char(' ') + b;
}

// Field 86 in the Polish banks' form: a three-digit code, then sub-fields
// "~20title" (or "<20title").
void readDetails(StatementLine &line, const QString &text)
{
    QString t = text;
    // Line breaks are removed without a space, since banks wrap sub-fields mid-word.
    t.remove(QLatin1Char('\n'));
    t.remove(QLatin1Char('\r'));
    const int tilde = t.indexOf(QLatin1Char('~')), angle = t.indexOf(QLatin1Char('<'));
    QChar sep = QLatin1Char('~');
    // The separator is '<' when there is no '~' at all, or when a '<' comes before the first '~'.
    if (tilde < 0 || (angle >= 0 && angle < tilde))
        sep = QLatin1Char('<');
    const QStringList parts = t.split(sep);
    QString payerFromFields;
    if (parts.size() < 2) {
        line.title = t.simplified();
        line.titleParts = {line.title};
    } else {
        QString name1, name2, address;
        QStringList title, details;
        // Part 0 is the three-digit code before the first separator and is skipped. Parts shorter
        // than two characters have no sub-field code.
        for (int i = 1; i < parts.size(); ++i) {
            const QString &p = parts[i];
            if (p.size() < 2)
                continue;
            const int code = p.left(2).toInt();
            const QString v = p.mid(2);
            if (code >= 20 && code <= 25)
                title << v;
            else if (code >= 60 && code <= 63)
                details << v;
            else if (code == 27 || code == 28)
                name1 += v;
            else if (code == 32 || code == 33)
                name2 += v;
            else if (code == 29)
                address += v;
            else if (code == 31 || code == 38) {
                const QString d = digitsOf(v);
                // Among sub-fields 31 and 38 the longest digit run wins, and a later one wins a
                // tie. A run of kAccountDigits+2 digits keeps only its last kAccountDigits.
                if (d.size() >= payerFromFields.size())
                    payerFromFields = d.size() == kAccountDigits + 2 ? d.right(kAccountDigits) : d;
            }
        }
        // Title sub-fields are joined without spaces, because the bank splits one text across
        // them. titleParts keeps each non-blank piece on its own.
        line.title = title.join(QString()).simplified();
        for (const QString &p : std::as_const(title))
            if (!p.trimmed().isEmpty())
                line.titleParts << p.simplified();
        line.details = details.join(QString()).simplified();
        line.payerName = joinedNames(name1.simplified(), name2.simplified());
        line.payerAddress = address.simplified();
    }
    // "Z RACH.: 12 3456 ..." in the title names the payer's account, not ours.
    static const QRegularExpression from(
        QStringLiteral("Z\\s*RACH(?:UNKU)?\\.?\\s*:?\\s*((?:PL)?\\d[\\d ]{24,40}\\d)"),
        QRegularExpression::CaseInsensitiveOption);
    QString payerInTitle;
    if (const auto m = from.match(line.title); m.hasMatch() && digitsOf(m.captured(1)).size() == kAccountDigits)
        payerInTitle = digitsOf(m.captured(1));
    // An account from the sub-fields wins over one found after "Z RACH." in the title.
    line.payerAccount = payerFromFields.isEmpty() ? payerInTitle : payerFromFields;
    // Accounts in the title other than the payer's become candidates for the receiving account.
    for (const QString &a : accountsIn(line.title))
        if (a != line.payerAccount && a != payerInTitle)
            line.paidTo << a;
}

QList<BankStatement> readMt940(const QString &text)
{
    const QList<Field> fields = mt940Fields(text);
    QList<BankStatement> out;
    BankStatement *st = nullptr;
    // The index of the line that the next field 86 joins. It is reset by end markers, balances and
    // new statements, so a stray 86 is ignored.
    int last = -1; // the line field 86 belongs to
    // Runs parallel to st->lines: one raw field 86 text per line, parsed only in finish().
    QList<QString> details;
    int lastLine = 1;
    // closed means a :62F: or :62M: was seen; ended means an end marker was seen. Both start true
    // so that the first :20: raises no complaint.
    bool closed = true, ended = true;
    static const QRegularExpression entry(
        QStringLiteral("^(\\d{6})(\\d{4})?(R?[CD])([A-Z])?(\\d+,\\d*)(N[A-Z0-9]{3}|F[A-Z0-9]{3}|S\\d{3})?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression balance(QStringLiteral("^([CD])(\\d{6})([A-Z]{3})(\\d+,\\d*)\\s*$"));
    // Completes the current statement. It parses each line's details and refuses a statement with
    // neither a closing balance nor an end marker. It records whether a closing balance was seen.
    auto finish = [&] {
        if (!st)
            return;
        for (int i = 0; i < st->lines.size(); ++i)
            if (!details[i].isEmpty())
                readDetails(st->lines[i], details[i]);
        if (!closed && !ended)
            damaged(lastLine, s("wyciąg nie ma salda końcowego (pole :62F:)"));
        // A report of payments in, closed by the bank's end of block.
        st->closingBalance = closed;
    };
    for (const Field &f : fields) {
        lastLine = f.line;
        if (f.tag == QLatin1String("-")) {
            ended = true;
            last = -1;
            continue;
        }
        if (f.tag == QLatin1String("20")) {
            // A new :20: is refused while the previous statement has neither a closing balance nor
            // an end marker.
            if (!closed && !ended)
                damaged(f.line, s("poprzedni wyciąg nie ma salda końcowego (pole :62F:)"));
            finish();
            out << BankStatement{};
            st = &out.last();
            st->currency = QStringLiteral("PLN");
            details.clear();
            last = -1;
            closed = ended = false;
            continue;
        }
        if (!st)
            damaged(f.line, s("pole :%1: przed początkiem wyciągu (pole :20:)").arg(f.tag));
        if (f.tag == QLatin1String("25")) {
            QString a = f.text.trimmed();
            // An 8-digit prefix before a slash is dropped and the account after it is kept.
            if (const int slash = a.indexOf(QLatin1Char('/')); slash >= 0 && digitsOf(a.left(slash)).size() == 8)
                a = a.mid(slash + 1); // "sort code/account" of some banks
            st->account = accountOf(a, f.line);
            if (st->account.isEmpty())
                damaged(f.line, s("brak numeru rachunku w polu :25:"));
        } else if (f.tag == QLatin1String("28C") || f.tag == QLatin1String("28")) {
            st->number = numberOf(f.text, f.line);
        } else if (f.tag == QLatin1String("60F") || f.tag == QLatin1String("60M") || f.tag == QLatin1String("62F")
                   || f.tag == QLatin1String("62M")) {
            const auto m = balance.match(f.text.trimmed());
            if (!m.hasMatch() || !yymmdd(m.captured(2)).isValid())
                damaged(f.line, s("błędne saldo w polu :%1:").arg(f.tag));
            // A closing balance's date always becomes the statement date. An opening balance's
            // date is used only while none is set, and only the opening balance sets the currency.
            if (f.tag.startsWith(QLatin1String("62")) || !st->date.isValid())
                st->date = yymmdd(m.captured(2));
            if (f.tag.startsWith(QLatin1String("60")))
                st->currency = m.captured(3);
            if (f.tag.startsWith(QLatin1String("62")))
                closed = true;
            last = -1;
        } else if (f.tag == QLatin1String("61")) {
            const auto m = entry.match(f.text.trimmed());
            if (!m.hasMatch())
                damaged(f.line, s("błędny zapis operacji w polu :61:"));
            StatementLine l;
            l.fileLine = f.line;
            l.currency = st->currency;
            l.date = yymmdd(m.captured(1));
            if (!l.date.isValid())
                damaged(f.line, s("błędna data operacji w polu :61:"));
            // For example, value date 2023-12-30 with booking "0102" first gives 2023-01-02, 362
            // days earlier. It moves to 2024-01-02. The booking date then replaces the value date
            // as the line's date.
            if (!m.captured(2).isEmpty()) {
                // The booking date's year is the value date's, but may roll over.
                QDate b(l.date.year(), m.captured(2).left(2).toInt(), m.captured(2).mid(2).toInt());
                if (b.isValid()) {
                    if (b.daysTo(l.date) > 180)
                        b = b.addYears(1);
                    else if (l.date.daysTo(b) > 180)
                        b = b.addYears(-1);
                    l.date = b;
                }
            }
            const QString mark = m.captured(3);
            l.reversal = mark.startsWith(QLatin1Char('R'));
            // A reversed debit brings money back in, a reversed credit takes it out.
            l.credit = mark == QLatin1String("C") || mark == QLatin1String("RD");
            const std::optional<Currency> a = amountOf(m.captured(5), f.line);
            if (!a)
                damaged(f.line, s("błędny zapis operacji w polu :61:"));
            l.amount = *a;
            const QString rest = m.captured(7);
            const QString refs = rest.section(QLatin1Char('\n'), 0, 0).trimmed();
            // Only the first line of the rest holds the references. The reference is set only when
            // a bank part follows "//"; an own part of "NONREF" is dropped, giving "//12345".
            if (const int slashes = refs.indexOf(QLatin1String("//")); slashes >= 0) {
                const QString own = refs.left(slashes).trimmed(), bank = refs.mid(slashes + 2).trimmed();
                if (!bank.isEmpty())
                    l.reference = (own == QLatin1String("NONREF") ? QString() : own) + QLatin1String("//") + bank;
            }
            l.paidTo << accountsIn(rest);
            st->lines << l;
            details << QString();
            last = int(st->lines.size()) - 1;
        } else if (f.tag == QLatin1String("86")) {
            // Some banks write a second field 86 for the same line: a code, then the sub-fields.
            if (last >= 0)
                details[last] += f.text;
        }
    }
    // Checked before finish(), so a file with no :20: gets this message rather than a later one.
    if (out.isEmpty())
        damaged(1, s("brak wyciągu (pole :20:)"));
    finish();
    for (BankStatement &b : out) {
        if (b.account.isEmpty())
            damaged(lastLine, s("wyciąg %1 nie ma numeru rachunku (pole :25:)").arg(b.number));
        if (b.number.isEmpty())
            damaged(lastLine, s("wyciąg nie ma numeru (pole :28C:)"));
        // With no balance date, the latest line date becomes the statement date; a statement with
        // no lines and no balances is refused.
        if (!b.date.isValid()) {
            for (const StatementLine &l : std::as_const(b.lines))
                if (!b.date.isValid() || l.date > b.date)
                    b.date = l.date;
            if (!b.date.isValid())
                damaged(lastLine, s("wyciąg %1 nie ma daty").arg(b.number));
        }
        // A line paid to the statement's own account: that account counts last.
        for (StatementLine &l : b.lines)
            l.paidTo << b.account;
    }
    return out;
}

// ---------------------------------------------------------------- camt.053

// Reads element by element keeping the path of open elements as one string
// ("Stmt/Ntry/Amt"), so that the time grows with the file, not with its depth
// squared.
class CamtReader {
public:
    explicit CamtReader(const QByteArray &bytes) : x_(bytes) {}

    QList<BankStatement> read()
    {
        while (!x_.atEnd()) {
            const auto token = x_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (ends_.size() >= kMaxDepth)
                    damaged(line(), s("elementy XML zagnieżdżone zbyt głęboko (ponad %1 poziomy)").arg(kMaxDepth));
                // ends_ remembers the path length before this element, so closing it cuts the path
                // back in one step.
                ends_ << path_.size();
                path_ += QLatin1Char('/');
                path_ += x_.name();
                text_.clear();
                started();
            } else if (token == QXmlStreamReader::Characters) {
                // Text stops being gathered once kMaxText is reached; the chunk that crosses the
                // limit is still appended whole.
                if (text_.size() < kMaxText)
                    text_ += x_.text();
            } else if (token == QXmlStreamReader::EndElement) {
                // The text is cleared at every start tag, so an element whose children are closed
                // sees only the text after its last child.
                ended(cleaned(text_).simplified());
                text_.clear();
                path_.truncate(ends_.isEmpty() ? 0 : ends_.takeLast());
            }
        }
        if (x_.hasError())
            damaged(line(), s("niepoprawna składnia XML"));
        if (out_.isEmpty())
            damaged(1, s("brak wyciągu (element Stmt)"));
        for (BankStatement &b : out_) {
            if (b.account.isEmpty() || b.number.isEmpty() || !b.date.isValid())
                damaged(line(), s("wyciąg bez rachunku, numeru albo daty"));
            for (StatementLine &l : b.lines)
                l.paidTo << b.account;
        }
        return out_;
    }

private:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxText = 4096;

    struct Tx {
        StatementLine line;
        QString amount, currency, debtor, ultimate;
        QStringList unstructured, structured;
        QString additional, bankRef, txId, endToEnd;
        int amountLine = 0;
    };

    int line() const { return int(x_.lineNumber()); }
    bool at(const char *suffix) const { return path_.endsWith(QLatin1String(suffix)); }

    void started()
    {
        // Each Stmt under BkToCstmrStmt starts a statement with PLN as its currency until Acct/Ccy
        // says otherwise.
        if (at("/BkToCstmrStmt/Stmt")) {
            out_ << BankStatement{};
            st_ = &out_.last();
            st_->currency = QStringLiteral("PLN");
        } else if (st_ && at("/Stmt/Ntry")) {
            // Every entry starts from cleared state, so nothing of the previous entry's amount,
            // dates, references or transactions leaks into it.
            inEntry_ = true;
            entryLine_ = line();
            entryAmountLine_ = 0;
            entryAmount_.clear();
            entryCurrency_.clear();
            entryRef_.clear();
            entryInfo_.clear();
            credit_ = reversal_ = false;
            booked_ = value_ = QDate();
            txs_.clear();
        } else if (inEntry_ && at("/NtryDtls/TxDtls")) {
            txs_ << Tx{};
            txs_.last().line.fileLine = line();
        } else if (at("/Amt")) {
            // Ccy is an attribute, available only at the start tag; the line is recorded there
            // too, for error messages about the amount.
            const QString ccy = x_.attributes().value(QLatin1String("Ccy")).toString().trimmed();
            if (inEntry_ && at("/Ntry/Amt")) {
                entryCurrency_ = ccy;
                entryAmountLine_ = line();
            } else if (!txs_.isEmpty() && (at("/TxDtls/Amt") || at("/TxDtls/AmtDtls/TxAmt/Amt"))) {
                txs_.last().currency = ccy;
                txs_.last().amountLine = line();
            }
        }
    }

    static QString ibanDigits(const QString &v, int line)
    {
        // A leading "PL" is stripped because accountOf keeps only digits; an IBAN of another
        // country keeps its check digits.
        return accountOf(v.startsWith(QLatin1String("PL")) ? v.mid(2) : v, line);
    }

    void ended(const QString &v)
    {
        if (!st_)
            return;
        if (!inEntry_) {
            // Id and LglSeqNb both fill the number; whichever closes later wins.
            if (at("/Stmt/Id") || at("/Stmt/LglSeqNb"))
                st_->number = numberOf(v, line());
            else if (at("/Stmt/Acct/Id/IBAN") || at("/Stmt/Acct/Id/Othr/Id"))
                st_->account = ibanDigits(v, line());
            else if (at("/Stmt/Acct/Ccy"))
                st_->currency = v;
            else if (at("/Stmt/CreDtTm") && !st_->date.isValid())
                st_->date = QDate::fromString(v.left(10), Qt::ISODate);
            else if (at("/Bal/Tp/CdOrPrtry/Cd"))
                balanceType_ = v;
            else if (at("/Bal/Dt/Dt"))
                balanceDate_ = QDate::fromString(v, Qt::ISODate);
            else if (at("/Stmt/Bal")) {
                // A closing-booked balance ("CLBD") always sets the statement date. Any other
                // balance sets it only when no date is set yet, and only if its own date is valid.
                if ((balanceType_ == QLatin1String("CLBD") || !st_->date.isValid()) && balanceDate_.isValid())
                    st_->date = balanceDate_;
                balanceType_.clear();
                balanceDate_ = QDate();
            }
            return;
        }
        // The end of Ntry turns the gathered entry into lines.
        if (at("/Stmt/Ntry")) {
            entryEnded();
            return;
        }
        if (at("/Ntry/Amt"))
            entryAmount_ = v;
        else if (at("/Ntry/CdtDbtInd"))
            credit_ = v == QLatin1String("CRDT");
        else if (at("/Ntry/RvslInd"))
            reversal_ = v == QLatin1String("true") || v == QLatin1String("1");
        else if (at("/Ntry/BookgDt/Dt") || at("/Ntry/BookgDt/DtTm"))
            booked_ = QDate::fromString(v.left(10), Qt::ISODate);
        else if (at("/Ntry/ValDt/Dt") || at("/Ntry/ValDt/DtTm"))
            value_ = QDate::fromString(v.left(10), Qt::ISODate);
        else if (at("/Ntry/AcctSvcrRef"))
            entryRef_ = v;
        else if (at("/Ntry/AddtlNtryInf"))
            entryInfo_ = v;
        else if (!txs_.isEmpty())
            txEnded(txs_.last(), v);
    }

    void txEnded(Tx &t, const QString &v)
    {
        StatementLine &l = t.line;
        if (at("/TxDtls/Amt") || at("/TxDtls/AmtDtls/TxAmt/Amt"))
            t.amount = v;
        else if (at("/Refs/AcctSvcrRef"))
            t.bankRef = v;
        else if (at("/Refs/TxId"))
            t.txId = v;
        else if (at("/Refs/EndToEndId"))
            t.endToEnd = v;
        else if (at("/RltdPties/Dbtr/Nm") || at("/RltdPties/Dbtr/Pty/Nm"))
            t.debtor = v;
        else if (at("/RltdPties/UltmtDbtr/Nm") || at("/RltdPties/UltmtDbtr/Pty/Nm"))
            t.ultimate = v;
        else if (at("/RltdPties/Dbtr/PstlAdr/AdrLine") || at("/RltdPties/Dbtr/Pty/PstlAdr/AdrLine"))
            l.payerAddress = QString(l.payerAddress + QLatin1Char(' ') + v).trimmed();
        else if (at("/RltdPties/DbtrAcct/Id/IBAN") || at("/RltdPties/DbtrAcct/Id/Othr/Id"))
            l.payerAccount = ibanDigits(v, line());
        else if (at("/RltdPties/CdtrAcct/Id/IBAN") || at("/RltdPties/CdtrAcct/Id/Othr/Id"))
            l.paidTo.prepend(ibanDigits(v, line()));
        else if (at("/RmtInf/Ustrd"))
            t.unstructured << v;
        else if (at("/RmtInf/Strd/CdtrRefInf/Ref"))
            t.structured << v;
        else if (at("/TxDtls/AddtlTxInf"))
            t.additional = v;
    }

    void entryEnded()
    {
        inEntry_ = false;
        // The entry's amount must parse even in a batch, where each line takes the transaction's
        // amount instead.
        const std::optional<Currency> entryAmount = amountOf(entryAmount_, entryAmountLine_ ? entryAmountLine_ : entryLine_);
        if (!entryAmount)
            damaged(entryAmountLine_ ? entryAmountLine_ : entryLine_, s("błędna kwota operacji"));
        // The booking date wins over the value date; an entry with neither is refused.
        const QDate date = booked_.isValid() ? booked_ : value_;
        if (!date.isValid())
            damaged(entryLine_, s("operacja bez daty"));
        // An entry without transaction details still becomes one line, built from the entry's own
        // fields.
        if (txs_.isEmpty())
            txs_ << Tx{};
        const bool several = txs_.size() > 1;
        for (int i = 0; i < txs_.size(); ++i) {
            Tx &t = txs_[i];
            StatementLine l = t.line;
            // In a batch each line points at its TxDtls element; a single line points at its Ntry
            // element.
            l.fileLine = several ? t.line.fileLine : entryLine_;
            l.date = date;
            l.credit = credit_;
            l.reversal = reversal_;
            if (several) {
                // Each transaction of a batch booking is a payment of its own.
                const std::optional<Currency> a = amountOf(t.amount, t.amountLine ? t.amountLine : l.fileLine);
                if (!a)
                    damaged(t.amountLine ? t.amountLine : l.fileLine, s("błędna kwota transakcji"));
                l.amount = *a;
                // Currency falls back from the transaction to the entry, then to the statement's
                // currency.
                l.currency = t.currency.isEmpty() ? entryCurrency_ : t.currency;
            } else {
                l.amount = *entryAmount;
                l.currency = entryCurrency_;
            }
            if (l.currency.isEmpty())
                l.currency = st_->currency;
            l.payerName = t.ultimate.isEmpty() ? t.debtor : t.ultimate;
            // The structured reference is matched like a title.
            QStringList title = t.unstructured;
            title << t.structured;
            // The additional transaction information stands in for the title only when there is no
            // unstructured remittance text; the entry's information is used only when the title
            // would be empty.
            if (t.unstructured.isEmpty() && !t.additional.isEmpty())
                title.prepend(t.additional);
            if (title.isEmpty() && !entryInfo_.isEmpty())
                title << entryInfo_;
            l.titleParts = title;
            l.title = title.join(QLatin1Char(' ')).simplified();
            // The transaction's bank reference wins. Next comes the entry's reference, suffixed
            // "#1", "#2" and so on in a batch so that each line differs. Then the TxId, then the
            // EndToEndId unless it is "NOTPROVIDED".
            if (!t.bankRef.isEmpty())
                l.reference = t.bankRef;
            else if (!entryRef_.isEmpty())
                l.reference = several ? entryRef_ + QLatin1Char('#') + QString::number(i + 1) : entryRef_;
            else if (!t.txId.isEmpty())
                l.reference = t.txId;
            else if (!t.endToEnd.isEmpty() && t.endToEnd != QLatin1String("NOTPROVIDED"))
                l.reference = t.endToEnd;
            for (const QString &a : accountsIn(l.title))
                if (a != l.payerAccount)
                    l.paidTo << a;
            st_->lines << l;
        }
        txs_.clear();
    }

    QXmlStreamReader x_;
    QString path_, text_;
    QList<qsizetype> ends_;
    QList<BankStatement> out_;
    BankStatement *st_ = nullptr;
    bool inEntry_ = false, credit_ = false, reversal_ = false;
    int entryLine_ = 0, entryAmountLine_ = 0;
    QString entryAmount_, entryCurrency_, entryRef_, entryInfo_;
    QDate booked_, value_;
    QList<Tx> txs_;
    QString balanceType_;
    QDate balanceDate_;
};

} // namespace

QList<BankStatement> readBankStatements(const QByteArray &content, StatementCoding coding)
{
    // The XML test looks at the first 512 bytes, trimmed, and also accepts a UTF-8 byte-order mark
    // before '<'. camt is read as XML, whatever coding was asked for.
    const QByteArray head = content.left(512).trimmed();
    if (head.startsWith("<?xml") || head.startsWith("<Document") || head.startsWith("\xEF\xBB\xBF<"))
        return CamtReader(content).read();
    QByteArray bytes = content;
    if (coding == StatementCoding::Detect)
        coding = detectedCoding(bytes);
    // Fillers of empty sub-fields.
    if (coding != StatementCoding::Utf8)
        bytes.replace('\xFF', QByteArray());
    return readMt940(cleaned(decodedAs(bytes, coding)));
}

QList<BankStatement> readBankStatementFile(const QString &fileName, StatementCoding coding)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(s("Nie można otworzyć pliku wyciągu %1.").arg(fileName));
    return readBankStatements(f.readAll(), coding);
}

} // namespace common
