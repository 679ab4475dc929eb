#include "tables.h"

using namespace store;

namespace loader {

void declareTables(Catalog &catalog)
{
    (void)catalog;
}

} // namespace loader
