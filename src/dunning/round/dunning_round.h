#pragma once

#include "common/interest.h"
#include "dunning/reminders/reminders.h"
#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace dunning {

// What makes a debtor due for a reminder in the round. Kept in "upkryt" and
// "upkrytk" so that every desk works by the same rules; the date is the day's.
struct RoundCriteria {
    int overdueDays = 14;       // the due date lies more than this many days back
    text::Currency minimum;     // the least sum per contractor
    int recentDays = 30;        // an entry in a reminder of these last days waits
    QList<qint64> excluded;     // contractors left out ("Numer" of "ek")
    QDate date;                 // date of the reminders
    // A debtor split into several reminders (four entries each) pays the cost
    // once: they go out in one letter.
    bool costOncePerDebtor = true;

    // Five reminder costs as the minimum: a smaller debt costs more to chase.
    static RoundCriteria defaults(text::Currency cost);
};

// One receivable of the round with its interest up to the reminders' date.
struct RoundEntry {
    qint64 id = 0; // "Id_FKRN"
    EntryForReminder entry;
    QDate datdok;
    text::Currency interest;
    bool ticked = true;
};

// A contractor that qualifies, with its receivables in document-date order.
struct RoundDebtor {
    qint64 numer = 0;
    QString name, address;
    QList<RoundEntry> entries;

    bool ticked() const; // some entry ticked
    int tickedEntries() const;
    text::Currency sum() const;      // of the ticked entries
    text::Currency interest() const; // of the ticked entries
    // Reminders it gets: one per four ticked entries, as a reminder form holds four.
    int reminders() const;
    // Reminders of it that carry the cost.
    int charged(bool oncePerDebtor) const { return oncePerDebtor ? std::min(reminders(), 1) : reminders(); }
};

// A reminder delivered long enough ago whose entries still wait, unsettled
// and not in a title.
struct ReadyReminder {
    qint64 idUpn = 0;
    qint64 numer = 0;
    QDate date, delivered;
    qint64 contractor = 0;
    QString name;
    text::Currency amount;
    int positions = 0;
};

// "Lipowa 1/2": the street with the house and flat numbers, as an address is written.
QString streetWithNumbers(const QString &street, const QString &house, const QString &flat);
// The words that are not empty, one space between them.
QString joinedWords(const QStringList &parts);

// The dunning round: every overdue debtor at once, without a window. Each
// writing step is one transaction.
class DunningRound {
public:
    explicit DunningRound(store::Database &db) : db_(db) {}

    // The debtors that qualify, by contractor number.
    QList<RoundDebtor> find(const RoundCriteria &criteria, const common::Rates &rates);

    // One reminder per four ticked entries of each ticked debtor, numbered in
    // one series, all or none. The entries are read again inside the
    // transaction: one another desk has meanwhile put into a reminder or a
    // title, or that is gone, is left out. `progress` is told (reminders
    // done, reminders to make) now and then. Throws store::Error naming the contractor that
    // failed; nothing is written then. Returns the new "Id_upn" in number order.
    QList<qint64> create(const QList<RoundDebtor> &debtors, const RoundCriteria &criteria, text::Currency cost,
                         const QString &description, const std::function<void(int, int)> &progress = {});

    // The criteria kept in the database; the defaults where none are kept.
    // The date is left empty.
    RoundCriteria loadCriteria();
    void saveCriteria(const RoundCriteria &criteria);

    // The days on which rounds made reminders, the latest first.
    QList<QDate> pastRounds();
    // The reminders the rounds of that day made, in number order.
    QList<qint64> roundReminders(const QDate &date);

    // Marks the reminders sent, as printing does.
    void markSent(const QList<qint64> &idUpn);
    // How many of them are marked sent already.
    int alreadySent(const QList<qint64> &idUpn);

    // Reminders not cancelled, delivered at least `days` days before `today`,
    // with at least one position whose entry is still in the unsettled
    // entries and none of whose positions is in a title.
    QList<ReadyReminder> readyForTitle(const QDate &today, int days = 7);

    // What is typed for the contractors left out: numbers separated by
    // commas or spaces. nullopt (with the bad piece in `bad`) when a piece is
    // not a number.
    static std::optional<QList<qint64>> parseNumbers(const QString &typed, QString *bad = nullptr);
    static QString joinNumbers(const QList<qint64> &numbers);

private:
    struct Found;
    QList<Found> qualifyingEntries(const RoundCriteria &criteria);
    store::Database &db_;
};

} // namespace dunning
