#pragma once

#include "platform/store/database.h"

#include <QDate>
#include <QStringList>

#include <functional>

namespace bookkeeping {

// The change of the bookkeeping year: the year close with its opening
// balance ("Bilans otwarcia") and the deletion of every document of the book.
// Each runs in one transaction: after a failure, or when the program is
// killed halfway, the book and its year are as they were.
class YearEnd {
public:
    using Progress = std::function<void(int done, int total)>;

    struct Result {
        int archived = 0; // settled or reversed, moved to "ddknzo"
        int carried = 0;  // open, now opening-balance documents "BO"
        int kept = 0;     // not posted, left as they are
        int newYear = 0;
    };

    explicit YearEnd(store::Database &db);

    // True when some document of the book has not been posted.
    bool hasEnteredDocuments();

    // Closes the year: posted documents that are settled or reversed go to
    // "ddknzo" whole; posted open ones become entered documents "BO" of the
    // new year numbered from 1 in the order given (columns of "ddkn"; the
    // record number decides between equal values), dated `today`, with their
    // open amount as the amount; "Rok" of "dparam" goes up by one.
    // Throws store::Error; then nothing has changed.
    Result closeYear(const QDate &today, const QStringList &order = {}, const Progress &progress = {});

    // Deletes every document of the current year and sets the book's year;
    // the archive, the dictionaries and the counters stay. Returns how many
    // documents went. Throws store::Error; then nothing has changed.
    int deleteAllDocuments(int year);

    // The columns of an index of "ddkn", for the order of the numbering.
    static QStringList indexColumns(store::Database &db, const QString &indexName);

private:
    store::Database &db_;
};

} // namespace bookkeeping
