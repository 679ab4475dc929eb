/*
 * Tests how bookkeeping::Documents handles document rows, each test against a fresh BookDb
 * database. Covered are the defaults filled into a new row, the check messages, numbering per
 * symbol, saving and copying, posting, deleting, reversal, counter repair and the interactive code
 * check. Most tests open a store::Table on "ddkn" and drive it through one Documents object. They
 * then read the stored rows back with SQL through b.value, which gives one value, or b.row, which
 * gives the columns joined by "|". Failures are forced with SQLite triggers that raise ABORT on
 * chosen rows, so the tests can show that a multi-row step which fails leaves every row as it was.
 */
#include "bookfixture.h"
#include "bookkeeping/documents/documents.h"
#include "platform/store/table.h"
#include "scripted.h"

#include <QtTest>

using bookkeeping::Documents;
using testing::ScriptedPrompter;

namespace {

// A receivable "FV" 12 of 2026 of contractor 5 that passes the check, in
// insert state on `ddkn`.
void enterValidDocument(Documents &rules, store::Table &ddkn)
{
    // append must come before fillNew, because fillNew writes its defaults into the row that is in
    // insert state.
    ddkn.append();
    rules.fillNew(ddkn);
    ddkn.setText(QStringLiteral("Dsymbol"), QStringLiteral("FV"));
    // nextNumber only reads the counter of the symbol and does not move it. With the fixture's FV
    // counter at 12 this gives 12, and a refused save leaves the counter at 12.
    ddkn.setInteger(QStringLiteral("Dnumer"), rules.nextNumber(QStringLiteral("FV")));
    // The identifier is fixed text and does not follow the number. A copy therefore keeps
    // "FV/12/2026" even when it is numbered 13.
    ddkn.setText(QStringLiteral("Diden"), QStringLiteral("FV/12/2026"));
    ddkn.setText(QStringLiteral("Rodzaj"), QStringLiteral("N"));
    ddkn.setInteger(QStringLiteral("Kwn"), 221);
    ddkn.setInteger(QStringLiteral("Kma"), 720);
    ddkn.setInteger(QStringLiteral("Kkontrahent"), 5);
    // Only the debit amount is set. The check needs a nonzero amount on either side, and a credit
    // of 50 with a debit of 0 also passes.
    ddkn.setNumber(QStringLiteral("Dkwotawn"), 150.0);
    ddkn.setDate(QStringLiteral("Ddatadok"), QDate(2026, 3, 2));
    // The due date is two weeks after the document date. The check refuses any due date earlier
    // than 2026-03-02.
    ddkn.setDate(QStringLiteral("Ddataplatnosci"), QDate(2026, 3, 16));
}

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDocumentDefaults();
    void checkSteps_data();
    void checkSteps();
    void numberingPerSymbol();
    void twoDesksOneNumber();
    void numberAgainInTheNextYear();
    void saveAndCopy();
    void posting_data();
    void posting();
    void postAllIsAllOrNothing();
    void deleteOnlyEntered();
    void reversal_data();
    void reversal();
    void reversalThatFailsChangesNothing();
    void repairCounter_data();
    void repairCounter();
    void codeCheck();
    void codeCheckStopsAtFirstMissingEntry();
};

// fillNew takes the record number from dparam.id_ddkn and advances it at once. It sets the
// contractor to 0 but leaves Kwn empty.
void TestDocuments::newDocumentDefaults()
{
    BookDb b;
    // The counter is set to a known value, so the test can show that 41 is handed out and 42 is
    // left behind.
    b.sql("UPDATE dparam SET id_ddkn = 41");
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    ddkn.append();
    rules.fillNew(ddkn);
    QCOMPARE(ddkn.integer(QStringLiteral("Id_ddkn")), 41);
    QCOMPARE(ddkn.integer(QStringLiteral("Drok")), 2026);
    QCOMPARE(ddkn.value(QStringLiteral("Kkontrahent")), QVariant(0));
    QVERIFY(ddkn.isEmpty(QStringLiteral("Kwn")));
    // Cancelling does not give the number back. The counter was moved during fillNew, not during
    // save.
    ddkn.cancel();
    // The record number stays used although the document was cancelled.
    QCOMPARE(b.value("SELECT id_ddkn FROM dparam").toInt(), 42);
}

