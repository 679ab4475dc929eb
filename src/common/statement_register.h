#pragma once

#include "common/bank_statement.h"
#include "platform/store/database.h"

#include <QSet>

namespace common {

// The register of bank statements taken in ("wyciag", "wyciagp"): a
// statement is known by its program, account and number (and date).
class StatementRegister {
public:
    StatementRegister(store::Database &db, const QString &program) : db_(db), program_(program) {}

    struct Entry {
        bool known = false;
        bool closed = false;  // finished: a second import changes nothing
        QDate importedOn;
        QString importedAt;   // "HH:mm"
        QSet<int> bookedLines;
    };
    // As stored now; read inside the caller's transaction when it decides.
    Entry find(const BankStatement &st);

    // The message for a statement taken in already.
    static QString alreadyImported(const BankStatement &st, const Entry &e);

    // Records the lines booked now and whether the statement is finished.
    // Runs inside the caller's transaction.
    void record(const BankStatement &st, const QList<int> &bookedLines, bool closed);

private:
    store::Database &db_;
    QString program_;
};

} // namespace common
