#include "database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTextStream>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

// ---------------------------------------------------------------- aliases

QString Alias::aliasesFile()
{
    const QByteArray over = qgetenv("ORDAX_ALIASES");
    if (!over.isEmpty())
        return QString::fromLocal8Bit(over);
    return QDir::homePath() + QStringLiteral("/.config/ordax/aliases");
}

QString Alias::directory(const QString &alias)
{
    const QByteArray env = qgetenv(alias.toLocal8Bit().constData());
    if (!env.isEmpty())
        return QDir(QString::fromLocal8Bit(env)).absolutePath();

    QFile f(aliasesFile());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
                return QDir(line.mid(eq + 1).trimmed()).absolutePath();
        }
    }
    return QDir(QStringLiteral("data")).absolutePath();
}

QString Alias::databaseFile(const QString &directory)
{
    return QDir(directory).filePath(QString::fromLatin1(kDatabaseFileName));
}

// ---------------------------------------------------------------- data files

void createDataFile(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDataFileMode);
    // The mode given to open() passes through the umask; fchmod does not.
    if (fd < 0 || ::fchmod(fd, kDataFileMode) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.constData());
        }
        throw Error(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(file, why));
    }
    ::close(fd);
}

// ---------------------------------------------------------------- database

Database::Database(const QString &connectionName, const QString &directory, bool create,
                   QObject *parent)
    : QObject(parent), connectionName_(connectionName), directory_(directory)
{
    const QString file = Alias::databaseFile(directory);
    if (!create && !QFileInfo::exists(file))
        throw Error(QStringLiteral("Nie znaleziono bazy danych: %1").arg(file));
    if (create && !QFileInfo::exists(directory)) {
        if (!QDir().mkpath(directory)
            || ::chmod(QFile::encodeName(directory).constData(), kDataDirectoryMode) != 0)
            throw Error(QStringLiteral("Nie można utworzyć katalogu bazy danych: %1").arg(directory));
    }
    // SQLite gives the journals the mode of the database file, so a new file
    // made here keeps them from others too.
    if (create && !QFileInfo::exists(file))
        createDataFile(file);

    if (QSqlDatabase::contains(connectionName))
        throw Error(QStringLiteral("Połączenie \"%1\" jest już otwarte.").arg(connectionName));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db_.setDatabaseName(file);
    // Another program may hold the write lock for a while; wait rather than fail.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!db_.open()) {
        const QString why = db_.lastError().text();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw Error(QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(file, why));
    }
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // Large views jump around the table: read pages through memory mapping,
    // not a syscall each. (A larger page cache makes SQLite's sorter slower.)
    q.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
}

Database::~Database()
{
    close();
}

Database *Database::openAlias(const QString &connectionName, const QString &alias, QObject *parent)
{
    return new Database(connectionName, Alias::directory(alias), false, parent);
}

QString Database::fileName() const { return Alias::databaseFile(directory_); }