// Each row starts from the valid document. It then either runs setup SQL, changes one column, or
// does both, and expects the exact message from check. Every row with an empty message must also
// save.
void TestDocuments::checkSteps_data()
{
    QTest::addColumn<QString>("setup");  // SQL run before the document is entered
    QTest::addColumn<QString>("column");  // the column changed from the valid document
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message"); // empty: the check passes

    // A null QVariant set through setValue leaves the column empty.
    const QVariant none;
    QTest::newRow("valid") << QString() << QString() << none << QString();
    QTest::newRow("no symbol") << QString() << "Dsymbol" << QVariant(QString()) << "Brak symbolu dokumentu.";
    QTest::newRow("symbol not kept") << QString() << "Dsymbol" << QVariant("XX")
                                     << "Brak symbolu dokumentu w ewidencji.";
    QTest::newRow("no number") << QString() << "Dnumer" << none << "Brak numeru dokumentu.";
    QTest::newRow("number 0") << QString() << "Dnumer" << QVariant(0) << "Brak numeru dokumentu.";
    QTest::newRow("year 0") << QString() << "Drok" << QVariant(0) << "Brak roku dokumentu.";
    QTest::newRow("no identifier") << QString() << "Diden" << QVariant(QString()) << "Brak identyfikatora dokumentu.";
    QTest::newRow("no kind") << QString() << "Rodzaj" << QVariant(QString()) << "Brak rodzaju dokumentu.";
    QTest::newRow("debit account unknown") << QString() << "Kwn" << QVariant(999)
                                           << "Brak konta Winien w ewidencji.";
    // An empty Kma is looked up as account 0. It fails here only because the setup deletes that
    // account; the next row passes with the account still present.
    QTest::newRow("credit account empty, no account 0") << "DELETE FROM dekonto WHERE numer = 0" << "Kma" << none
                                                        << "Brak konta Ma w ewidencji.";
    QTest::newRow("credit account empty, account 0 kept") << QString() << "Kma" << none << QString();
    QTest::newRow("type unknown") << QString() << "Ktyp" << QVariant(7) << "Brak konta typ w ewidencji.";
    QTest::newRow("paragraph unknown") << QString() << "Kparagraf" << QVariant(7)
                                       << "Brak konta paragraf w ewidencji.";
    QTest::newRow("place unknown") << QString() << "Kmiejscowosc" << QVariant(7)
                                   << "Brak konta miejscowość w ewidencji.";
    QTest::newRow("branch unknown") << QString() << "Koddzial" << QVariant(7) << "Brak konta oddzial w ewidencji.";
    QTest::newRow("outpost unknown") << QString() << "Kplacowka" << QVariant(7)
                                     << "Brak konta placówka w ewidencji.";
    QTest::newRow("contractor unknown") << QString() << "Kkontrahent" << QVariant(7)
                                        << "Brak konta kontrahent w ewidencji.";
    // In checkSteps this row also clears Dkwotama, so both amounts are empty.
    QTest::newRow("no amounts") << QString() << "Dkwotawn" << none << "Brak wartość WN/MA";
    // "credit 50" is not SQL. checkSteps reads it as a flag to set Dkwotama to 50 before the debit
    // becomes 0.
    QTest::newRow("debit 0, credit 50") << "credit 50" << "Dkwotawn" << QVariant(0.0) << QString();
    QTest::newRow("due on the document date") << QString() << "Ddataplatnosci" << QVariant(QDate(2026, 3, 2))
                                              << QString();
    QTest::newRow("due a day before") << QString() << "Ddataplatnosci" << QVariant(QDate(2026, 3, 1))
                                      << "Data płatności wcześniejsza niż data dokumentu.";
    // An empty due date under a set document date gets the same message as a due date one day
    // early.
    QTest::newRow("no due date under a document date") << QString() << "Ddataplatnosci" << none
                                                       << "Data płatności wcześniejsza niż data dokumentu.";
    // The duplicate test compares symbol, number and year in ddkn only. The same pair in another
    // year, or in the closed-year table ddknzo, does not block the save.
    QTest::newRow("same symbol and number this year")
        << "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok) VALUES (90, 'FV', 12, 2026)" << QString() << none
        << "Podany symbol i numer dokumentu już istnieje !.";
    QTest::newRow("same symbol and number, another year")
        << "INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok) VALUES (90, 'FV', 12, 2025)" << QString() << none
        << QString();
    QTest::newRow("same number in a closed year is not looked at")
        << "INSERT INTO ddknzo (id_ddkn, dsymbol, dnumer, drok) VALUES (90, 'FV', 12, 2026)" << QString() << none
        << QString();
}

