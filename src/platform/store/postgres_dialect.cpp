/*
 * Implements the PostgreSQL side of the store's Dialect: session setup, locking and ordering SQL,
 * catalog lookups, and fast writes that skip QSqlQuery and call libpq on the handle the Qt driver
 * exposes. connectionOf extracts that handle, and fail with failureOf turns a failed libpq result
 * into the Database's Error with a Failure kind. PostgresBulkWriter and PostgresBatchInserter
 * buffer records as text and send them in batches, by COPY FROM STDIN or, when the inserter holds
 * only a few rows, by one multi-row INSERT. copyTextRows streams COPY text from a caller and then
 * moves the _id sequence past the loaded rows.
 */
#include "dialect.h"

#include "database.h"
#include "schema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace store {

namespace {

// Write transactions take this lock first, so that they follow one another as
// on the embedded engine: every rule that reads and then writes inside one
// transaction sees what the previous one wrote. Readers never wait for it.
constexpr qint64 kWriteLockKey = 0x4f52'4458; // "ORDX"

// Throws unless the driver handle is set and carries one of the two type names under which the Qt
// driver registers a libpq connection.
PGconn *connectionOf(Database &db)
{
    const QVariant h = db.sql().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        throw Error(QStringLiteral("Połączenie nie jest połączeniem z serwerem PostgreSQL."));
    // The variant holds a PGconn pointer, not the connection itself, so its data is read as a
    // pointer to that pointer.
    return *static_cast<PGconn *const *>(h.data());
}

// A connection already marked bad counts as lost whatever the state code says, so the state is
// checked only for a live connection.
Failure failureOf(PGconn *conn, const QString &sqlState)
{
    if (PQstatus(conn) == CONNECTION_BAD || sqlState.startsWith(QLatin1String("08"))
        || sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02")
        || sqlState == QLatin1String("57P03"))
        return Failure::ConnectionLost;
    // These codes are reported as Busy, so callers can treat them apart from other failures.
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01")
        || sqlState == QLatin1String("40001"))
        return Failure::Busy;
    return Failure::Other;
}

// Throws the Error for a failed libpq call and frees the result.
[[noreturn]] void fail(Database &db, PGconn *conn, PGresult *res)
{
    // Without a result only the connection's last error message is left, and the state is empty,
    // which yields Other unless the connection is bad.
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    const QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (res)
        PQclear(res);
    throw db.failed(failureOf(conn, state), text);
}

// Ends a COPY FROM STDIN (cancelled unless everything was sent) and reads
// its results; the first that failed, for the caller to free, or nullptr.
PGresult *endCopy(PGconn *conn, bool complete)
{
    // A non-null error message makes the server abort the COPY, so a partial send never commits
    // half a batch.
    PQputCopyEnd(conn, complete ? nullptr : "przerwano");
    PGresult *bad = nullptr;
    // Every pending result must be drained before the connection accepts another command; only the
    // first failed one is kept and the rest are freed here.
    while (PGresult *r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !bad)
            bad = r;
        else
            PQclear(r);
    }
    return bad;
}

// Converts a bound value into the text form libpq sends for a parameter.
QByteArray textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::Bool:
        // Booleans go as "1" and "0", the form the numeric Logical columns accept.
        return v.toBool() ? "1" : "0";
    case QMetaType::Double:
        // Shortest text that reads back as the same double: 45.67, not
        // 45.670000000000002, so amounts compare equal to NUMERIC columns.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
    default:
        // Everything else, including integers and strings, goes through QVariant's own text
        // conversion as UTF-8.
        return v.toString().toUtf8();
    }
}

