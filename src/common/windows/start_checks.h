#pragma once

#include <QString>

namespace store { class Table; }

namespace common {

class TFLogin;

// The checks every program runs at its first activation.

// True when the database has the data version the programs expect. Otherwise
// the clerk is told to upgrade, Upgrade is started (its start error told,
// with `programSuffix` after the text where a program names it) and the
// caller closes its main window.
bool dataVersionAccepted(store::Table &ver, const QString &programSuffix = QString());

// The log-in dialog over the users table; true when the clerk logged in.
bool logIn(TFLogin &dialog, store::Table &users);

} // namespace common
