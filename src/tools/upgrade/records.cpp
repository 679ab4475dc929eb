/*
 * Small helpers used while setting up a database: counting a table's rows, finding its lowest row
 * id, and appending one record through a table view.
 */
#include "tools/upgrade/records.h"

#include "platform/store/table.h"

#include <QSqlQuery>

using namespace store;

namespace tools {

qint64 countRows(Database &db, const QString &table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db.layout(table)->sqlTable()));
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 firstRowId(Database &db, const QString &table)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT MIN(_id) FROM %1").arg(db.layout(table)->sqlTable()));
    // On an empty table MIN gives NULL, which toLongLong turns into 0, so "no record" and a
    // missing result both return 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

qint64 insertRecord(Database &db, const QString &table, const QVariantMap &values)
{
    Table t(db, table);
    t.open();
    t.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        t.setValue(it.key(), it.value());
    t.post();
    const qint64 id = t.currentId();
    t.close();
    return id;
}

} // namespace tools
