#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace store {

// Column types of the shared tables. Alpha is text cut to its width; the
// numeric kinds keep NULL for "empty".
enum class FieldType {
    Alpha,    // text of at most `width` characters, '' when empty
    LongInt,  // 32-bit signed
    ShortInt, // 16-bit signed
    AutoInc,  // assigned by the store on insert, never written by programs
    Number,   // a number; an amount when the column has a scale
    Money,    // an amount shown as currency
    Date,     // calendar date, NULL when empty
    Logical,  // 0/1, NULL when empty
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int width = 0; // Alpha only
    // Number and Money: decimals an amount is kept to (whole grosze are 2);
    // -1 for a floating value such as a rate.
    int scale = -1;

    bool isAmount() const { return scale >= 0 && (type == FieldType::Number || type == FieldType::Money); }
};

struct IndexDef {
    QString name;       // the name views use; belongs to its table
    QStringList fields; // declared column names, in key order
    bool unique = false;
};

struct TableDef {
    QString name; // lower case, without ".db"
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// Short helpers so that a table declaration reads like its column list.
inline FieldDef alpha(const QString &name, int width) { return {name, FieldType::Alpha, width}; }
inline FieldDef longInt(const QString &name) { return {name, FieldType::LongInt, 0}; }
inline FieldDef shortInt(const QString &name) { return {name, FieldType::ShortInt, 0}; }
inline FieldDef autoInc(const QString &name) { return {name, FieldType::AutoInc, 0}; }
// A floating value (rates, percentages); amounts are amount() or money().
inline FieldDef number(const QString &name) { return {name, FieldType::Number, 0}; }
// An amount in whole grosze (or `scale` decimals).
inline FieldDef amount(const QString &name, int scale = 2) { return {name, FieldType::Number, 0, scale}; }
inline FieldDef money(const QString &name) { return {name, FieldType::Money, 0, 2}; }
inline FieldDef date(const QString &name) { return {name, FieldType::Date, 0}; }
inline FieldDef logical(const QString &name) { return {name, FieldType::Logical, 0}; }
inline IndexDef index(const QString &name, const QStringList &fields) { return {name, fields, false}; }

// A table as the store works with it: the declaration plus lookups and the
// hidden bookkeeping columns every physical table carries.
class TableLayout {
public:
    explicit TableLayout(TableDef def);

    const TableDef &def() const { return def_; }
    const QString &name() const { return def_.name; }
    int fieldCount() const { return int(def_.fields.size()); }
    const FieldDef &field(int i) const { return def_.fields[i]; }
    // Case-insensitive; -1 when the table has no such column.
    int indexOf(const QString &fieldName) const;
    const IndexDef *findIndex(const QString &indexName) const;

    // Physical names (quoted, ready for SQL).
    const QString &sqlTable() const { return sqlTable_; }
    const QString &sqlColumn(int i) const { return sqlColumns_[i]; }
    static QString quote(const QString &identifier);
    // INSERT of every declared column, one "?" for each in field order.
    QString insertSql() const;

    // Hidden columns: row id (primary key) and row version (lost-update check).
    static constexpr const char *kRowId = "_id";
    static constexpr const char *kRowVersion = "_ver";

private:
    TableDef def_;
    QHash<QString, int> byName_; // lower-cased name -> position
    QString sqlTable_;
    QStringList sqlColumns_;
};

// Every table of the suite, declared once by the module that owns it.
class Catalog {
public:
    static Catalog &instance();

    // Replaces an earlier declaration of the same name.
    void add(TableDef def);
    // Case-insensitive, with or without ".db".
    std::shared_ptr<const TableLayout> find(const QString &tableName) const;
    QStringList tableNames() const;

    static QString normalizeName(const QString &tableName);

private:
    QHash<QString, std::shared_ptr<const TableLayout>> tables_;
};

} // namespace store
