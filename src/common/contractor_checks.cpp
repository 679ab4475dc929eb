/*
 * Counts the contractors in ek, other than the one being edited, that share a number or a NIP, and
 * checks a Polish NIP's tenth digit. Both counts go through countOthers, whose condition must
 * compare against :Pdata1 while :Pdata2 excludes the own id.
 */
#include "contractor_checks.h"

#include "platform/store/query.h"

#include <QStringList>

#include <algorithm>

namespace common {

namespace {

// Query with its text as consecutive lines, like the duplicate checks are written.
int countOthers(store::Database &db, const QString &condition, const QVariant &value, const QVariant &ownId)
{
    store::Query q(db);
    q.setSql(QStringList{QStringLiteral("SELECT * "), QStringLiteral("FROM ek "), condition,
                         QStringLiteral("AND (ek.id_ek <> :Pdata2) ")}
                 .join(QLatin1Char('\n')));
    q.bind(QStringLiteral("Pdata1"), value);
    q.bind(QStringLiteral("Pdata2"), ownId);
    q.open();
    return q.recordCount();
}

} // namespace

int contractorsWithNumber(store::Database &db, const QVariant &number, const QVariant &ownId)
{
    return countOthers(db, QStringLiteral("WHERE (ek.numer = :Pdata1) "), number, ownId);
}

int contractorsWithNip(store::Database &db, const QString &nip, const QVariant &ownId)
{
    const QString key = QStringLiteral("UPPER(REPLACE(REPLACE(ek.NIP, '-', ''), ' ', ''))");
    // The SQL strips dashes and spaces but keeps a stored "PL", so the key is also matched with
    // "PL" in front: "PL 521 301 75 47" becomes "PL5213017547".
    return countOthers(db, QStringLiteral("WHERE (%1 = :Pdata1 OR %1 = 'PL' || :Pdata1) ").arg(key), nipKey(nip), ownId);
}

QString nipKey(const QString &nip)
{
    QString key = nip.toUpper();
    key.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (key.startsWith(QLatin1String("PL")))
        key = key.mid(2);
    return key;
}

bool nipControlDigitOk(const QString &nip)
{
    const QString key = nipKey(nip);
    // Any letter left marks a foreign number, which passes unchecked. An empty NIP has no letters
    // and fails the length test instead.
    if (std::any_of(key.cbegin(), key.cend(), [](QChar c) { return !c.isDigit(); }))
        return true;
    if (key.size() != 10)
        return false;
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * key.at(i).digitValue();
    // A remainder of 10 is no digit: such a NIP is never issued.
    return sum % 11 == key.at(9).digitValue();
}

} // namespace common
