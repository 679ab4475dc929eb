/*
 * Tests readBankStatements on MT940 files (with either sub-field separator, inside a SWIFT
 * envelope or in byte-delimited blocks) and on camt.053 XML. It checks statement and line fields,
 * line numbers counted in the file, and the message a damaged file throws, which names its line
 * and ends with "Nic nie zapisano.". Helpers build a sample MT940 text, encode text in a chosen
 * code page through a letter table, and flatten parsed statements into pipe-separated rows, so
 * data-driven rows can compare the whole result as one string list. The last test checks that
 * PaymentMatcher finds a receivable's identifier in a title the bank cut into chunks.
 */
#include "common/bank_statement.h"
#include "common/payment_matching.h"
#include "platform/store/database.h"
#include "platform/text/codepage.h"

#include <QtTest>

using namespace common;
using text::Currency;

namespace {

// A statement of one payment in and one bank fee out, field 86 in the Polish
// banks' sub-fields with `sep` between them.
QString mt940(QChar sep)
{
    QString t = QString::fromUtf8(
        ":20:ST260312\r\n"
        ":25:/PL61109010140000071219812874\r\n"
        ":28C:00045/001\r\n"
        ":60F:C260311PLN1000,00\r\n"
        ":61:2603120312C150,00NTRFNONREF//BANKREF1\r\n"
        ":86:020~00VE02~20Opłata N/1/2026~21 za dzierżawę~27Łucja Śliwi~28ńska~29ul. Długa 5 Łódź\r\n"
        "~3010501445~311000000012345678~38PL27105014451000000012345678~60 marzec\r\n"
        ":61:2603130313D20,00NTRFNONREF\r\n"
        ":86:073~00PR~20Prowizja za przelew\r\n"
        ":62F:C260313PLN1130,00\r\n"
        "-\r\n");
    // The sub-field separator is swapped in only at the end, so one text serves both the '~' and
    // the '<' variants.
    t.replace(QLatin1Char('~'), sep);
    return t;
}

const char *kCamt = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02">
 <BkToCstmrStmt>
  <GrpHdr><MsgId>M1</MsgId><CreDtTm>2026-03-14T06:00:00</CreDtTm></GrpHdr>
  <Stmt>
   <Id>2026/046</Id>
   <CreDtTm>2026-03-14T06:00:00</CreDtTm>
   <Acct><Id><IBAN>PL61109010140000071219812874</IBAN></Id></Acct>
   <Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="PLN">1210.50</Amt>
    <CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2026-03-13</Dt></Dt></Bal>
   <Ntry>
    <Amt Ccy="PLN">80.5</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-03-13</Dt></BookgDt>
    <NtryDtls><TxDtls><RltdPties><Dbtr><Nm>Zakład Żółć</Nm></Dbtr>
     <DbtrAcct><Id><IBAN>PL27105014451000000012345678</IBAN></Id></DbtrAcct>
     <CdtrAcct><Id><IBAN>PL35109010147777000000000005</IBAN></Id></CdtrAcct></RltdPties>
     <RmtInf><Ustrd>Wpłata za marzec</Ustrd></RmtInf></TxDtls></NtryDtls>
   </Ntry>
   <Ntry>
    <Amt Ccy="PLN">1.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-03-13</Dt></BookgDt>
   </Ntry>
  </Stmt>
 </BkToCstmrStmt>
</Document>
)";

// A text in one of the code pages Polish banks write in; 'ÿ' stands for the
// byte 0xFF some banks fill empty sub-fields with.
QByteArray encoded(const QString &text, StatementCoding coding)
{
    // A character's position in letters picks the byte at the same position in the chosen table;
    // the letters and both tables each have 19 entries.
    static const QString letters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻÿ");
    static const unsigned char iso[] = {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF, 0xA1,
                                        0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF, 0xFF};
    static const unsigned char cp852[] = {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA4,
                                          0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD, 0xFF};
    QByteArray out;
    for (const QChar c : text) {
        const qsizetype i = letters.indexOf(c);
        if (i >= 0)
            out += char(coding == StatementCoding::Cp852 ? cp852[i] : iso[i]);
        else
            out += char(c.unicode());
    }
    return out;
}

