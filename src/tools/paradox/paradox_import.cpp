/*
 * Fills the store's tables from a folder of Paradox tables of the same names, in one transaction.
 * findParadoxTables pairs each known .DB file with its .MB memo file. Importer::prepare opens
 * every file and matches its columns to ours by name, throwing on a type that cannot fit before
 * anything is written. run then refuses tables that already hold records unless asked to replace
 * them, empties and refills each table through a Sink, puts back the seed records the files did
 * not bring, raises counters and commits. Texts are decoded from each table's code page, and user
 * passwords are stored only as hashes.
 */
#include "tools/paradox/paradox_import.h"

#include "tools/upgrade/counters.h"
#include "tools/paradox/paradox_file.h"
#include "tools/upgrade/records.h"

#include "common/passwords.h"
#include "platform/store/appender.h"
#include "platform/store/schema.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace store;

namespace tools {

namespace {

using Kind = ParadoxFile::Kind;

// Tables of one record that hold settings: Upgrade's record is no data of the
// office, the file's record takes its place.
bool isSettingsTable(const QString &table)
{
    static const QStringList names = {QStringLiteral("param"), QStringLiteral("dparam"), QStringLiteral("rparam"),
                                      QStringLiteral("viopt"), QStringLiteral("temp1")};
    return names.contains(table);
}

// The data version belongs to the layout Upgrade has just made, not to the files.
bool isVersionTable(const QString &table)
{
    // findParadoxTables skips these tables, so the version set by Upgrade stays.
    return table == QLatin1String("ver") || table == QLatin1String("dver") || table == QLatin1String("rver");
}

// Records a new database starts with: they do not make a table "hold records".
// A dictionary keeps its entry 0 ("none") when the file brings none.
struct Seed {
    // The condition is pasted into SQL twice: negated in holdsRecords and as the filter of
    // readRows.
    const char *table;
    const char *where;   // SQL condition on the seed records
    // The user table has no key here; its admin account is kept separately in importTable.
    const char *keepKey; // column telling whether the file brought its own; empty: the file's records replace it
};

const QList<Seed> &seeds()
{
    static const QList<Seed> list = {
        {"user", "login = 'admin'", ""},
        {"detyp", "numer = 0", "Numer"},
        {"depar", "numer = 0", "Numer"},
        {"demiejsc", "numer = 0", "Numer"},
        {"dedzial", "numer = 0", "Numer"},
        {"deplac", "numer = 0", "Numer"},
        {"dekonto", "numer = 0", "Numer"},
    };
    return list;
}

// nullptr for a table without seed records.
const Seed *seedOf(const QString &table)
{
    for (const Seed &s : seeds())
        if (table == QLatin1String(s.table))
            return &s;
    return nullptr;
}

QString whereRecord(const QString &file, int recno, const QString &column)
{
    return QStringLiteral("Plik %1, rekord %2, kolumna \"%3\"").arg(file).arg(recno + 1).arg(column);
}

// Decodes the texts of one file from the code page its header names.
class TextDecoder {
public:
    // Code pages 0 and 1250 use the built-in Windows-1250 decoder. Codes 874 to 1258, except 1200,
    // are asked for as "windows-N", all others as "IBMN"; for example 852 gives "IBM852". "CPN" is
    // tried last, and a code page known by none of these names throws.
    TextDecoder(int codePage, const QString &file)
    {
        if (codePage == 0 || codePage == 1250)
            return;
        const QByteArray name = codePage >= 874 && codePage <= 1258 && codePage != 1200
                                    ? QByteArray("windows-") + QByteArray::number(codePage)
                                    : QByteArray("IBM") + QByteArray::number(codePage);
        decoder_.emplace(name.constData());
        if (!decoder_->isValid()) {
            decoder_.emplace(QByteArray(QByteArray("CP") + QByteArray::number(codePage)).constData());
            if (!decoder_->isValid())
                throw Error(QStringLiteral("Plik %1: nieznana strona kodowa %2.").arg(file).arg(codePage));
        }
    }
    QString operator()(const QByteArray &bytes)
    {
        if (!decoder_)
            return text::decodeWindows1250(bytes);
        // Reset so that an unfinished byte sequence at the end of one value does not carry into
        // the next.
        decoder_->resetState();
        return decoder_->decode(bytes);
    }

private:
    std::optional<QStringDecoder> decoder_;
};

// Where the values of one record go: an appender, or a record of a view for
// the few tables whose key the store numbers itself.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void setText(int field, const QString &value) = 0;
    virtual void setInteger(int field, qint64 value) = 0;
    virtual void setNumber(int field, double value) = 0;
    virtual void setDate(int field, const QDate &value) = 0;
    virtual void post() = 0;
};

class AppenderSink : public Sink {
public:
    AppenderSink(Database &db, const QString &table) : appender_(db, table) {}
    void setText(int f, const QString &v) override { appender_.setText(f, v); }
    void setInteger(int f, qint64 v) override { appender_.setInteger(f, v); }
    void setNumber(int f, double v) override { appender_.setNumber(f, v); }
    void setDate(int f, const QDate &v) override { appender_.setDate(f, v); }
    void post() override { appender_.post(); }
    // The appender is finished in the destructor, which is why importTable destroys the sink
    // before writing any other records to the table.
    ~AppenderSink() override { appender_.finish(); }

private:
    Appender appender_;
};

// Collects the values of a record by column name and inserts them on post(), so the store numbers
// the autoincrement key. Clearing after each insert makes every record start empty.
class RecordSink : public Sink {
public:
    RecordSink(Database &db, std::shared_ptr<const TableLayout> layout) : db_(db), layout_(std::move(layout)) {}
    void setText(int f, const QString &v) override { set(f, v); }
    void setInteger(int f, qint64 v) override { set(f, v); }
    void setNumber(int f, double v) override { set(f, v); }
    void setDate(int f, const QDate &v) override { set(f, v); }
    void post() override
    {
        insertRecord(db_, layout_->name(), values_);
        values_.clear();
    }

private:
    void set(int f, const QVariant &v) { values_.insert(layout_->field(f).name, v); }
    Database &db_;
    std::shared_ptr<const TableLayout> layout_;
    QVariantMap values_;
};

bool hasAutoInc(const TableLayout &layout)
{
    for (int i = 0; i < layout.fieldCount(); ++i)
        if (layout.field(i).type == FieldType::AutoInc)
            return true;
    return false;
}

// Whether a column of the file can fill a column of ours.
bool fits(Kind from, FieldType to)
{
    switch (to) {
    case FieldType::Alpha:
        return from == Kind::Alpha || from == Kind::Memo || from == Kind::Short || from == Kind::Long
               || from == Kind::AutoInc;
    case FieldType::LongInt:
    case FieldType::ShortInt:
        return from == Kind::Short || from == Kind::Long || from == Kind::AutoInc || from == Kind::Number
               || from == Kind::Money || from == Kind::Bcd || from == Kind::Alpha;
    case FieldType::Number:
    case FieldType::Money:
        return from == Kind::Short || from == Kind::Long || from == Kind::AutoInc || from == Kind::Number
               || from == Kind::Money || from == Kind::Bcd;
    case FieldType::Date:
        return from == Kind::Date || from == Kind::Timestamp;
    case FieldType::Logical:
        return from == Kind::Logical;
    case FieldType::AutoInc:
        return false;
    }
    return false;
}

QString ourTypeName(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Alpha: return QStringLiteral("tekst %1").arg(f.width);
    case FieldType::LongInt: return QStringLiteral("liczba całkowita");
    case FieldType::ShortInt: return QStringLiteral("liczba całkowita krótka");
    case FieldType::AutoInc: return QStringLiteral("licznik");
    case FieldType::Number: return QStringLiteral("liczba");
    case FieldType::Money: return QStringLiteral("kwota");
    case FieldType::Date: return QStringLiteral("data");
    case FieldType::Logical: return QStringLiteral("wartość logiczna");
    }
    return QString();
}

