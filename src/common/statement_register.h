#pragma once

#include "common/bank_statement.h"
#include "platform/store/database.h"

#include <QSet>

#include <optional>

namespace common {

// The register of bank statements taken in ("wyciag", "wyciagp"): a
// statement is known by its program, account and number (and date), each
// booked line by its key, whatever statement it came in.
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

    // The keys of a statement's lines, in their order: the bank's own
    // reference where the file gives one, else what the line says (a second
    // line saying the same within the statement gets a key of its own).
    static QStringList lineKeys(const BankStatement &st);

    // Where a line of this key was booked: "już zaksięgowana z wyciągu nr …
    // z dnia …"; nothing when it was not.
    std::optional<QString> bookedAs(const QString &key);

    // The message for a statement taken in already.
    static QString alreadyImported(const BankStatement &st, const Entry &e);

    // Records the lines booked now and whether the statement is finished.
    // Runs inside the caller's transaction.
    void record(const BankStatement &st, const QList<int> &bookedLines, bool closed);

private:
    store::Database &db_;
    QString program_;
};

// Refuses statements of an account that is not the office's ("f_konto" of
// "param") nor an individual account of its prefix, naming both; with
// neither set, every account is taken.
void checkOfficeAccount(store::Database &db, const QList<BankStatement> &statements);

// What a line that cannot be booked by itself is listed with: a reversal, a
// payment in another currency; empty for a payment.
QString notBookable(const StatementLine &line);

} // namespace common
