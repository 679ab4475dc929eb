// dochody's long runs in a process of their own, to be killed halfway: each
// stops at its second report of progress before the end (past the first
// writes) and waits.
//   book_worker close DIR     the year close
//   book_worker settle DIR    the settlement in full rebuild
//   book_worker export DIR    the export of open receivables to "sfkrn"
#include "bookkeeping/settlement/settlement.h"
#include "bookkeeping/tables.h"
#include "bookkeeping/year_end/year_end.h"
#include "common/tables.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    common::declareTables(store::Catalog::instance());
    bookkeeping::declareTables(store::Catalog::instance());
    try {
        store::Database db(QStringLiteral("worker"), args[2]);
        int reports = 0;
        const auto halfway = [&reports](int done, int total) {
            if (done > 0 && done < total && ++reports == 2) {
                std::puts("ready");
                std::fflush(stdout);
                QThread::sleep(60);
            }
        };
        if (args[1] == QLatin1String("close"))
            bookkeeping::YearEnd(db).closeYear(QDate(2027, 1, 4), {}, halfway);
        else if (args[1] == QLatin1String("settle"))
            bookkeeping::Settlement(db).run(bookkeeping::Settlement::Mode::Rebuild, halfway);
        else if (args[1] == QLatin1String("export"))
            bookkeeping::Settlement(db).exportOpenReceivables(halfway);
        else
            return 2;
        return 0;
    } catch (const store::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
