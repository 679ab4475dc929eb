/*
 * Opens a store database that is either a local SQLite file in an alias's directory or a
 * PostgreSQL server, picked from the directory string, and leaves engine differences to a Dialect.
 * Database holds one named Qt SQL connection and maps nested transactions onto BEGIN plus
 * savepoints numbered by depth. Flags for a lost connection, a spoiled server transaction and a
 * noted write failure are set by failures and read by commit and rollback. Queries go through run,
 * which calls ready first, rewrites the SQL with rewriteSql and converts bound dates and booleans.
 * toStorage and fromStorage convert field values to and from their stored form.
 */
#include "database.h"
#include "background_count.h"
#include "checkpointer.h"
#include "durability.h"

#include "platform/text/currency.h"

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
#include <QTemporaryFile>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

// The message is kept twice: as bytes for std::runtime_error::what() and as the original QString
// in message_.
Error::Error(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

// ---------------------------------------------------------------- aliases

QString Alias::aliasesFile()
{
    // A non-empty ORDAX_ALIASES environment variable replaces the default aliases file under the
    // home directory.
    const QByteArray over = qgetenv("ORDAX_ALIASES");
    if (!over.isEmpty())
        return QString::fromLocal8Bit(over);
    return QDir::homePath() + QStringLiteral("/.config/ordax/aliases");
}

static QString location(const QString &value)
{
    // Server addresses pass through trimmed; anything else is a directory, made absolute against
    // the current working directory, so a relative path in the aliases file resolves from where
    // the program was started.
    const QString v = value.trimmed();
    return ServerAddress::isServer(v) ? v : QDir(v).absolutePath();
}

QString Alias::directory(const QString &alias)
{
    // Lookup order: an environment variable named exactly as the alias, then the first matching
    // line of the aliases file, then ./data.
    const QByteArray env = qgetenv(alias.toLocal8Bit().constData());
    if (!env.isEmpty())
        return location(QString::fromLocal8Bit(env));

    QFile f(aliasesFile());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            // Blank lines and lines starting with '#' are skipped; keys compare
            // case-insensitively, so alias abc matches a line ABC=/srv/x.
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // eq > 0 drops lines with no '=' and lines with an empty key such as '=path'; only the
            // first '=' splits, so the value may itself contain '='.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
                return location(line.mid(eq + 1));
        }
    }
    // Reached when nothing matches or the aliases file cannot be opened.
    return QDir(QStringLiteral("data")).absolutePath();
}

QString Alias::databaseFile(const QString &directory)
{
    return QDir(directory).filePath(QString::fromLatin1(kDatabaseFileName));
}

// ---------------------------------------------------------------- data files

void createDataFile(const QString &file)
{
    // O_EXCL makes open fail on an existing file, so an existing database is never truncated or
    // given a new mode here.
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDataFileMode);
    // The mode given to open() passes through the umask; fchmod does not.
    if (fd < 0 || ::fchmod(fd, kDataFileMode) != 0) {
        // errno is read before close and unlink, which may change it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        // Only a descriptor that opened means this call made the file, so only then is it removed
        // again.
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
    // Qt registers connections by name for the whole process; reusing a name would replace the
    // open connection, so it is refused before anything is opened.
    if (QSqlDatabase::contains(connectionName))
        throw Error(QStringLiteral("Połączenie \"%1\" jest już otwarte.").arg(connectionName));
    // The directory string alone picks the engine: a server address goes to PostgreSQL, anything
    // else is a directory holding a SQLite file.
    if (ServerAddress::isServer(directory)) {
        server_ = ServerAddress::parse(directory);
        dialect_ = Dialect::postgres();
        openServer();
    } else {
        dialect_ = Dialect::sqlite();
        openFile(create);
    }
    // openServer and openFile undo their own failures; this block undoes the opened connection
    // when configure or startCheckpoints throws, so the connection name is free again. The
    // checkpointer goes before the connection it hooks.
    try {
        dialect_->configure(*this);
        startCheckpoints();
    } catch (const Error &) {
        checkpointer_.reset();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw;
    }
}

