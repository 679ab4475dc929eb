/*
 * Checks the printed pages of titles. Db upgrades a database in a temporary directory and inserts
 * two titles of typ '1' and '2', plus one section N row for title 1. values() reads a title's row
 * and any matching section N row into a key-to-text hash through titleFormValues, using a Polish
 * locale. Each test passes that hash to titleFormSheet(kind, page, values) and inspects the
 * report::Page it returns, through marks for ticked squares and at for a field's text. The corner
 * test gathers all twelve pages and writes them to a PDF when an environment variable names one.
 */
#include "dunning/titles/title_form_pages.h"
#include "platform/report/render.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;

// A TYT-1 and a TYT-2 title with section N records, on a small database.
struct Db {
    // Declared before db, so the members are destroyed in reverse order: the connection goes
    // first, and the temporary directory with its files is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    Db()
    {
        // Must run first, because the connection and the inserts below need the tables it leaves
        // in the directory.
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("titleprint"), dir.path());
        db->execute(QStringLiteral(
            "INSERT INTO tytn (id_tytn, typ, 05_numer, 05_numerS, 06_data, 09_rodzaj, 17_zobowiazany, 30_podstawa, "
            "35_odsetki, 10_nazwa, 23_ulica, 32_okres, 32_okresS, 33_kwota, 46_zabezpieczona, 51_przekazanie, "
            "R38_przerwa_do, 48_koszty) VALUES "
            "(1, '1', 10, 'TW/10', '2024-07-10', '3', '1', '2', '4', 'Spółka Źródło', 'Żółta', '2004-12-31', '2004', "
            "1234.5, '2', '3', NULL, 11.6),"
            "(2, '2', 11, 'TW/11', '2024-07-11', '5', '', '', '', 'Łucja Śliwińska', '', NULL, '', NULL, '', '', "
            "'2024-03-05', NULL)"));
        // Title 2 gets its position-32 date and amount in the R columns, which the insert above
        // leaves out; the TYT-2 page test reads R32_okres from here.
        db->execute(QStringLiteral("UPDATE tytn SET R32_okres = '2024-03-01', R33_kwota = 200 WHERE id_tytn = 2"));
        // The only section N row hangs on title 1, so values(2) finds none and passes no section N
        // table; numberedCaptionsOfEachForm moves the row to the title under test.
        db->execute(QStringLiteral("INSERT INTO tytn_n (id_tytn_n, id_tytn, S491_NIP, S492_nazwisko, S599_NIP) VALUES "
                                   "(1, 1, '111-11-11-111', 'Wspólnik Szósty', '999-99-99-999')"));
    }
    // Opens both tables on each call, so changes made through db since the last call are read
    // afresh. The outcome of locating the title is not checked, and a section N table is passed
    // only when its locate succeeds.
    QHash<QString, QString> values(qint64 id)
    {
        store::Table t(*db, QStringLiteral("tytn"));
        store::Table n(*db, QStringLiteral("tytn_n"));
        t.open();
        n.open();
        t.locate(QStringLiteral("Id_tytn"), id);
        const bool hasN = n.locate(QStringLiteral("Id_tytn"), id);
        return titleFormValues(t, hasN ? &n : nullptr, QLocale(QLocale::Polish, QLocale::Poland));
    }
};

// Names of the ticked squares: only text items that read exactly "X" and carry a field name count;
// an unnamed "X" does not.
static QStringList marks(const report::Page &p)
{
    QStringList out;
    for (const report::Item &i : p.items)
        if (i.kind == report::Item::Kind::Text && i.text == QLatin1String("X") && !i.name.isEmpty())
            out << i.name;
    return out;
}

// The text placed in the field of `key`.
static QString at(const report::Page &p, const QString &key)
{
    const report::Item *i = p.find(key);
    return i ? i->text : QStringLiteral("<none>");
}

class TestTitlePrintouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageOneMarksAndPeriod();
    void pageOneOfFourRowsAndSectionN();
    void numberedCaptionsOfEachForm_data();
    void numberedCaptionsOfEachForm();
    void everyPageCarriesItsCorner();
};

