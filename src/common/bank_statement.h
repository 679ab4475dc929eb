#pragma once

#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace common {

// One booked line of a bank statement.
struct StatementLine {
    int fileLine = 0;        // the line of the file it starts on
    QDate date;              // booking date (value date when there is none)
    text::Currency amount;   // always positive
    bool credit = false;     // money in; only these become payments
    QString title;           // the transfer's title, sub-fields joined
    QString payerName;
    QString payerAddress;
    QString payerAccount;    // digits
    QStringList paidTo;      // accounts the money may have been paid to (digits), best first
};

struct BankStatement {
    QString account; // digits of the statement's account
    QString number;
    QDate date;
    QList<StatementLine> lines;
};

// The statements of a file in MT940 (with the Polish sub-fields of field 86,
// "~" or "<" as their separator) or in camt.053. A file that cannot be read
// throws store::Error with a Polish message naming its line; nothing is
// returned then. Texts are UTF-8, else Windows-1250.
QList<BankStatement> readBankStatements(const QByteArray &content);
QList<BankStatement> readBankStatementFile(const QString &fileName);

} // namespace common
