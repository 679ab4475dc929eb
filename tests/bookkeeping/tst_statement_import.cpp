/*
 * Tests importing MT940 bank statements as payment documents. PaymentImport loads a file and
 * proposes a receivable for each credit line. It lets the caller skip lines or choose a
 * contractor, then books the lines left. importStatementUnattended does the same without the
 * window and reports through a ScriptedPrompter, whose expected messages the tests check.
 * StatementBook prepares the bank settings, contractors and open receivables, writes the statement
 * file, and reads payments and receivables back as text. The tests cover matching, settlement
 * after booking, repeated statements and payments, and refusals for damaged files, missing
 * settings, reversals, foreign currency and another account.
 */
#include "bookkeeping/settlement/settlement.h"
#include "bookkeeping/statements/payment_import.h"
#include "bookkeeping/statements/statement_batch.h"

#include "bookfixture.h"
#include "scripted.h"
#include "statement_files.h"

#include <QtTest>

using namespace bookkeeping;
using testing::ScriptedPrompter;

namespace {

// The book of the fixture with the bank's settings, contractors 7 (with a
// NIP) and 9, and open receivables N/1/2026 and N/2/2026 of contractor 5,
// N/3/2026 of 7, and W/1 of both 5 and 9.
struct StatementBook : BookDb {
    // Holds the written statement files for as long as the book lives.
    QTemporaryDir files;
    StatementBook()
    {
        // Account prefix that begins the individual account numbers in the expected proposals.
        sql("UPDATE param SET f_konto_prefiks = '1090 1014 7777'");
        // Payment document settings; symbol WB, debit 133 and credit 221 appear in every booked
        // payment row.
        sql("UPDATE dparam SET w_symbol = 'WB', w_kwn = 133, w_kma = 221, w_ktyp = 1, w_kparagraf = 0, "
            "w_kmiejscowosc = 0, w_koddzial = 0, w_kplacowka = 0");
        sql("INSERT INTO ek (id_ek, numer, nazwa, nip) VALUES (3, 7, 'Zakład Żółć', '5260001246'), "
            "(4, 9, 'Jan Nowak', '')");
        receivable(1, "N/1/2026", 5, 150, "2026-03-16");
        receivable(2, "N/2/2026", 5, 40, "2026-03-20");
        receivable(3, "N/3/2026", 7, 99.99, "2026-03-16");
        receivable(4, "W/1", 5, 10, "2026-04-16");
        receivable(5, "W/1", 9, 10, "2026-04-16");
        // The counter holds the next id: after four payments it reads 10 and the first payment has
        // id 6.
        sql("UPDATE dparam SET id_ddkn = 6");
    }
    // Adds a posted receivable with its full amount left to settle, then sets the contractor and
    // due date by UPDATE.
    void receivable(int number, const char *iden, int contractor, double amount, const char *due)
    {
        const qint64 id = addDocument(QStringLiteral("FV"), number, QStringLiteral("N"), QString::fromUtf8(iden),
                                      amount, QStringLiteral("K"), QString(), amount);
        sql(QStringLiteral("UPDATE ddkn SET kkontrahent = %1, ddataplatnosci = '%2' WHERE id_ddkn = %3")
                .arg(contractor)
                .arg(QLatin1String(due))
                .arg(id));
    }
    // Writes the sample statement with the given subfield separator, '~' by default.
    QString file(QChar sep = QLatin1Char('~'))
    {
        return statements::write(files.path(), QStringLiteral("wyciag.sta"), statements::mt940(sep).toUtf8());
    }
    // The payment documents, one line each, in number order.
    QString payments()
    {
        store::Query q(*db);
        q.setSql(QStringLiteral("SELECT * FROM ddkn WHERE rodzaj = 'Z' ORDER BY dnumer"));
        q.open();
        QStringList rows;
        for (bool more = q.first(); more; more = q.next()) {
            QStringList parts;
            for (const char *c : {"Dsymbol", "Dnumer", "Drok", "Diden", "Rodzaj", "Zatwierdzony", "Kwn", "Kma", "Ktyp",
                                  "Kkontrahent"})
                parts << q.text(QString::fromLatin1(c));
            for (const char *c : {"Dkwotawn", "Dkwotama", "Kwota"})
                parts << q.money(QString::fromLatin1(c)).toPlainString();
            parts << q.date(QStringLiteral("Ddatadok")).toString(Qt::ISODate) << q.text(QStringLiteral("Dtresc"));
            rows << parts.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Identifier, mark and amount left of each receivable.
    QString receivables()
    {
        store::Query q(*db);
        q.setSql(QStringLiteral("SELECT * FROM ddkn WHERE rodzaj = 'N' ORDER BY id_ddkn"));
        q.open();
        QStringList rows;
        for (bool more = q.first(); more; more = q.next())
            rows << q.text(QStringLiteral("Diden")) + QLatin1Char(':') + q.text(QStringLiteral("Rozliczony")) +
                        QLatin1Char(':') + q.money(QStringLiteral("Kwota")).toPlainString();
        return rows.join(QLatin1Char(' '));
    }
};

// One line per proposal: file line, match kind, contractor, identifier and reason. An unmatched
// line shows contractor -1 and an empty identifier.
QString proposals(const QList<PaymentLine> &lines)
{
    QStringList out;
    for (const PaymentLine &l : lines)
        out << QStringLiteral("%1 %2 %3 %4: %5")
                   .arg(l.line.fileLine)
                   .arg(common::matchText(l.match))
                   .arg(l.contractor)
                   .arg(l.identifier, l.reason);
    return out.join(QLatin1Char('\n'));
}

} // namespace

class TestStatementImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void eachLineFindsItsReceivable_data();
    void eachLineFindsItsReceivable();
    void bookedPaymentsSettleTheirReceivables();
    void unattendedRunLeavesTheRestForTheWindow();
    void refusedFilesAndLinesWriteNothing();
    void demoBookTakesAStatement();
    void paymentArrivingAgainBooksNothing();
    void linesThatCannotBeBookedAreListed();
};

void TestStatementImport::eachLineFindsItsReceivable_data()
{
    // Both separators must give the same proposals.
    QTest::addColumn<QChar>("separator");
    QTest::newRow("tilde") << QChar(u'~');
    QTest::newRow("angle") << QChar(u'<');
}

void TestStatementImport::eachLineFindsItsReceivable()
{
    QFETCH(QChar, separator);
    StatementBook b;
    PaymentImport import(*b.db);
    import.load(b.file(separator));
    // The file's one debit line is counted apart and is not among the five proposals.
    QCOMPARE(import.debits(), 1);
    // Four kinds of match: individual account, identifier in the title, NIP in the title, and
    // none.
    QCOMPARE(proposals(import.lines()),
             QString::fromUtf8(
                 "5 rachunek 5 N/1/2026: wpłata na rachunek indywidualny 35 1090 1014 7777 0000 0000 0005, "
                 "najstarsza otwarta należność N/1/2026\n"
                 "8 rachunek 5 N/2/2026: wpłata na rachunek indywidualny 35 1090 1014 7777 0000 0000 0005, "
                 "należność N/2/2026 wskazana w tytule\n"
                 "11 identyfikator 7 N/3/2026: identyfikator należności N/3/2026 w tytule\n"
                 "13 NIP 7 N/3/2026: NIP 5260001246 w tytule, najstarsza otwarta należność N/3/2026\n"
                 "15 brak -1 : nie dopasowano"));
    QCOMPARE(import.lines()[0].line.payerName, QString::fromUtf8("Łucja Śliwińska"));
}

void TestStatementImport::bookedPaymentsSettleTheirReceivables()
{
    StatementBook b;
    PaymentImport import(*b.db);
    import.load(b.file());
    // The clerk gives the last line to contractor 9, whose only receivable is W/1,
    // and skips the NIP line.
    import.chooseContractor(4, 9);
    QCOMPARE(import.lines()[4].identifier, QStringLiteral("W/1"));
    import.lines()[3].skip = true;
    QCOMPARE(import.book(), 4);
    QCOMPARE(b.payments(),
             QString::fromUtf8("WB|1|2026|N/1/2026|Z|K|133|221|1|5|0.00|150.00|150.00|2026-03-12|Łucja Śliwińska: Wpłata\n"
                               "WB|2|2026|N/2/2026|Z|K|133|221|1|5|0.00|40.00|40.00|2026-03-12|Łucja Śliwińska: Rata "
                               "N/2/2026\n"
                               "WB|3|2026|N/3/2026|Z|K|133|221|1|7|0.00|99.99|99.99|2026-03-12|Zakład Żółć: Zapłata za "
                               "N/3/2026 dzierżawa\n"
                               "WB|4|2026|W/1|Z|K|133|221|1|9|0.00|5.00|5.00|2026-03-12|Jan Kowalski: Darowizna"));
    // The WB numbering moves on from 1 to 5 after four payments.
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'WB'").toInt(), 5);
    QCOMPARE(b.value("SELECT id_ddkn FROM dparam").toInt(), 10);
    QCOMPARE(b.value("SELECT min(id_ddkn) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 6);
    // "Rozrachunki" as usual: the paid receivables are settled, W/1 of 9 in part.
    Settlement(*b.db).run(Settlement::Mode::Normal);
    QCOMPARE(b.receivables(), QStringLiteral("N/1/2026:R:0.00 N/2/2026:R:0.00 N/3/2026:R:0.00 W/1::10.00 W/1:C:5.00"));
}

void TestStatementImport::unattendedRunLeavesTheRestForTheWindow()
{
    StatementBook b;
    const QString file = b.file(QLatin1Char('<'));
    ScriptedPrompter out;
    out.expectInfo(QString::fromUtf8("Wyciąg nr 00045/001 z dnia 12.03.2026: wpłat 5, zaksięgowano 3 na kwotę 289,99, "
                                     "pozostawiono do przejrzenia w oknie \"Wyciąg bankowy\": 2."));
    // Books the account and identifier matches, 150 + 40 + 99.99 = 289.99, and leaves the NIP line
    // and the unmatched line for the window. It returns 0 on success and 1 when refused.
    QCOMPARE(importStatementUnattended(*b.db, file, out), 0);
    QVERIFY2(out.done(), qPrintable(out.report()));
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 3);

    // The window gets only what was left.
    PaymentImport window(*b.db);
    // The window sees the three booked lines as bookedBefore and lists only the other two.
    window.load(file);
    QCOMPARE(window.bookedBefore(), 3);
    QCOMPARE(window.lines().size(), 2);
    QCOMPARE(window.lines()[0].line.fileLine, 13);
    window.lines()[1].skip = true;
    QCOMPARE(window.book(), 1);
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 4);

    // Now the statement is done: once more changes nothing, by the window or unattended.
    const QString on = b.value("SELECT data_importu FROM wyciag").toString();
    const QString at = b.value("SELECT godzina_importu FROM wyciag").toString();
    const QString message = QString::fromUtf8("Wyciąg nr 00045/001 z dnia 12.03.2026 (rachunek 61109010140000071219812874) "
                                              "został już zaimportowany %1 o godz. %2. Nic nie zmieniono.")
                                .arg(QDate::fromString(on, Qt::ISODate).toString(QStringLiteral("d.MM.yyyy")), at);
    try {
        PaymentImport again(*b.db);
        again.load(file);
        QFAIL("imported twice");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), message);
    }
    ScriptedPrompter refused;
    refused.expectError(message);
    QCOMPARE(importStatementUnattended(*b.db, file, refused), 1);
    QVERIFY2(refused.done(), qPrintable(refused.report()));
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 4);
}

