#pragma once

#include "platform/store/schema.h"

namespace loader {

// Declares the tables this program owns.
void declareTables(store::Catalog &catalog);

} // namespace loader
