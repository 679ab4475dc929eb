#pragma once

#include "dialect.h"
#include "schema.h"
#include "server.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <stdexcept>
#include <vector>

class QSqlQuery;

namespace store {

class BackgroundCount;
class Checkpointer;

// Every failure of the store carries a message fit to show the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

// Where an alias points: the environment variable of the alias name, then the
// store's aliases file, then ./data. An alias names a directory that holds the
// embedded database file, or a PostgreSQL server database
// ("postgresql://user@host/database", see ServerAddress); both are called its
// location, and the store opens either.
class Alias {
public:
    static QString directory(const QString &alias = QStringLiteral("KW_RIVOVO"));
    // The aliases file: lines "NAME=/path" or "NAME=postgresql://...".
    // $ORDAX_ALIASES overrides its place.
    static QString aliasesFile();
    static QString databaseFile(const QString &directory);
    static constexpr const char *kDatabaseFileName = "ordax.sqlite";
};

// The database file, its journals and the backups: owner and group read and
// write, others nothing, whatever the umask. A new data directory likewise.
inline constexpr unsigned kDataFileMode = 0660;
inline constexpr unsigned kDataDirectoryMode = 0770;
// Creates an empty file with kDataFileMode; fails if it exists. Throws Error.
void createDataFile(const QString &file);

// One connection of a program to the database behind an alias.
class Database : public QObject {
    Q_OBJECT
public:
    // Opens (creating the file when `create` is set) the database of the alias
    // location under the given connection name. A server database must exist
    // already; its tables are made by Upgrade. Throws Error.
    Database(const QString &connectionName, const QString &directory, bool create = false,
             QObject *parent = nullptr);
    ~Database() override;

    static Database *openAlias(const QString &connectionName,
                               const QString &alias = QStringLiteral("KW_RIVOVO"),
                               QObject *parent = nullptr);

    const QString &connectionName() const { return connectionName_; }
    const QString &directory() const { return directory_; }
    // The database file, or the server address for a server database.
    QString fileName() const;
    bool isServer() const { return dialect_->isServer(); }
    const ServerAddress &server() const { return server_; }
    const Dialect &dialect() const { return *dialect_; }
    QSqlDatabase &sql() { return db_; }
    bool isOpen() const { return db_.isOpen(); }
    // Closes every view opened through this connection, then the connection.
    void close();

    // The declared layout of a table, or Error when the catalog has none.
    std::shared_ptr<const TableLayout> layout(const QString &tableName) const;
    // True when the physical table exists in the database file.
    bool hasTable(const QString &tableName);

    // Statement helpers. `sql` uses :named parameters; identifiers that start
    // with a digit and "name.db" table names are rewritten. Throw Error.
    QSqlQuery run(const QString &sql, const QVariantMap &params = {});
    int execute(const QString &sql, const QVariantMap &params = {}); // rows affected
    // Runs a query whose first column is a row id and appends the ids: the one
    // statement that reads a million rows, so it skips the per-row variants.
    void readIds(const QString &sql, const QVariantMap &params, std::vector<qint64> &out);
    // Runs a query and hands every row to `row` as its stored values: for
    // reading many rows, without the driver's copy of each where it can.
    void readRows(const QString &sql, const QVariantMap &params, const Dialect::RowValues &row);
    // Before a statement of the caller's own QSqlQuery: connects again after a
    // lost connection (outside a transaction) and writes held-back bulk rows.
    void ready();
    // The Error for a failed statement; notes a lost connection.
    Error failure(const QSqlError &error);
    Error failed(Failure kind, const QString &detail);
    static QString busyText();
    static QString lostText();

    // Bulk writers whose held-back records go out before any other statement.
    void addBulkWriter(HeldRows *writer);
    void removeBulkWriter(HeldRows *writer);
    // A bulk write that failed where it could not throw: the transaction
    // will not commit.
    void noteWriteFailure(const QString &message);

    // Record numbering: reads the counters of the first record of `table`
    // ("param", "dparam", "rparam"), increases each by one and returns the values
    // read, all inside a write transaction so that no two programs get the same
    // number.
    // With `howMany`, counter i is increased by howMany[i] and the first of
    // the numbers drawn is returned: a run of numbers for a step that makes
    // many records.
    QList<qint64> drawCounters(const QString &table, const QStringList &counters,
                               const QList<qint64> &howMany = {});
    // Whether `number` is the last one drawn from `counter` (the counter holds
    // the next number), so that giving it back repeats no number in use.
    bool isLastDrawn(const QString &table, const QString &counter, qint64 number);
    // Lowers the counter by one when `number` is the last one drawn; true when
    // it did. Decided inside the caller's write transaction.
    bool giveBackNumber(const QString &table, const QString &counter, qint64 number);
    qint64 drawCounter(const QString &table, const QString &counter)
    {
        return drawCounters(table, {counter}).value(0);
    }

    // Transactions nest: the outermost begins a write transaction, inner ones are
    // savepoints. Use the scoped Transaction below rather than these.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }
    // Tells one outermost transaction from the next; 0 outside a transaction.
    quint64 transactionSerial() const { return depth_ > 0 ? serial_ : 0; }

    // Whether text compares by code point (asked once per connection).
    bool codePointText();

    // Counts on a connection of its own, made on first use (see BackgroundCount).
    BackgroundCount &backgroundCount();
    BackgroundCount *backgroundCountIfAny() const { return counter_.get(); }
    // Copies the log of an embedded database into its file in the background
    // (see Checkpointer); null on a server.
    Checkpointer *checkpointer() const { return checkpointer_.get(); }

    // Told to the views of this connection after a write, so that they read again.
    void notifyWritten(const QString &table, const QObject *writer);

    // Values as the database keeps them, and back.
    static QVariant toStorage(const FieldDef &field, const QVariant &value);
    static QVariant fromStorage(const FieldDef &field, const QVariant &stored);

Q_SIGNALS:
    void tableWritten(const QString &table, const QObject *writer);
    void closing();
    // The connection was made again after it had been lost: statements
    // prepared on the old one are gone.
    void reconnected();

private:
    void openFile(bool create);
    void openServer();
    void reconnect();
    void startCheckpoints();
    void flushPending();
    void exec(const QString &statement);

    QString connectionName_;
    QString directory_;
    ServerAddress server_;
    std::unique_ptr<Dialect> dialect_;
    QSqlDatabase db_;
    int depth_ = 0;
    quint64 serial_ = 0;
    int brokenAt_ = 0; // depth at which a statement failed inside a server transaction
    bool lost_ = false;
    QString writeFailure_;
    int codePoint_ = -1;
    std::vector<HeldRows *> bulk_;
    std::unique_ptr<BackgroundCount> counter_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

// Scoped transaction: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &db_;
    bool done_ = false;
};

// Rewrites hand-written SQL for the physical layout: "name.db" table names lose
// the extension, identifiers starting with a digit are quoted, and the table
// "user" is quoted. String literals are left alone.
QString rewriteSql(const QString &sql);

} // namespace store
