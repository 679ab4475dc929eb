/*
 * Shows one SQL table as an ordered, optionally filtered and master-linked view that holds only a
 * stretch of row ids (keys_) around where it is used, and writes records back. FieldReader and
 * RowRef turn stored values into text, numbers, money, dates and flags. Table builds a WHERE from
 * the master link, the range and the filters, reads keys with keyset conditions (seekIds, readEnd,
 * readAround, extend) and fetches whole rows a page at a time into the rows_ cache. Changes of
 * order, filter, master or outside writes only call invalidate; the next reader calls
 * ensureWindow, which reads the stretch again around the current record or the one that took its
 * place. Places are exact when counted (base_) or, for grids, guessed from the order column's
 * bounds (shown_) and corrected later through placesCorrected, often from a background count,
 * while editing runs append or edit, setValue, then post or cancel.
 */
#include "table.h"

#include <QSqlQuery>

#include "background_count.h"
#include "filterexpr.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace store {

namespace {

// Qt compares a null number equal to 0: an emptied amount or a code set from
// empty to 0 is a change all the same.
bool sameStored(const QVariant &a, const QVariant &b)
{
    // Both sides empty compare equal, so a column left empty by everyone counts as unchanged; a
    // null against any value, zero included, does not.
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

// ---------------------------------------------------------------- readers

bool FieldReader::hasField(const QString &name) const { return findField(name) >= 0; }

// Null or invalid values give an empty string. Doubles use the user's locale with up to 15
// significant digits, so the decimal separator follows it; dates take the locale's short form;
// flags give the fixed words "True" and "False" whatever the locale.
QString FieldReader::text(const QString &name) const
{
    const QVariant v = value(name);
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale().toString(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Doubles are rounded to the nearest whole number (2.5 gives 3); text is trimmed and parsed, and
// text that is not a whole number gives 0 rather than failing; anything else, an empty value
// included, goes through QVariant's own conversion.
qint64 FieldReader::integer(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        return ok ? i : 0;
    }
    return v.toLongLong();
}

// Text is read in the user's locale first and, failing that, in the C format, so text typed with
// the user's decimal separator and text in the C format both read; text neither reads gives 0.
double FieldReader::number(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        double d = QLocale().toDouble(v.toString().trimmed(), &ok);
        if (!ok)
            d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

// When the text does not parse, it falls back to number(), which tries the locale and the C format
// and gives 0 for text neither reads. Non-text values go to Currency::fromVariant.
text::Currency FieldReader::money(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        // Typed or server text: read exactly, the clerk's comma as well.
        if (auto c = text::Currency::parse(v.toString(), 4))
            return *c;
        return text::Currency::fromDouble(number(name));
    }
    return text::Currency::fromVariant(v);
}

// Only a date value or ISO-format text gives a date; text in another format, and any other type,
// numbers included, give an invalid QDate.
QDate FieldReader::date(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), Qt::ISODate);
    return QDate();
}

// Text counts as true only when, trimmed and upper-cased, it is "T", "TRUE" or "1"; "yes", "Y" or
// any other text is false. Other types use QVariant::toBool.
bool FieldReader::logical(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1");
    }
    return v.toBool();
}

// Zero, false and whitespace-only text are not empty; only an invalid or null value or a string of
// length zero is.
bool FieldReader::isEmpty(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Case-insensitive linear search over the calculated fields; it returns the position within calc,
// not the record index, or -1.
static int calcIndex(const QVector<CalcField> &calc, const QString &name)
{
    for (int i = 0; i < calc.size(); ++i)
        if (calc[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Calculated fields sit after the stored ones in a record: with 5 stored fields, the second
// calculated field is index 6. An exact-case match on a calculated name wins, then the layout's
// own lookup, and only then a case-insensitive calculated match; -1 when nothing matches.
int RowRef::findField(const QString &name) const
{
    // A handler sets its calculated columns on every fetch: their names as
    // written first (no stored column shares a calculated column's name).
    for (int c = 0; c < calc_.size(); ++c)
        if (calc_[c].name == name)
            return layout_.fieldCount() + c;
    const int i = layout_.indexOf(name);
    if (i >= 0)
        return i;
    const int c = calcIndex(calc_, name);
    return c < 0 ? -1 : layout_.fieldCount() + c;
}

// Throws an Error naming the table and the field instead of returning -1.
int RowRef::fieldIndex(const QString &name) const
{
    const int i = findField(name);
    if (i < 0)
        throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_.name(), name));
    return i;
}

void RowRef::setValue(const QString &name, const QVariant &value)
{
    // A record can hold fewer values than its stored and calculated fields together, so it grows
    // to reach the index before the write.
    const int i = fieldIndex(name);
    if (record_.values.size() <= i)
        record_.values.resize(i + 1);
    record_.values[i] = value;
}

// ---------------------------------------------------------------- view

namespace {
// Process-wide counters: g_views gives each Table its owner_ number, starting at 1, and g_tickets
// numbers background count requests so that a late answer to an older request can be told apart.
quint64 g_views = 0, g_tickets = 0;
// Rows of a prefix that make walking another order find one soon.
constexpr int kDensePrefix = 2000;
// Posts of a view in its current transaction.
struct PostCount {
    // The transaction serial the count belongs to; a different serial starts the count again at
    // zero.
    quint64 transaction = 0;
    int count = 0;
};
// One entry per Table that has posted inside a transaction; the destructor removes its own.
QHash<const Table *, PostCount> g_posts;
// The first this many inserts of a view in one transaction go straight to the database; batches()
// holds back only the ones after.
constexpr int kPromptPosts = 8;
}

// owner_ is a new number for each view, used to match background counts to the view that asked for
// them.
Table::Table(Database &db, const QString &tableName, QObject *parent)
    : QObject(parent), db_(db), database_(&db), layout_(db.layout(tableName)), owner_(++g_views)
{
    // Writes made elsewhere mark the stretch stale; invalidateFromOutside ignores the view's own
    // writes.
    connect(&db_, &Database::tableWritten, this, &Table::invalidateFromOutside);
    connect(&db_, &Database::closing, this, &Table::close);
    // Statements prepared on a connection that was lost are gone with it.
    connect(&db_, &Database::reconnected, this, [this] {
        // The batch is flushed and dropped, and the prepared insert and the dialect's row inserter
        // are dropped, to be asked for again on the next insert.
        dropBatch();
        insertQuery_.reset();
        inserter_.reset();
        inserterAsked_ = false;
    });
    // Numbers read for the next insert hold only while no one else writes the
    // table; a rollback may have taken back what was written.
    connect(&db_, &Database::tableWritten, this, [this](const QString &table, const QObject *) {
        // An empty table name stands for any table, so the numbers are forgotten then too.
        if (table.isEmpty() || table == layout_->name())
            numberedIn_ = 0;
    });
}

Table::~Table()
{
    // Unhooks this view from its master's details_, so the master no longer calls it.
    if (master_)
        clearMaster();
    g_posts.remove(this);
    // A view may outlive its database (a data module's members go before its
    // children): the database closed it, and nothing of the database is left
    // to tell.
    if (!database_)
        return;
    dropBatch();
    // Pending background counts for this view are dropped by its owner_ number.
    if (BackgroundCount *c = db_.backgroundCountIfAny())
        c->forget(owner_);
}

void Table::requireOpen() const
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest otwarta.").arg(layout_->name()));
}

// The `what` text fills the message naming the step that was refused.
void Table::requireBrowse(const char *what) const
{
    requireOpen();
    if (state_ != State::Browse)
        throw Error(QStringLiteral("Tabela \"%1\" jest w trakcie edycji: zatwierdź lub anuluj zmiany przed %2.")
                        .arg(layout_->name(), QString::fromUtf8(what)));
}

void Table::open()
{
    // Opening an open view does nothing, so its position and stretch stay.
    if (state_ != State::Inactive)
        return;
    if (!db_.isOpen() || !db_.hasTable(layout_->name()))
        throw Error(QStringLiteral("Nie można otworzyć tabeli \"%1\".").arg(layout_->name()));
    // invalidate(false) drops any earlier current record, and first() reads the first keys and
    // makes the first record current.
    setState(State::Browse);
    invalidate(false);
    first();
}

void Table::close()
{
    if (state_ == State::Inactive)
        return;
    setState(State::Inactive);
    // Everything read is dropped, so a later open starts with no stretch, no current record and no
    // cached rows.
    keys_.clear();
    keysValid_ = false;
    rows_.clear();
    insertQuery_.reset();
    // A statement of the library's own must go before the connection closes.
    dropBatch();
    inserter_.reset();
    inserterAsked_ = false;
    numberedIn_ = 0;
    cur_ = -1;
    curId_ = 0;
    curAt_ = -1;
    anchor_.reset();
    eof_ = bof_ = true;
    // With controls disabled the signal waits for enableControls.
    changed();
}

// Compares a cheap summary of the table (row count, sum of _ver, sum of _id) with the one from the
// last call and refreshes only when it differs; returns whether it refreshed. Only a browsing,
// open view is checked.
bool Table::refreshIfChanged()
{
    if (state_ != State::Browse || !isOpen())
        return false;
    // Every writer of the suite moves _ver on an update; a deleted or added
    // row changes the count or the sums.
    QSqlQuery q = db_.run(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(_ver), 0), COALESCE(SUM(_id), 0) FROM %1")
                               .arg(layout_->sqlTable()));
    QString mark;
    if (q.next())
        mark = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
    q.finish();
    if (mark == changeMark_)
        return false;
    // The first call reads again too: the view may have been opened long ago.
    changeMark_ = mark;
    refresh();
    return true;
}

// Unlike refreshIfChanged, it always reads again, and it throws while editing. The stretch is read
// at once, around the current record where it still passes.
void Table::refresh()
{
    requireBrowse("odświeżeniem");
    invalidate(true);
    ensureWindow();
    changed();
    moved();
}

// ---- configuration

void Table::setIndexName(const QString &indexName)
{
    // An empty name leaves no named index, so the order falls back to order_, which is cleared
    // too: the view then walks by _id alone.
    if (!indexName.isEmpty() && !layout_->findIndex(indexName))
        throw Error(QStringLiteral("Tabela \"%1\" nie ma indeksu \"%2\".").arg(layout_->name(), indexName));
    indexName_ = indexName;
    order_.clear();
    reordered();
}

void Table::setOrderFields(const QStringList &fields)
{
    // Every name is checked before anything changes, so an unknown field leaves the old order in
    // place.
    for (const QString &f : fields)
        if (layout_->indexOf(f) < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), f));
    order_ = fields;
    indexName_.clear();
    reordered();
}

// Another order shows the same rows: their count stands unless a range,
// which is on the order's columns, picks them.
void Table::reordered()
{
    // Example: 500 rows counted with no range stay 500 in the new order; with a range the count is
    // read again.
    const int count = rangeFrom_.isEmpty() && rangeTo_.isEmpty() ? count_ : -1;
    // Keeps the current record and leaves the details alone; invalidate sets count_ to -1, so the
    // kept count is put back after it.
    invalidate(true, false);
    count_ = count;
    changed();
}

void Table::setMaster(Table *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (master_)
        clearMaster();
    // The two lists pair up by position; only the detail fields are checked against this layout
    // here.
    if (masterFields.size() != detailFields.size() || masterFields.isEmpty())
        throw Error(QStringLiteral("Błędne powiązanie tabel."));
    for (const QString &f : detailFields)
        if (layout_->indexOf(f) < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), f));
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    // The master keeps the detail in details_ so that its moves reach it through masterMoved.
    master->details_.push_back(this);
    // The old current record need not belong to the new link, so the view starts at its first
    // record when read next.
    invalidate(false);
    goFirst_ = true;
    changed();
}

