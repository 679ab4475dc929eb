#pragma once

#include "platform/store/schema.h"

namespace bookkeeping {

// Declares the tables this program owns.
void declareTables(store::Catalog &catalog);

// The marks of a document of "ddkn" and "ddknzo".
namespace mark {
inline constexpr const char *Receivable = "N";     // Rodzaj: "Należność"
inline constexpr const char *Payment = "Z";        // Rodzaj: "Zapłata"
inline constexpr const char *Posted = "K";         // Zatwierdzony
inline constexpr const char *Reversed = "X";       // Storno
inline constexpr const char *PartlySettled = "C";  // Rozliczony
inline constexpr const char *Settled = "R";        // Rozliczony
inline constexpr const char *OpeningBalance = "BO"; // Dsymbol of a carried-over document
} // namespace mark

} // namespace bookkeeping
