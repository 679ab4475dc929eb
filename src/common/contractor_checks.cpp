#include "contractor_checks.h"

#include "platform/store/query.h"

#include <QStringList>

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
    return countOthers(db, QStringLiteral("WHERE (ek.NIP = :Pdata1) "), nip, ownId);
}

} // namespace common