void TestDocuments::checkSteps()
{
    QFETCH(QString, setup);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    BookDb b;
    // Only setup text that starts with INSERT or DELETE is run as SQL. The "credit 50" flag is
    // handled after the document is entered.
    if (setup.startsWith(QLatin1String("INSERT")) || setup.startsWith(QLatin1String("DELETE")))
        b.sql(setup);
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    enterValidDocument(rules, ddkn);
    if (setup == QLatin1String("credit 50"))
        ddkn.setNumber(QStringLiteral("Dkwotama"), 50);
    // This must run before setValue nulls Dkwotawn, so that the "no amounts" row leaves neither
    // side filled.
    if (column == QLatin1String("Dkwotawn") && value.isNull())
        ddkn.clear(QStringLiteral("Dkwotama"));
    // The valid row and the duplicate rows change no column; their setup alone decides the result.
    if (!column.isEmpty())
        ddkn.setValue(column, value);
    QCOMPARE(rules.check(ddkn), message);
    if (message.isEmpty()) {
        // save runs the same check and returns the same text. The row is looked up by id 1, the
        // first record number fillNew hands out in this fixture.
        QCOMPARE(rules.save(ddkn), QString());
        QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn WHERE id_ddkn = 1").toInt(), 1);
    } else {
        // A refused document writes nothing, the counter of its symbol stays.
        QCOMPARE(rules.save(ddkn), message);
        QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn WHERE id_ddkn = 1").toInt(), 0);
        // A refused save moves neither the record table nor the FV counter, which stays at 12.
        QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 12);
    }
}

void TestDocuments::numberingPerSymbol()
{
    BookDb b;
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    enterValidDocument(rules, ddkn);
    QCOMPARE(ddkn.integer(QStringLiteral("Dnumer")), 12);
    QCOMPARE(rules.save(ddkn), QString());
    // A successful save moves the counter past the stored number, from 12 to 13. The empty credit
    // is stored as 0.
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 13);
    QCOMPARE(b.row("SELECT dnumer, kwotawn, kwotama FROM ddkn"), QStringLiteral("12|150|0"));
    // Saved again while still entered: the counter moves on, the number stays.
    ddkn.edit();
    ddkn.setNumber(QStringLiteral("Dkwotawn"), 175.5);
    QCOMPARE(rules.save(ddkn), QString());
    // Each save of an entered row advances the counter again, here to 14. The stored number stays
    // 12, so numbers 13 and 14 are skipped.
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 14);
    QCOMPARE(b.row("SELECT dnumer, kwotawn FROM ddkn"), QStringLiteral("12|175.5"));
    // Other symbols keep their counters.
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'WB'").toInt(), 1);
}

void TestDocuments::twoDesksOneNumber()
{
    BookDb b;
    // A second store::Database on the same directory acts as a second workstation sharing the same
    // data.
    store::Database other(QStringLiteral("second desk"), b.dir.path());
    Documents first(*b.db), second(other);
    store::Table mine(*b.db, QStringLiteral("ddkn")), theirs(other, QStringLiteral("ddkn"));
    mine.open();
    theirs.open();
    // Both desks pick "FV" before either saves: both are offered 12.
    enterValidDocument(first, mine);
    enterValidDocument(second, theirs);
    QCOMPARE(theirs.integer(QStringLiteral("Dnumer")), 12);
    QCOMPARE(first.save(mine), QString());
    // The first save wins. The second is refused by the duplicate check, and its failure does not
    // move the counter from 13.
    QCOMPARE(second.save(theirs), QStringLiteral("Podany symbol i numer dokumentu już istnieje !."));
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn").toInt(), 1);
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 13);
    // Picking the symbol again gives the next number, which saves.
    theirs.setInteger(QStringLiteral("Dnumer"), second.nextNumber(QStringLiteral("FV")));
    QCOMPARE(second.save(theirs), QString());
    QCOMPARE(b.row("SELECT GROUP_CONCAT(dnumer) FROM (SELECT dnumer FROM ddkn ORDER BY dnumer)"),
             QStringLiteral("12,13"));
}

