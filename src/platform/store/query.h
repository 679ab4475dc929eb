#pragma once

#include "database.h"
#include "fields.h"

#include <QStringList>
#include <vector>

namespace store {

// Local SQL over the tables of the alias, with :named parameters and joins.
// The result is read once and kept: read-only, with a record count and the
// usual first/next movement.
class Query : public FieldReader {
public:
    explicit Query(Database &db) : db_(db) {}

    void setSql(const QString &sql) { sql_ = sql; }
    const QString &sql() const { return sql_; }
    void bind(const QString &name, const QVariant &value) { params_.insert(name, value); }
    void clearBindings() { params_.clear(); }
    // Runs the statement; throws Error. Dates come back as QDate when they are
    // columns of a declared table picked by name.
    void open();
    void close();
    bool isOpen() const { return open_; }

    int recordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    bool first();
    bool next();
    bool eof() const { return eof_; }
    int recNo() const { return rows_.empty() ? 0 : cur_ + 1; }
    const QStringList &columnNames() const { return columns_; }
    QVariant valueAt(int row, int column) const { return rows_[row].value(column); }

    int fieldIndex(const QString &name) const override;
    QVariant valueAt(int index) const override;

protected:
    int findField(const QString &name) const override;

private:
    Database &db_;
    QString sql_;
    QVariantMap params_;
    QStringList columns_;
    std::vector<QVector<QVariant>> rows_;
    int cur_ = -1;
    bool eof_ = true;
    bool open_ = false;
};

} // namespace store
