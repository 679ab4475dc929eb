// A clerk's desk doing random steps through the rules, for the simulation of
// several desks on one database.
//   desk_clerk prepare LOCATION            the simulation's small book
//   desk_clerk run LOCATION SEED STEPS     STEPS random steps drawn from SEED
// A run prints what the checks need ("title ID IDUPP..." for each title made,
// "ren ID settled|withdrawn" for each payment step done), a line "refused
// MESSAGE" per refusal and at the end "steps N refusals M".
#include "bookkeeping/documents/documents.h"
#include "bookkeeping/settlement/settlement.h"
#include "decisions/receivables/cyclic_generation.h"
#include "decisions/decisions/decisions.h"
#include "decisions/receivables/handover.h"
#include "decisions/receivables/payments.h"
#include "dunning/reminders/reminders.h"
#include "dunning/titles/titles.h"
#include "platform/store/query.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace {

using store::Database;

// Size of the identifier pool F/1 to F/6 that identifier() and remind() draw from. With so few
// identifiers, different desks often pick the same one, so their documents, reminders and titles
// meet on it.
const int kIdentifiers = 6;
// A fixed day used instead of the clock for payments, hand-overs and titles. yearlyRun shifts it
// by whole years.
const QDate kToday(2026, 6, 1);

// Creates the tables with upgradeDatabase, then fills everything in one transaction: the parameter
// counters, one-row lookup tables, accounts, symbols, contractors and ten decisions. Odd-numbered
// decisions get typ 'C' and a cyclic amount of 40 + i; even ones get '-' and 0. For example, i = 3
// gives kwota 103 and cyclic 43, and i = 4 gives kwota 104 and cyclic 0. A store::Error from any
// statement leaves before commit, so main reports it and nothing is kept.
void prepare(const QString &location)
{
    // Runs before this connection opens, so the tables the inserts below need already exist.
    tools::upgradeDatabase(location, false);
    Database db(QStringLiteral("prepare"), location);
    store::Transaction tx(db);
    // Shorthand for the statements below that take no parameters.
    const auto sql = [&db](const char *statement) { db.execute(QString::fromUtf8(statement)); };
    sql("UPDATE dparam SET rok = 2026, id_ddkn = 1");
    // Each of these five tables gets a single row with numer 1.
    for (const char *t : {"detyp", "depar", "demiejsc", "dedzial", "deplac"})
        db.execute(QStringLiteral("INSERT INTO %1 (numer) VALUES (1)").arg(QLatin1String(t)));
    // These account numbers are the ones addDocument writes into Kwn and Kma: 221 with 720 for
    // receivables, and 133 with 221 for payments.
    sql("INSERT INTO dekonto (numer, konto) VALUES (221, 'Należności'), (720, 'Przychody'), (133, 'Rachunek')");
    sql("INSERT INTO desymbol (symbol, opis, numer) VALUES ('FV', 'Faktura', 1), ('WB', 'Wyciąg', 1)");
    // Contractor id 2 has numer 5. addDocument's Kkontrahent and remind's locate use that number,
    // and every decision below points at id_ek 2.
    sql("INSERT INTO ek (id_ek, numer, symbol, nazwa, adres, miasto, miasto_kod, nip) VALUES "
        "(1, 0, '', 'Brak kontrahenta', '', '', '', ''),"
        "(2, 5, 'ŚLIW', 'Łucja Śliwińska', 'Żytnia 7', 'Łódź', '90-100', '725-000-00-01')");
    // id_red starts at 100, above the ten decision ids inserted here. id_ren starts at 1000 with
    // ren still empty.
    sql("UPDATE rparam SET id_red = 100, id_ren = 1000, datacykliczna = '2026-01-01'");
    // The reminder, title and entry counters start at 1 because their tables start empty.
    // tst_desks later requires every counter to stand above the largest number in use.
    sql("UPDATE param SET id_sfkrn = 500, id_upn = 1, id_upp = 1, up_numer = 1, id_tytn = 1, id_tytn_n = 1,"
        " tyt_numer = 1, opcje1 = '0', opcje2 = '1', koszt = 11.6");
    sql("INSERT INTO tytw (id_tytw, 01_nip, 05_numerS, 07_organ, 30_podstawa, 30_zdnia, 31_rodzaj, 35_odsetki,"
        " 37_stopa, 37_stopa_op, 43_bank, 44_numer, 47_pierszenstwo, 51_przekazanie, 30_numer, 29_akt) VALUES"
        " (1, '775-000-12-34', 'TW/', 'Naczelnik US', '1', '2024-02-01', 'Faktura ', '2', 8.5, 'T', 'Bank Gminy',"
        " '12 3456', 'art. 1', '1', 'D/1', 'Ustawa')");
    // Ten decisions, every other one cyclic, none approved yet.
    for (int i = 1; i <= 10; ++i)
        db.execute(QStringLiteral(
                       "INSERT INTO red (id_red, id_ek, ek_numer, ek_symbol, ek_nazwa, ek_nazwa2, ek_adres, ek_miasto_kod,"
                       " ek_miasto, typ, droga, kwota, datawystawienia, dataodbioru, dataplatnosci, bezterminowa,"
                       " numerplatnosci, kwotacykliczna, przedplata, zatwierdzone, anulowane, uwagi, numer) VALUES"
                       " (:id, 2, 5, 'ŚLIW', 'Łucja Śliwińska', '', 'Żytnia 7', '90-100', 'Łódź', :typ, 'DP 1', :kwota,"
                       " '2026-03-01', '2026-03-03', '2026-03-31', 'T', 1, :cyc, 0, '', 'N', '', :numer)"),
                   {{QStringLiteral("id"), i}, {QStringLiteral("typ"), i % 2 ? QStringLiteral("C") : QStringLiteral("-")},
                    {QStringLiteral("kwota"), 100.0 + i}, {QStringLiteral("cyc"), i % 2 ? 40.0 + i : 0.0},
                    {QStringLiteral("numer"), QStringLiteral("D/%1").arg(i)}});
    // Nothing is visible to other connections until this commit. The desks are started only after
    // prepare has finished.
    tx.commit();
}

