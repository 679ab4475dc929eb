#include "interest.h"

#include "platform/store/database.h"
#include "platform/store/table.h"
#include "platform/prompt/prompt.h"

#include <algorithm>

namespace common {

namespace {

// Day numbers, with the empty date before every real one.
qint64 dayOf(const QDate &d) { return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min() / 4; }

bool inBreak(qint64 t, const Break &b)
{
    if (!b.second.isValid())
        return false; // an empty end leaves no day out
    return dayOf(b.first) <= t && t <= dayOf(b.second);
}

// Days of [a, b] that no interruption covers.
qint64 countedDays(qint64 a, qint64 b, bool withBreaks, const Breaks &breaks)
{
    if (b < a)
        return 0;
    qint64 days = b - a + 1;
    if (!withBreaks)
        return days;
    std::vector<std::pair<qint64, qint64>> cut;
    for (const Break &br : breaks) {
        if (!br.second.isValid())
            continue;
        const qint64 lo = std::max(a, dayOf(br.first));
        const qint64 hi = std::min(b, dayOf(br.second));
        if (lo <= hi)
            cut.emplace_back(lo, hi);
    }
    std::sort(cut.begin(), cut.end());
    qint64 reach = a - 1;
    for (const auto &[lo, hi] : cut) {
        const qint64 start = std::max(lo, reach + 1);
        if (hi >= start) {
            days -= hi - start + 1;
            reach = hi;
        }
    }
    return days;
}

} // namespace

Rates::Rates(std::vector<Row> rows) : rows_(std::move(rows))
{
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row &a, const Row &b) { return dayOf(a.from) < dayOf(b.from); });
}

Rates Rates::fromTable(store::Table &so)
{
    std::vector<Row> rows;
    const int n = so.recordCount();
    const int dateCol = so.fieldIndex(QStringLiteral("Od_daty"));
    const int rateCol = so.fieldIndex(QStringLiteral("Stawka"));
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const store::Record &r = so.rowAt(i);
        rows.push_back({r.values.value(dateCol).toDate(), r.values.value(rateCol).toDouble()});
    }
    return Rates(std::move(rows));
}

double Rates::rateOn(const QDate &day) const
{
    if (rows_.empty())
        return 0;
    const qint64 t = dayOf(day);
    auto it = std::upper_bound(rows_.begin(), rows_.end(), t,
                               [](qint64 v, const Row &r) { return v < dayOf(r.from); });
    if (it == rows_.begin())
        return rows_.front().rate;
    return std::prev(it)->rate;
}

std::vector<InterestPeriod> interestPeriods(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to,
                                            double amount, const Breaks &breaks)
{
    std::vector<InterestPeriod> out;
    if (!from.isValid() || !to.isValid() || to < from || rates.isEmpty())
        return out;
    const auto &rows = rates.rows();
    const qint64 a = dayOf(from), b = dayOf(to);
    // Walk the rate periods from the latest back, as the sum is defined.
    qint64 end = b;
    for (int i = int(rows.size()) - 1; i >= 0 && end >= a; --i) {
        const qint64 start = i == 0 ? a : std::max(a, dayOf(rows[i].from));
        if (start > end)
            continue; // this row starts after the period
        // Of rows sharing a date, the last one's rate is in force.
        const qint64 days = countedDays(start, end, withBreaks, breaks);
        const double factor = rows[i].rate / 365.0;
        InterestPeriod p;
        p.from = QDate::fromJulianDay(start);
        p.to = QDate::fromJulianDay(end);
        p.days = int(days);
        p.rate = rows[i].rate;
        p.interest = double(days) * (amount * factor * 0.01);
        out.push_back(p);
        end = start - 1;
        // Skip earlier rows of the same date: they are never in force.
        while (i > 0 && dayOf(rows[i - 1].from) == dayOf(rows[i].from))
            --i;
        // The days before the first date are charged at the first row's rate,
        // also when the first date has several rows.
        if (i == 0 && end >= a) {
            const qint64 days0 = countedDays(a, end, withBreaks, breaks);
            InterestPeriod p0;
            p0.from = QDate::fromJulianDay(a);
            p0.to = QDate::fromJulianDay(end);
            p0.days = int(days0);
            p0.rate = rows[0].rate;
            p0.interest = double(days0) * (amount * (rows[0].rate / 365.0) * 0.01);
            out.push_back(p0);
            end = a - 1;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

Interest computeInterest(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to, double amount,
                         const Breaks &breaks)
{
    Interest r;
    if (!from.isValid() || !to.isValid() || to < from || rates.isEmpty())
        return r;
    const auto periods = interestPeriods(rates, withBreaks, from, to, amount, breaks);
    // The same additions as the day-by-day sum, latest period first, so that
    // the result is that sum to the last bit; only the per-day work is gone
    // (decades are some ten thousand additions, microseconds).
    for (auto it = periods.rbegin(); it != periods.rend(); ++it) {
        const double perDay = amount * (it->rate / 365.0) * 0.01;
        double sum = r.amount;
        for (int k = 0; k < it->days; ++k)
            sum += perDay;
        r.amount = sum;
    }
    r.missingRate = dayOf(from) < dayOf(rates.rows().front().from);
    return r;
}

Interest computeInterestDayByDay(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to,
                                 double amount, const Breaks &breaks)
{
    Interest r;
    if (!from.isValid())
        return r;
    const auto &rows = rates.rows();
    int cursor = int(rows.size()) - 1;
    double factor = cursor >= 0 ? rows[cursor].rate / 365.0 : 0.0;
    for (qint64 t = dayOf(to); t >= dayOf(from) && to.isValid(); --t) {
        while (cursor >= 0 && dayOf(rows[cursor].from) > t) {
            --cursor;
            if (cursor < 0)
                r.missingRate = true;
            else
                factor = rows[cursor].rate / 365.0;
        }
        bool skip = false;
        if (withBreaks)
            for (const Break &b : breaks)
                skip = skip || inBreak(t, b);
        if (!skip)
            r.amount += amount * factor * 0.01;
    }
    return r;
}

RateSource::RateSource(store::Table *so, QObject *parent) : QObject(parent), so_(so)
{
    if (so) {
        connect(so, &store::Table::dataChanged, this, [this] { valid_ = false; });
        connect(&so->database(), &store::Database::tableWritten, this, [this](const QString &table) {
            if (table.isEmpty() || table == QLatin1String("so"))
                valid_ = false;
        });
    }
}

const Rates &RateSource::rates()
{
    // Another desk may have changed the rates: looked at once a second at
    // most, so a long run of calculations does not ask for every one.
    if (so_ && so_->isOpen() && (!checked_.isValid() || checked_.elapsed() >= 1000)) {
        checked_.start();
        if (so_->refreshIfChanged())
            valid_ = false;
    }
    if (!valid_ && so_ && so_->isOpen()) {
        rates_ = Rates::fromTable(*so_);
        valid_ = true;
    }
    return rates_;
}

double CalcInterest(RateSource &source, bool withBreaks, const QDate &from, const QDate &to, double amount,
                    const QDate &break1From, const QDate &break1To, const QDate &break2From,
                    const QDate &break2To, const QDate &break3From, const QDate &break3To)
{
    const Breaks breaks{Break{break1From, break1To}, Break{break2From, break2To}, Break{break3From, break3To}};
    const Interest r = computeInterest(source.rates(), withBreaks, from, to, amount, breaks);
    if (r.missingRate)
        prompt::showMessage(QStringLiteral("Brak przedziału czasowego w tabeli stawek !"));
    return r.amount;
}

} // namespace common