// One column of the file and the column of ours it fills.
struct Mapping {
    int from;
    int to;
};

// A table found in the folder, opened and matched before anything is written.
struct Plan {
    // The plan owns the open file, so it stays open from prepare() until importTable().
    ParadoxSource source;
    std::unique_ptr<ParadoxFile> file;
    std::shared_ptr<const TableLayout> layout;
    QList<Mapping> columns;
    QStringList skipped;
};

class Importer {
public:
    Importer(Database &db, ParadoxImportProgress progress) : db_(db), progress_(std::move(progress)) {}

    // Every file is opened and matched before the check for records and before any write. If any
    // table is busy and replace is false, nothing is written. total_ is the sum of all records,
    // used for progress. commit() is reached only after every table and the counters are done.
    ParadoxImportReport run(const QString &folder, bool replace)
    {
        std::vector<Plan> plans = prepare(folder);
        if (!replace) {
            QStringList busy;
            for (const Plan &p : plans)
                if (holdsRecords(p.layout->name()))
                    busy << p.layout->name();
            if (!busy.isEmpty())
                throw Error(QStringLiteral("Tabele zawierają już rekordy: %1. Import nie został wykonany; "
                                           "aby zastąpić ich zawartość, użyj opcji --replace.")
                                .arg(busy.join(QStringLiteral(", "))));
        }
        for (const Plan &p : plans)
            total_ += p.file->recordCount();

        Transaction tx(db_);
        for (Plan &p : plans)
            report_.tables << importTable(p);
        raiseCounters();
        tx.commit();
        return report_;
    }

