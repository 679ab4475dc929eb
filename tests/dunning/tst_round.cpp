/*
 * Drives the dunning round window end to end against a seeded database and checks both what it
 * shows and the rows it writes. Each test builds a fresh Round fixture, which seeds parameters, an
 * interest rate, seven contractors, their entries and four older reminders before start(). The
 * test then arms a ScriptedPrompter and a DialogScript with the prompts and dialogs it expects,
 * triggers the menu action, and checks both with VERIFY_SCRIPTS afterwards. Printer replaces the
 * report print seams for one test's lifetime, so print jobs are collected and PDF saving goes to a
 * temporary file.
 */
#include "dunning/frame/data_module.h"
#include "dunning/frame/main_window.h"
#include "dunning/frame/windows.h"
#include "dunning/round/dunning_round.h"
#include "dunning/round/ready_for_title.h"
#include "dunning/round/round_window.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "rivovo_session.h"
#include "scripted.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTreeView>
#include <QTreeWidget>
#include <QComboBox>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QtTest>

using namespace dunning;
using testing::DialogScript;
using testing::ScriptedPrompter;

// Debtors on each side of every criterion, for a round dated 30 June 2024
// (due date before 16 June, at least 58,00 zł, no reminder since 31 May):
//   1 Adamski   A1 due 1 June (in), A2 due 16 June (14 days only), A3 due 15 June (in)
//   2 Bąk       57,99 zł in all: below the minimum
//   3 Cichy     58,00 zł: just enough
//   4 Dudek     D1 in a reminder of 10 June (out), D2 in one of 30 May (in), D3 in a cancelled one (in)
//   5 Ewa       her only entry is in a title
//   6 Filipek   six entries: two reminders, four and two positions
//   7 Gaweł     left out by number
//   entry of contractor 99, who is not in the register
struct Round : testing::RivovoSession {
    Round() : ProgramSession(EmptyDatabase, StrictPrompts)
    {
        // The counters are the next values to use: a round that creates four reminders numbers
        // them 5 to 8 and leaves up_numer at 9. Koszt 11.6 is the cost charged per reminder or per
        // debtor, and up_przedrostek is the prefix seen in print as FN/5.
        sql(QStringLiteral("UPDATE param SET id_upn = 5, id_upp = 5, up_numer = 5, koszt = 11.6, opcje4 = '0', "
                           "up_przedrostek = 'FN/'"));
        // One rate of 10 % a year covers every date. For example, A1's 100 zł is due 1 June, which
        // is 29 days before 30 June: 100 × 0.10 × 29 / 365 = 0.794, shown as 0,79.
        sql(QStringLiteral("INSERT INTO so (od_daty, stawka) VALUES ('2000-01-01', 10)"));
        sql(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, nazwa, adres, nr_domu, miasto, miasto_kod) VALUES "
            "(1, 1, 'Adamski Adam', 'Lipowa', '1', 'Łódź', '90-001'), (2, 2, 'Bąk Barbara', 'Polna', '2', 'Łask', '98-100'),"
            "(3, 3, 'Cichy Cezary', 'Leśna', '3', 'Łódź', '90-003'), (4, 4, 'Dudek Dorota', 'Krótka', '4', 'Łódź', '90-004'),"
            "(5, 5, 'Ewa Ewa', 'Długa', '5', 'Łódź', '90-005'), (6, 6, 'Filipek Franciszek', 'Żytnia', '6', 'Łódź', '90-006'),"
            "(7, 7, 'Gaweł Grzegorz', 'Wąska', '7', 'Łódź', '90-007')"));
        // Filipek's rows carry document dates that fall as their ids rise, and the round lists
        // them F6 to F1, so entries go by date rather than by id. KP1 has a different nalzap and
        // never appears in Adamski's listing.
        sql(QStringLiteral(
            "INSERT INTO sfkrn (id_fkrn, nalzap, kwndat_1, id_kop, ident_, kwotaw, datdok, datdow, datpla) VALUES "
            "(1, 78, 222, 1, 'A1', 100, '2024-05-01', '2024-05-01', '2024-06-01'),"
            "(2, 78, 222, 1, 'A2', 200, '2024-05-02', '2024-05-02', '2024-06-16'),"
            "(3, 78, 222, 1, 'A3', 300, '2024-05-03', '2024-05-03', '2024-06-15'),"
            "(4, 90, 0, 1, 'KP1', 50, '2024-05-04', '2024-05-04', '2024-05-04'),"
            "(5, 78, 222, 2, 'B1', 57.99, '2024-01-01', '2024-01-01', '2024-01-01'),"
            "(6, 78, 222, 3, 'C1', 58, '2024-05-01', '2024-05-01', '2024-05-31'),"
            "(7, 78, 222, 4, 'D1', 40, '2024-04-01', '2024-04-01', '2024-04-30'),"
            "(8, 78, 222, 4, 'D2', 40, '2024-04-01', '2024-04-01', '2024-04-30'),"
            "(9, 78, 222, 4, 'D3', 30, '2024-04-01', '2024-04-01', '2024-04-30'),"
            "(10, 78, 222, 5, 'E1', 500, '2024-01-01', '2024-01-01', '2024-01-01'),"
            "(11, 78, 222, 6, 'F1', 10, '2024-05-06', '2024-05-06', '2024-05-31'),"
            "(12, 78, 222, 6, 'F2', 10, '2024-05-05', '2024-05-05', '2024-05-31'),"
            "(13, 78, 222, 6, 'F3', 10, '2024-05-04', '2024-05-04', '2024-05-31'),"
            "(14, 78, 222, 6, 'F4', 10, '2024-05-03', '2024-05-03', '2024-05-31'),"
            "(15, 78, 222, 6, 'F5', 10, '2024-05-02', '2024-05-02', '2024-05-31'),"
            "(16, 78, 222, 6, 'F6', 10, '2024-05-01', '2024-05-01', '2024-05-31'),"
            "(17, 78, 222, 7, 'G1', 1000, '2024-01-01', '2024-01-01', '2024-01-01'),"
            "(18, 78, 222, 99, 'H1', 500, '2024-01-01', '2024-01-01', '2024-01-01')"));
        // Reminder 2 of 30 May falls before the 30-day window that ends on 31 May, so D2 qualifies
        // again. Reminder 1 of 10 June keeps D1 out. Reminder 3 is cancelled, so D3 is free again.
        // Reminder 4 holds Ewa's E1.
        sql(QStringLiteral(
            "INSERT INTO upn (id_upn, numer, data, k_numer, k_nazwa, kwota, koszty, razem, anulowane, anulowane_s, wyslane) VALUES "
            "(1, 1, '2024-06-10', 4, 'Dudek Dorota', 40, 0, 40, 0, '', 1),"
            "(2, 2, '2024-05-30', 4, 'Dudek Dorota', 40, 0, 40, 0, '', 1),"
            "(3, 3, '2024-06-20', 4, 'Dudek Dorota', 30, 0, 30, 1, 'X', 0),"
            "(4, 4, '2024-01-10', 5, 'Ewa Ewa', 500, 0, 500, 0, '', 1)"));
        // Position 4 has tytul = 1, which puts E1 in a title, so Ewa drops out of every round.
        sql(QStringLiteral("INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, kwota, tytul, tytul_s) VALUES "
                           "(1, 1, 1, 1, 'D1', 40, 0, ''), (2, 2, 2, 1, 'D2', 40, 0, ''), "
                           "(3, 3, 3, 1, 'D3', 30, 0, ''), (4, 4, 4, 1, 'E1', 500, 1, 'T')"));
        start();
    }
    // Finds the first button in the dialog whose caption, passed through testing::plain, equals
    // the text given. It returns nullptr when no caption matches.
    static QPushButton *button(QDialog *d, const QString &caption)
    {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (testing::plain(b->text()) == caption)
                return b;
        return nullptr;
    }
    static void press(QDialog *d, const QString &caption) { QTest::mouseClick(button(d, caption), Qt::LeftButton); }
    // The round of 30 June 2024 with contractor 7 left out, listed.
    static void showRound(QDialog *d)
    {
        testing::fill(d, QStringLiteral("Data"), QStringLiteral("30.06.2024"));
        testing::fill(d, QStringLiteral("Pominieci"), QStringLiteral("7"));
        // Only the date and the excluded contractors are typed, so the other criteria keep their
        // defaults: 14 days, 58,00 and 30 days.
        press(d, QStringLiteral("Pokaż"));
    }
    // Used both for COUNT(*) and for single stored values such as param.up_numer or upn.kwota.
    qint64 count(const QString &select) const { return read(select).toLongLong(); }
    QStringList column(const QString &select) const
    {
        // Collects the first column of every row, in the order the query returns them.
        QStringList out;
        QSqlQuery q = DM->DSP().run(select);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Opens the round window through the main menu, the same way a user would, so each call goes
    // through one TFRupom dialog script.
    static void openRound() { windows().FMenu->menuAction(QStringLiteral("Upomnienia"), QStringLiteral("Upomnienia dla wszystkich"))->trigger(); }
};