void Database::openFile(bool create)
{
    // An empty string from networkFolderProblem means the folder is accepted; any text is the
    // reason for refusing.
    if (const QString problem = networkFolderProblem(directory_); !problem.isEmpty())
        throw Error(problem);
    const QString file = Alias::databaseFile(directory_);
    if (!create && !QFileInfo::exists(file))
        throw Error(QStringLiteral("Nie znaleziono bazy danych: %1").arg(file));
    // chmod sets kDataDirectoryMode exactly, whatever mode mkpath left; only the last directory of
    // the path gets it.
    if (create && !QFileInfo::exists(directory_)) {
        if (!QDir().mkpath(directory_)
            || ::chmod(QFile::encodeName(directory_).constData(), kDataDirectoryMode) != 0)
            throw Error(QStringLiteral("Nie można utworzyć katalogu bazy danych: %1").arg(directory_));
    }
    // SQLite gives the journals the mode of the database file, so a new file
    // made here keeps them from others too.
    if (create && !QFileInfo::exists(file))
        createDataFile(file);

    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(file);
    // Another program may hold the write lock for a while; wait rather than fail.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    // The handle is reset before removeDatabase so that no QSqlDatabase copy still refers to the
    // named connection.
    if (!db_.open()) {
        const QString why = db_.lastError().text();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw Error(QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(file, why));
    }
}

// Whether the server turned the connection down for want of a password. Asked
// of the library itself, since the server's message may come in any language.
static bool needsPassword(const ServerAddress &a, const QString &password)
{
    // Builds a libpq conninfo string; the password is single-quoted with backslashes and quotes
    // escaped, so it's becomes password='it\'s'.
    QString info = a.connectionString();
    if (!password.isEmpty()) {
        QString p = password;
        p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        p.replace(QLatin1Char('\''), QLatin1String("\\'"));
        info += QStringLiteral(" password='%1'").arg(p);
    }
    // A separate libpq connection, apart from the Qt one, is made only to ask the library, and is
    // finished before returning.
    PGconn *c = PQconnectdb(info.toUtf8().constData());
    // True when the attempt failed and either no password was given where one was needed, or a
    // non-empty password was sent and used, that is, rejected.
    const bool needs = PQstatus(c) == CONNECTION_BAD
                       && (PQconnectionNeedsPassword(c) || (!password.isEmpty() && PQconnectionUsedPassword(c)));
    PQfinish(c);
    return needs;
}

// Why a connection that must check the server's certificate failed, told
// from that attempt alone: asking again with weaker settings would hand the
// password to whoever answers in the server's place.
static QString certificateProblem(const ServerAddress &a, const QString &error)
{
    // Only sslmode=verify-full is diagnosed; under any other mode this returns empty and the
    // caller reports the driver's own text.
    if (a.options.value(QStringLiteral("sslmode")) != QLatin1String("verify-full"))
        return QString();
    // The CA file is looked for in turn in the sslrootcert option, PGSSLROOTCERT and
    // ~/.postgresql/root.crt; the value system is not checked as a file.
    QString root = a.options.value(QStringLiteral("sslrootcert"));
    if (root.isEmpty())
        root = qEnvironmentVariable("PGSSLROOTCERT");
    if (root.isEmpty())
        root = QDir::home().filePath(QStringLiteral(".postgresql/root.crt"));
    if (root != QLatin1String("system") && !QFileInfo::exists(root))
        return QStringLiteral("brak certyfikatu urzędu certyfikacji biura (%1), a połączenie przez sieć wymaga "
                              "sprawdzenia certyfikatu serwera (sslmode=verify-full)")
            .arg(root);
    // The library's own words; they come in English on a Polish desk.
    static const QRegularExpression tls(QStringLiteral("certificate|SSL error|does not support SSL|SSL was required"), QRegularExpression::CaseInsensitiveOption);
    // Under verify-full, an error mentioning neither certificates nor SSL is still reported as an
    // ordinary failure.
    if (!tls.match(error).hasMatch())
        return QString();
    return QStringLiteral("certyfikat serwera nie przeszedł sprawdzenia (sslmode=verify-full): serwer nie ma "
                          "certyfikatu wystawionego przez urząd certyfikacji biura na nazwę %1 albo nie szyfruje "
                          "połączeń; hasło nie zostało wysłane (%2)")
        .arg(a.host, error);
}

