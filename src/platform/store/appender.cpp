/*
 * Fills one record at a time and hands it to a bulk writer that the database dialect builds for
 * the table's layout, and registers that writer with the database for the Appender's lifetime. The
 * setters check the column's type and store a converted value in values_, which has one slot per
 * column. post() passes the slots to the writer, counts the record and empties the slots. finish()
 * and the destructor flush the writer and notify the table's views; the destructor does so only
 * when posts came after the last report.
 */
#include "appender.h"

namespace store {

Appender::Appender(Database &db, const QString &tableName) : db_(db), layout_(db.layout(tableName))
{
    values_.resize(layout_->fieldCount());
    // The check runs before the writer exists, so a throw here leaves nothing registered with the
    // database.
    for (int i = 0; i < layout_->fieldCount(); ++i)
        if (layout_->field(i).type == FieldType::AutoInc)
            throw Error(QStringLiteral("Tabela \"%1\" ma pole numerowane przez bazę danych; "
                                       "dopisuj jej rekordy pojedynczo.")
                            .arg(layout_->name()));
    db_.ready();
    writer_ = db_.dialect().bulkWriter(db_, *layout_);
    db_.addBulkWriter(writer_.get());
    resetValues();
}

Appender::~Appender()
{
    db_.removeBulkWriter(writer_.get());
    // A destructor must not throw, so a failed flush is passed to the database instead.
    try {
        writer_->flush();
    } catch (const Error &e) {
        // Nobody is left to catch it here: the transaction refuses to commit.
        db_.noteWriteFailure(e.message());
    }
    // told_ starts true, so an Appender that never posted notifies no one; a post after finish()
    // clears it, and the destructor reports again.
    if (!told_)
        db_.notifyWritten(layout_->name(), nullptr);
}

int Appender::field(const QString &name) const
{
    const int i = layout_->indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("Tabela \"%1\" nie ma pola \"%2\".").arg(layout_->name(), name));
    return i;
}

const FieldDef &Appender::checked(int field, std::initializer_list<FieldType> types) const
{
    if (field < 0 || field >= layout_->fieldCount())
        throw Error(QStringLiteral("Tabela \"%1\" nie ma pola numer %2.").arg(layout_->name()).arg(field));
    const FieldDef &f = layout_->field(field);
    for (FieldType t : types)
        if (f.type == t)
            return f;
    throw Error(QStringLiteral("Pole \"%1\" tabeli \"%2\" ma inny typ.").arg(f.name, layout_->name()));
}

void Appender::setText(int field, const QString &value)
{
    const FieldDef &f = checked(field, {FieldType::Alpha});
    BulkValue &v = values_[field];
    v.kind = BulkValue::Text;
    // A width of 0 or less means no cut; at width 10, a 14-character value keeps its first 10.
    v.text = f.width > 0 && value.size() > f.width ? value.left(f.width) : value;
}

void Appender::setInteger(int field, qint64 value)
{
    checked(field, {FieldType::LongInt, FieldType::ShortInt, FieldType::Logical});
    values_[field].kind = BulkValue::Integer;
    values_[field].integer = value;
}

void Appender::setNumber(int field, double value)
{
    const FieldDef &f = checked(field, {FieldType::Number, FieldType::Money});
    values_[field].kind = BulkValue::Number;
    // Amount columns are rounded through Currency to the column's scale, as setMoney does.
    values_[field].number = f.isAmount() ? text::Currency::fromDouble(value).rounded(f.scale).toDouble() : value;
}

void Appender::setMoney(int field, text::Currency value)
{
    const FieldDef &f = checked(field, {FieldType::Number, FieldType::Money});
    values_[field].kind = BulkValue::Number;
    values_[field].number = (f.isAmount() ? value.rounded(f.scale) : value).toDouble();
}

void Appender::setDate(int field, const QDate &value)
{
    checked(field, {FieldType::Date});
    // An invalid date is stored as NULL, not as a date.
    if (!value.isValid()) {
        values_[field].kind = BulkValue::Null;
        return;
    }
    values_[field].kind = BulkValue::Date;
    values_[field].date = value;
}

void Appender::clear(int field)
{
    checked(field, {FieldType::Alpha, FieldType::LongInt, FieldType::ShortInt, FieldType::Logical,
                    FieldType::Number, FieldType::Money, FieldType::Date});
    values_[field] = BulkValue{};
    // As in resetValues, clearing an alpha column leaves empty text, not NULL.
    if (layout_->field(field).type == FieldType::Alpha)
        values_[field].kind = BulkValue::Text;
}

void Appender::resetValues()
{
    for (int i = 0; i < layout_->fieldCount(); ++i) {
        values_[i] = BulkValue{};
        // Empty text is '' in every table, never NULL.
        if (layout_->field(i).type == FieldType::Alpha)
            values_[i].kind = BulkValue::Text;
    }
}

void Appender::post()
{
    // If write throws, count_ and the slots are unchanged, so the caller may retry the same
    // record.
    writer_->write(values_);
    ++count_;
    told_ = false;
    resetValues();
}

void Appender::finish()
{
    // If the flush throws, told_ is not set and the views are not notified.
    writer_->flush();
    told_ = true;
    db_.notifyWritten(layout_->name(), nullptr);
}

} // namespace store