// The printer as the tests see it: the jobs sent, and where "Zapisz jako PDF" writes.
struct Printer {
    // Declared before the other members, so the copy of the seams is taken before the constructor
    // body overwrites them. The destructor restores that copy, so later tests print normally.
    report::PrintSeams saved = report::printSeams();
    QList<report::Document> jobs;
    QString pdf;
    explicit Printer(const QString &pdfFile) : pdf(pdfFile)
    {
        report::PrintSeams &s = report::printSeams();
        // Both dialogs report success without showing anything. send only records the document, so
        // each Drukuj adds exactly one entry to jobs.
        s.printDialog = [](QPrinter &, QWidget *) { return true; };
        s.defaultPrinter = [](QPrinter &) { return true; };
        // The lambdas capture this, so the Printer must outlive every print the test makes. Each
        // test declares it before the dialogs run.
        s.send = [this](const report::Document &doc, QPrinter &) {
            jobs << doc;
            return true;
        };
        s.saveFileDialog = [this](QWidget *, const QString &) { return pdf; };
    }
    ~Printer() { report::printSeams() = saved; }
};

// Waits at most 30 seconds. If the program fails to start or does not finish, whatever output has
// been read is returned, possibly empty, and the caller's contains checks fail.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TestRound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ORDAX_REQUIRE_ENGINE(testing::engineUnderTest()); }
    void roundTypedLikeAClerk();
    void badCriteria_data();
    void badCriteria();
    void failureInTheMiddleWritesNothing();
    void entryTakenMeanwhileByAnotherDesk();
    void printedInOneJobWithTheDispatchList();
    void costOncePerDebtor_data();
    void costOncePerDebtor();
    void pastRoundPrintedAgain();
    void readyForTitle();
    void exportedAsListed();
};

