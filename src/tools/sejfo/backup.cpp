/*
 * Makes and restores backups of the suite's database, which is either a local SQLite file or a
 * PostgreSQL server database. A backup is written under a ".part" name and renamed once complete,
 * then pruneBackups deletes older copies chosen by backupsToRotateOut. A restore first checks the
 * source, saves the current state as a BeforeRestore copy that rotation never matches, then
 * replaces the data of every catalog table in one transaction and raises the counters. Server work
 * goes through pg_dump and pg_restore via serverTool and runServerTool; the server restore reads
 * pg_restore's data-only script line by line through ScriptReader and feeds each COPY block to
 * copyTextRows. restoreDatabase calls declareAllTables before anything reads the Catalog.
 */
#include "tools/sejfo/backup.h"

#include "tools/upgrade/counters.h"
#include "tools/upgrade/upgrade.h"

#include "platform/store/database.h"
#include "platform/store/schemasync.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

using namespace store;

namespace tools {

namespace {

// A server database is backed up in the server's own custom format.
QString extensionFor(const QString &location)
{
    // The extension decides both the new file's name and the pattern rotation matches, so SQLite
    // copies and server dumps in one folder never prune each other.
    return ServerAddress::isServer(location) ? QStringLiteral("dump") : QStringLiteral("sqlite");
}

QRegularExpression backupNamePattern(const QString &extension)
{
    // Capture 1 is the stamp and capture 2 the optional sequence suffix, so
    // "ordax-<stamp>-3.sqlite" gives sequence 3. A BeforeRestore name has a non-digit word after
    // the stamp and never matches.
    return QRegularExpression(QStringLiteral("^ordax-(\\d{8}-\\d{6})(?:-(\\d+))?\\.%1$").arg(extension));
}

QString connectionName(const char *what)
{
    // Shared by every caller and incremented atomically, so threads opening connections at once
    // still get distinct names; Qt replaces an existing connection that is added again under the
    // same name.
    static QAtomicInt seq;
    return QStringLiteral("Sejfo-%1-%2").arg(QLatin1String(what)).arg(seq.fetchAndAddRelaxed(1));
}

// What a backup is for: the copy made just before a restore carries its own
// mark, which rotation never matches, so it stays until someone deletes it.
enum class Kind { Regular, BeforeRestore };

QString freeBackupName(const QDir &dir, const QString &extension, Kind kind)
{
    // The stamp has one-second resolution; names within the same second are told apart by the
    // suffix loop below.
    QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (kind == Kind::BeforeRestore)
        stamp += QStringLiteral("-przed-odtworzeniem");
    QString name = QStringLiteral("ordax-%1.%2").arg(stamp, extension);
    // Starts at 2 because the unsuffixed name counts as the first; rotation reads a missing suffix
    // as sequence 1, so the order stays consistent. Only the final name is tested, not its ".part"
    // sibling.
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("ordax-%1-%2.%3").arg(stamp).arg(n).arg(extension);
    return dir.filePath(name);
}

// ---- the server's own tools

QString serverTool(const QString &name)
{
    // PATH is searched first; the versioned directories are only a fallback.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        // Debian keeps them per server version; the newest reads every older one.
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Sorted numerically and descending, so "16" comes before "9" (a plain string sort would
        // put "9" first); a directory name that is not a number reads as 0 and comes last.
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
            if (QFileInfo(candidate).isExecutable()) {
                found = candidate;
                break;
            }
        }
    }
    // Reached when neither PATH nor any versioned bin directory has an executable of that name.
    if (found.isEmpty())
        throw Error(QStringLiteral("Nie znaleziono programu %1 (pakiet postgresql-client).").arg(name));
    return found;
}

// Runs pg_dump or pg_restore on the database of `server`; returns its output.
// A password typed in this program reaches the tool through a password file
// of its own that only the user can read, never through its command line.
QString runServerTool(const ServerAddress &server, const QString &tool, const QStringList &arguments,
                      const QString &failureText)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir secrets;
    // Without a remembered password no file is written and PGPASSFILE is left as the environment
    // had it.
    if (const auto password = rememberedPassword(server.account())) {
        if (!secrets.isValid())
            throw Error(QStringLiteral("%1: nie można utworzyć pliku tymczasowego.").arg(failureText));
        const QString file = secrets.filePath(QStringLiteral("pgpass"));
        // Backslashes are doubled before colons are escaped; in the other order the backslashes
        // added for colons would be doubled too. The password file format uses ':' between fields
        // and '\' as its escape.
        QString escaped = *password;
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        escaped.replace(QLatin1Char(':'), QLatin1String("\\:"));
        createDataFile(file);
        QFile f(file);
        // Permissions are narrowed before the password is written, and the "*:*:*:*:" prefix makes
        // the entry match any host, port, database and user. The file goes away with `secrets`
        // when this function returns, after the tool has finished.
        if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner) || !f.open(QIODevice::WriteOnly)
            || f.write((QStringLiteral("*:*:*:*:") + escaped + QLatin1Char('\n')).toUtf8()) < 0)
            throw Error(QStringLiteral("%1: nie można zapisać pliku tymczasowego.").arg(failureText));
        f.close();
        env.insert(QStringLiteral("PGPASSFILE"), file);
    }
    // Never wait for a password on a terminal nobody watches.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    // --no-password makes the tool fail instead of prompting, and the connection string goes in as
    // --dbname, ahead of the caller's arguments.
    p.start(serverTool(tool), QStringList{QStringLiteral("--no-password"),
                                          QStringLiteral("--dbname=") + server.connectionString()}
                                  + arguments);
    // Only starting is limited, to 30 seconds; the run itself is awaited without a limit below,
    // because a large dump or restore may take long.
    if (!p.waitForStarted(30000))
        throw Error(QStringLiteral("%1: nie można uruchomić programu %2.").arg(failureText, tool));
    p.waitForFinished(-1);
    // Read before the exit check so that a failure can report the tool's own message, or just the
    // tool's name when it wrote nothing to stderr.
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("%1: %2").arg(failureText, errors.isEmpty() ? tool : errors));
    // For pg_dump with --file the output is normally empty; callers that need the listing read it
    // from here.
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Writes a dump of the server database, without pruning older ones.
QString writeServerBackup(const QString &location, Kind kind)
{
    // Parsed before connecting, so an unparsable location fails before any file is created.
    const ServerAddress server = ServerAddress::parse(location);
    {
        // Connecting first asks for the password once, and says plainly when
        // the server cannot be reached.
        Database db(connectionName("backup"), location, false);
    }
    const QString folder = backupDirectory(location);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć katalogu kopii: %1").arg(folder));
    const QString file = freeBackupName(QDir(folder), extensionFor(location), kind);
    const QString partial = file + QStringLiteral(".part");
    // A ".part" left by an earlier failed run is cleared so that the new dump starts empty.
    QFile::remove(partial);
    try {
        createDataFile(partial);
        // pg_dump reads one snapshot: the programs go on working meanwhile.
        runServerTool(server, QStringLiteral("pg_dump"),
                      {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                       QStringLiteral("--no-privileges"), QStringLiteral("--file=") + partial},
                      QStringLiteral("Nie udało się zapisać kopii bazy danych"));
    } catch (const Error &) {
        // Rethrown unchanged because runServerTool already puts the failure text in front of the
        // message.
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite, so if the final name appeared meanwhile the partial file
    // is removed and an Error is thrown rather than replacing another copy.
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(file));
    }
    return file;
}