void Table::clearMaster()
{
    if (master_) {
        auto &d = master_->details_;
        // Erase-remove of every entry pointing at this view.
        d.erase(std::remove(d.begin(), d.end(), QPointer<Table>(this)), d.end());
    }
    master_ = nullptr;
    masterFields_.clear();
    detailFields_.clear();
    // With the link gone the view shows all rows again, around the current record where it still
    // passes.
    invalidate(true);
}

void Table::setFilterExpression(const QString &expression)
{
    // Translated before any member changes, so if translation throws, the previous filter stays;
    // its parameters are given the prefix "flt".
    const FilterSql f = translateFilter(expression, *layout_, QStringLiteral("flt"));
    filterText_ = expression;
    filterSql_ = f.sql;
    filterParams_ = f.params;
    // The new expression takes effect at once only while filtering is on; otherwise it waits for
    // setFiltered(true).
    if (filtered_) {
        invalidate(true);
        changed();
    }
}

// The record filter runs in C++ on each row; the pushdown, when set, gives SQL that buildWhere
// adds, and its exact flag decides in filterInCpp whether the C++ filter still has to run.
void Table::setRecordFilter(RecordFilter filter, Pushdown pushdown)
{
    recordFilter_ = std::move(filter);
    pushdown_ = std::move(pushdown);
    if (filtered_) {
        invalidate(true);
        changed();
    }
}

// Turning the filter on or off keeps the current record where it still passes.
void Table::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    invalidate(true);
    changed();
}

void Table::setRange(const QVariantList &from, const QVariantList &to)
{
    // The bounds apply to the leading columns of the current order, so they may hold at most as
    // many values as it has columns.
    if (from.size() > orderColumns().size() || to.size() > orderColumns().size())
        throw Error(QStringLiteral("Zakres ma więcej pól niż bieżący indeks tabeli \"%1\".").arg(layout_->name()));
    rangeFrom_ = from;
    rangeTo_ = to;
    // A range drops the current record: the view starts at its first record in range when read
    // next.
    invalidate(false);
    goFirst_ = true;
    changed();
}

void Table::cancelRange()
{
    // Without a range there is nothing to cancel: the view stays where it is.
    if (rangeFrom_.isEmpty() && rangeTo_.isEmpty())
        return;
    setRange({}, {});
}

// A name clashes case-insensitively with calculated fields and, by the layout's lookup, with
// stored ones. Cached rows lack the new slot, so they are dropped.
void Table::addCalcField(const QString &name, FieldType type)
{
    if (findField(name) >= 0)
        throw Error(QStringLiteral("Tabela \"%1\" ma już pole \"%2\".").arg(layout_->name(), name));
    calc_.push_back({name, type});
    rows_.clear();
}

void Table::setCalcHandler(CalcHandler h)
{
    calcHandler_ = std::move(h);
    // Cached rows were calculated by the old handler.
    rows_.clear();
}

// ---- building the statement

QStringList Table::orderColumns() const
{
    // A named index wins over order_; setIndexName checked that it exists. Both empty means
    // natural order by _id alone.
    if (!indexName_.isEmpty())
        return layout_->findIndex(indexName_)->fields;
    return order_;
}

// _id comes last in every order, so no two rows tie and a key (order values plus id) marks exactly
// one place, which the seeks in lexCondition rely on. descending turns every term round, _id
// included; sortRows goes to the dialect's orderTerm.
QString Table::orderClause(bool sortRows, bool descending) const
{
    QStringList parts;
    for (const QString &f : orderColumns())
        parts << db_.dialect().orderTerm(layout_->sqlColumn(layout_->indexOf(f)), sortRows, descending);
    parts << (descending ? QStringLiteral("_id DESC") : QStringLiteral("_id"));
    return parts.join(QLatin1String(", "));
}

QString Table::selectList() const
{
    // _id and _ver come first and the stored columns follow in layout order; readRow and rowRel
    // depend on this shape of the result.
    QStringList cols{QStringLiteral("_id"), QStringLiteral("_ver")};
    for (int i = 0; i < layout_->fieldCount(); ++i)
        cols << layout_->sqlColumn(i);
    return cols.join(QLatin1String(", "));
}

QVariant Table::masterValue(int i)
{
    Table *m = master_;
    if (!m->isOpen() || m->isEmpty())
        return QVariant(QMetaType::fromType<int>()); // marker: no master record
    return m->value(masterFields_[i]);
}

// Collects the view's conditions as AND-parts with named parameters: the master link (m0...), the
// range (rf0..., rt0...), then the filter expression and the pushdown while filtering. none is set
// when there is no master record, so no row can belong to the view and callers skip the query.
Table::Where Table::buildWhere()
{
    Where w;
    if (master_) {
        if (!master_->isOpen() || master_->isEmpty()) {
            w.none = true;
            return w;
        }
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int col = layout_->indexOf(detailFields_[i]);
            const QVariant v = Database::toStorage(layout_->field(col), master_->value(masterFields_[i]));
            // SQL's "= NULL" matches nothing, so an empty link value asks for empty detail columns
            // instead.
            if (v.isNull()) {
                w.parts << QStringLiteral("%1 IS NULL").arg(layout_->sqlColumn(col));
            } else {
                const QString p = QStringLiteral("m%1").arg(i);
                w.parts << QStringLiteral("%1 = :%2").arg(layout_->sqlColumn(col), p);
                w.params.insert(p, v);
            }
        }
    }
    const QStringList oc = orderColumns();
    auto rangePart = [&](const QVariantList &vals, const char *op, const char *prefix) {
        if (vals.isEmpty())
            return;
        // Every bound value gets its parameter, converted to the storage form of its column.
        for (int i = 0; i < vals.size(); ++i) {
            const int col = layout_->indexOf(oc[i]);
            const QVariant v = Database::toStorage(layout_->field(col), vals[i]);
            const QString p = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
            w.params.insert(p, v);
        }
        // Row-value comparison over the key prefix: (a, b) >= (:r0, :r1).
        QStringList cols, ps;
        for (int i = 0; i < vals.size(); ++i) {
            cols << layout_->sqlColumn(layout_->indexOf(oc[i]));
            ps << QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(i);
        }
        // One column: empty values sort first, but SQL comparisons skip them, so they are handled
        // by hand. A lower bound "B" keeps col >= 'B', leaving empties out; an upper bound "M"
        // keeps the empties as well. An empty lower bound adds nothing, as every row is at or
        // above empty.
        if (vals.size() == 1) {
            const int col = layout_->indexOf(oc[0]);
            const bool isNull = Database::toStorage(layout_->field(col), vals[0]).isNull();
            if (isNull) {
                // An empty bound: nothing below the empty value, only it above.
                if (QLatin1String(op) == QLatin1String("<="))
                    w.parts << QStringLiteral("%1 IS NULL").arg(cols[0]);
                return;
            }
            if (QLatin1String(op) == QLatin1String("<="))
                w.parts << QStringLiteral("(%1 IS NULL OR %1 <= %2)").arg(cols[0], ps[0]);
            else
                w.parts << QStringLiteral("%1 >= %2").arg(cols[0], ps[0]);
        } else {
            // Two or more columns compare as row values, for example (a, b) <= (:rt0, :rt1).
            w.parts << QStringLiteral("(%1) %2 (%3)")
                           .arg(cols.join(QLatin1String(", ")), QLatin1String(op), ps.join(QLatin1String(", ")));
        }
    };
    rangePart(rangeFrom_, ">=", "rf");
    rangePart(rangeTo_, "<=", "rt");
    // The expression filter and the pushdown apply only while filtering is on; the pushdown is
    // asked anew at each build, so it may depend on state outside the view.
    if (filtered_) {
        if (!filterSql_.isEmpty()) {
            w.parts << filterSql_;
            for (auto it = filterParams_.cbegin(); it != filterParams_.cend(); ++it)
                w.params.insert(it.key(), it.value());
        }
        if (pushdown_) {
            const SqlPredicate p = pushdown_();
            if (!p.sql.isEmpty()) {
                w.parts << QLatin1Char('(') + p.sql + QLatin1Char(')');
                for (auto it = p.params.cbegin(); it != p.params.cend(); ++it)
                    w.params.insert(it.key(), it.value());
            }
        }
    }
    return w;
}

// Reads _id and _ver at offset and offset+1 and the stored columns after them, converted from
// storage. The calculated slots are made but left invalid until calculate() fills them.
Record Table::readRow(QSqlQuery &q, int offset) const
{
    Record r;
    r.id = q.value(offset).toLongLong();
    r.ver = q.value(offset + 1).toLongLong();
    const int n = layout_->fieldCount();
    r.values.resize(n + int(calc_.size()));
    for (int i = 0; i < n; ++i)
        r.values[i] = Database::fromStorage(layout_->field(i), q.value(offset + 2 + i));
    return r;
}

void Table::calculate(Record &r) const
{
    if (calc_.isEmpty())
        return;
    // Calculated slots are cleared first, so a handler that sets nothing leaves them empty rather
    // than holding another row's values.
    r.values.resize(layout_->fieldCount() + int(calc_.size()));
    for (int i = 0; i < calc_.size(); ++i)
        r.values[layout_->fieldCount() + i] = QVariant();
    if (calcHandler_) {
        RowRef ref(*layout_, calc_, r);
        calcHandler_(ref);
    }
}

// ---- the stretch of keys

bool Table::filterInCpp() const
{
    // True only when the filter is on, a C++ filter is set and the pushdown does not cover it
    // exactly. Then the view reads every key at once (readAll) and the stretch never grows, as
    // extend returns false.
    return filtered_ && recordFilter_ && !(pushdown_ && pushdown_().exact);
}

// Joins the parts and an optional extra condition with AND; no parts gives an empty string, so the
// result can be appended straight after the table name.
QString Table::whereSql(const Where &w, const QString &extra) const
{
    QStringList parts = w.parts;
    if (!extra.isEmpty())
        parts << extra;
    return parts.isEmpty() ? QString() : QLatin1String(" WHERE ") + parts.join(QLatin1String(" AND "));
}

QStringList Table::orderSqlColumns(bool scan) const
{
    // With scan set, each column is passed through the dialect's scanColumn.
    QStringList cols;
    for (const QString &f : orderColumns()) {
        const QString c = layout_->sqlColumn(layout_->indexOf(f));
        cols << (scan ? db_.dialect().scanColumn(c) : c);
    }
    return cols;
}

// Reads the order values of row `id` in storage form, as the database returns them. With `w` the
// row must also pass the view's conditions; nullopt when it does not or when the row is gone.
std::optional<Table::Key> Table::keyOf(qint64 id, const Where *w)
{
    const QStringList cols = orderSqlColumns();
    QVariantMap params = w ? w->params : QVariantMap();
    params.insert(QStringLiteral("keyid"), id);
    QString sql = QStringLiteral("SELECT _id");
    for (const QString &c : cols)
        sql += QLatin1String(", ") + c;
    sql += QLatin1String(" FROM ") + layout_->sqlTable() +
           whereSql(w ? *w : Where{}, QStringLiteral("_id = :keyid"));
    QSqlQuery q = db_.run(sql, params);
    if (!q.next())
        return std::nullopt;
    Key k;
    k.id = id;
    for (int i = 0; i < cols.size(); ++i)
        k.values << q.value(i + 1);
    return k;
}

