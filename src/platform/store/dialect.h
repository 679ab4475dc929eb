#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace store {

class Database;
class TableLayout;

// One value of a record written by the bulk appender.
struct BulkValue {
    enum Kind { Null, Integer, Number, Text, Date } kind = Null;
    qint64 integer = 0;
    double number = 0;
    QString text;
    QDate date;
};

// Writes records of one table in bulk. A writer may hold records back and
// write them in batches; flush() writes what it holds (the store calls it
// before any other statement of the connection), discard() forgets it (after
// a rollback).
class HeldRows {
public:
    virtual ~HeldRows() = default;
    virtual void flush() = 0; // throws Error
    virtual void discard() = 0;
};

class BulkWriter : public HeldRows {
public:
    virtual void write(const std::vector<BulkValue> &record) = 0; // throws Error
};

// What a failed statement means to the user.
enum class Failure { Busy, ConnectionLost, Other };

// Inserts records of one table one at a time through a statement kept
// prepared, for a view's post. Values come as Database::toStorage gives them.
class RowInserter {
public:
    virtual ~RowInserter() = default;
    // False when the database refused the record (see failure()).
    virtual bool insert(const std::vector<QVariant> &stored, qint64 &id) = 0;
    virtual Failure failure() const = 0;
    virtual QString errorText() const = 0;
};

// A view's new records inside a write transaction, held back and written
// together: each record gets its row id at once, drawn ahead, and the rows go
// out before any other statement of the connection and at commit. Only for
// records the database cannot refuse (Dialect::takesCheckedRecords).
class BatchInserter : public HeldRows {
public:
    // The record's row id. Throws Error when the rows held back were refused.
    virtual qint64 add(const std::vector<QVariant> &stored) = 0;
};

// Everything that differs between the database engines behind an alias. The
// store builds portable SQL and asks the dialect only for these pieces.
class Dialect {
public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> sqlite();
    static std::unique_ptr<Dialect> postgres();

    virtual bool isServer() const = 0;
    // Session set-up right after the connection opens. Throws Error.
    virtual void configure(Database &db) const = 0;
    // Whether a statement's rows may be streamed while it stays open: a
    // server connection runs one statement at a time, so there results are
    // read whole.
    virtual bool streamsResults() const = 0;

    // Statements that start a write transaction, one at a time.
    virtual QStringList beginTransaction() const = 0;
    // Appended to a SELECT of rows that the transaction is about to change.
    virtual QString lockRows() const = 0;
    // Run before a column is numbered as one more than its highest value;
    // empty when the write transaction already keeps others out.
    virtual QString lockForNumbering(const QString &sqlTable) const = 0;

    // One term of a view's ORDER BY. Empty values come first on both engines
    // (last when `descending`, which walks the order backwards); `sortRows` asks
    // to sort the rows that pass the conditions rather than walk the order's index.
    virtual QString orderTerm(const QString &column, bool sortRows, bool descending = false) const = 0;
    // A column in a condition that should not pick the index to walk: counting
    // under a filter is faster by scanning the table than by walking an
    // index and looking up each row.
    virtual QString scanColumn(const QString &column) const = 0;
    // Whether text compares by code point, so that a prefix has an upper bound.
    virtual bool textByCodePoint(Database &db) const = 0;

    // Catalogue: tables, their columns and the columns of an index (lower case).
    virtual bool hasTable(Database &db, const QString &table) const = 0;
    virtual QStringList columns(Database &db, const QString &table) const = 0;
    virtual QStringList indexColumns(Database &db, const QString &physicalIndex) const = 0;
    // The hidden row-id column as written in CREATE TABLE.
    virtual QString rowIdColumn() const = 0;
    // The key of an index over the given (quoted) columns; the server's index
    // also carries the row id, so that a view's order is read from it whole.
    virtual QStringList indexKey(const QStringList &quotedColumns) const = 0;
    // indexColumns() of an index created with indexKey(declared columns).
    virtual QStringList physicalIndexColumns(const QStringList &declared) const = 0;

    // Inserting one record: the tail of the INSERT and how the new row id is read.
    virtual QString returningId() const = 0;
    virtual qint64 insertedId(QSqlQuery &q) const = 0;
    // Reads the first column of every row as a row id.
    virtual void readIds(Database &db, const QString &sql, const QVariantMap &params,
                         std::vector<qint64> &out) const = 0;
    // Hands every row of a query to `row` as its values the way QSqlQuery gives
    // them (integer, double, text, null). A dialect may read them from its
    // library directly; by default through the driver. Throws Error.
    using RowValues = std::function<void(const QVariant *values)>;
    virtual void readRows(Database &db, const QString &sql, const QVariantMap &params, const RowValues &row) const;
    virtual std::unique_ptr<BulkWriter> bulkWriter(Database &db, const TableLayout &table) const = 0;
    // A faster way to insert single records than a QSqlQuery, or none. Throws Error.
    virtual std::unique_ptr<RowInserter> rowInserter(Database &, const TableLayout &) const { return nullptr; }
    // Whether the physical table refuses nothing that the store does not check
    // itself (no triggers, checks, unique keys or NOT NULL columns of its own),
    // so that its new records may wait in a BatchInserter.
    virtual bool takesCheckedRecords(Database &, const TableLayout &) const { return false; }
    // Whether the engine takes these values of a record (as Database::toStorage
    // gives them) into the table's column types.
    virtual bool fits(const TableLayout &, const std::vector<QVariant> &) const { return true; }
    virtual std::unique_ptr<BatchInserter> batchInserter(Database &, const TableLayout &) const { return nullptr; }

    virtual Failure failure(Database &db, const QSqlError &error) const = 0;
};

} // namespace store