void Database::openServer()
{
    // Without the QPSQL plugin nothing can connect; the message names the package that provides
    // it.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Error(QStringLiteral("Brak sterownika PostgreSQL (pakiet libqt6sql6-psql); "
                                   "nie można połączyć się z bazą %1.")
                        .arg(server_.display()));
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    db_.setHostName(server_.host);
    // A port of 0 or less leaves the driver's default.
    if (server_.port > 0)
        db_.setPort(server_.port);
    db_.setUserName(server_.user);
    db_.setDatabaseName(server_.database);
    QStringList options;
    // Defaults are added only when the address does not set them; the address's own options
    // follow, all joined with ';'.
    if (!server_.options.contains(QStringLiteral("connect_timeout")))
        options << QStringLiteral("connect_timeout=10");
    if (!server_.options.contains(QStringLiteral("application_name"))) {
        QString name = QStringLiteral("Ordax-%1").arg(connectionName_);
        // Characters other than letters, digits, '_', '.' and '-' become '_', so connection main
        // view appears as Ordax-main_view.
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
        options << QStringLiteral("application_name=") + name;
    }
    for (auto it = server_.options.cbegin(); it != server_.options.cend(); ++it)
        options << it.key() + QLatin1Char('=') + it.value();
    db_.setConnectOptions(options.join(QLatin1Char(';')));

    const QString account = server_.account();
    // A remembered password for the account is tried first; the user is asked only when that
    // attempt fails for want of a password.
    if (const auto known = rememberedPassword(account))
        db_.setPassword(*known);
    bool open = db_.open();
    // The certificate diagnosis comes from the first failed attempt, before any prompt.
    QString certificate = open ? QString() : certificateProblem(server_, db_.lastError().databaseText().trimmed());
    // A server that has not proved who it is gets no second connection.
    if (!open && certificate.isEmpty() && needsPassword(server_, db_.password())) {
        // An empty optional means the user declined, and the connection fails below. A typed
        // password is remembered only if it opened the connection.
        if (const auto typed = askPassword(server_.display())) {
            db_.setPassword(*typed);
            open = db_.open();
            if (open)
                rememberPassword(account, *typed);
        }
    }
    // If the retry failed, the certificate check runs on the retry's error; a certificate message
    // wins over the driver's text.
    if (!open) {
        if (certificate.isEmpty())
            certificate = certificateProblem(server_, db_.lastError().databaseText().trimmed());
        const QString why = certificate.isEmpty() ? db_.lastError().text().trimmed() : certificate;
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw Error(QStringLiteral("Nie można połączyć się z bazą danych %1: %2").arg(server_.display(), why));
    }
}

// Called from ready after a loss outside a transaction. The checkpointer goes first because it
// holds the raw handle of the connection being closed; configure and startCheckpoints then run as
// in the constructor.
void Database::reconnect()
{
    checkpointer_.reset();
    db_.close();
    if (!db_.open())
        throw Error(QStringLiteral("%1 (%2)").arg(lostText(), db_.lastError().text().trimmed()));
    // lost_ clears only after open succeeds; if open throws, the next ready tries again.
    lost_ = false;
    dialect_->configure(*this);
    startCheckpoints();
    Q_EMIT reconnected();
}

