#pragma once

#include "common/bank_statement.h"
#include "common/payment_matching.h"
#include "common/statement_register.h"
#include "platform/store/database.h"
#include "platform/store/table.h"

#include <QHash>
#include <QList>
#include <QString>

namespace bookkeeping {

// One credit line of a statement with what it is proposed to pay.
struct PaymentLine {
    int statement = 0; // index into the statements of the file
    int index = 0;     // the line's place in its statement
    common::StatementLine line;
    common::PaymentMatch match = common::PaymentMatch::None;
    qint64 contractor = -1; // "Numer" of "ek"
    QString contractorName;
    qint64 receivable = 0; // "Id_ddkn" of the receivable paid
    QString identifier;
    QString reason;
    // Why the line cannot be booked at all: booked before, repeated in the
    // file, a reversal, another currency. Listed for the clerk, unticked.
    QString blocked;
    bool skip = false;

    bool bookable() const { return !skip && blocked.isEmpty() && receivable != 0; }
    bool automatic() const
    {
        return match == common::PaymentMatch::Account || match == common::PaymentMatch::Identifier;
    }
};

// Bank statements taken in as "Zapłata" documents of the book: the file is
// read, each credit line matched to a contractor and an open receivable, and
// "Zaksięguj" writes the documents, posted, in one transaction, so that
// "Rozrachunki" settles them as usual. Throws store::Error with the message
// for the clerk; nothing is written then.
class PaymentImport {
public:
    explicit PaymentImport(store::Database &db);

    // Reads and matches the file. Refuses a damaged file, a statement of
    // another account, and a statement imported already.
    void load(const QString &fileName, common::StatementCoding coding = common::StatementCoding::Detect);
    void load(const QList<common::BankStatement> &statements);

    const QList<common::BankStatement> &statements() const { return statements_; }
    QList<PaymentLine> &lines() { return lines_; }
    const QList<PaymentLine> &lines() const { return lines_; }
    // Lines of the file left out: debits, and lines booked by an earlier run
    // of the same statement; listed but never booked: lines booked from
    // another statement or repeated in the file, and the rest of `blocked`.
    int debits() const { return debits_; }
    int bookedBefore() const { return bookedBefore_; }
    int duplicates() const { return duplicates_; }
    int notBookable() const { return notBookable_; }

    // The clerk's choices. A contractor brings his receivable named in the
    // title, else his oldest open one.
    void chooseContractor(int row, qint64 contractor);
    void chooseReceivable(int row, qint64 idDdkn);

    using OpenReceivable = common::PaymentMatcher::Receivable;
    // The open receivables of a contractor, oldest first.
    QList<OpenReceivable> openReceivablesOf(qint64 contractor) const { return matcher_.openReceivablesOf(contractor); }
    bool contractorExists(qint64 contractor) const { return matcher_.hasContractor(contractor); }

    // "Zaksięguj": the documents of the lines to book; `automaticOnly` books
    // only the lines matched by account or identifier and leaves the rest
    // for the window. The statement counts as imported once nothing is left.
    // Returns how many documents were written.
    int book(bool automaticOnly = false);

    // What keeps "Zaksięguj" from writing documents with the settings as
    // they are now (the symbol, the codes); empty when nothing does.
    QString settingsProblem();

private:
    struct Settings {
        QString symbol;
        QHash<QString, qint64> codes; // "Kwn" ... of the document, from "W_Kwn" ...
        qint64 year = 0;
        QVariant dparamId;
    };
    Settings readSettings();
    // The check of a document typed by hand, for one payment document.
    QString check(store::Table &t, const Settings &set, qint64 number, const QString &identifier, qint64 contractor,
                  text::Currency amount, const QDate &date);
    void readBook();
    void apply(PaymentLine &l, const common::PaymentMatcher::Proposal &p);

    store::Database &db_;
    common::StatementRegister register_;
    QList<common::BankStatement> statements_;
    QList<PaymentLine> lines_;
    int debits_ = 0, bookedBefore_ = 0, duplicates_ = 0, notBookable_ = 0;
    common::PaymentMatcher matcher_{QString()};
};

} // namespace bookkeeping