// The rows after (or before) `k` in view order, as OR-terms over the order's
// columns from `fromColumn` on. Empty values sort first, so they never compare
// with "<" or ">".
QString Table::lexCondition(const QStringList &cols, const Key &k, int fromColumn, bool after,
                            QVariantMap &params) const
{
    // One OR-term per column from fromColumn on: equal on the columns before it, strictly past on
    // it. For cols (a, b) and key ("K", 3, id 7), after: a > 'K'; a = 'K' AND b > 3; a = 'K' AND b
    // = 3 AND _id > 7. Before, the strict parts read (a IS NULL OR a < 'K') and so on, ending with
    // _id < 7.
    QStringList terms;
    for (int j = fromColumn; j <= cols.size(); ++j) {
        QStringList t;
        for (int i = fromColumn; i < j; ++i) {
            if (k.values[i].isNull()) {
                t << cols[i] + QLatin1String(" IS NULL");
            } else {
                const QString p = QStringLiteral("sk%1").arg(i);
                t << QStringLiteral("%1 = :%2").arg(cols[i], p);
                params.insert(p, k.values[i]);
            }
        }
        // The last term, with every column equal, breaks the tie by _id.
        if (j == cols.size()) {
            t << (after ? QStringLiteral("_id > :skid") : QStringLiteral("_id < :skid"));
            params.insert(QStringLiteral("skid"), k.id);
        } else if (k.values[j].isNull()) {
            if (!after)
                continue; // nothing sorts before an empty value
            // After an empty value comes every non-empty one.
            t << cols[j] + QLatin1String(" IS NOT NULL");
        } else {
            const QString p = QStringLiteral("sk%1").arg(j);
            t << (after ? QStringLiteral("%1 > :%2").arg(cols[j], p)
                        : QStringLiteral("(%1 IS NULL OR %1 < :%2)").arg(cols[j], p));
            params.insert(p, k.values[j]);
        }
        terms << QLatin1Char('(') + t.join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    return terms.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + terms.join(QLatin1String(" OR ")) + QLatin1Char(')');
}

// Up to `limit` keys after `from` (in view order) or before it (nearest
// first). Each statement bounds the order's first column, so that the
// database starts its walk of the index at `from` instead of the beginning;
// the empty values of that column, which sort first, get a statement of their own.
void Table::seekIds(const Where &w, const Key &from, bool after, int limit, std::vector<qint64> &out)
{
    const QStringList cols = orderSqlColumns();
    struct Part {
        QString sql;
        QVariantMap params;
    };
    std::vector<Part> parts;
    // Natural order: _id is the only thing compared, in a single term.
    if (cols.isEmpty()) {
        Part p;
        p.sql = lexCondition(cols, from, 0, after, p.params);
        parts.push_back(p);
    } else if (from.values[0].isNull()) {
        Part p;
        p.sql = cols[0] + QLatin1String(" IS NULL AND ") + lexCondition(cols, from, 1, after, p.params);
        parts.push_back(p);
        if (after)
            parts.push_back({cols[0] + QLatin1String(" IS NOT NULL"), {}});
    } else {
        // A value: the bound on the first column lets the index walk start there, and the lexical
        // terms pick the rows strictly past the key. Going back, the empty values, which sort
        // before any value, are read last as the farthest rows.
        Part p;
        p.sql = QStringLiteral("%1 %2 :sb0 AND ").arg(cols[0], after ? QLatin1String(">=") : QLatin1String("<=")) +
                lexCondition(cols, from, 0, after, p.params);
        p.params.insert(QStringLiteral("sb0"), from.values[0]);
        parts.push_back(p);
        if (!after)
            parts.push_back({cols[0] + QLatin1String(" IS NULL"), {}});
    }
    // out may already hold ids; only the ones added here count towards limit. Example: limit 50
    // and a first statement returning 30 leaves 20 for the second.
    const std::size_t start = out.size();
    for (const Part &p : parts) {
        const int need = limit - int(out.size() - start);
        if (need <= 0)
            break;
        QVariantMap params = w.params;
        for (auto it = p.params.cbegin(); it != p.params.cend(); ++it)
            params.insert(it.key(), it.value());
        // Going back the order is reversed, so the nearest rows come first and LIMIT keeps those.
        const QString sql = QStringLiteral("SELECT _id FROM %1%2 ORDER BY %3 LIMIT %4")
                                .arg(layout_->sqlTable(), whereSql(w, p.sql), orderClause(false, !after))
                                .arg(need);
        db_.readIds(sql, params, out);
    }
}

// The same split as seekIds going back, as COUNT statements whose sum is the number of view rows
// before k, its 0-based place. They are returned rather than run, so that a background count can
// run them on another connection. With conditions present the columns go through scanColumn.
std::vector<std::pair<QString, QVariantMap>> Table::countBeforeSql(const Key &k)
{
    const Where w = buildWhere();
    const QStringList cols = orderSqlColumns(!w.parts.isEmpty());
    std::vector<std::pair<QString, QVariantMap>> parts;
    if (cols.isEmpty()) {
        QVariantMap p;
        parts.emplace_back(lexCondition(cols, k, 0, false, p), p);
    } else if (k.values[0].isNull()) {
        QVariantMap p;
        parts.emplace_back(cols[0] + QLatin1String(" IS NULL AND ") + lexCondition(cols, k, 1, false, p), p);
    } else {
        // Example: key ("M", id 40) counts the rows with a <= 'M' that sort before it, plus every
        // row with a empty.
        QVariantMap p{{QStringLiteral("sb0"), k.values[0]}};
        parts.emplace_back(cols[0] + QLatin1String(" <= :sb0 AND ") + lexCondition(cols, k, 0, false, p), p);
        parts.emplace_back(cols[0] + QLatin1String(" IS NULL"), QVariantMap());
    }
    std::vector<std::pair<QString, QVariantMap>> out;
    for (const auto &[sql, extra] : parts) {
        QVariantMap params = w.params;
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            params.insert(it.key(), it.value());
        out.emplace_back(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(layout_->sqlTable(), whereSql(w, sql)), params);
    }
    return out;
}

// Runs the statements here and adds them up; a statement that returns no row adds 0.
int Table::countBefore(const Key &k)
{
    int n = 0;
    for (const auto &[sql, params] : countBeforeSql(k)) {
        QSqlQuery q = db_.run(sql, params);
        n += q.next() ? q.value(0).toInt() : 0;
    }
    return n;
}

// Where the current record stands, in case another program deletes it: the
// next record in order then takes its place.
void Table::rememberAnchor()
{
    // Without valid keys or a current id, or when the C++ filter holds all keys, there is nothing
    // to anchor. Only a cached row with values serves, as its order values are needed later to
    // find the next record.
    if (!keysValid_ || curId_ == 0 || filterInCpp())
        return;
    auto it = rows_.constFind(curId_);
    if (it != rows_.cend() && !it->values.isEmpty())
        anchor_ = *it;
}

// Rebuilds a key from a record's values in storage form; a value missing from a short record
// counts as empty.
Table::Key Table::keyFrom(const Record &r) const
{
    Key k;
    k.id = r.id;
    for (const QString &f : orderColumns()) {
        const int col = layout_->indexOf(f);
        k.values << Database::toStorage(layout_->field(col), r.values.value(col));
    }
    return k;
}

// Reads every row the SQL conditions take, with calculated fields, and keeps the ids the C++
// filter accepts: the stretch is then the whole view, so both ends are known, base_ is 0 and
// count_ is exact.
void Table::readAll(const Where &w)
{
    keys_.clear();
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(), layout_->sqlTable()) + whereSql(w);
    sql += QLatin1String(" ORDER BY ") + orderClause(!w.parts.isEmpty());
    QSqlQuery q = db_.run(sql, w.params);
    while (q.next()) {
        Record r = readRow(q, 0);
        calculate(r);
        if (passesFilter(r))
            keys_.push_back(r.id);
    }
    head_ = tail_ = true;
    base_ = 0;
    count_ = int(keys_.size());
}

// Whether the record filter takes a row; a filter that fails takes none.
bool Table::passesFilter(Record &r) const
{
    // The filter may read calculated fields, so callers calculate first.
    RowRef ref(*layout_, calc_, r);
    try {
        return recordFilter_(ref);
    } catch (...) {
        return false;
    }
}

// Streams every row of the view to `row` in view order without touching the stretch or the cache.
// The same Record is filled for each row, so `row` must copy what it keeps. When `fields` is given
// and nothing needs the whole row, only those stored columns are read; the others stay invalid.
void Table::forEachRow(const std::function<void(const Record &row)> &row, const QList<int> &fields)
{
    requireBrowse("odczytem wszystkich wierszy");
    const Where w = buildWhere();
    if (w.none)
        return;
    const bool inCpp = filterInCpp();
    const int stored = layout_->fieldCount();
    // The columns read: all of them where calculated fields or the filter may look at any.
    std::vector<int> read;
    if (fields.isEmpty() || inCpp || !calc_.isEmpty()) {
        for (int i = 0; i < stored; ++i)
            read.push_back(i);
    } else {
        // Indexes outside the stored columns, and repeats, are skipped.
        for (int i : fields)
            if (i >= 0 && i < stored && std::find(read.begin(), read.end(), i) == read.end())
                read.push_back(i);
    }
    QStringList cols{QStringLiteral("_id"), QStringLiteral("_ver")};
    for (int i : read)
        cols << layout_->sqlColumn(i);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1String(", ")), layout_->sqlTable()) + whereSql(w);
    sql += QLatin1String(" ORDER BY ") + orderClause(!w.parts.isEmpty());
    Record r;
    r.values.resize(stored + int(calc_.size()));
    // values[0] and values[1] are _id and _ver, then the read columns in the order of `read`.
    db_.readRows(sql, w.params, [&](const QVariant *values) {
        r.id = values[0].toLongLong();
        r.ver = values[1].toLongLong();
        for (int k = 0; k < int(read.size()); ++k)
            r.values[read[k]] = Database::fromStorage(layout_->field(read[k]), values[2 + k]);
        calculate(r);
        if (!inCpp || passesFilter(r))
            row(r);
    });
}

// After the stretch was read anew: where the current record is in it.
void Table::replaced(int curAt, int curShown)
{
    // Finds the current record in the new keys. If it is there while the base is unknown but its
    // place was known, the base follows: current at place 120 and position 50 gives base 70.
    // curAt_ is kept only while the current record stays outside the stretch.
    cur_ = -1;
    shown_ = -1;
    curShown_ = -1;
    countTicket_ = 0;
    if (curId_ != 0) {
        auto it = std::find(keys_.begin(), keys_.end(), curId_);
        if (it != keys_.end())
            cur_ = int(it - keys_.begin());
    }
    if (cur_ >= 0 && base_ < 0 && curAt >= 0)
        base_ = curAt - cur_;
    curAt_ = cur_ >= 0 ? -1 : curAt;
    if (head_ && tail_)
        count_ = int(keys_.size());
    // What a grid shows stays anchored on the current record.
    if (curShown < 0)
        return;
    // Keeps the grid steady: outside the stretch the current record keeps its shown place; with an
    // unknown base the stretch is shown where the current record was shown; with a known base that
    // differs, the grid is moved by the difference, base 70 plus 50 against 118 shown giving +2.
    if (cur_ < 0)
        curShown_ = curShown;
    else if (base_ < 0)
        shown_ = curShown - cur_;
    else if (base_ + cur_ != curShown)
        queueCorrection(base_ + cur_ - curShown);
}

