#pragma once

#include "common/bank_statement.h"
#include "platform/store/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace common {

// How a statement line found what it pays.
enum class PaymentMatch {
    Account,    // paid to the contractor's individual account
    Identifier, // the only open receivable named in the title
    Nip,        // the contractor's NIP in the title
    None,
    Chosen,     // picked by the clerk
};

// The Polish word for a match, as the statement windows show it.
QString matchText(PaymentMatch m);

// Finds the contractor and the open receivable a payment is for. Fed with
// the contractors and the open receivables of the program as they are now;
// both programs match by the same rules:
//  (a) the individual account it was paid to gives the contractor, then his
//      receivable named in the title, else his oldest open one;
//  (b) else the one open receivable whose identifier is in the title;
//  (c) else the contractor's NIP in the title, then as in (a);
//  (d) else nothing.
class PaymentMatcher {
public:
    struct Receivable {
        qint64 id = 0;         // the program's key of the receivable
        qint64 contractor = 0; // "Numer" of "ek"
        QString identifier;
        QDate due;
        text::Currency amount;
    };
    struct Proposal {
        PaymentMatch match = PaymentMatch::None;
        qint64 contractor = -1;
        qint64 receivable = 0;
        QString identifier;
        QString reason;
    };

    explicit PaymentMatcher(const QString &accountPrefix) : prefix_(accountPrefix) {}

    void addContractor(qint64 number, const QString &name, const QString &nip);
    // Every contractor of "ek" as stored now.
    void addContractors(store::Database &db);
    // Receivables are added oldest first.
    void addReceivable(const Receivable &r);

    Proposal match(const StatementLine &line) const;
    // The contractor chosen by the clerk: his receivable named in `title`,
    // else his oldest open one.
    Proposal forContractor(qint64 contractor, const QString &title) const;

    bool hasContractor(qint64 n) const { return names_.contains(n); }
    QString contractorName(qint64 n) const { return names_.value(n); }
    Receivable receivable(qint64 id) const { return open_.value(id); }
    QList<Receivable> openReceivablesOf(qint64 contractor) const;

    // The words of a title an identifier may stand as (upper case).
    static QStringList tokensOf(const QString &title);

private:
    void propose(Proposal &p, const QStringList &tokens) const;
    QList<qint64> namedIn(const QStringList &tokens) const;

    QString prefix_;
    QHash<qint64, QString> names_;
    QHash<QString, qint64> byNip_; // -1: several contractors share it
    QHash<qint64, Receivable> open_;
    QHash<QString, QList<qint64>> byIdent_;
    QHash<qint64, QList<qint64>> byContractor_;
};

} // namespace common
