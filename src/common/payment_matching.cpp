/*
 * Matches bank statement lines to contractors and their open receivables. Contractors (with their
 * NIPs) and receivables are loaded first. match() then tries, in order: a payment to a known
 * contractor's individual account, exactly one receivable identifier in the title, and a NIP held
 * by one contractor. For a contractor found by account or NIP, propose() picks the receivable.
 * forContractor() does the same for a contractor the user chose. Each step appends to a readable
 * reason.
 */
#include "common/payment_matching.h"

#include "common/individual_account.h"
#include "platform/store/query.h"

#include <QRegularExpression>

namespace common {

namespace {

// Reads literals as UTF-8 so the Polish reason texts keep their letters.
QString s(const char *t) { return QString::fromUtf8(t); }

// NIPs written in a title: ten digits, with or without dashes.
QStringList nipsIn(const QString &title)
{
    // Accepts ten digits grouped 3-3-2-2 with optional dashes, or 3-2-2-3 with dashes. The
    // lookarounds stop matches inside longer digit or dash runs, and digitsOf reduces
    // "123-456-78-90" to "1234567890".
    static const QRegularExpression nip(
        QStringLiteral("(?<![\\d-])(\\d{3}-?\\d{3}-?\\d{2}-?\\d{2}|\\d{3}-\\d{2}-\\d{2}-\\d{3})(?![\\d-])"));
    QStringList out;
    for (auto it = nip.globalMatch(title); it.hasNext();)
        out << digitsOf(it.next().captured(1));
    return out;
}

} // namespace

QString matchText(PaymentMatch m)
{
    switch (m) {
    case PaymentMatch::Account: return s("rachunek");
    case PaymentMatch::Identifier: return s("identyfikator");
    case PaymentMatch::Nip: return s("NIP");
    case PaymentMatch::Chosen: return s("wybrano");
    case PaymentMatch::None: break;
    }
    // PaymentMatch::None, and any value not listed, reads "brak".
    return s("brak");
}

QStringList PaymentMatcher::tokensOf(const QString &title)
{
    static const QRegularExpression split(QStringLiteral("[\\s,;]+"));
    QStringList out;
    for (QString t : title.split(split, Qt::SkipEmptyParts)) {
        // Trailing dots and colons go, so "FV/1/2026." is compared as "FV/1/2026".
        while (!t.isEmpty() && (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(':'))))
            t.chop(1);
        // Text after a colon is added as its own token ahead of the whole token. Everything is
        // uppercased to match the keys of byIdent_.
        if (const int colon = t.indexOf(QLatin1Char(':')); colon >= 0 && colon + 1 < t.size())
            out << t.mid(colon + 1).toUpper(); // "nr:N/1/2026"
        if (!t.isEmpty())
            out << t.toUpper();
    }
    return out;
}

void PaymentMatcher::addContractor(qint64 number, const QString &name, const QString &nip)
{
    names_.insert(number, name);
    const QString d = digitsOf(nip);
    if (d.size() == 10)
        byNip_.insert(d, byNip_.contains(d) && byNip_.value(d) != number ? -1 : number);
}

void PaymentMatcher::addContractors(store::Database &db)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT Numer, Nazwa, NIP FROM ek"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        addContractor(q.integer(QStringLiteral("Numer")), q.text(QStringLiteral("Nazwa")), q.text(QStringLiteral("NIP")));
}

void PaymentMatcher::addReceivable(const Receivable &r)
{
    open_.insert(r.id, r);
    // Keys are trimmed and uppercased, the same form tokensOf produces.
    byIdent_[r.identifier.trimmed().toUpper()] << r.id;
    byContractor_[r.contractor] << r.id;
}

QList<qint64> PaymentMatcher::namedIn(const QStringList &tokens) const
{
    QList<qint64> out;
    for (const QString &t : tokens)
        for (qint64 id : byIdent_.value(t))
            if (!out.contains(id))
                out << id;
    return out;
}

