#pragma once

#include "platform/store/database.h"

#include <QStringList>

namespace tools {

// Fills a database without contractors with a small sample office: contractors,
// their unsettled entries, interest rates, tax offices, voivodeships and the
// body's data. Tables that already hold records are left alone. Runs inside the
// caller's transaction. Returns a line per table filled.
QStringList addDemoData(store::Database &db);

} // namespace tools