void Database::startCheckpoints()
{
    // Only local SQLite files get a checkpointer. On the server, or when the driver handle is not
    // a sqlite3 pointer, none is made.
    if (isServer())
        return;
    const QVariant h = db_.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    // The QVariant holds the sqlite3* value itself, so data() points at that pointer.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    if (handle)
        checkpointer_ = std::make_unique<Checkpointer>(handle, fileName());
}

Database::~Database()
{
    close();
}

Database *Database::openAlias(const QString &connectionName, const QString &alias, QObject *parent)
{
    return new Database(connectionName, Alias::directory(alias), false, parent);
}

QString Database::fileName() const
{
    return isServer() ? server_.display() : Alias::databaseFile(directory_);
}

BackgroundCount &Database::backgroundCount()
{
    // Made on first use and dropped by close.
    if (!counter_)
        counter_ = std::make_unique<BackgroundCount>(connectionName_, isServer());
    return *counter_;
}

void Database::close()
{
    // An invalid handle means already closed or never opened, so a second call, such as the
    // destructor's after an explicit close, does nothing.
    if (!db_.isValid())
        return;
    // Listeners hear closing while the connection still works.
    Q_EMIT closing();
    counter_.reset();
    // Before the connection it watches; the last connection to close copies
    // what is left of the log, as SQLite always does.
    checkpointer_.reset();
    // Open levels are rolled back one by one; a rollback that throws sets depth_ to 0, which ends
    // the loop, and the connection closes anyway.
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
    // Layouts come from the shared Catalog, not the database; an unknown name throws rather than
    // returning null.
    auto l = Catalog::instance().find(tableName);
    if (!l)
        throw Error(QStringLiteral("Nieznana tabela \"%1\".").arg(tableName));
    return l;
}

bool Database::hasTable(const QString &tableName)
{
    // The Catalog normalizes the name before the dialect looks for the table.
    return dialect_->hasTable(*this, Catalog::normalizeName(tableName));
}

QString Database::busyText()
{
    return QStringLiteral("Baza danych jest zajęta przez inny program. Spróbuj ponownie za chwilę.");
}

QString Database::lostText()
{
    return QStringLiteral("Utracono połączenie z serwerem bazy danych. Zmiany nie zostały zapisane; "
                          "spróbuj ponownie.");
}

Error Database::failed(Failure kind, const QString &detail)
{
    // Recorded only on the server, only inside a transaction, and only for the first failure: a
    // failure at depth 2 sets brokenAt_ to 2 until rollback brings depth_ below 2.
    if (depth_ > 0 && brokenAt_ == 0 && isServer())
        brokenAt_ = depth_;
    switch (kind) {
    case Failure::ConnectionLost:
        // From here ready, begin and commit refuse inside a transaction, and the next ready
        // outside one reconnects.
        lost_ = true;
        return Error(lostText());
    case Failure::Busy:
        return Error(busyText());
    case Failure::Other:
        break;
    }
    return Error(QStringLiteral("Błąd bazy danych: %1").arg(detail));
}

Error Database::failure(const QSqlError &error)
{
    // The dialect classifies the engine error; the driver's text is shown only for Failure::Other.
    return failed(dialect_->failure(*this, error), error.text());
}

void Database::ready()
{
    // A loss inside a transaction cannot be recovered, since that transaction has already ended on
    // the server; outside one, the connection is reopened before the statement runs.
    if (lost_) {
        if (depth_ > 0)
            throw Error(lostText());
        reconnect();
    }
    // Each registered HeldRows writer is flushed before the statement runs.
    flushPending();
}

void Database::flushPending()
{
    for (HeldRows *w : bulk_)
        w->flush();
}

void Database::addBulkWriter(HeldRows *writer) { bulk_.push_back(writer); }

void Database::removeBulkWriter(HeldRows *writer)
{
    // bulk_ holds raw pointers, so each writer has to be removed before it goes away, or
    // flushPending and rollback would call it.
    bulk_.erase(std::remove(bulk_.begin(), bulk_.end(), writer), bulk_.end());
}

