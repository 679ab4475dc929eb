#include "dialect.h"

#include "database.h"
#include "durability.h"
#include "schema.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace store {

namespace {

sqlite3 *handleOf(Database &db)
{
    const QVariant h = db.sql().driver()->handle();
    // The driver exposes its handle as a QVariant. The type-name test makes sure it holds a
    // sqlite3 pointer before it is unwrapped; anything else gives null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

// Dates are stored as ISO text, as Database::toStorage writes them.
int isoDate(const QDate &d, char (&buf)[16])
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // Years 1 to 9999 are written by hand with a zero-padded four-digit year, so year 7 gives
    // 0007. Any other year, or an invalid date, goes through Qt and is cut to 15 bytes to fit the
    // buffer.
    if (y < 1 || y > 9999) {
        const QByteArray s = d.toString(Qt::ISODate).toLatin1();
        const int n = int(qMin<qsizetype>(s.size(), 15));
        std::memcpy(buf, s.constData(), n);
        return n;
    }
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10),
                           char('0' + y % 10), '-', char('0' + m / 10), char('0' + m % 10), '-',
                           char('0' + day / 10), char('0' + day % 10)};
    std::memcpy(buf, text, 10);
    return 10;
}

sqlite3_stmt *prepareInsert(sqlite3 *handle, const TableLayout &table)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = table.insertSql().toUtf8();
    // Prepared once per writer and reused for every row; a failed prepare throws with the
    // library's message.
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    return stmt;
}

// Binds a value as the store keeps it; text is read from `keep`, which must
// live until the statement has stepped. Empty text stays '' (a null pointer
// would bind NULL).
int bindStored(sqlite3_stmt *stmt, int i, const QVariant &v, QByteArray &keep)
{
    // Both a null and an invalid variant bind SQL NULL.
    if (v.isNull() || !v.isValid())
        return sqlite3_bind_null(stmt, i);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        // Integers and booleans bind as 64-bit integers, so true is stored as 1.
        return sqlite3_bind_int64(stmt, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::QDate:
        // Dates bind as ISO text. keep holds the bytes because SQLITE_STATIC tells the library not
        // to copy them.
        keep = v.toDate().toString(Qt::ISODate).toUtf8();
        break;
    default:
        keep = v.toString().toUtf8();
        break;
    }
    return sqlite3_bind_text(stmt, i, keep.isNull() ? "" : keep.constData(), int(keep.size()), SQLITE_STATIC);
}

// A statement of the library's own with its parameters bound (their texts
// kept in `keep`), finalized when it goes.
struct BoundStatement {
    sqlite3 *handle = nullptr;
    sqlite3_stmt *stmt = nullptr;
    std::vector<QByteArray> keep;

    // keep gets one buffer per parameter, so each bound text has its own storage for the
    // statement's life.
    BoundStatement(sqlite3 *h, const QByteArray &text, const QVariantMap &params) : handle(h), keep(params.size())
    {
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
        int k = 0;
        for (auto it = params.cbegin(); it != params.cend(); ++it, ++k) {
            const QByteArray name = ':' + it.key().toUtf8();
            // A parameter the statement does not name gives index 0 and is skipped.
            if (const int i = sqlite3_bind_parameter_index(stmt, name.constData()))
                bindStored(stmt, i, it.value(), keep[size_t(k)]);
        }
    }
    ~BoundStatement() { sqlite3_finalize(stmt); }
    // Copying is deleted so that the statement is finalized exactly once.
    BoundStatement(const BoundStatement &) = delete;
    BoundStatement &operator=(const BoundStatement &) = delete;

    // After the last step: throws unless the statement ran to its end.
    void finished(int rc) const
    {
        if (rc == SQLITE_DONE)
            return;
        // The connection's error code decides the message. Busy and locked give the store's shared
        // busy text, and anything else gives the library's own message.
        const int code = sqlite3_errcode(handle);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw Error(Database::busyText());
        throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    }
};

// The SQLite library's own statement: Qt's driver costs about twice the
// insert itself per row. Nothing is held back.
class SqliteBulkWriter : public BulkWriter {
public:
    // Throws when the connection is not an SQLite one, unlike rowInserter and batchInserter, which
    // return null.
    SqliteBulkWriter(Database &db, const TableLayout &table) : table_(table.name())
    {
        handle_ = handleOf(db);
        if (!handle_)
            throw Error(QStringLiteral("Połączenie nie jest połączeniem SQLite."));
        stmt_ = prepareInsert(handle_, table);
    }
    ~SqliteBulkWriter() override { sqlite3_finalize(stmt_); }

