/*
 * Tests Titles, which numbers, creates, stores, cancels and deletes dunning titles in tytn and its
 * section table tytn_n, together with the pure helpers around it. Each test builds a fresh
 * database through Db: counters 100, 200 and 41 in param, one template, contractor 7 and reminder
 * 3 with five positions. Titles come either from reminder positions through createFromReminder,
 * where one position gives a TYT-1 and several a TYT-2 with row columns R3x to R6x, or for the
 * contractor through drawNumbers, append and fillForContractor, followed by post or cancel. The
 * tests read fields back by name, along with the marks left on upp and the counters, and compare
 * interest with sums worked out by hand over the two rates.
 */
#include "dunning/titles/titles.h"
#include "platform/store/table.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace dunning;

// A database with the template (prefix "TW/", kind prefix "Faktura "), the
// title counter at 41, contractor 7 and reminder 3 of four positions; rates
// 10 % from 1.01.2024 and 20 % from 1.07.2024.
struct Db {
    // Holds the database; refusedPostStoresNeither opens a second connection on the same folder.
    QTemporaryDir dir;
    std::unique_ptr<store::Database> db;
    common::Rates rates{{{QDate(2024, 1, 1), 10.0}, {QDate(2024, 7, 1), 20.0}}};
    // As the tests below show, opcje1 "1" rounds amounts to ten grosze, opcje2 "0" leaves the
    // interest base and interest at 0, and rateOption "O" takes the template's 8.5 % and computes
    // no interest.
    explicit Db(const QString &opcje1 = QStringLiteral("0"), const QString &opcje2 = QStringLiteral("1"),
                const QString &rateOption = QStringLiteral("T"))
    {
        tools::upgradeDatabase(dir.path(), false);
        db = std::make_unique<store::Database>(QStringLiteral("titles"), dir.path());
        db->execute(QStringLiteral("UPDATE param SET id_tytn = 100, id_tytn_n = 200, tyt_numer = 41, "
                                   "opcje1 = :o1, opcje2 = :o2"),
                    {{QStringLiteral("o1"), opcje1}, {QStringLiteral("o2"), opcje2}});
        // The template gives the number prefix "TW/", the kind prefix "Faktura " put in front of
        // the invoice number, the organ and the 8.5 % rate used under option "O".
        db->execute(QStringLiteral(
                        "INSERT INTO tytw (id_tytw, 01_nip, 05_numerS, 07_organ, 30_podstawa, 30_zdnia, 31_rodzaj, "
                        "35_odsetki, 37_stopa, 37_stopa_op, 43_bank, 44_numer, 47_pierszenstwo, 51_przekazanie, "
                        "30_numer, 29_akt) VALUES (1, '775-000-12-34', 'TW/', 'Naczelnik US', '1', '2024-02-01', "
                        "'Faktura ', '2', 8.5, :op, 'Bank Gminy', '12 3456', 'art. 1', '1', 'D/1', 'Ustawa')"),
                    {{QStringLiteral("op"), rateOption}});
        // The name is 65 characters long, five more than the title's name columns keep; rodzaj "2"
        // becomes the title's "4".
        db->execute(QStringLiteral(
            "INSERT INTO ek (id_ek, numer, nazwa, nip, regon, rodzaj, adres, nr_domu, miasto, miasto_kod, "
            "miasto_poczta, kraj, wojewodztwo, bank, konto, telefon) VALUES (1, 7, :name, '111-222-33-44', '123', '2', "
            "'Długa', '5', 'Łódź', '90-001', 'Łódź', 'POLSKA', 'łódzkie', 'PKO', '99 1111', '600')"),
                    {{QStringLiteral("name"), QString(65, QLatin1Char('N'))}});
        // Reminder kind "4" maps to the title's "2", and its costs of 11.6 go into 48_koszty.
        db->execute(QStringLiteral(
            "INSERT INTO upn (id_upn, numer, data, koszty, k_numer, k_nazwa, k_nip, k_rodzaj, k_adres, k_miasto, "
            "k_bank, k_konto) VALUES (3, 12, '2024-05-01', 11.6, 7, 'Łucja Śliwińska', '725-000-00-01', '4', "
            "'Żytnia 7', 'Łódź', 'PKO', '11 2222')"));
        // Interest start dates lie around the issue date 10.07.2024: 31 before the rate change, 32
        // on it, 33 on the issue day and 34 the day after.
        db->execute(QStringLiteral(
            "INSERT INTO upp (id_upp, id_upn, lp, faktura, data_fakt, kwota, odsetki_od, tytul, tytul_s, tytul_num) VALUES "
            "(31, 3, 1, 'FV/1', '2024-03-01', 1000, '2024-06-22', 0, '', 0),"
            "(32, 3, 2, 'FV/2', '2024-03-02', 234.56, '2024-07-01', 0, '', 0),"
            "(33, 3, 3, 'FV/3', '2024-03-03', 100, '2024-07-10', 0, '', 0),"
            "(34, 3, 4, 'FV/4', '2024-03-04', 365, '2024-07-11', 0, '', 0),"
            "(35, 3, 5, 'FV/5', '2024-03-05', 50, '2024-07-01', 0, '', 0)"));
    }
    // A new Titles is made on each call; numbers drawn by one are seen by the next because the
    // counters sit in param.
    Titles titles() { return Titles(*db, rates); }
    QVariant value(const QString &sql)
    {
        QSqlQuery q = db->run(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    qint64 count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    // The single param row as [id_tytn, id_tytn_n, tyt_numer].
    QList<qint64> counters()
    {
        QSqlQuery q = db->run(QStringLiteral("SELECT id_tytn, id_tytn_n, tyt_numer FROM param"));
        q.next();
        return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    }
    // The first n positions by Lp; all of them belong to reminder 3.
    QList<PositionForTitle> positions(int n)
    {
        QList<PositionForTitle> out;
        store::Table upp(*db, QStringLiteral("upp"));
        upp.setOrderFields({QStringLiteral("Lp")});
        upp.open();
        for (upp.first(); !upp.eof() && out.size() < n; upp.next())
            out << PositionForTitle{upp.integer(QStringLiteral("Id_upp")), upp.text(QStringLiteral("Faktura")),
                                    upp.date(QStringLiteral("Data_fakt")), upp.number(QStringLiteral("Kwota")),
                                    upp.date(QStringLiteral("Odsetki_od"))};
        return out;
    }
    // upn is opened without locate; it holds reminder 3 only.
    CreatedTitle fromReminder(int n, const QDate &today = QDate(2024, 7, 10))
    {
        store::Table upn(*db, QStringLiteral("upn"));
        upn.open();
        return titles().createFromReminder(upn, positions(n), today);
    }
    // A title for contractor 7 as AddTitle fills it, still in insert state.
    void addForContractor(store::Table &t, store::Table &tn, TitleKind kind, const TitleData &data,
                          const QDate &today = QDate(2024, 7, 10))
    {
        store::Table ek(*db, QStringLiteral("ek"));
        ek.open();
        // Numbers are drawn before the rows are appended, so they are spent even if the title is
        // cancelled.
        const TitleNumbers n = titles().drawNumbers();
        t.append();
        tn.append();
        titles().fillForContractor(t, tn, n, ek, kind, data, today);
    }
    // One "id:tytul tytul_s tytul_num tytul_num_s" entry per position by Lp: "31:1T 41 TW/41" when
    // taken into title 41, "32:0 0 " when free.
    QStringList marks()
    {
        QStringList out;
        QSqlQuery q = db->run(QStringLiteral("SELECT id_upp, tytul, tytul_s, tytul_num, tytul_num_s FROM upp ORDER BY lp"));
        while (q.next())
            out << QStringLiteral("%1:%2%3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        return out;
    }
};

// Interest of 1000 zł from 22.06 to 10.07.2024, both counted: 9 days at 10 %
// and 10 days at 20 %.
using RateRows = QList<QPair<QDate, double>>;

// Worked out on a 365-day year: 1000 × 0.10 / 365 × 9 ≈ 2.4658 plus 1000 × 0.20 / 365 × 10 ≈
// 5.4795, about 7.9452 zł.
static const double kInterest1000 = 1000 * 0.10 / 365 * 9 + 1000 * 0.20 / 365 * 10;

class TestTitles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rateOnDate_data();
    void rateOnDate();
    void roundToTenGrosze_data();
    void roundToTenGrosze();
    void numbersAlternateBetweenBothWays();
    void positionGoesIntoOneTitleOnly();
    void contractorTitleOptions_data();
    void contractorTitleOptions();
    void contractorTitleTyt2HasNoReceivable();
    void onePositionMakesTyt1CopiedIntoRowOne();
    void fourOfFivePositionsMakeTyt2();
    void givenRateComputesNoInterest();
    void cancelledNewTitleLeavesOnlyTheNumbersUsed();
    void titleAndSectionNStoredTogether();
    void refusedPostStoresNeither();
    void deleteFreesPositions_data();
    void deleteFreesPositions();
    void cancelThenRestore();
    void computeInterestOfReceivable_data();
    void computeInterestOfReceivable();
    void editorAndSectionCopies();
    void officeAppendedToOrgan();
    void taxNumbers_data();
    void taxNumbers();
};

// The rate of a day is that of the latest row starting on or before it; a day before every row
// takes the first row's rate, and no rows at all give 0.
void TestTitles::rateOnDate_data()
{
    QTest::addColumn<RateRows>("rows");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<double>("rate");
    const RateRows two = {{QDate(2001, 1, 1), 30.0}, {QDate(2002, 1, 1), 20.0}};
    QTest::newRow("inside the first") << two << QDate(2001, 6, 30) << 30.0;
    QTest::newRow("first day of the second") << two << QDate(2002, 1, 1) << 20.0;
    QTest::newRow("long after") << two << QDate(2026, 3, 1) << 20.0;
    QTest::newRow("day before the second") << two << QDate(2001, 12, 31) << 30.0;
    QTest::newRow("before every rate: the first") << two << QDate(1999, 1, 1) << 30.0;
    QTest::newRow("only a future rate") << RateRows{{QDate(2030, 1, 1), 7.0}} << QDate(2024, 1, 1) << 7.0;
    QTest::newRow("no rates") << RateRows{} << QDate(2024, 1, 1) << 0.0;
}

void TestTitles::rateOnDate()
{
    QFETCH(RateRows, rows);
    QFETCH(QDate, day);
    QFETCH(double, rate);
    // Rates is built from Row values, so the pairs of the data table are converted one by one.
    std::vector<common::Rates::Row> r;
    for (const auto &[from, value] : rows)
        r.push_back(common::Rates::Row{from, value});
    QCOMPARE(RateOnDate(common::Rates(r), day), rate);
}

// Positive halves go up, 1.15 included even though its binary value lies just below 1.15; the
// negative rows expect halves to go to the even tenth, -12.25 to -12.2 and -12.35 to -12.4.
void TestTitles::roundToTenGrosze_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rounded");
    QTest::newRow("12.34 down") << 12.34 << 12.3;
    QTest::newRow("12.75 up") << 12.75 << 12.8;
    QTest::newRow("12.25 half up from even") << 12.25 << 12.3;
    QTest::newRow("12.35 half up from odd") << 12.35 << 12.4;
    QTest::newRow("12.96 into the next zloty") << 12.96 << 13.0;
    QTest::newRow("234.56") << 234.56 << 234.6;
    QTest::newRow("1.15 not exact in binary") << 1.15 << 1.2;
    QTest::newRow("0.05") << 0.05 << 0.1;
    QTest::newRow("0.04") << 0.04 << 0.0;
    QTest::newRow("whole") << 100.0 << 100.0;
    QTest::newRow("12.349 below the half") << 12.349 << 12.3;
    QTest::newRow("negative half to even") << -12.25 << -12.2;
    QTest::newRow("negative half to even, odd") << -12.35 << -12.4;
}

void TestTitles::roundToTenGrosze()
{
    QFETCH(double, amount);
    QFETCH(double, rounded);
    QCOMPARE(RoundToTenGrosze(amount), rounded);
}

void TestTitles::numbersAlternateBetweenBothWays()
{
    // Both ways of making a title draw from the same counters: the contractor title takes 41 with
    // ids 100 and 200, and the reminder title after it takes 42 with 101 and 201.
    Db d;
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    tn.open();
    d.addForContractor(t, tn, TitleKind::Tyt1, {QStringLiteral("FV/9"), QDate(2024, 6, 1), 10, 0});
    // The number goes into 05_numer and, with the template's prefix, into 05_numerS; it is copied
    // into A05_numerS and Num_up.
    QCOMPARE(t.integer(QStringLiteral("05_numer")), 41);
    QCOMPARE(t.text(QStringLiteral("05_numerS")), QStringLiteral("TW/41"));
    QCOMPARE(t.text(QStringLiteral("A05_numerS")), QStringLiteral("TW/41"));
    QCOMPARE(t.integer(QStringLiteral("Num_up")), 41);
    QCOMPARE(t.integer(QStringLiteral("Id_tytn")), 100);
    QCOMPARE(tn.integer(QStringLiteral("Id_tytn_n")), 200);
    QCOMPARE(tn.integer(QStringLiteral("Id_tytn")), 100);
    // Only posting stores the title; drawNumbers has already advanced the counters.
    d.titles().post(t, tn);
    QCOMPARE(d.counters(), (QList<qint64>{101, 201, 42}));

    const CreatedTitle second = d.fromReminder(1);
    QCOMPARE(second.number, 42);
    QCOMPARE(second.numberText, QStringLiteral("TW/42"));
    QCOMPARE(second.idTytn, 101);
    QCOMPARE(d.counters(), (QList<qint64>{102, 202, 43}));
    // Section N row 201 points back at its title 101.
    QCOMPARE(d.value(QStringLiteral("SELECT id_tytn FROM tytn_n WHERE id_tytn_n = 201")).toLongLong(), 101);
    // The two titles do not share a number.
    QCOMPARE(d.value(QStringLiteral("SELECT COUNT(DISTINCT \"05_numer\") FROM tytn")).toInt(), 2);
}

void TestTitles::contractorTitleOptions_data()
{
    QTest::addColumn<QString>("opcje1");
    QTest::addColumn<QString>("opcje2");
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("interest");
    // Issued 10.07.2024 for a receivable from 22.06.2024.
    QTest::newRow("rounded, base copied") << "1" << "1" << 234.6 << 234.6 << kInterest1000 * 0.2346;
    QTest::newRow("not rounded, base copied") << "0" << "1" << 234.56 << 234.56 << kInterest1000 * 0.23456;
    // With opcje2 "0" the base is 0 and so is the interest, whatever the principal.
    QTest::newRow("base 0: no interest") << "0" << "0" << 234.56 << 0.0 << 0.0;
}

void TestTitles::contractorTitleOptions()
{
    QFETCH(QString, opcje1);
    QFETCH(QString, opcje2);
    QFETCH(double, principal);
    QFETCH(double, base);
    QFETCH(double, interest);
    Db d(opcje1, opcje2);
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    tn.open();
    // TitleData here holds invoice FV/9 of 22.06.2024, 234.56 zł and costs of 12.5.
    d.addForContractor(t, tn, TitleKind::Tyt1, {QStringLiteral("FV/9"), QDate(2024, 6, 22), 234.56, 12.5});
    QCOMPARE(t.text(QStringLiteral("Typ")), QStringLiteral("1"));
    // The template's kind prefix in front of the invoice number; the A copy holds the number
    // alone.
    QCOMPARE(t.text(QStringLiteral("31_rodzaj")), QStringLiteral("Faktura FV/9"));
    QCOMPARE(t.text(QStringLiteral("A31_rodzaj")), QStringLiteral("FV/9"));
    QCOMPARE(t.date(QStringLiteral("32_okres")), QDate(2024, 6, 22));
    QCOMPARE(t.date(QStringLiteral("A32_okres")), QDate(2024, 6, 22));
    QCOMPARE(t.date(QStringLiteral("36_odsetki_od")), QDate(2024, 6, 22));
    QCOMPARE(t.number(QStringLiteral("33_kwota")), principal);
    QCOMPARE(t.number(QStringLiteral("A33_kwota")), principal);
    QCOMPARE(t.number(QStringLiteral("34_kwota_od")), base);
    // The rate in force on the issue date 10.07.2024, the 20 % from 1.07.
    QCOMPARE(t.number(QStringLiteral("37_stopa")), 20.0);
    QVERIFY(qAbs(t.number(QStringLiteral("38_kwota_odsetek")) - interest) < 1e-9);
    QCOMPARE(t.number(QStringLiteral("48_koszty")), 12.5);
    // The contractor, cut to the columns' widths.
    QCOMPARE(t.text(QStringLiteral("10_nazwa")), QString(60, QLatin1Char('N')));
    QCOMPARE(t.text(QStringLiteral("A10_nazwa")), QString(60, QLatin1Char('N')));
    QCOMPARE(t.text(QStringLiteral("13_nip")), QStringLiteral("111-222-33-44"));
    // The contractor's "2" (inny podmiot) is the title's "4".
    QCOMPARE(t.text(QStringLiteral("09_rodzaj")), QStringLiteral("4"));
    QCOMPARE(t.text(QStringLiteral("23_ulica")), QStringLiteral("Długa"));
    QCOMPARE(t.text(QStringLiteral("20_wojewodztwo")), QStringLiteral("łódzkie"));
    QCOMPARE(t.text(QStringLiteral("54_bank_zob")), QStringLiteral("PKO"));
    QCOMPARE(t.text(QStringLiteral("55_numer_zob")), QStringLiteral("99 1111"));
    // The template and the fixed values.
    QCOMPARE(t.text(QStringLiteral("07_organ")), QStringLiteral("Naczelnik US"));
    QCOMPARE(t.text(QStringLiteral("47_pierwszenstwo")), QStringLiteral("art. 1"));
    QCOMPARE(t.date(QStringLiteral("30_zdnia")), QDate(2024, 2, 1));
    QCOMPARE(t.date(QStringLiteral("06_data")), QDate(2024, 7, 10));
    QCOMPARE(t.date(QStringLiteral("53_data")), QDate(2024, 7, 10));
    QCOMPARE(t.text(QStringLiteral("17_zobowiazany")), QStringLiteral("1"));
    QCOMPARE(t.text(QStringLiteral("Rozliczone_S")), QStringLiteral("N"));
    // No reminder stands behind a contractor title.
    QCOMPARE(t.integer(QStringLiteral("Id_upn")), 0);
    QCOMPARE(t.logical(QStringLiteral("Anulowane")), false);
    // AddTitle leaves row 1 to the editor's "OK".
    QVERIFY(t.isEmpty(QStringLiteral("R31_rodzaj")));
}

void TestTitles::contractorTitleTyt2HasNoReceivable()
{
    Db d;
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    tn.open();
    // The data are the same as for TYT-1, yet a contractor's TYT-2 takes no receivable and no
    // costs.
    d.addForContractor(t, tn, TitleKind::Tyt2, {QStringLiteral("FV/9"), QDate(2024, 6, 22), 234.56, 12.5});
    QCOMPARE(t.text(QStringLiteral("Typ")), QStringLiteral("2"));
    QCOMPARE(t.number(QStringLiteral("48_koszty")), 0.0);
    for (const char *f : {"31_rodzaj", "33_kwota", "37_stopa", "R31_rodzaj", "R33_kwota", "A31_rodzaj"})
        QVERIFY2(t.isEmpty(QString::fromLatin1(f)), f);
}

// Two desks showed the same positions: the title made second is refused and
// draws no number.
void TestTitles::positionGoesIntoOneTitleOnly()
{
    Db d;
    // Both calls get the same two positions, like two desks that read them before either made a
    // title.
    const QList<PositionForTitle> shown = d.positions(2);
    store::Table upn(*d.db, QStringLiteral("upn"));
    upn.open();
    const CreatedTitle first = d.titles().createFromReminder(upn, shown, QDate(2024, 7, 10));
    // Saved after the first title so the test can show that the refused second one drew nothing.
    const auto counters = d.counters();
    try {
        d.titles().createFromReminder(upn, shown, QDate(2024, 7, 10));
        QFAIL("a second title of the same positions");
    } catch (const store::Error &e) {
        // The message names the first position found taken and the title that holds it.
        QCOMPARE(e.message(), QStringLiteral("Pozycja FV/1 jest już w tytule %1.").arg(first.numberText));
    }
    QCOMPARE(d.counters(), counters);
    QSqlQuery q = d.db->run(QStringLiteral("SELECT COUNT(*) FROM tytn"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestTitles::onePositionMakesTyt1CopiedIntoRowOne()
{
    Db d;
    // One position makes a TYT-1 whose receivable also fills row 1 (R3x); the other positions stay
    // free.
    const CreatedTitle c = d.fromReminder(1);
    QCOMPARE(c.kind, TitleKind::Tyt1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    QVERIFY(t.locate(QStringLiteral("Id_tytn"), c.idTytn));
    QCOMPARE(t.text(QStringLiteral("Typ")), QStringLiteral("1"));
    // Linked to the reminder and its single position.
    QCOMPARE(t.integer(QStringLiteral("Id_upn")), 3);
    QCOMPARE(t.integer(QStringLiteral("Id_upp")), 31);
    QCOMPARE(t.text(QStringLiteral("10_nazwa")), QStringLiteral("Łucja Śliwińska"));
    // The reminder's "4" (inna osoba fizyczna) is the title's "2".
    QCOMPARE(t.text(QStringLiteral("09_rodzaj")), QStringLiteral("2"));
    QCOMPARE(t.number(QStringLiteral("48_koszty")), 11.6);
    QCOMPARE(t.text(QStringLiteral("55_numer_zob")), QStringLiteral("11 2222"));
    QCOMPARE(t.text(QStringLiteral("31_rodzaj")), QStringLiteral("Faktura FV/1"));
    QCOMPARE(t.text(QStringLiteral("A31_rodzaj")), QStringLiteral("FV/1"));
    QCOMPARE(t.number(QStringLiteral("33_kwota")), 1000.0);
    QCOMPARE(t.number(QStringLiteral("37_stopa")), 20.0);
    QVERIFY(qAbs(t.number(QStringLiteral("38_kwota_odsetek")) - kInterest1000) < 1e-9);
    // Row 1 repeats the receivable and takes the invoice date 1.03.2024 as R32_okres.
    QCOMPARE(t.text(QStringLiteral("R31_rodzaj")), QStringLiteral("Faktura FV/1"));
    QCOMPARE(t.date(QStringLiteral("R32_okres")), QDate(2024, 3, 1));
    QCOMPARE(t.number(QStringLiteral("R33_kwota")), 1000.0);
    QCOMPARE(t.number(QStringLiteral("R34_stopa")), 20.0);
    QCOMPARE(t.number(QStringLiteral("R35_kwota_od")), 1000.0);
    QCOMPARE(t.date(QStringLiteral("R36_odsetki_od")), QDate(2024, 6, 22));
    QVERIFY(qAbs(t.number(QStringLiteral("R37_kwota_odsetek")) - kInterest1000) < 1e-9);
    // Left empty here, where a contractor title gets "N".
    QVERIFY(t.isEmpty(QStringLiteral("Rozliczone_S")));
    QCOMPARE(d.marks().first(), QStringLiteral("31:1T 41 TW/41"));
    QCOMPARE(d.marks().at(1), QStringLiteral("32:0 0 "));
    QCOMPARE(d.count(QStringLiteral("tytn_n")), 1);
}

void TestTitles::fourOfFivePositionsMakeTyt2()
{
    // opcje1 "1": row amounts are rounded to ten grosze.
    Db d(QStringLiteral("1"), QStringLiteral("1"));
    // Five positions are given and four are taken: the fifth stays free, as its mark shows.
    const CreatedTitle c = d.fromReminder(5);
    QCOMPARE(c.kind, TitleKind::Tyt2);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    QVERIFY(t.locate(QStringLiteral("Id_tytn"), c.idTytn));
    QCOMPARE(t.text(QStringLiteral("Typ")), QStringLiteral("2"));
    // Position k goes into Id_uppk and into the columns R(k+2)x: row 1 into R3x, row 2 into R4x,
    // row 3 into R5x and row 4 into R6x.
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(t.integer(QStringLiteral("Id_upp%1").arg(k)), 30 + k);
    QCOMPARE(t.text(QStringLiteral("R41_rodzaj")), QStringLiteral("Faktura FV/2"));
    QCOMPARE(t.date(QStringLiteral("R42_okres")), QDate(2024, 3, 2));
    // 234.56 rounded to 234.6, which is also used as the base.
    QCOMPARE(t.number(QStringLiteral("R43_kwota")), 234.6); // rounded
    QCOMPARE(t.number(QStringLiteral("R45_kwota_od")), 234.6);
    QCOMPARE(t.date(QStringLiteral("R66_odsetki_od")), QDate(2024, 7, 11));
    for (const char *rate : {"R34_stopa", "R44_stopa", "R54_stopa", "R64_stopa"})
        QCOMPARE(t.number(QString::fromLatin1(rate)), 20.0);
    // Row 1 runs over the rate change; row 3 counts its first day only; row 4
    // starts after the date of issue.
    QVERIFY(qAbs(t.number(QStringLiteral("R37_kwota_odsetek")) - kInterest1000) < 1e-9);
    // Row 2 runs from 1.07: ten days at 20 % on 234.6, about 1.2855 zł.
    QVERIFY(qAbs(t.number(QStringLiteral("R47_kwota_odsetek")) - 234.6 * 0.2 / 365 * 10) < 1e-9);
    // Row 3 starts on the issue day itself: one day, 100 × 0.2 / 365 ≈ 0.0548 zł.
    QVERIFY(qAbs(t.number(QStringLiteral("R57_kwota_odsetek")) - 100 * 0.2 / 365) < 1e-9);
    QCOMPARE(t.number(QStringLiteral("R67_kwota_odsetek")), 0.0);
    // A TYT-2 leaves the single-receivable columns of sections B and A empty.
    for (const char *f : {"31_rodzaj", "33_kwota", "37_stopa", "38_kwota_odsetek", "A31_rodzaj", "A33_kwota"})
        QVERIFY2(t.isEmpty(QString::fromLatin1(f)), f);
    QCOMPARE(d.marks(), (QStringList{QStringLiteral("31:1T 41 TW/41"), QStringLiteral("32:1T 41 TW/41"),
                                     QStringLiteral("33:1T 41 TW/41"), QStringLiteral("34:1T 41 TW/41"),
                                     QStringLiteral("35:0 0 ")}));
}

void TestTitles::givenRateComputesNoInterest()
{
    Db d(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("O"));
    const CreatedTitle c = d.fromReminder(2);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    QVERIFY(t.locate(QStringLiteral("Id_tytn"), c.idTytn));
    // Under option "O" every row takes the template's 8.5 %.
    QCOMPARE(t.number(QStringLiteral("R34_stopa")), 8.5);
    QCOMPARE(t.number(QStringLiteral("R44_stopa")), 8.5);
    QVERIFY(t.isEmpty(QStringLiteral("R37_kwota_odsetek"))); // row 1 left empty
    // Row 2 gets an explicit 0, while row 1 stays empty.
    QCOMPARE(t.number(QStringLiteral("R47_kwota_odsetek")), 0.0);
}

void TestTitles::cancelledNewTitleLeavesOnlyTheNumbersUsed()
{
    Db d;
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    tn.open();
    // An empty TitleData is enough for a TYT-2.
    d.addForContractor(t, tn, TitleKind::Tyt2, {});
    // cancel drops both appended rows; the numbers 41, 100 and 200 stay spent.
    Titles::cancel(t, tn);
    QCOMPARE(d.count(QStringLiteral("tytn")), 0);
    QCOMPARE(d.count(QStringLiteral("tytn_n")), 0);
    QCOMPARE(d.counters(), (QList<qint64>{101, 201, 42}));
}

void TestTitles::titleAndSectionNStoredTogether()
{
    Db d;
    const CreatedTitle c = d.fromReminder(1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    // tn follows t through Id_tytn on index Id_tytn01, so it stands on the title's section N row.
    tn.setIndexName(QStringLiteral("Id_tytn01"));
    tn.setMaster(&t, QStringLiteral("Id_tytn"), QStringLiteral("Id_tytn"));
    tn.open();
    QVERIFY(t.locate(QStringLiteral("Id_tytn"), c.idTytn));
    t.edit();
    tn.edit();
    t.setText(QStringLiteral("15_telefon"), QStringLiteral("42 000"));
    tn.setText(QStringLiteral("S432_nazwisko"), QStringLiteral("Śliwiński Jan"));
    // One post writes both rows.
    d.titles().post(t, tn);
    QCOMPARE(d.value(QStringLiteral("SELECT \"15_telefon\" FROM tytn")).toString(), QStringLiteral("42 000"));
    QCOMPARE(d.value(QStringLiteral("SELECT s432_nazwisko FROM tytn_n")).toString(), QStringLiteral("Śliwiński Jan"));
}

void TestTitles::refusedPostStoresNeither()
{
    Db d;
    const CreatedTitle c = d.fromReminder(1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    store::Table tn(*d.db, QStringLiteral("tytn_n"));
    t.open();
    tn.setIndexName(QStringLiteral("Id_tytn01"));
    tn.setMaster(&t, QStringLiteral("Id_tytn"), QStringLiteral("Id_tytn"));
    tn.open();
    QVERIFY(t.locate(QStringLiteral("Id_tytn"), c.idTytn));
    t.edit();
    tn.edit();
    t.setText(QStringLiteral("15_telefon"), QStringLiteral("42 000"));
    tn.setText(QStringLiteral("S432_nazwisko"), QStringLiteral("Śliwiński Jan"));
    // Another program changes the same field of the title meanwhile.
    store::Database other(QStringLiteral("other"), d.dir.path());
    other.execute(QStringLiteral("UPDATE tytn SET \"15_telefon\" = '11 111', _ver = _ver + 1"));
    try {
        d.titles().post(t, tn);
        QFAIL("the post went through");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Rekord został w międzyczasie zmieniony przez inny program. "
                                             "Zmiany nie zostały zapisane: anuluj edycję i wprowadź je ponownie."));
    }
    // Both tables end in browse state with their edits dropped.
    QCOMPARE(t.state(), store::State::Browse);
    QCOMPARE(tn.state(), store::State::Browse);
    // The section N change, though it does not clash, is not stored either: both rows are stored
    // or neither is.
    QCOMPARE(d.value(QStringLiteral("SELECT s432_nazwisko FROM tytn_n")).toString(), QString());
    // The other program's value stays.
    QCOMPARE(d.value(QStringLiteral("SELECT \"15_telefon\" FROM tytn")).toString(), QStringLiteral("11 111"));
}

void TestTitles::deleteFreesPositions_data()
{
    // decrease tells remove whether to lower the title counter.
    QTest::addColumn<int>("positions");
    QTest::addColumn<bool>("decrease");
    QTest::newRow("TYT-2 of three, number kept") << 3 << false;
    QTest::newRow("TYT-1, number lowered") << 1 << true;
}

void TestTitles::deleteFreesPositions()
{
    QFETCH(int, positions);
    QFETCH(bool, decrease);
    Db d;
    // Title 41 takes positions 31 to 34; the update below frees 31 to 33 again and leaves 34 with
    // title 41.
    d.fromReminder(4); // another title keeps its fourth position
    QCOMPARE(d.marks().at(3), QStringLiteral("34:1T 41 TW/41"));
    d.db->execute(QStringLiteral("UPDATE upp SET tytul = 0, tytul_s = '', tytul_num = 0, tytul_num_s = '' WHERE id_upp < 34"));
    // The second title, number 42, is made from the freed positions; the counter then stands at
    // 43.
    const CreatedTitle c = d.fromReminder(positions);
    // remove deletes the title and its section N row and frees its positions; with decrease the
    // counter goes back from 43 to 42.
    d.titles().remove(c.idTytn, decrease);
    QCOMPARE(d.count(QStringLiteral("tytn")), 1);
    QCOMPARE(d.count(QStringLiteral("tytn_n")), 1);
    QCOMPARE(d.marks(), (QStringList{QStringLiteral("31:0 0 "), QStringLiteral("32:0 0 "), QStringLiteral("33:0 0 "),
                                     QStringLiteral("34:1T 41 TW/41"), QStringLiteral("35:0 0 ")}));
    QCOMPARE(d.counters().at(2), decrease ? 42 : 43);
}

void TestTitles::cancelThenRestore()
{
    Db d;
    d.fromReminder(1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    // The only title is the current row.
    Titles::setCancelled(t, true);
    // With || a NULL would make the whole result NULL, so "0" means anulowane_s is put back as an
    // empty string.
    QCOMPARE(d.value(QStringLiteral("SELECT anulowane || anulowane_s FROM tytn")).toString(), QStringLiteral("1X"));
    Titles::setCancelled(t, false);
    QCOMPARE(d.value(QStringLiteral("SELECT anulowane || anulowane_s FROM tytn")).toString(), QStringLiteral("0"));
}

void TestTitles::computeInterestOfReceivable_data()
{
    QTest::addColumn<int>("row"); // 0: the TYT-1 receivable
    QTest::addColumn<QVariant>("base");
    // One break period whose days are left out of the count, both ends included.
    QTest::addColumn<QDate>("breakFrom");
    QTest::addColumn<QDate>("breakTo");
    QTest::addColumn<double>("interest");
    QTest::newRow("TYT-1 over the rate change") << 0 << QVariant(1000.0) << QDate() << QDate() << kInterest1000;
    // The break 20.06–29.06 covers 22.06 to 29.06, leaving 30.06 at 10 % and 1.07–10.07 at 20 %:
    // 0.2740 + 5.4795 ≈ 5.7534 zł.
    QTest::newRow("TYT-1 ten days of June left out")
        << 0 << QVariant(1000.0) << QDate(2024, 6, 20) << QDate(2024, 6, 29) << 1000 * 0.10 / 365 + 1000 * 0.20 / 365 * 10;
    QTest::newRow("TYT-1 empty base") << 0 << QVariant() << QDate() << QDate() << 0.0;
    QTest::newRow("row 3 over the rate change") << 3 << QVariant(1000.0) << QDate() << QDate() << kInterest1000;
    // The break 1.07–10.07 takes every day at 20 %, leaving 22.06–30.06: 9 days at 10 %, about
    // 2.4658 zł.
    QTest::newRow("row 4, ten days of July left out")
        << 4 << QVariant(1000.0) << QDate(2024, 7, 1) << QDate(2024, 7, 10) << 1000 * 0.10 / 365 * 9;
}

void TestTitles::computeInterestOfReceivable()
{
    QFETCH(int, row);
    QFETCH(QVariant, base);
    QFETCH(QDate, breakFrom);
    QFETCH(QDate, breakTo);
    QFETCH(double, interest);
    Db d;
    // A title must exist to be edited; the fields used are overwritten below.
    d.fromReminder(1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    t.edit();
    // Row 0 picks the single receivable's columns, any other value the columns of that receivable
    // row.
    const ReceivableColumns c = row == 0 ? ReceivableColumns::single() : ReceivableColumns::row(row);
    t.setValue(c.base, base);
    t.setDate(c.from, QDate(2024, 6, 22));
    // Only the first break pair is set.
    t.setDate(c.breakFrom[0], breakFrom);
    t.setDate(c.breakTo[0], breakTo);
    // Set to 1.0 so the check below shows that computeInterest rewrote the rate from the rates, 20
    // %.
    t.setNumber(c.rate, 1.0);
    d.titles().computeInterest(t, c);
    QCOMPARE(t.number(c.rate), 20.0);
    // On failure the computed interest is printed to ten places.
    QVERIFY2(qAbs(t.number(c.interest) - interest) < 1e-9, qPrintable(QString::number(t.number(c.interest), 'f', 10)));
}

void TestTitles::editorAndSectionCopies()
{
    Db d;
    d.fromReminder(1);
    store::Table t(*d.db, QStringLiteral("tytn"));
    t.open();
    t.edit();
    t.setText(QStringLiteral("31_rodzaj"), QStringLiteral("Opłata"));
    t.setText(QStringLiteral("32_okresS"), QStringLiteral("2024"));
    t.setNumber(QStringLiteral("33_kwota"), 234.56);
    t.setNumber(QStringLiteral("37_stopa"), 5);
    t.setInteger(QStringLiteral("05_numer"), 77);
    t.setText(QStringLiteral("10_nazwa"), QStringLiteral("Nowak"));
    // With true, 33_kwota is rounded in place before the amount and the kind are copied into the A
    // columns.
    Titles::copyOnSectionB1(t, true);
    QCOMPARE(t.number(QStringLiteral("33_kwota")), 234.6);
    QCOMPARE(t.number(QStringLiteral("A33_kwota")), 234.6);
    QCOMPARE(t.text(QStringLiteral("A31_rodzaj")), QStringLiteral("Opłata"));
    // Copies the contractor name into section A.
    Titles::copyOnSectionA(t);
    QCOMPARE(t.text(QStringLiteral("A10_nazwa")), QStringLiteral("Nowak"));
    // On OK the number goes into A05_numer and the receivable into row 1.
    Titles::copyOnEditorOk(t);
    QCOMPARE(t.integer(QStringLiteral("A05_numer")), 77);
    QCOMPARE(t.text(QStringLiteral("R31_rodzaj")), QStringLiteral("Opłata"));
    QCOMPARE(t.text(QStringLiteral("R32_okresS")), QStringLiteral("2024"));
    QCOMPARE(t.number(QStringLiteral("R33_kwota")), 234.6);
    QCOMPARE(t.number(QStringLiteral("R34_stopa")), 20.0); // left as the creation set it
    // Not rounded without the option.
    t.setNumber(QStringLiteral("33_kwota"), 234.56);
    // Without rounding, the amount passes through as typed.
    Titles::copyOnSectionB1(t, false);
    QCOMPARE(t.number(QStringLiteral("A33_kwota")), 234.56);
}

void TestTitles::officeAppendedToOrgan()
{
    // With true the office is appended after a space.
    const QString once = organWithOffice(QStringLiteral("Naczelnik"), QStringLiteral("US Łask"),
                                         QStringLiteral("ul. Polna 1"), true);
    QCOMPARE(once, QStringLiteral("Naczelnik US Łask"));
    // No check is made for an office already present, so a second call appends it again.
    QCOMPARE(organWithOffice(once, QStringLiteral("US Łask"), QStringLiteral("ul. Polna 1"), true),
             QStringLiteral("Naczelnik US Łask US Łask"));
    // With false the address follows after a comma, and an empty organ leaves a leading space.
    QCOMPARE(organWithOffice(QString(), QStringLiteral("US Łask"), QStringLiteral("ul. Polna 1"), false),
             QStringLiteral(" US Łask, ul. Polna 1"));
}

void TestTitles::taxNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Empty passes. A Polish number needs ten digits, with or without dashes or a "PL" prefix. DE
    // wants nine digits, AT a "U" and eight, and CZ accepts eight; letter case and spaces are
    // ignored. An unknown country prefix followed by digits passes, while letters alone or a
    // letter among Polish digits fail.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("Polish with dashes") << "725-000-00-01" << true;
    QTest::newRow("Polish after PL") << "PL 7250000001" << true;
    QTest::newRow("Polish a digit short") << "725-000-00-0" << false;
    QTest::newRow("PL with nine digits") << "PL725000000" << false;
    QTest::newRow("German") << "DE123456789" << true;
    QTest::newRow("German, small letters") << "de 123 456 789" << true;
    QTest::newRow("German with ten digits") << "DE1234567890" << false;
    QTest::newRow("Austrian") << "ATU12345678" << true;
    QTest::newRow("Austrian without U") << "AT12345678" << false;
    QTest::newRow("Dutch") << "NL123456789B01" << true;
    QTest::newRow("Czech of eight") << "CZ12345678" << true;
    QTest::newRow("another country") << "UA1234567890" << true;
    QTest::newRow("letters only") << "XXABCDEF" << false;
    QTest::newRow("letter inside Polish") << "72A-000-00-01" << false;
}

void TestTitles::taxNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QCOMPARE(taxNumberAccepted(typed), accepted);
}

QTEST_GUILESS_MAIN(TestTitles)
#include "tst_titles.moc"
