// dochody's year close in a process of its own, to be killed halfway.
//   book_worker close DIR     closes the year, stops after the first part of
//                             the opening balance and waits to be killed
#include "bookkeeping/tables.h"
#include "bookkeeping/year_end.h"
#include "common/tables.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("close"))
        return 2;
    common::declareTables(store::Catalog::instance());
    bookkeeping::declareTables(store::Catalog::instance());
    try {
        store::Database db(QStringLiteral("worker"), args[2]);
        bookkeeping::YearEnd(db).closeYear(QDate(2027, 1, 4), {}, [](int done, int total) {
            if (done > 0 && done < total) {
                std::puts("ready");
                std::fflush(stdout);
                QThread::sleep(60);
            }
        });
        return 0;
    } catch (const store::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
