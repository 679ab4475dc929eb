#pragma once

#include "platform/store/fields.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace report {

// Rows a report walks: the master data set, or the sub-detail rows of one
// master row. Field elements and hooks read the current row.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual bool first() = 0; // true when a row is current
    virtual bool next() = 0;
    virtual bool eof() const = 0;
    virtual const store::FieldReader &row() const = 0;
    // Columns of the row, in the order valueAt() reads them, so that a group
    // footer can keep the last row of its group after the cursor moved on.
    virtual QStringList columns() const = 0;
    // Around one run of the report.
    virtual void beginRun() {}
    virtual void endRun() {}
};

namespace detail {
template<class Cursor>
QStringList columnsOf(const Cursor &c)
{
    if constexpr (requires { c.columnNames(); }) {
        return c.columnNames();
    } else {
        QStringList out;
        for (int i = 0; i < c.fieldCount(); ++i)
            out << c.fieldName(i);
        return out;
    }
}

// A view shown in a grid: the grid hears nothing while the report walks it,
// and the record the user was on is current again afterwards.
template<class Cursor>
struct Bookmark {
    void take(Cursor &c)
    {
        if constexpr (requires { c.disableControls(); c.moveTo(1); }) {
            c.disableControls();
            recNo = c.recNo();
        }
    }
    void restore(Cursor &c)
    {
        if constexpr (requires { c.enableControls(); c.moveTo(1); }) {
            try {
                if (recNo > 0)
                    c.moveTo(recNo);
            } catch (...) {
                // a view a hook left in edit stays where it is
            }
            c.enableControls();
        }
    }
    int recNo = 0;
};
} // namespace detail

// A table view or a query result (anything with first/next/eof that reads
// fields), used as it is: its order, filter, range and master link hold.
template<class Cursor>
class CursorSource : public DataSource {
public:
    explicit CursorSource(Cursor &cursor) : c_(cursor) {}
    bool first() override { return c_.first(); }
    bool next() override { return c_.next(); }
    bool eof() const override { return c_.eof(); }
    const store::FieldReader &row() const override { return c_; }
    QStringList columns() const override { return detail::columnsOf(c_); }
    void beginRun() override { mark_.take(c_); }
    void endRun() override { mark_.restore(c_); }

private:
    Cursor &c_;
    detail::Bookmark<Cursor> mark_;
};

// Only the current row of a view or query, which stays where it is: a form
// printed for the record the user is on.
template<class Cursor>
class CurrentRowSource : public DataSource {
public:
    explicit CurrentRowSource(Cursor &cursor) : c_(cursor) {}
    bool first() override
    {
        done_ = c_.recNo() <= 0;
        return !done_;
    }
    bool next() override
    {
        done_ = true;
        return false;
    }
    bool eof() const override { return done_; }
    const store::FieldReader &row() const override { return c_; }
    QStringList columns() const override { return detail::columnsOf(c_); }

private:
    Cursor &c_;
    bool done_ = true;
};

// A row held in memory: named columns (case-insensitive) and their values.
class MemoryRow : public store::FieldReader {
public:
    MemoryRow() = default;
    explicit MemoryRow(const QStringList &columns);
    void setColumns(const QStringList &columns);
    const QStringList &columns() const { return columns_; }
    QVector<QVariant> values;

    int fieldIndex(const QString &name) const override;
    QVariant valueAt(int index) const override { return values.value(index); }

protected:
    int findField(const QString &name) const override;

private:
    QStringList columns_;
    std::shared_ptr<QHash<QString, int>> index_;
};

// Rows kept in memory: reports over computed lists, and tests.
class MemorySource : public DataSource {
public:
    MemorySource() = default;
    explicit MemorySource(const QStringList &columns, QList<QVector<QVariant>> rows = {});
    void setColumns(const QStringList &columns);
    // Replaces the rows and goes before the first (a sub-detail opener does
    // this for each master row).
    void setRows(QList<QVector<QVariant>> rows);
    void addRow(QVector<QVariant> values) { rows_.append(std::move(values)); }
    int rowCount() const { return int(rows_.size()); }

    bool first() override;
    bool next() override;
    bool eof() const override { return cur_ >= rows_.size(); }
    const store::FieldReader &row() const override { return row_; }
    QStringList columns() const override { return row_.columns(); }

private:
    void load();
    QList<QVector<QVariant>> rows_;
    qsizetype cur_ = 0;
    MemoryRow row_;
};

} // namespace report
