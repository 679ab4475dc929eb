/*
 * Tests number formatting with masks, the fixed-point Currency type, adding days to dates and date
 * formatting. Each data-driven pair works the same way: a *_data slot declares columns and rows,
 * and the matching slot fetches them with QFETCH and compares. The Polish default locale is set
 * once in initTestCase, so results use a comma as the decimal separator and a non-breaking space
 * for grouping. Currency holds integer units of 1/10000, so 12.0 is 120000 units.
 */
#include "platform/text/currency.h"
#include "platform/text/dates.h"
#include "platform/text/format.h"

#include <QtTest>

#include <limits>

using text::Currency;

namespace {

// Qt's Polish group separator is a non-breaking space; expectations mark it '_'.
QString pl(QString s)
{
    // Strings without '_' come back unchanged, which is why ungrouped expectations skip pl().
    return s.replace(u'_', QChar(0x00A0));
}

} // namespace

class TestFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // formatNumber calls that pass no locale follow this default, so every expected string
        // assumes Polish separators.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void formatNumber_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        // The rows show the mask rules: '0' forces a digit, '#' is optional, a ',' in the whole
        // part turns on grouping, and '.' starts the decimals. The output uses the locale's
        // separators, not the mask's.
        const QString amount = QStringLiteral("###,###,##0.00");
        QTest::newRow("grouping") << amount << 1234.5 << pl("1_234,50");
        QTest::newRow("big") << amount << 1234567.891 << pl("1_234_567,89");
        QTest::newRow("very big") << amount << 1234567890123.45 << pl("1_234_567_890_123,45");
        QTest::newRow("below thousand") << amount << 999.5 << QStringLiteral("999,50");
        // 999.999 first rounds to 1000.00 and only then is grouped, so grouping sees the rounded
        // value.
        QTest::newRow("carry into group") << amount << 999.999 << pl("1_000,00");
        QTest::newRow("negative") << amount << -1234.5 << pl("-1_234,50");
        QTest::newRow("zero") << amount << 0.0 << QStringLiteral("0,00");
        // -0.001 rounds to zero and loses its minus sign.
        QTest::newRow("negative rounds to zero") << amount << -0.001 << QStringLiteral("0,00");
        // Groups are still three digits even though this mask has fewer '#' than the full form.
        QTest::newRow("short group form") << QStringLiteral("#,##0.00") << 1234567.891 << pl("1_234_567,89");

        // The doubles nearest 1.005 and 2.675 lie just below the half, yet the expected output
        // rounds up, so the decimal value as written is what gets rounded.
        QTest::newRow("1.005") << QStringLiteral("0.00") << 1.005 << QStringLiteral("1,01");
        QTest::newRow("2.675") << QStringLiteral("0.00") << 2.675 << QStringLiteral("2,68");
        QTest::newRow("-2.675 away from zero") << QStringLiteral("0.00") << -2.675 << QStringLiteral("-2,68");
        QTest::newRow("no grouping without comma") << QStringLiteral("0.00") << 1234.5 << QStringLiteral("1234,50");
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("integer half up") << QStringLiteral("0") << 2.5 << QStringLiteral("3");
        QTest::newRow("integer half down negative") << QStringLiteral("0") << -2.5 << QStringLiteral("-3");
        QTest::newRow("leading zeros") << QStringLiteral("000") << 7.0 << QStringLiteral("007");

        // Literal text between the digits stays in place; the '.' after it still marks the
        // decimals and prints as ','.
        const QString zlGr = QStringLiteral("###,###,##0 zł .00 gr");
        QTest::newRow("zł gr") << zlGr << 1234.5 << pl("1_234 zł ,50 gr");
        QTest::newRow("zł gr small") << zlGr << 0.07 << QStringLiteral("0 zł ,07 gr");
        QTest::newRow("zł after") << QStringLiteral("###,###,##0.00 zł") << 1234.5 << pl("1_234,50 zł");
        QTest::newRow("quoted literal") << QStringLiteral("0.00 'PLN'") << 12.3 << QStringLiteral("12,30 PLN");

        // Optional '#' decimals drop trailing zeros, and with no '0' in the whole part 0.5 prints
        // no whole digit.
        QTest::newRow("optional decimals dropped") << QStringLiteral("0.##") << 1.0 << QStringLiteral("1");
        QTest::newRow("optional decimals kept") << QStringLiteral("0.##") << 1.5 << QStringLiteral("1,5");
        QTest::newRow("no whole digit") << QStringLiteral("#.00") << 0.5 << QStringLiteral(",50");

        // Sections separated by ';' cover positive, negative and zero values. The parentheses
        // replace the minus sign, and the quotes are stripped.
        const QString sections = QStringLiteral("0.00;(0.00);'zero'");
        QTest::newRow("section positive") << sections << 1.0 << QStringLiteral("1,00");
        QTest::newRow("section negative") << sections << -1.0 << QStringLiteral("(1,00)");
        QTest::newRow("section zero") << sections << 0.0 << QStringLiteral("zero");
        // 0.001 rounds to zero under the first section's two decimals, so the zero section is
        // chosen.
        QTest::newRow("section rounds to zero") << sections << 0.001 << QStringLiteral("zero");

        // An empty mask gives the general form with the shortest digits, so 0.1+0.2 shows 0,3. The
        // 15-digit value stays positional, while 1.5e20 and 1e-7 switch to exponent form with 'E'.
        QTest::newRow("general") << QString() << 1246.16 << QStringLiteral("1246,16");
        QTest::newRow("general 0.1+0.2") << QString() << 0.1 + 0.2 << QStringLiteral("0,3");
        QTest::newRow("general whole") << QString() << 100.0 << QStringLiteral("100");
        QTest::newRow("general zero") << QString() << 0.0 << QStringLiteral("0");
        QTest::newRow("general small negative") << QString() << -0.05 << QStringLiteral("-0,05");
        QTest::newRow("general 15 digits") << QString() << 123456789012.345 << QStringLiteral("123456789012,345");
        QTest::newRow("general huge") << QString() << 1.5e20 << QStringLiteral("1,5E20");
        QTest::newRow("general tiny") << QString() << 1e-7 << QStringLiteral("1E-7");
    }

    void formatNumber()
    {
        QFETCH(QString, mask);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(text::formatNumber(value, mask), expected);
    }

    void formatNumberFollowsGivenLocale()
    {
        const QLocale c(QLocale::C);
        // An explicit locale overrides the default, giving ',' for grouping and '.' for decimals.
        QCOMPARE(text::formatNumber(1234.5, QStringLiteral("###,###,##0.00"), c), QStringLiteral("1,234.50"));
        QCOMPARE(text::formatNumber(1246.16, QString(), c), QStringLiteral("1246.16"));
    }

    void currencySumsDoNotDrift()
    {
        // Ten additions of 0.1 must equal 1.0 exactly, because integer units cannot accumulate
        // binary error.
        Currency sum;
        for (int i = 0; i < 10; ++i)
            sum += Currency::fromDouble(0.1);
        QCOMPARE(sum, Currency::fromDouble(1.0));
        QCOMPARE(sum.toDouble(), 1.0);

        Currency big;
        for (int i = 0; i < 100000; ++i)
            big += Currency::fromDouble(0.07);
        // 100000 × 0.07 = 7000, which is 70,000,000 units.
        QCOMPARE(big.units(), qint64(7000) * 10000);
    }

    void currencyFromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("whole") << 12.0 << qint64(120000);
        // 1.00005 is 10000.5 units and rounds to 10001, and the negative value rounds to -10001.
        QTest::newRow("half up as written") << 1.00005 << qint64(10001);
        QTest::newRow("half away from zero") << -1.00005 << qint64(-10001);
        QTest::newRow("below half") << 0.12344 << qint64(1234);
        QTest::newRow("large") << 123456789.1234 << qint64(1234567891234);
        QTest::newRow("tiny") << 0.00004 << qint64(0);
        // Binary error on either side must not change the unit: this value gives 200000, and
        // 0.1+0.2 gives 3000.
        QTest::newRow("binary dust below") << 19.999999999999996 << qint64(200000);
        QTest::newRow("binary dust above") << 0.1 + 0.2 << qint64(3000);
        // 9999999999.5 units rounds up to exactly one million in units.
        QTest::newRow("half just under a million") << 999999.99995 << qint64(10000000000);
        QTest::newRow("half above a million") << 1234567.00005 << qint64(12345670001);
    }

    void currencyFromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, units);
        QCOMPARE(Currency::fromDouble(value).units(), units);
    }

    void currencyArithmetic()
    {
        const Currency a = Currency::fromDouble(1.25);
        // fromUnits takes raw units, so 5000 is 0.50. With a at 12500 units, a+b is 17500 and b-a
        // is -0.75.
        const Currency b = Currency::fromUnits(5000);
        QCOMPARE((a + b).units(), qint64(17500));
        QCOMPARE((a - b).units(), qint64(7500));
        QCOMPARE((b - a).toDouble(), -0.75);
        QCOMPARE(a * 3, Currency::fromDouble(3.75));
        QCOMPARE(2 * b, Currency::fromDouble(1.0));
        QVERIFY(b < a);
        QVERIFY(!(a < b));
        Currency c = a;
        c -= b;
        QCOMPARE(c, Currency::fromUnits(7500));
    }

    // An amount as a clerk types it; "-" marks a refused text.
    void currencyParse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        // Shown rules: a comma or a lone dot marks at most two decimals. Groups of three may be
        // split by a space, a no-break space or a narrow no-break space, with a first group of at
        // most three digits. Mixing a dot with grouping, a dot before three digits, exponents,
        // nan, inf and stray separators are refused. Surrounding spaces are trimmed.
        const QString refused = QStringLiteral("-");
        QTest::newRow("comma") << "12,34" << "12.34";
        QTest::newRow("lone dot") << "12.34" << "12.34";
        QTest::newRow("one decimal") << "12,5" << "12.50";
        QTest::newRow("whole") << "1234" << "1234.00";
        QTest::newRow("thousands") << "1 234 567,89" << "1234567.89";
        QTest::newRow("no-break spaces") << pl("1_234,50") << "1234.50";
        QTest::newRow("narrow no-break space") << QStringLiteral("1\u202f234,50") << "1234.50";
        QTest::newRow("minus") << "-0,01" << "-0.01";
        QTest::newRow("around spaces") << "  7,00 " << "7.00";
        QTest::newRow("third decimal") << "10,005" << refused;
        QTest::newRow("dot before three digits") << "12.345" << refused;
        QTest::newRow("dot and comma") << "1.234,56" << refused;
        QTest::newRow("grouped then dot") << "1 234.56" << refused;
        QTest::newRow("bad group") << "12 34,00" << refused;
        QTest::newRow("first group too long") << "1234 567" << refused;
        QTest::newRow("nan") << "nan" << refused;
        QTest::newRow("inf") << "inf" << refused;
        QTest::newRow("exponent") << "1e3" << refused;
        QTest::newRow("trailing separator") << "12," << refused;
        QTest::newRow("leading separator") << ",5" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("letters") << "1O0" << refused;
        // Thirteen whole digits fit and fourteen are refused.
        QTest::newRow("too large for a stored amount") << "10000000000000" << refused;
        QTest::newRow("largest stored amount") << "9999999999999,99" << "9999999999999.99";
    }

    void currencyParse()
    {
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        const std::optional<Currency> c = Currency::parse(typed);
        // toPlainString defaults to two decimals written with '.'.
        QCOMPARE(c ? c->toPlainString() : QStringLiteral("-"), amount);
    }

    void currencyRounding()
    {
        // rounded() defaults to two decimals: 100050 units is 10.0050 and becomes 10.0100, while
        // 100049 becomes 10.0000. Four places keep the dropped units visible.
        QCOMPARE(Currency::fromUnits(100050).rounded().toPlainString(4), QStringLiteral("10.0100"));
        QCOMPARE(Currency::fromUnits(-100050).rounded().toPlainString(4), QStringLiteral("-10.0100"));
        QCOMPARE(Currency::fromUnits(100049).rounded().toPlainString(4), QStringLiteral("10.0000"));
        QCOMPARE(Currency::fromDouble(19.999999999999996).rounded().toPlainString(), QStringLiteral("20.00"));
        // A string variant is read as a decimal amount, and a null variant gives zero.
        QCOMPARE(Currency::fromVariant(QStringLiteral("805.92")).units(), qint64(8059200));
        QCOMPARE(Currency::fromVariant(QVariant()).units(), qint64(0));
        // Saturated values keep their sign instead of wrapping.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        // At the limits, rounding moves toward zero to the nearest whole hundred units instead of
        // overflowing.
        QCOMPARE(Currency::fromUnits(max).rounded().units(), max / 100 * 100);
        QCOMPARE(Currency::fromUnits(std::numeric_limits<qint64>::min()).rounded().units(), -(max / 100 * 100));
        // 1e300 saturates to the maximum, and rounded(0) keeps whole amounts only, that is,
        // multiples of 10000 units.
        QCOMPARE(Currency::fromDouble(1e300).rounded(0).units(), max / 10000 * 10000);
        // The minimum's magnitude does not fit in qint64, yet it must print in full.
        QCOMPARE(Currency::fromUnits(std::numeric_limits<qint64>::min()).toPlainString(4),
                 QStringLiteral("-922337203685477.5808"));
    }

    void addDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("expected");
        // The rows cover month and year ends and leap rules, including 1900 (not leap) and 2000
        // (leap).
        QTest::newRow("month end") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 1);
        QTest::newRow("february 2023") << QDate(2023, 2, 28) << 1 << QDate(2023, 3, 1);
        QTest::newRow("february 2024 leap") << QDate(2024, 2, 28) << 1 << QDate(2024, 2, 29);
        QTest::newRow("leap day") << QDate(2024, 2, 29) << 1 << QDate(2024, 3, 1);
        QTest::newRow("1900 not leap") << QDate(1900, 2, 28) << 1 << QDate(1900, 3, 1);
        QTest::newRow("2000 leap") << QDate(2000, 2, 28) << 1 << QDate(2000, 2, 29);
        QTest::newRow("year end") << QDate(2024, 12, 31) << 1 << QDate(2025, 1, 1);
        QTest::newRow("within month") << QDate(2024, 5, 3) << 10 << QDate(2024, 5, 13);
        QTest::newRow("zero days") << QDate(2024, 5, 3) << 0 << QDate(2024, 5, 3);
        // Negative counts and null dates leave the input unchanged.
        QTest::newRow("negative days unchanged") << QDate(2024, 5, 3) << -5 << QDate(2024, 5, 3);
        QTest::newRow("null date unchanged") << QDate() << 3 << QDate();
    }

    void addDays()
    {
        QFETCH(QDate, date);
        QFETCH(int, days);
        QFETCH(QDate, expected);
        QCOMPARE(text::AddDays(date, days), expected);
    }

    void addDaysMatchesCalendarOverLongSpans()
    {
        // Stepping by 13 days varies the starting weekday and the position in the month, and each
        // result is checked against QDate::addDays for spans up to 100000 days.
        for (QDate start(2019, 1, 1); start < QDate(2025, 1, 1); start = start.addDays(13)) {
            for (int days : {27, 28, 29, 30, 31, 59, 365, 366, 400, 1461, 100000})
                QCOMPARE(text::addDays(start, days), start.addDays(days));
        }
    }

    void formatDate()
    {
        // The day prints without a leading zero, the month with one, separated by dots. A null
        // date gives an empty string.
        QCOMPARE(text::formatDate(QDate(2024, 3, 5)), QStringLiteral("5.03.2024"));
        QCOMPARE(text::formatDate(QDate(2024, 12, 31)), QStringLiteral("31.12.2024"));
        QCOMPARE(text::formatDate(QDate()), QString());
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
