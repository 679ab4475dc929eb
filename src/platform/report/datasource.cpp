/*
 * Keeps report rows in memory. MemoryRow maps column names to positions without regard to case.
 * MemorySource walks a list of rows, copying the current one into its single MemoryRow, which
 * readers reach through row().
 */
#include "datasource.h"

#include "platform/store/database.h"

namespace report {

MemoryRow::MemoryRow(const QStringList &columns)
{
    setColumns(columns);
}

void MemoryRow::setColumns(const QStringList &columns)
{
    columns_ = columns;
    // A new index replaces the old one whole. Keys are lower-cased, and a repeated name keeps its
    // last position: "Id", "ID" map "id" to 1.
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < columns.size(); ++i)
        index->insert(columns[i].toLower(), i);
    index_ = std::move(index);
}

int MemoryRow::findField(const QString &name) const
{
    // Before any columns are set there is no index, and every name is missing.
    return index_ ? index_->value(name.toLower(), -1) : -1;
}

int MemoryRow::fieldIndex(const QString &name) const
{
    const int i = findField(name);
    if (i < 0)
        throw store::Error(QStringLiteral("Brak pola \"%1\".").arg(name));
    return i;
}

MemorySource::MemorySource(const QStringList &columns, QList<QVector<QVariant>> rows)
    : rows_(std::move(rows)), row_(columns)
{
    first();
}

void MemorySource::setColumns(const QStringList &columns)
{
    row_.setColumns(columns);
}

void MemorySource::setRows(QList<QVector<QVariant>> rows)
{
    rows_ = std::move(rows);
    first();
}

void MemorySource::load()
{
    // Past the last row the values are cleared, so valueAt returns an empty QVariant rather than
    // the old row.
    if (cur_ < rows_.size())
        row_.values = rows_[cur_];
    else
        row_.values.clear();
}

bool MemorySource::first()
{
    cur_ = 0;
    load();
    return !eof();
}

bool MemorySource::next()
{
    // cur_ never goes past rows_.size(), so repeated next() calls at the end stay at eof.
    if (cur_ < rows_.size())
        ++cur_;
    load();
    return !eof();
}

} // namespace report
