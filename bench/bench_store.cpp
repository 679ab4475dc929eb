// Figures of the table store on a large "sfkrn": append, open a filtered and
// ordered view, count, locate, switch the index; beside the sqlite3 tool doing
// the same ordered scan.
//   bench_store [rows] [dir]   (default 1000000 rows in a temporary directory;
//                               0 rows: measure the data already in dir)
#include "common/tables.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace store;

static double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

static double sqlite3Scan(const QString &file, const QString &sql)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return ms(t);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    common::declareTables(Catalog::instance());
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    Database db(QStringLiteral("bench"), dir, true);
    syncSchema(db, {QStringLiteral("sfkrn"), QStringLiteral("param")});

    QElapsedTimer t;
    t.start();
    if (rows > 0) {
        QRandomGenerator rng(42);
        Table s(db, QStringLiteral("sfkrn"));
        s.open();
        Transaction tx(db);
        const QDate base(2015, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            s.append();
            s.setInteger(QStringLiteral("Id_FKRN"), i);
            s.setText(QStringLiteral("SYMDOW"), QStringLiteral("FV"));
            s.setInteger(QStringLiteral("NUMDOW"), i);
            const QDate d = base.addDays(rng.bounded(4000));
            s.setDate(QStringLiteral("DATDOW"), d);
            s.setDate(QStringLiteral("DATPLA"), d.addDays(14));
            s.setDate(QStringLiteral("DATDOK"), d);
            s.setInteger(QStringLiteral("NALZAP"), rng.bounded(10) == 0 ? 90 : 78);
            s.setMoney(QStringLiteral("KWOTAW"), rng.bounded(1000000) / 100.0);
            s.setText(QStringLiteral("TRESC_"), QStringLiteral("Należność"));
            s.setInteger(QStringLiteral("KWNDAT_1"), rng.bounded(5) == 0 ? 221 : 222);
            s.setInteger(QStringLiteral("ID_KOP"), 1 + rng.bounded(50000));
            s.setText(QStringLiteral("IDENT_"), QStringLiteral("FV/%1").arg(i, 7, 10, QLatin1Char('0')));
            s.post();
        }
        tx.commit();
    }
    if (rows > 0)
        std::printf("append %d rows in one transaction: %.0f ms (%.1f us/row)\n", rows, ms(t), ms(t) * 1000 / rows);

    t.restart();
    Table v(db, QStringLiteral("sfkrn"));
    v.setIndexName(QStringLiteral("DATPLA1"));
    v.setFilterExpression(QStringLiteral("NALZAP = 78"));
    v.setFiltered(true);
    v.open();
    const QDate firstDue = v.date(QStringLiteral("DATPLA"));
    const double toFirst = ms(t);
    const int count = v.recordCount();
    const double toCount = ms(t);
    std::printf("open filtered view ordered by DATPLA1: first record %.1f ms (%s), record count %d at %.1f ms\n",
                toFirst, qPrintable(firstDue.toString(Qt::ISODate)), count, toCount);

    t.restart();
    const bool found = v.locate(QStringLiteral("IDENT_"), QStringLiteral("FV/%1").arg(rows / 2, 7, 10, QLatin1Char('0')));
    std::printf("locate by IDENT_: %.1f ms (found %d, record %d)\n", ms(t), int(found), v.recNo());

    t.restart();
    for (int i = 0; i < 1000 && v.next(); ++i)
        (void)v.money(QStringLiteral("KWOTAW"));
    std::printf("1000 x next with a field read: %.1f ms\n", ms(t));

    t.restart();
    for (int i = 0; i < 200; ++i)
        (void)v.rowAt(int(QRandomGenerator::global()->bounded(count)));
    std::printf("200 random rows (grid jumps): %.1f ms\n", ms(t));

    t.restart();
    v.setIndexName(QStringLiteral("IDENT_1"));
    const QString firstIdent = v.text(QStringLiteral("IDENT_"));
    std::printf("switch index to IDENT_1: first record %.1f ms (%s), ", ms(t), qPrintable(firstIdent));
    (void)v.recordCount();
    std::printf("record count at %.1f ms\n", ms(t));

    const QString file = db.fileName();
    db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const double keysScan = sqlite3Scan(file, QStringLiteral("SELECT _id FROM sfkrn WHERE nalzap = 78 ORDER BY datpla, _id"));
    const double fullScan = sqlite3Scan(file, QStringLiteral("SELECT * FROM sfkrn WHERE nalzap = 78 ORDER BY datpla, _id"));
    std::printf("sqlite3 tool, same ordered scan: keys %.1f ms, whole rows %.1f ms\n", keysScan, fullScan);
    if (keysScan > 0)
        std::printf("view open (to record count) / sqlite3 keys scan = %.2f; / whole-row scan = %.2f\n",
                    toCount / keysScan, toCount / fullScan);
    std::printf("goal: view open <= 500 ms and <= 2 x the sqlite3 scan\n");
    return 0;
}