// One desk's random walk through the rules on a shared connection. Each step builds the rules
// object it needs afresh on db_. A refusal is counted in two cases: when a step's rules return a
// message or outcome, and when a step throws store::Error, which run catches so that the walk goes
// on.
class Clerk {
public:
    // The seed fixes which steps are drawn and the values they use. What each step finds still
    // depends on the other desks.
    Clerk(Database &db, quint32 seed) : db_(db), rnd_(seed) {}

    void run(int steps)
    {
        // Sixteen entries, each drawn with equal chance. addDocument is listed twice, so new
        // documents come twice as often as any other step.
        const std::vector<std::function<void()>> all = {
            [this] { addDocument(); },       [this] { addDocument(); },  [this] { document(0); },
            [this] { document(1); },         [this] { document(2); },    [this] { settleBook(); },
            [this] { approve(); },           [this] { withdrawApproval(); }, [this] { pay(true); },
            [this] { pay(false); },          [this] { handOver(); },     [this] { yearlyRun(); },
            [this] { remind(); },            [this] { removeReminder(); }, [this] { title(); },
            [this] { removeTitle(); },
        };
        // Every iteration counts as a step, whether it did something, was refused or returned
        // early. The printed step count is therefore just the argument.
        for (int i = 0; i < steps; ++i) {
            try {
                // bounded(n) yields 0 to n-1, so every entry can be drawn.
                all[rnd_.bounded(int(all.size()))]();
            } catch (const store::Error &e) {
                refuse(e.message());
            }
        }
        // runDesks parses this last line: word 1 is the step count and word 3 the refusal count.
        std::printf("steps %d refusals %d\n", steps, refusals_);
    }

private:
    // simplified() folds line breaks and runs of spaces, so a message of several lines stays on
    // one output line. runDesks splits the output by lines and relies on this.
    void refuse(const QString &message)
    {
        ++refusals_;
        std::printf("refused %s\n", qPrintable(message.simplified()));
    }
    // Reads every id the query returns and picks one at random. It returns 0 when the query yields
    // none, and callers take 0 as "nothing to do". It draws from rnd_ only when ids exist.
    qint64 any(const QString &sql)
    {
        std::vector<qint64> ids;
        db_.readIds(sql, {}, ids);
        return ids.empty() ? 0 : ids[rnd_.bounded(int(ids.size()))];
    }
    // bounded gives 0 to 5, so for example 0 gives F/1 and 5 gives F/6.
    QString identifier() { return QStringLiteral("F/%1").arg(rnd_.bounded(kIdentifiers) + 1); }