// The place a grid shows for the current record, or -1: curShown_ outside the stretch, else shown_
// plus cur_ only while the stretch is shown from a guess.
int Table::shownPlaceOfCurrent() const
{
    if (cur_ < 0)
        return curShown_;
    return shown_ >= 0 ? shown_ + cur_ : -1;
}

// The first (or last) n keys of the view.
void Table::readEnd(bool first, int n)
{
    // The current record's places are taken before the keys are cleared, as replaced() needs them.
    const int curAt = currentAt();
    const int curShown = shownPlaceOfCurrent();
    keys_.clear();
    const Where w = buildWhere();
    if (!w.none) {
        const QString sql = QStringLiteral("SELECT _id FROM %1%2 ORDER BY %3 LIMIT %4")
                                .arg(layout_->sqlTable(), whereSql(w), orderClause(false, !first))
                                .arg(n);
        db_.readIds(sql, w.params, keys_);
        // The last keys come from the descending statement nearest the end first and are turned
        // into view order.
        if (!first)
            std::reverse(keys_.begin(), keys_.end());
    }
    // Fewer keys than asked means the whole view was read, so both ends are known.
    const bool all = int(keys_.size()) < n;
    head_ = first || all;
    tail_ = !first || all;
    // At the end the base follows from a known count: 1000 rows and 100 keys read give 900;
    // without a count it stays unknown.
    base_ = head_ ? 0 : (count_ >= 0 ? count_ - int(keys_.size()) : -1);
    replaced(curAt, curShown);
}

// The keys on both sides of a record that the view shows.
void Table::readAround(const Key &key)
{
    const int curAt = currentAt();
    const int curShown = shownPlaceOfCurrent();
    const Where w = buildWhere();
    std::vector<qint64> before, after;
    seekIds(w, key, false, kStep, before);
    seekIds(w, key, true, kStep, after);
    // The keys before come nearest first, so they are reversed to lead the stretch.
    keys_.assign(before.rbegin(), before.rend());
    keys_.push_back(key.id);
    keys_.insert(keys_.end(), after.begin(), after.end());
    // Fewer than kStep keys on a side means that side's end was reached.
    head_ = int(before.size()) < kStep;
    tail_ = int(after.size()) < kStep;
    base_ = -1;
    // The base is known at the head (0), or from the current record's counted place minus the keys
    // read before it.
    if (head_)
        base_ = 0;
    else if (key.id == curId_ && curAt >= 0)
        base_ = curAt - int(before.size());
    replaced(curAt, curShown);
}

// Reads n more keys past the stretch's end (or before its start).
bool Table::extend(bool forward, int n)
{
    // At a known end there is nothing to read, and with the C++ filter every key is already there.
    if ((forward ? tail_ : head_) || filterInCpp())
        return false;
    if (keys_.empty()) {
        readEnd(forward, n);
        return !keys_.empty();
    }
    // The edge row is looked up without the view's conditions, so a row that still exists but no
    // longer passes still gives the key to seek from.
    const std::optional<Key> k = keyOf(forward ? keys_.back() : keys_.front());
    if (!k) {
        // Deleted meanwhile by another program: read the view again.
        reread();
        return false;
    }
    std::vector<qint64> more;
    seekIds(buildWhere(), *k, forward, n, more);
    const int got = int(more.size());
    // Keys after the end are simply appended.
    if (forward) {
        keys_.insert(keys_.end(), more.begin(), more.end());
        tail_ = got < n;
    } else {
        // Keys before come nearest first and are reversed to lead the stretch; every index counted
        // from the front moves by the number read. Example: base 300 and 40 keys read give base
        // 260 and the current record 40 further in. frontShift_ records them for a background
        // count asked about the old front.
        keys_.insert(keys_.begin(), more.rbegin(), more.rend());
        head_ = got < n;
        if (base_ >= 0)
            base_ -= got;
        if (shown_ >= 0)
            shown_ -= got;
        frontShift_ += got;
        // Reaching the head fixes the base at 0, and a grid showing a guess is moved accordingly.
        if (head_) {
            base_ = 0;
            baseCounted();
        }
        if (cur_ >= 0)
            cur_ += got;
    }
    // With both ends known the stretch is the whole view, so its size is the count.
    if (head_ && tail_)
        count_ = int(keys_.size());
    return got > 0;
}

// The stretch anew around the current record, keeping it where it can.
void Table::reread()
{
    // Keeps the current record, remembering its anchor, without telling the details, then reads at
    // once.
    invalidate(true, false);
    ensureWindow();
}

// Reads the stretch for what the view shows now: around the current record
// when it still passes, else around its place, else at the start.
void Table::ensureWindow()
{
    // Does nothing while closed or while the stretch is valid, so callers may call it freely; only
    // invalidate and its kin make it read.
    if (state_ == State::Inactive || keysValid_)
        return;
    keysValid_ = true; // set first: filters may read other views, never this one
    // Every place and count derived from the old stretch goes, as the new one may start anywhere.
    rows_.clear();
    keys_.clear();
    cur_ = -1;
    curAt_ = -1;
    base_ = -1;
    shown_ = -1;
    curShown_ = -1;
    countTicket_ = 0;
    head_ = tail_ = false;
    try {
        const Where w = buildWhere();
        // No master record: an empty view with both ends known.
        if (w.none) {
            head_ = tail_ = true;
            base_ = 0;
            count_ = 0;
        } else if (filterInCpp()) {
            readAll(w);
            // goFirst_ leaves cur_ at -1, which the end of this method turns into the first key;
            // otherwise the current record stays when it passes, else the first key becomes
            // current.
            if (!keys_.empty() && !goFirst_) {
                auto it = curId_ ? std::find(keys_.begin(), keys_.end(), curId_) : keys_.end();
                cur_ = it != keys_.end() ? int(it - keys_.begin()) : 0;
                curId_ = keys_[cur_];
            }
        } else {
            std::optional<Key> k;
            // goFirst_ (set by a new master link, a range or first()) skips the search for the old
            // current record.
            if (!goFirst_ && curId_ != 0)
                k = keyOf(curId_, &w);
            if (k) {
                readAround(*k);
            } else if (!goFirst_ && curId_ != 0 && anchor_ && anchor_->id == curId_) {
                // The current record is gone: the next one in order takes its place.
                const Key gone = keyFrom(*anchor_);
                std::vector<qint64> ids;
                seekIds(w, gone, true, 1, ids);
                if (ids.empty())
                    seekIds(w, gone, false, 1, ids);
                // The neighbour's key is read again under the view's conditions.
                if (!ids.empty())
                    k = keyOf(ids[0], &w);
                if (k) {
                    curId_ = k->id;
                    readAround(*k);
                } else {
                    curId_ = 0;
                    readEnd(true, kFirstKeys);
                }
            } else {
                curId_ = 0;
                readEnd(true, kFirstKeys);
            }
        }
    } catch (...) {
        // A failed read leaves the stretch marked stale, so the next call tries again.
        keysValid_ = false;
        throw;
    }
    // The anchor and goFirst_ served this read only.
    anchor_.reset();
    goFirst_ = false;
    if (keys_.empty()) {
        cur_ = -1;
        curId_ = 0;
        eof_ = bof_ = true;
        return;
    }
    // The current record was not among the keys, or none was asked for: the first key becomes
    // current and bof is set.
    if (cur_ < 0) {
        cur_ = 0;
        bof_ = true;
        eof_ = false;
    }
    curId_ = keys_[cur_];
}

// A current record set from outside the stretch (by locate) is read around; if it no longer passes
// the view's conditions, the view is read again.
void Table::ensureCurrentInWindow()
{
    ensureWindow();
    if (cur_ >= 0 || curId_ == 0)
        return;
    if (!readAroundCurrent())
        reread();
}

// The view index of keys_[0], counted when not known.
int Table::knownBase()
{
    // Counts with countBefore when unknown, which costs a COUNT over the rows before the stretch.
    // With the head in the stretch, or no keys, the base is 0.
    if (base_ >= 0)
        return base_;
    if (head_ || keys_.empty()) {
        base_ = 0;
        return 0;
    }
    const std::optional<Key> k = keyOf(keys_.front());
    // The front row was deleted by another program: read the view again and count for the new
    // stretch.
    if (!k) {
        reread();
        return knownBase();
    }
    base_ = countBefore(*k);
    // With the current record inside the stretch its place now follows from the base, so the
    // separately counted place is dropped.
    if (cur_ >= 0)
        curAt_ = -1;
    baseCounted();
    return base_;
}

// Makes view index `index` part of the stretch. A place near the stretch
// grows it, and so does any place once the stretch is large: a clerk jumping
// about reads each key once at most. A far place from a small stretch starts
// anew from the nearest known place: the start, the end or the current record.
void Table::ensureIndex(int index)
{
    const int n = int(keys_.size());
    if (base_ >= 0 && index >= base_ && index < base_ + n)
        return;
    const int at = currentAt();
    // The distance to the current record counts only when it stands outside the stretch with a
    // known place; otherwise INT_MAX keeps it from being chosen.
    const int fromCurrent = (cur_ < 0 && at >= 0) ? std::abs(index - at) : INT_MAX;
    // Near a record found away from the stretch (a grid showing a located
    // record): read around it, its place being known, rather than count.
    if (fromCurrent <= kNear && readAroundCurrent())
        return ensureIndex(index);
    const int base = knownBase();
    if (index >= base && index < base + n)
        return;
    // How many keys separate index from the stretch: with base 100 and 50 keys, index 160 needs 11
    // more after the end and index 90 needs 10 before it.
    const int fromStretch = index < base ? base - index : index - (base + n) + 1;
    bool grow = fromStretch <= kNear || n >= kNear;
    int fromStart = 0, fromEnd = 0;
    if (!grow) {
        fromStart = index;
        fromEnd = recordCount() - 1 - index;
        // A small stretch far from index still grows when it is no farther than the start, the end
        // and the current record.
        grow = fromStretch <= std::min({fromStart, fromEnd, fromCurrent});
    }
    // Growing reads kStep keys past index as well, so the next few moves need no read. From the
    // start, index + kStep keys reach past it; from the end, with 1000 rows and index 990, fromEnd
    // is 9 and 10 + kStep keys are read.
    if (grow)
        extend(index >= base, fromStretch + kStep);
    else if (fromCurrent <= std::min(fromStart, fromEnd) && readAroundCurrent())
        ensureIndex(index);
    else if (fromStart <= fromEnd)
        readEnd(true, index + kStep);
    else
        readEnd(false, fromEnd + 1 + kStep);
}

// Reads the stretch around the current record; false, leaving the stretch as it was, when the
// record is gone or no longer passes the view's conditions.
bool Table::readAroundCurrent()
{
    const Where w = buildWhere();
    const std::optional<Key> k = keyOf(curId_, &w);
    if (k)
        readAround(*k);
    return bool(k);
}

// The current record's 0-based place in the view: from the base inside the stretch, from the
// separately counted place outside it, else -1.
int Table::currentAt() const
{
    if (cur_ >= 0 && base_ >= 0)
        return base_ + cur_;
    return cur_ >= 0 ? -1 : curAt_;
}

// Only marks the stretch stale and drops the count, cached rows and order bounds; the next
// ensureWindow reads. The anchor is taken before rows_ is cleared, as it copies a cached row.
void Table::invalidate(bool keepPosition, bool notifyDetails)
{
    if (keepPosition)
        rememberAnchor();
    keysValid_ = false;
    count_ = -1;
    rows_.clear();
    boundsRead_ = false;
    if (!keepPosition) {
        curId_ = 0;
        anchor_.reset();
    }
    // A new order keeps the current record, so the details stay as they are;
    // telling them would make them read this view's keys at once.
    if (notifyDetails)
        for (auto &d : details_)
            if (d)
                d->masterMoved();
}

