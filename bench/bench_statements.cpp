// Bank statements taken in by dochody: a statement of many payments matched
// against a book of many open receivables and booked, beside the time the
// sqlite3 tool takes to insert the same documents from a script.
//   bench_statements [payments] [open receivables]   (defaults 10000 and 100000)
#include "bookkeeping/statements/payment_import.h"
#include "common/individual_account.h"
#include "platform/store/query.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using bench::ms;

// Builds a book of open receivables and a bank statement against it in memory, then times the
// payment import matching and booking it. These times are set against the sqlite3 tool inserting
// the same resulting documents from a script. kPrefix is written into param as the account prefix
// and is also used to build the individual accounts that some payments are sent to. The fill runs
// on its own connection, which closes before the import opens another, and the reference runs on a
// copy of the database file taken after booking.
static const char *kPrefix = "109010147777";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int payments = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int receivables = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    // One contractor for every five receivables, at least 1: 100000 receivables give 20000
    // contractors.
    const int contractors = std::max(1, receivables / 5);
    QTemporaryDir dir;
    tools::upgradeDatabase(dir.path(), false);
    QElapsedTimer t;
    t.start();
    {
        store::Database db(QStringLiteral("fill"), dir.path());
        store::Transaction tx(db);
        db.execute(QStringLiteral("UPDATE param SET f_konto_prefiks = :p"), {{QStringLiteral("p"), QString::fromLatin1(kPrefix)}});
        // The next document id is set one past the highest id_ddkn seeded below, since the seed
        // uses ids 1 to receivables.
        db.execute(QStringLiteral("UPDATE dparam SET rok = 2026, id_ddkn = :n, w_symbol = 'WB', w_kwn = 0, w_kma = 0, "
                                  "w_ktyp = 0, w_kparagraf = 0, w_kmiejscowosc = 0, w_koddzial = 0, w_kplacowka = 0"),
                   {{QStringLiteral("n"), receivables + 1}});
        db.execute(QStringLiteral("INSERT INTO desymbol (symbol, opis, numer) VALUES ('WB', 'Wyciąg', 1)"));
        // Contractor i gets id_ek i + 1, numer i and NIP 1000000000 + i; for example, i = 5 gives
        // id_ek 6 and NIP 1000000005.
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :c) "
                                  "INSERT INTO ek (id_ek, numer, nazwa, nip) SELECT i + 1, i, 'Kontrahent ' || i, "
                                  "printf('%010d', 1000000000 + i) FROM n"),
                   {{QStringLiteral("c"), contractors}});
        // Every receivable is for 100 and of kind N. kkontrahent = 1 + i % c ranges from 1 to c,
        // and the dates cycle over 300 days of 2026.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :rows) "
                       "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf, "
                       "kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, kwota, "
                       "zatwierdzony, storno, rozliczony, ddatadok, ddataplatnosci, ddatadow, dtresc) "
                       "SELECT i, 'FV', i, 2026, 'FV/' || i, 'N', 0, 0, 0, 0, 0, 0, 0, 1 + i % :c, 100, 0, 100, 0, 100, "
                       "'K', '', '', date('2026-01-01', '+' || (i % 300) || ' days'), "
                       "date('2026-01-15', '+' || (i % 300) || ' days'), date('2026-01-01', '+' || (i % 300) || ' days'), "
                       "'Należność' FROM n"),
                   {{QStringLiteral("rows"), receivables}, {QStringLiteral("c"), contractors}});
        tx.commit();
    }
    std::printf("book: %d open receivables of %d contractors made in %.0f ms\n", receivables, contractors, ms(t));

    // The statement: a third paid to individual accounts, a third naming an
    // identifier, a third with a NIP in the title.
    common::BankStatement st;
    st.account = QStringLiteral("61109010140000071219812874");
    st.number = QStringLiteral("00001/001");
    st.date = QDate(2026, 3, 12);
    for (int i = 0; i < payments; ++i) {
        common::StatementLine l;
        l.fileLine = 5 + 2 * i;
        l.credit = true;
        l.date = st.date;
        // Each payment is exactly 100 zł, the amount of every seeded receivable.
        l.amount = text::Currency::fromUnits(100 * text::Currency::UnitsPerZloty);
        l.payerName = QStringLiteral("Płatnik %1").arg(i);
        // The contractor ranges from 1 to contractors; for example, i = 2 gives 15 when there are
        // more than 14 contractors.
        const int c = 1 + (i * 7) % contractors;
        switch (i % 3) {
        case 0: l.paidTo << common::individualAccount(QString::fromLatin1(kPrefix), c); l.title = QStringLiteral("Wpłata"); break;
        // Names an invoice identifier in the seeded FV/n form; i = 1 gives FV/14.
        case 1: l.title = QStringLiteral("Zapłata FV/%1").arg(1 + (i * 13) % receivables); break;
        // The NIP equals the one seeded for the contractor whose numer is c.
        default: l.title = QStringLiteral("NIP %1 opłata").arg(1000000000 + c); break;
        }
        // The statement's own account is added to every line, after the individual account of case
        // 0.
        l.paidTo << st.account;
        st.lines << l;
    }

    // A new connection; the fill connection was closed when its scope ended.
    store::Database db(QStringLiteral("bench"), dir.path());
    t.restart();
    bookkeeping::PaymentImport import(db);
    import.load({st});
    // matched covers only load, while total below also includes booking.
    const double matched = ms(t);
    int unmatched = 0;
    for (const bookkeeping::PaymentLine &l : import.lines())
        unmatched += l.bookable() ? 0 : 1;
    const int booked = import.book();
    const double total = ms(t);
    std::printf("%d payments matched in %.0f ms (unmatched %d), matched and booked in %.0f ms (goal: under 2000 ms)\n",
                payments, matched, unmatched, total);

    // The reference: the same documents inserted by the sqlite3 tool from a script.
    const QString copy = dir.path() + QStringLiteral("/reference.sqlite");
    {
        store::Query q(db);
        // Only documents of kind Z are read. The seeded receivables are all N, so these are the
        // ones booked above.
        q.setSql(QStringLiteral("SELECT * FROM ddkn WHERE rodzaj = 'Z' ORDER BY _id"));
        q.open();
        QFile script(dir.path() + QStringLiteral("/insert.sql"));
        // Exits with 1 if the script file cannot be opened for writing.
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        QTextStream out(&script);
        out << "BEGIN;\n";
        // Each booked row becomes one INSERT, with its id shifted by payments and all three dates
        // fixed at the statement date 2026-03-12.
        for (bool more = q.first(); more; more = q.next())
            out << "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok, diden, rodzaj, kwn, kma, ktyp, kparagraf, "
                   "kmiejscowosc, koddzial, kplacowka, kkontrahent, dkwotawn, dkwotama, kwotawn, kwotama, kwota, "
                   "zatwierdzony, storno, rozliczony, ddatadok, ddataplatnosci, ddatadow, dtresc) VALUES ("
                << q.integer(QStringLiteral("Id_ddkn")) + payments << ", 'WB', " << q.integer(QStringLiteral("Dnumer"))
                << ", 2026, '" << q.text(QStringLiteral("Diden")) << "', 'Z', 0, 0, 0, 0, 0, 0, 0, "
                << q.integer(QStringLiteral("Kkontrahent")) << ", 0, 100, 0, 100, 100, 'K', '', '', '2026-03-12', "
                << "'2026-03-12', '2026-03-12', '" << q.text(QStringLiteral("Dtresc")) << "');\n";
        out << "COMMIT;\n";
    }
    // The connection is closed before its database file is copied.
    db.close();
    QFile::copy(store::Alias::databaseFile(dir.path()), copy);
    QFile script(dir.path() + QStringLiteral("/insert.sql"));
    script.open(QIODevice::ReadOnly);
    // The tool runs the whole script on the copy, and its wall time is the reference figure.
    const bench::ToolRun tool = bench::runSqlite3(copy, QString::fromUtf8(script.readAll()));
    if (!tool.ok) {
        std::printf("sqlite3 failed: %s\n", qPrintable(tool.error));
        return 1;
    }
    bench::FigureTable table(QStringLiteral("dochody"));
    table.add(QStringLiteral("%1 payments matched").arg(payments), matched);
    // Sets the time for matching plus booking against the tool's wall time and the 2000 ms goal.
    table.add(QStringLiteral("matched and %1 documents booked").arg(booked), total, tool.wallMs, QStringLiteral("< 2000 ms"));
    table.print(QStringLiteral("bank statement against the sqlite3 tool inserting the same documents"));
    return 0;
}