// ":name" parameters as "$1" ..., the same name the same number; quoted text
// and "::" casts stay as they are.
QByteArray positional(const QString &sql, const QVariantMap &params, std::vector<QByteArray> &values,
                      std::vector<bool> &nulls)
{
    QString out;
    QStringList names;
    const int n = int(sql.size());
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // Single pass that copies the statement and replaces each named parameter in place.
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text and quoted identifiers are copied whole; a doubled quote inside them is
        // stepped over by two, so 'it''s :x' stays one literal and :x is not bound.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += (sql[j] == c) ? 2 : 1;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // A "::" cast is copied first, so that "x::int" is not read as a parameter named int.
        if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        // A name is a run of letters, digits and underscores after one colon.
        if (c == QLatin1Char(':') && i + 1 < n && isWord(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isWord(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            // The first use of a name adds its value; later uses reuse its number, so ":a + :b +
            // :a" becomes "$1 + $2 + $1" with two values.
            int at = int(names.indexOf(name));
            if (at < 0) {
                names << name;
                at = int(names.size()) - 1;
                // The map is searched for the bare name first and then for the name with a leading
                // colon, so both binding styles work.
                const QVariant v = params.value(name, params.value(QLatin1Char(':') + name));
                // A missing parameter and a null one both travel as SQL NULL.
                nulls.push_back(!v.isValid() || v.isNull());
                values.push_back(nulls.back() ? QByteArray() : textOf(v));
            }
            // Numbers start at 1 because libpq parameters are one-based.
            out += QLatin1Char('$') + QString::number(at + 1);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out.toUtf8();
}

// Records go to the server by COPY in batches: one round trip per batch
// instead of one per record.
class PostgresBulkWriter : public BulkWriter {
public:
    // The COPY lists only the declared columns, so the server fills _id and any other column from
    // its defaults.
    PostgresBulkWriter(Database &db, const TableLayout &table) : db_(db), table_(table.name())
    {
        QStringList cols;
        for (int i = 0; i < table.fieldCount(); ++i)
            cols << table.sqlColumn(i);
        copy_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.sqlTable(), cols.join(QLatin1String(", "))).toUtf8();
    }

    void write(const std::vector<BulkValue> &record) override
    {
        // Builds one line of COPY text format: fields separated by tabs, ending in a newline.
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                buf_ += '\t';
            const BulkValue &v = record[i];
            switch (v.kind) {
            case BulkValue::Null:
                // \N is COPY's marker for NULL, which differs from an empty string.
                buf_ += "\\N";
                break;
            case BulkValue::Integer:
                buf_ += QByteArray::number(v.integer);
                break;
            case BulkValue::Number:
                buf_ += QString::number(v.number, 'g', QLocale::FloatingPointShortest).toLatin1();
                break;
            case BulkValue::Date:
                buf_ += v.date.toString(Qt::ISODate).toLatin1();
                break;
            // Only the backslash and the three characters COPY treats as separators are escaped;
            // every other byte is passed through unchanged.
            case BulkValue::Text: {
                const QByteArray t = v.text.toUtf8();
                for (char ch : t) {
                    switch (ch) {
                    case '\\': buf_ += "\\\\"; break;
                    case '\t': buf_ += "\\t"; break;
                    case '\n': buf_ += "\\n"; break;
                    case '\r': buf_ += "\\r"; break;
                    default: buf_ += ch;
                    }
                }
                break;
            }
            }
        }
        buf_ += '\n';
        // A batch goes out after 5000 records or once the buffer passes 1 MiB, whichever comes
        // first.
        if (++held_ >= 5000 || buf_.size() > (1 << 20))
            flush();
    }

    void flush() override
    {
        if (held_ == 0)
            return;
        // The buffer and count are reset before sending, so after a failure the writer holds
        // nothing and the next write starts a new batch.
        const QByteArray data = std::move(buf_);
        buf_.clear();
        held_ = 0;
        PGconn *conn = connectionOf(db_);
        // COPY needs two steps: the command moves the connection into COPY_IN state, and the data
        // is sent only after that.
        PGresult *r = PQexec(conn, copy_.constData());
        if (PQresultStatus(r) != PGRES_COPY_IN)
            fail(db_, conn, r);
        PQclear(r);
        // The whole batch is sent in one PQputCopyData call; if that fails, endCopy cancels the
        // COPY instead of finishing it.
        const bool sent = PQputCopyData(conn, data.constData(), int(data.size())) == 1;
        PGresult *bad = endCopy(conn, sent);
        // bad can be null when only the send failed; fail then takes the connection's own message.
        if (bad || !sent) {
            try {
                fail(db_, conn, bad);
            } catch (const Error &e) {
                throw Error(QStringLiteral("Nie zapisano rekordów w tabeli \"%1\": %2").arg(table_, e.message()));
            }
        }
    }

    // Drops buffered records unsent; nothing already flushed is affected.
    void discard() override
    {
        buf_.clear();
        held_ = 0;
    }

private:
    Database &db_;
    QString table_;
    QByteArray copy_;
    QByteArray buf_;
    int held_ = 0;
};


// A view's records sent together instead of one round trip each: a few by
// one INSERT, many by COPY. Row ids are drawn from the table's sequence ahead,
// a run at a time.
class PostgresBatchInserter : public BatchInserter {
public:
    // One column more than the declaration, because each row also carries its explicit _id.
    PostgresBatchInserter(Database &db, const TableLayout &table)
        : db_(db), table_(table.name()), sqlTable_(table.sqlTable()), columns_(table.fieldCount() + 1)
    {
        QStringList cols{QStringLiteral("_id")};
        for (int i = 0; i < table.fieldCount(); ++i)
            cols << table.sqlColumn(i);
        names_ = cols.join(QLatin1String(", "));
        copy_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(sqlTable_, names_).toUtf8();
    }

    qint64 add(const std::vector<QVariant> &stored) override
    {
        // draw_ starts at 2, so successive runs fetch 8, 32, 128, 512, 2048 and then 4096 ids each
        // time.
        if (ids_.empty()) {
            // Runs grow, so that one record costs few numbers and many cost few round trips.
            draw_ = std::min(draw_ * 4, 4096);
            QSqlQuery q = db_.run(QStringLiteral("SELECT nextval(pg_get_serial_sequence(:t, '_id')) "
                                                 "FROM generate_series(1, %1)")
                                      .arg(draw_),
                                  {{QStringLiteral("t"), sqlTable_}});
            while (q.next())
                ids_.push_back(q.value(0).toLongLong());
            // The server returns ids in increasing order; after the reverse, back() is the
            // smallest, so records get ascending ids.
            std::reverse(ids_.begin(), ids_.end());
            if (ids_.empty())
                throw Error(QStringLiteral("Nie można nadać numeru rekordowi tabeli \"%1\".").arg(table_));
        }
        const qint64 id = ids_.back();
        ids_.pop_back();
        // Values are stored flat, row after row, with the id first; nulls_ runs parallel to
        // values_, one entry per value.
        values_.push_back(QByteArray::number(id));
        nulls_.push_back(false);
        for (const QVariant &v : stored) {
            const bool null = v.isNull() || !v.isValid();
            nulls_.push_back(null);
            values_.push_back(null ? QByteArray() : textOf(v));
        }
        // nulls_.size() / columns_ is the count of complete rows held; 2000 of them trigger a
        // send.
        if (int(nulls_.size()) / columns_ >= 2000)
            send();
        return id;
    }

    void flush() override
    {
        // Another statement may write rows with ids of their own: the next
        // record draws anew.
        ids_.clear();
        send();
    }

    void discard() override
    {
        values_.clear();
        nulls_.clear();
        ids_.clear();
    }

private:
    // Sends every held row, then leaves the inserter empty; ids already drawn stay for later adds.
    void send()
    {
        const int rows = int(nulls_.size()) / columns_;
        if (rows == 0)
            return;
        // Moved out first, so a failed send leaves no rows behind to go out twice.
        std::vector<QByteArray> values = std::move(values_);
        std::vector<bool> nulls = std::move(nulls_);
        values_.clear();
        nulls_.clear();
        PGconn *conn = connectionOf(db_);
        // Below 32 rows a single parameterised INSERT is used; for example, 3 rows of 4 columns
        // become ($1..$4), ($5..$8), ($9..$12).
        if (rows < 32) {
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(sqlTable_, names_);
            std::vector<const char *> ptrs(values.size());
            for (int r = 0, p = 0; r < rows; ++r) {
                sql += r ? QStringLiteral(", (") : QStringLiteral("(");
                for (int c = 0; c < columns_; ++c, ++p) {
                    sql += (c ? QStringLiteral(", $") : QStringLiteral("$")) + QString::number(p + 1);
                    // A null pointer is how libpq receives a NULL parameter; the types are left
                    // for the server to infer.
                    ptrs[p] = nulls[p] ? nullptr : values[p].constData();
                }
                sql += QLatin1Char(')');
            }
            PGresult *res = PQexecParams(conn, sql.toUtf8().constData(), int(ptrs.size()), nullptr, ptrs.data(),
                                         nullptr, nullptr, 0);
            if (PQresultStatus(res) == PGRES_COMMAND_OK) {
                PQclear(res);
                return;
            }
            // refused always throws, so a failed INSERT never falls through to the COPY path.
            refused(conn, res);
        }
        QByteArray buf;
        for (std::size_t p = 0; p < values.size(); ++p) {
            // A newline goes before the first value of every row except the first, and a tab
            // before every other value; the last newline is added after the loop.
            buf += (p % columns_ == 0) ? (p ? "\n" : "") : "\t";
            if (nulls[p]) {
                buf += "\\N";
                continue;
            }
            for (char ch : values[p]) {
                switch (ch) {
                case '\\': buf += "\\\\"; break;
                case '\t': buf += "\\t"; break;
                case '\n': buf += "\\n"; break;
                case '\r': buf += "\\r"; break;
                default: buf += ch;
                }
            }
        }
        buf += '\n';
        PGresult *r = PQexec(conn, copy_.constData());
        if (PQresultStatus(r) != PGRES_COPY_IN)
            refused(conn, r);
        PQclear(r);
        const bool sent = PQputCopyData(conn, buf.constData(), int(buf.size())) == 1;
        PGresult *bad = endCopy(conn, sent);
        if (bad || !sent)
            refused(conn, bad);
    }

    // Adds the table's name to the message, so the caller learns which table refused the rows.
    [[noreturn]] void refused(PGconn *conn, PGresult *res)
    {
        try {
            fail(db_, conn, res);
        } catch (const Error &e) {
            throw Error(QStringLiteral("Nie zapisano rekordów w tabeli \"%1\": %2").arg(table_, e.message()));
        }
    }

    Database &db_;
    QString table_, sqlTable_, names_;
    int columns_ = 1;
    QByteArray copy_;
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
    int draw_ = 2;
    // Ids are consumed from the back, and add refills the list when it is empty.
    std::vector<qint64> ids_; // drawn, not yet given; the next one last
};

class PostgresDialect : public Dialect {
public:
    bool isServer() const override { return true; }

    void configure(Database &db) const override
    {
        // Checked on every connection, because text is exchanged as UTF-8 and any other server
        // encoding is refused here.
        QSqlQuery q = db.run(QStringLiteral("SHOW server_encoding"));
        const QString encoding = q.next() ? q.value(0).toString() : QString();
        if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("Baza danych na serwerze ma kodowanie %1; programy wymagają kodowania UTF8 "
                                       "(polskie litery). Utwórz bazę z opcją ENCODING 'UTF8'.")
                            .arg(encoding));
        // Wait for another program's write as long as the embedded engine does.
        db.run(QStringLiteral("SET lock_timeout = '15s'"));
        // Notices below warning level are not sent to the client.
        db.run(QStringLiteral("SET client_min_messages = warning"));
    }

    bool streamsResults() const override { return false; }

    QStringList beginTransaction() const override
    {
        // The advisory lock is taken inside the transaction and is released by the server when the
        // transaction ends, with no explicit unlock.
        return {QStringLiteral("BEGIN"), QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLockKey)};
    }
    QString lockRows() const override { return QStringLiteral(" FOR UPDATE"); }
    QString lockForNumbering(const QString &sqlTable) const override
    {
        // This lock mode conflicts with itself, so two transactions that number rows of one table
        // run one after the other, while plain reads go on.
        return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(sqlTable);
    }

    // The unnamed flag is ignored by this dialect.
    QString orderTerm(const QString &column, bool, bool descending) const override
    {
        // Both directions match the index, which keeps empty values first.
        return column + (descending ? QLatin1String(" DESC NULLS LAST") : QLatin1String(" NULLS FIRST"));
    }

    QString scanColumn(const QString &column) const override { return column; } // the planner weighs it
    // These collations order text by code point rather than by language rules.
    bool textByCodePoint(Database &db) const override
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT datcollate FROM pg_catalog.pg_database "
                                            "WHERE datname = current_database()"));
        const QString c = q.next() ? q.value(0).toString() : QString();
        // An empty result, with no such row, counts as not ordered by code point.
        return c == QLatin1String("C") || c == QLatin1String("POSIX") || c.startsWith(QLatin1String("C."));
    }

    // Only tables of the current schema are found; a table of the same name in another schema is
    // ignored.
    bool hasTable(Database &db, const QString &table) const override
    {
        QSqlQuery q = db.run(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables "
                                            "WHERE schemaname = current_schema() AND tablename = :t"),
                             {{QStringLiteral("t"), table}});
        return q.next();
    }

    // Names are lower-cased before comparison with the quoted physical names, which quote() also
    // lower-cases.
    QStringList columns(Database &db, const QString &table) const override
    {
        QStringList cols;
        QSqlQuery q = db.run(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND table_name = :t "
                                            "ORDER BY ordinal_position"),
                             {{QStringLiteral("t"), table}});
        while (q.next())
            cols << q.value(0).toString().toLower();
        return cols;
    }

    QStringList indexColumns(Database &db, const QString &physicalIndex) const override
    {
        QStringList cols;
        // unnest over indkey WITH ORDINALITY keeps the key order of the index, so the list matches
        // how the index is declared.
        QSqlQuery q = db.run(QStringLiteral(
                                 "SELECT a.attname FROM pg_catalog.pg_index x "
                                 "JOIN pg_catalog.pg_class c ON c.oid = x.indexrelid "
                                 "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                 "JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, pos) ON true "
                                 "JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum "
                                 "WHERE c.relname = :i AND n.nspname = current_schema() ORDER BY k.pos"),
                             {{QStringLiteral("i"), physicalIndex}});
        while (q.next())
            cols << q.value(0).toString().toLower();
        return cols;
    }

    QString rowIdColumn() const override
    {
        // BY DEFAULT lets explicit _id values in, which the batch inserter and copyTextRows rely
        // on.
        return QStringLiteral("_id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    // For example, the quoted columns a and b give the key "a NULLS FIRST", "b NULLS FIRST",
    // "_id"; the trailing _id keeps every key unique.
    QStringList indexKey(const QStringList &quotedColumns) const override
    {
        QStringList key;
        for (const QString &c : quotedColumns)
            key << c + QLatin1String(" NULLS FIRST");
        key << QStringLiteral("_id");
        return key;
    }
    // Matches indexKey: the physical index ends with _id after the declared columns.
    QStringList physicalIndexColumns(const QStringList &declared) const override
    {
        return declared + QStringList{QStringLiteral("_id")};
    }

    QString returningId() const override { return QStringLiteral(" RETURNING _id"); }
    // 0 when the INSERT returned no row.
    qint64 insertedId(QSqlQuery &q) const override { return q.next() ? q.value(0).toLongLong() : 0; }

    // Runs a query directly through libpq and appends the first column of each row, parsed as a
    // decimal integer, to out.
    void readIds(Database &db, const QString &sql, const QVariantMap &params,
                 std::vector<qint64> &out) const override
    {
        std::vector<QByteArray> values;
        std::vector<bool> nulls;
        // The named parameters are rewritten first, because PQexecParams knows only $n
        // placeholders.
        const QByteArray text = positional(sql, params, values, nulls);
        std::vector<const char *> ptrs(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            ptrs[i] = nulls[i] ? nullptr : values[i].constData();
        PGconn *conn = connectionOf(db);
        PGresult *r = PQexecParams(conn, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr,
                                   nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(db, conn, r);
        const int rows = PQntuples(r);
        // Appends rather than replaces, so repeated calls accumulate into one vector.
        out.reserve(out.size() + rows);
        for (int i = 0; i < rows; ++i)
            out.push_back(std::strtoll(PQgetvalue(r, i, 0), nullptr, 10));
        PQclear(r);
    }

    std::unique_ptr<BulkWriter> bulkWriter(Database &db, const TableLayout &table) const override
    {
        return std::make_unique<PostgresBulkWriter>(db, table);
    }

    // True only for an ordinary table with no user triggers, no constraint besides the primary
    // key, no unique index besides the primary key and no rewrite rule, whose NOT NULL columns are
    // all _id, _ver or declared Alpha columns.
    bool takesCheckedRecords(Database &db, const TableLayout &table) const override
    {
        QSqlQuery q = db.run(QStringLiteral(
                                 "SELECT (SELECT COUNT(*) FROM pg_catalog.pg_trigger t WHERE t.tgrelid = c.oid AND NOT t.tgisinternal)"
                                 " + (SELECT COUNT(*) FROM pg_catalog.pg_constraint k WHERE k.conrelid = c.oid AND k.contype <> 'p')"
                                 " + (SELECT COUNT(*) FROM pg_catalog.pg_index x WHERE x.indrelid = c.oid AND x.indisunique"
                                 "    AND NOT x.indisprimary)"
                                 " + (SELECT COUNT(*) FROM pg_catalog.pg_rewrite w WHERE w.ev_class = c.oid),"
                                 " c.relkind FROM pg_catalog.pg_class c WHERE c.oid = to_regclass(:t)"),
                             {{QStringLiteral("t"), table.sqlTable()}});
        // No row means the table does not exist, and any other relkind than 'r' is a view or
        // another kind of relation; both answer false.
        if (!q.next() || q.value(0).toLongLong() != 0 || q.value(1).toString() != QLatin1String("r"))
            return false;
        QSqlQuery c = db.run(QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a "
                                            "WHERE a.attrelid = to_regclass(:t) AND a.attnum > 0 "
                                            "AND NOT a.attisdropped AND a.attnotnull"),
                             {{QStringLiteral("t"), table.sqlTable()}});
        while (c.next()) {
            const QString col = c.value(0).toString().toLower();
            const int i = table.indexOf(col);
            // A NOT NULL column missing from the declaration, or of a non-text type, answers
            // false.
            if (col != QLatin1String("_id") && col != QLatin1String("_ver")
                && (i < 0 || table.field(i).type != FieldType::Alpha))
                return false;
        }
        return true;
    }

    // What the server would refuse is left to it, record by record.
    bool fits(const TableLayout &table, const std::vector<QVariant> &stored) const override
    {
        // Only range, finiteness, date form and NUL characters are checked; null values pass.
        for (int i = 0; i < int(stored.size()); ++i) {
            const QVariant &v = stored[i];
            if (v.isNull())
                continue;
            const FieldDef &f = table.field(i);
            switch (f.type) {
            case FieldType::LongInt:
            case FieldType::AutoInc: {
                const qint64 n = v.toLongLong();
                // Outside the 32-bit range such a value could not be stored in these columns, so
                // the record is refused here.
                if (n < INT_MIN || n > INT_MAX)
                    return false;
                break;
            }
            case FieldType::ShortInt:
            case FieldType::Logical: {
                // Logical shares the 16-bit range with ShortInt.
                const qint64 n = v.toLongLong();
                if (n < SHRT_MIN || n > SHRT_MAX)
                    return false;
                break;
            }
            case FieldType::Number:
            case FieldType::Money: {
                const double d = v.toDouble();
                if (!std::isfinite(d))
                    return false;
                // With scale 2 the bound is 10^13 - 1, so an amount of 9999999999999 or more in
                // absolute value does not fit.
                if (f.isAmount() && std::fabs(d) >= std::pow(10.0, 15 - f.scale) - 1)
                    return false;
                break;
            }
            case FieldType::Date: {
                const QString t = v.toString();
                // Exactly ten characters that parse as an ISO date; a value such as 2024-1-5 is
                // rejected.
                if (t.size() != 10 || !QDate::fromString(t, Qt::ISODate).isValid())
                    return false;
                break;
            }
            case FieldType::Alpha:
                // Text with a NUL character is refused.
                if (v.toString().contains(QChar(0)))
                    return false;
                break;
            }
        }
        return true;
    }

    std::unique_ptr<BatchInserter> batchInserter(Database &db, const TableLayout &table) const override
    {
        return std::make_unique<PostgresBatchInserter>(db, table);
    }

    Failure failure(Database &db, const QSqlError &error) const override
    {
        // No driver, or a handle that is not a libpq connection, is reported as a lost connection
        // rather than a throw, unlike connectionOf.
        const QVariant h = db.sql().driver() ? db.sql().driver()->handle() : QVariant();
        PGconn *conn = h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0) ? *static_cast<PGconn *const *>(h.data())
                                                                            : nullptr;
        if (!conn)
            return Failure::ConnectionLost;
        // The driver's native error code is used as the SQLSTATE for failureOf.
        return failureOf(conn, error.nativeErrorCode());
    }
};

} // namespace