void Database::noteWriteFailure(const QString &message)
{
    // Only the first failure is kept; it is cleared by the next outermost begin or a full
    // rollback, and commit throws it.
    if (writeFailure_.isEmpty())
        writeFailure_ = message;
}

QSqlQuery Database::run(const QString &sql, const QVariantMap &params)
{
    ready();
    QSqlQuery q(db_);
    // Forward-only when the dialect streams results, so rows are not buffered for scrolling back.
    q.setForwardOnly(dialect_->streamsResults());
    // Without parameters the rewritten SQL runs directly, with no prepare.
    if (params.isEmpty()) {
        if (!q.exec(rewriteSql(sql)))
            throw failure(q.lastError());
        return q;
    }
    if (!q.prepare(rewriteSql(sql)))
        throw failure(q.lastError());
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        // Names work with or without the colon: id and :id bind the same placeholder.
        if (!name.startsWith(QLatin1Char(':')))
            name.prepend(QLatin1Char(':'));
        QVariant v = it.value();
        // Dates bind as ISO text, an invalid date as NULL, and booleans as 1 or 0, matching
        // toStorage.
        if (v.typeId() == QMetaType::QDate)
            v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
        else if (v.typeId() == QMetaType::Bool)
            v = v.toBool() ? 1 : 0;
        q.bindValue(name, v);
    }
    if (!q.exec())
        throw failure(q.lastError());
    return q;
}

int Database::execute(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = run(sql, params);
    const int n = q.numRowsAffected();
    // The first word decides whether views are told: '  update x set' gives UPDATE, while a
    // statement starting with WITH tells no one.
    const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (head == QLatin1String("DELETE") || head == QLatin1String("UPDATE")
        || head == QLatin1String("INSERT")) {
        // Tell views of the written table; the name follows the verb's keyword.
        static const QRegularExpression re(
            QStringLiteral("^\\s*(?:DELETE\\s+FROM|UPDATE|INSERT\\s+INTO)\\s+\"?([A-Za-z0-9_]+)"),
            QRegularExpression::CaseInsensitiveOption);
        // Only a name of letters, digits and '_', optionally after a double quote, is captured;
        // with no match no view is told.
        const auto m = re.match(sql);
        if (m.hasMatch())
            notifyWritten(Catalog::normalizeName(m.captured(1)), nullptr);
    }
    return n;
}

void Database::readIds(const QString &sql, const QVariantMap &params, std::vector<qint64> &out)
{
    ready();
    dialect_->readIds(*this, sql, params, out);
}

void Database::readRows(const QString &sql, const QVariantMap &params, const Dialect::RowValues &row)
{
    ready();
    dialect_->readRows(*this, sql, params, row);
}

void Dialect::readRows(Database &db, const QString &sql, const QVariantMap &params, const RowValues &row) const
{
    QSqlQuery q = db.run(sql, params);
    std::vector<QVariant> values;
    // values is sized from the column count on the first row and overwritten for each row, so the
    // callback must copy anything it keeps.
    while (q.next()) {
        if (values.empty())
            values.resize(size_t(q.record().count()));
        for (int i = 0; i < int(values.size()); ++i)
            values[size_t(i)] = q.value(i);
        row(values.data());
    }
}

