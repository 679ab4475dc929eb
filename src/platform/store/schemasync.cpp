#include "schemasync.h"

#include <QSqlQuery>

namespace store {

QString physicalIndexName(const TableLayout &table, const IndexDef &index)
{
    return table.name() + QLatin1String("__") + index.name.toLower();
}

QString sqlColumnType(const FieldDef &field)
{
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

QStringList syncSchema(Database &db, const QStringList &tables)
{
    QStringList changes;
    Transaction tx(db);
    for (const QString &name : tables) {
        auto t = db.layout(name);
        for (const IndexDef &ix : t->def().indexes)
            for (const QString &c : ix.fields)
                if (t->indexOf(c) < 0)
                    throw Error(QStringLiteral("Indeks \"%1\" tabeli \"%2\" wskazuje nieznane pole \"%3\".")
                                    .arg(ix.name, t->name(), c));

        if (!db.hasTable(t->name())) {
            QStringList cols{db.dialect().rowIdColumn(),
                             QStringLiteral("_ver INTEGER NOT NULL DEFAULT 1")};
            for (int i = 0; i < t->fieldCount(); ++i)
                cols << t->sqlColumn(i) + QLatin1Char(' ') + sqlColumnType(t->field(i));
            db.run(QStringLiteral("CREATE TABLE %1 (%2)").arg(t->sqlTable(), cols.join(QLatin1String(", "))));
            changes << QStringLiteral("Utworzono tabelę %1").arg(t->name());
        } else {
            const QStringList have = db.dialect().columns(db, t->name());
            if (!have.contains(QLatin1String("_id")))
                throw Error(QStringLiteral("Tabela \"%1\" nie ma klucza wierszy; nie można jej uaktualnić.").arg(t->name()));
            if (!have.contains(QLatin1String("_ver"))) {
                db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN _ver INTEGER NOT NULL DEFAULT 1").arg(t->sqlTable()));
            }
            for (int i = 0; i < t->fieldCount(); ++i) {
                if (have.contains(t->field(i).name.toLower()))
                    continue;
                db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(t->sqlTable(), t->sqlColumn(i), sqlColumnType(t->field(i))));
                changes << QStringLiteral("Dodano pole %1.%2").arg(t->name(), t->field(i).name);
            }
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
            if (have == db.dialect().physicalIndexColumns(want))
                continue;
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
