/*
 * Reads open receivables and contractors from an external database over ODBC. OdbcSource::open
 * asks the LoginPrompt for credentials, then registers and opens one named QODBC connection,
 * wiping each plain copy of the password on the way. Each reading method first tries BlockReader,
 * which runs the query on its own statement over the same ODBC connection handle and fetches 512
 * rows at a time into bound column arrays. Its rows are returned only when every row came through.
 * Otherwise they are dropped, and the same query runs again row by row through QSqlQuery, which
 * throws store::Error on failure.
 */
#include "external.h"

#include "platform/store/database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <memory>

namespace loader {

using store::Error;

namespace {

QString connectionName() { return QString::fromUtf16(kOdbcConnectionName); }

// A null value becomes an empty QString, which is what ReceivableRow::account expects.
QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// A null value and a value that does not convert both give nullopt, and the caller picks the
// default; amount, for example, falls back to 0.0.
std::optional<double> number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Drivers may return a date column as a QDateTime, a QDate or text. Text keeps its first ten
// characters, so an ISO timestamp reads by its date part, and anything that does not parse gives
// an invalid QDate.
QDate date(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QDate:
        return v.toDate();
    default:
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
}

// Column positions by name, found once per query.
class Columns {
public:
    // Copies the record once. A lookup that finds no column throws with the data source named, so
    // a renamed column stops the load before any row is read.
    Columns(const QSqlRecord &record, const QString &dataSource) : record_(record), dataSource_(dataSource) {}
    int operator()(const QString &name) const
    {
        const int i = record_.indexOf(name);
        if (i < 0)
            throw Error(QStringLiteral("Baza danych %1 nie zwróciła kolumny \"%2\".").arg(dataSource_, name));
        return i;
    }

private:
    QSqlRecord record_;
    QString dataSource_;
};

// The number of rows between calls of tick: with 2500 rows it runs after row 1000 and after row
// 2000 only.
constexpr int kTickRows = 1000;

} // namespace

OdbcSource::OdbcSource(LoginPrompt &login, QString dataSource)
    : login_(login), dataSource_(std::move(dataSource))
{
}

// Only a connection that was added is closed and removed. db_ is reset first, so no handle to the
// connection is still held when removeDatabase runs.
OdbcSource::~OdbcSource()
{
    if (!db_.isValid())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName());
}

bool OdbcSource::isOpen() const { return db_.isValid() && db_.isOpen(); }

// Braces the value when it starts or ends with a space or holds any of the special characters. For
// example, ab}c;d holds ';' and becomes {ab}}c;d}, while abc comes back unchanged.
QString OdbcSource::connectionValue(const QString &value)
{
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    bool braced = value.startsWith(u' ') || value.endsWith(u' ');
    for (const QChar c : value)
        braced = braced || special.contains(c);
    if (!braced)
        return value;
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// Returns at once when already open, so receivables and contractors can both call it and the
// password is asked for once.
void OdbcSource::open()
{
    if (isOpen())
        return;
    // A nullopt from the prompt means the log-in was cancelled.
    std::optional<Credentials> c = login_.ask(dataSource_, QString::fromUtf16(kOdbcUser));
    if (!c)
        throw Error(QStringLiteral("Nie połączono z bazą danych %1: logowanie anulowano.").arg(dataSource_));
    // When a connection of this name is already registered in the process, the call throws rather
    // than share it; the password is wiped before every throw.
    if (QSqlDatabase::contains(connectionName())) {
        wipe(c->password);
        throw Error(QStringLiteral("Połączenie \"%1\" jest już otwarte.").arg(connectionName()));
    }
    // addDatabase gives an invalid handle when the QODBC plugin is missing, and the name is then
    // unregistered so a later call starts from nothing.
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName());
    if (!db_.isValid()) {
        wipe(c->password);
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        throw Error(QStringLiteral("Brak sterownika ODBC biblioteki Qt (QODBC)."));
    }
    // QODBC takes the name of a data source as it is and joins the user and
    // password to it as ";UID=...;PWD=..." itself.
    db_.setDatabaseName(dataSource_);
    // User and password are braced as needed, and each plain copy is wiped as soon as its braced
    // copy exists.
    db_.setUserName(connectionValue(c->user));
    QString password = connectionValue(c->password);
    wipe(c->password);
    db_.setPassword(password);
    wipe(password);
    const bool ok = db_.open();
    // The connection keeps its own copy; none stays with us.
    db_.setPassword(QString());
    // The error text is taken before db_ is reset, and the name is then unregistered so open can
    // be tried again.
    if (!ok) {
        const QString why = db_.lastError().text();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        throw Error(QStringLiteral("Nie można połączyć się z bazą danych %1: %2").arg(dataSource_, why));
    }
}