// Skips the view's own writes (post and remove notify with this), a closed view and writes to
// other tables; an empty table name concerns every view.
void Table::invalidateFromOutside(const QString &table, const QObject *writer)
{
    if (writer == this || state_ == State::Inactive)
        return;
    if (!table.isEmpty() && table != layout_->name())
        return;
    invalidate(true);
    changed();
}

// The master's current record changed: this view starts at its first record under the new link,
// and so do its own details, down the chain. Nothing is read until the view is used.
void Table::masterMoved()
{
    keysValid_ = false;
    count_ = -1;
    rows_.clear();
    curId_ = 0;
    anchor_.reset();
    goFirst_ = true;
    for (auto &d : details_)
        if (d)
            d->masterMoved();
    changed();
    moved();
}

// ---- records for display

const Record &Table::rowRel(int rel)
{
    // Returns the record at stretch position rel from the cache, or reads a page of rows around it
    // in one statement: a quarter of kPage before it and the rest after, where the stretch allows.
    // The ids always include keys_[rel], which was not cached, so the IN list is never empty.
    const qint64 id = keys_[rel];
    auto it = rows_.constFind(id);
    if (it != rows_.cend())
        return *it;
    // The cache is dropped whole once it grows past kMaxRows.
    if (rows_.size() > kMaxRows)
        rows_.clear();
    // The rows around it come along, as a grid shows them next.
    const int from = std::max(0, rel - kPage / 4);
    const int to = std::min<int>(int(keys_.size()), from + kPage);
    QStringList ids;
    for (int i = from; i < to; ++i)
        if (!rows_.contains(keys_[i]))
            ids << QString::number(keys_[i]);
    // Row ids are our own integers, so they go into the text directly.
    QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE _id IN (%3)")
                              .arg(selectList(), layout_->sqlTable(), ids.join(QLatin1Char(','))));
    while (q.next()) {
        Record r = readRow(q, 0);
        calculate(r);
        rows_.insert(r.id, std::move(r));
    }
    for (int i = from; i < to; ++i) {
        if (rows_.contains(keys_[i]))
            continue;
        // Deleted by another program since the keys were read.
        Record r;
        r.id = keys_[i];
        // The placeholder keeps the row's place with every stored field empty, so a grid shows a
        // blank row instead of rows shifting.
        r.values.resize(layout_->fieldCount());
        for (int c = 0; c < layout_->fieldCount(); ++c)
            r.values[c] = Database::fromStorage(layout_->field(c), QVariant());
        calculate(r);
        rows_.insert(r.id, std::move(r));
    }
    return *rows_.constFind(id);
}

// The current record inside the stretch, or one found outside it, from the cache or the database;
// empty_ when there is none or it was deleted.
const Record &Table::currentRecord()
{
    if (cur_ >= 0)
        return rowRel(cur_);
    if (curId_ == 0)
        return empty_;
    auto it = rows_.constFind(curId_);
    if (it != rows_.cend())
        return *it;
    Record r;
    try {
        r = fetchById(curId_);
    } catch (const Error &) {
        return empty_;
    }
    return *rows_.insert(curId_, std::move(r));
}

// Exact place: ensureIndex may count or read keys to reach it. A place past the end of a fully
// read view, or one the stretch still does not reach, gives empty_.
const Record &Table::rowAt(int index)
{
    requireOpen();
    ensureWindow();
    if (index < 0 || keys_.empty())
        return empty_;
    if (head_ && tail_ && index >= int(keys_.size()))
        return empty_;
    ensureIndex(index);
    const int rel = index - knownBase();
    if (rel < 0 || rel >= int(keys_.size()))
        return empty_;
    return rowRel(rel);
}

// Reads by id alone, regardless of the view's conditions; throws when the row is gone.
Record Table::fetchById(qint64 id)
{
    QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE _id = :id").arg(selectList(), layout_->sqlTable()),
                          {{QStringLiteral("id"), id}});
    if (!q.next())
        throw Error(QStringLiteral("Rekord został usunięty przez inny program."));
    Record r = readRow(q, 0);
    calculate(r);
    return r;
}

// ---- moving

void Table::moved()
{
    // While controls are disabled the signal waits, once, for enableControls.
    if (frozen_ > 0) {
        pendingMove_ = true;
        return;
    }
    Q_EMIT currentChanged();
}

void Table::changed()
{
    if (frozen_ > 0) {
        pendingChange_ = true;
        return;
    }
    Q_EMIT dataChanged();
}

void Table::setCurrent(int rel)
{
    // A position outside the stretch leaves no current record. Details are reset and
    // currentChanged sent only when the id really changes.
    const qint64 id = (rel >= 0 && rel < int(keys_.size())) ? keys_[rel] : 0;
    const bool same = id == curId_;
    cur_ = id ? rel : -1;
    curId_ = id;
    curAt_ = -1;
    if (!same) {
        for (auto &d : details_)
            if (d)
                d->masterMoved();
        moved();
    }
}

// A record found away from the stretch: it becomes current without the keys
// between; its place is counted only when someone asks.
void Table::setCurrentOutside(qint64 id)
{
    // No keys are read: cur_ -1 with curId_ set marks a current record outside the stretch, whose
    // place recNo counts or ensureCurrentInWindow reads around when needed.
    const bool same = id == curId_;
    cur_ = -1;
    curId_ = id;
    curAt_ = -1;
    if (!same) {
        for (auto &d : details_)
            if (d)
                d->masterMoved();
        moved();
    }
}

bool Table::first()
{
    requireBrowse("przejściem");
    // With a stale stretch there is no point reading around the old current record, which is left
    // anyway.
    if (!keysValid_)
        goFirst_ = true;
    ensureWindow();
    // A stretch that does not reach the head is replaced by the first kFirstKeys keys.
    if (!head_)
        readEnd(true, kFirstKeys);
    const bool any = !keys_.empty();
    setCurrent(any ? 0 : -1);
    bof_ = true;
    eof_ = !any;
    return any;
}

bool Table::last()
{
    requireBrowse("przejściem");
    ensureWindow();
    if (!tail_)
        readEnd(false, kFirstKeys);
    const bool any = !keys_.empty();
    setCurrent(any ? int(keys_.size()) - 1 : -1);
    eof_ = true;
    bof_ = !any;
    return any;
}

bool Table::next()
{
    requireBrowse("przejściem");
    ensureCurrentInWindow();
    // At the end of the stretch kStep more keys are read; at the end of the view nothing comes and
    // eof is set, the current record staying where it was.
    if (cur_ + 1 >= int(keys_.size()))
        extend(true, kStep);
    if (cur_ >= 0 && cur_ + 1 < int(keys_.size())) {
        setCurrent(cur_ + 1);
        eof_ = bof_ = false;
        return true;
    }
    eof_ = true;
    return false;
}

bool Table::prior()
{
    requireBrowse("przejściem");
    ensureCurrentInWindow();
    // Reading backwards shifts cur_ by the keys read, so cur_ > 0 below checks for the record
    // before it.
    if (cur_ == 0)
        extend(false, kStep);
    if (cur_ > 0) {
        setCurrent(cur_ - 1);
        eof_ = bof_ = false;
        return true;
    }
    bof_ = true;
    return false;
}

bool Table::eof() const
{
    if (state_ == State::Inactive)
        return true;
    // A valid, empty stretch means an empty view, whatever the flags say.
    if (keysValid_ && keys_.empty())
        return true;
    return eof_;
}

bool Table::bof() const
{
    if (state_ == State::Inactive)
        return true;
    if (keysValid_ && keys_.empty())
        return true;
    return bof_;
}

// The 1-based place of the current record; 0 while inserting or when there is none. Inside the
// stretch it may count the base; outside, it counts the rows before the record once and keeps that
// in curAt_: 41 rows before give 42.
int Table::recNo()
{
    requireOpen();
    if (state_ == State::Insert)
        return 0;
    ensureWindow();
    if (keys_.empty() || curId_ == 0)
        return 0;
    if (cur_ >= 0)
        return knownBase() + cur_ + 1;
    if (curAt_ < 0) {
        const Where w = buildWhere();
        const std::optional<Key> k = keyOf(curId_, &w);
        // A current record that no longer passes gives 0.
        if (!k)
            return 0;
        curAt_ = countBefore(*k);
    }
    return curAt_ + 1;
}

int Table::recordCount()
{
    requireOpen();
    ensureWindow();
    // A fully read view counts its keys; otherwise a COUNT runs once and is kept in count_ until
    // invalidate.
    if (head_ && tail_)
        return int(keys_.size());
    if (count_ < 0) {
        const Where w = buildWhere();
        QSqlQuery q = db_.run(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(layout_->sqlTable(), whereSql(w)),
                              w.params);
        count_ = q.next() ? q.value(0).toInt() : 0;
    }
    return count_;
}

bool Table::isEmpty()
{
    requireOpen();
    ensureWindow();
    return keys_.empty();
}

// 1-based, like recNo; false for 0, a number past the end or an empty view, the current record
// then staying.
bool Table::moveTo(int recNo)
{
    requireBrowse("przejściem");
    ensureWindow();
    if (recNo < 1 || keys_.empty())
        return false;
    if (!(head_ && tail_) && recNo > recordCount())
        return false;
    ensureIndex(recNo - 1);
    const int rel = recNo - 1 - knownBase();
    if (rel < 0 || rel >= int(keys_.size()))
        return false;
    setCurrent(rel);
    eof_ = bof_ = false;
    return true;
}

// During editing, the id of the edit buffer, which post() sets for a new record.
qint64 Table::currentId()
{
    if (state_ == State::Insert || state_ == State::Edit)
        return editBuf_.id;
    ensureWindow();
    return curId_;
}