    // When two file columns carry one of our names, the first one wins. Unknown columns are listed
    // as skipped for the report. Columns of ours that are autoincrement are neither mapped nor
    // listed.
    std::vector<Plan> prepare(const QString &folder)
    {
        std::vector<Plan> plans;
        const QList<ParadoxSource> sources = findParadoxTables(folder, &report_.notes);
        for (const ParadoxSource &s : sources) {
            Plan p;
            p.source = s;
            p.layout = db_.layout(s.table);
            p.file = std::make_unique<ParadoxFile>(QDir(folder).filePath(s.file),
                                                   s.memoFile.isEmpty() ? QString() : QDir(folder).filePath(s.memoFile));
            const QList<ParadoxFile::Field> &fields = p.file->fields();
            QList<int> taken;
            for (int i = 0; i < fields.size(); ++i) {
                const int to = p.layout->indexOf(fields[i].name);
                if (to < 0) {
                    p.skipped << fields[i].name;
                    continue;
                }
                const FieldDef &ours = p.layout->field(to);
                if (ours.type == FieldType::AutoInc || taken.contains(to))
                    continue; // numbered anew by the store / a second column of one name
                if (!fits(fields[i].kind, ours.type))
                    throw Error(QStringLiteral("Plik %1: kolumna \"%2\" (%3) nie pasuje do kolumny \"%4\" "
                                               "tabeli %5 (%6).")
                                    .arg(s.file, fields[i].name, ParadoxFile::kindName(fields[i].kind), ours.name,
                                         p.layout->name(), ourTypeName(ours)));
                taken << to;
                p.columns << Mapping{i, to};
            }
            // A file that only shares a name with a table of ours would empty it
            // and fill it with blank records.
            if (p.columns.isEmpty())
                throw Error(QStringLiteral("Plik %1: żadna z jego kolumn nie należy do tabeli %2; to nie jest tabela "
                                           "programów. Import nie został wykonany.")
                                .arg(s.file, p.layout->name()));
            if (p.layout->name() == QLatin1String("user"))
                requireUserColumns(p);
            plans.push_back(std::move(p));
        }
        return plans;
    }

    // The users' table replaces the accounts of the office: only with a name
    // and a password for each.
    static void requireUserColumns(const Plan &p)
    {
        const auto has = [&](const char *column) {
            const int at = p.layout->indexOf(QLatin1String(column));
            return std::any_of(p.columns.cbegin(), p.columns.cend(), [at](const Mapping &m) { return m.to == at; });
        };
        QStringList missing;
        if (!has("Login"))
            missing << QStringLiteral("Login");
        if (!has("Password") && !has("Password_hash"))
            missing << QStringLiteral("Password");
        if (!missing.isEmpty())
            throw Error(QStringLiteral("Plik %1: tabela użytkowników bez kolumn %2. Import nie został wykonany.")
                            .arg(p.source.file, missing.join(QStringLiteral(", "))));
    }