void TestRound::roundTypedLikeAClerk()
{
    Round r;
    ScriptedPrompter p;
    // Four reminders for three contractors after the clicks below: one each for Adamski and Dudek,
    // and two for Filipek. Their numbers start at param.up_numer 5.
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (4) dla zaznaczonych kontrahentów (3) ?"), prompt::Answer::Yes);
    p.expectInfo(QStringLiteral("Utworzono upomnienia: 4, numery od 5 do 8."));
    DialogScript d;
    QStringList listed;
    QString before, after, interestA1;
    QStringList opened;
    // Reads the five criteria fields in a fixed order, so the defaults and the stored values
    // reopened later can be compared as one list.
    auto fields = [](QDialog *dlg) {
        QStringList out;
        for (const char *f : {"Dni_po_terminie", "Kwota_min", "Dni_upomnienia", "Pominieci", "Data"})
            out << testing::typingField(dlg, QString::fromLatin1(f))->text();
        return out;
    };
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        auto *w = static_cast<TFRupom *>(dlg);
        opened = fields(dlg);
        Round::showRound(dlg);
        // Records each listed debtor as number:idents in model order, for example 1:A1,A3.
        for (const RoundDebtor &debtor : w->model()->debtors()) {
            QStringList idents;
            for (const RoundEntry &e : debtor.entries)
                idents << e.entry.ident;
            listed << QStringLiteral("%1:%2").arg(debtor.numer).arg(idents.join(QLatin1Char(',')));
        }
        before = w->totalLabel()->text();
        // Row 0 under debtor row 0 is A1, and its Interest column is read as displayed text.
        interestA1 = w->model()->index(0, RoundModel::Interest, w->model()->index(0, 0)).data().toString();
        // Adamski: open him, leave out A3; then Cichy as a whole.
        QTreeView *list = w->list();
        list->setFocus();
        list->setCurrentIndex(w->model()->index(0, 0));
        // Trace of the keys: Right expands Adamski, Down goes to A1, Down goes to A3, Space
        // unchecks A3. The next Down leaves Adamski's two children for Cichy's row, and Space
        // unchecks all of Cichy.
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        after = w->totalLabel()->text();
        Round::press(dlg, QStringLiteral("Utwórz"));
        Round::press(dlg, QStringLiteral("Zamknij"));
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    // The defaults: 14 days, five costs, 30 days, today.
    const QString today = QDate::currentDate().toString(QStringLiteral("d.MM.yyyy"));
    QCOMPARE(opened, QStringList({"14", "58,00", "30", "", today}));
    // The listing leaves out Bąk (57,99 below 58,00), Ewa (titled), Gaweł (excluded), contractor
    // 99 (not in the register), A2 (only 14 days overdue) and D1 (reminded on 10 June).
    QCOMPARE(listed, QStringList({"1:A1,A3", "3:C1", "4:D2,D3", "6:F6,F5,F4,F3,F2,F1"}));
    // 100 zł for 29 days at 10 % a year.
    QCOMPARE(interestA1, QStringLiteral("0,79"));
    // Filipek's two reminders go in one letter: one cost.
    QCOMPARE(before, QStringLiteral("Razem: kontrahentów 4, zapisów 11, upomnień 5; kwota 588,00, odsetki 4,15, koszty 46,40"));
    // After the clicks: 588 − 300 (A3) − 58 (Cichy) = 230. Entries drop from 11 to 9, reminders
    // from 5 to 4, and costs are 3 × 11,60 = 34,80.
    QCOMPARE(after, QStringLiteral("Razem: kontrahentów 3, zapisów 9, upomnień 4; kwota 230,00, odsetki 2,44, koszty 34,80"));

    // One reminder per four entries, numbered on, as "Utwórz z nie rozliczonych" makes them.
    QCOMPARE(r.column(QStringLiteral("SELECT k_numer || ':' || numer FROM upn WHERE numer >= 5 ORDER BY numer")),
             QStringList({"1:5", "4:6", "6:7", "6:8"}));
    // The first four entries in listing order go to reminder 7. F2 and F1 go to reminder 8, where
    // lp starts again at 1.
    QCOMPARE(r.column(QStringLiteral("SELECT faktura || '/' || lp FROM upp WHERE numer_up = 7 ORDER BY lp")),
             QStringList({"F6/1", "F5/2", "F4/3", "F3/4"}));
    QCOMPARE(r.column(QStringLiteral("SELECT faktura || '/' || lp FROM upp WHERE numer_up = 8 ORDER BY lp")),
             QStringList({"F2/1", "F1/2"}));
    {
    // Dudek's reminder 6 sums D2 and D3 to 70. It adds one cost of 11,60 to make razem 81,60 and
    // is dated on the round date. Interest on D2, due 30 April, starts the next day, 1 May.
    QSqlQuery h = DM->DSP().run(QStringLiteral("SELECT upn.kwota, upn.koszty, upn.razem, upn.data, upp.odsetki_od FROM upn "
                                               "JOIN upp ON upp.id_upn = upn.id_upn WHERE numer = 6 ORDER BY lp"));
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toDouble(), 70.0);
    QCOMPARE(h.value(1).toDouble(), 11.6);
    QCOMPARE(h.value(2).toDouble(), 81.6);
    QCOMPARE(h.value(3).toString().left(10), QStringLiteral("2024-06-30"));
    QCOMPARE(h.value(4).toString().left(10), QStringLiteral("2024-05-01"));
    }
    // Counters move past what was written: four reminders 5 to 8 leave up_numer at 9. Nine
    // positions (A1, D2, D3 and F1 to F6) move id_upp from 5 to 14.
    QCOMPARE(r.count(QStringLiteral("SELECT up_numer FROM param")), 9);
    QCOMPARE(r.count(QStringLiteral("SELECT id_upp FROM param")), 5 + 9);

    // The criteria stay for the next run, on every desk.
    QCOMPARE(r.column(QStringLiteral("SELECT dni_po_terminie || '/' || dni_upomnienia FROM upkryt")), QStringList{"14/30"});
    QCOMPARE(r.column(QStringLiteral("SELECT numer FROM upkrytk")), QStringList{"7"});
    // Changing the stored criteria directly in the table shows that the reopened window reads them
    // from the database, not from memory.
    r.sql(QStringLiteral("UPDATE upkryt SET dni_po_terminie = 21, kwota_min = 100"));
    DialogScript again;
    again.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        opened = fields(dlg);
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, again);
    // The excluded 7 is kept, and the date starts at today again rather than at the round's date.
    QCOMPARE(opened, QStringList({"21", "100,00", "30", "7", today}));
}

