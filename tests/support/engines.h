#pragma once

// The two engines a database may live on, for tests that run on both. The
// server comes from ORDAX_TEST_POSTGRESQL, an alias as a user writes it
// (postgresql://user@host:port/database) whose role may create databases;
// scripts/test.sh starts a throw-away server and sets it.

#include <QString>
#include <QtTest>

namespace testing {

enum class Engine { Sqlite, Postgres };

// The server alias of the tests, empty when none is set.
QString testServerAlias();
// Why tests on the server cannot run, empty when they can.
QString serverUnavailable();
// ORDAX_TEST_ENGINE=postgresql runs a whole test program on the server.
Engine engineUnderTest();
const char *engineName(Engine engine);

// A new, empty database of a test: a temporary directory, or a database of
// its own on the test server, dropped again at the end.
class TestLocation {
public:
    explicit TestLocation(Engine engine = engineUnderTest());
    ~TestLocation();
    TestLocation(const TestLocation &) = delete;
    TestLocation &operator=(const TestLocation &) = delete;

    Engine engine() const { return engine_; }
    // The location an alias names: the directory or the server address.
    const QString &path() const { return path_; }
    // A directory that lives as long as the location (for files beside it).
    QString scratch() const;

private:
    Engine engine_;
    QString path_;
    QString database_;
    QTemporaryDir dir_;
};

// Adds the column "engine" with a row per engine, named "<prefix>sqlite" and
// "<prefix>postgresql".
void addEngineRows(const char *prefix = "");

} // namespace testing

Q_DECLARE_METATYPE(testing::Engine)

// Skips the test when the engine is the server and none can be reached.
#define ORDAX_REQUIRE_ENGINE(engine)                                                                   \
    do {                                                                                               \
        if ((engine) == testing::Engine::Postgres && !testing::serverUnavailable().isEmpty())         \
            QSKIP(qPrintable(testing::serverUnavailable()));                                           \
    } while (false)