    // Settings tables never count as busy, since their single record is replaced anyway. Seed
    // records are excluded by the negated condition, so a dictionary holding only its entry 0
    // reports false.
    bool holdsRecords(const QString &table)
    {
        if (isSettingsTable(table))
            return false;
        auto layout = db_.layout(table);
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(layout->sqlTable());
        if (const Seed *s = seedOf(table))
            sql += QStringLiteral(" WHERE NOT (%1)").arg(QLatin1String(s->where));
        QSqlQuery q = db_.run(sql);
        return q.next() && q.value(0).toLongLong() > 0;
    }

private:
    // The order matters. Seed rows and admin accounts are read before DELETE removes them, and
    // they are inserted again only after the sink is finished.
    ParadoxTableResult importTable(Plan &p)
    {
        ParadoxTableResult result;
        result.table = p.layout->name();
        result.file = p.source.file;
        result.skippedColumns = p.skipped;
        ParadoxFile &file = *p.file;
        const QString table = p.layout->name();

        // Settings stay as Upgrade made them when the file brings none.
        if (isSettingsTable(table) && file.recordCount() == 0)
            return result;

        const Seed *seed = seedOf(table);
        QList<QVariantMap> seedRows;
        if (seed && qstrlen(seed->keepKey) > 0)
            seedRows = readRows(*p.layout, QLatin1String(seed->where));
        // The programs log in as "admin": its account stays when the file brings none.
        const bool users = table == QLatin1String("user");
        const QList<QVariantMap> admins = users ? readRows(*p.layout, QStringLiteral("login = 'admin'")) : QList<QVariantMap>();
        db_.execute(QStringLiteral("DELETE FROM %1").arg(p.layout->sqlTable()));
        db_.notifyWritten(table, nullptr);

        std::unique_ptr<Sink> sink;
        if (hasAutoInc(*p.layout))
            sink = std::make_unique<RecordSink>(db_, p.layout);
        else
            sink = std::make_unique<AppenderSink>(db_, table);
        TextDecoder decode(file.codePage(), p.source.file);
        const int password = p.layout->indexOf(QStringLiteral("Password"));
        const int passwordHash = p.layout->indexOf(QStringLiteral("Password_hash"));
        const int mustChange = p.layout->indexOf(QStringLiteral("Zmien_haslo"));

        // Keys the file wrote into the seed's key column, so that a seed row the file already
        // supplied is not inserted a second time.
        QSet<qint64> keys;
        const int keyColumn = seed && qstrlen(seed->keepKey) > 0 ? p.layout->indexOf(QLatin1String(seed->keepKey)) : -1;
        for (int r = 0; r < file.recordCount(); ++r) {
            file.read(r);
            ++result.read;
            QString clearPassword, storedHash;
            for (const Mapping &m : p.columns) {
                if (file.isEmpty(m.from))
                    continue; // every column starts empty
                const FieldDef &ours = p.layout->field(m.to);
                // The password columns are held back until the whole record has been read.
                if (users && (m.to == password || m.to == passwordHash)) {
                    const QString v = decode(file.bytes(m.from));
                    (m.to == password ? clearPassword : storedHash) = v;
                    continue;
                }
                const std::optional<qint64> key = put(*sink, file, m, ours, r, decode);
                if (m.to == keyColumn && key)
                    keys.insert(*key);
            }
            // No password is stored in clear: the log-in checks its hash.
            if (users && passwordHash >= 0) {
                // A hash from the file is kept as it is; otherwise a clear password is hashed.
                // With neither, the initial password is hashed and Zmien_haslo is set to 1.
                const bool none = storedHash.isEmpty() && clearPassword.isEmpty();
                if (storedHash.isEmpty())
                    storedHash = common::hashPassword(none ? common::initialPassword() : clearPassword);
                sink->setText(passwordHash, storedHash);
                if (none)
                    sink->setInteger(mustChange, 1);
            }
            // Adds the file and the 1-based record number to any error from storing.
            try {
                sink->post();
            } catch (const Error &e) {
                throw Error(QStringLiteral("Plik %1, rekord %2: %3").arg(p.source.file).arg(r + 1).arg(e.message()));
            }
            ++result.stored;
            ++done_;
            // Progress is reported every 1000th record across all tables, and at the very last
            // record.
            if (progress_ && (done_ % 1000 == 0 || done_ == total_))
                progress_(done_, total_);
        }
        // Finishes an appender before the inserts that follow.
        sink.reset();

        // The old admin account returns only when the imported records contain no admin with a
        // non-empty password hash. finish() releases the query before the inserts.
        if (users && !admins.isEmpty()) {
            QSqlQuery q = db_.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE login = 'admin' AND password_hash <> ''")
                                      .arg(p.layout->sqlTable()));
            if (!q.next() || q.value(0).toLongLong() == 0) {
                q.finish();
                for (const QVariantMap &row : admins)
                    insertRecord(db_, table, row);
                report_.notes << QStringLiteral("Plik %1 nie ma konta admin: zostaje dotychczasowe konto admin.")
                                     .arg(p.source.file);
            }
        }
        // A dictionary needs its entry 0 even when the file brought none.
        for (const QVariantMap &row : seedRows) {
            const qint64 key = row.value(QLatin1String(seed->keepKey)).toLongLong();
            if (!keys.contains(key))
                insertRecord(db_, table, row);
        }
        // Also reports progress at the end of each table, including a table with no records.
        if (progress_)
            progress_(done_, total_);
        return result;
    }

    // Puts one value; returns it when it is an integer (for the seed keys).
    std::optional<qint64> put(Sink &sink, const ParadoxFile &file, const Mapping &m, const FieldDef &ours, int r,
                              TextDecoder &decode)
    {
        const ParadoxFile::Field &from = file.fields()[m.from];
        auto tooBig = [&](const QString &value) {
            return Error(QStringLiteral("%1: wartość %2 nie mieści się w kolumnie bazy danych (%3).")
                             .arg(whereRecord(file.fileName(), r, from.name), value, ourTypeName(ours)));
        };
        switch (ours.type) {
        case FieldType::Alpha: {
            QString value;
            if (from.kind == Kind::Alpha)
                value = decode(file.bytes(m.from));
            else if (from.kind == Kind::Memo)
                value = decode(file.memo(m.from));
            else
                value = QString::number(file.integer(m.from));
            sink.setText(m.to, value);
            return std::nullopt;
        }
        case FieldType::LongInt:
        case FieldType::ShortInt: {
            qint64 value = 0;
            // Blank text leaves the column empty; text that is not a whole number throws with the
            // trimmed text.
            if (from.kind == Kind::Alpha) {
                const QString t = decode(file.bytes(m.from)).trimmed();
                if (t.isEmpty())
                    return std::nullopt;
                bool ok = false;
                value = t.toLongLong(&ok);
                if (!ok)
                    throw Error(QStringLiteral("%1: \"%2\" nie jest liczbą całkowitą.")
                                    .arg(whereRecord(file.fileName(), r, from.name), t));
            } else if (from.kind == Kind::Number || from.kind == Kind::Money || from.kind == Kind::Bcd) {
                const double d = file.number(m.from);
                // Fractions and values beyond about 9.2e18, near the qint64 limit, are refused.
                // Whole numbers are printed without an exponent, fractions with up to 15 digits.
                if (d != std::floor(d) || std::fabs(d) > 9.2e18)
                    throw tooBig(d == std::floor(d) ? QString::number(d, 'f', 0) : QString::number(d, 'g', 15));
                value = qint64(d);
            } else {
                value = file.integer(m.from);
            }
            // Short columns take -32768 to 32767 and long columns the qint32 range; for example
            // 40000 in a short column throws.
            const qint64 limit = ours.type == FieldType::ShortInt ? 32767 : std::numeric_limits<qint32>::max();
            if (value > limit || value < -limit - 1)
                throw tooBig(QString::number(value));
            sink.setInteger(m.to, value);
            return value;
        }
        case FieldType::Number:
        case FieldType::Money: {
            const bool integral = from.kind == Kind::Short || from.kind == Kind::Long || from.kind == Kind::AutoInc;
            const double value = integral ? double(file.integer(m.from)) : file.number(m.from);
            // Infinite and NaN values are refused.
            if (!std::isfinite(value))
                throw tooBig(QString::number(value));
            sink.setNumber(m.to, value);
            return std::nullopt;
        }
        case FieldType::Date: {
            const QDate d = file.date(m.from);
            // A date that is not valid leaves the column empty.
            if (d.isValid())
                sink.setDate(m.to, d);
            return std::nullopt;
        }
        case FieldType::Logical:
            sink.setInteger(m.to, file.logical(m.from) ? 1 : 0);
            return std::nullopt;
        case FieldType::AutoInc:
            break;
        }
        return std::nullopt;
    }

    // Reads every column in _id order and converts each stored value back with fromStorage.
    // Autoincrement columns are left out, so inserting the row again draws a new number.
    QList<QVariantMap> readRows(const TableLayout &layout, const QString &where)
    {
        QList<QVariantMap> rows;
        QStringList cols;
        for (int i = 0; i < layout.fieldCount(); ++i)
            cols << layout.sqlColumn(i);
        QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY _id")
                                  .arg(cols.join(QStringLiteral(", ")), layout.sqlTable(), where));
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < layout.fieldCount(); ++i)
                if (layout.field(i).type != FieldType::AutoInc)
                    row.insert(layout.field(i).name, Database::fromStorage(layout.field(i), q.value(i)));
            rows << row;
        }
        return rows;
    }

    // Counters taken over from the files may lag behind the records; the next
    // number drawn must never collide with an imported one.
    void raiseCounters()
    {
        // Only the entries whose `was` is set go into the notes.
        for (const RaisedCounter &r : tools::raiseCounters(db_))
            if (r.was)
                report_.notes << r.line();
    }

    Database &db_;
    ParadoxImportProgress progress_;
    ParadoxImportReport report_;
    qint64 done_ = 0;
    qint64 total_ = 0;
};

} // namespace

