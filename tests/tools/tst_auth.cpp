/*
 * Checks the password helpers in common. The PBKDF2-SHA256 primitive is checked against fixed
 * vectors. Hashes from hashPassword must accept only matching input and must not contain the plain
 * text, and two hashes of the same password must differ. The PBKDF2 string built by pbkdf2Hash
 * must still verify but be flagged by needsRehash, malformed stored strings must be rejected, and
 * initialPassword must follow an environment variable. Each *_data slot feeds rows through QFETCH
 * to the slot of the same name, and initTestCase sets the locale before any of them run.
 */
#include "common/passwords.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace common;

// A hash as earlier versions stored it.
static QString pbkdf2Hash(const QString &password)
{
    // A fixed 16-byte salt makes every call return the same string for the same password, so
    // malformedStored_data can split it on '$' and replace single fields.
    const QByteArray salt("0123456789abcdef");
    // The result has four '$'-separated fields: scheme, iteration count, base64 salt and base64
    // 32-byte key. malformedStored_data reads them back as p[0] to p[3] in this order.
    return QStringLiteral("pbkdf2-sha256$100000$%1$%2")
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(pbkdf2Sha256(password.toUtf8(), salt, 100000, 32).toBase64()));
}

class TestAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Sets a Polish default locale for every slot, so the results do not depend on the locale
        // of the machine running the tests.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void pbkdf2Vectors_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("expectedHex");

        // RFC 7914, section 11: two output blocks.
        QTest::newRow("rfc7914 c=1") << QByteArray("passwd") << QByteArray("salt") << 1
            << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                          "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        // RFC 7914, section 11: many iterations, and a block count above one.
        QTest::newRow("rfc7914 c=80000") << QByteArray("Password") << QByteArray("NaCl") << 80000
            << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                          "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }

    void pbkdf2Vectors()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, expectedHex);
        // Asks for 64 bytes, which is two 32-byte SHA-256 blocks, so block numbering past the
        // first is exercised. The hex form of 64 bytes is the 128 characters given in each row.
        QCOMPARE(pbkdf2Sha256(password, salt, iterations, 64).toHex(), expectedHex);
    }

    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");

        // Twenty characters, nine of them non-ASCII Polish letters that take two bytes each in
        // UTF-8. Counting characters and counting bytes therefore give different cut points.
        const QString twenty = QStringLiteral("abcdefghijżźćńółęąś1");
        QTest::newRow("same") << QStringLiteral("wefro") << QStringLiteral("wefro") << true;
        QTest::newRow("other") << QStringLiteral("wefro") << QStringLiteral("wefra") << false;
        QTest::newRow("letter case") << QStringLiteral("wefro") << QStringLiteral("Wefro") << false;
        QTest::newRow("prefix") << QStringLiteral("wefro") << QStringLiteral("wefr") << false;
        QTest::newRow("empty typed") << QStringLiteral("wefro") << QString() << false;
        QTest::newRow("polish letters") << QStringLiteral("Zażółć gęślą") << QStringLiteral("Zażółć gęślą") << true;
        // This row and the next two show that only the first 20 characters decide. Any typed text
        // that shares them is accepted, even with another tail, while the 19-character prefix is
        // refused.
        QTest::newRow("long stored, first 20 typed") << twenty + QStringLiteral("XYZ") << twenty << true;
        QTest::newRow("long stored, other tail typed") << twenty + QStringLiteral("XYZ") << twenty + QStringLiteral("Q") << true;
        QTest::newRow("long stored, 19 typed") << twenty + QStringLiteral("XYZ") << twenty.left(19) << false;
    }

    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString hash = hashPassword(stored);
        // Every hash must fit in 120 characters, including the hash of the longest stored value in
        // the table.
        QVERIFY(hash.size() <= 120);
        // The plain password must not appear anywhere inside its hash string.
        QVERIFY(!hash.contains(stored));
        QCOMPARE(verifyPassword(typed, hash), accepted);
    }

    void saltedHash()
    {
        const QString a = hashPassword(QStringLiteral("wefro"));
        const QString b = hashPassword(QStringLiteral("wefro"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        // Two hashes of one password differ, so each call salts on its own, yet the second hash
        // still verifies.
        QVERIFY(a != b);
        QVERIFY(verifyPassword(QStringLiteral("wefro"), b));
        // A freshly made hash counts as current, so no rehash is asked for.
        QVERIFY(!needsRehash(a));
    }

    void oldPbkdf2Hash()
    {
        const QString old = pbkdf2Hash(QStringLiteral("wefro"));
        QVERIFY(verifyPassword(QStringLiteral("wefro"), old));
        QVERIFY(!verifyPassword(QStringLiteral("wefra"), old));
        // The PBKDF2 form still verifies the right password and refuses a wrong one, but is
        // reported for rehashing.
        QVERIFY(needsRehash(old));
        // An Argon2id hash made with weaker figures is made again too.
        QVERIFY(needsRehash(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA")));
    }

    void malformedStored_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = pbkdf2Hash(QStringLiteral("wefro"));
        const QStringList p = good.split(QLatin1Char('$'));
        const QString argon = hashPassword(QStringLiteral("wefro"));
        QTest::newRow("empty") << QString();
        QTest::newRow("plain text") << QStringLiteral("wefro");
        // Each row from here to the empty-hash row swaps one field of the valid PBKDF2 string:
        // p[0] is the scheme, p[1] the iterations, p[2] the salt and p[3] the key.
        QTest::newRow("other scheme") << QStringList{QStringLiteral("md5"), p[1], p[2], p[3]}.join(u'$');
        QTest::newRow("zero iterations") << QStringList{p[0], QStringLiteral("0"), p[2], p[3]}.join(u'$');
        QTest::newRow("huge iterations") << QStringList{p[0], QStringLiteral("2000000000"), p[2], p[3]}.join(u'$');
        QTest::newRow("bad base64") << QStringList{p[0], p[1], QStringLiteral("!!"), p[3]}.join(u'$');
        QTest::newRow("empty hash") << QStringList{p[0], p[1], p[2], QString()}.join(u'$');
        QTest::newRow("extra part") << good + QStringLiteral("$x");
        // The Argon2 rows start from a real hashPassword result and make three changes: dropping
        // its last 5 characters, renaming the scheme to argon2i, and appending 200 'A's.
        QTest::newRow("argon2id cut short") << argon.left(argon.size() - 5);
        QTest::newRow("argon2i") << QString(argon).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$"));
        QTest::newRow("argon2id too long") << argon + QString(200, u'A');
    }

    void malformedStored()
    {
        QFETCH(QString, stored);
        // The right password against each malformed string must give false.
        QVERIFY(!verifyPassword(QStringLiteral("wefro"), stored));
    }

    void initialPasswordSetting()
    {
        qunsetenv("ORDAX_INITIAL_PASSWORD");
        // With the variable unset the built-in default is returned. With it set, its value is
        // returned. It is unset again at the end so later tests see the default.
        QCOMPARE(initialPassword(), QStringLiteral("wefro"));
        qputenv("ORDAX_INITIAL_PASSWORD", "Start2026");
        QCOMPARE(initialPassword(), QStringLiteral("Start2026"));
        qunsetenv("ORDAX_INITIAL_PASSWORD");
    }
};

// QTEST_GUILESS_MAIN builds only a core application, so no display is needed.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
