/*
 * Deletes dated unsettled entries, reminders with their positions, and titles, all inside one
 * store transaction, and counts the rows each statement reports. Every kind filters on its own
 * date column through the same range clause. Only the bound names that this clause can use go into
 * the parameter map.
 */
#include "data_deletion.h"

#include "platform/store/database.h"

namespace dunning {

namespace {

// "start <= column <= end" with an empty date below every real one.
QString inRange(const QString &column, const DeletionChoice &c)
{
    // Worked: with both ends empty the clause is "1 = 1 AND col IS NULL", so only undated rows
    // match. An end without a start keeps undated rows and those up to the end. A start without an
    // end matches nothing.
    const QString lower = c.from.isValid() ? QStringLiteral("(%1 IS NOT NULL AND %1 >= :d_from)").arg(column)
                                           : QStringLiteral("1 = 1");
    const QString upper = c.to.isValid() ? QStringLiteral("(%1 IS NULL OR %1 <= :d_to)").arg(column)
                                         : QStringLiteral("%1 IS NULL").arg(column);
    return lower + QStringLiteral(" AND ") + upper;
}

} // namespace

DeletionCounts DataDeletion::run(const DeletionChoice &c)
{
    QVariantMap range;
    if (c.from.isValid())
        range.insert(QStringLiteral("d_from"), c.from);
    if (c.to.isValid())
        range.insert(QStringLiteral("d_to"), c.to);
    DeletionCounts n;
    store::Transaction tx(db_);
    if (c.entries)
        n.entries = db_.execute(QStringLiteral("DELETE FROM sfkrn WHERE ") + inRange(QStringLiteral("datdow"), c), range);
    if (c.reminders) {
        const QString chosen = QStringLiteral("SELECT id_upn FROM upn WHERE ") + inRange(QStringLiteral("data"), c);
        // Positions go before their reminders, because the subquery reads upn and would find
        // nothing once those rows were gone.
        n.positions = db_.execute(QStringLiteral("DELETE FROM upp WHERE id_upn IN (%1)").arg(chosen), range);
        n.reminders = db_.execute(QStringLiteral("DELETE FROM upn WHERE ") + inRange(QStringLiteral("data"), c), range);
    }
    if (c.titles) {
        const QString where = inRange(QStringLiteral("\"06_data\""), c);
        QStringList taken;
        for (const char *column : {"id_upp", "id_upp1", "id_upp2", "id_upp3", "id_upp4"})
            taken << QStringLiteral("SELECT %1 FROM tytn WHERE %1 > 0 AND %2").arg(QString::fromLatin1(column), where);
        // The positions are free to get a title again.
        n.positionsFreed = db_.execute(
            QStringLiteral("UPDATE upp SET tytul = 0, tytul_s = '', tytul_num = 0, tytul_num_s = '', _ver = _ver + 1 "
                           "WHERE id_upp IN (%1)")
                .arg(taken.join(QStringLiteral(" UNION "))),
            range);
        // The title lines and the freeing above both read the chosen tytn rows, so they run before
        // the titles themselves are deleted. The count of deleted title lines is not kept.
        db_.execute(QStringLiteral("DELETE FROM tytn_n WHERE id_tytn IN (SELECT id_tytn FROM tytn WHERE %1)").arg(where),
                    range);
        n.titles = db_.execute(QStringLiteral("DELETE FROM tytn WHERE ") + where, range);
    }
    tx.commit();
    return n;
}

} // namespace dunning
