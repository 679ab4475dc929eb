#pragma once

#include "platform/store/database.h"
#include "platform/store/table.h"

#include <QVariantMap>

namespace bookkeeping {

// The rules of an accounting document of "ddkn": its defaults, the check it
// must pass, numbering per symbol, posting, deletion and reversal. Each step
// the clerk sees as one runs in one transaction; the view passed in is the
// program's view of "ddkn", its current record the document.
class Documents {
public:
    explicit Documents(store::Database &db);

    // Fills the record just appended to `ddkn`: the next record number of
    // "dparam" (used up even when the document is cancelled), the book's year
    // and the codes that start at 0.
    void fillNew(store::Table &ddkn);
    // The number the next document of `symbol` gets; 0 when there is none.
    qint64 nextNumber(const QString &symbol);
    // The book's year: "Rok" of "dparam".
    int year();

    // The identifier of the document being edited without the spaces around it.
    static void trimIdentifier(store::Table &ddkn);

    // The check of a document being entered: the message of the first step
    // that fails, empty when it passes. Empty codes and amounts become 0.
    QString check(store::Table &ddkn);

    // "OK" of the document window: the check, the symbol's counter moved on,
    // the amounts as saved and the document posted, all in one transaction
    // (two desks never save one symbol and number twice). Returns the check's
    // message, when it failed nothing is written; throws store::Error when the
    // store refuses the write.
    QString save(store::Table &ddkn);

    // "Zapisz i kopiuj": what the copy takes over from the saved document, and
    // the copy itself, appended with the symbol's next number.
    static QVariantMap copiedValues(const store::FieldReader &doc);
    void appendCopy(store::Table &ddkn, const QVariantMap &values);

    enum class Outcome { Done, AlreadyPosted, NotPosted, AlreadyReversed, Settled };

    // Posts the current document (read again first): "K" and the amount to settle.
    Outcome post(store::Table &ddkn);
    // Posts every entered document of the book, all or none. Returns how many.
    int postAll();
    // Deletes the current document unless it has been posted meanwhile.
    Outcome remove(store::Table &ddkn);
    // Saves the identifier typed for the current posted document, unless it
    // has been settled (or is no longer posted) meanwhile.
    Outcome changeIdentifier(store::Table &ddkn);
    // Reverses the current posted document and opens its whole identifier
    // group again with the full amounts, in one transaction.
    Outcome reverse(store::Table &ddkn);

    // "Kontrola numerów rekordów": no record number of "ddkn" at or above the
    // counter. Returns the counter afterwards.
    qint64 repairCounter();

    // "Sprawdzenie dekretów": walks the view in its order, asking to set empty
    // codes to 0 and stopping after the first document with a code missing
    // from its dictionary; tells the result. True when nothing was missing.
    bool checkCodes(store::Table &ddkn);

private:
    // The document as stored now, read inside the caller's transaction.
    struct StoredState {
        bool exists = false, posted = false, settled = false;
    };
    StoredState storedState(qint64 id);
    bool exists(const QString &table, const QString &column, const QVariant &value);
    store::Database &db_;
};

} // namespace bookkeeping
