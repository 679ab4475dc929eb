#include "table.h"

#include "filterexpr.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace store {

namespace {

// Qt compares a null number equal to 0: an emptied amount or a code set from
// empty to 0 is a change all the same.
bool sameStored(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

// ---------------------------------------------------------------- readers

bool FieldReader::hasField(const QString &name) const { return findField(name) >= 0; }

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

QDate FieldReader::date(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString(), Qt::ISODate);
    return QDate();
}

bool FieldReader::logical(const QString &name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1");
    }
    return v.toBool();
}

bool FieldReader::isEmpty(const QString &name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

static int calcIndex(const QVector<CalcField> &calc, const QString &name)
{
    for (int i = 0; i < calc.size(); ++i)
        if (calc[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowRef::findField(const QString &name) const
{
    const int i = layout_.indexOf(name);
    if (i >= 0)
        return i;
    const int c = calcIndex(calc_, name);
    return c < 0 ? -1 : layout_.fieldCount() + c;
}

int RowRef::fieldIndex(const QString &name) const
{
    const int i = findField(name);
    if (i < 0)
        throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_.name(), name));
    return i;
}

void RowRef::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (record_.values.size() <= i)
        record_.values.resize(i + 1);
    record_.values[i] = value;
}

// ---------------------------------------------------------------- view

Table::Table(Database &db, const QString &tableName, QObject *parent)
    : QObject(parent), db_(db), layout_(db.layout(tableName))
{
    connect(&db_, &Database::tableWritten, this, &Table::invalidateFromOutside);
    connect(&db_, &Database::closing, this, &Table::close);
    // Statements prepared on a connection that was lost are gone with it.
    connect(&db_, &Database::reconnected, this, [this] {
        insertQuery_.reset();
        inserter_.reset();
        inserterAsked_ = false;
    });
    // Numbers read for the next insert hold only while no one else writes the
    // table; a rollback may have taken back what was written.
    connect(&db_, &Database::tableWritten, this, [this](const QString &table, const QObject *) {
        if (table.isEmpty() || table == layout_->name())
            numberedIn_ = 0;
    });
}

Table::~Table()
{
    if (master_)
        clearMaster();
}

void Table::requireOpen() const
{
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest otwarta.").arg(layout_->name()));
}

void Table::requireBrowse(const char *what) const
{
    requireOpen();
    if (state_ != State::Browse)
        throw Error(QStringLiteral("Tabela \"%1\" jest w trakcie edycji: zatwierdź lub anuluj zmiany przed %2.")
                        .arg(layout_->name(), QString::fromUtf8(what)));
}

void Table::open()
{
    if (state_ != State::Inactive)
        return;
    if (!db_.isOpen() || !db_.hasTable(layout_->name()))
        throw Error(QStringLiteral("Nie można otworzyć tabeli \"%1\".").arg(layout_->name()));
    setState(State::Browse);
    invalidate(false);
    first();
}

void Table::close()
{
    if (state_ == State::Inactive)
        return;
    setState(State::Inactive);
    keys_.clear();
    keysValid_ = false;
    pages_.clear();
    pageLru_.clear();
    insertQuery_.reset();
    // A statement of the library's own must go before the connection closes.
    inserter_.reset();
    inserterAsked_ = false;
    numberedIn_ = 0;
    cur_ = -1;
    curId_ = 0;
    eof_ = bof_ = true;
    changed();
}

void Table::refresh()
{
    requireBrowse("odświeżeniem");
    if (keysValid_ && cur_ >= 0 && cur_ < int(keys_.size()))
        curId_ = keys_[cur_];
    invalidate(true);
    ensureKeys(cur_ + 1);
    changed();
    moved();
}

// ---- configuration

void Table::setIndexName(const QString &indexName)
{
    if (!indexName.isEmpty() && !layout_->findIndex(indexName))
        throw Error(QStringLiteral("Tabela \"%1\" nie ma indeksu \"%2\".").arg(layout_->name(), indexName));
    indexName_ = indexName;
    order_.clear();
    invalidate(true, false);
    changed();
}

void Table::setOrderFields(const QStringList &fields)
{
    for (const QString &f : fields)
        if (layout_->indexOf(f) < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), f));
    order_ = fields;
    indexName_.clear();
    invalidate(true, false);
    changed();
}

