#pragma once

#include "schema.h"

#include "platform/text/currency.h"

#include <QDate>
#include <QVariant>
#include <QVector>

namespace store {

// One record as a view holds it: the stored columns in declaration order, then
// the calculated ones.
struct Record {
    QVector<QVariant> values;
    qint64 id = 0;  // row id; 0 until stored
    qint64 ver = 0; // row version read with the values
};

// Typed reading of a record by column name, shared by views, query results and
// the rows handed to record filters and calculated-field handlers.
class FieldReader {
public:
    virtual ~FieldReader() = default;

    // Position of a column; throws Error for an unknown name.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant valueAt(int index) const = 0;
    bool hasField(const QString &name) const;

    QVariant value(const QString &name) const { return valueAt(fieldIndex(name)); }
    QString text(const QString &name) const;
    qint64 integer(const QString &name) const;
    double number(const QString &name) const;
    // An amount exactly, in the one money type; NULL is zero.
    text::Currency money(const QString &name) const;
    QDate date(const QString &name) const;
    bool logical(const QString &name) const;
    // Empty: NULL, or text of no characters.
    bool isEmpty(const QString &name) const;

protected:
    virtual int findField(const QString &name) const = 0; // -1 when unknown
};

// A column added to a view whose value a handler computes on every fetch.
struct CalcField {
    QString name;
    FieldType type = FieldType::Number;
};

// A record of a table handed to filters and calculated-field handlers.
class RowRef : public FieldReader {
public:
    RowRef(const TableLayout &layout, const QVector<CalcField> &calc, Record &record)
        : layout_(layout), calc_(calc), record_(record)
    {
    }
    int fieldIndex(const QString &name) const override;
    QVariant valueAt(int index) const override { return record_.values.value(index); }
    // Sets a calculated column (or any column of this in-memory copy).
    void setValue(const QString &name, const QVariant &value);
    const Record &record() const { return record_; }

protected:
    int findField(const QString &name) const override;

private:
    const TableLayout &layout_;
    const QVector<CalcField> &calc_;
    Record &record_;
};

} // namespace store