std::unique_ptr<Dialect> Dialect::postgres() { return std::make_unique<PostgresDialect>(); }

// Streams ready COPY text, chunk by chunk from next, into the given columns; an empty chunk ends
// the stream.
void copyTextRows(Database &db, const TableLayout &table, const QStringList &columns,
                  const std::function<QByteArray()> &next)
{
    // Only a server connection has a libpq handle for COPY, so the embedded engine is refused
    // before anything runs.
    if (!db.isServer())
        throw Error(QStringLiteral("Wczytywanie wierszy w formacie COPY wymaga serwera PostgreSQL."));
    QStringList quoted;
    for (const QString &c : columns)
        quoted << TableLayout::quote(c);
    const QByteArray copy =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.sqlTable(), quoted.join(QLatin1String(", "))).toUtf8();
    db.ready();
    PGconn *conn = connectionOf(db);
    PGresult *r = PQexec(conn, copy.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN)
        fail(db, conn, r);
    PQclear(r);
    bool sent = true;
    QString stopped;
    try {
        // Stops at the first empty chunk or the first failed send; a chunk may end anywhere, even
        // in the middle of a line.
        for (QByteArray chunk = next(); sent && !chunk.isEmpty(); chunk = next())
            sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
    } catch (const Error &e) {
        stopped = e.message();
    }
    // The COPY completes only when every chunk was sent and next never threw; otherwise the server
    // is asked to abort it.
    PGresult *bad = endCopy(conn, sent && stopped.isEmpty());
    // The Error from next takes priority over the server's result, which is freed unread.
    if (!stopped.isEmpty()) {
        if (bad)
            PQclear(bad);
        throw Error(stopped);
    }
    if (bad || !sent) {
        try {
            fail(db, conn, bad);
        } catch (const Error &e) {
            throw Error(QStringLiteral("Nie zapisano rekordów w tabeli \"%1\": %2").arg(table.name(), e.message()));
        }
    }
    // Row ids came with the rows: the next one drawn goes above them.
    db.run(QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, '_id'), COALESCE(MAX(_id), 0) + 1, false) FROM %1")
               .arg(table.sqlTable()),
           {{QStringLiteral("t"), table.sqlTable()}});
}

} // namespace store