void Database::close()
{
    if (!db_.isValid())
        return;
    Q_EMIT closing();
    while (depth_ > 0) {
        try {
            rollback();
        } catch (const Error &) {
            depth_ = 0;
        }
    }
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

std::shared_ptr<const TableLayout> Database::layout(const QString &tableName) const
{
    auto l = Catalog::instance().find(tableName);
    if (!l)
        throw Error(QStringLiteral("Nieznana tabela \"%1\".").arg(tableName));
    return l;
}

bool Database::hasTable(const QString &tableName)
{
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(Catalog::normalizeName(tableName));
    return q.exec() && q.next();
}

static QString sqlFailure(const QSqlQuery &q)
{
    const QString text = q.lastError().text();
    if (text.contains(QLatin1String("locked"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return QStringLiteral("Baza danych jest zajęta przez inny program. Spróbuj ponownie za chwilę.");
    return QStringLiteral("Błąd bazy danych: %1").arg(text);
}

QSqlQuery Database::run(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(rewriteSql(sql)))
        throw Error(sqlFailure(q));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        if (!name.startsWith(QLatin1Char(':')))
            name.prepend(QLatin1Char(':'));
        QVariant v = it.value();
        if (v.typeId() == QMetaType::QDate)
            v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
        else if (v.typeId() == QMetaType::Bool)
            v = v.toBool() ? 1 : 0;
        q.bindValue(name, v);
    }
    if (!q.exec())
        throw Error(sqlFailure(q));
    return q;
}

int Database::execute(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = run(sql, params);
    const int n = q.numRowsAffected();
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (head == QLatin1String("DELETE") || head == QLatin1String("UPDATE")
        || head == QLatin1String("INSERT")) {
        // Tell views of the written table; the name follows the verb's keyword.
        static const QRegularExpression re(
            QStringLiteral("^\\s*(?:DELETE\\s+FROM|UPDATE|INSERT\\s+INTO)\\s+\"?([A-Za-z0-9_]+)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(sql);
        if (m.hasMatch())
            notifyWritten(Catalog::normalizeName(m.captured(1)), nullptr);
    }
    return n;
}

void Database::readIds(const QString &sql, const QVariantMap &params, std::vector<qint64> &out)
{
    const QVariant h = db_.driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0 || !h.isValid()) {
        QSqlQuery q = run(sql, params);
        while (q.next())
            out.push_back(q.value(0).toLongLong());
        return;
    }
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
    struct Finalize {
        sqlite3_stmt *s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QByteArray name = ':' + it.key().toUtf8();
        const int i = sqlite3_bind_parameter_index(stmt, name.constData());
        if (i == 0)
            continue;
        const QVariant &v = it.value();
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(stmt, i);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i, v.toDouble());
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                   || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::ULongLong) {
            sqlite3_bind_int64(stmt, i, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("Błąd bazy danych: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
}

QList<qint64> Database::drawCounters(const QString &table, const QStringList &counters)
{
    auto l = layout(table);
    QStringList cols;
    for (const QString &c : counters) {
        const int i = l->indexOf(c);
        if (i < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma licznika \"%2\".").arg(table, c));
        cols << l->sqlColumn(i);
    }
    Transaction tx(*this);
    QSqlQuery q = run(QStringLiteral("SELECT _id, %1 FROM %2 ORDER BY _id LIMIT 1")
                          .arg(cols.join(QLatin1String(", ")), l->sqlTable()));
    if (!q.next())
        throw Error(QStringLiteral("Brak rekordu parametrów w tabeli \"%1\".").arg(table));
    const qint64 id = q.value(0).toLongLong();
    QList<qint64> values;
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i) {
        values << q.value(i + 1).toLongLong();
        sets << QStringLiteral("%1 = COALESCE(%1, 0) + 1").arg(cols[i]);
    }
    q.finish();
    run(QStringLiteral("UPDATE %1 SET %2, _ver = _ver + 1 WHERE _id = :id")
            .arg(l->sqlTable(), sets.join(QLatin1String(", "))),
        {{QStringLiteral("id"), id}});
    tx.commit();
    notifyWritten(l->name(), nullptr);
    return values;
}

void Database::begin()
{
    QSqlQuery q(db_);
    if (depth_ == 0) {
        // IMMEDIATE takes the write lock at once, so that a read-then-write inside
        // the transaction cannot deadlock against another program.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw Error(sqlFailure(q));
    } else {
        if (!q.exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_)))
            throw Error(sqlFailure(q));
    }
    ++depth_;
}

void Database::commit()
{
    if (depth_ <= 0)
        throw Error(QStringLiteral("Brak otwartej transakcji."));
    QSqlQuery q(db_);
    const bool ok = depth_ == 1 ? q.exec(QStringLiteral("COMMIT"))
                                : q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(depth_ - 1));
    if (!ok)
        throw Error(sqlFailure(q));
    --depth_;
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    QSqlQuery q(db_);
    --depth_;
    bool ok;
    if (depth_ == 0) {
        ok = q.exec(QStringLiteral("ROLLBACK"));
    } else {
        ok = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(depth_))
             && q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(depth_));
    }
    // Whatever the views cached may now be gone.
    Q_EMIT tableWritten(QString(), nullptr);
    if (!ok)
        throw Error(sqlFailure(q));
}

void Database::notifyWritten(const QString &table, const QObject *writer)
{
    Q_EMIT tableWritten(table, writer);
}

// ---------------------------------------------------------------- values

// Dates are kept as ISO text; these two run for every date of every row, so
// they avoid the general formatter.
static QString isoDate(const QDate &d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 1 || y > 9999)
        return d.toString(Qt::ISODate);
    char16_t buf[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                        char16_t(u'0' + y % 10), u'-', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'-',
                        char16_t(u'0' + day / 10), char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(buf), 10);
}

