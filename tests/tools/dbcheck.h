#pragma once

// Helpers of the tools tests: a connection of the test's own and a dump of
// every record, to tell whether a step changed anything.

#include "platform/store/database.h"
#include "platform/store/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace testing {

inline QStringList tableNamesIn(store::Database &db)
{
    QStringList names;
    QSqlQuery q = db.run(db.isServer()
                             ? QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables "
                                              "WHERE schemaname = current_schema() ORDER BY tablename")
                             : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite%' ORDER BY name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Every row of every table, hidden columns included, one line per row.
inline QStringList dump(store::Database &db)
{
    QStringList lines;
    for (const QString &table : tableNamesIn(db)) {
        const bool keyed = db.dialect().columns(db, table).contains(QStringLiteral("_id"));
        QSqlQuery q = db.run(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                 .arg(store::TableLayout::quote(table), keyed ? QStringLiteral("_id") : QStringLiteral("1")));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

inline QVariant scalar(store::Database &db, const QString &sql)
{
    QSqlQuery q = db.run(sql);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace testing
