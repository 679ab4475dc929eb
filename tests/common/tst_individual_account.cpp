/*
 * Tests the account helpers. individualAccount builds a 26-digit account from a bank prefix and a
 * contractor number, contractorOfAccount reads the number back for a given prefix, and
 * accountChecksumOk checks the mod 97 check digits. Hand-worked rows fix exact results. A seeded
 * random run checks round trips and single-digit errors. Written forms with spaces and a country
 * code, a swap, a short length and a letter exercise the checksum on its own.
 */
#include "common/individual_account.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace common;

class TestIndividualAccount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accounts_data();
    void accounts();
    void randomAccountsPassTheirChecksumAndAChangedDigitFails();
    void checksumOfWrittenAccounts_data();
    void checksumOfWrittenAccounts();
};

void TestIndividualAccount::accounts_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("account");
    // Check digits worked out by hand: 98 - (bban + "252100") mod 97.
    QTest::newRow("sort code and office digits") << "1090 1014 7777" << qint64(5) << "35109010147777000000000005";
    QTest::newRow("a longer number") << "10901014-7777" << qint64(12345) << "50109010147777000000012345";
    // Bad input gives an empty string. 7 digits are fewer than a sort code, and 23 prefix digits
    // cannot fit with the number in the 24 digits after the check digits. Such rows skip the
    // round-trip checks below.
    QTest::newRow("no prefix") << "" << qint64(5) << "";
    QTest::newRow("prefix shorter than a sort code") << "1090101" << qint64(5) << "";
    QTest::newRow("number does not fit") << "10901014777777777777777" << qint64(12) << "";
}

void TestIndividualAccount::accounts()
{
    QFETCH(QString, prefix);
    QFETCH(qint64, number);
    QFETCH(QString, account);
    QCOMPARE(individualAccount(prefix, number), account);
    if (!account.isEmpty()) {
        QCOMPARE(contractorOfAccount(prefix, account), number);
        QCOMPARE(contractorOfAccount(prefix, QStringLiteral("PL") + groupedAccount(account)), number);
        // A different prefix must not match, so the account gives -1.
        QCOMPARE(contractorOfAccount(QStringLiteral("10901015"), account), qint64(-1));
    }
}

void TestIndividualAccount::randomAccountsPassTheirChecksumAndAChangedDigitFails()
{
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 2000; ++i) {
        QString prefix;
        // Prefixes of 8 to 17 digits plus numbers under a million take at most 23 of the 24
        // digits, so the account must never come back empty.
        const int length = 8 + int(rng.bounded(10));
        for (int d = 0; d < length; ++d)
            prefix += QChar(u'0' + rng.bounded(10));
        const qint64 number = rng.bounded(1000000);
        const QString account = individualAccount(prefix, number);
        QCOMPARE(account.size(), 26);
        QVERIFY2(accountChecksumOk(account), qPrintable(account));
        QCOMPARE(account.mid(2, length), prefix);
        QCOMPARE(contractorOfAccount(prefix, account), number);
        // Any one digit changed to another is caught by mod 97.
        const int at = int(rng.bounded(26));
        QString wrong = account;
        const int digit = account[at].digitValue();
        // Adding 1 to 9 modulo 10 always gives a digit other than the old one, so the account
        // really changes.
        wrong[at] = QChar(u'0' + (digit + 1 + int(rng.bounded(9))) % 10);
        QVERIFY2(!accountChecksumOk(wrong), qPrintable(wrong));
        QCOMPARE(contractorOfAccount(prefix, wrong), qint64(-1));
    }
}

void TestIndividualAccount::checksumOfWrittenAccounts_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("ok");
    QTest::newRow("as the bank prints it") << "PL61 1090 1014 0000 0712 1981 2874" << true;
    QTest::newRow("digits only") << "61109010140000071219812874" << true;
    QTest::newRow("two digits swapped") << "61109010140000071219812847" << false;
    QTest::newRow("too short") << "6110901014000007121981287" << false;
    QTest::newRow("a letter") << "6110901014000007121981287A" << false;
}

void TestIndividualAccount::checksumOfWrittenAccounts()
{
    QFETCH(QString, account);
    QFETCH(bool, ok);
    QCOMPARE(accountChecksumOk(account), ok);
}

QTEST_GUILESS_MAIN(TestIndividualAccount)
#include "tst_individual_account.moc"
