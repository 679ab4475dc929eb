#pragma once

#include "platform/store/schema.h"

namespace decisions {

// Declares the tables this program owns.
void declareTables(store::Catalog &catalog);

} // namespace decisions
