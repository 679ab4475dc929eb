#include "interest.h"

#include "platform/store/database.h"
#include "platform/store/table.h"
#include "platform/prompt/prompt.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

// Steps of repeatedSum for s >= 0 and c > 0. Inside the binade [2^(E-1), 2^E)
// of s every result is a multiple of its ulp u, so s + c rounds to s + d with
// d = c rounded to a multiple of u, the same d for every step until s leaves
// the binade. A tie (c exactly half-way between multiples of u) rounds by the
// parity of s and is added one step at a time; so are short runs, where the
// additions cost less than finding the binade.
double repeatedPositiveSum(double s, double c, qint64 n)
{
    constexpr qint64 kShortRun = 32;
    while (n > 0) {
        const quint64 biased = (std::bit_cast<quint64>(s) >> 52) & 0x7ff; // s > 0: no sign bit
        if (n <= kShortRun || s < kShortRun * c || biased <= 53 || biased >= 2045) {
            const qint64 steps = std::min(n, kShortRun);
            for (qint64 i = 0; i < steps; ++i)
                s += c;
            n -= steps;
            continue;
        }
        const double u = std::bit_cast<double>((biased - 52) << 52);  // ulp of s
        const double top = std::bit_cast<double>((biased + 1) << 52); // the binade's end
        const double units = c / u; // exact: u is a power of two
        const double whole = std::floor(units);
        const double frac = units - whole; // exact
        if (frac == 0.5 || !(units < 4503599627370496.0)) {
            s += c;
            --n;
            continue;
        }
        const qint64 dUnits = qint64(whole) + (frac > 0.5 ? 1 : 0);
        if (dUnits == 0)
            return s; // c is below half an ulp: nothing more changes s
        const qint64 room = qint64((top - s) / u); // exact: multiples of u below 2^53 units
        const qint64 k = std::min(n, (room - 1) / dUnits);
        s += double(k * dUnits) * u; // exact: stays a multiple of u below top
        n -= k;
        if (n > 0) {
            s += c; // the step that leaves the binade, rounded as it comes
            --n;
        }
    }
    return s;
}

} // namespace

double repeatedSum(double start, double step, qint64 times)
{
    if (times <= 0)
        return start;
    if (!std::isfinite(start) || !std::isfinite(step) || step == 0) {
        // NaN, infinities and zero steps settle after one addition.
        return start + step;
    }
    // Rounding to nearest is symmetric: a negative sum of negative steps is
    // the positive one mirrored.
    if (!std::isnormal(step)) {
        for (qint64 i = 0; i < times; ++i)
            start += step;
        return start;
    }
    if (step > 0 && !std::signbit(start))
        return repeatedPositiveSum(start, step, times);
    if (step < 0 && (start < 0 || start == 0))
        return -repeatedPositiveSum(-start, -step, times);
    for (qint64 i = 0; i < times; ++i)
        start += step;
    return start;
}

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

namespace {

// The rate periods of [a, b] from the latest back, as the sum is defined:
// `period(start, end, counted days, rate)` for each.
template<typename Period>
void walkPeriods(const Rates &rates, bool withBreaks, qint64 a, qint64 b, const Breaks &breaks, Period period)
{
    const auto &rows = rates.rows();
    qint64 end = b;
    for (int i = int(rows.size()) - 1; i >= 0 && end >= a; --i) {
        const qint64 start = i == 0 ? a : std::max(a, dayOf(rows[i].from));
        if (start > end)
            continue; // this row starts after the period
        // Of rows sharing a date, the last one's rate is in force.
        period(start, end, countedDays(start, end, withBreaks, breaks), rows[i].rate);
        end = start - 1;
        // Skip earlier rows of the same date: they are never in force.
        while (i > 0 && dayOf(rows[i - 1].from) == dayOf(rows[i].from))
            --i;
        // The days before the first date are charged at the first row's rate,
        // also when the first date has several rows.
        if (i == 0 && end >= a) {
            period(a, end, countedDays(a, end, withBreaks, breaks), rows[0].rate);
            end = a - 1;
        }
    }
}

} // namespace

std::vector<InterestPeriod> interestPeriods(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to,
                                            double amount, const Breaks &breaks)
{
    std::vector<InterestPeriod> out;
    if (!from.isValid() || !to.isValid() || to < from || rates.isEmpty())
        return out;
    walkPeriods(rates, withBreaks, dayOf(from), dayOf(to), breaks,
                [&](qint64 start, qint64 end, qint64 days, double rate) {
                    InterestPeriod p;
                    p.from = QDate::fromJulianDay(start);
                    p.to = QDate::fromJulianDay(end);
                    p.days = int(days);
                    p.rate = rate;
                    p.interest = double(days) * (amount * (rate / 365.0) * 0.01);
                    out.push_back(p);
                });
    std::reverse(out.begin(), out.end());
    return out;
}

Interest computeInterest(const Rates &rates, bool withBreaks, const QDate &from, const QDate &to, double amount,
                         const Breaks &breaks)
{
    Interest r;
    if (!from.isValid() || !to.isValid() || to < from || rates.isEmpty())
        return r;
    // The same additions as the day-by-day sum, latest period first, so that
    // the result is that sum to the last bit; only the per-day work is gone.
    walkPeriods(rates, withBreaks, dayOf(from), dayOf(to), breaks,
                [&](qint64, qint64, qint64 days, double rate) {
                    r.amount = repeatedSum(r.amount, amount * (rate / 365.0) * 0.01, days);
                });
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
