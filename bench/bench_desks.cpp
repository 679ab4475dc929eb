// Four clerks' desks doing random steps on one database at once (the
// desk_clerk of the tests), on SQLite and, with ORDAX_TEST_POSTGRESQL set, on
// the server: steps per second and how many were refused.
//   bench_desks [steps per desk]   (default 500)
#include "desks.h"
#include "engines.h"

#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int steps = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 500;
    tools::declareAllTables();
    for (testing::Engine engine : {testing::Engine::Sqlite, testing::Engine::Postgres}) {
        if (engine == testing::Engine::Postgres && !testing::serverUnavailable().isEmpty()) {
            std::printf("%-10s skipped: %s\n", testing::engineName(engine), qPrintable(testing::serverUnavailable()));
            continue;
        }
        testing::TestLocation location(engine);
        if (testing::prepareDesks(QStringLiteral(DESK_CLERK), location.path()) != 0) {
            std::printf("%-10s the book could not be prepared\n", testing::engineName(engine));
            continue;
        }
        const testing::DeskRun r =
            testing::runDesks(QStringLiteral(DESK_CLERK), location.path(), steps, {1, 2, 3, 4});
        std::printf("%-10s 4 desks x %d steps: %d steps in %.2f s, %.0f steps/s, %d refused, %d busy\n",
                    testing::engineName(engine), steps, r.steps, r.elapsedMs / 1000.0,
                    r.elapsedMs > 0 ? r.steps * 1000.0 / r.elapsedMs : 0.0, r.refusals,
                    int(r.lines.filter(QStringLiteral("refused ") + store::Database::busyText()).size()));
        if (!r.errors.isEmpty())
            std::printf("  %s\n", qPrintable(r.errors.join(QStringLiteral("\n  "))));
    }
    return 0;
}