    // Appends a ddkn row and lets fillNew set its defaults. A coin toss then makes it one of two
    // kinds. A receivable gets FV, kind N, 221/720 and the amount in Dkwotawn. A payment gets WB,
    // kind Z, 133/221 and the amount in Dkwotama. A non-empty message from save means it was
    // rejected, so the append is cancelled and the message counted as a refusal.
    void addDocument()
    {
        bookkeeping::Documents rules(db_);
        store::Table ddkn(db_, QStringLiteral("ddkn"));
        ddkn.open();
        ddkn.append();
        rules.fillNew(ddkn);
        const bool receivable = rnd_.bounded(2) == 0;
        const QString symbol = receivable ? QStringLiteral("FV") : QStringLiteral("WB");
        ddkn.setText(QStringLiteral("Dsymbol"), symbol);
        ddkn.setInteger(QStringLiteral("Dnumer"), rules.nextNumber(symbol));
        ddkn.setText(QStringLiteral("Diden"), identifier());
        ddkn.setText(QStringLiteral("Rodzaj"), receivable ? QStringLiteral("N") : QStringLiteral("Z"));
        ddkn.setInteger(QStringLiteral("Kwn"), receivable ? 221 : 133);
        ddkn.setInteger(QStringLiteral("Kma"), receivable ? 720 : 221);
        ddkn.setInteger(QStringLiteral("Kkontrahent"), 5);
        // Amounts with grosze, so that rests of thirds and halves show.
        const double amount = (1000 + rnd_.bounded(20000)) / 100.0;
        // bounded(20000) gives 0 to 19999, so the amount runs from 10.00 to 209.99.
        ddkn.setNumber(receivable ? QStringLiteral("Dkwotawn") : QStringLiteral("Dkwotama"), amount);
        ddkn.setDate(QStringLiteral("Ddatadok"), QDate(2026, 3, 2));
        // The payment date is fourteen days after the document date, the same for every document.
        ddkn.setDate(QStringLiteral("Ddataplatnosci"), QDate(2026, 3, 16));
        const QString message = rules.save(ddkn);
        if (!message.isEmpty()) {
            ddkn.cancel();
            refuse(message);
        }
    }

    // 0 posts, 1 reverses, 2 deletes a document, as a grid shows it.
    void document(int step)
    {
        // On an empty table id is 0. The locate below then finds nothing and the step ends.
        const qint64 id = any(QStringLiteral("SELECT Id_ddkn FROM ddkn"));
        store::Table ddkn(db_, QStringLiteral("ddkn"));
        ddkn.open();
        // The row may have been deleted by another desk since it was read. The step then does
        // nothing and counts no refusal.
        if (!ddkn.locate(QStringLiteral("Id_ddkn"), id))
            return;
        bookkeeping::Documents rules(db_);
        using O = bookkeeping::Documents::Outcome;
        // step 0 posts, step 1 reverses, and any other value removes.
        const O o = step == 0 ? rules.post(ddkn) : step == 1 ? rules.reverse(ddkn) : rules.remove(ddkn);
        // Each outcome other than Done becomes a refusal with the message the clerk would see.
        // tst_desks accepts each of these texts.
        switch (o) {
        case O::Done: break;
        case O::AlreadyPosted: refuse(QStringLiteral("Dokument zatwierdzony !")); break;
        case O::NotPosted: refuse(QStringLiteral("Dokument nie jest zatwierdzony.")); break;
        case O::AlreadyReversed: refuse(QStringLiteral("Dokument jest już wystornowany.")); break;
        case O::Settled: refuse(QStringLiteral("Dokument został rozliczony.")); break;
        }
    }

