#pragma once

#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace store { class Query; }

namespace bookkeeping {

// The selections behind the reports of dochody. Each binds every value it is
// given as a parameter and throws store::Error when the database refuses it.
// An invalid date stands for the zero date, before every real date: as a
// lower bound it lets everything through, as an upper bound nothing.

// The document selection ("Qdow"): documents joined with their contractor,
// type, paragraph, branch and outpost (a document lacking one of them is not
// selected), never reversed ones.
struct DocumentSelection {
    bool closedYears = false; // "ddknzo" instead of "ddkn"
    QDate from, to;           // "Ddatadow", both included
    enum class Kind { All, Receivables, Payments } kind = Kind::All;
    bool onlyPosted = true;
    bool onlyOpen = false;    // "Rozliczony" empty or "C"
    std::optional<QString> symbol;
    std::optional<qint64> debitAccount, creditAccount, type, paragraph, place, branch, outpost, contractor;
    std::optional<std::pair<QDate, QDate>> issued; // "Ddatadok"
    std::optional<std::pair<QDate, QDate>> due;    // "Ddataplatnosci"
    std::optional<text::Currency> amount;           // "Dkwotawn" or "Dkwotama"
};
void selectDocuments(store::Query &q, const DocumentSelection &s);

// The earliest and the latest "Ddatadow" of the current year; nullopt when
// the book holds no dated document.
std::optional<std::pair<QDate, QDate>> documentDateSpan(store::Database &db);

// "Stan konta": the debit and credit totals of one account over posted, not
// reversed documents in a period of the chosen date.
struct AccountSelection {
    bool closedYears = false;
    qint64 account = 0;
    enum class DateColumn { Recorded, Issued, Due } dateColumn = DateColumn::Recorded;
    QDate from, to;
    std::optional<qint64> type, paragraph, place, branch, outpost, contractor;
};
struct AccountBalance {
    text::Currency debit, credit;
    text::Currency balance() const { return debit - credit; }
};
AccountBalance accountBalance(store::Database &db, const AccountSelection &s);

// "Sumy stron wg kontrahentów": debit and credit totals and their balance per
// contractor name ("Qkonto2"), or only the names whose balance is not 0
// ("Qkonto2a").
void selectContractorTotals(store::Query &q, bool onlyNonZero);

// "Rozliczenie ogólne" ("Qnieroz1"): per contractor the sum "KR" of the open
// amounts of its posted, not reversed documents; one contractor when given.
void selectUnsettled(store::Query &q, std::optional<qint64> contractor = std::nullopt);

// The documents a balance confirmation of contractor `contractor` on `day`
// lists: posted, open or partly settled, recorded by that day. False when the
// contractor is unknown or nothing is open.
bool selectConfirmation(store::Database &db, store::Query &q, qint64 contractor, const QDate &day);

} // namespace bookkeeping
