#pragma once

#include "common/interest.h"
#include "platform/report/page.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace store {
class Database;
class FieldReader;
class Table;
} // namespace store

namespace dunning {

// The issuing body's texts of "param" that the reminder form prints.
struct BodyTexts {
    QString name1, name2, city, street, phone; // f_nazwa1 ... f_telefon
    QString prefix;                            // Up_przedrostek
    QString bank, account;                     // f_bank, f_konto
    QString paymentInfo;                       // u_platnosc_info
    QString nip;                               // f_nip
    QString accountPrefix;                     // f_konto_prefiks: individual accounts when set
    static BodyTexts fromParam(const store::FieldReader &param);
};

// The account a reminder asks to pay to: the contractor's individual account
// when the prefix is set, else the office's (digits as typed).
QString paymentAccount(const BodyTexts &body, qint64 contractorNumber);

// The text of the payment QR code that banking apps read:
// "NIP|PL|account|amount|recipient|title|||". Empty without a 26-digit account.
QString paymentCode(const BodyTexts &body, qint64 contractorNumber, text::Currency due, const QString &title);

// ---- the printouts as laid-out pages; nothing here talks to the user

// What the reminder `header` asks to pay: its amount and costs and the
// interest of its positions (`positions`, narrowed to it) up to the
// reminder's own date, so that every print of it names the same sum.
text::Currency dueWithInterest(const store::FieldReader &header, store::Table &positions, const common::Rates &rates);
// Whether the payment code can carry the amount (six digits of grosze).
bool fitsPaymentCode(text::Currency due);

// The reminder form of the header under the cursor of `headers`, one table row
// per row of `positions` (its positions, in their order). The payment code
// and the line beside it carry dueWithInterest().
report::Document reminderForm(store::Table &headers, store::Table &positions, const BodyTexts &body,
                              const common::Rates &rates);

// "Upomnienie - informacje": the positions of `header` with their interest up
// to `today` (the calculated columns of "upp"), and under each position the
// days and rate of every rate period the interest ran through.
report::Document interestInformation(const store::FieldReader &header, store::Table &positions,
                                     const common::Rates &rates, const QDate &today);

// "EWIDENCJA SKRÓCONA WYSŁANYCH UPOMNIEŃ": one row per header of the view, in
// its order, filter and range.
report::Document reminderStatement(store::Table &headers);

// "EWIDENCJA WYSŁANYCH UPOMNIEŃ": as the statement, with the invoices of each
// reminder under it, read from "upp" of `db`; `withoutCosts` prints and sums
// `Kwota` instead of `Razem`.
report::Document reminderRegister(store::Table &headers, store::Database &db, bool withoutCosts);

// The total to pay of the interest information, from the sum of `Crazem_k1` as
// it was printed: blanks taken out, read in the locale, the costs added, shown
// in the locale's general number format.
QString grandTotal(const QString &printedSum, double costs, const QLocale &locale = QLocale());

} // namespace dunning