// Lists "brak" when no column was skipped.
QString ParadoxTableResult::line() const
{
    return QStringLiteral("%1 (%2): przeczytano %3, zapisano %4, pominięte kolumny: %5")
        .arg(table, file)
        .arg(read)
        .arg(stored)
        .arg(skippedColumns.isEmpty() ? QStringLiteral("brak") : skippedColumns.join(QStringLiteral(", ")));
}

// The table lines come first, then the notes.
QStringList ParadoxImportReport::lines() const
{
    QStringList out;
    for (const ParadoxTableResult &t : tables)
        out << t.line();
    out << notes;
    return out;
}

// Files are sorted by name regardless of case. A memo file is matched by its lower-case base name,
// so ORDERS.DB finds orders.mb. A .DB file that is not one of our tables, or is a version table,
// is skipped with a note when notes is given. Two files that map to one table throw.
QList<ParadoxSource> findParadoxTables(const QString &folder, QStringList *notes)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw Error(QStringLiteral("Nie ma katalogu %1.").arg(folder));
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    QHash<QString, QString> memoFiles; // lower-case base name -> file name
    for (const QFileInfo &f : files)
        if (f.suffix().compare(QLatin1String("mb"), Qt::CaseInsensitive) == 0)
            memoFiles.insert(f.completeBaseName().toLower(), f.fileName());

    QList<ParadoxSource> found;
    QHash<QString, QString> byTable;
    for (const QFileInfo &f : files) {
        if (f.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) != 0)
            continue;
        const QString table = Catalog::normalizeName(f.completeBaseName());
        if (!Catalog::instance().find(table)) {
            if (notes)
                *notes << QStringLiteral("Pominięto plik %1: nie jest tabelą programów.").arg(f.fileName());
            continue;
        }
        if (isVersionTable(table)) {
            if (notes)
                *notes << QStringLiteral("Pominięto plik %1: wersję danych zapisuje Upgrade.").arg(f.fileName());
            continue;
        }
        if (byTable.contains(table))
            throw Error(QStringLiteral("Katalog %1 zawiera dwa pliki tabeli %2: %3 i %4.")
                            .arg(folder, table, byTable.value(table), f.fileName()));
        byTable.insert(table, f.fileName());
        found << ParadoxSource{table, f.fileName(), memoFiles.value(f.completeBaseName().toLower())};
    }
    return found;
}

// The same check run() makes without replace, made without opening any file.
QStringList paradoxTablesHoldingRecords(Database &db, const QString &folder)
{
    Importer importer(db, {});
    QStringList busy;
    for (const ParadoxSource &s : findParadoxTables(folder))
        if (importer.holdsRecords(s.table))
            busy << s.table;
    return busy;
}

ParadoxImportReport importParadox(Database &db, const QString &folder, bool replace,
                                  const ParadoxImportProgress &progress)
{
    return Importer(db, progress).run(folder, replace);
}

// The question put to the user when paradoxTablesHoldingRecords returns tables.
QString paradoxReplaceQuestion(const QStringList &tables)
{
    return QStringLiteral("Tabele %1 zawierają już rekordy. Usunąć je i wczytać dane z plików Paradoxu?")
        .arg(tables.join(QStringLiteral(", ")));
}

} // namespace tools
