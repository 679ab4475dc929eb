#pragma once

#include "platform/report/page.h"

namespace store { class Database; class Query; class Table; }

namespace dunning {

// "ZESTAWIENIE ZAPISÓW NIE ROZLICZONYCH - UPOMNIEŃ - TYTUŁÓW WYK." over the
// entries joined with their reminders and titles.
report::Document unsettledWithRemindersList(store::Query &entriesWithReminders);
// The same title over the entries of the view, each with its reminder and the
// titles made from that reminder.
report::Document unsettledSummary(store::Table &entries, store::Database &db);

// Actions 33 and 34 and the unsettled-entries register's "Ewidencja" and "Zestawienie".
void printUnsettledList();
void printUnsettledSummary();
void registerUnsettledListings();

} // namespace dunning