// Statements and lines, one row each, as the tests write them by hand:
// "account | number | date | currency | saldo/bez salda" and
// "file line | +/- (R: reversal) | amount | currency | reference | title | details | payer | payer's account".
QStringList described(const QList<BankStatement> &all)
{
    // Each statement gives one row followed by one row per line, so a missing or extra line shows
    // up as a shifted row.
    QStringList out;
    for (const BankStatement &st : all) {
        out << QStringList{st.account, st.number, st.date.toString(Qt::ISODate), st.currency,
                           st.closingBalance ? QStringLiteral("saldo") : QStringLiteral("bez salda")}
                   .join(QStringLiteral(" | "));
        for (const StatementLine &l : st.lines)
            out << QStringList{QString::number(l.fileLine),
                               QString(l.reversal ? QStringLiteral("R") : QString()) + QChar(l.credit ? u'+' : u'-'),
                               l.amount.toPlainString(), l.currency, l.reference, l.title, l.details, l.payerName,
                               l.payerAccount}
                       .join(QStringLiteral(" | "));
    }
    return out;
}

const char *kOffice = "61109010140000071219812874";

// Bytes as written, NUL bytes included.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N]) { return QByteArray(text, N - 1); }

} // namespace

class TestBankStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mt940BothSeparators_data();
    void mt940BothSeparators();
    void camt053();
    void damagedFileNamesTheLine_data();
    void damagedFileNamesTheLine();
    void banksOwnShapes_data();
    void banksOwnShapes();
    void codePageDetected_data();
    void codePageDetected();
    void cutTitlesMatch_data();
    void cutTitlesMatch();
};

void TestBankStatement::mt940BothSeparators_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("tilde, UTF-8") << mt940(QLatin1Char('~')).toUtf8();
    // The same statement encoded in Windows-1250 with '<' between sub-fields has to read to the
    // same fields as the UTF-8 one with '~'.
    QTest::newRow("angle, Windows-1250") << text::encodeWindows1250(mt940(QLatin1Char('<')));
}

void TestBankStatement::mt940BothSeparators()
{
    QFETCH(QByteArray, file);
    const QList<BankStatement> all = readBankStatements(file);
    QCOMPARE(all.size(), 1);
    const BankStatement &st = all.first();
    // The account comes from :25: with the leading slash and the "PL" prefix dropped.
    QCOMPARE(st.account, QStringLiteral("61109010140000071219812874"));
    QCOMPARE(st.number, QStringLiteral("00045/001"));
    // The statement date is the day of the closing balance :62F: (13 March), not the day of the
    // first line.
    QCOMPARE(st.date, QDate(2026, 3, 13));
    QCOMPARE(st.lines.size(), 2);
    const StatementLine &in = st.lines[0];
    QVERIFY(in.credit);
    QCOMPARE(in.fileLine, 5);
    QCOMPARE(in.date, QDate(2026, 3, 12));
    QCOMPARE(in.amount, Currency::fromUnits(1500000));
    // Sub-fields 20 and 21 are joined as they stand, and the leading space of 21 gives the word
    // gap.
    QCOMPARE(in.title, QString::fromUtf8("Opłata N/1/2026 za dzierżawę"));
    // Sub-field 60 on the continuation line becomes the details, without its leading space.
    QCOMPARE(in.details, QString::fromUtf8("marzec"));
    QCOMPARE(in.reference, QStringLiteral("//BANKREF1"));
    // Sub-fields 27 and 28 are joined with nothing between them, which restores a name that the
    // fixed width split mid-word.
    QCOMPARE(in.payerName, QString::fromUtf8("Łucja Śliwińska"));
    QCOMPARE(in.payerAddress, QString::fromUtf8("ul. Długa 5 Łódź"));
    // The payer's account is taken from sub-field 38 without its "PL" prefix.
    QCOMPARE(in.payerAccount, QStringLiteral("27105014451000000012345678"));
    // An MT940 line lists only the statement's own account as where the money was paid.
    QCOMPARE(in.paidTo, QStringList{QStringLiteral("61109010140000071219812874")});
    const StatementLine &fee = st.lines[1];
    QVERIFY(!fee.credit);
    QCOMPARE(fee.amount, Currency::fromUnits(200000));
    QCOMPARE(fee.title, QStringLiteral("Prowizja za przelew"));
}

