// A desk that is killed in the middle of its work, for the tests of what that
// leaves behind. It says "ready" once it has written part of the step inside
// its transaction, then waits to be killed.
//   desk_worker load LOCATION      a load by Rivlo from the data source set up
//                                  by the test (its options stored beforehand)
//   desk_worker remind LOCATION    a reminder of the first contractor with
//                                  three positions
#include "dunning/reminders/reminders.h"
#include "loader/load.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

[[noreturn]] void readyAndWait()
{
    std::puts("ready");
    std::fflush(stdout);
    QThread::sleep(120);
    std::exit(3);
}

class PauseHalfway : public loader::LoadObserver {
public:
    void setRanges(int receivables, int) override { half_ = receivables / 2; }
    void receivablesAt(int value) override
    {
        if (value >= half_)
            readyAndWait();
    }
    void contractorsAt(int) override {}

private:
    int half_ = 1;
};

class Login : public loader::LoginPrompt {
public:
    std::optional<loader::Credentials> ask(const QString &, const QString &user) override
    {
        return loader::Credentials{user, QStringLiteral("tajne")};
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    tools::declareAllTables();
    try {
        if (args[1] == QLatin1String("load")) {
            loader::TDM dm(args[2]);
            Login login;
            loader::OdbcSource source(login);
            PauseHalfway pause;
            loader::Loader(dm, source, &pause).run(dm.options());
            return 0;
        }
        if (args[1] == QLatin1String("remind")) {
            store::Database db(QStringLiteral("desk"), args[2]);
            store::Table ek(db, QStringLiteral("ek"));
            ek.setIndexName(QStringLiteral("numer1"));
            ek.open();
            QObject::connect(&db, &store::Database::tableWritten, [](const QString &table, const QObject *) {
                if (table == QLatin1String("upp"))
                    readyAndWait();
            });
            QList<dunning::EntryForReminder> entries;
            for (int i = 1; i <= 3; ++i)
                entries.append({QDate(2024, 1, i), QStringLiteral("FV/%1").arg(i), text::Currency::fromUnits(1000000 * i), QDate(2024, 2, i)});
            dunning::Reminders(db).createFromEntries(ek, entries, QDate(2024, 6, 1), text::Currency::fromUnits(160000), QStringLiteral("Upomnienie"));
            return 0;
        }
    } catch (const store::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 2;
}
