#include "tables.h"

using namespace store;

namespace decisions {

void declareTables(Catalog &catalog)
{
    (void)catalog;
}

} // namespace decisions