void TestDocuments::numberAgainInTheNextYear()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 12, QStringLiteral("N"), QStringLiteral("A"), 10, QStringLiteral("K"), {}, 10,
                  2025);
    // The counter is pushed back to 12 while FV 12 already exists for 2025. The new 2026 document
    // still saves because the duplicate test is per year.
    b.sql("UPDATE desymbol SET numer = 12 WHERE symbol = 'FV'");
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    enterValidDocument(rules, ddkn);
    QCOMPARE(ddkn.integer(QStringLiteral("Drok")), 2026);
    QCOMPARE(rules.save(ddkn), QString());
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn WHERE dsymbol = 'FV' AND dnumer = 12").toInt(), 2);
}

void TestDocuments::saveAndCopy()
{
    BookDb b;
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    enterValidDocument(rules, ddkn);
    ddkn.setText(QStringLiteral("Dtresc"), QStringLiteral("Opłata za zajęcie pasa"));
    ddkn.setDate(QStringLiteral("Ddatadow"), QDate(2026, 3, 3));
    // The values are taken before save, because save changes the row that appendCopy later starts
    // from.
    const QVariantMap copied = Documents::copiedValues(ddkn);
    QCOMPARE(rules.save(ddkn), QString());
    // appendCopy opens a new insert row with the next counter number 13 and the next record id 2.
    // It carries over the copied text, dates, identifier and contractor.
    rules.appendCopy(ddkn, copied);
    QCOMPARE(ddkn.state(), store::State::Insert);
    QCOMPARE(ddkn.integer(QStringLiteral("Dnumer")), 13);
    QCOMPARE(ddkn.integer(QStringLiteral("Id_ddkn")), 2);
    QCOMPARE(ddkn.text(QStringLiteral("Dtresc")), QStringLiteral("Opłata za zajęcie pasa"));
    QCOMPARE(ddkn.date(QStringLiteral("Ddataplatnosci")), QDate(2026, 3, 16));
    QCOMPARE(ddkn.text(QStringLiteral("Diden")), QStringLiteral("FV/12/2026"));
    QCOMPARE(ddkn.integer(QStringLiteral("Kkontrahent")), 5);
    QCOMPARE(rules.save(ddkn), QString());
    // A sum of 300 shows that the 150 debit was carried over as well. The two saves leave the
    // counter at 14.
    QCOMPARE(b.row("SELECT COUNT(*), SUM(kwotawn), MAX(dnumer) FROM ddkn"), QStringLiteral("2|300|13"));
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'FV'").toInt(), 14);
}

void TestDocuments::posting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("posted");
    // The expected columns are joined by "|". An empty last field means Rozliczony is empty after
    // posting.
    QTest::addColumn<QString>("after"); // Zatwierdzony|Kwota|Kwotawn|Kwotama|Rozliczony
    QTest::addColumn<bool>("alreadyPosted");
    QTest::newRow("payment: credit amount") << "Z" << "" << "K|250|0|250|" << false;
    QTest::newRow("receivable: debit amount") << "N" << "" << "K|250|250|0|" << false;
    // A kind other than Z or N is still marked posted, but its Kwota keeps the 7 stored before
    // posting instead of taking an amount.
    QTest::newRow("other kind keeps its amount") << "Q" << "" << "K|7|250|0|" << false;
    // A row already marked K makes post return AlreadyPosted and leaves every column untouched.
    QTest::newRow("posted already: nothing changes") << "N" << "K" << "K|7|250|0|" << true;
}