void TestRound::badCriteria_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Each row types one bad value into one field and leaves the rest at their valid defaults, so
    // only that field can produce the message. The contractor row names the first token refused,
    // x8, after an accepted 7. The amount row is refused because it has three decimals, and the
    // date row because 31 February does not exist.
    QTest::newRow("days") << "Dni_po_terminie" << "dwa" << "Błędna liczba dni: \"dwa\".";
    QTest::newRow("negative days") << "Dni_upomnienia" << "-1" << "Błędna liczba dni: \"-1\".";
    QTest::newRow("amount") << "Kwota_min" << "10,005" << "Błędnie wpisana kwota.";
    QTest::newRow("contractor") << "Pominieci" << "7, x8" << "Błędny numer kontrahenta: \"x8\".";
    QTest::newRow("date") << "Data" << "31.02.2024" << "Nie określono daty lub błędny format.";
    QTest::newRow("cost") << "Koszt" << "abc" << "Błędny koszt upomnienia.";
}

void TestRound::badCriteria()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Round r;
    ScriptedPrompter p;
    // Pokaż must answer with this single message and create nothing. StrictPrompts makes any other
    // prompt fail the script.
    p.expectInfo(message);
    DialogScript d;
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        testing::fill(dlg, field, typed);
        Round::press(dlg, QStringLiteral("Pokaż"));
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    // Nothing was kept of what was refused.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM upkryt")), 0);
}

