#pragma once

#include "platform/store/schema.h"

namespace common {

// Declares the tables that several programs open: "ek", "sfkrn", "param",
// "so", "user", "ver", "eus", "ewoj" and the scratch table "temp1".
void declareTables(store::Catalog &catalog);

// Layout of the data-version tables ("ver", and the same columns in "dver").
store::TableDef versionTable(const QString &name);

// The layout version every program of the suite is built for.
inline constexpr const char *kDataVersion = "8.00";

} // namespace common
