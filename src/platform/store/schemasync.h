#pragma once

#include "database.h"

#include <QStringList>

namespace store {

// Brings the physical layout of the database up to the declared one: creates
// missing tables and indexes, adds missing columns, rebuilds an index whose
// columns changed. Keeps every record. Returns a line per change made.
QStringList syncSchema(Database &db, const QStringList &tables);

// What the database lacks of the declared layout, without changing anything:
// a line per missing table or column. Empty when every declared table and
// column is there (programs then know the database has been upgraded).
QStringList schemaGaps(Database &db, const QStringList &tables);

// Physical name of a declared index (index names belong to their table).
QString physicalIndexName(const TableLayout &table, const IndexDef &index);

// Column type as written in CREATE TABLE.
QString sqlColumnType(const FieldDef &field, bool server);

} // namespace store
