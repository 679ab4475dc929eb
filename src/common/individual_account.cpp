/*
 * Builds and reads individual account numbers: a bank prefix plus a zero-padded contractor number
 * form a 24-digit BBAN, and IBAN check digits go in front. mod97 computes the check over digit
 * strings too long for an integer. contractorOfAccount undoes individualAccount after checking the
 * checksum and the prefix, and readAccountPrefix loads the prefix from the first "param" row.
 */
#include "common/individual_account.h"

#include "platform/store/query.h"

namespace common {

namespace {

// 24: the account without its two check digits.
constexpr int kBankDigits = kAccountDigits - 2;
constexpr int kSortCodeDigits = 8;

// The remainder mod 97 of a long string of digits, taken piece by piece.
int mod97(const QString &digits)
{
    int r = 0;
    for (QChar c : digits)
        r = (r * 10 + c.digitValue()) % 97;
    return r;
}

// "PL" as an IBAN counts it: P = 25, L = 21.
const QString kCountry = QStringLiteral("2521");

bool validPrefix(const QString &p)
{
    // At least eight digits, and shorter than 24 so that at least one digit is left for the
    // number.
    return p.size() >= kSortCodeDigits && p.size() < kBankDigits;
}

} // namespace

QString digitsOf(const QString &text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

QString checkDigits(const QString &bban)
{
    // Check digits are 98 minus the remainder of the BBAN followed by the country digits and "00".
    const int check = 98 - mod97(bban + kCountry + QStringLiteral("00"));
    return QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

bool accountChecksumOk(const QString &account)
{
    QString a = account.trimmed();
    if (a.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        a = a.mid(2);
    a.remove(QLatin1Char(' '));
    if (a.size() != kAccountDigits || digitsOf(a) != a)
        return false;
    // Moves the check digits behind the country digits; a valid account leaves remainder 1.
    return mod97(a.mid(2) + kCountry + a.left(2)) == 1;
}

QString individualAccount(const QString &prefix, qint64 contractorNumber)
{
    const QString p = digitsOf(prefix);
    if (!validPrefix(p) || contractorNumber < 0)
        return {};
    const QString number = QString::number(contractorNumber);
    const int room = kBankDigits - int(p.size());
    if (number.size() > room)
        return {};
    // Prefix of 10 digits: room 14, so number 42 becomes twelve zeros then 42.
    const QString bban = p + number.rightJustified(room, QLatin1Char('0'));
    return checkDigits(bban) + bban;
}

qint64 contractorOfAccount(const QString &prefix, const QString &account)
{
    const QString p = digitsOf(prefix);
    QString a = account.trimmed();
    if (a.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        a = a.mid(2);
    a = digitsOf(a);
    // Besides the checksum, the prefix must stand right after the two check digits.
    if (!validPrefix(p) || !accountChecksumOk(a) || a.mid(2, p.size()) != p)
        return -1;
    bool ok = false;
    const qint64 n = a.mid(2 + p.size()).toLongLong(&ok);
    return ok ? n : -1;
}

QString groupedAccount(const QString &account)
{
    const QString a = digitsOf(account);
    if (a.size() != kAccountDigits)
        return account;
    QString out = a.left(2);
    for (int i = 2; i < a.size(); i += 4)
        out += QLatin1Char(' ') + a.mid(i, 4);
    return out;
}

QString readAccountPrefix(store::Database &db)
{
    store::Query q(db);
    // Selects every column so that a missing prefix column shows up through hasField instead of
    // failing the query.
    q.setSql(QStringLiteral("SELECT * FROM param ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty() || !q.hasField(QString::fromLatin1(kPrefixColumn)))
        return {};
    return q.text(QString::fromLatin1(kPrefixColumn)).trimmed();
}

} // namespace common
