// A second program on the same database, for the tests that need two processes.
//   store_worker append DIR N      appends N entries, numbers drawn from "param"
//   store_worker hold DIR N        writes N rows in one transaction, then waits
#include "common/tables.h"
#include "platform/store/table.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    common::declareTables(store::Catalog::instance());
    try {
        store::Database db(QStringLiteral("worker"), args[2]);
        const int n = args[3].toInt();
        store::Table t(db, QStringLiteral("sfkrn"));
        t.open();
        if (args[1] == QLatin1String("append")) {
            for (int i = 0; i < n; ++i) {
                t.append();
                t.setInteger(QStringLiteral("Id_FKRN"), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn")));
                t.setText(QStringLiteral("IDENT_"), QStringLiteral("W%1").arg(i));
                t.post();
            }
            return 0;
        }
        if (args[1] == QLatin1String("hold")) {
            store::Transaction tx(db);
            for (int i = 0; i < n; ++i) {
                t.append();
                t.setText(QStringLiteral("IDENT_"), QStringLiteral("H%1").arg(i));
                t.post();
            }
            std::puts("ready");
            std::fflush(stdout);
            QThread::sleep(60);
            tx.commit();
            return 0;
        }
    } catch (const store::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 2;
}
