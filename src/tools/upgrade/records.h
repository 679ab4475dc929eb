#pragma once

#include "platform/store/database.h"

#include <QVariantMap>

namespace tools {

// Small record helpers for the set-up of a database.

qint64 countRows(store::Database &db, const QString &table);
// Row id of the first record (the one every program works on); 0 when none.
qint64 firstRowId(store::Database &db, const QString &table);
// Appends one record through a view, so that the store's rules for empty
// values, widths and autoincrement columns hold. Returns its row id.
qint64 insertRecord(store::Database &db, const QString &table, const QVariantMap &values);

} // namespace tools
