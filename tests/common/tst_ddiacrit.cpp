/*
 * Unit tests for Ddiacrit, which builds a byte table from one row of diacritic codes to another
 * and then converts single bytes or byte arrays through it. Each test builds a fresh object, and
 * the Windows-1250 row is the usual target. Rows that are out of range or not kept leave the table
 * as identity.
 */
#include "common/ddiacrit.h"
#include "platform/text/codepage.h"

#include <QtTest>

using common::Ddiacrit;

namespace {

QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray b;
    for (int c : codes)
        b.append(char(c));
    return b;
}

// Collects the kLetters codes of row r in letter order, so row(r) lines up byte for byte with
// row(s) for any other row s.
QByteArray row(int r)
{
    QByteArray b;
    for (int i = 0; i < Ddiacrit::kLetters; ++i)
        b.append(char(Ddiacrit::code(r, i)));
    return b;
}

const QString kLetters = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");

} // namespace

class TestDdiacrit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void lettersInOrder() { QCOMPARE(QString::fromUtf16(Ddiacrit::kLetterOrder), kLetters); }

    // Row 11 is Windows-1250 itself: it reads as the 18 letters in order.
    void windowsRowIsWindows1250() { QCOMPARE(text::decodeWindows1250(row(Ddiacrit::Windows1250)), kLetters); }

    void build_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray windows = row(Ddiacrit::Windows1250);
        // Bytes that are no letter in the source row: 200 in Mazovia, ASCII.
        const QByteArray others = bytes({200, 'a', 'Z', 0, 255});
        QTest::newRow("mazovia") << 1 << 11 << row(1) + others << windows + others;
        QTest::newRow("latin 2") << 2 << 11 << row(2) + others << windows + others;
        QTest::newRow("standard 1") << 12 << 11 << row(12) << windows;
        QTest::newRow("standard 2") << 13 << 11 << row(13) << windows;
        QTest::newRow("mazovia ą is 134") << 1 << 11 << bytes({134}) << bytes({185});
        QTest::newRow("to plain letters") << 11 << 0 << windows << QByteArray("ACELNOSZZacelnoszz");
        // Row 0 gives Z for both Ź and Ż: the later letter, Ż, wins.
        QTest::newRow("same code twice") << 0 << 11 << QByteArray("Zz") << bytes({175, 191});
        // Rows 14 and -1 are out of range, and row 5 is not kept. In each case build leaves the
        // table as identity, so the input comes back unchanged.
        QTest::newRow("from row 14") << 14 << 11 << row(1) << row(1);
        QTest::newRow("to row 14") << 1 << 14 << row(1) << row(1);
        QTest::newRow("negative row") << -1 << 11 << row(1) << row(1);
        QTest::newRow("row not kept") << 5 << 11 << row(1) << row(1);
    }

    void build()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // A fresh object for each row, so no table from an earlier row leaks in.
        Ddiacrit d;
        d.build(from, to);
        QCOMPARE(d.convert(input), expected);
    }

    void resetIsIdentity()
    {
        Ddiacrit d;
        d.build(1, 11);
        // Checks first that build changed something, so the loop below proves that reset undid it
        // rather than that build did nothing.
        QVERIFY(d.convert(134) != 134);
        d.reset();
        for (int b = 0; b < 256; ++b)
            QCOMPARE(int(d.convert(static_cast<unsigned char>(b))), b);
    }
};

QTEST_GUILESS_MAIN(TestDdiacrit)
#include "tst_ddiacrit.moc"