QList<qint64> Database::drawCounters(const QString &table, const QStringList &counters,
                                     const QList<qint64> &howMany)
{
    // Counter names are checked against the layout before the transaction opens.
    auto l = layout(table);
    QStringList cols;
    for (const QString &c : counters) {
        const int i = l->indexOf(c);
        if (i < 0)
            throw Error(QStringLiteral("Tabela \"%1\" nie ma licznika \"%2\".").arg(table, c));
        cols << l->sqlColumn(i);
    }
    // Inside an open transaction begin makes a savepoint, so a draw can be part of a larger unit
    // of work. The select reads only the first row by _id, and dialect_->lockRows() appends the
    // engine's locking clause.
    Transaction tx(*this);
    // The row stays locked until the transaction ends: another program that
    // draws meanwhile waits and then reads the increased values.
    QSqlQuery q = run(QStringLiteral("SELECT _id, %1 FROM %2 ORDER BY _id LIMIT 1%3")
                          .arg(cols.join(QLatin1String(", ")), l->sqlTable(), dialect_->lockRows()));
    if (!q.next())
        throw Error(QStringLiteral("Brak rekordu parametrów w tabeli \"%1\".").arg(table));
    const qint64 id = q.value(0).toLongLong();
    QList<qint64> values;
    QStringList sets;
    for (int i = 0; i < cols.size(); ++i) {
        // The values returned are those before the increment: a counter at 41 with howMany 3 gives
        // the caller 41 and stores 44. A missing howMany entry means 1, and a NULL counter counts
        // from 0.
        values << q.value(i + 1).toLongLong();
        sets << QStringLiteral("%1 = COALESCE(%1, 0) + %2").arg(cols[i]).arg(i < howMany.size() ? howMany[i] : 1);
    }
    // The select is finished before the update runs on the same connection.
    q.finish();
    // _ver is raised along with the counters.
    run(QStringLiteral("UPDATE %1 SET %2, _ver = _ver + 1 WHERE _id = :id")
            .arg(l->sqlTable(), sets.join(QLatin1String(", "))),
        {{QStringLiteral("id"), id}});
    tx.commit();
    notifyWritten(l->name(), nullptr);
    return values;
}

bool Database::isLastDrawn(const QString &table, const QString &counter, qint64 number)
{
    auto l = layout(table);
    const int i = l->indexOf(counter);
    if (i < 0)
        throw Error(QStringLiteral("Tabela \"%1\" nie ma licznika \"%2\".").arg(table, counter));
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 ORDER BY _id LIMIT 1").arg(l->sqlColumn(i), l->sqlTable()));
    // The stored counter is the next number to give out, so number was the last one drawn only
    // when it equals the stored value minus one: stored 45 means 44.
    return q.next() && q.value(0).toLongLong() - 1 == number;
}

bool Database::giveBackNumber(const QString &table, const QString &counter, qint64 number)
{
    // The check and the decrement share one transaction; on false, the Transaction destructor
    // rolls it back.
    Transaction tx(*this);
    if (!isLastDrawn(table, counter, number))
        return false;
    auto l = layout(table);
    const QString column = l->sqlColumn(l->indexOf(counter));
    // The row with the smallest _id is the one isLastDrawn read with ORDER BY _id LIMIT 1.
    run(QStringLiteral("UPDATE %1 SET %2 = %2 - 1, _ver = _ver + 1 WHERE _id = (SELECT MIN(_id) FROM %1)")
            .arg(l->sqlTable(), column));
    tx.commit();
    notifyWritten(l->name(), nullptr);
    return true;
}

void Database::exec(const QString &statement)
{
    // Runs the statement as given: no ready, no rewrite, no parameters. It serves for transaction
    // control.
    QSqlQuery q(db_);
    if (!q.exec(statement))
        throw failure(q.lastError());
}

void Database::begin()
{
    ready();
    // Only the outermost level starts a real transaction, with whatever steps the dialect lists;
    // inner levels are savepoints named by depth, so depth 1 makes sp1.
    if (depth_ == 0) {
        const QStringList steps = dialect_->beginTransaction();
        for (int i = 0; i < steps.size(); ++i) {
            try {
                exec(steps[i]);
            } catch (const Error &) {
                // A transaction begun by the first step ends here too.
                if (i > 0 && !lost_)
                    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
                brokenAt_ = 0;
                throw;
            }
        }
        // A good outermost begin clears the failure records and raises serial_, giving each outer
        // transaction its own number.
        brokenAt_ = 0;
        writeFailure_.clear();
        ++serial_;
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
    }
    ++depth_;
}

