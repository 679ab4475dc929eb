#include "common/bank_statement.h"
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

} // namespace

class TestBankStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mt940BothSeparators_data();
    void mt940BothSeparators();
    void camt053();
    void damagedFileNamesTheLine_data();
    void damagedFileNamesTheLine();
};

void TestBankStatement::mt940BothSeparators_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("tilde, UTF-8") << mt940(QLatin1Char('~')).toUtf8();
    QTest::newRow("angle, Windows-1250") << text::encodeWindows1250(mt940(QLatin1Char('<')));
}

void TestBankStatement::mt940BothSeparators()
{
    QFETCH(QByteArray, file);
    const QList<BankStatement> all = readBankStatements(file);
    QCOMPARE(all.size(), 1);
    const BankStatement &st = all.first();
    QCOMPARE(st.account, QStringLiteral("61109010140000071219812874"));
    QCOMPARE(st.number, QStringLiteral("00045/001"));
    QCOMPARE(st.date, QDate(2026, 3, 13));
    QCOMPARE(st.lines.size(), 2);
    const StatementLine &in = st.lines[0];
    QVERIFY(in.credit);
    QCOMPARE(in.fileLine, 5);
    QCOMPARE(in.date, QDate(2026, 3, 12));
    QCOMPARE(in.amount, Currency::fromUnits(1500000));
    QCOMPARE(in.title, QString::fromUtf8("Opłata N/1/2026 za dzierżawę marzec"));
    QCOMPARE(in.payerName, QString::fromUtf8("Łucja Śliwińska"));
    QCOMPARE(in.payerAddress, QString::fromUtf8("ul. Długa 5 Łódź"));
    QCOMPARE(in.payerAccount, QStringLiteral("27105014451000000012345678"));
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
    QCOMPARE(in.fileLine, 11);
    QCOMPARE(in.amount, Currency::fromUnits(805000));
    QCOMPARE(in.date, QDate(2026, 3, 13));
    QCOMPARE(in.payerName, QString::fromUtf8("Zakład Żółć"));
    QCOMPARE(in.payerAccount, QStringLiteral("27105014451000000012345678"));
    QCOMPARE(in.title, QString::fromUtf8("Wpłata za marzec"));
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
}

void TestBankStatement::damagedFileNamesTheLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    try {
        readBankStatements(file);
        QFAIL("the damaged file was read");
    } catch (const store::Error &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestBankStatement)
#include "tst_bank_statement.moc"
