#include "tables.h"

using namespace store;

namespace bookkeeping {

void declareTables(Catalog &catalog)
{
    (void)catalog;
}

} // namespace bookkeeping
