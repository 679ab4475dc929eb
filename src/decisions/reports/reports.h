#pragma once

#include "platform/report/page.h"
#include "platform/store/database.h"

#include <QDate>
#include <QString>

namespace store { class FieldReader; class Query; }

namespace decisions {

// The office printed at the top of both registers ("rparam").
struct Office {
    QString name1, name2, address1, address2;
    static Office read(store::Database &db);
};

// What "Wydruk rejestru" chooses.
struct DecisionRegisterFilter {
    QDate from, to;
    bool onlyApproved = true;
    bool onlyOneTime = false;
    bool onlyCyclic = false;
};

// Rows of the registers, in ascending order of the number. Throw store::Error
// when the query cannot be built (an empty or wrong date among them).
void selectDecisions(store::Query &q, const DecisionRegisterFilter &f);
void selectPayments(store::Query &q, const QDate &from, const QDate &to, bool onlyOpen);

// The printouts over those rows: A4 landscape, 10 mm margins.
report::Document decisionRegister(store::Query &rows, const Office &office);
report::Document paymentsRegister(store::Query &rows, const Office &office);

} // namespace decisions