void Table::setMaster(Table *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (master_)
        clearMaster();
    if (masterFields.size() != detailFields.size() || masterFields.isEmpty())
        throw Error(QStringLiteral("Błędne powiązanie tabel."));
    for (const QString &f : detailFields)
        if (layout_->indexOf(f) < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), f));
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    master->details_.push_back(this);
    invalidate(false);
    goFirst_ = true;
    changed();
}

void Table::clearMaster()
{
    if (master_) {
        auto &d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), QPointer<Table>(this)), d.end());
    }
    master_ = nullptr;
    masterFields_.clear();
    detailFields_.clear();
    invalidate(true);
}

void Table::setFilterExpression(const QString &expression)
{
    const FilterSql f = translateFilter(expression, *layout_, QStringLiteral("flt"));
    filterText_ = expression;
    filterSql_ = f.sql;
    filterParams_ = f.params;
    if (filtered_) {
        invalidate(true);
        changed();
    }
}

void Table::setRecordFilter(RecordFilter filter, Pushdown pushdown)
{
    recordFilter_ = std::move(filter);
    pushdown_ = std::move(pushdown);
    if (filtered_) {
        invalidate(true);
        changed();
    }
}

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
    if (from.size() > orderColumns().size() || to.size() > orderColumns().size())
        throw Error(QStringLiteral("Zakres ma więcej pól niż bieżący indeks tabeli \"%1\".").arg(layout_->name()));
    rangeFrom_ = from;
    rangeTo_ = to;
    invalidate(false);
    goFirst_ = true;
    changed();
}

void Table::cancelRange()
{
    setRange({}, {});
}

void Table::addCalcField(const QString &name, FieldType type)
{
    if (findField(name) >= 0)
        throw Error(QStringLiteral("Tabela \"%1\" ma już pole \"%2\".").arg(layout_->name(), name));
    calc_.push_back({name, type});
    pages_.clear();
    pageLru_.clear();
}

void Table::setCalcHandler(CalcHandler h)
{
    calcHandler_ = std::move(h);
    pages_.clear();
    pageLru_.clear();
}

// ---- building the statement

QStringList Table::orderColumns() const
{
    if (!indexName_.isEmpty())
        return layout_->findIndex(indexName_)->fields;
    return order_;
}

QString Table::orderClause(bool sortRows) const
{
    QStringList parts;
    for (const QString &f : orderColumns()) {
        parts << db_.dialect().orderTerm(layout_->sqlColumn(layout_->indexOf(f)), sortRows);
    }
    parts << QStringLiteral("_id");
    return parts.join(QLatin1String(", "));
}

QString Table::selectList() const
{
    QStringList cols{QStringLiteral("_id"), QStringLiteral("_ver")};
    for (int i = 0; i < layout_->fieldCount(); ++i)
        cols << layout_->sqlColumn(i);
    return cols.join(QLatin1String(", "));
}

QVariant Table::masterValue(int i)
{
    Table *m = master_;
    if (!m->isOpen() || m->recordCount() == 0)
        return QVariant(QMetaType::fromType<int>()); // marker: no master record
    return m->value(masterFields_[i]);
}

Table::Where Table::buildWhere()
{
    Where w;
    if (master_) {
        if (!master_->isOpen() || master_->recordCount() == 0) {
            w.none = true;
            return w;
        }
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int col = layout_->indexOf(detailFields_[i]);
            const QVariant v = Database::toStorage(layout_->field(col), master_->value(masterFields_[i]));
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
            w.parts << QStringLiteral("(%1) %2 (%3)")
                           .arg(cols.join(QLatin1String(", ")), QLatin1String(op), ps.join(QLatin1String(", ")));
        }
    };
    rangePart(rangeFrom_, ">=", "rf");
    rangePart(rangeTo_, "<=", "rt");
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
    r.values.resize(layout_->fieldCount() + int(calc_.size()));
    for (int i = 0; i < calc_.size(); ++i)
        r.values[layout_->fieldCount() + i] = QVariant();
    if (calcHandler_) {
        RowRef ref(*layout_, calc_, r);
        calcHandler_(ref);
    }
}