void Database::commit()
{
    // Commit with nothing open throws, unlike rollback, which returns quietly.
    if (depth_ <= 0)
        throw Error(QStringLiteral("Brak otwartej transakcji."));
    if (lost_)
        throw Error(lostText());
    // Held rows are flushed first; then any failure noted since the outer begin stops the commit
    // at every level.
    flushPending();
    if (!writeFailure_.isEmpty())
        throw Error(writeFailure_);
    // On the server a failed statement spoils the transaction: COMMIT would
    // quietly roll it back, so it is not presented as a success.
    if (brokenAt_ > 0)
        throw Error(QStringLiteral("Transakcja została przerwana przez błąd bazy danych; zmiany nie zostały zapisane."));
    // At depth 2 this releases sp1, the name begin gave at depth 1.
    if (depth_ == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(depth_ - 1));
    // depth_ drops only after success; on a throw the level stays open for the caller's rollback.
    --depth_;
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    // The depth drops before any statement runs, so even a failed rollback closes the level, and
    // close's loop ends.
    --depth_;
    // Each writer's held rows are discarded at every rollback level, not only the outermost.
    for (HeldRows *w : bulk_)
        w->discard();
    // brokenAt_ clears once the failed level is unwound: brokenAt_ 2 at depth_ 2 gives depth_ 1,
    // which is below 2.
    if (depth_ < brokenAt_ || depth_ == 0)
        brokenAt_ = 0;
    if (depth_ == 0)
        writeFailure_.clear();
    bool ok = true;
    QSqlError why;
    // A lost connection has ended the transaction on the server already.
    if (!lost_) {
        QSqlQuery q(db_);
        if (depth_ == 0) {
            ok = q.exec(QStringLiteral("ROLLBACK"));
        } else {
            // After rolling back to the savepoint it is released, so the next begin at this depth
            // can make sp1 again.
            ok = q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(depth_))
                 && q.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(depth_));
        }
        if (!ok)
            why = q.lastError();
    }
    // Whatever the views cached may now be gone; they read again after the
    // rollback, not before it.
    Q_EMIT tableWritten(QString(), nullptr);
    // The signal goes out with an empty table name even when the rollback failed, before the
    // failure is thrown.
    if (!ok)
        throw failure(why);
}

