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
    bool reversal = false;   // the bank's correction of an earlier line: never booked by itself
    QString currency;        // "PLN" unless the file says otherwise
    QString reference;       // the bank's own reference of the line; empty when the file gives none
    QString title;           // the transfer's title, the bank's chunks joined
    QStringList titleParts;  // the chunks as the bank cut them
    QString details;         // further information of the bank (sub-fields 60-63)
    QString payerName;
    QString payerAddress;
    QString payerAccount;    // digits
    QStringList paidTo;      // accounts the money may have been paid to (digits), best first
};

struct BankStatement {
    QString account; // digits of the statement's account
    QString number;
    QDate date;
    QString currency;           // of the account, "PLN" unless the file says otherwise
    bool closingBalance = true; // false for a report of payments without a closing balance
    QList<StatementLine> lines;
};

// The code page of an MT940 file; camt files name theirs.
enum class StatementCoding { Detect, Utf8, Windows1250, Iso8859_2, Cp852 };

// The name of a code page, as the statement windows offer it.
QString codingName(StatementCoding c);
// The code page the bytes are read in when the file does not say.
StatementCoding detectedCoding(const QByteArray &content);

// The statements of a file in MT940 (with the Polish sub-fields of field 86,
// "~" or "<" as their separator, in a SWIFT envelope or the blocks of a
// bank's own) or in camt.053. A file that cannot be read throws store::Error
// with a Polish message naming its line; nothing is returned then.
QList<BankStatement> readBankStatements(const QByteArray &content, StatementCoding coding = StatementCoding::Detect);
QList<BankStatement> readBankStatementFile(const QString &fileName, StatementCoding coding = StatementCoding::Detect);

} // namespace common