void TestStatementImport::refusedFilesAndLinesWriteNothing()
{
    StatementBook b;
    QString damaged = statements::mt940();
    damaged.replace(QStringLiteral("C40,00"), QStringLiteral("C40;00"));
    ScriptedPrompter out;
    out.expectError(QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 8): błędny zapis operacji w polu :61:. "
                                      "Nic nie zapisano."));
    QCOMPARE(importStatementUnattended(*b.db, statements::write(b.files.path(), QStringLiteral("zly.sta"), damaged.toUtf8()),
                                       out),
             1);
    QVERIFY2(out.done(), qPrintable(out.report()));

    // A line left without a receivable stops "Zaksięguj" before anything is written.
    PaymentImport import(*b.db);
    import.load(b.file());
    try {
        import.book();
        QFAIL("booked with an unmatched line");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QString::fromUtf8("Wiersz 15 wyciągu nr 00045/001 nie ma wybranej należności: wybierz ją "
                                                "albo pomiń wiersz."));
    }
    // Without the settings' symbol nothing can be booked either.
    import.lines()[4].skip = true;
    b.sql("UPDATE dparam SET w_symbol = ''");
    try {
        import.book();
        QFAIL("booked without a symbol");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QString::fromUtf8("Brak ustawień dokumentu zapłaty z wyciągu (symbol dokumentu). "
                                                "Uzupełnij je w \"Opcje\" - \"Parametry\", grupa \"Wyciąg bankowy\"."));
    }
    // Neither failure left a payment, a statement record or a moved WB number behind.
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 0);
    QCOMPARE(b.value("SELECT count(*) FROM wyciag").toInt(), 0);
    QCOMPARE(b.value("SELECT numer FROM desymbol WHERE symbol = 'WB'").toInt(), 1);
}