void TestBankStatement::camt053()
{
    const QList<BankStatement> all = readBankStatements(QByteArray(kCamt));
    QCOMPARE(all.size(), 1);
    const BankStatement &st = all.first();
    QCOMPARE(st.account, QStringLiteral("61109010140000071219812874"));
    QCOMPARE(st.number, QStringLiteral("2026/046"));
    QCOMPARE(st.date, QDate(2026, 3, 13)); // the closing balance's day
    QCOMPARE(st.lines.size(), 2);
    const StatementLine &in = st.lines[0];
    QVERIFY(in.credit);
    // A camt line's fileLine is the line where its <Ntry> opens.
    QCOMPARE(in.fileLine, 11);
    QCOMPARE(in.amount, Currency::fromUnits(805000));
    QCOMPARE(in.date, QDate(2026, 3, 13));
    QCOMPARE(in.payerName, QString::fromUtf8("Zakład Żółć"));
    QCOMPARE(in.payerAccount, QStringLiteral("27105014451000000012345678"));
    QCOMPARE(in.title, QString::fromUtf8("Wpłata za marzec"));
    // The camt creditor account from the entry is listed as well as the statement's own account.
    QCOMPARE(in.paidTo, (QStringList{QStringLiteral("35109010147777000000000005"),
                                     QStringLiteral("61109010140000071219812874")}));
    QVERIFY(!st.lines[1].credit);
}