// Built once, on the first call, with its lines joined by newlines. It keeps rows that have a
// debit account and a positive kwotdorozl, sorted by konto_idm.
const QString &OdbcSource::receivablesSql()
{
    static const QString sql = QStringList{
        QStringLiteral("select "),
        QStringLiteral("fk_typ_dekretu.typ_dekretu_idn,"),
        QStringLiteral("v_fk_naleznosc_ext.naleznosc_id, "),
        QStringLiteral("v_fk_naleznosc_ext.dekret_id,"),
        QStringLiteral("v_fk_naleznosc_ext.dok_idm,"),
        QStringLiteral("v_fk_naleznosc_ext.dekret_idm,"),
        QStringLiteral("v_fk_naleznosc_ext.kwotdorozl,"),
        QStringLiteral("v_fk_naleznosc_ext.konto_id,"),
        QStringLiteral("fk_dekret_pozycje.konto_ma_id,"),
        QStringLiteral("fk_dekret_pozycje.konto_wn_id,"),
        QStringLiteral("fk_dekret_pozycje.ident_operacji,"),
        QStringLiteral("fk_dekret_pozycje.data_zaplaty,"),
        QStringLiteral("fk_dekret_pozycje.datdok,"),
        QStringLiteral("fk_dekret_pozycje.opis_pozycji,"),
        QStringLiteral("fk_dekret_pozycje.dekret_pozycje_id,"),
        QStringLiteral("fk_konto.konto_idm"),
        QStringLiteral("from  v_fk_naleznosc_ext left join fk_dekret_pozycje"),
        QStringLiteral("  on v_fk_naleznosc_ext.dekret_pozycje_id = fk_dekret_pozycje.dekret_pozycje_id "),
        QStringLiteral("  left join fk_konto"),
        QStringLiteral("  on fk_konto.konto_id = fk_dekret_pozycje.konto_wn_id"),
        QStringLiteral("  left join fk_typ_dekretu"),
        QStringLiteral("  on fk_typ_dekretu.typ_dekretu_id = v_fk_naleznosc_ext.typ_dekretu_id"),
        QStringLiteral("where fk_dekret_pozycje.konto_wn_id is not null"),
        QStringLiteral("  and v_fk_naleznosc_ext.kwotdorozl > 0"),
        QStringLiteral("order by fk_konto.konto_idm"),
    }.join(QLatin1Char('\n'));
    return sql;
}

const QString &OdbcSource::contractorsSql()
{
    // Every column of kontrahent is selected; the readers then pick ten of them by name.
    static const QString sql = QStringLiteral("SELECT * FROM kontrahent\nWHERE identyfikator_num <> 0");
    return sql;
}

namespace {

// Forward-only with low-precision doubles, so numeric columns come back as double values for
// number() to read.
QSqlQuery execute(QSqlDatabase &db, const QString &sql, const QString &dataSource)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(sql))
        throw Error(QStringLiteral("Błąd zapytania do bazy danych %1: %2").arg(dataSource, q.lastError().text()));
    return q;
}

// q.next() returns false both at the end and on an error, so after the loop an error is told apart
// only by a valid lastError.
void fetchFailed(const QSqlQuery &q, const QString &dataSource)
{
    if (q.lastError().isValid())
        throw Error(QStringLiteral("Błąd odczytu z bazy danych %1: %2").arg(dataSource, q.lastError().text()));
}

} // namespace

