/*
 * Tests interest on an amount over a date range from a table of dated rates. The fast
 * computeInterest and the reference computeInterestDayByDay must agree with hand-worked sums and
 * with each other, in both the amount and the missing-rate flag. The cases cover rates sharing a
 * date, optional breaks that remove days, and periods before the first rate. repeatedSum must
 * match a plain loop of additions bit for bit, and interestPeriods must split a sum at rate
 * changes. The last tests run CalcInterest through a RateSource over a stored rates table,
 * checking its one-off message and that later table changes are used.
 */
#include "common/interest.h"
#include "common/tables.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"
#include "scripted.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace common;

// Registered so that Breaks can be a test data column.
Q_DECLARE_METATYPE(common::Breaks)

static QDate d(int y, int m, int day) { return QDate(y, m, day); }

class TestInterest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void cases_data();
    void cases();
    void matchesDayByDay();
    void repeatedSumIsTheLoop_data();
    void repeatedSumIsTheLoop();
    void periodsExplainTheSum();
    void messageOncePerCallFromTheTable();
    void rateChangedOnAnotherDesk();
};

void TestInterest::cases_data()
{
    QTest::addColumn<QList<Rates::Row>>("rates");
    QTest::addColumn<bool>("withBreaks");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<double>("amount");
    QTest::addColumn<Breaks>("breaks");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("missing");

    const QList<Rates::Row> r13{{d(2020, 1, 1), 13.0}};
    const QList<Rates::Row> change{{d(2020, 1, 1), 10.0}, {d(2024, 3, 10), 20.0}};
    // One day's interest on 1000 at 13 % is 1000 × 13 / 365 / 100 ≈ 0.3562; 31 days of it give the
    // 11.0411 expected below.
    const double day13 = 1000.0 * 13 / 365 / 100;
    QTest::newRow("from = to: one day") << r13 << false << d(2024, 5, 1) << d(2024, 5, 1) << 1000.0 << Breaks{} << day13 << false;
    QTest::newRow("1000 at 13% for 31 days") << r13 << false << d(2024, 1, 1) << d(2024, 1, 31) << 1000.0 << Breaks{}
                                             << 11.041095890410958 << false;
    // 9 days at 10 % (1-9 March), 11 days at 20 % (10-20 March).
    QTest::newRow("rate change inside") << change << false << d(2024, 3, 1) << d(2024, 3, 20) << 365.0 << Breaks{}
                                        << (9 * 0.10 + 11 * 0.20) << false;
    QTest::newRow("from empty") << r13 << false << QDate() << d(2024, 3, 20) << 1000.0 << Breaks{} << 0.0 << false;
    // 30 December to 2 January is 4 days. The days before 2020 still charge the first rate's 13 %,
    // but they set the missing flag.
    QTest::newRow("from before the first rate") << r13 << false << d(2019, 12, 30) << d(2020, 1, 2) << 1000.0 << Breaks{}
                                                << 4 * day13 << true;
    QTest::newRow("breaks ignored when off") << r13 << false << d(2024, 1, 1) << d(2024, 1, 10) << 1000.0
                                             << Breaks{{{d(2024, 1, 1), d(2024, 1, 5)}, {}, {}}} << 10 * day13 << false;
    // The break 1-12 January cuts 10-12 from the 11 days 10-20, leaving 8.
    QTest::newRow("break partly outside") << r13 << true << d(2024, 1, 10) << d(2024, 1, 20) << 1000.0
                                          << Breaks{{{d(2024, 1, 1), d(2024, 1, 12)}, {}, {}}} << 8 * day13 << false;
    // One-day breaks on the last and the first day each remove that day: 11 days less 2 leaves 9.
    QTest::newRow("break ends are left out") << r13 << true << d(2024, 1, 10) << d(2024, 1, 20) << 1000.0
                                             << Breaks{{{d(2024, 1, 20), d(2024, 1, 20)}, {d(2024, 1, 10), d(2024, 1, 10)}, {}}}
                                             << 9 * day13 << false;
    // Overlapping days count once: 5-19 January is 15 days, so 31 less 15 leaves 16.
    QTest::newRow("overlapping breaks") << r13 << true << d(2024, 1, 1) << d(2024, 1, 31) << 1000.0
                                        << Breaks{{{d(2024, 1, 5), d(2024, 1, 14)}, {d(2024, 1, 10), d(2024, 1, 19)}, {}}}
                                        << 16 * day13 << false;
    // A break with only a start removes nothing. A break with only an end runs from before the
    // period up to that end, here removing 1-4 January and leaving 6 days.
    QTest::newRow("break with empty end leaves nothing out") << r13 << true << d(2024, 1, 1) << d(2024, 1, 10) << 1000.0
                                                             << Breaks{{{d(2024, 1, 1), QDate()}, {}, {}}} << 10 * day13 << false;
    QTest::newRow("break with empty start: up to its end") << r13 << true << d(2024, 1, 1) << d(2024, 1, 10) << 1000.0
                                                           << Breaks{{{QDate(), d(2024, 1, 4)}, {}, {}}} << 6 * day13 << false;
    // 28 February to 1 March is 3 days in a leap year, and each is still charged at 1/365 of the
    // yearly rate.
    QTest::newRow("29 February counts at /365") << r13 << false << d(2024, 2, 28) << d(2024, 3, 1) << 1000.0 << Breaks{}
                                                << 3 * day13 << false;
    // No rates at all gives 0 without the missing flag, unlike a period that merely starts before
    // the first rate.
    QTest::newRow("empty rate table") << QList<Rates::Row>{} << false << d(2024, 1, 1) << d(2024, 1, 31) << 1000.0 << Breaks{}
                                      << 0.0 << false;
    QTest::newRow("to before from") << r13 << false << d(2024, 1, 31) << d(2024, 1, 1) << 1000.0 << Breaks{} << 0.0 << false;
    QTest::newRow("same date twice: the last row") << QList<Rates::Row>{{d(2020, 1, 1), 5.0}, {d(2020, 1, 1), 13.0}} << false
                                                   << d(2024, 5, 1) << d(2024, 5, 1) << 1000.0 << Breaks{} << day13 << false;
    // 30-31 December at the first row's 5 % (1,00), 1-2 January at the last row's 10 % (2,00).
    QTest::newRow("earliest date twice, period starts before it")
        << QList<Rates::Row>{{d(2024, 1, 1), 5.0}, {d(2024, 1, 1), 10.0}} << false << d(2023, 12, 30) << d(2024, 1, 2)
        << 3650.0 << Breaks{} << 3.0 << true;
}

