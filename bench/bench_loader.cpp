// Figures of Rivlo's load: receivables and contractors from the external
// accounting system (the ODBC test data source) into the shared database,
// beside the sqlite3 tool inserting the same rows from the same source file.
//   bench_loader [receivables] [contractors] [runs]   (default 100000, 20000, 3)
#include "odbcfixture.h"

#include "loader/datamodule.h"
#include "loader/external.h"
#include "loader/load.h"
#include "loader/prompter.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using bench::ms;

// Notes when the external rows are all read: the ranges of the bars are set.
struct PhaseClock : loader::LoadObserver {
    // main starts this clock right before Loader::run, on the same start as the load's own timer.
    QElapsedTimer clock;
    double readMs = 0;
    void setRanges(int receivables, int contractors) override
    {
        // A call that reports no rows leaves readMs at 0, and then the whole load is shown as
        // writing.
        if (receivables + contractors > 0)
            readMs = ms(clock);
    }
    // The progress callbacks do nothing, so they add no cost to the timed load.
    void receivablesAt(int) override {}
    void contractorsAt(int) override {}
};

// The load's work in one statement per table: matching accounts, contractor
// number from position 5, characters 3 to 5, widths cut, counters.
static QString sqlite3Script(const QString &source)
{
    // The script attaches the source file and empties sfkzk, sfkrn and ek in one immediate
    // transaction. It keeps receivables on "201-" accounts with a positive remaining amount and
    // numbers them in account order. The contractor id is taken from the fifth character onward,
    // and KWNDAT_1 from characters 3 to 5: for account "201-17" that gives ID_KOP 17, and "1-1"
    // casts to 1. It then sets param's counters to the row count plus two.
    return QStringLiteral(R"(
ATTACH '%1' AS src;
BEGIN IMMEDIATE;
DELETE FROM sfkzk;
DELETE FROM sfkrn;
INSERT INTO sfkrn (Id_FKRN, SYMDOW, NUMDOW, DATDOW, DATDOK, DATPLA, NALZAP, KWOTAW, KWOTAM, TRESC_, IDENT_,
                   KWNDAT_1, KMADAT_1, Opcje1, Opcje2, ID_KOP)
SELECT row_number() OVER (ORDER BY k.konto_idm), substr(t.typ_dekretu_idn, 1, 2), CAST(n.dekret_id AS INTEGER),
       substr(p.datdok, 1, 10), substr(p.datdok, 1, 10), substr(p.data_zaplaty, 1, 10), 78, n.kwotdorozl, 0,
       substr(n.dekret_idm, 1, 20), substr(n.dok_idm, 1, 30), CAST(substr(k.konto_idm, 3, 3) AS INTEGER), 0,
       ' ', ' ', CAST(trim(substr(k.konto_idm, 5), ' ') AS INTEGER)
FROM src.v_fk_naleznosc_ext n
LEFT JOIN src.fk_dekret_pozycje p ON n.dekret_pozycje_id = p.dekret_pozycje_id
LEFT JOIN src.fk_konto k ON k.konto_id = p.konto_wn_id
LEFT JOIN src.fk_typ_dekretu t ON t.typ_dekretu_id = n.typ_dekretu_id
WHERE p.konto_wn_id IS NOT NULL AND n.kwotdorozl > 0 AND substr(k.konto_idm, 1, 4) = '201-'
ORDER BY k.konto_idm;
DELETE FROM ek;
INSERT INTO ek (Id_EK, Numer, Symbol, NIP, Nazwa, Nazwa2, Miasto, Miasto_poczta, Miasto_kod, Adres, Nr_domu,
                Nr_lokalu, Kraj, Wojewodztwo, Powiat, Gmina, Rodzaj, Regon, Przedsiebiorstwo, Telefon, Bank, Konto,
                Opcje, Kod)
SELECT row_number() OVER (), CAST(identyfikator_num AS INTEGER), CAST(CAST(identyfikator_num AS INTEGER) AS TEXT),
       substr(nip, 1, 13), substr(nazwa, 1, 65), '', substr(miasto, 1, 25),
       substr(CASE WHEN trim(coalesce(poczta, '')) = '' THEN miasto ELSE poczta END, 1, 25), substr(kodpoczt, 1, 10),
       substr(ulica, 1, 40), substr(nrdomu, 1, 5), substr(nrmieszk, 1, 5), 'Polska', '', '', '', '2', '', '', '', '',
       '', '', 0
FROM src.kontrahent WHERE identyfikator_num <> 0;
UPDATE param SET Id_sfkrn = (SELECT COUNT(*) FROM sfkrn) + 2, Id_ek = (SELECT COUNT(*) FROM ek) + 2;
COMMIT;
)")
        .arg(source);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int receivables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int contractors = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;
    // qMax keeps at least one run. Bad numbers in the first two arguments parse as 0.
    const int runs = qMax(1, argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3);

    QTemporaryDir tmp;
    testing::OdbcFixture source(tmp.filePath(QStringLiteral("odbc")));
    QElapsedTimer t;
    t.start();
    {
        // Mazovia letters in the names, as an older external database keeps them.
        const QString name = testing::served("Zak\x92" "ad Us\x92ug \x98" "wi\x91tokrzyskich nr ");
        std::vector<testing::Contractor> cs(contractors);
        for (int i = 0; i < contractors; ++i) {
            cs[i].number = i + 1;
            cs[i].name = name + QString::number(i + 1);
            // Every third contractor, where i % 3 == 0, gets an empty post. This exercises the
            // fallback to the city that the script's CASE also applies.
            cs[i].post = i % 3 == 0 ? QString() : cs[i].city;
        }
        source.add(cs);
        std::vector<testing::Receivable> rs(receivables);
        for (int i = 0; i < receivables; ++i) {
            testing::Receivable &r = rs[i];
            // Accounts cycle over the contractors: with 20,000 contractors, i = 0 and i = 20000
            // both get "201-1".
            r.account = QStringLiteral("201-%1").arg(1 + i % contractors);
            r.entryId = i + 1;
            r.document = QStringLiteral("FV/%1/2024").arg(i + 1);
            r.entry = testing::served("Op\x92" "ata ") + QString::number(i + 1);
            r.amount = 10 + i % 1000;
            // Due dates spread over 365 days from 2024-01-01, and each document is dated 14 days
            // before its due date.
            r.due = QDate(2024, 1, 1).addDays(i % 365);
            r.documentDate = r.due.addDays(-14);
        }
        source.add(rs);
    }
    std::printf("source: %d receivables, %d contractors made in %.0f ms\n", receivables, contractors, ms(t));

    // A new database; every run starts from a copy of it.
    const QString fresh = tmp.filePath(QStringLiteral("nowa"));
    // The schema is built once. Each run copies its database file instead of upgrading again.
    tools::upgradeDatabase(fresh);
    // The target folder is removed and recreated first, so a run never sees rows written by the
    // previous one.
    auto copyOfFresh = [&](const QString &name) {
        const QString dir = tmp.filePath(name);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile::copy(store::Alias::databaseFile(fresh), store::Alias::databaseFile(dir));
        return dir;
    };

    // The machine may be busy with other work: take the best of a few runs.
    double bestLoad = 0, bestTool = 0;
    for (int run = 1; run <= runs; ++run) {
        PhaseClock phases;
        loader::LoadResult result;
        double loadMs = 0;
        {
            // The data module lives only in this scope, so its database is closed before the
            // sqlite3 run and the counting.
            loader::TDM dm(copyOfFresh(QStringLiteral("rivlo")));
            // The "201-" prefix and position 5 are the same account filter and contractor position
            // that the sqlite3 script uses.
            dm.storeOptions(loader::Options{QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("201-"), 5, {},
                                            {}, QStringLiteral("1")});
            loader::FixedLoginPrompt login(loader::Credentials{QStringLiteral("simple"), QStringLiteral("x")});
            loader::OdbcSource odbc(login);
            loader::Loader l(dm, odbc, &phases);
            t.restart();
            // readMs and loadMs count from the same moment, so loadMs - readMs is the time spent
            // writing.
            phases.clock.start();
            result = l.run(dm.options());
            loadMs = ms(t);
        }
        std::printf("run %d: Rivlo load %.0f ms (ODBC read %.0f ms, writing %.0f ms; %d entries, %d contractors, "
                    "letters converted, one transaction)\n",
                    run, loadMs, phases.readMs, loadMs - phases.readMs, result.receivablesStored,
                    result.contractorsStored);

        const QString target = copyOfFresh(QStringLiteral("sqlite3"));
        // The tool attaches the fixture's own source file, so both sides read identical rows.
        const bench::ToolRun tool = bench::runSqlite3(store::Alias::databaseFile(target), sqlite3Script(source.sourceFile()));
        if (!tool.ok) {
            std::printf("sqlite3 tool failed: %s\n", qPrintable(tool.error));
            return 1;
        }
        const double toolMs = tool.wallMs;
        int toolEntries = 0, toolContractors = 0;
        {
            // The rows are counted back from the tool's database, so its entries and contractors
            // can be set beside Rivlo's stored counts.
            store::Database db(QStringLiteral("check"), target);
            QSqlQuery q = db.run(QStringLiteral("SELECT (SELECT COUNT(*) FROM sfkrn), (SELECT COUNT(*) FROM ek)"));
            if (q.next()) {
                toolEntries = q.value(0).toInt();
                toolContractors = q.value(1).toInt();
            }
        }
        std::printf("run %d: sqlite3 tool, INSERT ... SELECT from the attached source file: %.0f ms "
                    "(%d entries, %d contractors)\n",
                    run, toolMs, toolEntries, toolContractors);
        // Run 1 seeds both best figures, and later runs keep the minimum.
        bestLoad = run == 1 ? loadMs : qMin(bestLoad, loadMs);
        bestTool = run == 1 ? toolMs : qMin(bestTool, toolMs);
    }
    bench::FigureTable table(QStringLiteral("Rivlo"));
    table.add(QStringLiteral("load, best of %1").arg(runs), bestLoad, bestTool, QStringLiteral("<= 1.5x"));
    table.print();
    return 0;
}
