#include "tables.h"

using namespace store;

namespace dunning {

void declareTables(Catalog &catalog)
{
    (void)catalog;
}

} // namespace dunning