void Table::ensureKeys(int needed)
{
    if (state_ == State::Inactive)
        return;
    if (keysValid_ && (keysComplete_ || int(keys_.size()) >= needed))
        return;
    const bool atStart = !keysValid_ && (goFirst_ || (curId_ == 0 && cur_ <= 0));
    keysValid_ = true; // set first: filters may read other views, never this one
    keysComplete_ = true;
    keys_.clear();
    pages_.clear();
    pageLru_.clear();

    Where w = buildWhere();
    if (!w.none) {
        const bool runFilter = filtered_ && recordFilter_ && !(pushdown_ && pushdown_().exact);
        // Opening at the first record needs only the first keys: read those by
        // walking the order's index, and the rest when someone goes further.
        const bool prefix = atStart && !runFilter && needed <= kFirstKeys;
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(runFilter ? selectList() : QStringLiteral("_id"),
                                                               layout_->sqlTable());
        if (!w.parts.isEmpty())
            sql += QLatin1String(" WHERE ") + w.parts.join(QLatin1String(" AND "));
        sql += QLatin1String(" ORDER BY ") + orderClause(!prefix && !w.parts.isEmpty());
        if (prefix)
            sql += QStringLiteral(" LIMIT %1").arg(kFirstKeys);
        try {
            if (!runFilter) {
                db_.readIds(sql, w.params, keys_);
                keysComplete_ = !prefix || int(keys_.size()) < kFirstKeys;
            } else {
                QSqlQuery q = db_.run(sql, w.params);
                while (q.next()) {
                    Record r = readRow(q, 0);
                    calculate(r);
                    RowRef ref(*layout_, calc_, r);
                    bool accept = false;
                    try {
                        accept = recordFilter_(ref);
                    } catch (...) {
                        accept = false;
                    }
                    if (accept)
                        keys_.push_back(r.id);
                }
            }
        } catch (...) {
            keysValid_ = false;
            throw;
        }
        if (keysComplete_)
            count_ = int(keys_.size());
    } else {
        count_ = 0;
    }

    const int n = int(keys_.size());
    if (n == 0) {
        cur_ = -1;
        eof_ = bof_ = true;
        return;
    }
    if (goFirst_) {
        cur_ = 0;
        curId_ = keys_[0];
        goFirst_ = false;
        bof_ = true;
        eof_ = false;
        return;
    }
    int found = -1;
    if (curId_ != 0) {
        auto it = std::find(keys_.begin(), keys_.end(), curId_);
        if (it != keys_.end())
            found = int(it - keys_.begin());
    }
    if (found < 0)
        found = std::clamp(cur_, 0, n - 1);
    cur_ = found;
    curId_ = keys_[cur_];
}

void Table::invalidate(bool keepPosition, bool notifyDetails)
{
    keysValid_ = false;
    count_ = -1;
    pages_.clear();
    pageLru_.clear();
    if (!keepPosition) {
        curId_ = 0;
        cur_ = 0;
    }
    // A new order keeps the current record, so the details stay as they are;
    // telling them would make them read all of this view's keys at once.
    if (notifyDetails)
        for (auto &d : details_)
            if (d)
                d->masterMoved();
}

void Table::invalidateFromOutside(const QString &table, const QObject *writer)
{
    if (writer == this || state_ == State::Inactive)
        return;
    if (!table.isEmpty() && table != layout_->name())
        return;
    if (keysValid_ && cur_ >= 0 && cur_ < int(keys_.size()))
        curId_ = keys_[cur_];
    invalidate(true);
    changed();
}

void Table::masterMoved()
{
    keysValid_ = false;
    count_ = -1;
    pages_.clear();
    pageLru_.clear();
    curId_ = 0;
    cur_ = 0;
    goFirst_ = true;
    for (auto &d : details_)
        if (d)
            d->masterMoved();
    changed();
    moved();
}