void TestRound::failureInTheMiddleWritesNothing()
{
    Round r;
    // Filipek's second reminder cannot be written.
    if (DM->DSP().isServer()) {
        // F2 goes into Filipek's second reminder, the last one written. By then the reminders of
        // the other three debtors are already in, so the checks after the branch show they were
        // rolled back.
        DM->DSP().execute(QStringLiteral("CREATE FUNCTION awaria() RETURNS trigger AS $$ BEGIN "
                                         "IF NEW.faktura = 'F2' THEN RAISE EXCEPTION 'awaria dysku'; END IF; "
                                         "RETURN NEW; END $$ LANGUAGE plpgsql"));
        DM->DSP().execute(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON upp FOR EACH ROW EXECUTE FUNCTION awaria()"));
        // The server words its own part of the message, and sends positions
        // in batches: the rules are asked directly, and what counts is that
        // nothing stays written.
        DunningRound round(DM->DSP());
        RoundCriteria c = round.loadCriteria();
        c.date = QDate(2024, 6, 30);
        c.excluded = {7};
        QString why;
        try {
            // Runs the same steps as Pokaż and Utwórz through DunningRound directly, with
            // contractor 7 excluded. The error has to come out as a store::Error carrying the
            // trigger's text.
            round.create(round.find(c, DM->rates->rates()), c, text::Currency::fromUnits(116000), QString());
        } catch (const store::Error &e) {
            why = e.message();
        }
        QVERIFY2(why.contains(QStringLiteral("awaria dysku")), qPrintable(why));
    } else {
    // The same failure on the file engine, where the message can be checked in full through the
    // window.
    DM->DSP().execute(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON upp WHEN NEW.faktura = 'F2' "
                                     "BEGIN SELECT RAISE(ABORT, 'awaria dysku'); END"));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (5) dla zaznaczonych kontrahentów (4) ?"), prompt::Answer::Yes);
    // The message names the debtor whose reminder failed and the table, followed by the engine's
    // text.
    p.expectInfo(QStringLiteral("Nie utworzono upomnień. Żadne dane nie zostały zapisane.\n"
                                "Kontrahent 6 Filipek Franciszek: Nie zapisano rekordu w tabeli \"upp\": "
                                "awaria dysku"));
    DialogScript d;
    int listedAfter = -1;
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        Round::showRound(dlg);
        Round::press(dlg, QStringLiteral("Utwórz"));
        // The list stays as it was, to be tried again.
        listedAfter = int(static_cast<TFRupom *>(dlg)->model()->debtors().size());
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(listedAfter, 4);
    }
    // These checks run after either branch: reminders, positions and both counters are as seeded,
    // and no transaction is left open.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM upn")), 4);
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM upp")), 4);
    QCOMPARE(r.count(QStringLiteral("SELECT up_numer FROM param")), 5);
    QCOMPARE(r.count(QStringLiteral("SELECT id_upp FROM param")), 5);
    QCOMPARE(DM->DSP().transactionDepth(), 0);
}

// Between "Pokaż" and "Utwórz" another desk puts A1 into a reminder: the
// round decides on the entries as they are when it writes.
void TestRound::entryTakenMeanwhileByAnotherDesk()
{
    Round r;
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (5) dla zaznaczonych kontrahentów (4) ?"), prompt::Answer::Yes);
    p.expectInfo(QStringLiteral("Utworzono upomnienia: 5, numery od 6 do 10."));
    DialogScript d;
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        Round::showRound(dlg);
        // Simulates another desk after the listing: it puts A1 into reminder 5 and moves the
        // counters on to 6.
        r.sql(QStringLiteral("UPDATE param SET id_upn = 6, id_upp = 6, up_numer = 6"));
        r.sql(QStringLiteral("INSERT INTO upn (id_upn, numer, data, k_numer, anulowane) VALUES (5, 5, '2024-06-29', 1, 0)"));
        r.sql(QStringLiteral("INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, kwota) VALUES (5, 5, 5, 1, 'A1', 100)"));
        // The question still counts the five reminders and four debtors that were listed. The
        // write rechecks the entries and skips A1, yet Adamski still gets a reminder, so five are
        // numbered 6 to 10.
        Round::press(dlg, QStringLiteral("Utwórz"));
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(r.column(QStringLiteral("SELECT faktura FROM upp JOIN upn ON upn.id_upn = upp.id_upn "
                                     "WHERE upn.k_numer = 1 AND upn.numer >= 6")),
             QStringList{"A3"});
    // Adamski's new reminder is 300, A3 alone, instead of the 400 listed.
    QCOMPARE(r.count(QStringLiteral("SELECT kwota FROM upn WHERE k_numer = 1 AND numer >= 6")), 300);
}

