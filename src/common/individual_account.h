#pragma once

#include "platform/store/database.h"

#include <QString>

namespace common {

// Individual account numbers: the bank gives the office a prefix (its
// eight-digit sort code and the office's own digits); a contractor's account
// is the prefix followed by his "Numer", zero-padded to the 24 digits of a
// Polish account, with the two check digits of an IBAN (mod 97, country PL)
// in front. A payment to it names its payer whatever the title says.

inline constexpr int kAccountDigits = 26; // check digits and the 24 of the bank
inline constexpr const char *kPrefixColumn = "f_konto_prefiks"; // of "param"

// The digits of a text, spaces and dashes and everything else left out.
QString digitsOf(const QString &text);

// The two check digits an account of `bban` (24 digits) gets in Poland.
QString checkDigits(const QString &bban);

// True for 26 digits whose check digits are right ("PL" in front is allowed,
// spaces are ignored).
bool accountChecksumOk(const QString &account);

// The contractor's 26-digit account; empty when the prefix is not set, is not
// made of at least 8 digits, or leaves too few digits for the number.
QString individualAccount(const QString &prefix, qint64 contractorNumber);

// The contractor's number an individual account of `prefix` stands for; -1
// when the account is not one of them.
qint64 contractorOfAccount(const QString &prefix, const QString &account);

// "12 3456 7890 ..." as account numbers are printed.
QString groupedAccount(const QString &account);

// The prefix kept in "param"; empty when not set (or the column is missing on
// a database not yet upgraded).
QString readAccountPrefix(store::Database &db);

} // namespace common