// Writes the copy, without pruning older ones.
QString writeBackup(const QString &directory, Kind kind)
{
    if (ServerAddress::isServer(directory))
        return writeServerBackup(directory, kind);
    // The connection is opened first and kept open for VACUUM INTO below.
    Database db(connectionName("backup"), directory, false);
    const QString folder = backupDirectory(directory);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Nie można utworzyć katalogu kopii: %1").arg(folder));
    const QString file = freeBackupName(QDir(folder), extensionFor(directory), kind);
    // Written under a name that no pruning or restore takes for a backup, and
    // renamed once complete.
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        // Made empty first so that the copy never has wider permissions.
        createDataFile(partial);
        // VACUUM INTO reads one snapshot, so writers in other programs neither
        // wait for the copy nor tear it.
        db.run(QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), partial}});
    } catch (const Error &e) {
        QFile::remove(partial);
        // The message of the failed step is kept after the common prefix.
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(e.message()));
    }
    // Same rule as for a dump: the final name appears only for a complete copy, and is never
    // overwritten.
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Nie udało się zapisać kopii bazy danych: %1").arg(file));
    }
    return file;
}

void pruneBackups(const QString &folder, const QString &extension, int keep)
{
    // The glob only narrows the listing; backupsToRotateOut applies the exact pattern, so ".part"
    // files and BeforeRestore copies are never deleted here.
    const QStringList names = QDir(folder).entryList({QStringLiteral("ordax-*.") + extension}, QDir::Files);
    for (const QString &name : backupsToRotateOut(names, extension, QDateTime::currentDateTime(), keep))
        QFile::remove(QDir(folder).filePath(name));
}

