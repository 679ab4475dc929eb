#pragma once

#include "platform/store/database.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace store { class Table; class FieldReader; }

namespace dunning {

// An unsettled receivable that becomes a reminder position.
struct EntryForReminder {
    QDate datdow;
    QString ident;
    text::Currency kwotaw;
    QDate datpla;
};

// Reminders as a step the user sees as one: each function writes everything
// or nothing (one transaction), drawing the numbers inside it.
class Reminders {
public:
    explicit Reminders(store::Database &db) : db_(db) {}

    // A reminder with one position per entry, in the order given (the offered
    // entries' order). `contractor` is the current record of "ek". Returns the
    // new "Id_upn". Throws store::Error; nothing is written then.
    qint64 createFromEntries(const store::FieldReader &contractor, const QList<EntryForReminder> &entries,
                             const QDate &date, text::Currency cost, const QString &description);
    // Many reminders as one step: each as createFromEntries makes it, numbered
    // one after another in the order given, written in bulk. Returns the new
    // "Id_upn" in that order. Throws store::Error; nothing is written then.
    struct Batch {
        const store::FieldReader *contractor; // a record of "ek"
        QList<EntryForReminder> entries;
        bool charged = true; // carries the reminder cost
    };
    // A failure names the contractor whose reminder it was. `progress` is told
    // (done, total) now and then.
    QList<qint64> createMany(const QList<Batch> &reminders, const QDate &date, text::Currency cost,
                             const QString &description, const std::function<void(int, int)> &progress = {});
    // An empty reminder for the contractor, dated today, with the cost of "param".
    qint64 writeEmpty(const store::FieldReader &contractor, const QDate &today);
    // Deletes the reminder and its positions; lowers "up_numer" when asked.
    void remove(qint64 idUpn, bool decreaseNumber);
    // Whether the reminder's number is the last one drawn, so that lowering
    // the counter gives no number twice.
    bool isLastDrawn(qint64 idUpn);

    // Stores a position appended in `positions` (a view of "upp" in insert
    // state) and adds its amount to the header in `headers` (current record).
    // Afterwards `positions` stands on its first record.
    void postPosition(store::Table &positions, store::Table &headers);
    // Deletes the current position of `positions`, takes its amount off the
    // header and numbers the rest 1, 2, 3 ...
    void removePosition(store::Table &positions, store::Table &headers);
    // Stores the header being edited in `headers` with Razem = Kwota + Koszty;
    // its positions follow a changed number.
    void postHeader(store::Table &headers);
    // Cancels or restores the current header.
    void setCancelled(store::Table &headers, bool cancelled);

    // A reminder has at most this many positions: the form has four rows.
    static constexpr int kMaxPositions = 4;
    static bool roomForPosition(int positions) { return positions < kMaxPositions; }
    // Starts a new position of the reminder `header` in `positions` (a view
    // of "upp" following it, left in insert state): draws its "Id_upp", which
    // stays used even when the position is not stored, numbers it after the
    // last one and sets what every new position starts with. Returns the
    // "Id_upp".
    qint64 appendPosition(store::Table &positions, const store::FieldReader &header);

    // The reminders a printed range covers, as "Id_upn": from the first one
    // numbered `from` on, in the order of `headers`, up to the first one
    // numbered above `to`. `headers` is back on its record afterwards.
    static QList<qint64> coveredByRange(store::Table &headers, qint64 from, qint64 to);

    // The day interest starts: the day after the due date.
    static QDate interestFrom(const QDate &dueDate);
    // What the clerk is told after creation when some entries had no due
    // date: their positions have no "Odsetki_od" and carry no interest until
    // one is typed in. Empty when every entry had one.
    static QString missingDueDateNote(const QList<EntryForReminder> &entries);

private:
    std::optional<qint64> numberOf(qint64 idUpn);
    static void startPosition(store::Table &upp, qint64 idUpp, qint64 lp, const QVariant &idUpn,
                              const QVariant &number);
    void copyContractor(store::Table &upn, const store::FieldReader &ek);
    store::Database &db_;
};

} // namespace dunning
