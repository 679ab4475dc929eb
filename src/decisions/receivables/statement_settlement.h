#pragma once

#include "common/bank_statement.h"
#include "common/payment_matching.h"
#include "common/statement_register.h"
#include "platform/store/database.h"

namespace decisions {

// Bank statements taken in by decyzje: each credit line matched to an open
// receivable of a decision settles it as "Rozlicz" does (one-time: the
// payment date; cyclic: the amount paid with the decision's prepayment), all
// lines in one transaction; the lines that find nothing, or cannot settle
// theirs, are listed. Throws store::Error with the clerk's message; nothing
// is written then.
class StatementSettlement {
public:
    struct Line {
        int statement = 0;
        int index = 0;
        common::StatementLine line;
        common::PaymentMatcher::Proposal proposal;
        QString contractorName;
        QString outcome; // after settle(): what became of it
        // Why the line is not settled at all: booked before, repeated in the
        // file, a reversal, another currency.
        QString blocked;
        bool settled = false;
    };

    explicit StatementSettlement(store::Database &db);

    void load(const QString &fileName, common::StatementCoding coding = common::StatementCoding::Detect);
    void load(const QList<common::BankStatement> &statements);
    const QList<common::BankStatement> &statements() const { return statements_; }
    const QList<Line> &lines() const { return lines_; }

    // Settles every matched line that pays what is due (more: the rest is
    // shown, and for a cyclic receivable kept as the decision's prepayment;
    // less: left open for the clerk); returns how many receivables were
    // settled.
    int settle();

private:
    store::Database &db_;
    common::StatementRegister register_;
    QList<common::BankStatement> statements_;
    QList<Line> lines_;
};

} // namespace decisions