QString badCopy(const QString &file)
{
    return QStringLiteral("Plik \"%1\" nie jest poprawną kopią bazy danych").arg(file);
}

// A column of ours as the copy holds it: the value must be one the column
// keeps (SQLite itself would store text of any length in any column).
QString fitsColumn(const QString &column, const FieldDef *field)
{
    // Returns a SQL boolean expression over one column, used by backupContentProblem both as a
    // selected value and as a row filter.
    const QString c = TableLayout::quote(column);
    // NULL is accepted, but a value must be stored as an integer: text "5" or a real 5.0 fails
    // even when its number is in range.
    const auto integerIn = [&](qint64 low, qint64 high) {
        return QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN %2 AND %3))").arg(c).arg(low).arg(high);
    };
    // The hidden columns accept no NULL, since typeof(NULL) is 'null'.
    if (!field) // the hidden row id and row version
        return QStringLiteral("typeof(%1) = 'integer'").arg(c);
    switch (field->type) {
    case FieldType::Alpha:
        // Alpha values must be text and not NULL; a width of 0 is treated as 1.
        return QStringLiteral("(typeof(%1) = 'text' AND length(%1) <= %2)").arg(c).arg(qMax(field->width, 1));
    case FieldType::LongInt:
    case FieldType::AutoInc:
        // The signed 32-bit range.
        return integerIn(-2147483648LL, 2147483647LL);
    case FieldType::ShortInt:
        return integerIn(-32768, 32767);
    case FieldType::Logical:
        return integerIn(0, 1);
    case FieldType::Number:
    case FieldType::Money:
        // Any integer or real passes; no range is checked for these types.
        return QStringLiteral("(%1 IS NULL OR typeof(%1) IN ('integer', 'real'))").arg(c);
    case FieldType::Date:
        // date(x, '+0 days') gives back x unchanged only when x is already a well-formed date; a
        // malformed value yields NULL or different text, and IS then fails.
        return QStringLiteral("(%1 IS NULL OR (typeof(%1) = 'text' AND date(%1, '+0 days') IS %1))").arg(c);
    }
    // A type not handled above gives "0", so any row of that table fails the check.
    return QStringLiteral("0");
}

// What keeps the database `schema` of the connection from being a copy of
// ours; empty when nothing does. A table of ours that is virtual is named,
// never read.
QString backupContentProblem(QSqlDatabase &sql, const QString &schema)
{
    QSqlQuery q(sql);
    QStringList missing;
    QStringList virtualTables;
    const QStringList tables = Catalog::instance().tableNames();
    for (const QString &table : tables) {
        // The schema name is put into the text (it cannot be bound), while the table name is
        // bound; the stored name is lowercased before comparison.
        q.prepare(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = :t").arg(schema));
        q.bindValue(QStringLiteral(":t"), table);
        if (!q.exec())
            return QStringLiteral("nie można odczytać spisu tabel");
        // Every table is looked at before returning, so the message names all missing tables at
        // once.
        if (!q.next())
            missing << table;
        else if (q.value(0).toString().simplified().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            virtualTables << table;
        // The query is reused for the next table, so its result set is released first.
        q.finish();
    }
    if (!missing.isEmpty())
        return QStringLiteral("brak tabel: %1").arg(missing.join(QStringLiteral(", ")));
    if (!virtualTables.isEmpty())
        return QStringLiteral("tabele wirtualne w miejscu tabel programów: %1").arg(virtualTables.join(QStringLiteral(", ")));
    // Reached only once every catalog table exists as a real table in `schema`.
    for (const QString &table : tables) {
        const auto layout = Catalog::instance().find(table);
        if (!q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, TableLayout::quote(table))))
            return QStringLiteral("nie można odczytać pól tabeli %1").arg(table);
        QStringList names;
        QStringList checks;
        while (q.next()) {
            // Lowercased so that it matches the catalog lookup and the hidden column names.
            const QString column = q.value(1).toString().toLower();
            const int at = layout->indexOf(column);
            const bool hidden = column == QLatin1String(TableLayout::kRowId) || column == QLatin1String(TableLayout::kRowVersion);
            if (at < 0 && !hidden)
                continue; // not ours: never copied
            // The catalog's spelling is kept for the message; hidden columns keep their stored
            // name.
            names << (at < 0 ? column : layout->field(at).name);
            checks << fitsColumn(column, at < 0 ? nullptr : &layout->field(at));
        }
        q.finish();
        // A table holding none of our columns has nothing to check.
        if (checks.isEmpty())
            continue;
        // Selects the row id followed by each check as its own 0/1 column, and keeps only rows
        // where not all checks hold; LIMIT 1 stops at the first bad row.
        if (!q.exec(QStringLiteral("SELECT _rowid_, %1 FROM %2.%3 WHERE NOT (%4) LIMIT 1")
                        .arg(checks.join(QStringLiteral(", ")), schema, TableLayout::quote(table),
                             checks.join(QStringLiteral(" AND ")))))
            return QStringLiteral("nie można odczytać tabeli %1").arg(table);
        if (q.next()) {
            int bad = 0;
            // Column bad + 1 is the result of check `bad`, because column 0 is the row id. For
            // checks returning 1, 0, 1, bad ends at 1 and the second field is named; a NULL result
            // reads as 0 and so counts as failing.
            while (bad < names.size() && q.value(bad + 1).toInt() == 1)
                ++bad;
            return QStringLiteral("tabela %1, rekord %2: pole \"%3\" zawiera wartość, której to pole nie może przechować")
                .arg(table)
                .arg(q.value(0).toLongLong())
                .arg(names.value(bad));
        }
        q.finish();
    }
    return QString();
}

} // namespace

