#pragma once

#include <QVariant>

namespace store { class Database; }

namespace common {

// The duplicate checks of the contractor editor: how many contractors other
// than the one with "Id_EK" `ownId` already have this "Numer", or this "NIP".
int contractorsWithNumber(store::Database &db, const QVariant &number, const QVariant &ownId);
// NIPs are compared by what they are made of: "5213017547" is the same as
// "521-301-75-47" or "PL 521 301 75 47".
int contractorsWithNip(store::Database &db, const QString &nip, const QVariant &ownId);

// The NIP without its spaces and dashes and a leading "PL", letters in capitals.
QString nipKey(const QString &nip);
// False for a Polish NIP ("PL" in front allowed) whose tenth digit is not the
// one its first nine give, or that has not ten digits; a foreign number (other
// letters) is not checked.
bool nipControlDigitOk(const QString &nip);

} // namespace common
