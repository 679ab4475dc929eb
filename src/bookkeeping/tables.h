#pragma once

#include "platform/store/schema.h"

namespace bookkeeping {

// Declares the tables this program owns.
void declareTables(store::Catalog &catalog);

} // namespace bookkeeping
