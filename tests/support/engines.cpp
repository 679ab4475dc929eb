/*
 * Gives each test a fresh, empty database on one of two engines. For SQLite that is a file inside
 * a temporary directory. For PostgreSQL it is a database of its own, created on the server named
 * by ORDAX_TEST_POSTGRESQL and dropped again when the test is done. One admin connection, opened
 * on first use and closed when the application ends, runs the CREATE and DROP statements.
 * serverUnavailable() decides once per process whether the server can be used, and both
 * TestLocation and the skip macro rely on that answer.
 */
#include "engines.h"

#include "platform/store/database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>

namespace testing {

namespace {

// A connection to the tests' own database on the server, for creating and
// dropping the databases of single tests.
store::Database *adminDb = nullptr;

// Opens the admin connection on first use only. If the store::Database constructor throws, adminDb
// stays null and no post routine is added, so a later call tries to connect again.
store::Database &admin()
{
    if (!adminDb) {
        adminDb = new store::Database(QStringLiteral("test-admin"), testServerAlias());
        // Closed with the application, while Qt's SQL layer is still there.
        qAddPostRoutine([] {
            delete adminDb;
            adminDb = nullptr;
        });
    }
    return *adminDb;
}

QString withDatabase(const QString &alias, const QString &database)
{
    // postgresql://user@host:port/db?options -> .../database?options
    const int scheme = alias.indexOf(QLatin1String("://")) + 3;
    const int slash = alias.indexOf(QLatin1Char('/'), scheme);
    const int query = alias.indexOf(QLatin1Char('?'), scheme);
    const QString tail = query >= 0 ? alias.mid(query) : QString();
    return alias.left(slash) + QLatin1Char('/') + database + tail;
}

} // namespace

QString testServerAlias() { return qEnvironmentVariable("ORDAX_TEST_POSTGRESQL"); }

QString serverUnavailable()
{
    // The static lambda runs once, so the answer is cached for the whole process; a server that
    // starts later is not noticed. Reaching admin() here also opens the shared connection.
    static const QString why = [] {
        if (testServerAlias().isEmpty())
            return QStringLiteral("No PostgreSQL server for the tests: ORDAX_TEST_POSTGRESQL is not set "
                                  "(scripts/test.sh starts one).");
        try {
            admin();
        } catch (const store::Error &e) {
            return QStringLiteral("The PostgreSQL server of the tests cannot be reached: %1").arg(e.message());
        }
        return QString();
    }();
    return why;
}

Engine engineUnderTest()
{
    // Any value other than exactly "postgresql", including an unset variable, selects SQLite.
    return qEnvironmentVariable("ORDAX_TEST_ENGINE") == QLatin1String("postgresql") ? Engine::Postgres
                                                                                   : Engine::Sqlite;
}

const char *engineName(Engine engine) { return engine == Engine::Postgres ? "postgresql" : "sqlite"; }

TestLocation::TestLocation(Engine engine) : engine_(engine)
{
    // dir_ is declared before this body runs and already exists; database_ stays empty, so the
    // destructor drops nothing.
    if (engine == Engine::Sqlite) {
        path_ = dir_.filePath(QStringLiteral("dane"));
        return;
    }
    // Throws rather than skipping, so a test that did not use ORDAX_REQUIRE_ENGINE fails here.
    if (!serverUnavailable().isEmpty())
        throw store::Error(serverUnavailable());
    // The pid and the per-process counter keep names apart across test programs sharing one
    // server, e.g. pid 4242's third location is ordax_t4242_2. The name uses only lowercase
    // letters, digits and underscores, so it works unquoted.
    static QAtomicInt seq;
    database_ = QStringLiteral("ordax_t%1_%2").arg(QCoreApplication::applicationPid()).arg(seq.fetchAndAddRelaxed(1));
    // Drops any leftover database of the same name first; FORCE ends its open sessions. template0
    // gives an empty database whatever template1 holds.
    admin().run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
    admin().run(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(database_));
    path_ = withDatabase(testServerAlias(), database_);
}

TestLocation::~TestLocation()
{
    if (database_.isEmpty())
        return;
    // Errors are only logged, because a throwing destructor would end the test program.
    try {
        admin().run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
    } catch (const store::Error &e) {
        qWarning("%s", qPrintable(e.message()));
    }
}

QString TestLocation::scratch() const { return dir_.path(); }

// Example: prefix "open_" adds rows "open_sqlite" and "open_postgresql". The server row is added
// even without a server, so the test must skip it itself.
void addEngineRows(const char *prefix)
{
    QTest::addColumn<Engine>("engine");
    for (Engine e : {Engine::Sqlite, Engine::Postgres})
        QTest::newRow(qPrintable(QString::fromLatin1(prefix) + QLatin1String(engineName(e)))) << e;
}

} // namespace testing
