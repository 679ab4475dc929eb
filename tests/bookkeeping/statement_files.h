#pragma once

#include <QFile>
#include <QString>

// Statements the bank would send for the book of the tests: the office's
// account 61 1090 1014 0000 0712 1981 2874, individual accounts of the prefix
// 1090 1014 7777 (contractor 5: 35 1090 1014 7777 0000 0000 0005).
namespace statements {

// Five payments in, one fee out; field 86 with "~" or "<" between sub-fields:
//  line 5:  to contractor 5's own account, a title naming nothing;
//  line 8:  to contractor 5's own account, naming N/2/2026;
//  line 11: to the office's account, naming N/3/2026 (contractor 7);
//  line 13: the NIP of contractor 7 in the title;
//  line 15: nothing to go by;
//  line 17: the bank's fee.
inline QString mt940(QChar sep = QLatin1Char('~'), const QString &number = QStringLiteral("00045/001"))
{
    QString t = QString::fromUtf8(
        ":20:ST260312\n"
        ":25:/PL61109010140000071219812874\n"
        ":28C:%1\n"
        ":60F:C260311PLN1000,00\n"
        ":61:2603120312C150,00NTRFNONREF//B1\n"
        "35109010147777000000000005\n"
        ":86:020~00VE02~20Wpłata~27Łucja Śliwi~28ńska\n"
        ":61:2603120312C40,00NTRFNONREF//B2\n"
        "35109010147777000000000005\n"
        ":86:020~00VE02~20Rata N/2/2026~27Łucja Śliwińska\n"
        ":61:2603120312C99,99NTRFNONREF//B3\n"
        ":86:020~00VE02~20Zapłata za N/3/2026~21 dzierżawa~27Zakład Żółć\n"
        ":61:2603120312C10,00NTRFNONREF//B4\n"
        ":86:020~00VE02~20NIP 526-000-12-46 opłata~27Zakład Żółć\n"
        ":61:2603120312C5,00NTRFNONREF//B5\n"
        ":86:020~00VE02~20Darowizna~27Jan Kowalski\n"
        ":61:2603120312D2,00NTRFNONREF//B6\n"
        ":86:073~00PR~20Prowizja\n"
        ":62F:C260312PLN1302,99\n"
        "-\n").arg(number);
    t.replace(QLatin1Char('~'), sep);
    return t;
}

inline QString write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace statements