static QDate parseIsoDate(const QString &s)
{
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return QDate::fromString(s, Qt::ISODate);
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const int c = s[i].unicode() - u'0';
            if (c < 0 || c > 9)
                return -1;
            v = v * 10 + c;
        }
        return v;
    };
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

QVariant Database::toStorage(const FieldDef &field, const QVariant &value)
{
    const bool empty = !value.isValid() || value.isNull();
    switch (field.type) {
    case FieldType::Alpha: {
        if (empty)
            return QString(QLatin1String(""));
        QString s = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                       : value.toString();
        if (field.width > 0 && s.size() > field.width)
            s.truncate(field.width);
        // A null QString would be bound as NULL; empty text is stored as ''.
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    case FieldType::LongInt:
    case FieldType::ShortInt:
    case FieldType::AutoInc:
        if (empty || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<qlonglong>());
        return value.toLongLong();
    case FieldType::Number:
    case FieldType::Money:
        if (empty || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<double>());
        return value.toDouble();
    case FieldType::Date: {
        QDate d = value.typeId() == QMetaType::QDate ? value.toDate() : parseIsoDate(value.toString());
        if (empty || !d.isValid())
            return QVariant(QMetaType::fromType<QString>());
        return isoDate(d);
    }
    case FieldType::Logical:
        if (empty)
            return QVariant(QMetaType::fromType<int>());
        return value.toBool() ? 1 : 0;
    }
    return value;
}

QVariant Database::fromStorage(const FieldDef &field, const QVariant &stored)
{
    const bool empty = stored.isNull();
    switch (field.type) {
    case FieldType::Alpha:
        return empty ? QString(QLatin1String("")) : stored.toString();
    case FieldType::LongInt:
    case FieldType::ShortInt:
    case FieldType::AutoInc:
        return empty ? QVariant() : QVariant(stored.toLongLong());
    case FieldType::Number:
    case FieldType::Money:
        return empty ? QVariant() : QVariant(stored.toDouble());
    case FieldType::Date: {
        if (empty)
            return QVariant();
        const QDate d = parseIsoDate(stored.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Logical:
        return empty ? QVariant() : QVariant(stored.toLongLong() != 0);
    }
    return stored;
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Database &db) : db_(db) { db_.begin(); }

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.rollback();
        } catch (const Error &) {
        }
    }
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

// ---------------------------------------------------------------- sql rewrite

QString rewriteSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    const int n = int(sql.size());
    int i = 0;
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a literal or quoted identifier whole; "" / '' escape themselves.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (c == QLatin1Char('"')) {
                QString ident = sql.mid(i + 1, j - i - 1);
                if (ident.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                    ident.chop(3);
                out += QLatin1Char('"') + ident.toLower() + QLatin1Char('"');
            } else {
                out += sql.mid(i, j - i + 1);
            }
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isWord(sql[i + 1])) {
            // A named parameter: copy as it is.
            int j = i + 1;
            while (j < n && isWord(sql[j]))
                ++j;
            out += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (isWord(c) && (i == 0 || !isWord(sql[i - 1]))) {
            int j = i;
            while (j < n && isWord(sql[j]))
                ++j;
            QString word = sql.mid(i, j - i);
            // "name.db" names a table.
            if (j + 2 < n + 0 && sql.mid(j, 3).compare(QLatin1String(".db"), Qt::CaseInsensitive) == 0
                && (j + 3 >= n || !isWord(sql[j + 3]))
                && Catalog::instance().find(word)) {
                out += TableLayout::quote(word);
                i = j + 3;
                continue;
            }
            const bool digitFirst = word[0].isDigit();
            bool hasLetter = false;
            for (QChar ch : word)
                hasLetter = hasLetter || ch.isLetter() || ch == QLatin1Char('_');
            if ((digitFirst && hasLetter) || word.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0) {
                // Preceded by '.' or standing alone: an identifier either way. A
                // number like 1e5 has no '_' and is not a column name.
                const bool looksNumeric = digitFirst && !word.contains(QLatin1Char('_'));
                if (!looksNumeric) {
                    out += TableLayout::quote(word);
                    i = j;
                    continue;
                }
            }
            out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace store