// The demo database is where a new user tries a statement first: its
// settings let the payment be booked rather than refused.
void TestStatementImport::demoBookTakesAStatement()
{
    testing::TestLocation dir;
    tools::upgradeDatabase(dir.path(), true);
    store::Database db(QStringLiteral("demo"), dir.path());
    QTemporaryDir files;
    // One credit line of 980,00 whose title names FV/3/2026; it must be booked with the demo
    // database's own settings.
    const QString file = statements::write(files.path(), QStringLiteral("wyciag.sta"), QString::fromUtf8(
        ":20:ST261204\n"
        ":25:/PL88345600070000000012345678\n"
        ":28C:00112/001\n"
        ":60F:C261203PLN0,00\n"
        ":61:2612041204C980,00NTRFNONREF//B1\n"
        ":86:020~00VE02~20Zapłata za FV/3/2026~27Najemca\n"
        ":62F:C261204PLN980,00\n"
        "-\n").toUtf8());
    PaymentImport import(db);
    import.load(file);
    QCOMPARE(import.book(true), 1);
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Dsymbol, Diden, Kwn, Kma, Dkwotama FROM ddkn WHERE Rodzaj = 'Z' AND Dtresc LIKE '%FV/3/2026%'"));
    q.open();
    QVERIFY(!q.isEmpty());
    QCOMPARE(q.text(QStringLiteral("Dsymbol")) + QLatin1Char('|') + q.text(QStringLiteral("Diden")) + QLatin1Char('|')
                 + q.text(QStringLiteral("Kwn")) + QLatin1Char('|') + q.text(QStringLiteral("Kma")) + QLatin1Char('|')
                 + q.money(QStringLiteral("Dkwotama")).toPlainString(2),
             QStringLiteral("WB|FV/3/2026|133|221|980.00"));
}

