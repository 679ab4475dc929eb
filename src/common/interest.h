#pragma once

#include "platform/store/table.h" // the rate source keeps a QPointer to its view

#include <QDate>
#include <QObject>
#include <QElapsedTimer>
#include <QPointer>

#include <array>
#include <utility>
#include <vector>

namespace common {

// The rate table "so" as the interest computation reads it: rows in index
// order ("od_daty01"), an empty date before every date.
class Rates {
public:
    struct Row {
        QDate from; // null: before every date
        double rate = 0; // per cent a year
    };
    Rates() = default;
    explicit Rates(std::vector<Row> rows); // sorted by date, stable
    static Rates fromTable(store::Table &so);
    const std::vector<Row> &rows() const { return rows_; }
    bool isEmpty() const { return rows_.empty(); }
    // The rate in force on a day: the last row (in index order) of the latest
    // date not after it; the first row's rate before every row.
    double rateOn(const QDate &day) const;

private:
    std::vector<Row> rows_;
};

using Break = std::pair<QDate, QDate>; // both ends included; null = empty
using Breaks = std::array<Break, 3>;

struct Interest {
    double amount = 0;        // unrounded
    bool missingRate = false; // a counted day lies before the first rate
};

// Interest of `amount` for every day from `from` to `to`, both counted, at the
// rate of each day divided by 365, leaving out the interruptions when
// `withBreaks`. Works per rate period, not per day.
Interest computeInterest(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to, double amount,
                         const Breaks &breaks = {});
// The same, one day at a time, as the sum is defined; for checking the above.
Interest computeInterestDayByDay(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to,
                                 double amount, const Breaks &breaks = {});

// `start` with `step` added `times` times one addition after another, rounded
// as each double addition rounds; the same bits as the loop, without the
// loop where the additions stay in one binary exponent.
double repeatedSum(double start, double step, qint64 times);

// One way of explaining a figure to a debtor: the days and rate of each rate period.
struct InterestPeriod {
    QDate from, to;
    int days = 0; // counted days, interruptions left out
    double rate = 0;
    double interest = 0;
};
std::vector<InterestPeriod> interestPeriods(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to,
                                            double amount, const Breaks &breaks = {});

// The rate table of a program, read again only when "so" changes.
class RateSource : public QObject {
    Q_OBJECT
public:
    explicit RateSource(store::Table *so, QObject *parent = nullptr);
    const Rates &rates();
    store::Table *table() const { return so_; }

private:
    QPointer<store::Table> so_;
    Rates rates_;
    bool valid_ = false;
    QElapsedTimer checked_; // since the table was last compared with the database
};

// The program's routine: interest from the rate source, and the message
// "Brak przedziału czasowego w tabeli stawek !" once per call when days lie
// before the first rate.
double CalcInterest(RateSource &source, bool withBreaks, const QDate &from, const QDate &to, double amount,
                    const QDate &break1From = {}, const QDate &break1To = {}, const QDate &break2From = {},
                    const QDate &break2To = {}, const QDate &break3From = {}, const QDate &break3To = {});

} // namespace common