void TestInterest::cases()
{
    QFETCH(QList<Rates::Row>, rates);
    QFETCH(bool, withBreaks);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(double, amount);
    QFETCH(Breaks, breaks);
    QFETCH(double, expected);
    QFETCH(bool, missing);
    // Both computations get the same table and inputs. Amounts are checked to 1e-9 because the
    // expected values are written as separate sums, while the flag must match exactly.
    const Rates table(std::vector<Rates::Row>(rates.begin(), rates.end()));
    const Interest fast = computeInterest(table, withBreaks, from, to, amount, breaks);
    const Interest slow = computeInterestDayByDay(table, withBreaks, from, to, amount, breaks);
    QVERIFY2(qAbs(fast.amount - expected) < 1e-9, qPrintable(QString::number(fast.amount, 'g', 17)));
    QVERIFY2(qAbs(slow.amount - expected) < 1e-9, qPrintable(QString::number(slow.amount, 'g', 17)));
    QCOMPARE(fast.missingRate, missing);
    QCOMPARE(slow.missingRate, missing);
}

void TestInterest::matchesDayByDay()
{
    // Random periods, amounts and breaks over a real-looking rate history.
    std::vector<Rates::Row> rows;
    QDate day(2005, 1, 1);
    QRandomGenerator rng(7);
    for (int i = 0; i < 40; ++i) {
        // 40 rates of 7.0 to 14.9 %, starting every 30 to 429 days, so random periods cross many
        // changes.
        rows.push_back({day, 7.0 + rng.bounded(80) / 10.0});
        day = day.addDays(30 + rng.bounded(400));
    }
    const Rates rates(rows);
    for (int i = 0; i < 2000; ++i) {
        // Starts fall between 2003 and the late 2020s, some before the first rate in 2005. Ends
        // run from 100 days before the start, which covers the to-before-from case, to about 16
        // years after it.
        const QDate from = QDate(2003, 1, 1).addDays(rng.bounded(9000));
        const QDate to = from.addDays(rng.bounded(6000) - 100);
        const double amount = rng.bounded(100000000) / 100.0; // up to a million złoty
        Breaks b;
        for (auto &br : b) {
            const QDate s = from.addDays(rng.bounded(4000) - 500);
            // Each break starts between 500 days before and 3499 days after the period start and
            // lasts up to 299 days. Each end is left empty about one time in six, to exercise the
            // open-ended cases.
            br = {rng.bounded(6) == 0 ? QDate() : s, rng.bounded(6) == 0 ? QDate() : s.addDays(rng.bounded(300))};
        }
        const bool withBreaks = rng.bounded(2) == 0;
        const Interest fast = computeInterest(rates, withBreaks, from, to, amount, b);
        const Interest slow = computeInterestDayByDay(rates, withBreaks, from, to, amount, b);
        // Exact equality, not a tolerance: the fast path must reproduce the day-by-day sum to the
        // last bit.
        QVERIFY2(fast.amount == slow.amount,
                 qPrintable(QStringLiteral("%1 %2: %3 vs %4").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                                .arg(fast.amount, 0, 'g', 17).arg(slow.amount, 0, 'g', 17)));
        QCOMPARE(fast.missingRate, slow.missingRate);
    }
}