    void write(const std::vector<BulkValue> &record) override
    {
        // Values are bound by position from 1, in the record's order, which must match the order
        // of the table's insert statement.
        for (int i = 0; i < int(record.size()); ++i) {
            const BulkValue &v = record[i];
            switch (v.kind) {
            case BulkValue::Null:
                sqlite3_bind_null(stmt_, i + 1);
                break;
            case BulkValue::Integer:
                sqlite3_bind_int64(stmt_, i + 1, v.integer);
                break;
            case BulkValue::Number:
                sqlite3_bind_double(stmt_, i + 1, v.number);
                break;
            case BulkValue::Text:
                // A null pointer would bind NULL; empty text stays ''.
                utf8_ = v.text.toUtf8();
                sqlite3_bind_text(stmt_, i + 1, utf8_.isEmpty() ? "" : utf8_.constData(), int(utf8_.size()),
                                  SQLITE_TRANSIENT);
                break;
            case BulkValue::Date: {
                char buf[16];
                const int n = isoDate(v.date, buf);
                // The date text lives in a stack buffer, so it must be copied with
                // SQLITE_TRANSIENT.
                sqlite3_bind_text(stmt_, i + 1, buf, n, SQLITE_TRANSIENT);
                break;
            }
            }
        }
        const int rc = sqlite3_step(stmt_);
        // Reset comes before the check so that the statement is ready for the next record even
        // when this one failed; the next write overwrites the bindings.
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                            .arg(table_, QString::fromUtf8(sqlite3_errmsg(handle_))));
    }
    // Each write has already stepped the insert, so flush and discard have nothing to do.
    void flush() override {}
    void discard() override {}

private:
    QString table_;
    sqlite3 *handle_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    QByteArray utf8_;
};

// A view's insert straight through the library: Qt's driver binds a value at
// a cost close to the insert's own. Errors read as the driver words them.
class SqliteRowInserter : public RowInserter {
public:
    SqliteRowInserter(sqlite3 *handle, const TableLayout &table)
        : handle_(handle), stmt_(prepareInsert(handle, table)), utf8_(table.fieldCount())
    {
    }
    ~SqliteRowInserter() override { sqlite3_finalize(stmt_); }

    bool insert(const std::vector<QVariant> &stored, qint64 &id) override
    {
        for (int i = 0; i < int(stored.size()); ++i) {
            // stored must hold at most one value per field, since utf8_ is sized to the field
            // count.
            const int rc = bindStored(stmt_, i + 1, stored[i], utf8_[i]);
            if (rc != SQLITE_OK) {
                refused(rc);
                // Bindings are cleared so that no value of the refused record carries into the
                // next one.
                sqlite3_clear_bindings(stmt_);
                return false;
            }
        }
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_DONE) {
            refused(rc);
            sqlite3_reset(stmt_);
            return false;
        }
        sqlite3_reset(stmt_);
        // The id is the connection's last inserted rowid, which is the new row's _id because _id
        // is the INTEGER PRIMARY KEY.
        id = sqlite3_last_insert_rowid(handle_);
        return true;
    }
    Failure failure() const override { return failure_; }
    QString errorText() const override { return error_; }

private:
    void refused(int rc)
    {
        // Extended result codes keep the primary code in their low byte, so masking lets every
        // busy or locked variant count as Busy. Both the connection's code and the code passed in
        // are checked.
        const int code = sqlite3_errcode(handle_) & 0xff;
        const int step = rc & 0xff;
        failure_ = (code == SQLITE_BUSY || code == SQLITE_LOCKED || step == SQLITE_BUSY || step == SQLITE_LOCKED)
                       ? Failure::Busy
                       : Failure::Other;
        // Worded as Qt's own driver words it, in the program's language.
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_)) + QLatin1Char(' ')
                 + QCoreApplication::translate("QSQLiteResult", "Unable to fetch row");
    }

    sqlite3 *handle_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    std::vector<QByteArray> utf8_;
    Failure failure_ = Failure::Other;
    QString error_;
};


