#pragma once

#include "platform/store/schema.h"

namespace store { class Database; }

namespace common {

// Declares the tables that several programs open: "ek", "sfkrn", "param",
// "so", "user", "ver", "eus", "ewoj" and the scratch table "temp1".
void declareTables(store::Catalog &catalog);

// Record codes of "sfkrn". "NALZAP" holds the character code of the side.
inline constexpr int kEntryReceivable = 78;     // "NALZAP" "N": a receivable (należność), the side that is dunned
inline constexpr int kEntryPayment = 90;        // "NALZAP" "Z": a payment not yet settled
inline constexpr int kDebitAccountByHand = 222; // "KWNDAT_1" of entries added by hand; with "opcje4" the only one shown
inline constexpr int kCreditAccountHidden = 203; // "KMADAT_1" of the payments that "opcje4" hides

// Layout of the data-version tables ("ver", and the same columns in "dver").
store::TableDef versionTable(const QString &name);

// Opens the alias and checks that the database holds every table and column
// the running program declared; a database that Upgrade has not brought up to
// date is refused (store::Error) before any window works on it.
store::Database *openUpgradedAlias(const QString &connection);

// The layout version every program of the suite is built for.
inline constexpr const char *kDataVersion = "8.00";

} // namespace common
