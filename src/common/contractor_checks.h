#pragma once

#include <QVariant>

namespace store { class Database; }

namespace common {

// The duplicate checks of the contractor editor: how many contractors other
// than the one with "Id_EK" `ownId` already have this "Numer", or this "NIP".
int contractorsWithNumber(store::Database &db, const QVariant &number, const QVariant &ownId);
int contractorsWithNip(store::Database &db, const QString &nip, const QVariant &ownId);

} // namespace common