// Finds the first record, in view order, whose fields match; the view's own conditions come along,
// so a match is a record the view shows.
bool Table::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    requireBrowse("wyszukiwaniem");
    if (fields.size() != values.size() || fields.isEmpty())
        throw Error(QStringLiteral("Błędne wyszukiwanie."));
    ensureWindow();
    if (keys_.empty())
        return false;
    Where w = buildWhere();
    for (int i = 0; i < fields.size(); ++i) {
        const int col = layout_->indexOf(fields[i]);
        if (col < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), fields[i]));
        const FieldDef &f = layout_->field(col);
        QString c = layout_->sqlColumn(col);
        const QString p = QStringLiteral("loc%1").arg(i);
        // An empty value asks for an empty column, as "= NULL" would match nothing.
        QVariant v = Database::toStorage(f, values[i]);
        if (v.isNull()) {
            w.parts << QStringLiteral("%1 IS NULL").arg(c);
            continue;
        }
        // Case and prefix options apply only to text (Alpha) fields; other types match exactly.
        const bool text = f.type == FieldType::Alpha;
        if (options.caseInsensitive && text) {
            c = QStringLiteral("LOWER(%1)").arg(c);
            v = v.toString().toLower();
        }
        if (options.partial && text) {
            const QString s = v.toString();
            // SUBSTR compares the first characters only: "Kow" matches "Kowal" and "Kowalski".
            w.parts << QStringLiteral("SUBSTR(%1, 1, %2) = :%3").arg(c).arg(s.size()).arg(p);
            if (!options.caseInsensitive && !s.isEmpty()) {
                // Bounds on the column itself let an index on it find the prefix.
                QStringList bounds{QStringLiteral("%1 >= :%2lo").arg(c, p)};
                QVariantMap values{{p + QLatin1String("lo"), s}};
                // The upper bound raises the last character by one, "Kow" to "Kox", and is used
                // only where the database compares text by code point and the raised character
                // stays below the surrogate range.
                if (db_.codePointText() && s.back().unicode() < 0xD7FF) {
                    QString hi = s;
                    hi.back() = QChar(char16_t(s.back().unicode() + 1));
                    bounds << QStringLiteral("%1 < :%2hi").arg(c, p);
                    values.insert(p + QLatin1String("hi"), hi);
                }
                // Unless many rows start so while the view walks another order:
                // then the walk meets one soon, and the bounds would make the
                // database gather them all and sort them.
                const QStringList oc = orderColumns();
                bool dense = false;
                // The count stops at kDensePrefix rows, so it reads at most that many; it runs
                // only for a single field with both bounds that is not the first order column.
                if (bounds.size() == 2 && fields.size() == 1
                    && (oc.isEmpty() || oc[0].compare(f.name, Qt::CaseInsensitive) != 0)) {
                    QSqlQuery q = db_.run(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT %3) n")
                                              .arg(layout_->sqlTable(), bounds.join(QLatin1String(" AND ")))
                                              .arg(kDensePrefix),
                                          values);
                    dense = q.next() && q.value(0).toInt() >= kDensePrefix;
                }
                if (!dense) {
                    w.parts << bounds;
                    for (auto it = values.cbegin(); it != values.cend(); ++it)
                        w.params.insert(it.key(), it.value());
                }
            }
        } else {
            w.parts << QStringLiteral("%1 = :%2").arg(c, p);
        }
        w.params.insert(p, v);
    }
    const QString sql = QStringLiteral("SELECT _id FROM %1%2 ORDER BY %3")
                            .arg(layout_->sqlTable(), whereSql(w), orderClause(false));
    // With the C++ filter a SQL match may still be refused, so matches are walked in order until
    // one is among the keys, which then hold the whole view.
    if (filterInCpp()) {
        // The keys are all there: the first match that the filter accepts.
        QSqlQuery q = db_.run(sql, w.params);
        while (q.next()) {
            auto it = std::find(keys_.begin(), keys_.end(), q.value(0).toLongLong());
            if (it != keys_.end()) {
                setCurrent(int(it - keys_.begin()));
                eof_ = bof_ = false;
                return true;
            }
        }
        return false;
    }
    std::vector<qint64> found;
    // Only the first match in view order is needed.
    db_.readIds(sql + QLatin1String(" LIMIT 1"), w.params, found);
    if (found.empty())
        return false;
    auto it = std::find(keys_.begin(), keys_.end(), found[0]);
    // A match outside the stretch becomes current without reading keys around it.
    if (it != keys_.end())
        setCurrent(int(it - keys_.begin()));
    else
        setCurrentOutside(found[0]);
    eof_ = bof_ = false;
    return true;
}

// ---- writing

// New records of a write transaction wait and go to the database together,
// when the table takes every record the store has checked: so nothing the
// database would refuse waits, and a refused record is still refused by its
// own post().
bool Table::batches(quint64 transaction)
{
    // Without a transaction nothing waits.
    if (transaction == 0)
        return false;
    // A save of a few records talks to the database at each post, so that
    // even a lost connection is told by the post it broke; a long run of
    // records waits.
    PostCount &posts = g_posts[this];
    // A new transaction starts counting again; the ninth insert of a view in one transaction is
    // the first that may wait.
    if (posts.transaction != transaction)
        posts = {transaction, 0};
    if (++posts.count <= kPromptPosts)
        return false;
    // Asked once per transaction: the dialect must take the records the store checked, and a
    // unique index on the table rules batching out for the whole transaction.
    if (batchCheckedIn_ != transaction) {
        batchCheckedIn_ = transaction;
        batchable_ = db_.dialect().takesCheckedRecords(db_, *layout_);
        for (const IndexDef &ix : layout_->def().indexes)
            batchable_ = batchable_ && !ix.unique;
    }
    // Each record must also fit the batch, checked on its storage values in stored_.
    if (!batchable_ || !db_.dialect().fits(*layout_, stored_))
        return false;
    // A dialect without a batch inserter disables batching for the rest of the transaction.
    if (!batch_) {
        batch_ = db_.dialect().batchInserter(db_, *layout_);
        if (!batch_) {
            batchable_ = false;
            return false;
        }
        db_.addBulkWriter(batch_.get());
    }
    return true;
}

void Table::dropBatch()
{
    if (!batch_)
        return;
    // The writer is unregistered from the database before its last flush.
    db_.removeBulkWriter(batch_.get());
    try {
        batch_->flush();
    } catch (const Error &e) {
        // Nobody is left to catch it here: the transaction refuses to commit.
        db_.noteWriteFailure(e.message());
    }
    batch_.reset();
    // The next transaction asks again whether the table can batch.
    batchCheckedIn_ = 0;
}

// stateChanged is sent only on a real change.
void Table::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    Q_EMIT stateChanged(s);
}

void Table::append()
{
    requireBrowse("dopisaniem rekordu");
    // Keys are not read here: appending many records must not re-read the view.
    if (!blankReady_) {
        // blank_ holds each stored field's empty value, built once per view and copied by every
        // append.
        blank_.values.resize(layout_->fieldCount());
        for (int i = 0; i < layout_->fieldCount(); ++i)
            blank_.values[i] = Database::fromStorage(layout_->field(i), QVariant());
        blankReady_ = true;
    }
    editBuf_ = blank_; // shared until the first value is set
    calculate(editBuf_);
    // The state is Insert before the link values are set, as setValue refuses any other state.
    setState(State::Insert);
    try {
        // A detail's new record takes the link values of its master.
        if (master_) {
            for (int i = 0; i < detailFields_.size(); ++i)
                setValue(detailFields_[i], master_->value(masterFields_[i]));
        }
        if (onNewRecord_)
            onNewRecord_(*this);
    } catch (...) {
        // A record whose new-record rule failed (no number drawn) is not added.
        editBuf_ = Record{};
        setState(State::Browse);
        throw;
    }
    // No keys are read and the current record stays; post() makes the new record current.
    moved();
}

void Table::edit()
{
    requireOpen();
    // Editing again while editing keeps the buffer as it is.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    ensureWindow();
    if (keys_.empty() || curId_ == 0)
        throw Error(QStringLiteral("Brak rekordu do zmiany."));
    // The record is read fresh from the database, and readBuf_ keeps it as read, so post() can
    // tell what this user changed from what others changed meanwhile.
    editBuf_ = fetchById(curId_);
    readBuf_ = editBuf_;
    // The row as it is now, so that the form shows what it will change.
    if (rows_.contains(curId_))
        rows_.insert(curId_, editBuf_);
    setState(State::Edit);
}

void Table::setValue(const QString &name, const QVariant &value)
{
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest w trybie edycji ani dopisywania.").arg(layout_->name()));
    // Records are filled by the same names over and over: spare lower-casing them.
    int i = setNames_.value(name, -1);
    // The cache holds up to 256 names exactly as written; a name in another case takes a lookup
    // and an entry of its own.
    if (i < 0) {
        i = fieldIndex(name);
        if (setNames_.size() < 256)
            setNames_.insert(name, i);
    }
    // Calculated fields are set as given, without conversion or a type check.
    if (i >= layout_->fieldCount()) {
        editBuf_.values[i] = value;
        Q_EMIT fieldChanged(calc_[i - layout_->fieldCount()].name);
        return;
    }
    const FieldDef &f = layout_->field(i);
    if (f.type == FieldType::AutoInc)
        throw Error(QStringLiteral("Pole \"%1\" nadaje baza danych.").arg(f.name));
    // The value goes to storage form and back, so the buffer holds what the database would hand
    // back for it.
    editBuf_.values[i] = Database::fromStorage(f, Database::toStorage(f, value));
    Q_EMIT fieldChanged(f.name);
}