void TestTitlePrintouts::pageOneMarksAndPeriod()
{
    Db d;
    QHash<QString, QString> v = d.values(1);
    const report::Page p = titleFormSheet(1, 1, v);
    // The choice columns of title 1 tick four squares on page 1; page 2 gets the remaining two.
    QCOMPARE(marks(p).size(), 4);
    QVERIFY(p.findText(QStringLiteral("TYTUŁ WYKONAWCZY")));
    QVERIFY(p.findText(QStringLiteral("JEDNOPOZYCYJNY STOSOWANY W EGZEKUCJI NALEŻNOŚCI PIENIĘŻNYCH")));
    QVERIFY(p.findText(QStringLiteral("Kwoty podaje sie w złotych i groszach.")));
    // Because 32_okresS holds '2004', the period prints that text and not the date stored in
    // 32_okres.
    QCOMPARE(at(p, QStringLiteral("32_okres")), QStringLiteral("2004"));
    // The column's format; the locale groups with a no-break space.
    QCOMPARE(at(p, QStringLiteral("33_kwota")), QStringLiteral("1\u00A0234 zł ,50 gr"));
    // On the TYT-1 page the ISO date becomes dd.MM.yyyy with leading zeros, unlike the 5.03.2024
    // of TYT-2.
    QCOMPARE(at(p, QStringLiteral("06_data")), QStringLiteral("10.07.2024"));
    QCOMPARE(at(p, QStringLiteral("10_nazwa")), QStringLiteral("Spółka Źródło"));
    // Without the text the date itself.
    v.insert(QStringLiteral("32_okresS"), QString());
    // Reloaded from the row, which still holds '2004', so page 2 below is built from the stored
    // values.
    v = d.values(1);
    // The empty text has to be in the row itself; the fresh values then print the date 2004-12-31
    // as 31.12.2004.
    d.db->execute(QStringLiteral("UPDATE tytn SET 32_okresS = '' WHERE id_tytn = 1"));
    QCOMPARE(at(titleFormSheet(1, 1, d.values(1)), QStringLiteral("32_okres")), QStringLiteral("31.12.2004"));
    const report::Page p2 = titleFormSheet(1, 2, v);
    QCOMPARE(marks(p2).size(), 2);
    // 11.6 splits into 11 zł and 60 gr, and an amount below a thousand gets no grouping space.
    QCOMPARE(at(p2, QStringLiteral("48_koszty")), QStringLiteral("11 zł ,60 gr"));
    QVERIFY(p2.findText(QStringLiteral("Na podstawie art. 26 ustawy wnoszę o wszczęcie egzekucji należności wymienionej "
                                       "w niniejszym tytule wykonawczym.")));
}

void TestTitlePrintouts::pageOneOfFourRowsAndSectionN()
{
    Db d;
    // Title 2 has no section N row, its choice columns are empty, and its 09_rodzaj holds 5.
    const report::Page p = titleFormSheet(2, 1, d.values(2));
    // "09_rodzaj" 5 is none of the squares, and the empty columns mark none.
    QCOMPARE(marks(p), QStringList());
    // TYT-2 dates drop the leading zero of the day, so 2024-03-05 prints as 5.03.2024.
    QCOMPARE(at(p, QStringLiteral("R38_przerwa_do")), QStringLiteral("5.03.2024"));
    QCOMPARE(at(p, QStringLiteral("R32_okres")), QStringLiteral("1.03.2024"));
    QVERIFY(p.findText(QStringLiteral("CZTEROPOZYCYJNY STOSOWANY W EGZEKUCJI NALEŻNOŚCI PIENIĘŻNYCH")));
    QVERIFY(p.findText(QStringLiteral("71.Odsetki od wymienionych pod nr 1-4 należności")));
    // Pages 5 and 6 are filled from the tytn_n row of title 1.
    const report::Page five = titleFormSheet(1, 5, d.values(1));
    QCOMPARE(at(five, QStringLiteral("S491_NIP")), QStringLiteral("111-11-11-111"));
    QCOMPARE(at(five, QStringLiteral("S492_nazwisko")), QStringLiteral("Wspólnik Szósty"));
    QCOMPARE(at(titleFormSheet(1, 6, d.values(1)), QStringLiteral("S599_NIP")), QStringLiteral("999-99-99-999"));
}

