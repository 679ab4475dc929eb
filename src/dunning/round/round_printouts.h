#pragma once

#include "dunning/reminders/reminder_layouts.h"
#include "platform/report/page.h"

#include <QDate>
#include <QList>

#include <functional>

namespace store {
class Database;
}

namespace dunning {

// The dispatch list of registered letters: one row per reminder (Lp.,
// addressee, address, reminder number, empty columns for the post office's
// number and fee) and the count on the last line.
report::Document dispatchList(store::Database &db, const QList<qint64> &idUpn, const BodyTexts &body,
                              const QDate &date);

// The whole round as one document: each reminder's form twice (original and
// copy, as "Drukuj" of the register prints it), then the dispatch list.
// `progress` is told (done, total) as the reminders are laid out; `rates`
// give the interest the payment code asks for.
report::Document roundPrintout(store::Database &db, const QList<qint64> &idUpn, const BodyTexts &body,
                               const common::Rates &rates, const QDate &date,
                               const std::function<void(int, int)> &progress = {});

// The issuing body's texts as "param" holds them now.
BodyTexts bodyTexts(store::Database &db);

} // namespace dunning
