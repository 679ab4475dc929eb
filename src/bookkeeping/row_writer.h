#pragma once

#include "platform/store/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace bookkeeping {

// One statement prepared once and run for many rows: the settlement and the
// year close write tens of thousands of documents inside one transaction,
// where preparing the statement again for each row would cost more than the
// write itself. Values are bound by position, in the order of `?` marks.
class RowWriter {
public:
    RowWriter(store::Database &db, const QString &sql) : q_(db.sql())
    {
        if (!q_.prepare(store::rewriteSql(sql)))
            throw store::Error(QStringLiteral("Błąd bazy danych: %1").arg(q_.lastError().text()));
    }
    void run(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values) {
            // Text columns keep '' for empty, never NULL.
            if (v.typeId() == QMetaType::QString && v.toString().isNull())
                q_.bindValue(i++, QString(QLatin1String("")));
            else
                q_.bindValue(i++, v);
        }
        if (!q_.exec())
            throw store::Error(QStringLiteral("Błąd bazy danych: %1").arg(q_.lastError().text()));
    }

private:
    QSqlQuery q_;
};

// An empty number as the database keeps it.
inline QVariant nullNumber() { return QVariant(QMetaType::fromType<double>()); }

} // namespace bookkeeping