// Read-only on a connection of its own, so the database of the running programs is never touched.
void checkBackupFile(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw Error(QStringLiteral("Nie znaleziono pliku kopii: %1").arg(file));
    const QString name = connectionName("check");
    QString problem;
    {
        // Scoped so that every QSqlDatabase and QSqlQuery using the connection is gone before
        // removeDatabase; Qt warns about a connection that is still in use.
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(file);
        // Read-only, so the check never changes or creates the file.
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const QString unreadable = QStringLiteral("nie jest to plik bazy danych albo jest on uszkodzony");
        if (!check.open()) {
            problem = unreadable;
        } else {
            QSqlQuery q(check);
            // Nothing the file's schema names may run while it is read.
            q.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
            // integrity_check returns a single row "ok" for a sound file and rows describing
            // damage otherwise.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                problem = unreadable;
            else if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                problem = QStringLiteral("plik jest uszkodzony");
            else
                problem = backupContentProblem(check, QStringLiteral("main"));
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The error carries the file name and the first problem found.
    if (!problem.isEmpty())
        throw Error(QStringLiteral("%1: %2.").arg(badCopy(file), problem));
}

namespace {

QStringList columnsOf(Database &db, const QString &schema, const QString &table)
{
    QStringList cols;
    // The schema ("main" or "bak") is put into the text; column names come back lowercased.
    QSqlQuery q = db.run(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, TableLayout::quote(table)));
    while (q.next())
        cols << q.value(1).toString().toLower();
    return cols;
}

// ---- the server's dump

// One entry of the dump's table of contents, as `pg_restore --list` shows it.
struct DumpEntry {
    QString line; // as listed
    QString type; // "TABLE DATA", "INDEX" ...
    QStringList words; // what follows the type: schema, names, owner
};

// Parses the listing into entries; comment lines are skipped, and a line not of the "id; oid oid
// ..." form is kept with an empty type and no words.
QList<DumpEntry> dumpEntries(const QString &contents)
{
    // Longest first, so that "TABLE DATA" is not read as "TABLE".
    static const QStringList types = {
        QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("SEQUENCE SET"), QStringLiteral("TABLE DATA"),
        QStringLiteral("FK CONSTRAINT"), QStringLiteral("DEFAULT ACL"), QStringLiteral("MATERIALIZED VIEW DATA"),
        QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("EVENT TRIGGER"), QStringLiteral("FOREIGN TABLE"),
        QStringLiteral("LARGE OBJECT"), QStringLiteral("BLOB DATA"), QStringLiteral("TEXT SEARCH")};
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    QList<DumpEntry> entries;
    for (const QString &raw : contents.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const auto m = entry.match(line);
        DumpEntry e;
        e.line = line;
        if (m.hasMatch()) {
            const QString rest = m.captured(1);
            // The first word is the type unless one of the multi-word types matches.
            e.type = rest.section(QLatin1Char(' '), 0, 0);
            for (const QString &t : types)
                if (rest.startsWith(t + QLatin1Char(' '))) {
                    e.type = t;
                    break;
                }
            // For "TABLE DATA public ek owner" this gives words public, ek, owner.
            e.words = rest.mid(e.type.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Entries are kept in listing order; that order is later written to the list file for
        // --use-list.
        entries << e;
    }
    return entries;
}

// What a dump of ours holds: our tables, their data, their row-id sequences
// and keys, and our indexes. Everything else is named; so are our tables
// whose data the dump lacks. Returns the entries of our tables' data.
QList<DumpEntry> checkDumpContents(const QString &contents, const QString &file)
{
    // Returns the TABLE DATA entries of our tables, one per table; any other entry that is not one
    // of ours throws.
    const Catalog &catalog = Catalog::instance();
    const QStringList ours = catalog.tableNames();
    // Index names are built by physicalIndexName, the way our layouts name them.
    QSet<QString> ourIndexes;
    for (const QString &t : ours) {
        const auto layout = catalog.find(t);
        for (const IndexDef &ix : layout->def().indexes)
            ourIndexes << physicalIndexName(*layout, ix);
    }
    const auto isOurs = [&](const DumpEntry &e) {
        const QStringList &w = e.words;
        // Our entries carry schema, name and owner; a CONSTRAINT also carries the constraint name,
        // so it has four words.
        if (w.size() != 3 && !(e.type == QLatin1String("CONSTRAINT") && w.size() == 4))
            return false;
        if (w[0] != QLatin1String("public"))
            return false;
        const QString &n = w[1];
        if (e.type == QLatin1String("TABLE") || e.type == QLatin1String("TABLE DATA"))
            return ours.contains(n);
        if (e.type == QLatin1String("SEQUENCE") || e.type == QLatin1String("SEQUENCE SET"))
            return n.endsWith(QLatin1String("__id_seq")) && ours.contains(n.chopped(8));
        if (e.type == QLatin1String("CONSTRAINT"))
            return ours.contains(n) && w[2] == n + QLatin1String("_pkey");
        if (e.type == QLatin1String("INDEX"))
            return ourIndexes.contains(n);
        return false;
    };
    QStringList foreign;
    QList<DumpEntry> data;
    QSet<QString> withData;
    for (const DumpEntry &e : dumpEntries(contents)) {
        if (!isOurs(e)) {
            // Entries that were not parsed are shown as their whole line, the others as type and
            // words.
            foreign << (e.type.isEmpty() ? e.line : e.type + QLatin1Char(' ') + e.words.join(QLatin1Char(' ')));
            continue;
        }
        // Only the first data entry of a table is kept.
        if (e.type == QLatin1String("TABLE DATA") && !withData.contains(e.words[1])) {
            withData << e.words[1];
            data << e;
        }
    }
    // Everything foreign is named in a single message.
    if (!foreign.isEmpty())
        throw Error(QStringLiteral("%1: zawiera obiekty spoza programów: %2.")
                        .arg(badCopy(file), foreign.join(QStringLiteral(", "))));
    QStringList missing;
    for (const QString &t : ours)
        if (!withData.contains(t))
            missing << t;
    if (!missing.isEmpty())
        throw Error(QStringLiteral("%1: brak tabel: %2.").arg(badCopy(file), missing.join(QStringLiteral(", "))));
    return data;
}

// Reads the output of `pg_restore --data-only` a line at a time.
class ScriptReader {
public:
    explicit ScriptReader(QProcess &p) : p_(p) {}
    // False at the end of the output.
    bool next(QByteArray &line)
    {
        // Waits until a whole line is buffered; once the process has stopped or waiting fails, the
        // remaining unterminated bytes are returned as a last line, or false if nothing is left.
        while (!p_.canReadLine()) {
            if (p_.state() == QProcess::NotRunning || !p_.waitForReadyRead(-1)) {
                if (p_.bytesAvailable() == 0)
                    return false;
                line = p_.readAll();
                return true;
            }
        }
        line = p_.readLine();
        // The newline is removed, so that "\." and the prefixes tested by the caller compare
        // exactly.
        if (line.endsWith('\n'))
            line.chop(1);
        return true;
    }

private:
    QProcess &p_;
};

// "COPY public.ek (_id, _ver, numer, "Nazwa") FROM stdin;": the table and
// its columns, each of them ours, or an Error.
QPair<std::shared_ptr<const TableLayout>, QStringList> copyTarget(const QString &statement, const QString &bad)
{
    // The table name may be quoted, and the back-reference makes the closing quote match the
    // opening one; only the public schema and lowercase names are accepted.
    static const QRegularExpression copy(QStringLiteral("^COPY public\\.(\"?)([a-z0-9_]+)\\1 \\((.*)\\) FROM stdin;$"));
    const auto m = copy.match(statement);
    // A statement that does not match, or names a table outside the catalog, is rejected; only its
    // first 200 characters are shown.
    const auto layout = m.hasMatch() ? Catalog::instance().find(m.captured(2)) : nullptr;
    if (!layout)
        throw Error(QStringLiteral("%1: nieoczekiwana treść kopii: %2").arg(bad, statement.left(200)));
    QStringList columns;
    for (QString c : m.captured(3).split(QStringLiteral(", "))) {
        if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
            c = c.mid(1, c.size() - 2);
        const bool hidden = c == QLatin1String(TableLayout::kRowId) || c == QLatin1String(TableLayout::kRowVersion);
        const int at = layout->indexOf(c);
        // A column is accepted only when it is hidden or equals the lowercased spelling of one of
        // our fields, and only once.
        if ((!hidden && (at < 0 || layout->field(at).name.toLower() != c)) || columns.contains(c))
            throw Error(QStringLiteral("%1: tabela %2 ma w kopii pole spoza programów: %3")
                            .arg(bad, layout->name(), c.left(100)));
        columns << c;
    }
    // The columns stay in the dump's order, the order in which the COPY rows hold their values.
    return {layout, columns};
}

} // namespace

QStringList backupsToRotateOut(const QStringList &names, const QString &extension, const QDateTime &now, int keep)
{
    const QRegularExpression pattern = backupNamePattern(extension);
    struct Found {
        QDateTime at;
        int seq;
        QString name;
    };
    QList<Found> found;
    for (const QString &name : names) {
        const auto m = pattern.match(name);
        if (m.hasMatch())
            found.append({QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss")),
                          m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), name});
    }
    // Newest first.
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        // Ties on the stamp are broken by sequence, so "-3" counts as newer than "-2".
        return a.at != b.at ? a.at > b.at : a.seq > b.seq;
    });
    QSet<QString> kept;
    QSet<QDate> days;
    QSet<int> months;
    const QDate today = now.date();
    // Daily copies are kept from the same day one month ago onward.
    const QDate firstDay = today.addMonths(-1);
    // Monthly copies are kept from the first day of the month twelve months back.
    const QDate firstMonth = QDate(today.year(), today.month(), 1).addMonths(-12);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const Found &f = found[i];
        const QDate day = f.at.date();
        // year * 12 + month is distinct for every month, so it serves as a set key.
        const int month = day.year() * 12 + day.month();
        // The newest `keep` copies stay, and never fewer than one. With keep 2, three copies today
        // and one yesterday, the third of today goes: the first two stay by count, and yesterday's
        // stays as the newest of its day.
        bool keepIt = i < qMax(keep, 1);
        // The newest copy of each day of the last month, and of each month of the last year.
        if (day >= firstDay && !days.contains(day)) {
            // Copies are walked newest first, so the first one seen for a day is that day's
            // newest.
            days << day;
            keepIt = true;
        }
        if (day >= firstMonth && !months.contains(month)) {
            months << month;
            keepIt = true;
        }
        if (keepIt)
            kept << f.name;
    }
    // Returned newest first.
    QStringList out;
    for (const Found &f : found)
        if (!kept.contains(f.name))
            out << f.name;
    return out;
}