// Writes the edit buffer: an insert with store-drawn numbers, possibly held in a batch, or an
// update of the changed columns guarded by _ver. Afterwards the view browses again and is read
// around the written record when next used. Nothing happens while browsing.
void Table::post()
{
    requireOpen();
    if (state_ == State::Browse)
        return;
    // A check of the event decides on the table as it is now: it and the
    // write run in one transaction, so no other desk writes between them.
    std::optional<Transaction> checked;
    // The transaction opened for the check stays open across the write and is committed only once
    // the write succeeded.
    if (beforePost_) {
        checked.emplace(db_);
        beforePost_(*this);
    }
    const int n = layout_->fieldCount();
    std::vector<qint64> numbers; // of the store-numbered columns, for the next insert
    quint64 countedIn = 0;
    if (state_ == State::Insert) {
        // Only a store-numbered column needs its read and the insert together.
        // Inside a longer transaction the numbers read once go on counting:
        // the numbering lock keeps other programs out until it ends.
        const quint64 outer = db_.transactionSerial();
        // counted: an earlier insert of this view in the same outer transaction already read the
        // numbers, so they go on from nextNumbers_ without a query or a lock.
        const bool counted = outer != 0 && numberedIn_ == outer;
        std::optional<Transaction> tx;
        // Each AutoInc column is numbered here, in layout order, as its largest value plus one;
        // numbers keeps them in that order, so nextNumbers_ lines up with the columns. Example:
        // MAX 41 gives 42, and the next insert of the same transaction takes 43.
        for (int i = 0; i < n; ++i) {
            if (layout_->field(i).type != FieldType::AutoInc)
                continue;
            if (!tx) {
                tx.emplace(db_);
                const QString lock = db_.dialect().lockForNumbering(layout_->sqlTable());
                // The numbering lock is taken only when the numbers are read.
                if (!counted && !lock.isEmpty())
                    db_.run(lock);
            }
            qint64 number = 0;
            if (counted) {
                number = nextNumbers_[numbers.size()];
            } else {
                QSqlQuery mq = db_.run(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                           .arg(layout_->sqlColumn(i), layout_->sqlTable()));
                mq.next();
                number = mq.value(0).toLongLong();
            }
            numbers.push_back(number);
            editBuf_.values[i] = number;
        }
        // stored_ is a member so that batches() can check this record against the batch.
        stored_.resize(n);
        for (int i = 0; i < n; ++i)
            stored_[i] = Database::toStorage(layout_->field(i), editBuf_.values[i]);
        qint64 id = 0;
        // Only a record without store-drawn numbers may wait in a batch; a nonzero id from add()
        // means it waits.
        if (!tx && batches(outer))
            id = batch_->add(stored_);
        else
            db_.ready();
        // The dialect is asked once for a row inserter; its answer, even none, holds until close
        // or reconnect.
        if (id == 0 && !inserterAsked_) {
            inserterAsked_ = true;
            inserter_ = db_.dialect().rowInserter(db_, *layout_);
        }
        if (id != 0) {
            // Held back with the others of the transaction.
        } else if (inserter_) {
            if (!inserter_->insert(stored_, id)) {
                const Failure kind = inserter_->failure();
                const Error e = db_.failed(kind, inserter_->errorText());
                // A lost connection or busy database (any kind but Other) is thrown as db_.failed
                // made it; other failures get a message naming the table.
                if (kind != Failure::Other)
                    throw e;
                throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                                .arg(layout_->name(), inserter_->errorText()));
            }
        } else {
            if (!insertQuery_) {
                // Prepared once and reused, bound by position in column order.
                insertQuery_ = std::make_unique<QSqlQuery>(db_.sql());
                if (!insertQuery_->prepare(layout_->insertSql() + db_.dialect().returningId())) {
                    const QSqlError why = insertQuery_->lastError();
                    insertQuery_.reset();
                    throw db_.failure(why);
                }
            }
            for (int i = 0; i < n; ++i)
                insertQuery_->bindValue(i, stored_[i]);
            if (!insertQuery_->exec()) {
                const QSqlError why = insertQuery_->lastError();
                const Failure kind = db_.dialect().failure(db_, why);
                const Error e = db_.failed(kind, why.text());
                // A lost connection or a busy database says so itself.
                if (kind != Failure::Other)
                    throw e;
                throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                                .arg(layout_->name(), insertQuery_->lastError().text()));
            }
            id = db_.dialect().insertedId(*insertQuery_);
            insertQuery_->finish();
        }
        if (tx) {
            tx->commit();
            // Inside an outer transaction the numbers move on by one for the next insert of this
            // view.
            if (outer != 0) {
                for (qint64 &number : numbers)
                    ++number;
                countedIn = outer;
            }
        }
        editBuf_.id = id;
        // A new row starts at version 1.
        editBuf_.ver = 1;
        curId_ = id;
    } else {
        // Only the columns this user changed are written, over the row as it is
        // now: another program may have changed other columns meanwhile (a
        // counter drawn from the same record) without costing the clerk the
        // typing. A column both changed is refused: that is a lost update.
        Transaction tx(db_);
        Record now;
        try {
            now = fetchById(editBuf_.id);
        } catch (const Error &) {
            throw Error(QStringLiteral("Rekord został w międzyczasie usunięty przez inny program. Zmiany nie zostały zapisane."));
        }
        QStringList sets;
        QVariantMap params;
        // Three values per column: mine (the buffer), read (as edit() read it) and current (now).
        // Example: read 5, mine 6, now 5 writes 6; read 5, mine 6, now 7 is refused; read 5, mine
        // 7, now 7 writes nothing; read 5, mine 5, now 7 leaves the other program's 7.
        for (int i = 0; i < n; ++i) {
            const FieldDef &f = layout_->field(i);
            if (f.type == FieldType::AutoInc)
                continue;
            const QVariant mine = Database::toStorage(f, editBuf_.values[i]);
            const QVariant read = Database::toStorage(f, readBuf_.values.value(i));
            const QVariant current = Database::toStorage(f, now.values[i]);
            if (sameStored(mine, read) || sameStored(mine, current))
                continue;
            if (!sameStored(current, read))
                throw Error(QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. "
                                           "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
            const QString p = QStringLiteral("v%1").arg(i);
            sets << QStringLiteral("%1 = :%2").arg(layout_->sqlColumn(i), p);
            params.insert(p, mine);
        }
        if (!sets.isEmpty()) {
            // The update moves _ver and holds only if _ver is still what was read just now, so a
            // write between that read and the update makes it affect no row and be refused.
            sets << QStringLiteral("_ver = _ver + 1");
            params.insert(QStringLiteral("id"), editBuf_.id);
            params.insert(QStringLiteral("ver"), now.ver);
            QSqlQuery q = db_.run(QStringLiteral("UPDATE %1 SET %2 WHERE _id = :id AND _ver = :ver")
                                      .arg(layout_->sqlTable(), sets.join(QLatin1String(", "))),
                                  params);
            if (q.numRowsAffected() != 1)
                throw Error(QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. "
                                           "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
        }
        // With no changed column nothing is written, and the view still reads again.
        tx.commit();
        curId_ = editBuf_.id;
    }
    if (checked)
        checked->commit();
    setState(State::Browse);
    // Keeps the position: curId_ now names the written record, so the view is read around it.
    invalidate(true);
    db_.notifyWritten(layout_->name(), this); // forgets the numbers read before
    // The order matters: notifyWritten zeroes numberedIn_ through the tableWritten handler, so the
    // new numbers are kept only after it.
    if (countedIn != 0) {
        nextNumbers_ = std::move(numbers);
        numberedIn_ = countedIn;
    }
    changed();
    moved();
}

void Table::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    // The buffers go, and so do cached rows, one of which edit() may have replaced.
    editBuf_ = Record{};
    readBuf_ = Record{};
    setState(State::Browse);
    rows_.clear();
    changed();
    moved();
}

void Table::remove()
{
    // An unsaved new record is only dropped.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Changes to an edited record are discarded and the record itself is deleted.
    if (state_ == State::Edit)
        cancel();
    requireBrowse("usunięciem");
    ensureCurrentInWindow();
    // Reading past the last key tells whether the record is last in the view or only in the
    // stretch.
    if (cur_ >= 0 && cur_ + 1 == int(keys_.size()))
        extend(true, kStep); // to know whether a record follows
    if (keys_.empty() || cur_ < 0)
        throw Error(QStringLiteral("Brak rekordu do usunięcia."));
    // The rule runs before the delete and stops it by throwing.
    if (beforeDelete_)
        beforeDelete_(*this);
    const qint64 id = keys_[cur_];
    db_.run(QStringLiteral("DELETE FROM %1 WHERE _id = :id").arg(layout_->sqlTable()), {{QStringLiteral("id"), id}});
    const bool wasLast = cur_ == int(keys_.size()) - 1;
    keys_.erase(keys_.begin() + cur_);
    if (count_ > 0)
        --count_;
    rows_.remove(id);
    anchor_.reset();
    // Deleting the only key of a stretch that does not reach the head reads the keys before it.
    if (keys_.empty() && !head_) {
        cur_ = -1;
        extend(false, kStep);
    }
    // The record that followed takes the deleted one's position; after the last, the one before
    // becomes current and eof is set.
    if (keys_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
    } else if (wasLast) {
        cur_ = int(keys_.size()) - 1;
        eof_ = true;
    } else {
        eof_ = bof_ = false;
    }
    curId_ = cur_ >= 0 ? keys_[cur_] : 0;
    for (auto &d : details_)
        if (d)
            d->masterMoved();
    db_.notifyWritten(layout_->name(), this);
    changed();
    moved();
}

// ---- display

void Table::disableControls()
{
    // Calls nest; frozenChanged is sent on the first only.
    if (frozen_++ == 0)
        Q_EMIT frozenChanged(true);
}

void Table::enableControls()
{
    // An extra enable is ignored. On the last one, postponed signals are sent once each,
    // dataChanged before currentChanged.
    if (frozen_ == 0)
        return;
    if (--frozen_ == 0) {
        Q_EMIT frozenChanged(false);
        if (pendingChange_) {
            pendingChange_ = false;
            Q_EMIT dataChanged();
        }
        if (pendingMove_) {
            pendingMove_ = false;
            Q_EMIT currentChanged();
        }
    }
}

QString Table::fieldName(int i) const
{
    // Indexes past the stored fields name calculated fields; past those, QVector::value gives an
    // empty name.
    return i < layout_->fieldCount() ? layout_->field(i).name : calc_.value(i - layout_->fieldCount()).name;
}

FieldType Table::fieldType(int i) const
{
    return i < layout_->fieldCount() ? layout_->field(i).type : calc_.value(i - layout_->fieldCount()).type;
}

// Unlike RowRef::findField, no exact-case pass over calculated fields comes first.
int Table::findField(const QString &name) const
{
    const int i = layout_->indexOf(name);
    if (i >= 0)
        return i;
    const int c = calcIndex(calc_, name);
    return c < 0 ? -1 : layout_->fieldCount() + c;
}

int Table::fieldIndex(const QString &name) const
{
    const int i = findField(name);
    if (i < 0)
        throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), name));
    return i;
}

// While editing, the buffer's value; while closed, an Error. Otherwise the current record's value,
// read if needed; with no current record, the stored field's empty value, or an invalid value for
// a calculated one.
QVariant Table::valueAt(int index) const
{
    if (state_ == State::Edit || state_ == State::Insert)
        return editBuf_.values.value(index);
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest otwarta.").arg(layout_->name()));
    // Reading never changes what the view shows, but may fetch it.
    auto *self = const_cast<Table *>(this);
    self->ensureWindow();
    if (curId_ == 0)
        return index < layout_->fieldCount() ? Database::fromStorage(layout_->field(index), QVariant()) : QVariant();
    return self->currentRecord().values.value(index);
}

} // namespace store