void TestBankStatement::damagedFileNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QString badAmount = mt940(QLatin1Char('~'));
    badAmount.replace(QStringLiteral("C150,00"), QStringLiteral("C15O,00"));
    QTest::newRow("letter in an amount") << badAmount.toUtf8()
                                         << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 5): błędny zapis "
                                                              "operacji w polu :61:. Nic nie zapisano.");
    const QString cut = mt940(QLatin1Char('~')).section(QStringLiteral(":62F:"), 0, 0);
    QTest::newRow("cut off before the closing balance")
        << cut.toUtf8()
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 9): wyciąg nie ma salda końcowego (pole :62F:). "
                             "Nic nie zapisano.");
    // Text with no MT940 field fails on its first line.
    QTest::newRow("not a statement") << QByteArray("Szanowni Państwo,\nw załączeniu wyciąg.\n")
                                     << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 1): wiersz poza polem "
                                                          "wyciągu. Nic nie zapisano.");
    QByteArray brokenXml(kCamt);
    brokenXml.replace("</Ustrd>", "</Ustr>");
    QTest::newRow("camt with a broken tag")
        << brokenXml
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 16): niepoprawna składnia XML. Nic nie zapisano.");
    QByteArray badCamtAmount(kCamt);
    badCamtAmount.replace("80.5<", "80,5x<");
    QTest::newRow("camt amount") << badCamtAmount
                                 << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 12): błędna kwota operacji. "
                                                      "Nic nie zapisano.");
    QString huge = mt940(QLatin1Char('~'));
    // 844674407370955 has 15 whole digits, which is more than the 13 of the upper limit 9 999 999
    // 999 999,99.
    huge.replace(QStringLiteral("C150,00"), QStringLiteral("C844674407370955,00"));
    QTest::newRow("15 whole digits") << huge.toUtf8()
                                     << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 5): kwota "
                                                          "844674407370955,00 jest większa niż 9 999 999 999 999,99. "
                                                          "Nic nie zapisano.");
    QByteArray below(kCamt);
    // Three decimals are rejected when the third is not zero; the camt.053.001.08 row below
    // accepts 18.150.
    below.replace("80.5<", "80.505<");
    QTest::newRow("camt amount below the grosz")
        << below
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 12): kwota 80.505 ma więcej niż dwa miejsca po "
                             "przecinku. Nic nie zapisano.");
    QString longNumber = mt940(QLatin1Char('~'));
    longNumber.replace(QStringLiteral(":28C:00045/001"),
                       QStringLiteral(":28C:") + QString(30, QLatin1Char('7')) + QStringLiteral("\r\n") +
                           QString(30, QLatin1Char('8')) + QStringLiteral("\r\n") + QString(11, QLatin1Char('9')));
    QTest::newRow("statement number over three lines")
        << longNumber.toUtf8()
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 3): numer wyciągu zajmuje kilka wierszy. "
                             "Nic nie zapisano.");
    QString longAccount = mt940(QLatin1Char('~'));
    // 69 digits are over the 34-digit limit on the length of an account number.
    longAccount.replace(QStringLiteral("61109010140000071219812874"), QString(69, QLatin1Char('1')));
    QTest::newRow("account of 69 digits")
        << longAccount.toUtf8()
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 2): numer rachunku ma więcej niż 34 cyfry. "
                             "Nic nie zapisano.");
    QByteArray nested("<?xml version=\"1.0\"?>\n<Document>");
    for (int i = 0; i < 50000; ++i)
        nested += "<a>";
    QTest::newRow("50 000 nested elements")
        << nested
        << QString::fromUtf8("Plik wyciągu jest uszkodzony (wiersz 2): elementy XML zagnieżdżone zbyt głęboko (ponad "
                             "64 poziomy). Nic nie zapisano.");
}

