#pragma once

#include "schema.h"

#include <QVariantMap>

namespace store {

struct FilterSql {
    QString sql;
    QVariantMap params;
};

// Translates a filter expression such as "anulowane<>true" or
// "Zatwierdzony = 'K' AND Storno = '' AND Kwota > 0" into SQL over the table's
// columns. Literals become bound parameters named with `paramPrefix`. An empty
// value never equals a given one, as in the tables the programs came from:
// "anulowane<>true" holds for a record whose flag was never set. Throws Error.
FilterSql translateFilter(const QString &expression, const TableLayout &table,
                          const QString &paramPrefix = QStringLiteral("f"));

} // namespace store