// A view's records written many to a statement: one statement keeps the
// table's and the indexes' cursors open from row to row, which halves what an
// insert costs. Row ids go on from the highest one, as SQLite itself would
// give them; the write transaction keeps other programs from inserting.
class SqliteBatchInserter : public BatchInserter {
public:
    SqliteBatchInserter(Database &db, sqlite3 *handle, const TableLayout &table)
        : db_(db), handle_(handle), table_(table.name()), sqlTable_(table.sqlTable()), columns_(table.fieldCount())
    {
        // The row id comes first and then every field in layout order; add and flush keep values
        // in that same order.
        QStringList cols{QStringLiteral("_id")};
        for (int i = 0; i < columns_; ++i)
            cols << table.sqlColumn(i);
        head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table.sqlTable(), cols.join(QLatin1String(", ")));
        // Passing -1 only reads the limit on statement parameters. Rows per statement are kept to
        // what fits, with each row taking fields + 1 parameters, and clamped to between 1 and 64.
        // Example: limit 32766 with 9 fields gives 3276, clamped to 64; limit 999 with 99 fields
        // gives 9.
        const int limit = sqlite3_limit(handle_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        batch_ = std::clamp(limit / (columns_ + 1), 1, 64);
    }
    ~SqliteBatchInserter() override
    {
        // Either statement may still be null; finalizing a null pointer does nothing.
        for (sqlite3_stmt *s : {full_, part_})
            sqlite3_finalize(s);
    }

    qint64 add(const std::vector<QVariant> &stored) override
    {
        // The highest id is read again at the start of each batch, and ids within the batch follow
        // on from it. Example: MAX(_id) of 41 gives 42, 43 and so on; an empty table starts at 1.
        if (ids_.empty()) {
            // Whatever was inserted since the last batch counts too.
            QSqlQuery q = db_.run(QStringLiteral("SELECT COALESCE(MAX(_id), 0) FROM %1").arg(sqlTable_));
            next_ = q.next() ? q.value(0).toLongLong() + 1 : 1;
        }
        const qint64 id = next_++;
        ids_.push_back(id);
        // Values are stored flat, columns_ per record, so record r's column c sits at r*columns_ +
        // c; stored must hold exactly one value per field.
        values_.insert(values_.end(), stored.begin(), stored.end());
        // A full batch is written at once; a smaller remainder waits for an explicit flush.
        if (int(ids_.size()) >= batch_)
            flush();
        return id;
    }

    void flush() override
    {
        if (ids_.empty())
            return;
        const int rows = int(ids_.size());
        // full_ serves batches of exactly batch_ rows and is never re-prepared. part_ serves
        // shorter batches and is rebuilt when its row count changes, which partRows_ records.
        // Example: with batch_ 64 and partRows_ 10, a flush of 7 rows finalizes part_ and prepares
        // a 7-row statement.
        sqlite3_stmt *&stmt = rows == batch_ ? full_ : part_;
        if (stmt && rows != batch_ && partRows_ != rows) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        if (!stmt) {
            QStringList one;
            // Each row gets columns_ + 1 placeholders: the id plus each field.
            for (int i = 0; i <= columns_; ++i)
                one << QStringLiteral("?");
            const QString row = QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
            QStringList all;
            for (int r = 0; r < rows; ++r)
                all << row;
            const QByteArray sql = (head_ + all.join(QLatin1Char(','))).toUtf8();
            if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
                refused();
            if (rows != batch_)
                partRows_ = rows;
        }
        // keep_ has one buffer per held value, so every text bound with SQLITE_STATIC stays alive
        // until the step.
        keep_.resize(values_.size());
        int p = 1;
        for (int r = 0; r < rows; ++r) {
            sqlite3_bind_int64(stmt, p++, ids_[r]);
            for (int c = 0; c < columns_; ++c, ++p)
                bindStored(stmt, p, values_[std::size_t(r) * columns_ + c], keep_[std::size_t(r) * columns_ + c]);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        // Bindings are cleared so that no pointer into keep_ stays bound once its buffers are
        // reused.
        sqlite3_clear_bindings(stmt);
        // Held rows are dropped before any throw. A failed batch is therefore not written twice,
        // and refused marks the write as failed instead.
        ids_.clear();
        values_.clear();
        if (rc != SQLITE_DONE)
            refused();
    }

    void discard() override
    {
        // Held rows are dropped unwritten; next_ is read again from the table when the next record
        // comes.
        ids_.clear();
        values_.clear();
    }

private:
    [[noreturn]] void refused()
    {
        // Masked to the primary result code, as in SqliteRowInserter::refused.
        const int code = sqlite3_errcode(handle_) & 0xff;
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle_));
        const QString message = code == SQLITE_BUSY || code == SQLITE_LOCKED
                                     ? Database::busyText()
                                     : QStringLiteral("Nie zapisano rekordów w tabeli \"%1\": %2").arg(table_, why);
        // The rows held back are gone: the transaction must not commit without them.
        db_.noteWriteFailure(message);
        throw Error(message);
    }

    Database &db_;
    sqlite3 *handle_;
    QString table_, sqlTable_, head_;
    int columns_ = 0, batch_ = 1, partRows_ = 0;
    sqlite3_stmt *full_ = nullptr, *part_ = nullptr;
    qint64 next_ = 1;
    std::vector<qint64> ids_;
    std::vector<QVariant> values_;
    std::vector<QByteArray> keep_;
};