int backupKeepSetting()
{
    bool ok = false;
    const int keep = qEnvironmentVariableIntValue("ORDAX_BACKUP_KEEP", &ok);
    // A value that is missing, not a number, zero or negative gives 10.
    return ok && keep > 0 ? keep : 10;
}

QString backupDirectory(const QString &directory)
{
    if (ServerAddress::isServer(directory)) {
        const QString over = qEnvironmentVariable("ORDAX_BACKUP_DIR");
        // An empty $ORDAX_BACKUP_DIR counts as unset.
        return over.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/ordax/backups") : over;
    }
    return QDir(directory).filePath(QStringLiteral("backups"));
}

QString backupDatabase(const QString &directory, int keep)
{
    // Throws before any pruning if the copy could not be written.
    const QString file = writeBackup(directory, Kind::Regular);
    // The copy just made always stays.
    pruneBackups(backupDirectory(directory), extensionFor(directory), qMax(keep, 1));
    // The new copy stays: it is the newest, and keep is at least 1.
    return file;
}

namespace {

// The server's restore: the dump's list of contents is checked, the current
// state saved, the tables brought to the layout Upgrade makes, and then only
// the data of our tables is read from the dump and loaded, in one
// transaction. Nothing of the dump is run as SQL.
QStringList restoreServerDatabase(const QString &location, const QString &backupFile)
{
    if (!QFileInfo(backupFile).isFile())
        throw Error(QStringLiteral("Nie znaleziono pliku kopii: %1").arg(backupFile));
    const QString bad = badCopy(backupFile);
    // Located once and used for both runs of pg_restore.
    const QString restoreTool = serverTool(QStringLiteral("pg_restore"));
    const auto runList = [&](const QStringList &arguments, QProcess &p) {
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(restoreTool, arguments);
        if (!p.waitForStarted(30000))
            throw Error(QStringLiteral("Nie można uruchomić programu pg_restore."));
    };
    QString contents;
    {
        QProcess p;
        // --list reads only the dump's table of contents; no data is read yet.
        runList({QStringLiteral("--list"), backupFile}, p);
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw Error(QStringLiteral("%1: nie jest to kopia serwera bazy danych albo jest ona uszkodzona.").arg(bad));
        contents = QString::fromUtf8(p.readAllStandardOutput());
    }
    // Throws before anything is changed, so a rejected dump leaves the database as it was and no
    // BeforeRestore copy is made.
    const QList<DumpEntry> data = checkDumpContents(contents, backupFile);

    QStringList lines;
    // The saved copy is made before the layout or data change.
    lines << QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: %1")
                 .arg(writeServerBackup(location, Kind::BeforeRestore));
    const UpgradeReport upgrade = upgradeDatabase(location, false);
    if (upgrade.changed)
        lines << upgrade.lines;

    // Only the data entries of our tables are written out, as text.
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(QStringLiteral("Nie można utworzyć katalogu tymczasowego."));
    // --use-list limits pg_restore to the entries in this file: the data of our tables only.
    const QString listFile = work.filePath(QStringLiteral("lista"));
    {
        QFile f(listFile);
        if (!f.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Nie można zapisać pliku tymczasowego: %1").arg(listFile));
        for (const DumpEntry &e : data)
            f.write(e.line.toUtf8() + '\n');
    }
    QProcess p;
    // --file=- sends the script to standard output, where ScriptReader reads it.
    runList({QStringLiteral("--data-only"), QStringLiteral("--file=-"), QStringLiteral("--use-list=") + listFile,
             backupFile},
            p);
    // Runs on any way out of this function; while pg_restore is still running it is killed and
    // waited for, so the process never outlives its QProcess.
    const auto stop = qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(-1);
        }
    });
    int restored = 0;
    {
        Database db(connectionName("restore"), location, false);
        try {
            Transaction tx(db);
            // All catalog tables are emptied first, including any table whose data the dump does
            // not reach.
            for (const QString &table : Catalog::instance().tableNames())
                db.run(QStringLiteral("DELETE FROM %1").arg(db.layout(table)->sqlTable()));
            ScriptReader script(p);
            QSet<QString> loaded;
            QByteArray line;
            // Each remaining line must be a COPY statement; copyTarget throws on anything else, so
            // no other statement from the dump is acted on.
            while (script.next(line)) {
                // Around the data the script only sets its session, fences
                // itself off from psql's meta-commands, and comments.
                if (line.isEmpty() || line.startsWith("--") || line.startsWith("SET ")
                    || line.startsWith("SELECT pg_catalog.set_config(") || line.startsWith("\\restrict ")
                    || line.startsWith("\\unrestrict "))
                    continue;
                const auto [layout, columns] = copyTarget(QString::fromUtf8(line), bad);
                // A second COPY for a table would add its rows twice, so it is rejected.
                if (loaded.contains(layout->name()))
                    throw Error(QStringLiteral("%1: dane tabeli %2 występują w kopii dwukrotnie.").arg(bad, layout->name()));
                loaded << layout->name();
                bool ended = false;
                // The callback hands over the rows in chunks: each stops once it reaches 1 << 20
                // bytes, may go over by one row, and ends at the "\." line.
                copyTextRows(db, *layout, columns, [&]() -> QByteArray {
                    QByteArray chunk;
                    QByteArray row;
                    while (!ended && chunk.size() < (1 << 20)) {
                        if (!script.next(row))
                            throw Error(QStringLiteral("%1: dane tabeli %2 są niepełne.").arg(bad, layout->name()));
                        if (row == "\\.") {
                            ended = true;
                            break;
                        }
                        chunk += row;
                        chunk += '\n';
                    }
                    return chunk;
                });
            }
            // The exit status is checked before the commit, so a failing pg_restore leaves the
            // data unchanged.
            p.waitForFinished(-1);
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                throw Error(QStringLiteral("%1: %2").arg(bad, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
            // Counts the tables whose data came from the dump.
            restored = int(loaded.size());
            for (const RaisedCounter &r : raiseCounters(db))
                lines << r.line();
            tx.commit();
        } catch (const Error &e) {
            // Every failure inside the transaction reaches the caller under the one message saying
            // the database is unchanged.
            throw Error(QStringLiteral("Nie udało się odtworzyć bazy danych; pozostała bez zmian: %1").arg(e.message()));
        }
        // Done after the connection's transaction ends, telling views of this connection that
        // everything may have changed.
        db.notifyWritten(QString(), nullptr);
    }
    lines << QStringLiteral("Odtworzono tabele z kopii: %1.").arg(restored);
    lines << QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(backupFile);
    return lines;
}

} // namespace