namespace {

// The rows of a query fetched a block at a time into bound arrays, straight
// through the ODBC interface of the connection Qt opened: QODBC asks the
// driver for every value on its own, which costs more than the query. Only
// the columns asked for are bound. Any case this does not handle (a column
// type or width it does not know, a driver without block cursors, an error)
// makes it give up, and the caller reads the rows through QODBC as before.
class BlockReader {
public:
    enum class Kind { Text, Number, Date, DateTime };

    // Each step that fails returns with ok_ still false, leaving any allocated stmt_ for the
    // destructor to free.
    BlockReader(const QSqlDatabase &db, const QString &sql) : ok_(false)
    {
        // QODBC hands out its connection handle as a void pointer.
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        // The handle is accepted when its type matches SQLHANDLE either by meta type or by type
        // name.
        if (h.metaType() != QMetaType::fromType<SQLHANDLE>() && qstrcmp(h.typeName(), "SQLHANDLE") != 0)
            return;
        SQLHANDLE dbc = *static_cast<const SQLHANDLE *>(h.constData());
        if (!dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
            return;
        // Binds by column with 512 rows per fetch. The size is read back because a driver may
        // settle on another array size, and then the reader gives up.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(SQLULEN(kBlock)), 0)))
            return;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLGetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr)) || size != kBlock)
            return;
        // On each fetch the driver writes the count of fetched rows into fetched_ and one status
        // per row into status_, so these members must not move; copying is deleted.
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, status_, 0)))
            return;
        static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
        // The query goes as UTF-16 with its length in characters; the string itself is only read.
        auto *text = const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(sql.utf16()));
        if (!SQL_SUCCEEDED(SQLExecDirectW(stmt_, text, SQLINTEGER(sql.size()))))
            return;
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt_, &count)))
            return;
        // Describes every result column for bind(); a name longer than 255 characters is cut to
        // what fits the buffer.
        for (SQLSMALLINT i = 1; i <= count; ++i) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
            SQLULEN width = 0;
            if (!SQL_SUCCEEDED(SQLDescribeColW(stmt_, SQLUSMALLINT(i), name, 256, &nameLength, &type, &width,
                                               &decimals, &nullable)))
                return;
            columns_.push_back({QString::fromUtf16(reinterpret_cast<const char16_t *>(name), qMin<int>(nameLength, 255)),
                                type, width});
        }
        ok_ = true;
    }
    ~BlockReader()
    {
        if (stmt_)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    bool ok() const { return ok_; }

    // Binds the named column; its position among the bound ones, -1 when it
    // cannot be read here.
    int bind(const QString &name)
    {
        if (!ok_)
            return -1;
        // Names match without regard to case. A name that is not found turns the whole reader off,
        // since the slow path must then read every row.
        int at = -1;
        for (int i = 0; i < int(columns_.size()); ++i)
            if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        if (at < 0)
            return fail();
        const Column &c = columns_[at];
        Bound b;
        b.column = SQLUSMALLINT(at + 1);
        SQLSMALLINT target = 0;
        switch (c.type) {
        case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
        case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
            b.kind = Kind::Text;
            // Room for more than the declared width: a longer value only
            // sends the rows the slow way.
            b.chars = int(qBound<SQLULEN>(255, c.width, 4000)) + 1;
            b.width = b.chars * SQLLEN(sizeof(SQLWCHAR));
            target = SQL_C_WCHAR;
            break;
        // Every numeric type, integers included, is fetched converted to double.
        case SQL_DOUBLE: case SQL_FLOAT: case SQL_REAL: case SQL_DECIMAL: case SQL_NUMERIC:
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT:
            b.kind = Kind::Number;
            b.width = sizeof(double);
            target = SQL_C_DOUBLE;
            break;
        case SQL_TYPE_DATE: case SQL_DATE:
            b.kind = Kind::Date;
            b.width = sizeof(SQL_DATE_STRUCT);
            target = SQL_C_TYPE_DATE;
            break;
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
            b.kind = Kind::DateTime;
            b.width = sizeof(SQL_TIMESTAMP_STRUCT);
            target = SQL_C_TYPE_TIMESTAMP;
            break;
        default:
            return fail();
        }
        // One buffer of width bytes and one length indicator for each of the 512 rows. SQLBindCol
        // keeps pointers to both, and moving the Bound into bound_ moves only the unique_ptrs, so
        // those addresses stay valid.
        b.data.reset(new char[std::size_t(b.width) * kBlock]);
        b.lengths.reset(new SQLLEN[kBlock]);
        if (!SQL_SUCCEEDED(SQLBindCol(stmt_, b.column, target, b.data.get(), b.width, b.lengths.get())))
            return fail();
        bound_.push_back(std::move(b));
        return int(bound_.size()) - 1;
    }

    // The next row; false at the end and when the block cannot be read here.
    bool next()
    {
        if (!ok_)
            return false;
        if (++row_ < qint64(fetched_))
            return rowFits();
        const SQLRETURN r = SQLFetchScroll(stmt_, SQL_FETCH_NEXT, 0);
        if (r == SQL_NO_DATA) {
            done_ = true;
            return false;
        }
        if (!SQL_SUCCEEDED(r)) {
            fail();
            return false;
        }
        row_ = 0;
        // A successful fetch that returns no rows also counts as the end.
        if (fetched_ == 0) {
            done_ = true;
            return false;
        }
        return rowFits();
    }
    // Every row was read: the end came and nothing failed.
    bool finished() const { return ok_ && done_; }

    // These accessors read the current row only, so they rely on next() having returned true and
    // on b coming from bind().
    bool isNull(int b) const { return bound_[b].lengths[row_] == SQL_NULL_DATA; }
    Kind kind(int b) const { return bound_[b].kind; }
    QString text(int b) const
    {
        const Bound &x = bound_[b];
        if (isNull(b))
            return QString();
        // The length indicator counts bytes, so dividing by the size of SQLWCHAR gives the
        // character count.
        const auto *chars = reinterpret_cast<const char16_t *>(x.data.get() + row_ * x.width);
        return QString::fromUtf16(chars, qsizetype(x.lengths[row_] / SQLLEN(sizeof(SQLWCHAR))));
    }
    double number(int b) const
    {
        double d = 0;
        // memcpy copies out of the char buffer without an unaligned read.
        std::memcpy(&d, bound_[b].data.get() + row_ * bound_[b].width, sizeof d);
        return d;
    }
    QDate date(int b) const
    {
        const char *at = bound_[b].data.get() + row_ * bound_[b].width;
        // A timestamp column keeps only its date part.
        if (bound_[b].kind == Kind::Date) {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, at, sizeof d);
            return QDate(d.year, d.month, d.day);
        }
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, at, sizeof t);
        return QDate(t.year, t.month, t.day);
    }

