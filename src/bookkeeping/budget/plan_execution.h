#pragma once

#include "bookkeeping/budget/budget_classification.h"

#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QVariantMap>

namespace bookkeeping {

// The execution of the revenue plan by budget classification, cumulative
// from 1 January to the end of a month, as the statutory monthly report of a
// budget unit's revenue asks for it. Read from the posted, not reversed
// documents of the book ("ddkn") and of the closed years ("ddknzo").
//
// A debt is what one contractor owes under one identifier ("Diden") and one
// paragraph, as the settlement pairs them; a payment left on paragraph 0
// belongs to the paragraph of its debt. For each debt up to the period's end:
//   opening  the opening balance ("BO" documents of the year: receivables
//            less payments carried over),
//   due      receivables booked in the period and due by its end (no due
//            date: due on the day booked),
//   later    receivables booked in the period and due after it,
//   paid     payments booked in the period,
//   balance  opening + due + later - paid.
// The columns of a line then are
//   Należności             sum of opening + due,
//   Dochody wykonane       sum of paid,
//   Należności pozostałe   sum of the positive balances,
//     w tym zaległości     of those, what is past due: the balance less what
//                          is not yet due (payments settle the oldest first),
//   Nadpłaty               sum of the negative balances, as a positive amount.
// Należności - Dochody wykonane = Należności pozostałe - Nadpłaty holds
// unless receivables not yet due are booked; such a line is marked.
struct PlanLine {
    enum class Kind { Paragraph, Chapter, Section, Unclassified, Total };
    Kind kind = Kind::Paragraph;
    Classification code;   // of a sum line, the part it sums
    qint64 paragraph = -1; // "Numer" of "depar"; -1 for a plan without a paragraph and the sums
    QString name;
    text::Currency plan, due, paid, remaining, arrears, overpaid;
    text::Currency notYetDue; // what breaks the identity

    bool isSum() const { return kind == Kind::Chapter || kind == Kind::Section || kind == Kind::Total; }
    // Należności - Dochody wykonane against Należności pozostałe - Nadpłaty.
    bool breaksIdentity() const { return due - paid != remaining - overpaid; }
};

class PlanExecution {
public:
    explicit PlanExecution(store::Database &db) : db_(db) {}

    // The lines for the months 1..`month` of `year`: each classification
    // under its rozdział and dział (their sums before them), then the
    // paragraphs without a classification, then "Razem". Lines with nothing
    // in them are left out.
    QList<PlanLine> lines(int year, int month);

    static QDate periodEnd(int year, int month) { return QDate(year, month, 1).addMonths(1).addDays(-1); }

    // The two statements behind the lines (for the benchmark): the
    // documents' figures per paragraph, and the plan per classification.
    static QString figuresSql(int year, const QDate &end, QVariantMap &params);
    static QString planSql(int year, QVariantMap &params);

private:
    store::Database &db_;
};

} // namespace bookkeeping
