// Figures of the table store on a large "sfkrn", on the embedded database and
// on a PostgreSQL server in one run, side by side: bulk load, append through
// a view, open a filtered and ordered view, count, locate, scroll, switch the
// index.
//   bench_store [rows] [server alias]
// Default 1000000 rows. The server alias (else $ORDAX_BENCH_POSTGRESQL) names
// a database whose tables "sfkrn" and "param" the benchmark may fill; without
// one only the embedded database is measured.
#include "common/tables.h"
#include "platform/store/appender.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace store;

namespace {

double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double sqlite3Scan(const QString &file, const QString &sql)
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

using Figures = std::vector<std::pair<QString, QString>>;

void note(Figures &f, const QString &what, double value, const QString &extra = QString())
{
    f.emplace_back(what, QString::number(value, 'f', 1) + (extra.isEmpty() ? QString() : QLatin1Char(' ') + extra));
}

Figures measure(const QString &location, int rows)
{
    Figures f;
    Database db(QStringLiteral("bench"), location, true);
    syncSchema(db, {QStringLiteral("sfkrn"), QStringLiteral("param")});
    db.execute(QStringLiteral("DELETE FROM sfkrn"));

    QElapsedTimer t;
    t.start();
    {
        QRandomGenerator rng(42);
        Transaction tx(db);
        Appender a(db, QStringLiteral("sfkrn"));
        const int id = a.field(QStringLiteral("Id_FKRN")), sym = a.field(QStringLiteral("SYMDOW")),
                  num = a.field(QStringLiteral("NUMDOW")), datdow = a.field(QStringLiteral("DATDOW")),
                  datpla = a.field(QStringLiteral("DATPLA")), datdok = a.field(QStringLiteral("DATDOK")),
                  nalzap = a.field(QStringLiteral("NALZAP")), kwotaw = a.field(QStringLiteral("KWOTAW")),
                  tresc = a.field(QStringLiteral("TRESC_")), kwn = a.field(QStringLiteral("KWNDAT_1")),
                  kop = a.field(QStringLiteral("ID_KOP")), ident = a.field(QStringLiteral("IDENT_"));
        const QDate base(2015, 1, 1);
        for (int i = 1; i <= rows; ++i) {
            a.setInteger(id, i);
            a.setText(sym, QStringLiteral("FV"));
            a.setInteger(num, i);
            const QDate d = base.addDays(rng.bounded(4000));
            a.setDate(datdow, d);
            a.setDate(datpla, d.addDays(14));
            a.setDate(datdok, d);
            a.setInteger(nalzap, rng.bounded(10) == 0 ? 90 : 78);
            a.setNumber(kwotaw, rng.bounded(1000000) / 100.0);
            a.setText(tresc, QStringLiteral("Należność"));
            a.setInteger(kwn, rng.bounded(5) == 0 ? 221 : 222);
            a.setInteger(kop, 1 + rng.bounded(50000));
            a.setText(ident, QStringLiteral("FV/%1").arg(i, 7, 10, QLatin1Char('0')));
            a.post();
        }
        a.finish();
        tx.commit();
    }
    note(f, QStringLiteral("bulk load of %1 rows, one transaction (ms)").arg(rows), ms(t));
    if (db.isServer())
        db.run(QStringLiteral("ANALYZE sfkrn"));

    t.restart();
    {
        Table s(db, QStringLiteral("sfkrn"));
        s.open();
        Transaction tx(db);
        for (int i = 1; i <= 10000; ++i) {
            s.append();
            s.setInteger(QStringLiteral("Id_FKRN"), rows + i);
            s.setInteger(QStringLiteral("NALZAP"), 90);
            s.setText(QStringLiteral("IDENT_"), QStringLiteral("ZZ/%1").arg(i));
            s.post();
        }
        tx.commit();
    }
    note(f, QStringLiteral("10000 x append and post through a view (ms)"), ms(t));

    t.restart();
    Table v(db, QStringLiteral("sfkrn"));
    v.setIndexName(QStringLiteral("DATPLA1"));
    v.setFilterExpression(QStringLiteral("NALZAP = 78"));
    v.setFiltered(true);
    v.open();
    const QDate firstDue = v.date(QStringLiteral("DATPLA"));
    const double toFirst = ms(t);
    note(f, QStringLiteral("open filtered register by DATPLA1: first rows (ms)"), toFirst,
         firstDue.toString(Qt::ISODate));
    const int count = v.recordCount();
    const double toCount = ms(t);
    note(f, QStringLiteral("... and its record count (ms)"), toCount, QString::number(count));

    t.restart();
    const bool found = v.locate(QStringLiteral("IDENT_"), QStringLiteral("FV/%1").arg(rows / 2, 7, 10, QLatin1Char('0')));
    note(f, QStringLiteral("locate by IDENT_ (ms)"), ms(t), found ? QStringLiteral("found") : QStringLiteral("not found"));

    t.restart();
    for (int i = 0; i < 1000 && v.next(); ++i)
        (void)v.money(QStringLiteral("KWOTAW"));
    note(f, QStringLiteral("1000 x next with a field read (ms)"), ms(t));

    t.restart();
    QRandomGenerator jumps(7);
    for (int i = 0; i < 200; ++i)
        (void)v.rowAt(int(jumps.bounded(count)));
    note(f, QStringLiteral("200 random rows, grid jumps (ms)"), ms(t));

    t.restart();
    v.setIndexName(QStringLiteral("IDENT_1"));
    const QString firstIdent = v.text(QStringLiteral("IDENT_"));
    note(f, QStringLiteral("switch order to IDENT_1: first record (ms)"), ms(t), firstIdent);
    (void)v.recordCount();
    note(f, QStringLiteral("... and the record count in that order (ms)"), ms(t));

    if (!db.isServer()) {
        const QString file = db.fileName();
        db.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        note(f, QStringLiteral("sqlite3 tool, the register's keys scan (ms)"),
             sqlite3Scan(file, QStringLiteral("SELECT _id FROM sfkrn WHERE nalzap = 78 ORDER BY datpla, _id")));
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString server = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("ORDAX_BENCH_POSTGRESQL");
    common::declareTables(Catalog::instance());

    QTemporaryDir tmp;
    std::printf("measuring the embedded database (%d rows) ...\n", rows);
    std::fflush(stdout);
    const Figures embedded = measure(tmp.filePath(QStringLiteral("dane")), rows);
    Figures onServer;
    if (!server.isEmpty()) {
        std::printf("measuring the server %s ...\n", qPrintable(server));
        std::fflush(stdout);
        try {
            onServer = measure(server, rows);
        } catch (const Error &e) {
            std::printf("server: %s\n", qPrintable(e.message()));
        }
    } else {
        std::printf("no server: give its alias as the second argument or in ORDAX_BENCH_POSTGRESQL\n");
    }

    std::printf("\n%-58s %-24s %s\n", "", "SQLite", "PostgreSQL");
    for (std::size_t i = 0; i < embedded.size(); ++i) {
        QString theirs;
        for (const auto &[what, value] : onServer)
            if (what == embedded[i].first)
                theirs = value;
        std::printf("%-58s %-24s %s\n", qPrintable(embedded[i].first), qPrintable(embedded[i].second),
                    qPrintable(theirs.isEmpty() ? QStringLiteral("-") : theirs));
    }
    std::printf("goal: the register opens at its first rows in under 500 ms on both\n");
    return 0;
}