void TestBankStatement::banksOwnShapes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    const QString office = QString::fromLatin1(kOffice);
    // Each expected statement row starts with the account and takes number, date, currency and
    // balance mark as arguments.
    const QString stmt = office + QStringLiteral(" | %1 | %2 | %3 | %4");

    // Blocks between the bytes 0x01 and "-" 0x03; the second a report of
    // payments in, without a closing balance.
    QTest::newRow("mBank blocks, report without :62F:")
        << QByteArray("\x01:20:MBANK\r\n:25:PL61109010140000071219812874\r\n:28C:123\r\n:60F:C260312PLN100,00\r\n"
                      ":61:2603120312C25,50S03400001234//PLN12\r\n"
                      ":86:034~00PRZELEW~20N/1/2026~27JAN KOWALSKI~38PL27105014451000000012345678\r\n"
                      ":62F:C260312PLN125,50\r\n-\x03\r\n"
                      "\x01:20:MBANK\r\n:25:PL61109010140000071219812874\r\n:28C:124\r\n"
                      ":61:2603130313C10,00S03400001235//PLN13\r\n:86:034~20N/2/2026~27ANNA NOWAK\r\n-\x03\r\n")
        << QStringList{stmt.arg(QStringLiteral("123"), QStringLiteral("2026-03-12"), QStringLiteral("PLN"),
                                QStringLiteral("saldo")),
                       QStringLiteral("5 | + | 25.50 | PLN | 00001234//PLN12 | N/1/2026 |  | JAN KOWALSKI | "
                                      "27105014451000000012345678"),
                       stmt.arg(QStringLiteral("124"), QStringLiteral("2026-03-13"), QStringLiteral("PLN"),
                                QStringLiteral("bez salda")),
                       QStringLiteral("12 | + | 10.00 | PLN | 00001235//PLN13 | N/2/2026 |  | ANNA NOWAK | ")};

    // A code alone in the first field 86, the sub-fields in the second.
    QTest::newRow("two fields 86 for one line")
        << QString::fromUtf8(":20:ING\n:25:/PL61109010140000071219812874\n:28C:00012\n:60F:C260312PLN0,00\n"
                             ":61:2603120312C99,99NTRFNONREF//ING99\n:86:020\n"
                             ":86:~00VE02~20N/3/2026~32ZAKŁAD ŻÓŁĆ~33 SP. Z O.O.~38PL27105014451000000012345678\n"
                             ":62F:C260312PLN99,99\n-\n")
               .toUtf8()
        << QStringList{stmt.arg(QStringLiteral("00012"), QStringLiteral("2026-03-12"), QStringLiteral("PLN"),
                                QStringLiteral("saldo")),
                       QString::fromUtf8("5 | + | 99.99 | PLN | //ING99 | N/3/2026 |  | ZAKŁAD ŻÓŁĆ SP. Z O.O. | "
                                         "27105014451000000012345678")};

    // The title cut at a fixed width, the name in both pairs of sub-fields,
    // the payer's account in the title, further information apart, a field
    // of a tag nobody knows and a NUL byte in the title.
    QTest::newRow("Polish sub-fields as Pekao and Millennium fill them")
        << bytesOf(":20:P\n:25:/PL61109010140000071219812874\n:28C:8/2026\n:60F:C260312PLN0,00\n"
                      ":61:2603120312C10,00NTRFNONREF//PK1\n"
                      ":86:020~00VE02~20FV/3/2026~2122-222 WARSZAWA ~22Z RACH.: PL27 1050 1445~23 1000 0000 1234 56\n"
                      "78~27JAN KOWALSKI~32JAN KOWALSKI~60ref. 42\n"
                      ":61:2603120312C1,00NTRFNONREF//PK2\n"
                      ":86:020~20N/6/2026 za\x00 marzec\n:NS:22TEKST BANKU\n"
                      ":62F:C260312PLN11,00\n-\n")
        << QStringList{stmt.arg(QStringLiteral("8/2026"), QStringLiteral("2026-03-12"), QStringLiteral("PLN"),
                                QStringLiteral("saldo")),
                       QStringLiteral("5 | + | 10.00 | PLN | //PK1 | FV/3/202622-222 WARSZAWA Z RACH.: PL27 1050 1445 "
                                      "1000 0000 1234 5678 | ref. 42 | JAN KOWALSKI | 27105014451000000012345678"),
                       QStringLiteral("8 | + | 1.00 | PLN | //PK2 | N/6/2026 za marzec |  |  | ")};

    QTest::newRow("SWIFT envelope")
        << QByteArray("{1:F01BREXPLPWAXXX0000000000}{2:O9401200260312BREXPLPWAXXX00000000002603121200N}{4:\r\n"
                      ":20:MT940\r\n:25:/PL61109010140000071219812874\r\n:28C:00001/001\r\n:60F:C260311PLN0,00\r\n"
                      ":61:2603120312C12,00NTRFNONREF//SW1\r\n:86:020~20N/4/2026\r\n:62F:C260312PLN12,00\r\n"
                      "-}{5:{CHK:123456789ABC}}\r\n")
        << QStringList{stmt.arg(QStringLiteral("00001/001"), QStringLiteral("2026-03-12"), QStringLiteral("PLN"),
                                QStringLiteral("saldo")),
                       QStringLiteral("6 | + | 12.00 | PLN | //SW1 | N/4/2026 |  |  | ")};

    // "RC" is listed as "R-" and "RD" as "R+", and the currency comes from the :60F: balance.
    QTest::newRow("reversals in a euro account")
        << QByteArray(":20:E\n:25:/PL61109010140000071219812874\n:28C:3\n:60F:C260311EUR0,00\n"
                      ":61:2603120312RC5,00NTRFNONREF//R1\n:86:020~20zwrot\n"
                      ":61:2603120312RD7,00NTRFNONREF//R2\n:86:020~20korekta\n"
                      ":61:2603120312C3,00NTRFNONREF//R3\n:86:020~20N/1/2026\n:62F:C260312EUR5,00\n-\n")
        << QStringList{stmt.arg(QStringLiteral("3"), QStringLiteral("2026-03-12"), QStringLiteral("EUR"),
                                QStringLiteral("saldo")),
                       QStringLiteral("5 | R- | 5.00 | EUR | //R1 | zwrot |  |  | "),
                       QStringLiteral("7 | R+ | 7.00 | EUR | //R2 | korekta |  |  | "),
                       QStringLiteral("9 | + | 3.00 | EUR | //R3 | N/1/2026 |  |  | ")};

    // Amounts with a third decimal of zero, the structured reference, the
    // bank's own text as the title, the ultimate debtor, a batch of two
    // transactions and a reversal in euro.
    QTest::newRow("camt.053.001.08")
        << QString::fromUtf8(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\">\n"
               "<BkToCstmrStmt><GrpHdr><MsgId>M2</MsgId><CreDtTm>2026-03-14T06:00:00</CreDtTm></GrpHdr>\n"
               "<Stmt><Id>2026/047</Id>\n"
               "<Acct><Id><IBAN>PL61109010140000071219812874</IBAN></Id><Ccy>PLN</Ccy></Acct>\n"
               "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"PLN\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
               "<Dt><Dt>2026-03-13</Dt></Dt></Bal>\n"
               "<Ntry><Amt Ccy=\"PLN\">18.150</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-03-13</Dt></BookgDt>"
               "<AcctSvcrRef>E1</AcctSvcrRef>\n"
               "<NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>\n"
               "<RltdPties><Dbtr><Pty><Nm>Spółdzielnia</Nm></Pty></Dbtr><UltmtDbtr><Pty><Nm>Jan Kowalski</Nm></Pty>"
               "</UltmtDbtr></RltdPties>\n"
               "<RmtInf><Strd><CdtrRefInf><Ref>N/7/2026</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>\n"
               "<Ntry><Amt Ccy=\"PLN\">30.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2026-03-13</Dt></BookgDt>"
               "<AcctSvcrRef>E2</AcctSvcrRef>\n"
               "<NtryDtls>\n"
               "<TxDtls><Refs><TxId>T1</TxId></Refs><Amt Ccy=\"PLN\">10.00</Amt><RmtInf><Ustrd>N/8/2026</Ustrd></RmtInf>"
               "</TxDtls>\n"
               "<TxDtls><Refs><TxId>T2</TxId></Refs><Amt Ccy=\"PLN\">20.00</Amt><AddtlTxInf>Zapłata N/9/2026</AddtlTxInf>"
               "</TxDtls>\n"
               "</NtryDtls></Ntry>\n"
               "<Ntry><Amt Ccy=\"EUR\">5.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><RvslInd>true</RvslInd><BookgDt><Dt>2026-03-13"
               "</Dt></BookgDt></Ntry>\n"
               "</Stmt></BkToCstmrStmt></Document>\n")
               .toUtf8()
        << QStringList{stmt.arg(QStringLiteral("2026/047"), QStringLiteral("2026-03-13"), QStringLiteral("PLN"),
                                QStringLiteral("saldo")),
                       QStringLiteral("7 | + | 18.15 | PLN | E1 | N/7/2026 |  | Jan Kowalski | "),
                       QStringLiteral("13 | + | 10.00 | PLN | E2#1 | N/8/2026 |  |  | "),
                       QString::fromUtf8("14 | + | 20.00 | PLN | E2#2 | Zapłata N/9/2026 |  |  | "),
                       QStringLiteral("16 | R+ | 5.00 | EUR |  |  |  |  | ")};
}