// The same lines under another statement number, in a file that holds that
// statement twice: nothing is booked again, the batch run says so, and the
// window lists them unticked with where they were booked. A "%2" in the
// number stays text.
void TestStatementImport::paymentArrivingAgainBooksNothing()
{
    StatementBook b;
    ScriptedPrompter first;
    first.expectInfo(QString::fromUtf8("Wyciąg nr 00045/001 z dnia 12.03.2026: wpłat 5, zaksięgowano 3 na kwotę 289,99, "
                                       "pozostawiono do przejrzenia w oknie \"Wyciąg bankowy\": 2."));
    // The first import books three lines, as in the unattended test.
    QCOMPARE(importStatementUnattended(*b.db, b.file(), first), 0);
    QVERIFY2(first.done(), qPrintable(first.report()));

    const QString renumbered = statements::mt940(QLatin1Char('~'), QStringLiteral("00046/%2"));
    // The statement appears twice in one file, so the second copy's lines sit 20 lines further on.
    const QString file =
        statements::write(b.files.path(), QStringLiteral("ponownie.sta"), (renumbered + renumbered).toUtf8());
    ScriptedPrompter again;
    again.expectInfo(QString::fromUtf8("Wyciąg nr 00046/%2 z dnia 12.03.2026, Wyciąg nr 00046/%2 z dnia 12.03.2026: "
                                       "wpłat 10, zaksięgowano 0 na kwotę 0,00, pozostawiono do przejrzenia w oknie "
                                       "\"Wyciąg bankowy\": 2. Pominięto wpłaty już zaksięgowane lub powtórzone w "
                                       "pliku: 8."));
    QCOMPARE(importStatementUnattended(*b.db, file, again), 0);
    QVERIFY2(again.done(), qPrintable(again.report()));
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 3);

    PaymentImport window(*b.db);
    window.load(file);
    QStringList shown;
    for (const PaymentLine &l : window.lines())
        shown << QStringLiteral("%1 %2 %3").arg(l.line.fileLine).arg(QChar(l.skip ? u'-' : u'+')).arg(l.blocked);
    QCOMPARE(shown, QStringList({QString::fromUtf8("5 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QString::fromUtf8("8 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QString::fromUtf8("11 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QStringLiteral("13 + "), QStringLiteral("15 + "),
                                 QString::fromUtf8("25 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QString::fromUtf8("28 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QString::fromUtf8("31 - już zaksięgowana z wyciągu nr 00045/001 z dnia 12.03.2026"),
                                 QString::fromUtf8("33 - powtórzona w pliku (wiersz 13)"),
                                 QString::fromUtf8("35 - powtórzona w pliku (wiersz 15)")}));
    // Ticking a listed line back is refused by the rules too: it is never written.
    window.lines()[0].skip = false;
    window.lines()[3].skip = window.lines()[4].skip = true;
    QCOMPARE(window.book(), 0);
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 3);
}

// Reversals and payments in another currency are listed and never booked;
// every line booked passes the document check, not only the first; a
// statement of an account that is not the office's is refused.
void TestStatementImport::linesThatCannotBeBookedAreListed()
{
    StatementBook b;
    QString text = statements::mt940();
    // Turns line B5 into a bank reversal, which is listed as blocked and skipped in advance.
    text.replace(QStringLiteral("C5,00NTRFNONREF//B5"), QStringLiteral("RD5,00NTRFNONREF//B5"));
    // Sets line B4 to 0,00, which fails the document check.
    text.replace(QStringLiteral("C10,00NTRFNONREF//B4"), QStringLiteral("C0,00NTRFNONREF//B4"));
    PaymentImport import(*b.db);
    import.load(statements::write(b.files.path(), QStringLiteral("storno.sta"), text.toUtf8()));
    QCOMPARE(import.lines()[4].blocked, QString::fromUtf8("storno banku: nie księguje się samo, do decyzji księgowego"));
    QVERIFY(import.lines()[4].skip);
    // The zero line comes after three good ones, yet the error is raised and no payment is
    // written.
    try {
        import.book();
        QFAIL("a payment of 0,00 was booked");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QString::fromUtf8("Dokument zapłaty z wyciągu (wiersz 13 wyciągu nr 00045/001): Brak "
                                                "wartość WN/MA"));
    }
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 0);
    import.lines()[3].skip = true;
    // With the zero line skipped, the other three are booked.
    QCOMPARE(import.book(), 3);

    QString euro = statements::mt940(QLatin1Char('~'), QStringLiteral("00047/001"));
    euro.replace(QStringLiteral("PLN"), QStringLiteral("EUR"));
    euro.replace(QStringLiteral("//B"), QStringLiteral("//E"));
    PaymentImport inEuro(*b.db);
    inEuro.load(statements::write(b.files.path(), QStringLiteral("euro.sta"), euro.toUtf8()));
    // All five lines are in EUR and blocked, so nothing is booked.
    QCOMPARE(inEuro.notBookable(), 5);
    QCOMPARE(inEuro.lines()[0].blocked, QString::fromUtf8("wpłata w walucie EUR: nie księguje się"));
    QCOMPARE(inEuro.book(), 0);
    QCOMPARE(b.value("SELECT count(*) FROM ddkn WHERE rodzaj = 'Z'").toInt(), 3);

    // The office account is set to another number, so a statement of the usual account is refused
    // as a whole.
    b.sql("UPDATE param SET f_konto = '27 1050 1445 1000 0000 1234 5678'");
    ScriptedPrompter refused;
    refused.expectError(QString::fromUtf8("Wyciąg nr 00048/001 jest wyciągiem rachunku 61 1090 1014 0000 0712 1981 "
                                          "2874, a nie rachunku urzędu (\"Opcje programu\": 27 1050 1445 1000 0000 1234 "
                                          "5678). Nic nie zapisano."));
    const QString foreign = statements::write(b.files.path(), QStringLiteral("obcy.sta"),
                                              statements::mt940(QLatin1Char('~'), QStringLiteral("00048/001")).toUtf8());
    QCOMPARE(importStatementUnattended(*b.db, foreign, refused), 1);
    QVERIFY2(refused.done(), qPrintable(refused.report()));
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statement_import.moc"
