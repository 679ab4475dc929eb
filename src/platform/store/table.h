#pragma once

#include "database.h"
#include "fields.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace store {

enum class State { Inactive, Browse, Edit, Insert };

// A record filter may also say, as SQL, which rows it can accept so that the
// database narrows the rows first. `exact` means the SQL says all of it and the
// callback need not run.
struct SqlPredicate {
    QString sql; // over the table's columns, :named parameters
    QVariantMap params;
    bool exact = false;
};

struct LocateOptions {
    bool partial = false;         // value is a prefix of the column's text
    bool caseInsensitive = false;
};

// A view (cursor) of one table: its own current record, order, master link,
// filters and range. The view holds one stretch of its keys in view order,
// read from the database around the place being looked at and grown as the
// user moves on; records are fetched by pages as they are needed. So a view
// over a million rows opens, locates, changes order and scrolls without
// reading every key.
class Table : public QObject, public FieldReader {
    Q_OBJECT
public:
    using RecordFilter = std::function<bool(const RowRef &row)>;
    using Pushdown = std::function<SqlPredicate()>;
    using CalcHandler = std::function<void(RowRef &row)>;
    using Event = std::function<void(Table &table)>;

    Table(Database &db, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    Database &database() const { return db_; }
    const TableLayout &layout() const { return *layout_; }
    QString tableName() const { return layout_->name(); }

    // ---- opening
    void open();  // throws Error when the table is missing
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    void refresh(); // read again; keeps the current record when it is still there
    // For the small tables a program keeps in memory (rates, dictionaries):
    // reads the view again when any desk has changed the table since the
    // last call, judged by a cheap mark of its rows (count, row versions,
    // row ids). True when it read again. Only in browse.
    bool refreshIfChanged();

    // ---- what the view shows
    void setIndexName(const QString &indexName); // "" = natural order
    QString indexName() const { return indexName_; }
    void setOrderFields(const QStringList &fields);
    QStringList orderFields() const { return order_; }
    void setMaster(Table *master, const QStringList &masterFields, const QStringList &detailFields);
    void setMaster(Table *master, const QString &masterField, const QString &detailField)
    {
        setMaster(master, QStringList{masterField}, QStringList{detailField});
    }
    void clearMaster();
    // Paradox-style filter expression; throws Error on a malformed one.
    void setFilterExpression(const QString &expression);
    QString filterExpression() const { return filterText_; }
    void setRecordFilter(RecordFilter filter, Pushdown pushdown = {});
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    // Range on the columns of the current order; empty lists cancel it.
    void setRange(const QVariantList &from, const QVariantList &to);
    void cancelRange();

    // ---- moving
    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const;
    bool bof() const;
    int recNo();       // 1-based; 0 when the view is empty
    int recordCount(); // rows the view shows now
    bool isEmpty(); // without counting
    using FieldReader::isEmpty;
    bool moveTo(int recNo);
    // Whether a record comes before / after the current one, without counting.
    bool hasPrior();
    bool hasNext();

    // For a grid over a large view: the current record's place and the rows
    // as the grid shows them. Where counting would keep the clerk waiting the
    // place is guessed from the order's values, and the exact count follows in
    // the background (placesCorrected); the rows shown around the current
    // record are the right ones at once. The calls above always count.
    int shownRecNo();
    const Record &shownRowAt(int index);
    bool moveToShown(int recNo);
    // The record number (exact) of a place as shown.
    int recNoOfShown(int shownRecNo);
    // Every row the view shows, in its order and with its calculated fields,
    // handed to `row` one by one from a single statement: an export of a large
    // view reads it once instead of page by page. The current record and the
    // rows read for display stay as they are. Only in browse. `fields` (by
    // fieldIndex) are those the caller reads: unless calculated fields or a
    // record filter need the whole row, only they are read, the others
    // staying empty.
    void forEachRow(const std::function<void(const Record &row)> &row, const QList<int> &fields = {});
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {})
    {
        return locate(QStringList{field}, QVariantList{value}, options);
    }