QList<PaymentMatcher::Receivable> PaymentMatcher::openReceivablesOf(qint64 contractor) const
{
    QList<Receivable> out;
    for (qint64 id : byContractor_.value(contractor))
        out << open_.value(id);
    return out;
}

void PaymentMatcher::propose(Proposal &p, const QStringList &tokens) const
{
    // Clears any earlier choice but only appends to the reason, which the caller has already set.
    p.receivable = 0;
    p.identifier.clear();
    const QList<qint64> own = byContractor_.value(p.contractor);
    // A receivable named in the title wins, but only if it belongs to this contractor. Otherwise
    // the first one added for the contractor is taken.
    for (qint64 id : namedIn(tokens)) {
        if (own.contains(id)) {
            p.receivable = id;
            p.identifier = open_.value(id).identifier;
            p.reason += s(", należność %1 wskazana w tytule").arg(p.identifier);
            return;
        }
    }
    if (own.isEmpty()) {
        p.reason += s(", kontrahent nie ma otwartych należności");
        return;
    }
    p.receivable = own.first();
    p.identifier = open_.value(p.receivable).identifier;
    p.reason += s(", najstarsza otwarta należność %1").arg(p.identifier);
}

PaymentMatcher::Proposal PaymentMatcher::match(const StatementLine &line) const
{
    Proposal p;
    // The bank cuts a title into chunks at a fixed width: an identifier may
    // be cut in two (the joined title has it) or end a chunk with the next
    // one glued on (the chunks apart have it).
    const QString apart = line.titleParts.join(QLatin1Char(' '));
    // Tokens of the title as given come first, then those of the chunks joined with spaces,
    // without repeats.
    QStringList tokens = tokensOf(line.title);
    for (const QString &t : tokensOf(apart))
        if (!tokens.contains(t))
            tokens << t;
    if (!prefix_.isEmpty()) {
        for (const QString &account : line.paidTo) {
            const qint64 n = contractorOfAccount(prefix_, account);
            // The first paid-to account that decodes to a loaded contractor decides. Accounts for
            // numbers not in names_ are skipped.
            if (n >= 0 && names_.contains(n)) {
                p.match = PaymentMatch::Account;
                p.contractor = n;
                p.reason = s("wpłata na rachunek indywidualny %1").arg(groupedAccount(account));
                propose(p, tokens);
                return p;
            }
        }
    }
    const QList<qint64> named = namedIn(tokens);
    // Two or more named receivables give no identifier match. The line goes on to the NIP search,
    // and without a NIP the reason reports several receivables.
    if (named.size() == 1) {
        const Receivable &r = open_[named.first()];
        p.match = PaymentMatch::Identifier;
        p.contractor = r.contractor;
        p.receivable = r.id;
        p.identifier = r.identifier;
        p.reason = s("identyfikator należności %1 w tytule").arg(r.identifier);
        return p;
    }
    // NIPs are searched in both forms of the title. -1, whether ambiguous or unknown, is skipped.
    for (const QString &nip : nipsIn(line.title + QLatin1Char(' ') + apart)) {
        const qint64 n = byNip_.value(nip, -1);
        if (n >= 0) {
            p.match = PaymentMatch::Nip;
            p.contractor = n;
            p.reason = s("NIP %1 w tytule").arg(nip);
            propose(p, tokens);
            return p;
        }
    }
    p.reason = named.isEmpty() ? s("nie dopasowano") : s("nie dopasowano: w tytule kilka należności");
    return p;
}

PaymentMatcher::Proposal PaymentMatcher::forContractor(qint64 contractor, const QString &title) const
{
    Proposal p;
    p.match = PaymentMatch::Chosen;
    p.contractor = contractor;
    p.reason = s("kontrahent wybrany");
    propose(p, tokensOf(title));
    return p;
}

} // namespace common