void TestRound::printedInOneJobWithTheDispatchList()
{
    Round r;
    QTemporaryDir tmp;
    Printer printer(tmp.filePath(QStringLiteral("runda.pdf")));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (5) dla zaznaczonych kontrahentów (4) ?"), prompt::Answer::Yes);
    p.expectInfo(QStringLiteral("Utworzono upomnienia: 5, numery od 5 do 9."));
    DialogScript d;
    int previewPages = 0;
    d.expect(QStringLiteral("TFRupom"), [](QDialog *dlg) {
        Round::showRound(dlg);
        Round::press(dlg, QStringLiteral("Utwórz"));
        // Podgląd opens the preview handled by the next script. Drukuj then sends through the
        // Printer seams.
        Round::press(dlg, QStringLiteral("Podgląd"));
        Round::press(dlg, QStringLiteral("Drukuj"));
        return int(QDialog::Accepted);
    });
    d.expect(QStringLiteral("report::PreviewDialog"), [&](QDialog *dlg) {
        previewPages = static_cast<report::PreviewDialog *>(dlg)->pageCount();
        DialogScript::clickButton(dlg, QStringLiteral("Zapisz jako PDF"));
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    // Five reminders, original and copy, then one page of the dispatch list.
    QCOMPARE(previewPages, 11);
    QCOMPARE(printer.jobs.size(), 1);
    QCOMPARE(printer.jobs.first().pages.size(), 11);
    // Saving the PDF sends nothing; the print job marks all five sent.
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM upn WHERE numer >= 5 AND wyslane = 1")), 5);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QVERIFY(QFile::exists(printer.pdf));
    QVERIFY2(run(QStringLiteral("pdfinfo"), {printer.pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+11\\n"))),
             "11 pages");
    // Text of pages 1 and 2, which are the first reminder and its copy, and of page 11, the
    // dispatch list.
    const QString pages[] = {
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("2"), printer.pdf, QStringLiteral("-")}),
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("11"),
                                         QStringLiteral("-l"), QStringLiteral("11"), printer.pdf, QStringLiteral("-")})};
    // The original and its copy.
    QCOMPARE(pages[0].count(QStringLiteral("UPOMNIENIE Nr Up FN/5")), 2);
    const QString &list = pages[1];
    // Five reminders go out as four letters: Filipek's FN/8 and FN/9 share one line.
    for (const char *s : {"Wykaz przesyłek poleconych", "Lp.", "Adresat", "Adres", "Nr upomnienia", "Nr nadawczy",
                          "Opłata", "Adamski Adam", "Lipowa 1", "90-001 Łódź", "FN/5", "Filipek Franciszek",
                          "FN/8, FN/9", "Liczba przesyłek: 4"})
        QVERIFY2(list.contains(QString::fromUtf8(s)), s);
    QVERIFY2(list.indexOf(QStringLiteral("Cichy Cezary")) < list.indexOf(QStringLiteral("Dudek Dorota")), qPrintable(list));
}

void TestRound::costOncePerDebtor_data()
{
    QTest::addColumn<bool>("once");
    QTest::addColumn<QStringList>("costs"); // of Filipek's two reminders
    QTest::addColumn<QString>("total");
    // Once per debtor: Filipek's second reminder costs 0, so the total is 4 × 11,60 = 46,40. Every
    // reminder: 5 × 11,60 = 58,00.
    QTest::newRow("once per debtor (the default)") << true << QStringList{"11.60", "0.00"} << QStringLiteral("koszty 46,40");
    QTest::newRow("every reminder") << false << QStringList{"11.60", "11.60"} << QStringLiteral("koszty 58,00");
}

