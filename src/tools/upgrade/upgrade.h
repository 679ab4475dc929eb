#pragma once

#include <QString>
#include <QStringList>

namespace tools {

// Declares the tables of every program into store::Catalog::instance().
// Safe to call more than once.
void declareAllTables();

struct UpgradeReport {
    QStringList lines;    // what was done, one line per step, for the user
    bool created = false; // the database file did not exist before
    bool changed = false; // anything at all was written
    QStringList warnings; // what the administrator must set right, written or not
};

// Creates the database of `directory` when it has none, or brings an existing
// one up to the current layout and data version, keeping every record. Adds
// the single records of the parameter tables and the first user when they are
// missing. With `demo`, adds a small sample data set to a database without
// contractors. All in one transaction: a failure leaves the database as it was
// (and removes a database file this call created). Throws store::Error.
UpgradeReport upgradeDatabase(const QString &directory, bool demo = false);

// "Baza danych jest aktualna (wersja 8.00)."
QString upgradeDoneText();

} // namespace tools