// ---- page cache

void Table::fetchPage(int page)
{
    const int from = page * kPage;
    const int to = std::min<int>(int(keys_.size()), from + kPage);
    QStringList ids;
    for (int i = from; i < to; ++i)
        ids << QString::number(keys_[i]);
    std::vector<Record> rows(to - from);
    if (!ids.isEmpty()) {
        // Row ids are our own integers, so they go into the text directly.
        QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE _id IN (%3)")
                                  .arg(selectList(), layout_->sqlTable(), ids.join(QLatin1Char(','))));
        QHash<qint64, Record> byId;
        while (q.next()) {
            Record r = readRow(q, 0);
            byId.insert(r.id, std::move(r));
        }
        for (int i = from; i < to; ++i) {
            auto it = byId.find(keys_[i]);
            Record &r = rows[i - from];
            if (it != byId.end()) {
                r = std::move(it.value());
            } else {
                // Deleted by another program since the keys were read.
                r.values.resize(layout_->fieldCount());
                for (int c = 0; c < layout_->fieldCount(); ++c)
                    r.values[c] = Database::fromStorage(layout_->field(c), QVariant());
            }
            calculate(r);
        }
    }
    pages_.insert(page, std::move(rows));
    pageLru_.push_front(page);
    while (int(pageLru_.size()) > kMaxPages) {
        pages_.remove(pageLru_.back());
        pageLru_.pop_back();
    }
}

const Record &Table::rowAt(int index)
{
    requireOpen();
    ensureKeys(index + 1);
    if (index < 0 || index >= int(keys_.size()))
        return empty_;
    const int page = index / kPage;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        fetchPage(page);
        it = pages_.find(page);
    } else if (pageLru_.front() != page) {
        pageLru_.remove(page);
        pageLru_.push_front(page);
    }
    return it.value()[index - page * kPage];
}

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

void Table::setCurrent(int index)
{
    const bool same = index == cur_;
    cur_ = index;
    curId_ = (index >= 0 && index < int(keys_.size())) ? keys_[index] : 0;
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
    // Going to the first record needs only the first keys of a view read anew.
    if (!keysValid_)
        goFirst_ = true;
    ensureKeys(1);
    const bool any = !keys_.empty();
    setCurrent(any ? 0 : -1);
    bof_ = true;
    eof_ = !any;
    return any;
}

bool Table::last()
{
    requireBrowse("przejściem");
    ensureKeys();
    const bool any = !keys_.empty();
    setCurrent(any ? int(keys_.size()) - 1 : -1);
    eof_ = true;
    bof_ = !any;
    return any;
}