    // Runs the settlement over the whole book in normal mode. Its errors reach run's catch.
    void settleBook() { bookkeeping::Settlement(db_).run(bookkeeping::Settlement::Mode::Normal); }

    void approve()
    {
        // Decision ids 1 to 10 are exactly the ones prepare inserted.
        decisions::Decisions(db_).approve(rnd_.bounded(10) + 1);
    }
    void withdrawApproval()
    {
        // Draws from the same ids 1 to 10 as approve, so an approval and its withdrawal can meet
        // on the same decision.
        decisions::Decisions(db_).withdrawApproval(rnd_.bounded(10) + 1);
    }

    // Settles a receivable or withdraws its settlement, the cyclic ones with
    // the prepayment the dialog showed.
    void pay(bool settle)
    {
        // Returns at once while no receivable exists yet.
        const qint64 id = any(QStringLiteral("SELECT Id_ren FROM ren"));
        if (id == 0)
            return;
        // The row may have gone between the two reads. The step then ends with no output.
        QSqlQuery q = db_.run(QStringLiteral("SELECT Typ, Kwota FROM ren WHERE Id_ren = :id"), {{QStringLiteral("id"), id}});
        if (!q.next())
            return;
        // A receivable is cyclic when its Typ equals the Cyclic mark.
        const bool cyclic = q.value(0).toString() == decisions::mark::Cyclic;
        const text::Currency due = text::Currency::fromDouble(q.value(1).toDouble());
        decisions::Payments payments(db_);
        // For a cyclic settlement, the prepayment the dialog would show comes first, then the
        // amount it proposes. That amount goes through checkPaid as formatted text, just as typed.
        // A check error becomes a refusal with no "ren" line. settleCyclic receives the new
        // prepayment together with the one that was shown.
        if (cyclic && settle) {
            const text::Currency shown = payments.prepaymentOf(id);
            const text::Currency paid = decisions::Payments::proposedPaid(due, shown);
            const decisions::PaidCheck c =
                decisions::Payments::checkPaid(decisions::Payments::formatAmount(paid), due, shown);
            if (!c.error.isEmpty())
                return refuse(c.error);
            payments.settleCyclic(id, kToday, c.newPrepayment, shown);
        } else if (cyclic) {
            payments.withdrawCyclic(id);
        } else if (settle) {
            payments.settle(id, kToday);
        } else {
            payments.withdraw(id);
        }
        // Printed only when the call above returned without throwing. tst_desks adds these lines
        // up per receivable and compares the total with the settled flag.
        std::printf("ren %lld %s\n", id, settle ? "settled" : "withdrawn");
    }

    void handOver()
    {
        const qint64 id = any(QStringLiteral("SELECT Id_ren FROM ren"));
        if (id == 0)
            return;
        decisions::Handover h(db_);
        // One time in four, on average, the receivable is taken back from reminders instead of
        // being handed over.
        if (rnd_.bounded(4) == 0)
            decisions::Payments(db_).takeBackFromReminders(id);
        else
            h.handOver(id, kToday);
    }

    void yearlyRun()
    {
        // The day moves forward by 0, 1 or 2 years. The second argument is always fourteen days
        // after the first and third.
        const QDate today = kToday.addYears(rnd_.bounded(3));
        decisions::CyclicGeneration(db_).run(today, today.addDays(14), today);
    }

