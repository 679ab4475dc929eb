#pragma once

#include "common/ddiacrit.h"

#include <QString>

#include <optional>

namespace loader {

// A whole number in 32 bits: an optional sign and digits, nothing else.
std::optional<qint32> readInteger(QStringView text);

// Which prefix takes a debit account: 1 for `wn1`, 2 for `wn2`, 0 for
// neither. An empty prefix takes nothing; the comparison is exact.
int matchPrefix(const QString &account, const QString &wn1, const QString &wn2);

// The contractor number written in the account from the 1-based `position`
// to the end, blanks cut at both ends; nullopt when it is no whole number.
std::optional<qint32> contractorNumber(const QString &account, qint64 position);

// Characters 3 to 5 of the account as a number (the synthetic account of an
// entry), 0 when they are none.
qint32 syntheticAccount(const QString &account);

// Brings the Polish letters of the external texts into Windows-1250.
//
// The external texts arrive decoded as Windows-1250 from bytes that may be in
// another coding; the bytes are taken back, translated with Ddiacrit, and read
// as Windows-1250 again. A character that has no Windows-1250 byte cannot
// have come from one and is kept as it is.
class LetterConverter {
public:
    // `coding` is the option "PL": "0" copies texts unchanged, "1" Mazovia,
    // "2" code page 852, "3" and "4" the two standard rows, "5" a row the
    // table does not have (texts pass unchanged).
    explicit LetterConverter(const QString &coding);

    QString operator()(const QString &text) const;
    bool changesNothing() const { return identity_; }

    // The letter-table row of a coding, or -1 for none.
    static int sourceRow(const QString &coding);

private:
    common::Ddiacrit table_;
    bool identity_ = true;
};

} // namespace loader