QStringList restoreDatabase(const QString &directory, const QString &backupFile)
{
    // The Catalog must hold every table before either restore path reads it.
    declareAllTables();
    if (ServerAddress::isServer(directory))
        return restoreServerDatabase(directory, backupFile);
    const QString live = Alias::databaseFile(directory);
    if (!QFileInfo::exists(live))
        throw Error(QStringLiteral("Nie znaleziono bazy danych: %1").arg(live));
    // canonicalFilePath resolves links, so the live file is refused even when named by another
    // path.
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        throw Error(QStringLiteral("Wskazany plik jest bieżącą bazą danych, a nie jej kopią."));
    // Checked before anything is changed, so a rejected file leaves no BeforeRestore copy.
    checkBackupFile(backupFile);

    QStringList lines;
    lines << QStringLiteral("Kopia bieżącej bazy przed odtworzeniem: %1").arg(writeBackup(directory, Kind::BeforeRestore));

    {
        Database db(connectionName("restore"), directory, false);
        // Set on the live connection as well, before the copy is attached.
        db.run(QStringLiteral("PRAGMA trusted_schema = OFF"));
        // ATTACH cannot run inside a transaction; the name goes in as a value.
        db.run(QStringLiteral("ATTACH DATABASE :file AS bak"), {{QStringLiteral("file"), backupFile}});
        try {
            // The layout is brought in line and the copy read inside the same transaction, so a
            // failure undoes both.
            Transaction tx(db);
            // The layout as Upgrade makes it, before the copy.
            syncSchema(db, Catalog::instance().tableNames());
            // Read again inside the transaction: the file was checked as it was then.
            if (const QString problem = backupContentProblem(db.sql(), QStringLiteral("bak")); !problem.isEmpty())
                throw Error(QStringLiteral("%1: %2.").arg(badCopy(backupFile), problem));
            int restored = 0;
            for (const QString &table : Catalog::instance().tableNames()) {
                // Only columns present in both are copied: columns only in the copy are dropped,
                // and columns only in the live layout take their defaults.
                const QStringList have = columnsOf(db, QStringLiteral("main"), table);
                QStringList common;
                for (const QString &c : columnsOf(db, QStringLiteral("bak"), table))
                    if (have.contains(c))
                        common << TableLayout::quote(c);
                const QString quoted = TableLayout::quote(table);
                db.run(QStringLiteral("DELETE FROM main.%1").arg(quoted));
                if (!common.isEmpty()) {
                    const QString cols = common.join(QLatin1String(", "));
                    // The same list stands on both sides, so values land in columns of the same
                    // name whatever order either table has.
                    db.run(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM bak.%1").arg(quoted, cols));
                }
                // Counts every catalog table, including those that had no common column and so
                // were only emptied.
                ++restored;
            }
            // Counters are raised after all tables are filled, so they stand above the restored
            // numbers.
            for (const RaisedCounter &r : raiseCounters(db))
                lines << r.line();
            tx.commit();
            lines << QStringLiteral("Odtworzono tabele z kopii: %1.").arg(restored);
        } catch (const Error &) {
            // A failed DETACH is ignored so that the original error is what reaches the caller.
            try {
                db.run(QStringLiteral("DETACH DATABASE bak"));
            } catch (const Error &) {
            }
            throw;
        }
        db.run(QStringLiteral("DETACH DATABASE bak"));
        // Tell views of this connection that everything may have changed.
        db.notifyWritten(QString(), nullptr);
    }

    // The backup may come from an older version of the programs.
    const UpgradeReport upgrade = upgradeDatabase(directory, false);
    // Its lines are added only when the upgrade changed something.
    if (upgrade.changed)
        lines << upgrade.lines;
    lines << QStringLiteral("Odtworzono bazę danych z kopii: %1").arg(backupFile);
    return lines;
}

} // namespace tools
