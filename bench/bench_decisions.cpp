// decyzje on many decisions: the yearly run of cyclic receivables and the
// hand-over of overdue receivables, each as the program does it (one
// transaction per step the clerk sees) and as a loop that commits record by
// record, on two copies of one database.
//   bench_decisions [decisions]   (default 20000)
#include "decisions/receivables/cyclic_generation.h"
#include "decisions/receivables/handover.h"
#include "platform/store/appender.h"
#include "platform/store/query.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace decisions;

using bench::ms;

static void fill(const QString &dir, int rows)
{
    tools::upgradeDatabase(dir, false);
    store::Database db(QStringLiteral("fill"), dir);
    store::Transaction tx(db);
    // Every decision is cyclic 'C', approved 'Z' and not cancelled 'N', with payment number 2 and
    // a cyclic amount of 80 + i % 20. It falls on one of 500 contractors and is numbered 'i/2006'.
    db.execute(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                   "INSERT INTO red (id_red, id_ek, ek_numer, ek_symbol, ek_nazwa, ek_nazwa2, ek_adres, ek_miasto_kod,"
                   " ek_miasto, typ, droga, kwota, datawystawienia, dataodbioru, dataplatnosci, bezterminowa,"
                   " numerplatnosci, kwotacykliczna, przedplata, zatwierdzone, anulowane, uwagi, numer, _ver) "
                   "SELECT i, i % 500 + 1, i % 500 + 1, 'K' || (i % 500), 'Kontrahent ' || i, '', 'Polna ' || i,"
                   " '90-100', 'Łódź', 'C', 'DP ' || (i % 90), 100 + i % 50, '2006-01-10', '2006-01-12', '2006-02-09',"
                   " 'T', 2, 80 + i % 20, 0, 'Z', 'N', '', i || '/2006', 1 FROM n"),
               {{QStringLiteral("rows"), rows}});
    // Sets the next decision id past the filled rows, starts the receivable counter at 1 and sets
    // the cyclic date to the start of 2007.
    db.execute(QStringLiteral("UPDATE rparam SET id_red = :n, id_ren = 1, datacykliczna = '2007-01-01'"),
               {{QStringLiteral("n"), rows + 1}});
    tx.commit();
}

// The same run committing every record on its own.
static int generateRecordByRecord(store::Database &db, const QDate &issued, const QDate &due, const QDate &today)
{
    store::Query red(db);
    red.setSql(QStringLiteral("SELECT * FROM red ORDER BY Id_red"));
    red.open();
    int n = 0;
    store::Appender ren(db, QStringLiteral("ren"));
    for (bool ok = red.first(); ok; ok = red.next()) {
        // Uses the same takesPart test as CyclicGeneration, so both ways pick the same decisions.
        if (!CyclicGeneration::takesPart(red, today))
            continue;
        // Each receivable draws its id from the rparam counter, which is one more statement per
        // record.
        ren.setInteger(ren.field(QStringLiteral("Id_ren")), db.drawCounter(QStringLiteral("rparam"), QStringLiteral("Id_ren")));
        ren.setInteger(ren.field(QStringLiteral("Id_red")), red.integer(QStringLiteral("Id_red")));
        ren.setInteger(ren.field(QStringLiteral("Id_ek")), red.integer(QStringLiteral("Id_ek")));
        ren.setInteger(ren.field(QStringLiteral("Ek_Numer")), red.integer(QStringLiteral("Ek_Numer")));
        for (const char *f : {"Ek_Symbol", "Ek_Nazwa", "Ek_Nazwa2", "Ek_Adres", "Ek_Miasto_kod", "Ek_Miasto", "Typ",
                              "Droga", "Anulowane", "Uwagi"})
            ren.setText(ren.field(QString::fromLatin1(f)), red.text(QString::fromLatin1(f)));
        // The receivable number is the decision number, a dash and the payment number, for example
        // "7/2006-2"; the payment number is then raised on the decision.
        ren.setText(ren.field(QStringLiteral("Numer")),
                    red.text(QStringLiteral("Numer")) + QLatin1Char('-') + QString::number(red.integer(QStringLiteral("NumerPlatnosci"))));
        ren.setNumber(ren.field(QStringLiteral("Kwota")), red.number(QStringLiteral("KwotaCykliczna")));
        ren.setDate(ren.field(QStringLiteral("DataWystawienia")), issued);
        ren.setDate(ren.field(QStringLiteral("DataPlatnosci")), due);
        ren.post();
        db.execute(QStringLiteral("UPDATE red SET NumerPlatnosci = NumerPlatnosci + 1, _ver = _ver + 1 WHERE Id_red = :id"),
                   {{QStringLiteral("id"), red.integer(QStringLiteral("Id_red"))}});
        ++n;
    }
    ren.finish();
    // After the run, the cyclic date moves on to the start of 2008.
    db.execute(QStringLiteral("UPDATE rparam SET DataCykliczna = '2008-01-01', _ver = _ver + 1"));
    return n;
}

