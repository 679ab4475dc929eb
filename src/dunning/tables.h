#pragma once

#include "platform/store/schema.h"

namespace dunning {

// Declares the tables this program owns.
void declareTables(store::Catalog &catalog);

} // namespace dunning