void TestBankStatement::banksOwnShapes()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QCOMPARE(described(readBankStatements(file)), expected);
}

// PKO BP writes ISO-8859-2 with 0xFF in empty sub-fields, older BPH files
// are in code page 852; each is read in its own.
void TestBankStatement::codePageDetected_data()
{
    QTest::addColumn<int>("coding");
    QTest::newRow("ISO-8859-2") << int(StatementCoding::Iso8859_2);
    QTest::newRow("CP852") << int(StatementCoding::Cp852);
}

void TestBankStatement::codePageDetected()
{
    QFETCH(int, coding);
    const QString text = QString::fromUtf8(
        ":20:PKO\r\n:25:/PL61109010140000071219812874\r\n:28C:7/2026\r\n:60F:C260312PLN0,00\r\n"
        ":61:260312C386,40NTRF//PKO1\r\n"
        ":86:020~00VE02~20Opłata N/5/2026 dla URZĄD~21 MIASTA ŚWINOUJŚCIE~22ÿÿÿÿ~27MIKOŁAJCZYK~28ÿÿ\r\n"
        ":62F:C260312PLN386,40\r\n-\r\n");
    // The same text is encoded in the tested code page; detectedCoding has to recognise it, and
    // the 0xFF fillers in sub-fields 22 and 28 must vanish from the title and the name.
    const QByteArray file = encoded(text, StatementCoding(coding));
    QCOMPARE(int(detectedCoding(file)), coding);
    // value(1) is the first statement line, right after the statement row.
    QCOMPARE(described(readBankStatements(file)).value(1),
             QString::fromUtf8("5 | + | 386.40 | PLN | //PKO1 | Opłata N/5/2026 dla URZĄD MIASTA ŚWINOUJŚCIE |  | "
                               "MIKOŁAJCZYK | "));
    // The clerk's choice holds over the guess.
    QVERIFY(!described(readBankStatements(file, StatementCoding::Windows1250))
                 .value(1)
                 .contains(QString::fromUtf8("ŚWINOUJŚCIE")));
}