// The reference adds step one time after another, rounding after each addition; repeatedSum must
// reproduce this.
static double loopSum(double start, double step, qint64 times)
{
    for (qint64 i = 0; i < times; ++i)
        start += step;
    return start;
}

// The shortcut over a run of additions gives the loop's bits, also where a
// step is exactly half an ulp off, where the sum crosses powers of two, and
// for negative steps.
void TestInterest::repeatedSumIsTheLoop_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("step");
    QTest::addColumn<qint64>("times");
    QTest::newRow("ten years of a day's interest") << 0.0 << 1000.0 * (13 / 365.0) * 0.01 << qint64(3650);
    // The ulp of 1.0 is 2^-52, so 2^-53 is half an ulp. With that step, each addition to 1.0 is a
    // tie that rounds to even, and the loop never moves. With 1.5 ulp, the tie rounds up instead.
    QTest::newRow("tie at 1: step 1.5 ulp") << 1.0 << std::ldexp(3.0, -53) << qint64(5000);
    QTest::newRow("tie at 1: step 0.5 ulp") << 1.0 << std::ldexp(1.0, -53) << qint64(5000);
    // One bit either side of the tie: below it the sum stays at 1.0, and above it each addition
    // rounds up by a whole ulp.
    QTest::newRow("just below half an ulp") << 1.0 << std::nextafter(std::ldexp(1.0, -53), 0.0) << qint64(5000);
    QTest::newRow("just above half an ulp") << 1.0 << std::nextafter(std::ldexp(1.0, -53), 1.0) << qint64(5000);
    QTest::newRow("crossing 2^k many times") << 0.001 << 0.1 << qint64(100000);
    QTest::newRow("large sum, small step") << 1e15 << 0.3 << qint64(20000);
    QTest::newRow("negative steps") << 0.0 << -0.0356164383561643 << qint64(3650);
    QTest::newRow("negative steps from a negative sum") << -7.25 << -0.01 << qint64(999);
    QTest::newRow("negative step on a positive sum") << 5.0 << -0.01 << qint64(999);
    QTest::newRow("zero step") << 2.5 << 0.0 << qint64(10);
    QTest::newRow("no steps") << 2.5 << 1.0 << qint64(0);
}

