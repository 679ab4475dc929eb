/*
 * Compares the declared table layouts with what the database holds and brings the database up to
 * them. syncSchema runs every table inside one Transaction. For each table it first checks the
 * index fields against the layout. It then either creates the table or adds the missing columns
 * and passes the table to fixAmountColumns and widenTextColumns. Last, it rebuilds any index whose
 * columns differ. schemaGaps only reads the dialect's column list and reports missing tables and
 * fields. Declared names are lowered before they are compared with the column lists read back.
 */
#include "schemasync.h"

#include <QHash>
#include <QPair>
#include <QSqlQuery>

namespace store {

// Prefixing the table name keeps apart two tables' indexes that share a declared name. For
// example, table Kli with index NIP gives Kli__nip.
QString physicalIndexName(const TableLayout &table, const IndexDef &index)
{
    return table.name() + QLatin1String("__") + index.name.toLower();
}

// On a server an amount field gets NUMERIC with its own scale, ahead of the type switch; every
// other case depends on the field type alone. Alpha columns are NOT NULL with a '' default and at
// least one character wide, so a width of 0 becomes VARCHAR(1). A type outside the switch falls
// back to TEXT.
QString sqlColumnType(const FieldDef &field, bool server)
{
    // SQLite has no fixed-point type: there an amount is a double that the
    // store rounds to its scale on every write.
    if (server && field.isAmount())
        return QStringLiteral("NUMERIC(15,%1)").arg(field.scale);
    switch (field.type) {
    case FieldType::Alpha:
        return QStringLiteral("VARCHAR(%1) NOT NULL DEFAULT ''").arg(qMax(field.width, 1));
    case FieldType::LongInt:
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::ShortInt:
    case FieldType::Logical:
        return QStringLiteral("SMALLINT");
    case FieldType::Number:
    case FieldType::Money:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date:
        return QStringLiteral("DATE");
    }
    return QStringLiteral("TEXT");
}

namespace {

// Amount columns of a table made before amounts were kept in whole grosze:
// on a server they become NUMERIC, on SQLite their values are rounded.
QStringList fixAmountColumns(Database &db, const TableLayout &t)
{
    QStringList changes;
    QHash<QString, QPair<QString, int>> types; // column -> (type, scale)
    // Only a server reports declared types. On SQLite the map stays empty and the amount columns
    // are rounded in place instead.
    if (db.isServer()) {
        // A NULL numeric_scale reads as -1, so a non-numeric column never matches a declared
        // scale.
        QSqlQuery q = db.run(QStringLiteral("SELECT column_name, data_type, COALESCE(numeric_scale, -1) "
                                            "FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = :t"),
                             {{QStringLiteral("t"), t.name()}});
        while (q.next())
            types.insert(q.value(0).toString().toLower(), {q.value(1).toString(), q.value(2).toInt()});
    }
    for (int i = 0; i < t.fieldCount(); ++i) {
        const FieldDef &f = t.field(i);
        if (!f.isAmount())
            continue;
        const QString col = t.sqlColumn(i);
        if (db.isServer()) {
            const auto have = types.value(f.name.toLower());
            // A column already NUMERIC with the declared scale is left alone, so running the sync
            // again rewrites nothing.
            if (have.first == QLatin1String("numeric") && have.second == f.scale)
                continue;
            // USING rounds each stored value while it converts the column; for example, 12.3449 in
            // a scale-2 column becomes 12.34.
            db.run(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING ROUND(%2::numeric, %4)")
                       .arg(t.sqlTable(), col, sqlColumnType(f, true))
                       .arg(f.scale));
            changes << QStringLiteral("Pole %1.%2 przechowuje kwoty dokładnie (do %3 miejsc po przecinku)")
                           .arg(t.name(), f.name)
                           .arg(f.scale);
        } else {
            // The WHERE clause touches only rows that rounding changes. numRowsAffected therefore
            // counts real changes, and a second run finds none.
            QSqlQuery q = db.run(QStringLiteral("UPDATE %1 SET %2 = ROUND(%2, %3) WHERE %2 <> ROUND(%2, %3)")
                                     .arg(t.sqlTable(), col)
                                     .arg(f.scale));
            const int rounded = q.numRowsAffected();
            if (rounded > 0)
                changes << QStringLiteral("Zaokrąglono kwoty w polu %1.%2 do %3 miejsc po przecinku (%4)")
                               .arg(t.name(), f.name)
                               .arg(f.scale)
                               .arg(rounded);
        }
    }
    return changes;
}

// Text columns declared wider than a server table holds them: the server
// would refuse the longer text, so the column grows. SQLite keeps any length
// and the store cuts to the declared width.
QStringList widenTextColumns(Database &db, const TableLayout &t)
{
    QStringList changes;
    if (!db.isServer())
        return changes;
    QHash<QString, int> widths;
    QSqlQuery q = db.run(QStringLiteral("SELECT column_name, COALESCE(character_maximum_length, 0) "
                                        "FROM information_schema.columns "
                                        "WHERE table_schema = current_schema() AND table_name = :t"),
                         {{QStringLiteral("t"), t.name()}});
    while (q.next())
        widths.insert(q.value(0).toString().toLower(), q.value(1).toInt());
    for (int i = 0; i < t.fieldCount(); ++i) {
        const FieldDef &f = t.field(i);
        // A column missing on the server gives -1, and one without a length limit gives 0; both
        // are skipped, as is a column already at least as wide. Example: declared width 40 and
        // server width 30 is widened to VARCHAR(40); server width 50 is left, since a column is
        // never narrowed.
        const int have = widths.value(f.name.toLower(), -1);
        if (f.type != FieldType::Alpha || have <= 0 || have >= f.width)
            continue;
        db.run(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3)").arg(t.sqlTable(), t.sqlColumn(i)).arg(f.width));
        changes << QStringLiteral("Poszerzono pole %1.%2 do %3 znaków").arg(t.name(), f.name).arg(f.width);
    }
    return changes;
}

} // namespace

QStringList schemaGaps(Database &db, const QStringList &tables)
{
    QStringList gaps;
    for (const QString &name : tables) {
        auto t = db.layout(name);
        // One look per table: a table that is not there has no columns.
        const QStringList have = db.dialect().columns(db, t->name());
        if (have.isEmpty()) {
            gaps << QStringLiteral("brak tabeli %1").arg(t->name());
            continue;
        }
        // Every declared field missing from the column list gives one line; extra columns in the
        // database are not reported.
        for (int i = 0; i < t->fieldCount(); ++i)
            if (!have.contains(t->field(i).name.toLower()))
                gaps << QStringLiteral("brak pola %1.%2").arg(t->name(), t->field(i).name);
    }
    return gaps;
}

QStringList syncSchema(Database &db, const QStringList &tables)
{
    QStringList changes;
    // Every table's changes run in this one transaction, and commit is reached only when every
    // table went through without a throw.
    Transaction tx(db);
    for (const QString &name : tables) {
        auto t = db.layout(name);
        // Index fields are checked against the layout before anything is written, so a bad index
        // definition stops the sync with an Error naming the index and the field.
        for (const IndexDef &ix : t->def().indexes)
            for (const QString &c : ix.fields)
                if (t->indexOf(c) < 0)
                    throw Error(QStringLiteral("Indeks \"%1\" tabeli \"%2\" wskazuje nieznane pole \"%3\".")
                                    .arg(ix.name, t->name(), c));

        if (!db.hasTable(t->name())) {
            // A new table gets the dialect's row-id column first, then _ver starting at 1, then
            // every declared field in layout order.
            QStringList cols{db.dialect().rowIdColumn(),
                             QStringLiteral("_ver INTEGER NOT NULL DEFAULT 1")};
            for (int i = 0; i < t->fieldCount(); ++i)
                cols << t->sqlColumn(i) + QLatin1Char(' ') + sqlColumnType(t->field(i), db.isServer());
            db.run(QStringLiteral("CREATE TABLE %1 (%2)").arg(t->sqlTable(), cols.join(QLatin1String(", "))));
            changes << QStringLiteral("Utworzono tabelę %1").arg(t->name());
        } else {
            const QStringList have = db.dialect().columns(db, t->name());
            // An existing table without _id cannot be upgraded in place, so it throws rather than
            // gaining columns.
            if (!have.contains(QLatin1String("_id")))
                throw Error(QStringLiteral("Tabela \"%1\" nie ma klucza wierszy; nie można jej uaktualnić.").arg(t->name()));
            // Added with default 1, so rows already in the table get version 1.
            if (!have.contains(QLatin1String("_ver"))) {
                db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN _ver INTEGER NOT NULL DEFAULT 1").arg(t->sqlTable()));
            }
            for (int i = 0; i < t->fieldCount(); ++i) {
                if (have.contains(t->field(i).name.toLower()))
                    continue;
                db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(t->sqlTable(), t->sqlColumn(i), sqlColumnType(t->field(i), db.isServer())));
                changes << QStringLiteral("Dodano pole %1.%2").arg(t->name(), t->field(i).name);
            }
            // Amount and text fixes run only for tables that existed; a table just created already
            // has the right types from sqlColumnType.
            changes << fixAmountColumns(db, *t);
            changes << widenTextColumns(db, *t);
        }

        for (const IndexDef &ix : t->def().indexes) {
            const QString phys = physicalIndexName(*t, ix);
            QStringList want;
            QStringList sqlCols;
            for (const QString &c : ix.fields) {
                want << c.toLower();
                sqlCols << TableLayout::quote(c);
            }
            const QStringList have = db.dialect().indexColumns(db, phys);
            // Compares the index columns read back with what the dialect would store for the
            // declared ones; on SQLite both are the lowered declared list. A match skips the
            // index, so a repeated sync does nothing, and an index that is not there reads as an
            // empty list.
            if (have == db.dialect().physicalIndexColumns(want))
                continue;
            // The old index is dropped only when one exists; the rebuilt index keeps the same
            // physical name.
            if (!have.isEmpty())
                db.run(QStringLiteral("DROP INDEX %1").arg(TableLayout::quote(phys)));
            db.run(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                       .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), TableLayout::quote(phys),
                            t->sqlTable(), db.dialect().indexKey(sqlCols).join(QLatin1String(", "))));
            changes << QStringLiteral("Utworzono indeks %1.%2").arg(t->name(), ix.name);
        }
    }
    tx.commit();
    return changes;
}

} // namespace store