void TestDocuments::posting()
{
    QFETCH(QString, kind);
    QFETCH(QString, posted);
    QFETCH(QString, after);
    QFETCH(bool, alreadyPosted);
    BookDb b;
    // The row is created as Z or N, and the SQL below then overwrites the kind. This is how the
    // "Q" row reaches post.
    b.addDocument(QStringLiteral("WB"), 3, kind == QLatin1String("Z") ? kind : QStringLiteral("N"),
                  QStringLiteral("A"), 250, posted, {}, 7);
    b.sql(QStringLiteral("UPDATE ddkn SET rodzaj = '%1'").arg(kind));
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    // Every row of the table compares the outcome with AlreadyPosted, so the three rows that post
    // must return something else.
    QCOMPARE(rules.post(ddkn) == Documents::Outcome::AlreadyPosted, alreadyPosted);
    // post leaves the table browsing whether it posts or refuses.
    QCOMPARE(ddkn.state(), store::State::Browse);
    QCOMPARE(b.row("SELECT zatwierdzony, kwota, kwotawn, kwotama, rozliczony FROM ddkn"), after);
}

void TestDocuments::postAllIsAllOrNothing()
{
    BookDb b;
    for (int i = 1; i <= 4; ++i)
        b.addDocument(QStringLiteral("FV"), i, QStringLiteral("N"), QStringLiteral("A%1").arg(i), 10.0 * i);
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("A1"), 5, QStringLiteral("K"),
                  QStringLiteral("C"), 2);
    // The third document cannot be written (as when the disk fails under it).
    b.sql("CREATE TRIGGER refuse AFTER UPDATE ON ddkn WHEN NEW.dnumer = 3 AND NEW.dsymbol = 'FV' "
          "BEGIN SELECT RAISE(ABORT, 'zapis odrzucony'); END");
    Documents rules(*b.db);
    // The throw on FV 3 also undoes FV 1 and 2. Only the payment that was already posted still
    // counts as K.
    QVERIFY_THROWS_EXCEPTION(store::Error, rules.postAll());
    QCOMPARE(b.value("SELECT COUNT(*) FROM ddkn WHERE zatwierdzony = 'K'").toInt(), 1);
    b.sql("DROP TRIGGER refuse");
    // Once the trigger is gone, the same call posts all four. Kwota then sums to 10+20+30+40+2 =
    // 102.
    QCOMPARE(rules.postAll(), 4);
    QCOMPARE(b.row("SELECT COUNT(*), SUM(kwota) FROM ddkn WHERE zatwierdzony = 'K'"), QStringLiteral("5|102"));
    // The posted payment keeps its partly settled amount.
    QCOMPARE(b.row("SELECT kwota, rozliczony FROM ddkn WHERE dsymbol = 'WB'"), QStringLiteral("2|C"));
    // A second run finds nothing left to post and returns 0.
    QCOMPARE(rules.postAll(), 0);
}

void TestDocuments::deleteOnlyEntered()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 10);
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 10);
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    // With this index the first row is FV 1, and next() moves to FV 2.
    ddkn.setIndexName(QStringLiteral("Dsymbol_numer_rok01"));
    ddkn.open();
    // Another desk posts the first one after this desk showed it.
    b.sql("UPDATE ddkn SET zatwierdzony = 'K' WHERE dnumer = 1");
    // remove reads the stored posting state, not the row as it was loaded. The posting made by SQL
    // after open() is therefore seen, and the row stays.
    QCOMPARE(rules.remove(ddkn), Documents::Outcome::AlreadyPosted);
    QVERIFY(ddkn.next());
    QCOMPARE(rules.remove(ddkn), Documents::Outcome::Done);
    // Only FV 2 was deleted.
    QCOMPARE(b.row("SELECT GROUP_CONCAT(dnumer) FROM ddkn"), QStringLiteral("1"));
}

void TestDocuments::reversal_data()
{
    QTest::addColumn<QString>("reversed"); // identifier group "FV/1": receivable "N", payment "Z"
    QTest::addColumn<QString>("receivableBefore"); // Rozliczony|Kwota
    QTest::addColumn<QString>("paymentBefore");
    QTest::addColumn<QString>("receivableAfter"); // Storno|Kwota|Kwotawn|Kwotama|Rozliczony
    QTest::addColumn<QString>("paymentAfter");
    // Reversing a receivable marks it X, zeroes its side amounts and clears its settled state. The
    // payment with the same identifier gets its full 100 back as an open Kwota.
    QTest::newRow("settled receivable") << "N" << "R|0" << "R|0" << "X|100|0|0|" << "|100|0|100|";
    // Reversing a 60 payment marks it X and adds the 60 back to the receivable. The receivable's
    // Kwota goes from 40 to 100 and its settled state is cleared.
    QTest::newRow("payment of a partly settled receivable") << "Z" << "C|40" << "R|0" << "|100|100|0|"
                                                            << "X|60|0|0|";
}

