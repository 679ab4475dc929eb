#pragma once

#include "platform/store/database.h"

#include <functional>

namespace bookkeeping {

// "Rozrachunki": pairs posted payments with posted receivables of the same
// contractor and identifier over the whole book of the current year, and
// hands the receivables still open to the reminders of rivovo ("sfkrn").
// Each of the two runs in one transaction: after a failure the book (or
// "sfkrn") is as it was before.
class Settlement {
public:
    enum class Mode {
        Normal = 0,       // "Normalne - nie rozliczone zapisy": builds on the state left before
        Rebuild = 1,      // "Pełna odbudowa rozrachunków": every document open again, then matched
        WithdrawOnly = 2, // "Tylko wycofanie wszystkich rozliczeń": every document open again
    };

    // Told the steps done out of `total`; the window moves its bar and repaints.
    using Progress = std::function<void(int done, int total)>;

    struct Result {
        int documents = 0;   // documents of the book
        int receivables = 0; // open receivables served
        int changed = 0;     // documents whose amount to settle or mark changed
    };

    explicit Settlement(store::Database &db);

    // Throws store::Error; then nothing has changed.
    Result run(Mode mode, const Progress &progress = {});

    // Replaces "sfkrn" with the posted, not reversed receivables still open
    // (amount left above 0), numbered from "Id_sfkrn" of "param" onwards.
    // Returns how many were written. Throws store::Error; then "sfkrn" and the
    // counter are as they were.
    int exportOpenReceivables(const Progress &progress = {});

private:
    store::Database &db_;
};

} // namespace bookkeeping
