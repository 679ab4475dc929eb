#include "schema.h"

#include <algorithm>

namespace store {

TableLayout::TableLayout(TableDef def) : def_(std::move(def))
{
    def_.name = Catalog::normalizeName(def_.name);
    for (int i = 0; i < def_.fields.size(); ++i) {
        // Also under the name as declared: names are mostly written so, and
        // then need no lower-casing (rows are read by name thousands of
        // times a second). No two columns differ in case only.
        byName_.insert(def_.fields[i].name.toLower(), i);
        byName_.insert(def_.fields[i].name, i);
        sqlColumns_ << quote(def_.fields[i].name);
    }
    sqlTable_ = quote(def_.name);
}

int TableLayout::indexOf(const QString &fieldName) const
{
    const auto it = byName_.constFind(fieldName);
    if (it != byName_.cend())
        return *it;
    return byName_.value(fieldName.toLower(), -1);
}

const IndexDef *TableLayout::findIndex(const QString &indexName) const
{
    for (const IndexDef &ix : def_.indexes)
        if (ix.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

QString TableLayout::insertSql() const
{
    QStringList marks;
    for (int i = 0; i < fieldCount(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(sqlTable_, sqlColumns_.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
}

QString TableLayout::quote(const QString &identifier)
{
    // Physical names are lower case so that hand-written SQL without quotes
    // finds them on every backend.
    QString id = identifier.toLower();
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

Catalog &Catalog::instance()
{
    static Catalog catalog;
    return catalog;
}

QString Catalog::normalizeName(const QString &tableName)
{
    QString n = tableName.trimmed().toLower();
    if (n.endsWith(QLatin1String(".db")))
        n.chop(3);
    return n;
}

void Catalog::add(TableDef def)
{
    auto layout = std::make_shared<const TableLayout>(std::move(def));
    tables_.insert(layout->name(), layout);
}

std::shared_ptr<const TableLayout> Catalog::find(const QString &tableName) const
{
    return tables_.value(normalizeName(tableName));
}

QStringList Catalog::tableNames() const
{
    QStringList names = tables_.keys();
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace store
