/*
 * Keeps a single list of the counters of the param, dparam and rparam records, each with the table
 * columns whose numbers it hands out. It also raises any counter that lags behind the numbers in
 * use. raiseCounters walks counters() in order and reads each counter from the first row of its
 * table. From the maxima of the counter's uses it works out the first free number, and it writes
 * that number only where the counter is empty or too low. Each write is returned as a
 * RaisedCounter, which line() turns into a log line.
 */
#include "tools/upgrade/counters.h"

#include "tools/upgrade/records.h"

#include <QSqlQuery>

using namespace store;

namespace tools {

const QList<Counter> &counters()
{
    // In each pair of a counter, the named column's largest value bounds the counter from below.
    // Entries with empty pairs only ever get 1.
    static const QList<Counter> list = {
        {"param", "Id_ek", {{"ek", "Id_EK"}}},
        {"param", "Id_sfkrn", {{"sfkrn", "Id_FKRN"}}},
        {"param", "Id_upn", {{"upn", "Id_upn"}}},
        {"param", "Id_upp", {{"upp", "Id_upp"}}},
        {"param", "Id_tytn", {{"tytn", "Id_tytn"}}},
        {"param", "Id_tytp", {}},
        {"param", "Id_eus", {{"eus", "Id_eus"}}},
        {"param", "Id_ewoj", {{"ewoj", "Id_ewoj"}}},
        {"param", "Id_add1", {}}, {"param", "Id_add2", {}}, {"param", "Id_add3", {}}, {"param", "Id_add4", {}},
        {"param", "Kod1", {{"ek", "Numer"}}},
        {"param", "Kod2", {}}, {"param", "Kod3", {}}, {"param", "Kod4", {}},
        {"param", "Id_tytn_n", {{"tytn_n", "Id_tytn_n"}}},
        {"param", "Id_tytn_r", {{"tytn_r", "Id_tytn_r"}}},
        {"param", "Id_tytn_k", {{"tytn_k", "Id_tytn_k"}}},
        {"param", "up_numer", {{"upn", "Numer"}}},
        {"param", "tyt_numer", {{"tytn", "05_numer"}}},
        {"param", "Id_user", {{"user", "Id_user"}}},
        {"dparam", "Id_ddkn", {{"ddkn", "Id_ddkn"}, {"ddknzo", "Id_ddkn"}}},
        {"dparam", "Kod1", {}}, {"dparam", "Kod2", {}}, {"dparam", "Kod3", {}}, {"dparam", "Kod4", {}},
        {"dparam", "Id_ddks", {}}, {"dparam", "Nr_ddks", {}},
        {"rparam", "Id_red", {{"red", "Id_red"}}},
        {"rparam", "Id_ren", {{"ren", "Id_ren"}}},
    };
    return list;
}

QString RaisedCounter::line() const
{
    // An empty was gives the "set" form, for example an empty counter set to 1. A known was gives
    // the "raised from ... to ..." form.
    if (!was)
        return QStringLiteral("Ustawiono licznik %1.%2 = %3.").arg(table, name).arg(now);
    return QStringLiteral("Licznik %1.%2 podniesiono z %3 do %4.").arg(table, name).arg(*was).arg(now);
}

QList<RaisedCounter> raiseCounters(Database &db, bool emptyOnly)
{
    QList<RaisedCounter> raised;
    for (const Counter &c : counters()) {
        const QString table = QLatin1String(c.table);
        const auto layout = db.layout(table);
        const int at = layout->indexOf(QLatin1String(c.name));
        // A counter missing from its table's layout throws before any later counter is examined.
        // Writes already made stay in the caller's transaction.
        if (at < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma licznika \"%2\".").arg(table, QLatin1String(c.name)));
        const qint64 id = firstRowId(db, table);
        // An id of 0 is treated as a table without a record, and nothing is set.
        if (id == 0)
            continue;
        const QString column = layout->sqlColumn(at);
        QSqlQuery q = db.run(QStringLiteral("SELECT %1 FROM %2 WHERE _id = :id").arg(column, layout->sqlTable()),
                             {{QStringLiteral("id"), id}});
        if (!q.next())
            continue;
        const QVariant current = q.value(0);
        q.finish();
        // With emptyOnly, any counter that holds a value is kept, even if it is below the numbers
        // in use.
        if (emptyOnly && !current.isNull())
            continue;
        // The count starts at 1, so a counter with no uses, or whose used columns are all empty,
        // gets 1.
        qint64 next = 1;
        for (const auto &[usedTable, usedColumn] : c.uses) {
            const auto used = db.layout(QLatin1String(usedTable));
            QSqlQuery m = db.run(QStringLiteral("SELECT MAX(%1) FROM %2")
                                     .arg(used->sqlColumn(used->indexOf(QLatin1String(usedColumn))),
                                          used->sqlTable()));
            if (m.next() && !m.value(0).isNull())
                next = qMax(next, m.value(0).toLongLong() + 1);
        }
        // For example, with 10 as the largest number in use, next is 11. A counter at 15 or at 11
        // is kept, while a counter at 3 is raised to 11.
        if (!current.isNull() && current.toLongLong() >= next)
            continue;
        db.run(QStringLiteral("UPDATE %1 SET %2 = :v, _ver = _ver + 1 WHERE _id = :id").arg(layout->sqlTable(), column),
               {{QStringLiteral("v"), next}, {QStringLiteral("id"), id}});
        // The write is reported to db for the counter's table after the UPDATE.
        db.notifyWritten(table, nullptr);
        raised.append({table, QLatin1String(c.name),
                       current.isNull() ? std::nullopt : std::optional<qint64>(current.toLongLong()), next});
    }
    return raised;
}

} // namespace tools