    // ---- writing
    State state() const { return state_; }
    void append(); // new record in Insert state; the new-record event fills it
    void insert() { append(); }
    void edit();   // reads the current record again, then Edit state
    void post();   // throws Error, staying in Edit/Insert, when refused
    void cancel();
    void remove(); // the before-delete event may throw to keep the record
    void setValue(const QString &name, const QVariant &value);
    void setText(const QString &name, const QString &v) { setValue(name, v); }
    void setInteger(const QString &name, qint64 v) { setValue(name, v); }
    void setNumber(const QString &name, double v) { setValue(name, v); }
    void setMoney(const QString &name, text::Currency v) { setValue(name, v.toDouble()); }
    void setDate(const QString &name, const QDate &v) { setValue(name, v); }
    void setLogical(const QString &name, bool v) { setValue(name, v); }
    void clear(const QString &name) { setValue(name, QVariant()); }
    qint64 currentId();

    // ---- events and calculated fields
    void setOnNewRecord(Event e) { onNewRecord_ = std::move(e); }
    void setBeforeDelete(Event e) { beforeDelete_ = std::move(e); }
    void setBeforePost(Event e) { beforePost_ = std::move(e); }
    void addCalcField(const QString &name, FieldType type);
    void setCalcHandler(CalcHandler h);

    // ---- display
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return frozen_ > 0; }
    // Row `index` (0-based) of the view with its calculated fields, for grids.
    const Record &rowAt(int index);
    int fieldCount() const { return layout_->fieldCount() + int(calc_.size()); }
    QString fieldName(int i) const;
    FieldType fieldType(int i) const;

    // ---- FieldReader: the current record (or the record being edited)
    int fieldIndex(const QString &name) const override;
    QVariant valueAt(int index) const override;

Q_SIGNALS:
    void currentChanged();          // another record became current
    void dataChanged();             // rows may have changed, come or gone
    void stateChanged(store::State state);
    void fieldChanged(const QString &field); // a value set in the record being edited
    void frozenChanged(bool frozen);
    // The places shown were a guess: every shown row moves by `delta`.
    void placesCorrected(int delta);

protected:
    int findField(const QString &name) const override;