    // A reminder of one to three identifiers on one of three days.
    void remind()
    {
        store::Table ek(db_, QStringLiteral("ek"));
        ek.open();
        // createFromEntries takes the ek table positioned on contractor 5. If it is not found, no
        // reminder is made.
        if (!ek.locate(QStringLiteral("Numer"), 5))
            return;
        QList<dunning::EntryForReminder> entries;
        // first is 1 to 6 and n is 1 to 3, and the loop stops at F/6. For example, first 5 with n
        // 3 gives only F/5 and F/6. Each entry's amount is proportional to its identifier number.
        const int first = rnd_.bounded(kIdentifiers) + 1, n = rnd_.bounded(3) + 1;
        for (int i = 0; i < n && first + i <= kIdentifiers; ++i)
            entries.append({QDate(2026, 3, 2), QStringLiteral("F/%1").arg(first + i),
                            text::Currency::fromUnits(1000000 * (first + i)), QDate(2026, 3, 16)});
        // The reminder day is one of three, and the cost is 116000 units, which tst_creation shows
        // as 11.60. Few days and few identifiers make it likely that the same entry is offered
        // twice for one day. tst_desks checks that this never lands in two reminders.
        dunning::Reminders(db_).createFromEntries(ek, entries, QDate(2026, 5, rnd_.bounded(3) + 1),
                                                  text::Currency::fromUnits(116000), QStringLiteral("Upomnienie"));
    }
    void removeReminder()
    {
        // The second argument to remove is a coin toss, so both ways are exercised.
        const qint64 id = any(QStringLiteral("SELECT Id_upn FROM upn"));
        if (id != 0)
            dunning::Reminders(db_).remove(id, rnd_.bounded(2) == 0);
    }

    // A title from one or two positions of a reminder, as its list shows them.
    void title()
    {
        // With no reminders, idUpn is 0 and the check below returns before any query.
        const qint64 idUpn = any(QStringLiteral("SELECT Id_upn FROM upn"));
        store::Table upn(db_, QStringLiteral("upn"));
        upn.open();
        if (idUpn == 0 || !upn.locate(QStringLiteral("Id_upn"), idUpn))
            return;
        QList<dunning::PositionForTitle> positions;
        // Only positions not yet in a title (Tytul = 0) are read, in Lp order, and at most the
        // first two are taken.
        QSqlQuery q = db_.run(QStringLiteral("SELECT Id_upp, Faktura, Data_fakt, Kwota, Odsetki_od FROM upp "
                                             "WHERE Id_upn = :id AND Tytul = 0 ORDER BY Lp"),
                              {{QStringLiteral("id"), idUpn}});
        while (q.next() && positions.size() < 2)
            positions.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDate(),
                              q.value(3).toDouble(), q.value(4).toDate()});
        // Every position of this reminder is already in a title, so there is nothing to make.
        if (positions.isEmpty())
            return;
        // The printed line is the title id followed by the Id_upp of each position. tst_desks uses
        // it to prove that no position went into two titles. A throw from createFromReminder
        // prints nothing.
        const dunning::CreatedTitle t = dunning::Titles(db_, rates_).createFromReminder(upn, positions, kToday);
        QString line = QStringLiteral("title %1").arg(t.idTytn);
        for (const auto &p : positions)
            line += QStringLiteral(" %1").arg(p.idUpp);
        std::printf("%s\n", qPrintable(line));
    }
    void removeTitle()
    {
        // Like removeReminder, the second argument is a coin toss.
        const qint64 id = any(QStringLiteral("SELECT Id_tytn FROM tytn"));
        if (id != 0)
            dunning::Titles(db_, rates_).remove(id, rnd_.bounded(2) == 0);
    }

    // The Database is owned by main and outlives the Clerk.
    Database &db_;
    QRandomGenerator rnd_;
    // A rate table with a single entry, rate 10.0, passed to every Titles object.
    common::Rates rates_{{{QDate(2024, 1, 1), 10.0}}};
    // Refusals from both sources: returned messages and outcomes, and caught store::Error.
    int refusals_ = 0;
};

} // namespace

// Exit code 2 means bad arguments, 1 means a store::Error (its message goes to stderr), and 0
// means success. runDesks treats a non-zero code or any stderr output as a failed desk.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    // Declared before either mode opens a Database.
    tools::declareAllTables();
    try {
        if (args[1] == QLatin1String("prepare")) {
            prepare(args[2]);
            return 0;
        }
        // run needs exactly five arguments: the program, "run", the location, the seed and the
        // steps.
        if (args[1] == QLatin1String("run") && args.size() == 5) {
            Database db(QStringLiteral("desk"), args[2]);
            // Text that is not a number converts to 0, which means seed 0 or a run of no steps.
            Clerk(db, args[3].toUInt()).run(args[4].toInt());
            return 0;
        }
    } catch (const store::Error &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 2;
}