private:
    // Rows per fetch, which is also the size of status_ and of each bound array.
    static constexpr SQLULEN kBlock = 512;
    struct Column {
        QString name;
        SQLSMALLINT type;
        SQLULEN width;
    };
    struct Bound {
        SQLUSMALLINT column = 0;
        Kind kind = Kind::Text;
        int chars = 0;
        SQLLEN width = 0;
        std::unique_ptr<char[]> data;
        std::unique_ptr<SQLLEN[]> lengths;
    };

    int fail()
    {
        ok_ = false;
        return -1;
    }
    // A row that came whole: no error, no text cut short.
    bool rowFits()
    {
        bool whole = status_[row_] == SQL_ROW_SUCCESS || status_[row_] == SQL_ROW_SUCCESS_WITH_INFO;
        for (const Bound &b : bound_)
            if (b.kind == Kind::Text && b.lengths[row_] != SQL_NULL_DATA)
                whole = whole && b.lengths[row_] >= 0 && b.lengths[row_] < b.width;
        if (!whole)
            fail();
        return whole;
    }

    bool ok_ = false;
    bool done_ = false;
    SQLHANDLE stmt_ = nullptr;
    SQLULEN fetched_ = 0;
    SQLUSMALLINT status_[kBlock] = {};
    // Starts at -1, so the first next() fetches.
    qint64 row_ = -1;
    std::vector<Column> columns_;
    std::vector<Bound> bound_;
};