// An identifier named in a title that the bank cut into chunks: cut in two,
// or with the next chunk glued onto it.
void TestBankStatement::cutTitlesMatch_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QString>("identifier");
    QTest::newRow("next chunk glued on") << QStringList{QStringLiteral("FV/3/2026"), QStringLiteral("22-222 WARSZAWA")}
                                         << QStringLiteral("FV/3/2026");
    QTest::newRow("cut in two") << QStringList{QStringLiteral("ZAPLATA FV/3/20"), QStringLiteral("26 DZIEKUJE")}
                                << QStringLiteral("FV/3/2026");
    QTest::newRow("structured reference") << QStringList{QStringLiteral("ZA MARZEC"), QStringLiteral("N/7/2026")}
                                          << QStringLiteral("N/7/2026");
}

void TestBankStatement::cutTitlesMatch()
{
    QFETCH(QStringList, chunks);
    QFETCH(QString, identifier);
    // Both receivables belong to contractor 5; only the title parts decide which one is matched.
    PaymentMatcher m{QString()};
    m.addContractor(5, QStringLiteral("Jan Kowalski"), QString());
    m.addReceivable({1, 5, QStringLiteral("FV/3/2026"), QDate(2026, 3, 1), Currency::fromUnits(100000)});
    m.addReceivable({2, 5, QStringLiteral("N/7/2026"), QDate(2026, 3, 1), Currency::fromUnits(100000)});
    StatementLine l;
    // titleParts keeps the bank's chunk boundaries, while title is the chunks glued together as a
    // parser would leave them.
    l.titleParts = chunks;
    l.title = chunks.join(QString());
    QCOMPARE(m.match(l).identifier, identifier);
}

void TestBankStatement::damagedFileNamesTheLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    try {
        readBankStatements(file);
        // Reaching this point means the file was read without an exception.
        QFAIL("the damaged file was read");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestBankStatement)
#include "tst_bank_statement.moc"