class SqliteDialect : public Dialect {
public:
    bool isServer() const override { return false; }

    void configure(Database &db) const override
    {
        QSqlQuery q(db.sql());
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QLatin1String(kSqliteDurability));
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Large views jump around the table: read pages through memory mapping,
        // not a syscall each. (A larger page cache makes SQLite's sorter slower.)
        q.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
    }

    bool streamsResults() const override { return true; }

    // IMMEDIATE takes the write lock at once, so that a read-then-write inside
    // the transaction cannot deadlock against another program.
    QStringList beginTransaction() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    // Both return empty text, so no locking clause is added to the SQL for SQLite.
    QString lockRows() const override { return {}; }
    QString lockForNumbering(const QString &) const override { return {}; }

    QString orderTerm(const QString &column, bool sortRows, bool descending) const override
    {
        // A unary plus keeps SQLite from walking the order's index and looking up
        // every row for the conditions: on large tables sorting what passes is
        // several times faster. NULL sorts first by itself.
        const QString term = sortRows ? QLatin1Char('+') + column : column;
        // Example: column a with sortRows and descending both true gives +a DESC.
        return descending ? term + QLatin1String(" DESC") : term;
    }

    // The same unary plus as in orderTerm, here applied to every scanned column.
    QString scanColumn(const QString &column) const override { return QLatin1Char('+') + column; }
    bool textByCodePoint(Database &) const override { return true; } // BINARY collation

    bool hasTable(Database &db, const QString &table) const override
    {
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
        q.addBindValue(table);
        // A failed query reads as no table.
        return q.exec() && q.next();
    }

    QStringList columns(Database &db, const QString &table) const override
    {
        QStringList cols;
        QSqlQuery q = db.run(QStringLiteral("PRAGMA table_info(%1)").arg(TableLayout::quote(table)));
        while (q.next())
            cols << q.value(1).toString().toLower();
        return cols;
    }

    QStringList indexColumns(Database &db, const QString &physicalIndex) const override
    {
        QStringList cols;
        QSqlQuery q = db.run(QStringLiteral("PRAGMA index_info(%1)").arg(TableLayout::quote(physicalIndex)));
        while (q.next())
            cols << q.value(2).toString().toLower();
        return cols;
    }

    // INTEGER PRIMARY KEY makes _id the table's rowid, which the last inserted rowid and
    // insertedId then report.
    QString rowIdColumn() const override { return QStringLiteral("_id INTEGER PRIMARY KEY"); }
    // Every SQLite index ends in the row id by itself.
    QStringList indexKey(const QStringList &quotedColumns) const override { return quotedColumns; }
    // Returned unchanged so that it compares directly with what indexColumns reads back.
    QStringList physicalIndexColumns(const QStringList &declared) const override { return declared; }

    // No RETURNING clause is used; insertedId takes the id from lastInsertId after the insert.
    QString returningId() const override { return {}; }
    qint64 insertedId(QSqlQuery &q) const override { return q.lastInsertId().toLongLong(); }

    // The one statement that reads a million rows: straight from the library,
    // without a QVariant per value.
    void readIds(Database &db, const QString &sql, const QVariantMap &params,
                 std::vector<qint64> &out) const override
    {
        sqlite3 *handle = handleOf(db);
        // Without the library's handle, the driver runs the query and the first column of each row
        // is taken.
        if (!handle) {
            QSqlQuery q = db.run(sql, params);
            while (q.next())
                out.push_back(q.value(0).toLongLong());
            return;
        }
        BoundStatement q(handle, sql.toUtf8(), params);
        int rc;
        // Only the first column is read, as a 64-bit integer; a NULL reads as 0.
        while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(q.stmt, 0));
        q.finished(rc);
    }

    // Many rows at once: straight from the library, text from its UTF-8,
    // without the driver's cache of every value.
    void readRows(Database &db, const QString &sql, const QVariantMap &params, const RowValues &row) const override
    {
        sqlite3 *handle = handleOf(db);
        if (!handle) {
            Dialect::readRows(db, sql, params, row);
            return;
        }
        BoundStatement q(handle, rewriteSql(sql).toUtf8(), params);
        sqlite3_stmt *stmt = q.stmt;
        const int columns = sqlite3_column_count(stmt);
        // One vector of values is reused for every row, so row sees each row's values only during
        // its call and must copy what it keeps.
        std::vector<QVariant> values(static_cast<size_t>(columns));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                QVariant &v = values[size_t(c)];
                // Types come per value from the library, so one column may give different QVariant
                // types from row to row; NULL gives an invalid QVariant.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    v = QVariant(qint64(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    v = QVariant(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT: {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    v = QVariant(QString::fromUtf8(t, sqlite3_column_bytes(stmt, c)));
                    break;
                }
                case SQLITE_BLOB: {
                    const char *b = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                    v = QVariant(QByteArray(b, sqlite3_column_bytes(stmt, c)));
                    break;
                }
                default:
                    v = QVariant();
                    break;
                }
            }
            row(values.data());
        }
        // A step that is neither a row nor done ends the loop, and finished turns it into an
        // Error.
        q.finished(rc);
    }

    std::unique_ptr<BulkWriter> bulkWriter(Database &db, const TableLayout &table) const override
    {
        return std::make_unique<SqliteBulkWriter>(db, table);
    }

    std::unique_ptr<RowInserter> rowInserter(Database &db, const TableLayout &table) const override
    {
        sqlite3 *handle = handleOf(db);
        if (!handle)
            return nullptr;
        return std::make_unique<SqliteRowInserter>(handle, table);
    }

    bool takesCheckedRecords(Database &db, const TableLayout &table) const override
    {
        const QString name = table.name();
        // Any trigger, any unique index, or CHECK, UNIQUE or REFERENCES in the table's SQL makes
        // the table refuse checked records. The test is a substring match on the upper-cased SQL
        // text.
        QSqlQuery q = db.run(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = :t"),
                             {{QStringLiteral("t"), name}});
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString sql = q.value(1).toString().toUpper();
            if (type == QLatin1String("trigger"))
                return false;
            if (type == QLatin1String("index") && sql.contains(QLatin1String("UNIQUE")))
                return false;
            if (type == QLatin1String("table")
                && (sql.contains(QLatin1String("CHECK")) || sql.contains(QLatin1String("UNIQUE"))
                    || sql.contains(QLatin1String("REFERENCES"))))
                return false;
        }
        // A NOT NULL column of its own: the store writes NULL only where it may.
        QSqlQuery c = db.run(QStringLiteral("PRAGMA table_info(%1)").arg(table.sqlTable()));
        while (c.next()) {
            if (!c.value(3).toBool())
                continue;
            const QString col = c.value(1).toString().toLower();
            const int i = table.indexOf(col);
            if (col != QLatin1String("_id") && col != QLatin1String("_ver")
                && (i < 0 || table.field(i).type != FieldType::Alpha))
                return false;
        }
        return true;
    }

    std::unique_ptr<BatchInserter> batchInserter(Database &db, const TableLayout &table) const override
    {
        // Returns null without an SQLite handle, as rowInserter does.
        sqlite3 *handle = handleOf(db);
        if (!handle)
            return nullptr;
        return std::make_unique<SqliteBatchInserter>(db, handle, table);
    }

    Failure failure(Database &, const QSqlError &error) const override
    {
        const QString text = error.text();
        // Busy is recognised only by the words locked or busy in the driver's error text, in any
        // letter case.
        if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("busy"), Qt::CaseInsensitive))
            return Failure::Busy;
        return Failure::Other;
    }
};

} // namespace

// Each call gives a new dialect object, owned by the caller through the unique_ptr.
std::unique_ptr<Dialect> Dialect::sqlite() { return std::make_unique<SqliteDialect>(); }

} // namespace store
