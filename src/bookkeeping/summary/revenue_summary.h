#pragma once

#include "platform/store/database.h"
#include "platform/store/dialect.h"
#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace bookkeeping {

// The figures of dochody's "Podsumowanie", without a window; each is one
// statement.
//
// Revenue is what was paid in: posted ("Zatwierdzony" K), not reversed
// payment documents ("Rodzaj" Z) with their whole amount ("Dkwotama"), in the
// month of their date in the book ("Ddatadow"), read from the current year
// ("ddkn") and the closed ones ("ddknzo"). The opening balance ("BO") that the
// year close carries over is no new revenue and does not count.
//
// Open are the posted, not reversed documents whose amount still to settle
// ("Kwota") is above 0, as the settlement hands them on: receivables by age
// past their due date ("Ddataplatnosci"), payments by how long they have
// waited since their date in the book.
class RevenueSummary {
public:
    explicit RevenueSummary(store::Database &db) : db_(db) {}

    enum class By { All, Paragraph, Account }; // an account on either side of the document

    struct Month {
        int month = 1;
        qint64 count = 0, previousCount = 0;
        text::Currency amount, previous; // of the year and of the year before
    };
    // The twelve months of `year` beside those of the year before.
    QList<Month> byMonth(int year, By by = By::All, qint64 code = 0);

    struct AgeBand {
        qint64 receivables = 0, payments = 0;
        text::Currency receivablesAmount, paymentsAmount;
    };
    // Six bands (common::ageBandLabels) as on `day`.
    QList<AgeBand> openByAge(const QDate &day);

    struct Code {
        qint64 number = 0;
        QString name;
    };
    // The paragraphs ("depar") or accounts ("dekonto") to choose from, by number.
    QList<Code> codes(By by);
    // The book's year ("Rok" of "dparam"); 0 when none is set.
    int bookYear();

    // The statements behind the figures (for the benchmark).
    static QString monthSql(const store::Dialect &dialect, int year, By by, qint64 code, QVariantMap &params);
    static QString openSql(const QDate &day, QVariantMap &params);

private:
    store::Database &db_;
};

} // namespace bookkeeping