// Section N of the four-row form is numbered thirty higher than the
// one-receivable form, over the same columns; page 2 heads the parts G, H and I.
void TestTitlePrintouts::numberedCaptionsOfEachForm_data()
{
    // Per form, the columns hold: captions page 5 must show, the other form's caption it must not
    // show, the last caption of page 6 and the last of page 2.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fivePresent");
    QTest::addColumn<QString>("fiveAbsent");
    QTest::addColumn<QString>("sixLast");
    QTest::addColumn<QString>("twoLast");
    // The TYT-2 captions run thirty above TYT-1: 431 against 461, 610 against 640, and 78 against
    // 108.
    QTest::newRow("TYT-1") << 1 << QStringList{"431.Numer Identyfikacji Podatkowej", "442.Poczta", "503.Numer Identyfikacji Podatkowej"}
                           << "461.Numer Identyfikacji Podatkowej" << "610.Poczta" << "78.Podpis komornika skarbowego";
    QTest::newRow("TYT-2") << 2 << QStringList{"461.Numer Identyfikacji Podatkowej", "472.Poczta", "533.Numer Identyfikacji Podatkowej"}
                           << "431.Numer Identyfikacji Podatkowej" << "640.Poczta" << "108.Podpis komornika skarbowego";
}

void TestTitlePrintouts::numberedCaptionsOfEachForm()
{
    QFETCH(int, kind);
    QFETCH(QStringList, fivePresent);
    QFETCH(QString, fiveAbsent);
    QFETCH(QString, sixLast);
    QFETCH(QString, twoLast);
    Db d;
    // The title ids equal the kinds here, so pointing the section N row at id kind gives the title
    // under test its row.
    d.db->execute(QStringLiteral("UPDATE tytn_n SET id_tytn = :id"), {{QStringLiteral("id"), kind}});
    const report::Page five = titleFormSheet(kind, 5, d.values(kind));
    for (const QString &caption : fivePresent)
        QVERIFY2(five.findText(caption), qPrintable(caption));
    QVERIFY(!five.findText(fiveAbsent));
    QCOMPARE(at(five, QStringLiteral("S491_NIP")), QStringLiteral("111-11-11-111"));
    const report::Page six = titleFormSheet(kind, 6, d.values(kind));
    QVERIFY(six.findText(sixLast));
    QCOMPARE(at(six, QStringLiteral("S599_NIP")), QStringLiteral("999-99-99-999"));
    const report::Page two = titleFormSheet(kind, 2, d.values(kind));
    for (const QString &heading : {QStringLiteral("G.KLAUZULA O SKIEROWANIU TYTUŁU"), QStringLiteral("WYKONAWCZEGO DO EGZEKUCJI"),
                                   QStringLiteral("H.POTWIERDZENIE ODBIORU"), QStringLiteral("I.ZAKOŃCZENIE EGZEKUCJI"), twoLast})
        QVERIFY2(two.findText(heading), qPrintable(heading));
}

void TestTitlePrintouts::everyPageCarriesItsCorner()
{
    Db d;
    report::Document doc;
    for (int kind : {1, 2})
        for (int page = 1; page <= 6; ++page) {
            const report::Page p = titleFormSheet(kind, page, d.values(kind));
            // The corner is the form code, three spaces, then page/6; for example "TYT-2(5)
            // 3/6".
            QVERIFY(p.findText(QStringLiteral("%1   %2/6").arg(kind == 1 ? QStringLiteral("TYT-1(2)")
                                                                       : QStringLiteral("TYT-2(5)"))
                                   .arg(page)));
            // Pages are kept in order, TYT-1 pages 1 to 6 and then TYT-2, for the optional PDF.
            doc.pages << p;
        }
    // For looking at the pages: ORDAX_TITLE_PDF=/path/pages.pdf
    if (const QByteArray out = qgetenv("ORDAX_TITLE_PDF"); !out.isEmpty())
        QVERIFY(report::writePdf(doc, QString::fromLocal8Bit(out)));
}

// Generates main(), which runs the private slots as QtTest test functions.
QTEST_MAIN(TestTitlePrintouts)
#include "tst_title_printouts.moc"