namespace store {

// ---- places shown from a guess

namespace {

// A value of the order's first column as a number that grows with the order:
// text by its first characters after what the bounds share, dates by day.
double ordinal(FieldType type, const QVariant &v, int common)
{
    // Empty values sort first, so they map to 0.
    if (v.isNull())
        return 0;
    switch (type) {
    // Three UTF-16 units after the shared prefix, as digits of base 65536, missing ones counting
    // 0. With bounds "Kowal" and "Kozak" the prefix is "Ko", so "Kowal" maps to 'w', 'a', 'l'.
    case FieldType::Alpha: {
        const QString s = v.toString();
        double x = 0;
        for (int i = 0; i < 3; ++i)
            x = x * 65536.0 + (common + i < s.size() ? s[common + i].unicode() : 0);
        return x;
    }
    case FieldType::Date:
        // Dates are read from ISO text and map to their Julian day, one step per day.
        return double(QDate::fromString(v.toString(), Qt::ISODate).toJulianDay());
    default:
        return v.toDouble();
    }
}

// The inverse of ordinal: text rebuilds up to three units after the shared prefix and stops at a
// zero unit; dates come back as ISO text, integer types are floored, other types stay double.
QVariant fromOrdinal(FieldType type, double x, const QString &prefix)
{
    switch (type) {
    case FieldType::Alpha: {
        QString s = prefix;
        qint64 n = qint64(x);
        char16_t c[3];
        for (int i = 2; i >= 0; --i) {
            c[i] = char16_t(n % 65536);
            n /= 65536;
        }
        for (char16_t ch : c) {
            if (ch == 0)
                break;
            s += QChar(ch);
        }
        return s;
    }
    case FieldType::Date:
        return QDate::fromJulianDay(qint64(x)).toString(Qt::ISODate);
    case FieldType::LongInt:
    case FieldType::ShortInt:
    case FieldType::AutoInc:
    case FieldType::Logical:
        return qint64(std::floor(x));
    default:
        return x;
    }
}

// Length of the shared leading part: "Kowal" and "Kozak" give 2.
int commonPrefix(const QString &a, const QString &b)
{
    int i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

// The lowest and highest value of the order's first column (the row id in
// natural order), read through its index.
bool Table::orderBounds()
{
    // Read once until invalidate clears boundsRead_; false when the column holds no non-empty
    // value.
    if (boundsRead_)
        return !boundLow_.isNull() && !boundHigh_.isNull();
    boundsRead_ = true;
    const QStringList cols = orderSqlColumns();
    // Natural order: the bounds are those of _id.
    const QString c = cols.isEmpty() ? QStringLiteral("_id") : cols[0];
    auto one = [&](const char *dir) {
        // Empty values are left out, and the statement carries none of the view's conditions.
        QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 %3 LIMIT 1")
                                  .arg(c, layout_->sqlTable(), QLatin1String(dir)));
        return q.next() ? q.value(0) : QVariant();
    };
    boundLow_ = one("ASC");
    boundHigh_ = one("DESC");
    return !boundLow_.isNull() && !boundHigh_.isNull();
}

// Where a record about stands: its order value between the bounds, as a share
// of the rows. Good where the values spread evenly, and never worse than a guess.
int Table::guessPlace(const Key &k)
{
    // Example: bounds 0 and 1000, value 250 and 400 rows give share 0.25 and place 100. An empty
    // value goes to the start; equal bounds leave the middle.
    const int count = recordCount();
    if (count <= 0)
        return 0;
    double share = 0.5;
    if (orderBounds()) {
        const QStringList cols = orderColumns();
        const FieldType type = cols.isEmpty() ? FieldType::LongInt : layout_->field(layout_->indexOf(cols[0])).type;
        const QVariant v = cols.isEmpty() ? QVariant(k.id) : k.values.value(0);
        const int common = type == FieldType::Alpha ? commonPrefix(boundLow_.toString(), boundHigh_.toString()) : 0;
        const double lo = ordinal(type, boundLow_, common), hi = ordinal(type, boundHigh_, common);
        if (v.isNull())
            share = 0;
        else if (hi > lo)
            share = std::clamp((ordinal(type, v, common) - lo) / (hi - lo), 0.0, 1.0);
    }
    // The place stays within the rows: share 1 gives count - 1.
    return std::clamp(int(share * count), 0, count - 1);
}

// The key about at view index `index`: the inverse of guessPlace.
std::optional<Table::Key> Table::guessKey(int index)
{
    // Example: bounds 0 and 1000, 400 rows and index 100 give x = 250.
    const int count = recordCount();
    if (count <= 0 || !orderBounds())
        return std::nullopt;
    const QStringList cols = orderColumns();
    const FieldType type = cols.isEmpty() ? FieldType::LongInt : layout_->field(layout_->indexOf(cols[0])).type;
    const QString low = boundLow_.toString(), high = boundHigh_.toString();
    const int common = type == FieldType::Alpha ? commonPrefix(low, high) : 0;
    const double lo = ordinal(type, boundLow_, common), hi = ordinal(type, boundHigh_, common);
    const double x = lo + (hi - lo) * double(index) / double(count);
    Key k;
    // Natural order: the guess is itself an id.
    if (cols.isEmpty()) {
        k.id = qint64(x);
        return k;
    }
    k.values << fromOrdinal(type, x, low.left(common));
    // The later order columns are left empty, which sorts first, so a seek after this key starts
    // at about the guessed first value.
    for (int i = 1; i < cols.size(); ++i)
        k.values << QVariant();
    return k;
}

void Table::queueCorrection(int delta)
{
    if (delta == 0)
        return;
    // Sent from the event loop, after the current call has returned.
    QMetaObject::invokeMethod(this, [this, delta] { Q_EMIT placesCorrected(delta); }, Qt::QueuedConnection);
}

// base_ was counted: a grid that showed the stretch from a guess moves its rows.
void Table::baseCounted()
{
    // A pending background answer will be ignored, as its ticket no longer matches.
    countTicket_ = 0;
    if (shown_ < 0 || base_ < 0)
        return;
    // Example: shown from a guess at 480 and counted at 500, the grid moves by +20, and so does a
    // current record shown outside the stretch.
    const int delta = base_ - shown_;
    shown_ = -1;
    if (curShown_ >= 0)
        curShown_ += delta;
    queueCorrection(delta);
}

void Table::askExactBase()
{
    // Nothing to do when the base is known, there are no keys, or a count is already pending.
    if (base_ >= 0 || keys_.empty() || countTicket_ != 0)
        return;
    // The other connection does not see what this transaction wrote.
    if (db_.transactionDepth() > 0) {
        knownBase();
        return;
    }
    // Counted a moment later, once for a run of jumps rather than for each.
    if (!countTimer_) {
        countTimer_ = new QTimer(this);
        countTimer_->setSingleShot(true);
        countTimer_->setInterval(kCountDelayMs);
        connect(countTimer_, &QTimer::timeout, this, &Table::requestExactBase);
    }
    // A running timer is not restarted, so a run of jumps gets one count, kCountDelayMs after the
    // first.
    if (!countTimer_->isActive())
        countTimer_->start();
}

void Table::requestExactBase()
{
    // The view may have changed during the delay, so the checks run again.
    if (state_ == State::Inactive || !keysValid_ || base_ >= 0 || keys_.empty() || countTicket_ != 0)
        return;
    if (db_.transactionDepth() > 0) {
        knownBase();
        return;
    }
    const std::optional<Key> k = keyOf(keys_.front());
    if (!k)
        return;
    BackgroundCount &c = db_.backgroundCount();
    if (!countConnected_) {
        connect(&c, &BackgroundCount::counted, this, &Table::counted);
        countConnected_ = true;
    }
    countTicket_ = ++g_tickets;
    // Keys read before the front from now on are subtracted from the answer in counted().
    frontShift_ = 0;
    c.request(owner_, countTicket_, countBeforeSql(*k));
}

void Table::counted(quint64 owner, quint64 ticket, int rows)
{
    // An answer for another view, an older ticket, a stale stretch or an already known base is
    // ignored.
    if (owner != owner_ || ticket != countTicket_ || !keysValid_ || base_ >= 0)
        return;
    countTicket_ = 0;
    if (rows < 0) {
        // No count in the background: the next exact call counts here.
        return;
    }
    // The count is of the rows before the front as it was when asked: 500 then, with 40 keys read
    // before it since, gives base 460.
    base_ = rows - frontShift_;
    if (cur_ >= 0)
        curAt_ = -1;
    if (shown_ >= 0) {
        const int delta = base_ - shown_;
        shown_ = -1;
        if (curShown_ >= 0)
            curShown_ += delta;
        if (delta != 0)
            Q_EMIT placesCorrected(delta);
    }
}

// The view index of keys_[0] as shown: counted when known, else guessed.
int Table::shownBase()
{
    // Cheap forms first: a counted base, the head, or the tail with a known count (1000 rows, 100
    // keys: 900) need no guess.
    if (base_ >= 0)
        return base_;
    if (head_ || keys_.empty()) {
        base_ = 0;
        baseCounted();
        return 0;
    }
    if (shown_ < 0) {
        if (tail_ && count_ >= 0) {
            base_ = count_ - int(keys_.size());
            return base_;
        }
        const std::optional<Key> k = keyOf(keys_.front());
        // The front row is gone: count exactly, which reads the view again.
        if (!k)
            return knownBase();
        // Otherwise the front's order value gives a guess, kept so that the stretch ends within
        // the count, and an exact count is asked for to correct it.
        shown_ = std::clamp(guessPlace(*k), 0, std::max(0, recordCount() - int(keys_.size())));
    }
    askExactBase();
    return base_ >= 0 ? base_ : shown_;
}

// Like recNo, but the place a grid shows, guessed when not counted. Outside the stretch it takes
// the counted place, then the shown place; else it reads around the current record, and counts
// only if that leaves it outside.
int Table::shownRecNo()
{
    requireOpen();
    if (state_ == State::Insert)
        return 0;
    ensureWindow();
    if (keys_.empty() || curId_ == 0)
        return 0;
    if (cur_ < 0) {
        if (curAt_ >= 0)
            return curAt_ + 1;
        if (curShown_ >= 0)
            return curShown_ + 1;
        if (!readAroundCurrent())
            return 0;
        if (cur_ < 0)
            return recNo();
    }
    return shownBase() + cur_ + 1;
}

// A far place: the rows whose order values stand about there, placed there
// until the count says where they are.
void Table::farJump(int index)
{
    const int count = recordCount();
    // Near either end the keys are read from that end, which fixes the base exactly.
    if (index < kNear) {
        readEnd(true, index + kStep);
        return;
    }
    if (count - index <= kNear) {
        readEnd(false, count - index + kStep);
        return;
    }
    // The guessed key is moved to the first real row at or after it.
    const std::optional<Key> at = guessKey(index);
    std::vector<qint64> ids;
    if (at)
        seekIds(buildWhere(), *at, true, 1, ids);
    std::optional<Key> k = ids.empty() ? std::nullopt : keyOf(ids[0]);
    if (!k) {
        // Nothing past the guessed value: count the way in from the nearer end.
        if (index <= count - index)
            readEnd(true, index + kStep);
        else
            readEnd(false, count - index + kStep);
        return;
    }
    readAround(*k);
    // A stretch that reached the head already has its base.
    if (base_ >= 0)
        return;
    // The stretch is placed so that the found row shows at index: found 30 keys into the stretch
    // at index 5000 gives shown_ 4970, clamped so the stretch ends within the count.
    const int offset = int(std::find(keys_.begin(), keys_.end(), k->id) - keys_.begin());
    shown_ = std::clamp(index - offset, 0, std::max(0, count - int(keys_.size())));
    askExactBase();
}

const Record &Table::shownRowAt(int index)
{
    requireOpen();
    ensureWindow();
    if (index < 0 || keys_.empty())
        return empty_;
    if (head_ && tail_ && index >= int(keys_.size()))
        return empty_;
    // Each round may move the stretch; three rounds bound the reads, and a read that gets nothing
    // stops early.
    for (int round = 0; round < 3; ++round) {
        const int n = int(keys_.size());
        const int base = shownBase();
        if (index >= base && index < base + n)
            return rowRel(index - base);
        const int fromStretch = index < base ? base - index : index - (base + n) + 1;
        // The current record's place when it stands outside the stretch: counted, else shown.
        const int curShown = cur_ < 0 ? (curAt_ >= 0 ? curAt_ : curShown_) : -1;
        if (curShown >= 0 && std::abs(index - curShown) <= kNear) {
            // Near the current record shown away from the stretch.
            if (!readAroundCurrent())
                break;
            continue;
        }
        if (fromStretch <= kNear) {
            if (!extend(index >= base, fromStretch + kStep))
                break;
            continue;
        }
        // farJump places the stretch; the next round checks that it covers index.
        farJump(index);
    }
    const int rel = index - shownBase();
    if (rel < 0 || rel >= int(keys_.size()))
        return empty_;
    return rowRel(rel);
}

bool Table::moveToShown(int recNo)
{
    requireBrowse("przejściem");
    ensureWindow();
    if (recNo < 1 || keys_.empty())
        return false;
    if (recNo > recordCount())
        return false;
    (void)shownRowAt(recNo - 1);
    // shownRowAt has brought the place into the stretch if it could; the shown base turns it into
    // a position there.
    const int rel = recNo - 1 - shownBase();
    if (rel < 0 || rel >= int(keys_.size()))
        return false;
    setCurrent(rel);
    eof_ = bof_ = false;
    return true;
}

// Turns a place a grid shows into the exact record number: with the base shown at 480 and counted
// at 500, shown 491 is 511.
int Table::recNoOfShown(int shownRecNo)
{
    requireOpen();
    ensureWindow();
    // A counted base, or no keys, leaves nothing to correct.
    if (base_ >= 0 || keys_.empty())
        return shownRecNo;
    const int rel = shownRecNo - 1 - shownBase();
    return knownBase() + rel + 1;
}

// Whether prior() would move; it may read keys before the stretch but never moves. Outside Browse
// it is false.
bool Table::hasPrior()
{
    requireOpen();
    if (state_ != State::Browse)
        return false;
    ensureCurrentInWindow();
    if (cur_ == 0)
        extend(false, kStep);
    return cur_ > 0;
}

// The same for next(), reading keys after the stretch when needed.
bool Table::hasNext()
{
    requireOpen();
    if (state_ != State::Browse)
        return false;
    ensureCurrentInWindow();
    if (cur_ >= 0 && cur_ + 1 >= int(keys_.size()))
        extend(true, kStep);
    return cur_ >= 0 && cur_ + 1 < int(keys_.size());
}

} // namespace store
