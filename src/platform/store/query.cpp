/*
 * Runs the statement once through Database::run, copies every row into memory and then serves
 * movement and field lookups from that copy. open resets through close, fills columns_ and rows_,
 * then moves to the first row; cur_ is -1 and eof_ true whenever there is no current row.
 */
#include "query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace store {

void Query::open()
{
    close();
    QSqlQuery q = db_.run(sql_, params_);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        columns_ << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i) {
            // A server's driver gives NULL as the type's zero: keep it empty.
            QVariant v = q.isNull(i) ? QVariant() : q.value(i);
            // A text that is an ISO date is given back as a date.
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                // For example, "2024-03-15" becomes a QDate, while "2024-3-15" and "2024-02-30"
                // remain text.
                if (s.size() == 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
                    const QDate d = QDate::fromString(s, Qt::ISODate);
                    if (d.isValid())
                        v = d;
                }
            }
            row[i] = v;
        }
        rows_.push_back(std::move(row));
    }
    open_ = true;
    first();
}

void Query::close()
{
    columns_.clear();
    rows_.clear();
    cur_ = -1;
    eof_ = true;
    open_ = false;
}

bool Query::first()
{
    // An empty result leaves no current row, so valueAt gives empty values.
    cur_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    return !eof_;
}

bool Query::next()
{
    if (cur_ + 1 < int(rows_.size())) {
        ++cur_;
        return true;
    }
    // cur_ stays on the last row; only eof_ changes.
    eof_ = true;
    return false;
}

int Query::findField(const QString &name) const
{
    // Case-insensitive, and the first of any duplicate column names wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::fieldIndex(const QString &name) const
{
    const int i = findField(name);
    if (i < 0)
        throw Error(QStringLiteral("Zapytanie nie zwraca pola \"%1\".").arg(name));
    return i;
}

QVariant Query::valueAt(int index) const
{
    // Out of range only when there is no current row; the column index is left to QVector::value,
    // which gives an empty value beyond the end.
    if (cur_ < 0 || cur_ >= int(rows_.size()))
        return QVariant();
    return rows_[cur_].value(index);
}

} // namespace store
