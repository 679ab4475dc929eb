#pragma once

#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace dunning {

// The figures of "Podsumowanie", without a window; each is one statement.
//
// Open receivables are the entries of "sfkrn" as the register of unsettled
// entries and the round take them: the receivable side ("NALZAP" 78), with
// the option "opcje4" of "param" only those added by hand ("KWNDAT_1" 222).
// The load keeps in "sfkrn" only what is still unsettled, so every such entry
// counts with its whole amount ("KWOTAW").
//
// A reminder counts in the month of its date ("Data"), a title in the month
// of its date of issue ("06_data"); cancelled ones do not count. A title
// belongs to the contractor of its reminder, or, made for a contractor
// without a reminder, to the contractor of its NIP.
class ReceivableSummary {
public:
    explicit ReceivableSummary(store::Database &db) : db_(db) {}

    struct AgeBand {
        qint64 count = 0;
        text::Currency amount;
    };
    // By age past the due date on `day` (common::ageBandLabels); all six bands.
    QList<AgeBand> byAge(const QDate &day, std::optional<qint64> contractor = std::nullopt);

    struct Debtor {
        qint64 contractor = 0; // "Numer" of "ek"; 0 when the entry names none
        QString name;          // empty when the register does not hold it
        qint64 count = 0;
        text::Currency amount;
    };
    // The `limit` contractors owing most, by amount, then by number.
    QList<Debtor> largestDebtors(int limit = 10, std::optional<qint64> contractor = std::nullopt);

    struct Month {
        QDate month; // its first day
        qint64 reminders = 0, titles = 0;
        text::Currency remindersAmount, titlesAmount;
    };
    // The twelve months up to the month of `day`, the oldest first.
    QList<Month> byMonth(const QDate &day, std::optional<qint64> contractor = std::nullopt);

    // The statements behind the figures, as the benchmark hands them to the
    // sqlite3 tool (parameters written in).
    static QString ageSql(const QDate &day, std::optional<qint64> contractor, QVariantMap &params);
    static QString debtorsSql(int limit, std::optional<qint64> contractor, QVariantMap &params);
    static QString monthSql(const QDate &day, std::optional<qint64> contractor, QVariantMap &params);

private:
    store::Database &db_;
};

} // namespace dunning