void TestInterest::repeatedSumIsTheLoop()
{
    QFETCH(double, start);
    QFETCH(double, step);
    QFETCH(qint64, times);
    const double expected = loopSum(start, step, times);
    const double got = repeatedSum(start, step, times);
    // memcmp compares the bits, so even a different sign of zero or a last-bit difference fails.
    QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0,
             qPrintable(QStringLiteral("%1 vs %2").arg(got, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    // Random steps and starting sums around the row.
    QRandomGenerator rng(quint32(times) ^ 0x5eed);
    for (int i = 0; i < 300; ++i) {
        // Starts are scaled by 1 to 2 and shifted by up to 4, steps are scaled by 0.5 to 1.5, and
        // there are up to 3999 additions, which keeps each sample near the row's case.
        const double s = start * (1 + rng.bounded(1.0)) + rng.bounded(4.0);
        const double c = step * (0.5 + rng.bounded(1.0));
        const qint64 n = rng.bounded(4000);
        const double a = loopSum(s, c, n), b = repeatedSum(s, c, n);
        QVERIFY2(std::memcmp(&a, &b, sizeof a) == 0,
                 qPrintable(QStringLiteral("%1 + %2 x %3: %4 vs %5").arg(s, 0, 'g', 17).arg(c, 0, 'g', 17).arg(n)
                                .arg(b, 0, 'g', 17).arg(a, 0, 'g', 17)));
    }
}

void TestInterest::periodsExplainTheSum()
{
    const Rates rates({{d(2020, 1, 1), 10.0}, {d(2024, 3, 10), 20.0}});
    const auto periods = interestPeriods(rates, true, d(2024, 3, 1), d(2024, 3, 20), 365.0,
                                         Breaks{{{d(2024, 3, 12), d(2024, 3, 13)}, {}, {}}});
    // The rate change on 10 March splits the range into two periods, and the first ends the day
    // before it.
    QCOMPARE(int(periods.size()), 2);
    QCOMPARE(periods[0].from, d(2024, 3, 1));
    QCOMPARE(periods[0].to, d(2024, 3, 9));
    QCOMPARE(periods[0].days, 9);
    QCOMPARE(periods[0].rate, 10.0);
    QCOMPARE(periods[1].days, 9); // 11 days less the two of the break
    QCOMPARE(periods[1].rate, 20.0);
}

void TestInterest::messageOncePerCallFromTheTable()
{
    common::declareTables(store::Catalog::instance());
    QTemporaryDir dir;
    store::Database db(QStringLiteral("i"), dir.path(), true);
    store::syncSchema(db, {QStringLiteral("so")});
    // One rate from 2020 at 13 %, so a period starting in 2019 has no rate for its early days.
    db.execute(QStringLiteral("INSERT INTO so (id_so, od_daty, stawka) VALUES (1, '2020-01-01', 13)"));
    store::Table so(db, QStringLiteral("so"));
    so.setIndexName(QStringLiteral("od_daty01"));
    so.open();
    RateSource source(&so);
    // The prompter is told to expect this one info text; p.done() at the end checks that what it
    // expected was shown.
    testing::ScriptedPrompter p;
    p.expectInfo(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
    const double a = CalcInterest(source, false, d(2019, 1, 1), d(2020, 1, 31), 1000.0);
    QVERIFY(a > 0);
    QCOMPARE(CalcInterest(source, false, QDate(), d(2020, 1, 31), 1000.0), 0.0); // no message
    // A new rate is seen at the next call.
    so.append();
    // A rate from 2018 at 8 % now covers 2019 too, so the same period costs less and no message is
    // due.
    so.setDate(QStringLiteral("Od_daty"), d(2018, 1, 1));
    so.setNumber(QStringLiteral("Stawka"), 8);
    so.post();
    QVERIFY(CalcInterest(source, false, d(2019, 1, 1), d(2020, 1, 31), 1000.0) < a);
    QVERIFY2(p.done(), qPrintable(p.report()));
}

// The rate changed on another desk is used without a restart: within a
// second of the change, whatever this desk had read before.
void TestInterest::rateChangedOnAnotherDesk()
{
    common::declareTables(store::Catalog::instance());
    QTemporaryDir dir;
    store::Database db(QStringLiteral("i"), dir.path(), true);
    store::syncSchema(db, {QStringLiteral("so")});
    db.execute(QStringLiteral("INSERT INTO so (id_so, od_daty, stawka) VALUES (1, '2020-01-01', 11.5)"));
    store::Table so(db, QStringLiteral("so"));
    so.setIndexName(QStringLiteral("od_daty01"));
    so.open();
    RateSource source(&so);
    // 1000 zł over 365 days.
    QVERIFY(qAbs(CalcInterest(source, false, d(2021, 1, 1), d(2021, 12, 31), 1000.0) - 115.0) < 1e-9);
    // A second connection to the same folder plays the other desk; this desk's Table is not
    // touched.
    store::Database other(QStringLiteral("desk B"), dir.path());
    other.execute(QStringLiteral("UPDATE so SET stawka = 20, _ver = _ver + 1"));
    // Waits just over the second the change may take to be seen.
    QTest::qWait(1100);
    QVERIFY(qAbs(CalcInterest(source, false, d(2021, 1, 1), d(2021, 12, 31), 1000.0) - 200.0) < 1e-9);
    // A rate added there too.
    other.execute(QStringLiteral("INSERT INTO so (id_so, od_daty, stawka) VALUES (2, '2021-07-02', 10)"));
    QTest::qWait(1100);
    // From 2 July the 10 % rate replaces 20 %, so the year's interest drops below 200.
    QVERIFY(CalcInterest(source, false, d(2021, 1, 1), d(2021, 12, 31), 1000.0) < 200.0);
}

QTEST_MAIN(TestInterest)
#include "tst_interest.moc"
