// A desk killed in the middle of a load or of a reminder's creation leaves
// the data as it was before, on either engine.
#include "dbcheck.h"
#include "engines.h"
#include "loadertest.h"
#include "odbcfixture.h"

#include "tools/upgrade/upgrade.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each row prepares a database, starts the desk worker process, kills it as soon as it prints
// "ready", and then requires testing::dump to match the state before the worker started.
class TestKilledDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        tools::declareAllTables();
    }

    void killedMidway_data()
    {
        QTest::addColumn<testing::Engine>("engine");
        QTest::addColumn<QString>("step");
        // Four rows: each of the two engines crossed with the load and remind steps.
        for (testing::Engine e : {testing::Engine::Sqlite, testing::Engine::Postgres})
            for (const char *step : {"load", "remind"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(step), QLatin1String(testing::engineName(e)))))
                    << e << QString::fromLatin1(step);
    }

    void killedMidway()
    {
        QFETCH(testing::Engine, engine);
        QFETCH(QString, step);
        ORDAX_REQUIRE_ENGINE(engine);
        QTemporaryDir tmp;
        testing::OdbcFixture source(tmp.filePath(QStringLiteral("odbc")));
        // 400 receivables spread over 40 accounts by i % 40 + 1, ten entries per account. For
        // example, i = 41 gives account 201-2.
        std::vector<testing::Receivable> receivables(400);
        std::vector<testing::Contractor> contractors(40);
        for (int i = 0; i < 400; ++i) {
            receivables[i].account = QStringLiteral("201-%1").arg(i % 40 + 1);
            receivables[i].entryId = i + 1;
            receivables[i].document = QStringLiteral("FV/%1/2024").arg(i + 1);
        }
        for (int i = 0; i < 40; ++i)
            contractors[i].number = i + 1;
        // The ODBC fixture receives the receivables and contractors that the worker's load reads.
        source.add(receivables);
        source.add(contractors);

        testing::TestLocation location(engine);
        tools::upgradeDatabase(location.path(), true);
        {
            loader::TDM dm(location.path());
            // The options are stored in a block of their own, so the TDM object is gone before the
            // state is dumped.
            dm.storeOptions(testing::options(QStringLiteral("201-"), 5));
        }
        QStringList before;
        {
            store::Database db(QStringLiteral("check"), location.path());
            before = testing::dump(db);
        }

        QProcess desk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The worker inherits the system environment plus the fixture's settings, so it finds the
        // same source.
        source.addTo(env);
        desk.setProcessEnvironment(env);
        // DESK_WORKER is a compile-time string. The worker gets the step name and the database
        // path as arguments.
        desk.start(QStringLiteral(DESK_WORKER), {step, location.path()});
        // Waits up to two minutes for the first line. The kill comes only after "ready", so the
        // worker is killed partway through its step.
        QVERIFY(desk.waitForReadyRead(120000));
        QCOMPARE(desk.readLine().trimmed(), QByteArray("ready"));
        desk.kill();
        QVERIFY(desk.waitForFinished(10000));

        store::Database db(QStringLiteral("check"), location.path());
        QCOMPARE(testing::dump(db), before);
        // And the next desk draws the numbers the killed one never used.
        QCOMPARE(db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_upn")),
                 testing::scalar(db, QStringLiteral("SELECT MAX(Id_upn) FROM upn")).toLongLong() + 1);
    }
};

QTEST_GUILESS_MAIN(TestKilledDesk)
#include "tst_killed_desk.moc"