// Six entries of one debtor take two reminders, sent in one letter: by
// default the cost is charged on the first only.
void TestRound::costOncePerDebtor()
{
    QFETCH(bool, once);
    QFETCH(QStringList, costs);
    QFETCH(QString, total);
    Round r;
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (5) dla zaznaczonych kontrahentów (4) ?"), prompt::Answer::Yes);
    p.expectInfo(QStringLiteral("Utworzono upomnienia: 5, numery od 5 do 9."));
    DialogScript d;
    QString shown;
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        Round::showRound(dlg);
        auto *box = dlg->findChild<QCheckBox *>(QStringLiteral("Koszt_raz"));
        // Clicks only when the box differs from the wanted state, so each row ends up as asked
        // whatever the default is.
        if (box->isChecked() != once)
            QTest::mouseClick(box, Qt::LeftButton);
        shown = static_cast<TFRupom *>(dlg)->totalLabel()->text();
        Round::press(dlg, QStringLiteral("Utwórz"));
        Round::press(dlg, QStringLiteral("Zamknij"));
        return int(QDialog::Accepted);
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    QVERIFY2(shown.endsWith(total), qPrintable(shown));
    auto amounts = [&r](const QString &select) {
        QStringList out;
        for (const QString &v : r.column(select))
            out << QString::number(v.toDouble(), 'f', 2);
        return out;
    };
    QCOMPARE(amounts(QStringLiteral("SELECT koszty FROM upn WHERE k_numer = 6 ORDER BY numer")), costs);
    // razem − kwota equals koszty, so the cost is the only amount added on top of the entries.
    QCOMPARE(amounts(QStringLiteral("SELECT razem - kwota FROM upn WHERE k_numer = 6 ORDER BY numer")), costs);
    // The choice stays for the next round.
    QCOMPARE(r.count(QStringLiteral("SELECT koszt_raz FROM upkryt")), once ? 1 : 0);
}

