#pragma once

#include "platform/report/page.h"
#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QStringList>

namespace store { class FieldReader; class Query; class Table; }

namespace bookkeeping {

// The body printed at the top of every report ("param").
struct Body {
    QString name1, name2, town, street, nip;
    static Body read(store::Database &db);
};

// "RAPORT - dowody" and "RAPORT - rozliczenie" over the document selection.
enum class DocumentsLayout { Documents, Settlement };
report::Document documentsReport(store::Query &docs, const Body &body, DocumentsLayout layout);

// "RAPORT - stan konta".
struct AccountReportData {
    QString from, to;      // as typed
    QString filters[6];    // "Typ", "Paragraf", "Miejsc", "Oddział", "Plac.", "Kontrahent": the number, or empty
    QString account;
    text::Currency debit, credit;
    int dateColumn = 0;    // 0 record date, 1 document date, 2 due date
};
report::Document accountReport(const AccountReportData &data, const Body &body);

// "RAPORT - stan kont według kontrahentów" (… "salda <> 0").
report::Document contractorTotalsReport(store::Query &totals, const Body &body, bool onlyNonZero);

// "RAPORT - zestawienie zapisów nie rozliczonych wg kontrahentów", general, or
// detailed with the documents of `documents` (narrowed to each contractor).
report::Document unsettledReport(store::Query &contractors, const Body &body);
report::Document unsettledDetailedReport(store::Query &contractors, store::Table &documents, const Body &body);

// "POTWIERDZENIE SALDA NA DZIEŃ" for the contractor `contractor` (a row of "ek").
report::Document balanceConfirmation(store::Query &docs, const store::FieldReader &contractor, const Body &body,
                                     const QString &text, const QString &day);

// "DOWÓD KSIĘGOWY": the current document of the view.
report::Document documentPrint(store::Table &ddkn);

} // namespace bookkeeping
