#pragma once

#include "database.h"

#include "platform/text/currency.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

namespace store {

// Appends many records to one table in bulk (one prepared statement on the
// embedded engine, COPY in batches on a server), for loads of many thousands
// of rows where a view's append and post per record cost too much. Records
// held back in a batch reach the database before any other statement of the
// connection runs. Values are stored as a view stores them: text cut to the
// column's width and '' when empty, empty numbers and dates NULL. Use it
// inside a Transaction; finish() tells the views of the table to read again.
class Appender {
public:
    // Throws Error for an unknown table.
    Appender(Database &db, const QString &tableName);
    ~Appender();
    Appender(const Appender &) = delete;
    Appender &operator=(const Appender &) = delete;

    // Position of a column, for the setters; throws Error for an unknown name.
    int field(const QString &name) const;

    // Values of the next record; every column starts empty. The setter must
    // suit the column's type (text for alpha, integer for the integer and
    // logical kinds, number for number and money, date for date).
    void setText(int field, const QString &value);
    void setInteger(int field, qint64 value);
    void setNumber(int field, double value);
    void setMoney(int field, text::Currency value);
    void setDate(int field, const QDate &value);
    void clear(int field);

    // Inserts the record; throws Error when the database refuses it. All
    // columns are empty again afterwards.
    void post();
    // Tells the views of the table that records were added.
    void finish();
    qint64 count() const { return count_; }

private:
    const FieldDef &checked(int field, std::initializer_list<FieldType> types) const;
    void resetValues();

    Database &db_;
    std::shared_ptr<const TableLayout> layout_;
    std::vector<BulkValue> values_;
    std::unique_ptr<BulkWriter> writer_;
    qint64 count_ = 0;
    bool told_ = true;
};

} // namespace store