private:
    QString changeMark_; // of the rows as refreshIfChanged last saw them
    struct Where {
        QStringList parts;
        QVariantMap params;
        bool none = false; // nothing can match (no master record)
    };

    // The order values and row id of one record: where it stands in the view.
    struct Key {
        QVariantList values; // as stored
        qint64 id = 0;
    };

    void requireOpen() const;
    void requireBrowse(const char *what) const;
    Where buildWhere();
    QString orderClause(bool sortRows, bool descending = false) const;
    QStringList orderColumns() const;
    QStringList orderSqlColumns(bool scan = false) const;
    QString selectList() const;
    bool filterInCpp() const;
    bool passesFilter(Record &r) const;
    QString whereSql(const Where &w, const QString &extra = QString()) const;

    // The stretch of keys.
    void ensureWindow();
    void ensureCurrentInWindow();
    void ensureIndex(int index);
    int knownBase();
    void readAll(const Where &w);
    void readEnd(bool first, int n);
    void readAround(const Key &key);
    bool readAroundCurrent();
    bool extend(bool forward, int n);
    void reread();
    void replaced(int curAt, int curShown);
    int shownPlaceOfCurrent() const;
    void seekIds(const Where &w, const Key &from, bool after, int limit, std::vector<qint64> &out);
    QString lexCondition(const QStringList &cols, const Key &k, int fromColumn, bool after, QVariantMap &params) const;
    std::optional<Key> keyOf(qint64 id, const Where *w = nullptr);
    int countBefore(const Key &k);
    std::vector<std::pair<QString, QVariantMap>> countBeforeSql(const Key &k);
    void rememberAnchor();
    // Places shown from a guess.
    int shownBase();
    int guessPlace(const Key &k);
    std::optional<Key> guessKey(int index);
    void askExactBase();
    void counted(quint64 owner, quint64 ticket, int rows);
    void correctShown();
    void farJump(int index);
    bool orderBounds();
    Key keyFrom(const Record &r) const;

    void reordered();
    void invalidate(bool keepPosition = true, bool notifyDetails = true);
    void invalidateFromOutside(const QString &table, const QObject *writer);
    void masterMoved();
    const Record &rowRel(int rel);
    const Record &currentRecord();
    Record readRow(QSqlQuery &q, int offset) const;
    Record fetchById(qint64 id);
    void calculate(Record &r) const;
    void moved();
    void changed();
    void setCurrent(int rel);
    void setCurrentOutside(qint64 id);
    int currentAt() const;
    void setState(State s);
    QVariant masterValue(int i);

    Database &db_;
    QPointer<Database> database_; // null once the database is gone
    std::shared_ptr<const TableLayout> layout_;
    State state_ = State::Inactive;

    QString indexName_;
    QStringList order_;
    QPointer<Table> master_;
    QStringList masterFields_, detailFields_;
    std::vector<QPointer<Table>> details_;
    QString filterText_;
    QString filterSql_;
    QVariantMap filterParams_;
    RecordFilter recordFilter_;
    Pushdown pushdown_;
    bool filtered_ = false;
    QVariantList rangeFrom_, rangeTo_;

    // What the view shows: keys_ is a contiguous stretch of the view's keys.
    std::vector<qint64> keys_;
    bool keysValid_ = false;
    int base_ = -1;     // view index of keys_[0]; -1 until counted
    bool head_ = false; // the stretch starts at the view's first row
    bool tail_ = false; // ... and ends at its last
    int count_ = -1;    // rows in view; -1 until counted
    static constexpr int kFirstKeys = 1024;
    static constexpr int kStep = 256;
    static constexpr int kNear = 8192;
    // While base_ is not counted, the view index of keys_[0] as shown: a guess
    // that the background count corrects; -1 when nothing was shown from a guess.
    int shown_ = -1;
    int curShown_ = -1;        // the current record's place as shown, when outside the stretch
    quint64 countTicket_ = 0;  // the background count asked for the stretch
    quint64 owner_ = 0;        // this view, to the background count
    QVariant boundLow_, boundHigh_; // the lowest and highest value of the order's first column
    bool boundsRead_ = false;
    int frontShift_ = 0;       // keys read before the stretch's front since the count was asked
    bool countConnected_ = false;
    QTimer *countTimer_ = nullptr;
    static constexpr int kCountDelayMs = 200;
    void requestExactBase();
    void baseCounted();
    void queueCorrection(int delta);
    int cur_ = -1;         // current record's place in keys_; -1 outside the stretch or none
    qint64 curId_ = 0;     // kept across a re-read of the keys
    int curAt_ = -1;       // its view index when the stretch does not say it
    std::optional<Record> anchor_; // the current record as last read, should it be gone
    bool goFirst_ = false; // after a master move, the first record
    bool eof_ = true, bof_ = true;

    // Records fetched for display, by row id.
    static constexpr int kPage = 64;
    static constexpr int kMaxRows = 4096;
    QHash<qint64, Record> rows_;
    Record empty_;

    Record editBuf_;
    Record readBuf_; // the row as edit() read it: what this user changed is measured against it
    QVector<CalcField> calc_;
    CalcHandler calcHandler_;
    Event onNewRecord_, beforeDelete_, beforePost_;
    int frozen_ = 0;
    bool pendingMove_ = false, pendingChange_ = false;
    std::unique_ptr<QSqlQuery> insertQuery_;
    // The dialect's own way of inserting, when it has one; else insertQuery_.
    std::unique_ptr<RowInserter> inserter_;
    bool inserterAsked_ = false;
    // New records held back inside a write transaction.
    std::unique_ptr<BatchInserter> batch_;
    quint64 batchCheckedIn_ = 0;
    bool batchable_ = false;
    bool batches(quint64 transaction);
    void dropBatch();
    std::vector<QVariant> stored_; // the record being inserted, as stored
    Record blank_;                 // a new record's values, built once
    QHash<QString, int> setNames_; // names given to setValue, as written
    bool blankReady_ = false;
    // Numbers of the store-numbered columns for the next insert, valid while
    // the transaction that read them under the numbering lock goes on and no
    // one else wrote the table.
    std::vector<qint64> nextNumbers_;
    quint64 numberedIn_ = 0;
};

} // namespace store