// Once its window is closed, a round is printed again by choosing its date.
void TestRound::pastRoundPrintedAgain()
{
    Round r;
    QTemporaryDir tmp;
    Printer printer(tmp.filePath(QStringLiteral("runda.pdf")));
    ScriptedPrompter p;
    p.expectQuestion(QStringLiteral("Utworzyć upomnienia (5) dla zaznaczonych kontrahentów (4) ?"), prompt::Answer::Yes);
    p.expectInfo(QStringLiteral("Utworzono upomnienia: 5, numery od 5 do 9."));
    DialogScript d;
    // The two TFRupom expectations are used in order by the two openRound calls below: the first
    // creates the round, the second reprints it.
    d.expect(QStringLiteral("TFRupom"), [](QDialog *dlg) {
        Round::showRound(dlg);
        Round::press(dlg, QStringLiteral("Utwórz"));
        Round::press(dlg, QStringLiteral("Zamknij"));
        return int(QDialog::Accepted);
    });
    QStringList offered;
    QString line;
    d.expect(QStringLiteral("TFRupom"), [&](QDialog *dlg) {
        // Wcześniejsza runda opens TFRunda, which offers the dates of past rounds. OK takes the
        // only one, 30.06.2024.
        Round::press(dlg, QStringLiteral("Wcześniejsza runda"));
        line = static_cast<TFRupom *>(dlg)->totalLabel()->text();
        Round::press(dlg, QStringLiteral("Drukuj"));
        Round::press(dlg, QStringLiteral("Zamknij"));
        return int(QDialog::Accepted);
    });
    d.expect(QStringLiteral("TFRunda"), [&](QDialog *dlg) {
        auto *list = dlg->findChild<QComboBox *>(QStringLiteral("Runda"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        return DialogScript::clickButton(dlg, QStringLiteral("OK"));
    });
    Round::openRound();
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(offered, QStringList{QStringLiteral("30.06.2024")});
    QCOMPARE(line, QStringLiteral("Runda z dnia 30.06.2024: upomnień 5; \"Drukuj\" i \"Podgląd\" wydrukują je ponownie."));
    // The five reminders, original and copy, and the dispatch list of that day.
    QCOMPARE(printer.jobs.size(), 1);
    QCOMPARE(printer.jobs.first().pages.size(), 11);
    // The last page is the dispatch list, and it must carry the round's date, not today's.
    QStringList texts = printer.jobs.first().pages.last().texts();
    QVERIFY2(texts.contains(QStringLiteral("Data: 30.06.2024")), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(r.count(QStringLiteral("SELECT COUNT(*) FROM upn WHERE numer >= 5 AND wyslane = 1")), 5);
}

void TestRound::readyForTitle()
{
    Round r;
    const QDate today = QDate::currentDate();
    // Dates are set relative to today, so the waiting periods stay the same whenever the test
    // runs.
    auto day = [&](int back) { return today.addDays(-back).toString(Qt::ISODate); };
    // 11 delivered 8 days ago, waiting; 12 delivered 6 days ago; 13 its entry
    // settled (gone from the entries); 14 in a title; 15 cancelled.
    r.sql(QStringLiteral("INSERT INTO upn (id_upn, numer, data, data_dor, k_numer, k_nazwa, kwota, anulowane, rozliczone_s) VALUES "
                         "(11, 11, :a, :d8, 1, 'Adamski Adam', 100, 0, ''), (12, 12, :a, :d6, 1, 'Adamski Adam', 300, 0, ''),"
                         "(13, 13, :a, :d8, 2, 'Bąk Barbara', 9, 0, ''), (14, 14, :a, :d8, 3, 'Cichy Cezary', 58, 0, ''),"
                         "(15, 15, :a, :d8, 3, 'Cichy Cezary', 58, 1, '')"),
          {{QStringLiteral("a"), day(30)}, {QStringLiteral("d8"), day(8)}, {QStringLiteral("d6"), day(6)}});
    // ZAPLACONA has no row in sfkrn, so reminder 13's entry counts as settled. Position 14 is in a
    // title, and reminder 15 is cancelled.
    r.sql(QStringLiteral("INSERT INTO upp (id_upp, id_upn, numer_up, lp, faktura, kwota, tytul) VALUES "
                         "(11, 11, 11, 1, 'A1', 100, 0), (12, 12, 12, 1, 'A3', 300, 0), (13, 13, 13, 1, 'ZAPLACONA', 9, 0),"
                         "(14, 14, 14, 1, 'C1', 58, 1), (15, 15, 15, 1, 'C1', 58, 0)"));
    ScriptedPrompter p;
    DialogScript d;
    QStringList rows;
    qint64 registerOn = 0;
    d.expect(QStringLiteral("TFGupom"), [&](QDialog *dlg) {
        auto *list = static_cast<TFGupom *>(dlg)->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(3);
        // Opening the selected reminder brings up TFBupom with the reminder table on it, which is
        // why Numer is read inside that script.
        DialogScript::clickButton(dlg, QStringLiteral("Przejdź do upomnienia"));
        return DialogScript::clickButton(dlg, QStringLiteral("Zamknij"));
    });
    d.expect(QStringLiteral("TFBupom"), [&](QDialog *) {
        registerOn = DM->Tupn->integer(QStringLiteral("Numer"));
        return int(QDialog::Accepted);
    });
    windows().FMenu->menuAction(QStringLiteral("Upomnienia"), QStringLiteral("Gotowe do tytułu"))->trigger();
    VERIFY_SCRIPTS(p, d);
    QCOMPARE(rows, QStringList{QStringLiteral("11|1 Adamski Adam")});
    QCOMPARE(registerOn, 11);
}

// "Eksport" writes the debtors as the round lists them, amounts as numbers.
void TestRound::exportedAsListed()
{
    Round r;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("runda.csv"));
    ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Zapisano plik %1.").arg(file));
    DialogScript d;
    d.expect(QStringLiteral("TFRupom"), [](QDialog *dlg) {
        Round::showRound(dlg);
        Round::press(dlg, QStringLiteral("Eksport"));
        Round::press(dlg, QStringLiteral("Zamknij"));
        return int(QDialog::Accepted);
    });
    d.expect(QStringLiteral("Eksport"), [file](QDialog *dlg) {
        auto *kinds = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down); // CSV
        testing::fill(dlg, QStringLiteral("fileNameEdit"), file);
        return DialogScript::clickButton(dlg, QStringLiteral("Zapisz"));
    });
    Round::openRound();
    VERIFY_SCRIPTS(p, d);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first three bytes of the file come before the header and are dropped. Rows are separated
    // by CRLF.
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("Kontrahent / dokument;Adres / termin płatności;Kwota;Odsetki;Koszt;Upomnień"));
    QStringList rows; // who, amount, cost, reminders
    // The four rows after the header are the debtors in listing order: who, amount, cost and
    // number of reminders.
    for (const QString &line : lines.mid(1, 4)) {
        const QStringList c = line.split(QLatin1Char(';'));
        rows << QStringList{c.value(0), c.value(2), c.value(4), c.value(5)}.join(QLatin1Char('|'));
    }
    // Filipek's two reminders carry one cost of 11,60, as the once-per-debtor default gives, and
    // amounts use a comma decimal.
    QCOMPARE(rows, QStringList({"1 Adamski Adam|400,00|11,60|1", "3 Cichy Cezary|58,00|11,60|1",
                                "4 Dudek Dorota|70,00|11,60|1", "6 Filipek Franciszek|60,00|11,60|2"}));
}

QTEST_MAIN(TestRound)
#include "tst_round.moc"
