/*
 * Checks Windows-1250 conversion in both directions. Whole buffers must round-trip all 256 byte
 * values. Single-byte lookups must map the listed bytes to their code points and back. A character
 * with no byte yields -1 on its own, or '?' inside encoded text with the lossless flag cleared.
 */
#include "platform/text/codepage.h"

#include <QtTest>

class TestCodePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs before every other slot, so the Polish default locale holds for the whole
    // run.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    // Every byte comes back as itself, the unassigned ones included.
    void everyByteRoundTrips()
    {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString text = text::decodeWindows1250(all);
        QCOMPARE(text.size(), 256);
        // Starting from false proves that encodeWindows1250 actively reports a lossless result.
        bool lossless = false;
        QCOMPARE(text::encodeWindows1250(text, &lossless), all);
        QVERIFY(lossless);
        // 256 distinct characters means no two bytes decode to the same character, which is what
        // lets encoding invert decoding.
        QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
    }

    void characters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("a") << 0x61 << 0x61;
        QTest::newRow("ą") << 0xB9 << 0x0105;
        QTest::newRow("Ś") << 0x8C << 0x015A;
        QTest::newRow("ź") << 0x9F << 0x017A;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("dagger (Mazovia ą)") << 0x86 << 0x2020;
        QTest::newRow("unassigned 81") << 0x81 << 0x0081;
        QTest::newRow("unassigned 83") << 0x83 << 0x0083;
        QTest::newRow("unassigned 88") << 0x88 << 0x0088;
        QTest::newRow("unassigned 90 (Mazovia Ę)") << 0x90 << 0x0090;
        QTest::newRow("unassigned 98") << 0x98 << 0x0098;
    }

    void characters()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(text::fromWindows1250(static_cast<unsigned char>(byte))), unicode);
        // toWindows1250 returns an int, so a missing byte can be reported as -1 (see
        // characterWithoutByte).
        QCOMPARE(text::toWindows1250(char16_t(unicode)), byte);
    }

    void characterWithoutByte()
    {
        QCOMPARE(text::toWindows1250(u'ñ'), -1);
        QCOMPARE(text::toWindows1250(u'\u2603'), -1);
        // Starting from true proves that the encoder clears the flag when a character has no byte.
        bool lossless = true;
        // The character with no byte becomes '?' in the output, and the rest of the text is still
        // encoded.
        QCOMPARE(text::encodeWindows1250(u"Łoś ñ", &lossless), QByteArray("\xA3o\x9C ?"));
        QVERIFY(!lossless);
    }
};

// The moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