// The loader's readings of a bound value, as they read QODBC's values.
QString blockText(const BlockReader &r, int b)
{
    if (r.isNull(b))
        return QString();
    return r.kind(b) == BlockReader::Kind::Text ? r.text(b) : QString();
}

// Text is parsed as a number, as number() does for QODBC values, while a date column gives
// nullopt.
std::optional<double> blockNumber(const BlockReader &r, int b)
{
    if (r.isNull(b))
        return std::nullopt;
    switch (r.kind(b)) {
    case BlockReader::Kind::Number:
        return r.number(b);
    case BlockReader::Kind::Text: {
        bool ok = false;
        const double d = r.text(b).toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QDate blockDate(const BlockReader &r, int b)
{
    if (r.isNull(b))
        return {};
    switch (r.kind(b)) {
    case BlockReader::Kind::Date:
    case BlockReader::Kind::DateTime:
        return r.date(b);
    case BlockReader::Kind::Text:
        return QDate::fromString(r.text(b).left(10), Qt::ISODate);
    default:
        return {};
    }
}

} // namespace

std::vector<ReceivableRow> OdbcSource::receivables(const std::function<void()> &tick)
{
    open();
    {
        // The reader lives in its own scope, so its statement is freed before the slow path runs
        // the query again on the same connection.
        BlockReader r(db_, receivablesSql());
        const int kind = r.bind(QStringLiteral("typ_dekretu_idn"));
        const int entryId = r.bind(QStringLiteral("dekret_id"));
        const int document = r.bind(QStringLiteral("dok_idm"));
        const int entry = r.bind(QStringLiteral("dekret_idm"));
        const int amount = r.bind(QStringLiteral("kwotdorozl"));
        const int due = r.bind(QStringLiteral("data_zaplaty"));
        const int documentDate = r.bind(QStringLiteral("datdok"));
        const int account = r.bind(QStringLiteral("konto_idm"));
        // Texts read as texts: a number or date column there reads as QODBC reads it.
        const bool texts = r.ok() && r.kind(kind) == BlockReader::Kind::Text &&
                           r.kind(document) == BlockReader::Kind::Text && r.kind(entry) == BlockReader::Kind::Text &&
                           r.kind(account) == BlockReader::Kind::Text;
        std::vector<ReceivableRow> rows;
        // When any of the four text columns is not bound as text, the loop is skipped and the rows
        // come from the slow path.
        while (texts && r.next()) {
            ReceivableRow row;
            row.kind = blockText(r, kind);
            row.entryId = blockNumber(r, entryId);
            row.document = blockText(r, document);
            row.entry = blockText(r, entry);
            row.amount = blockNumber(r, amount).value_or(0.0);
            row.due = blockDate(r, due);
            row.documentDate = blockDate(r, documentDate);
            row.account = blockText(r, account);
            rows.push_back(std::move(row));
            if (tick && rows.size() % kTickRows == 0)
                tick();
        }
        // Rows are kept only when every row came through. After a part read the vector is dropped
        // and the query runs again in full, so tick counts from the start again.
        if (texts && r.finished())
            return rows;
    }
    return receivablesOneByOne(tick);
}

std::vector<ContractorRow> OdbcSource::contractors(const std::function<void()> &tick)
{
    open();
    {
        BlockReader r(db_, contractorsSql());
        const int id = r.bind(QStringLiteral("kontrahent_id"));
        const int number_ = r.bind(QStringLiteral("identyfikator_num"));
        const int nip = r.bind(QStringLiteral("nip"));
        const int name = r.bind(QStringLiteral("nazwa"));
        const int city = r.bind(QStringLiteral("miasto"));
        const int post = r.bind(QStringLiteral("poczta"));
        const int postCode = r.bind(QStringLiteral("kodpoczt"));
        const int street = r.bind(QStringLiteral("ulica"));
        const int house = r.bind(QStringLiteral("nrdomu"));
        const int flat = r.bind(QStringLiteral("nrmieszk"));
        // The two id columns may be of any kind, since blockNumber also reads text; only the eight
        // text columns must be bound as text.
        bool texts = r.ok();
        for (int b : {nip, name, city, post, postCode, street, house, flat})
            texts = texts && r.kind(b) == BlockReader::Kind::Text;
        std::vector<ContractorRow> rows;
        while (texts && r.next()) {
            ContractorRow row;
            row.id = blockNumber(r, id).value_or(0.0);
            row.number = blockNumber(r, number_).value_or(0.0);
            row.nip = blockText(r, nip);
            row.name = blockText(r, name);
            row.city = blockText(r, city);
            row.post = blockText(r, post);
            row.postCode = blockText(r, postCode);
            row.street = blockText(r, street);
            row.house = blockText(r, house);
            row.flat = blockText(r, flat);
            rows.push_back(std::move(row));
            if (tick && rows.size() % kTickRows == 0)
                tick();
        }
        if (texts && r.finished())
            return rows;
    }
    return contractorsOneByOne(tick);
}

std::vector<ReceivableRow> OdbcSource::receivablesOneByOne(const std::function<void()> &tick)
{
    // A column missing from the result throws before the first row is read.
    QSqlQuery q = execute(db_, receivablesSql(), dataSource_);
    const Columns col(q.record(), dataSource_);
    // Read in the order of the columns: ODBC hands them out front to back.
    const int kind = col(QStringLiteral("typ_dekretu_idn"));
    const int entryId = col(QStringLiteral("dekret_id"));
    const int document = col(QStringLiteral("dok_idm"));
    const int entry = col(QStringLiteral("dekret_idm"));
    const int amount = col(QStringLiteral("kwotdorozl"));
    const int due = col(QStringLiteral("data_zaplaty"));
    const int documentDate = col(QStringLiteral("datdok"));
    const int account = col(QStringLiteral("konto_idm"));
    std::vector<ReceivableRow> rows;
    while (q.next()) {
        ReceivableRow r;
        r.kind = text(q.value(kind));
        r.entryId = number(q.value(entryId));
        r.document = text(q.value(document));
        r.entry = text(q.value(entry));
        r.amount = number(q.value(amount)).value_or(0.0);
        r.due = date(q.value(due));
        r.documentDate = date(q.value(documentDate));
        r.account = text(q.value(account));
        rows.push_back(std::move(r));
        if (tick && rows.size() % kTickRows == 0)
            tick();
    }
    // A fetch error ends the loop just as the end of data does, so this check throws in that case
    // instead of returning part of the rows.
    fetchFailed(q, dataSource_);
    return rows;
}

std::vector<ContractorRow> OdbcSource::contractorsOneByOne(const std::function<void()> &tick)
{
    QSqlQuery q = execute(db_, contractorsSql(), dataSource_);
    const Columns col(q.record(), dataSource_);
    const int id = col(QStringLiteral("kontrahent_id"));
    const int number_ = col(QStringLiteral("identyfikator_num"));
    const int nip = col(QStringLiteral("nip"));
    const int name = col(QStringLiteral("nazwa"));
    const int city = col(QStringLiteral("miasto"));
    const int post = col(QStringLiteral("poczta"));
    const int postCode = col(QStringLiteral("kodpoczt"));
    const int street = col(QStringLiteral("ulica"));
    const int house = col(QStringLiteral("nrdomu"));
    const int flat = col(QStringLiteral("nrmieszk"));
    std::vector<ContractorRow> rows;
    while (q.next()) {
        ContractorRow r;
        r.id = number(q.value(id)).value_or(0.0);
        r.number = number(q.value(number_)).value_or(0.0);
        r.nip = text(q.value(nip));
        r.name = text(q.value(name));
        r.city = text(q.value(city));
        r.post = text(q.value(post));
        r.postCode = text(q.value(postCode));
        r.street = text(q.value(street));
        r.house = text(q.value(house));
        r.flat = text(q.value(flat));
        rows.push_back(std::move(r));
        if (tick && rows.size() % kTickRows == 0)
            tick();
    }
    fetchFailed(q, dataSource_);
    return rows;
}

} // namespace loader