void TestDocuments::reversal()
{
    QFETCH(QString, reversed);
    QFETCH(QString, receivableBefore);
    QFETCH(QString, paymentBefore);
    QFETCH(QString, receivableAfter);
    QFETCH(QString, paymentAfter);
    BookDb b;
    // 100 settles the receivable fully. 60 leaves the 40 that the partly settled row already holds
    // as Kwota.
    const double paid = reversed == QLatin1String("N") ? 100 : 60;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("FV/1"), 100, QStringLiteral("K"),
                  receivableBefore.section(QLatin1Char('|'), 0, 0), receivableBefore.section(QLatin1Char('|'), 1).toDouble());
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("FV/1"), paid, QStringLiteral("K"),
                  paymentBefore.section(QLatin1Char('|'), 0, 0), paymentBefore.section(QLatin1Char('|'), 1).toDouble());
    // Another identifier stays as it is.
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("FV/2"), 30, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    QVERIFY(ddkn.locate(QStringLiteral("Rodzaj"), reversed));
    QCOMPARE(rules.reverse(ddkn), Documents::Outcome::Done);
    const QString columns = QStringLiteral("SELECT storno, kwota, kwotawn, kwotama, rozliczony FROM ddkn ");
    QCOMPARE(b.row(columns + QStringLiteral("WHERE dnumer = 1 AND rodzaj = 'N'")), receivableAfter);
    QCOMPARE(b.row(columns + QStringLiteral("WHERE rodzaj = 'Z'")), paymentAfter);
    // FV/2 has a different identifier, so reversing the FV/1 group leaves it as it was.
    QCOMPARE(b.row(columns + QStringLiteral("WHERE dnumer = 2")), QStringLiteral("|0|30|0|R"));
    // The current row is now marked X, so a second reversal is refused.
    QCOMPARE(rules.reverse(ddkn), Documents::Outcome::AlreadyReversed);
    QVERIFY(ddkn.locate(QStringLiteral("Dnumer"), 2));
    b.sql("UPDATE ddkn SET zatwierdzony = '' WHERE dnumer = 2");
    // The posting is removed by SQL after locate, and reverse still reports NotPosted, so it reads
    // the stored state.
    QCOMPARE(rules.reverse(ddkn), Documents::Outcome::NotPosted);
    QCOMPARE(ddkn.state(), store::State::Browse);
}

// The trigger refuses any update of the Z row. The receivable also stays unchanged, so both rows
// of the group are written in one transaction.
void TestDocuments::reversalThatFailsChangesNothing()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("FV/1"), 100, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    b.addDocument(QStringLiteral("WB"), 1, QStringLiteral("Z"), QStringLiteral("FV/1"), 100, QStringLiteral("K"),
                  QStringLiteral("R"), 0);
    // The payment of the group cannot be reopened.
    b.sql("CREATE TRIGGER refuse AFTER UPDATE ON ddkn WHEN NEW.rodzaj = 'Z' "
          "BEGIN SELECT RAISE(ABORT, 'zapis odrzucony'); END");
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.open();
    QVERIFY(ddkn.locate(QStringLiteral("Rodzaj"), QStringLiteral("N")));
    QVERIFY_THROWS_EXCEPTION(store::Error, rules.reverse(ddkn));
    QCOMPARE(b.row("SELECT storno, kwota, rozliczony FROM ddkn WHERE rodzaj = 'N'"), QStringLiteral("|0|R"));
    QCOMPARE(b.row("SELECT storno, kwota, rozliczony FROM ddkn WHERE rodzaj = 'Z'"), QStringLiteral("|0|R"));
}