bool Table::next()
{
    requireBrowse("przejściem");
    ensureKeys(cur_ + 2);
    if (cur_ + 1 < int(keys_.size())) {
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
    ensureKeys(cur_ + 1);
    if (cur_ > 0 && !keys_.empty()) {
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

int Table::recNo()
{
    requireOpen();
    if (state_ == State::Insert)
        return 0;
    ensureKeys(cur_ + 1);
    return keys_.empty() ? 0 : cur_ + 1;
}

int Table::recordCount()
{
    requireOpen();
    ensureKeys(1);
    if (keysComplete_)
        return int(keys_.size());
    if (count_ < 0) {
        Where w = buildWhere();
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(layout_->sqlTable());
        if (!w.parts.isEmpty())
            sql += QLatin1String(" WHERE ") + w.parts.join(QLatin1String(" AND "));
        QSqlQuery q = db_.run(sql, w.params);
        count_ = q.next() ? q.value(0).toInt() : 0;
    }
    return count_;
}

bool Table::moveTo(int recNo)
{
    requireBrowse("przejściem");
    ensureKeys();
    if (recNo < 1 || recNo > int(keys_.size()))
        return false;
    setCurrent(recNo - 1);
    eof_ = bof_ = false;
    return true;
}

qint64 Table::currentId()
{
    if (state_ == State::Insert || state_ == State::Edit)
        return editBuf_.id;
    ensureKeys(cur_ + 1);
    return (cur_ >= 0 && cur_ < int(keys_.size())) ? keys_[cur_] : 0;
}

bool Table::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    requireBrowse("wyszukiwaniem");
    if (fields.size() != values.size() || fields.isEmpty())
        throw Error(QStringLiteral("Błędne wyszukiwanie."));
    ensureKeys();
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
        QVariant v = Database::toStorage(f, values[i]);
        if (v.isNull()) {
            w.parts << QStringLiteral("%1 IS NULL").arg(c);
            continue;
        }
        if (options.caseInsensitive && f.type == FieldType::Alpha) {
            c = QStringLiteral("LOWER(%1)").arg(c);
            v = v.toString().toLower();
        }
        if (options.partial && f.type == FieldType::Alpha) {
            const QString s = v.toString();
            w.parts << QStringLiteral("SUBSTR(%1, 1, %2) = :%3").arg(c).arg(s.size()).arg(p);
        } else {
            w.parts << QStringLiteral("%1 = :%2").arg(c, p);
        }
        w.params.insert(p, v);
    }
    QString sql = QStringLiteral("SELECT _id FROM %1 WHERE %2 ORDER BY %3")
                      .arg(layout_->sqlTable(), w.parts.join(QLatin1String(" AND ")), orderClause(false));
    QSqlQuery q = db_.run(sql, w.params);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        auto it = std::find(keys_.begin(), keys_.end(), id);
        if (it != keys_.end()) {
            setCurrent(int(it - keys_.begin()));
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

// ---- writing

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
    if (keysValid_)
        curId_ = (cur_ >= 0 && cur_ < int(keys_.size())) ? keys_[cur_] : 0;
    if (!blankReady_) {
        blank_.values.resize(layout_->fieldCount());
        for (int i = 0; i < layout_->fieldCount(); ++i)
            blank_.values[i] = Database::fromStorage(layout_->field(i), QVariant());
        blankReady_ = true;
    }
    editBuf_ = blank_; // shared until the first value is set
    calculate(editBuf_);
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
    moved();
}

void Table::edit()
{
    requireOpen();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    ensureKeys(cur_ + 1);
    if (keys_.empty() || cur_ < 0)
        throw Error(QStringLiteral("Brak rekordu do zmiany."));
    editBuf_ = fetchById(keys_[cur_]);
    readBuf_ = editBuf_;
    // The row as it is now, so that the form shows what it will change.
    const int page = cur_ / kPage;
    auto it = pages_.find(page);
    if (it != pages_.end())
        it.value()[cur_ - page * kPage] = editBuf_;
    setState(State::Edit);
}

void Table::setValue(const QString &name, const QVariant &value)
{
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest w trybie edycji ani dopisywania.").arg(layout_->name()));
    // Records are filled by the same names over and over: spare lower-casing them.
    int i = setNames_.value(name, -1);
    if (i < 0) {
        i = fieldIndex(name);
        if (setNames_.size() < 256)
            setNames_.insert(name, i);
    }
    if (i >= layout_->fieldCount()) {
        editBuf_.values[i] = value;
        Q_EMIT fieldChanged(calc_[i - layout_->fieldCount()].name);
        return;
    }
    const FieldDef &f = layout_->field(i);
    if (f.type == FieldType::AutoInc)
        throw Error(QStringLiteral("Pole \"%1\" nadaje baza danych.").arg(f.name));
    editBuf_.values[i] = Database::fromStorage(f, Database::toStorage(f, value));
    Q_EMIT fieldChanged(f.name);
}

void Table::post()
{
    requireOpen();
    if (state_ == State::Browse)
        return;
    if (beforePost_)
        beforePost_(*this);
    const int n = layout_->fieldCount();
    std::vector<qint64> numbers; // of the store-numbered columns, for the next insert
    quint64 countedIn = 0;
    if (state_ == State::Insert) {
        // Only a store-numbered column needs its read and the insert together.
        // Inside a longer transaction the numbers read once go on counting:
        // the numbering lock keeps other programs out until it ends.
        const quint64 outer = db_.transactionSerial();
        const bool counted = outer != 0 && numberedIn_ == outer;
        std::optional<Transaction> tx;
        for (int i = 0; i < n; ++i) {
            if (layout_->field(i).type != FieldType::AutoInc)
                continue;
            if (!tx) {
                tx.emplace(db_);
                const QString lock = db_.dialect().lockForNumbering(layout_->sqlTable());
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
        db_.ready();
        stored_.resize(n);
        for (int i = 0; i < n; ++i)
            stored_[i] = Database::toStorage(layout_->field(i), editBuf_.values[i]);
        if (!inserterAsked_) {
            inserterAsked_ = true;
            inserter_ = db_.dialect().rowInserter(db_, *layout_);
        }
        qint64 id = 0;
        if (inserter_) {
            if (!inserter_->insert(stored_, id)) {
                const Failure kind = inserter_->failure();
                const Error e = db_.failed(kind, inserter_->errorText());
                if (kind != Failure::Other)
                    throw e;
                throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                                .arg(layout_->name(), inserter_->errorText()));
            }
        } else {
            if (!insertQuery_) {
                QStringList cols, marks;
                for (int i = 0; i < n; ++i) {
                    cols << layout_->sqlColumn(i);
                    marks << QStringLiteral("?");
                }
                insertSql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                                 .arg(layout_->sqlTable(), cols.join(QLatin1String(", ")),
                                      marks.join(QLatin1String(", ")), db_.dialect().returningId());
                insertQuery_ = std::make_unique<QSqlQuery>(db_.sql());
                if (!insertQuery_->prepare(insertSql_)) {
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
            if (outer != 0) {
                for (qint64 &number : numbers)
                    ++number;
                countedIn = outer;
            }
        }
        editBuf_.id = id;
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
        tx.commit();
        curId_ = editBuf_.id;
    }
    setState(State::Browse);
    invalidate(true);
    db_.notifyWritten(layout_->name(), this); // forgets the numbers read before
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
    editBuf_ = Record{};
    readBuf_ = Record{};
    setState(State::Browse);
    pages_.clear();
    pageLru_.clear();
    changed();
    moved();
}

void Table::remove()
{
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    requireBrowse("usunięciem");
    ensureKeys(cur_ + 2); // enough to know whether a record follows
    if (keys_.empty() || cur_ < 0)
        throw Error(QStringLiteral("Brak rekordu do usunięcia."));
    if (beforeDelete_)
        beforeDelete_(*this);
    const qint64 id = keys_[cur_];
    db_.run(QStringLiteral("DELETE FROM %1 WHERE _id = :id").arg(layout_->sqlTable()), {{QStringLiteral("id"), id}});
    const bool wasLast = cur_ == int(keys_.size()) - 1;
    keys_.erase(keys_.begin() + cur_);
    if (count_ > 0)
        --count_;
    pages_.clear();
    pageLru_.clear();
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
    if (frozen_++ == 0)
        Q_EMIT frozenChanged(true);
}

void Table::enableControls()
{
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
    return i < layout_->fieldCount() ? layout_->field(i).name : calc_.value(i - layout_->fieldCount()).name;
}

FieldType Table::fieldType(int i) const
{
    return i < layout_->fieldCount() ? layout_->field(i).type : calc_.value(i - layout_->fieldCount()).type;
}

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

QVariant Table::valueAt(int index) const
{
    if (state_ == State::Edit || state_ == State::Insert)
        return editBuf_.values.value(index);
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("Tabela \"%1\" nie jest otwarta.").arg(layout_->name()));
    // Reading never changes what the view shows, but may fetch it.
    auto *self = const_cast<Table *>(this);
    self->ensureKeys(cur_ + 1);
    if (cur_ < 0 || cur_ >= int(keys_.size()))
        return index < layout_->fieldCount() ? Database::fromStorage(layout_->field(index), QVariant()) : QVariant();
    return self->rowAt(cur_).values.value(index);
}

} // namespace store
