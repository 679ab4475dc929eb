#include "appender.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstring>

namespace store {

namespace {

// Dates are stored as ISO text, as Database::toStorage writes them.
int isoDate(const QDate &d, char (&buf)[16])
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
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

} // namespace

// The SQLite library's own statement when the connection is SQLite (Qt's
// driver costs about twice the insert itself per row); a Qt query otherwise.
struct Appender::Statement {
    sqlite3 *handle = nullptr;
    sqlite3_stmt *stmt = nullptr;
    std::unique_ptr<QSqlQuery> query;
    ~Statement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

Appender::Appender(Database &db, const QString &tableName)
    : db_(db), layout_(db.layout(tableName)), stmt_(std::make_unique<Statement>())
{
    values_.resize(layout_->fieldCount());
    QStringList cols, marks;
    for (int i = 0; i < layout_->fieldCount(); ++i) {
        if (layout_->field(i).type == FieldType::AutoInc)
            throw Error(QStringLiteral("Tabela \"%1\" ma pole numerowane przez bazę danych; "
                                       "dopisuj jej rekordy pojedynczo.")
                            .arg(layout_->name()));
        cols << layout_->sqlColumn(i);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(layout_->sqlTable(), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    const QVariant h = db.sql().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        stmt_->handle = *static_cast<sqlite3 *const *>(h.data());
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(stmt_->handle, text.constData(), int(text.size()), &stmt_->stmt, nullptr) != SQLITE_OK)
            throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(stmt_->handle))));
    } else {
        stmt_->query = std::make_unique<QSqlQuery>(db.sql());
        if (!stmt_->query->prepare(sql))
            throw Error(QStringLiteral("Błąd bazy danych: %1").arg(stmt_->query->lastError().text()));
    }
    resetValues();
}

Appender::~Appender()
{
    if (!told_)
        finish();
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
    Value &v = values_[field];
    v.kind = Value::Text;
    v.text = f.width > 0 && value.size() > f.width ? value.left(f.width) : value;
}

void Appender::setInteger(int field, qint64 value)
{
    checked(field, {FieldType::LongInt, FieldType::ShortInt, FieldType::Logical});
    values_[field].kind = Value::Integer;
    values_[field].integer = value;
}

void Appender::setNumber(int field, double value)
{
    checked(field, {FieldType::Number, FieldType::Money});
    values_[field].kind = Value::Number;
    values_[field].number = value;
}

void Appender::setDate(int field, const QDate &value)
{
    checked(field, {FieldType::Date});
    if (!value.isValid()) {
        values_[field].kind = Value::Null;
        return;
    }
    values_[field].kind = Value::Date;
    values_[field].date = value;
}

void Appender::clear(int field)
{
    checked(field, {FieldType::Alpha, FieldType::LongInt, FieldType::ShortInt, FieldType::Logical,
                    FieldType::Number, FieldType::Money, FieldType::Date});
    values_[field] = Value{};
    if (layout_->field(field).type == FieldType::Alpha)
        values_[field].kind = Value::Text;
}

void Appender::resetValues()
{
    for (int i = 0; i < layout_->fieldCount(); ++i) {
        values_[i] = Value{};
        // Empty text is '' in every table, never NULL.
        if (layout_->field(i).type == FieldType::Alpha)
            values_[i].kind = Value::Text;
    }
}

void Appender::post()
{
    const int n = layout_->fieldCount();
    if (stmt_->stmt) {
        sqlite3_stmt *s = stmt_->stmt;
        for (int i = 0; i < n; ++i) {
            const Value &v = values_[i];
            switch (v.kind) {
            case Value::Null:
                sqlite3_bind_null(s, i + 1);
                break;
            case Value::Integer:
                sqlite3_bind_int64(s, i + 1, v.integer);
                break;
            case Value::Number:
                sqlite3_bind_double(s, i + 1, v.number);
                break;
            case Value::Text: {
                // A null pointer would bind NULL; empty text stays ''.
                utf8_ = v.text.toUtf8();
                sqlite3_bind_text(s, i + 1, utf8_.isEmpty() ? "" : utf8_.constData(), int(utf8_.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            case Value::Date: {
                char buf[16];
                const int n = isoDate(v.date, buf);
                sqlite3_bind_text(s, i + 1, buf, n, SQLITE_TRANSIENT);
                break;
            }
            }
        }
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                            .arg(layout_->name(), QString::fromUtf8(sqlite3_errmsg(stmt_->handle))));
    } else {
        QSqlQuery &q = *stmt_->query;
        for (int i = 0; i < n; ++i) {
            const Value &v = values_[i];
            switch (v.kind) {
            case Value::Null:
                q.bindValue(i, Database::toStorage(layout_->field(i), QVariant()));
                break;
            case Value::Integer:
                q.bindValue(i, v.integer);
                break;
            case Value::Number:
                q.bindValue(i, v.number);
                break;
            case Value::Text:
                q.bindValue(i, v.text.isNull() ? QString(QLatin1String("")) : v.text);
                break;
            case Value::Date:
                q.bindValue(i, Database::toStorage(layout_->field(i), v.date));
                break;
            }
        }
        if (!q.exec())
            throw Error(QStringLiteral("Nie zapisano rekordu w tabeli \"%1\": %2")
                            .arg(layout_->name(), q.lastError().text()));
        q.finish();
    }
    ++count_;
    told_ = false;
    resetValues();
}

void Appender::finish()
{
    told_ = true;
    db_.notifyWritten(layout_->name(), nullptr);
}

} // namespace store