void TestDocuments::repairCounter_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("after");
    // The counter becomes one past the highest id_ddkn in ddkn (57 gives 58) when it is at or
    // below that id. A counter already above it is kept, and ddknzo is ignored.
    QTest::newRow("at the highest number") << 57 << 58;
    QTest::newRow("below it") << 12 << 58;
    QTest::newRow("above it") << 60 << 60;
}

void TestDocuments::repairCounter()
{
    QFETCH(int, counter);
    QFETCH(int, after);
    BookDb b;
    b.sql("INSERT INTO ddkn (id_ddkn, dsymbol, dnumer, drok) VALUES (3, 'FV', 1, 2026), (57, 'FV', 2, 2026)");
    // Closed years are not looked at.
    b.sql("INSERT INTO ddknzo (id_ddkn, dsymbol, dnumer, drok) VALUES (90, 'FV', 1, 2025)");
    b.sql(QStringLiteral("UPDATE dparam SET id_ddkn = %1").arg(counter));
    // repairCounter returns the value it stores in dparam.
    QCOMPARE(Documents(*b.db).repairCounter(), after);
    QCOMPARE(b.value("SELECT id_ddkn FROM dparam").toInt(), after);
}

void TestDocuments::codeCheck()
{
    BookDb b;
    b.addDocument(QStringLiteral("FV"), 1, QStringLiteral("N"), QStringLiteral("A"), 10);
    b.addDocument(QStringLiteral("FV"), 2, QStringLiteral("N"), QStringLiteral("B"), 10);
    // FV 2 has no Typ code. The scripted answer Yes makes checkCodes store 0 there, and it then
    // reports that no errors were found.
    b.sql("UPDATE ddkn SET ktyp = NULL WHERE dnumer = 2");
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.setIndexName(QStringLiteral("Dsymbol_numer_rok01"));
    ddkn.open();
    ScriptedPrompter p;
    // ScriptedPrompter expects exactly this sequence of questions and notices. done() is true only
    // if every step was used in order.
    p.expectQuestion(QStringLiteral("Brak wartości pola Typ. Poprawić ?"), prompt::Answer::Yes)
        .expectInfo(QStringLiteral("Nie znaleziono błędów."));
    QVERIFY(rules.checkCodes(ddkn));
    QVERIFY2(p.done(), qPrintable(p.report()));
    // The missing code is stored as 0. That is the value the check asks to put in an empty field.
    QCOMPARE(b.row("SELECT ktyp FROM ddkn WHERE dnumer = 2"), QStringLiteral("0"));
}

void TestDocuments::codeCheckStopsAtFirstMissingEntry()
{
    BookDb b;
    for (int i = 1; i <= 3; ++i)
        b.addDocument(QStringLiteral("FV"), i, QStringLiteral("N"), QStringLiteral("A"), 10);
    // FV 2 has an unknown Ma account and an empty Placówka. Both are reported for the same
    // document, the unknown account first.
    b.sql("UPDATE ddkn SET kma = 999, kplacowka = NULL WHERE dnumer = 2");
    // The third document is never looked at: its empty code asks nothing.
    b.sql("UPDATE ddkn SET kwn = NULL WHERE dnumer = 3");
    Documents rules(*b.db);
    store::Table ddkn(*b.db, QStringLiteral("ddkn"));
    ddkn.setIndexName(QStringLiteral("Dsymbol_numer_rok01"));
    ddkn.open();
    ScriptedPrompter p;
    // Answering No to the question ends the run with the notice about code 0. checkCodes returns
    // false, and FV 3 is never reached.
    p.expectInfo(QStringLiteral("Dla dowodu: FV/2 Brak konta Ma w ewidencji."))
        .expectQuestion(QStringLiteral("Brak wartości pola Placówka. Poprawić ?"), prompt::Answer::No)
        .expectInfo(QStringLiteral("Dla wartości analityk = 0, powinien istnieć wpis w ewidencji (oznaczenie np. "
                                   "\"Brak kontrahenta\")."));
    QVERIFY(!rules.checkCodes(ddkn));
    QVERIFY2(p.done(), qPrintable(p.report()));
    // The refused fix leaves Kplacowka empty in the database.
    QVERIFY(b.value("SELECT kplacowka FROM ddkn WHERE dnumer = 2").isNull());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
