#pragma once

#include <QDate>

namespace store { class Database; }

namespace dunning {

// What "Usunięcie danych" deletes: records dated from `from` to `to`, both
// included; an empty date is the earliest date there is, so two empty ends
// take exactly the records without a date.
struct DeletionChoice {
    QDate from, to;
    bool entries = true;   // "Zapisy nie rozliczone"
    bool reminders = true; // "Upomnienia"
    bool titles = true;    // "Tytuły wykonawcze"
};

struct DeletionCounts {
    int entries = 0, reminders = 0, positions = 0, titles = 0, positionsFreed = 0;
};

// The deletion as one transaction: everything chosen or, on an error, nothing.
class DataDeletion {
public:
    explicit DataDeletion(store::Database &db) : db_(db) {}
    // Throws store::Error; then nothing is deleted.
    DeletionCounts run(const DeletionChoice &choice);

private:
    store::Database &db_;
};

} // namespace dunning