// The hand-over committing the entry, the counter and the mark each on its own.
static int handOverRecordByRecord(store::Database &db, const QList<qint64> &ids, const QDate &today)
{
    // Handover serves only for the state and entryExists checks, so the selection matches
    // handOver's.
    Handover h(db);
    store::Appender sfkrn(db, QStringLiteral("sfkrn"));
    int n = 0;
    for (qint64 id : ids) {
        // Skips receivables that are not ready on `today` or that already have an entry.
        if (h.state(id, today) != Handover::State::Ready || h.entryExists(id))
            continue;
        store::Query ren(db);
        ren.setSql(QStringLiteral("SELECT * FROM ren WHERE Id_ren = :id"));
        ren.bind(QStringLiteral("id"), id);
        ren.open();
        // The entry id comes from the param counter; NALZAP 78 and SYMDOW "D" are fixed for every
        // entry.
        sfkrn.setInteger(sfkrn.field(QStringLiteral("Id_FKRN")), db.drawCounter(QStringLiteral("param"), QStringLiteral("Id_sfkrn")));
        sfkrn.setInteger(sfkrn.field(QStringLiteral("NALZAP")), 78);
        sfkrn.setText(sfkrn.field(QStringLiteral("SYMDOW")), QStringLiteral("D"));
        sfkrn.setInteger(sfkrn.field(QStringLiteral("NUMDOW")), ren.integer(QStringLiteral("Id_red")));
        sfkrn.setText(sfkrn.field(QStringLiteral("IDENT_")), ren.text(QStringLiteral("Numer")));
        sfkrn.setDate(sfkrn.field(QStringLiteral("DATDOW")), ren.date(QStringLiteral("DataWystawienia")));
        sfkrn.setDate(sfkrn.field(QStringLiteral("DATDOK")), ren.date(QStringLiteral("DataWystawienia")));
        sfkrn.setDate(sfkrn.field(QStringLiteral("DATPLA")), ren.date(QStringLiteral("DataPlatnosci")));
        sfkrn.setNumber(sfkrn.field(QStringLiteral("KWOTAW")), ren.number(QStringLiteral("Kwota")));
        sfkrn.setText(sfkrn.field(QStringLiteral("TRESC_")), QStringLiteral("Decyzja"));
        sfkrn.setInteger(sfkrn.field(QStringLiteral("ID_KOP")), ren.integer(QStringLiteral("Ek_Numer")));
        sfkrn.post();
        // The receivable is marked 'U' in a statement of its own, after the entry is posted.
        db.execute(QStringLiteral("UPDATE ren SET WyslaneUpomnienia = 'U', _ver = _ver + 1 WHERE Id_ren = :id"),
                   {{QStringLiteral("id"), id}});
        ++n;
    }
    sfkrn.finish();
    return n;
}

static QList<qint64> receivables(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Id_ren FROM ren ORDER BY Id_ren"));
    q.open();
    QList<qint64> ids;
    for (bool ok = q.first(); ok; ok = q.next())
        ids << q.integer(QStringLiteral("Id_ren"));
    return ids;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    // Three copies of one book: a for the program's steps, b for the record-by-record loops and c
    // for the all-in-one hand-over.
    QTemporaryDir a, b, c;
    QElapsedTimer t;
    t.start();
    fill(a.path(), rows);
    // The copies are made after the fill, so every copy starts from the same decisions.
    for (const QString &d : {b.path(), c.path()})
        QFile::copy(store::Alias::databaseFile(a.path()), store::Alias::databaseFile(d));
    std::printf("decisions: %d cyclic, approved (filled in %.0f ms)\n", rows, ms(t));

    // Generation runs on 10 January 2007; the hand-over runs on 1 February, after the 15 January
    // due date given to the new receivables.
    const QDate issued(2007, 1, 10), due(2007, 1, 15), today(2007, 1, 10), later(2007, 2, 1);
    store::Database one(QStringLiteral("one"), a.path());
    store::Database each(QStringLiteral("each"), b.path());
    store::Database all(QStringLiteral("all"), c.path());

    t.restart();
    const int made = CyclicGeneration(one).run(issued, due, today);
    const double runOne = ms(t);
    t.restart();
    const int madeEach = generateRecordByRecord(each, issued, due, today);
    const double runEach = ms(t);
    // This untimed generation gives c the receivables that handOverAll needs.
    CyclicGeneration(all).run(issued, due, today);
    std::printf("yearly generation, one transaction:      %6d receivables %10.0f ms\n", made, runOne);
    std::printf("yearly generation, record by record:     %6d receivables %10.0f ms\n", madeEach, runEach);
    std::printf("  ratio record by record / one transaction: %.1f\n", runEach / runOne);

    const QList<qint64> ids = receivables(one);
    t.restart();
    Handover h(one);
    int sent = 0;
    // Each handOver call is one transaction for one receivable, behind the same checks as the
    // record-by-record loop.
    for (qint64 id : ids) {
        if (h.state(id, later) == Handover::State::Ready && !h.entryExists(id)) {
            h.handOver(id, later);
            ++sent;
        }
    }
    const double handEach = ms(t);
    t.restart();
    const int sentEach = handOverRecordByRecord(each, receivables(each), later);
    const double handRecords = ms(t);
    t.restart();
    // handOverAll takes the whole list of receivable ids from c and returns how many it handed
    // over.
    const int sentAll = Handover(all).handOverAll(receivables(all), later);
    const double handAll = ms(t);
    std::printf("hand-over, one transaction a receivable: %6d receivables %10.0f ms\n", sent, handEach);
    std::printf("hand-over, record by record:             %6d receivables %10.0f ms\n", sentEach, handRecords);
    std::printf("hand-over, all in one transaction:       %6d receivables %10.0f ms\n", sentAll, handAll);
    std::printf("  ratio record by record / one transaction a receivable: %.1f\n", handRecords / handEach);
    std::printf("  ratio record by record / all in one transaction:       %.1f\n", handRecords / handAll);
    return 0;
}