bool Database::codePointText()
{
    // codePoint_ below zero means the dialect has not been asked yet; the answer is then kept as 1
    // or 0.
    if (codePoint_ < 0)
        codePoint_ = dialect_->textByCodePoint(*this) ? 1 : 0;
    return codePoint_ == 1;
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
    // Years 1 to 9999 are written by hand as four digits, so year 987 gives 0987 and month 3 gives
    // 03; other years use QDate's formatter.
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
    // Text not shaped like YYYY-MM-DD goes to QDate's general parser.
    if (s.size() != 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return QDate::fromString(s, Qt::ISODate);
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const int c = s[i].unicode() - u'0';
            // A non-digit makes the part -1, which gives an invalid QDate rather than a wrong
            // date.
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
    // An invalid and a null QVariant both count as empty.
    const bool empty = !value.isValid() || value.isNull();
    switch (field.type) {
    case FieldType::Alpha: {
        // Empty text is stored as '' rather than NULL.
        if (empty)
            return QString(QLatin1String(""));
        QString s = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                       : value.toString();
        // Text is cut to a positive width; a width of 0 or less means no limit.
        if (field.width > 0 && s.size() > field.width)
            s.truncate(field.width);
        // A null QString would be bound as NULL; empty text is stored as ''.
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    case FieldType::LongInt:
    case FieldType::ShortInt:
    case FieldType::AutoInc:
        // Empty values and blank strings become a null qlonglong, so the driver binds a typed
        // NULL.
        if (empty || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<qlonglong>());
        return value.toLongLong();
    case FieldType::Number:
    case FieldType::Money:
        // Same rule for numbers. Amounts are rounded by Currency to field.scale, so with scale 2 a
        // value with three decimals is stored with two.
        if (empty || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return QVariant(QMetaType::fromType<double>());
        // An amount is kept to its scale on every engine, so that sums and
        // comparisons in SQL see whole grosze.
        if (field.isAmount())
            return text::Currency::fromVariant(value).rounded(field.scale).toDouble();
        return value.toDouble();
    case FieldType::Date: {
        // A text date is parsed first, so unparsable text is stored as NULL, the same as an empty
        // value.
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
    // Only SQL NULL counts as empty when reading.
    const bool empty = stored.isNull();
    switch (field.type) {
    case FieldType::Alpha:
        // NULL text reads as '', so callers never get a null Alpha value.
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
        // A driver may return a QDate directly; otherwise the ISO text is parsed, and unparsable
        // text reads as empty.
        if (stored.typeId() == QMetaType::QDate)
            return stored.toDate().isValid() ? stored : QVariant();
        const QDate d = parseIsoDate(stored.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Logical:
        // Any non-zero stored value reads as true.
        return empty ? QVariant() : QVariant(stored.toLongLong() != 0);
    }
    return stored;
}

// ---------------------------------------------------------------- transaction

Transaction::Transaction(Database &db) : db_(db) { db_.begin(); }

Transaction::~Transaction()
{
    // An uncommitted Transaction rolls back one level when destroyed; errors are swallowed,
    // because a destructor may run while another exception unwinds.
    if (!done_) {
        try {
            db_.rollback();
        } catch (const Error &) {
        }
    }
}

void Transaction::commit()
{
    // done_ is set only when commit did not throw, so a failed commit is still rolled back by the
    // destructor.
    db_.commit();
    done_ = true;
}

// ---------------------------------------------------------------- sql rewrite

QString rewriteSql(const QString &sql)
{
    // Scans the SQL once: literals are copied as they are, quoted identifiers are lowercased with
    // a trailing .db dropped, and :name parameters are kept. name.db becomes a quoted table name
    // when the Catalog knows it, and user, or a word starting with a digit that has letters, is
    // quoted.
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
            // A doubled quote is an escaped quote and does not end the token; an unterminated one
            // runs to the end of the text.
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
                // For example, "Orders.DB" becomes "orders".
                QString ident = sql.mid(i + 1, j - i - 1);
                if (ident.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                    ident.chop(3);
                out += QLatin1Char('"') + ident.toLower() + QLatin1Char('"');
            } else {
                // String literals are copied with their quotes; when unterminated, mid stops at
                // the end of the text.
                out += sql.mid(i, j - i + 1);
            }
            i = j + 1;
            continue;
        }
        // The parameter name is copied untouched, so :user still binds even though a bare user is
        // quoted.
        if (c == QLatin1Char(':') && i + 1 < n && isWord(sql[i + 1])) {
            // A named parameter: copy as it is.
            int j = i + 1;
            while (j < n && isWord(sql[j]))
                ++j;
            out += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // Only at the start of a word, so a word is never split.
        if (isWord(c) && (i == 0 || !isWord(sql[i - 1]))) {
            int j = i;
            while (j < n && isWord(sql[j]))
                ++j;
            // name.db is replaced only when .db ends the token and the Catalog knows name;
            // orders.dbx or an unknown name stays as written.
            QString word = sql.mid(i, j - i);
            // "name.db" names a table.
            if (j + 2 < n + 0 && sql.mid(j, 3).compare(QLatin1String(".db"), Qt::CaseInsensitive) == 0
                && (j + 3 >= n || !isWord(sql[j + 3]))
                && Catalog::instance().find(word)) {
                out += TableLayout::quote(word);
                i = j + 3;
                continue;
            }
            // 2nd_col and user are quoted; 1e5 and 0x1F start with a digit and have letters but no
            // '_', so they stay numbers.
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
        // Everything else, spaces and operators included, is copied one character at a time.
        out += c;
        ++i;
    }
    return out;
}

} // namespace store
