/*
 * Turns credit and reversal lines of bank statements into posted payment documents in ddkn. load()
 * reads the statements and builds the matcher from the contractors and open receivables
 * (readBook). It then makes one PaymentLine per line not yet booked, with a proposed match, and
 * blocks lines that repeat the register, repeat the file or cannot be booked. chooseContractor and
 * chooseReceivable replace a row's proposal. book() runs inside one transaction: it re-checks the
 * register, checks every document as if typed by hand, reserves a block of document numbers and
 * record ids, appends the documents and records the statements. Booked lines are then removed from
 * lines_. settingsProblem runs the same per-document check on a trial document.
 */
#include "bookkeeping/statements/payment_import.h"

#include "bookkeeping/documents/documents.h"
#include "bookkeeping/tables.h"
#include "common/individual_account.h"
#include "platform/store/appender.h"
#include "platform/store/query.h"
#include "platform/store/table.h"

#include <QSet>

namespace bookkeeping {

using store::Error;
using text::Currency;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

const char *kSettingsMissing = "Brak ustawień dokumentu zapłaty z wyciągu (symbol dokumentu). Uzupełnij je w "
                               "\"Opcje\" - \"Parametry\", grupa \"Wyciąg bankowy\".";

} // namespace

PaymentImport::PaymentImport(store::Database &db) : db_(db), register_(db, QStringLiteral("D")) {}

void PaymentImport::readBook()
{
    // The matcher is rebuilt on every load, so each import sees the receivables as they are at
    // that moment.
    matcher_ = common::PaymentMatcher(common::readAccountPrefix(db_));
    matcher_.addContractors(db_);
    store::Query q(db_);
    // The receivables are added in order of due date, then document date, then id. The matcher
    // therefore sees the oldest due first.
    q.setSql(QStringLiteral("SELECT Id_ddkn, Kkontrahent, Diden, Ddataplatnosci, Kwota FROM ddkn WHERE "
                            "Zatwierdzony = 'K' AND Rodzaj = 'N' AND COALESCE(Storno, '') = '' AND "
                            "COALESCE(Rozliczony, '') <> 'R' AND Kwota > 0 ORDER BY Ddataplatnosci, Ddatadok, Id_ddkn"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        matcher_.addReceivable({q.integer(QStringLiteral("Id_ddkn")), q.integer(QStringLiteral("Kkontrahent")),
                                q.text(QStringLiteral("Diden")), q.date(QStringLiteral("Ddataplatnosci")),
                                q.money(QStringLiteral("Kwota"))});
}

void PaymentImport::apply(PaymentLine &l, const common::PaymentMatcher::Proposal &p)
{
    // Every proposal field is overwritten, so a new proposal fully replaces the old one, including
    // the reason.
    l.match = p.match;
    l.contractor = p.contractor;
    l.contractorName = matcher_.contractorName(p.contractor);
    l.receivable = p.receivable;
    l.identifier = p.identifier;
    l.reason = p.reason;
}

void PaymentImport::load(const QString &fileName, common::StatementCoding coding)
{
    load(common::readBankStatementFile(fileName, coding));
}

void PaymentImport::load(const QList<common::BankStatement> &statements)
{
    // The office account is checked before lines_ and the counters are reset. If it throws, the
    // previous load stays as it was.
    common::checkOfficeAccount(db_, statements);
    lines_.clear();
    debits_ = bookedBefore_ = duplicates_ = notBookable_ = 0;
    statements_ = statements;
    readBook();
    QHash<QString, int> inFile; // key -> file line
    for (int si = 0; si < statements_.size(); ++si) {
        const common::BankStatement &st = statements_[si];
        const common::StatementRegister::Entry known = register_.find(st);
        if (known.closed)
            throw Error(common::StatementRegister::alreadyImported(st, known));
        const QStringList keys = common::StatementRegister::lineKeys(st);
        for (int i = 0; i < st.lines.size(); ++i) {
            // Debits that are not reversals are only counted. Every other line is either counted
            // as booked before or listed.
            if (!st.lines[i].credit && !st.lines[i].reversal) {
                ++debits_;
                continue;
            }
            if (known.bookedLines.contains(i)) {
                ++bookedBefore_;
                continue;
            }
            PaymentLine l;
            l.statement = si;
            l.index = i;
            l.line = st.lines[i];
            apply(l, matcher_.match(l.line));
            // Only one block reason is kept, in this order: booked in the register, repeated in
            // the file, not bookable. Each blocked line raises exactly one counter.
            if (const auto booked = register_.bookedAs(keys[i])) {
                l.blocked = *booked;
                ++duplicates_;
            } else if (inFile.contains(keys[i])) {
                l.blocked = s("powtórzona w pliku (wiersz %1)").arg(inFile.value(keys[i]));
                ++duplicates_;
            } else if (const QString why = common::notBookable(l.line); !why.isEmpty()) {
                l.blocked = why;
                ++notBookable_;
            }
            inFile.insert(keys[i], l.line.fileLine);
            // A line starts skipped exactly when it is blocked.
            l.skip = !l.blocked.isEmpty();
            lines_ << l;
        }
    }
}

void PaymentImport::chooseContractor(int row, qint64 contractor)
{
    PaymentLine &l = lines_[row];
    // The line is matched again on the title followed by its parts joined with spaces. For
    // example, title "FV 12" with parts ["ABC", "7"] gives "FV 12 ABC 7".
    apply(l, matcher_.forContractor(contractor, l.line.title + QLatin1Char(' ') + l.line.titleParts.join(QLatin1Char(' '))));
}

void PaymentImport::chooseReceivable(int row, qint64 idDdkn)
{
    PaymentLine &l = lines_[row];
    const OpenReceivable r = matcher_.receivable(idDdkn);
    // An id the matcher does not hold comes back with id 0, and the row is left as it was.
    if (r.id == 0)
        return;
    common::PaymentMatcher::Proposal p;
    p.match = common::PaymentMatch::Chosen;
    p.contractor = r.contractor;
    p.receivable = r.id;
    p.identifier = r.identifier;
    p.reason = QString::fromUtf8("należność %1 wybrana").arg(r.identifier);
    apply(l, p);
}

PaymentImport::Settings PaymentImport::readSettings()
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT * FROM dparam ORDER BY _id LIMIT 1"));
    // Only the first dparam row by _id is read. Both a missing row and an empty symbol stop the
    // import.
    q.open();
    if (q.isEmpty())
        throw Error(s("Brak parametrów programu (tabela dparam)."));
    Settings set;
    set.symbol = q.text(QStringLiteral("W_symbol")).trimmed();
    if (set.symbol.isEmpty())
        throw Error(s(kSettingsMissing));
    const char *codes[] = {"Kwn", "Kma", "Ktyp", "Kparagraf", "Kmiejscowosc", "Koddzial", "Kplacowka"};
    // Each W_ column is stored under its name without the prefix, for example W_Kwn under "Kwn".
    // check() and book() then write that value into the ddkn field of that name.
    for (const char *c : codes)
        set.codes.insert(QString::fromLatin1(c), q.integer(QStringLiteral("W_") + QString::fromLatin1(c)));
    set.year = q.integer(QStringLiteral("Rok"));
    set.dparamId = q.value(QStringLiteral("_id"));
    return set;
}

QString PaymentImport::check(store::Table &t, const Settings &set, qint64 number, const QString &identifier,
                             qint64 contractor, Currency amount, const QDate &date)
{
    // Fills an appended row the way book() does, asks Documents to check it, and cancels the row
    // so nothing is saved. An empty message means the row was accepted.
    t.append();
    t.setText(QStringLiteral("Dsymbol"), set.symbol);
    t.setInteger(QStringLiteral("Dnumer"), number);
    t.setInteger(QStringLiteral("Drok"), set.year);
    t.setInteger(QStringLiteral("Id_ddkn"), -1);
    t.setText(QStringLiteral("Diden"), identifier);
    t.setText(QStringLiteral("Rodzaj"), QString::fromLatin1(mark::Payment));
    for (auto it = set.codes.begin(); it != set.codes.end(); ++it)
        t.setInteger(it.key(), it.value());
    t.setInteger(QStringLiteral("Kkontrahent"), contractor);
    t.setMoney(QStringLiteral("Dkwotama"), amount);
    t.setDate(QStringLiteral("Ddatadok"), date);
    t.setDate(QStringLiteral("Ddataplatnosci"), date);
    const QString message = Documents(db_).check(t);
    t.cancel();
    return message;
}

QString PaymentImport::settingsProblem()
{
    // Any store::Error from reading the settings or from the check comes back as its message. An
    // empty string means the settings produce an acceptable document.
    try {
        const Settings set = readSettings();
        store::Table t(db_, QStringLiteral("ddkn"));
        t.open();
        // A document as the settings make it, for a grosz paid today.
        const QString message = check(t, set, std::max<qint64>(1, Documents(db_).nextNumber(set.symbol)),
                                      QStringLiteral("-"), 0, Currency::fromUnits(100), QDate::currentDate());
        return message.isEmpty() ? QString() : s("Dokument zapłaty z wyciągu: %1").arg(message);
    } catch (const Error &e) {
        return e.message();
    }
}

int PaymentImport::book(bool automaticOnly)
{
    // Every write below goes through this transaction, and every throw in this method comes before
    // the commit at its end.
    store::Transaction tx(db_);
    const Settings set = readSettings();
    const QString &symbol = set.symbol;
    const QHash<QString, qint64> &code = set.codes;
    const qint64 year = set.year;
    const QVariant dparamId = set.dparamId;
    store::Query q(db_);

    // What to book, decided on the register as it is now.
    QList<QList<int>> booked(statements_.size());
    QList<const PaymentLine *> todo;
    QList<bool> leftOver(statements_.size(), false);
    for (int si = 0; si < statements_.size(); ++si) {
        // The register is read again here, not taken from load(). A line booked in the meantime on
        // another workstation stops the whole booking before anything is written.
        const common::StatementRegister::Entry known = register_.find(statements_[si]);
        if (known.closed)
            throw Error(common::StatementRegister::alreadyImported(statements_[si], known));
        const QStringList keys = common::StatementRegister::lineKeys(statements_[si]);
        for (const PaymentLine &l : std::as_const(lines_)) {
            if (l.statement != si)
                continue;
            const bool automatic = l.automatic();
            if (l.bookable() && (!automaticOnly || automatic)) {
                if (known.bookedLines.contains(l.index) || register_.bookedAs(keys[l.index]))
                    throw Error(s("Wyciąg nr %1 jest właśnie księgowany na innym stanowisku. Nic nie zapisano.")
                                    .arg(statements_[si].number));
                todo << &l;
                booked[si] << l.index;
            } else if (l.blocked.isEmpty() && (automaticOnly || !l.skip)) {
                leftOver[si] = true;
            }
        }
    }
    // A file holding the same statement twice: it stays open while either copy has lines left.
    for (int si = 0; si < statements_.size(); ++si)
        for (int sj = 0; sj < statements_.size(); ++sj)
            if (leftOver[sj] && statements_[si].account == statements_[sj].account
                && statements_[si].number == statements_[sj].number && statements_[si].date == statements_[sj].date)
                leftOver[si] = true;
    // In manual booking, every unskipped, unblocked line must have a receivable chosen. This is
    // checked before any write.
    if (!automaticOnly)
        for (const PaymentLine &l : std::as_const(lines_))
            if (!l.skip && l.blocked.isEmpty() && !l.bookable())
                throw Error(s("Wiersz %1 wyciągu nr %2 nie ma wybranej należności: wybierz ją albo pomiń wiersz.")
                                .arg(l.line.fileLine)
                                .arg(statements_[l.statement].number));

    const int n = int(todo.size());
    if (n > 0) {
        Documents rules(db_);
        // The documents take the numbers number to number+n-1 of the symbol, and never a number
        // below 1.
        qint64 number = std::max<qint64>(1, rules.nextNumber(symbol));
        // Every document passes the check of a document typed by hand.
        {
            store::Table t(db_, QStringLiteral("ddkn"));
            t.open();
            // One table serves all checks, because each check() cancels its row.
            for (const PaymentLine *l : std::as_const(todo)) {
                const QString message = check(t, set, number, l->identifier, l->contractor, l->line.amount, l->line.date);
                if (!message.isEmpty())
                    throw Error(s("Dokument zapłaty z wyciągu (wiersz %1 wyciągu nr %2): %3")
                                    .arg(l->line.fileLine)
                                    .arg(statements_[l->statement].number, message));
            }
        }
        store::Query dup(db_);
        // Looks for any existing document of the symbol and year in the half-open range [number,
        // number+n). For number 40 and n 3, that is 40 to 42.
        dup.setSql(QStringLiteral("SELECT Dnumer FROM ddkn WHERE Dsymbol = :s AND Drok = :y AND Dnumer >= :a AND "
                                  "Dnumer < :b ORDER BY Dnumer LIMIT 1"));
        dup.bind(QStringLiteral("s"), symbol);
        dup.bind(QStringLiteral("y"), year);
        dup.bind(QStringLiteral("a"), number);
        dup.bind(QStringLiteral("b"), number + n);
        dup.open();
        if (!dup.isEmpty())
            throw Error(s("Dokument %1/%2 już istnieje: popraw numerację symbolu %1.")
                            .arg(symbol, dup.text(QStringLiteral("Dnumer"))));
        // The symbol's counter moves past the block. Only the desymbol row with the lowest _id for
        // this symbol is updated.
        db_.execute(QStringLiteral("UPDATE desymbol SET Numer = :next, _ver = _ver + 1 "
                                   "WHERE _id = (SELECT MIN(_id) FROM desymbol WHERE Symbol = :s)"),
                    {{QStringLiteral("next"), number + n}, {QStringLiteral("s"), symbol}});
        // Record numbers of the documents, drawn as one block.
        q.setSql(QStringLiteral("SELECT Id_ddkn FROM dparam WHERE _id = :id"));
        q.bind(QStringLiteral("id"), dparamId);
        q.open();
        // Record ids come from the same dparam row the settings were read from. For a counter of
        // 500 and n 3, the ids are 500, 501 and 502, and the counter becomes 503. A counter of 0
        // starts the ids at 1.
        qint64 id = std::max<qint64>(1, q.integer(QStringLiteral("Id_ddkn")));
        db_.execute(QStringLiteral("UPDATE dparam SET Id_ddkn = :v, _ver = _ver + 1 WHERE _id = :id"),
                    {{QStringLiteral("v"), id + n}, {QStringLiteral("id"), dparamId}});

        // Field indexes are looked up once, so the loop writes by index.
        store::Appender a(db_, QStringLiteral("ddkn"));
        const int fId = a.field(QStringLiteral("Id_ddkn")), fSymbol = a.field(QStringLiteral("Dsymbol")),
                  fNumber = a.field(QStringLiteral("Dnumer")), fYear = a.field(QStringLiteral("Drok")),
                  fIden = a.field(QStringLiteral("Diden")), fDoc = a.field(QStringLiteral("Ddatadok")),
                  fDue = a.field(QStringLiteral("Ddataplatnosci")), fDow = a.field(QStringLiteral("Ddatadow")),
                  fText = a.field(QStringLiteral("Dtresc")), fWn = a.field(QStringLiteral("Dkwotawn")),
                  fMa = a.field(QStringLiteral("Dkwotama")), fKind = a.field(QStringLiteral("Rodzaj")),
                  fPosted = a.field(QStringLiteral("Zatwierdzony")), fAmount = a.field(QStringLiteral("Kwota")),
                  fSavedWn = a.field(QStringLiteral("Kwotawn")), fSavedMa = a.field(QStringLiteral("Kwotama")),
                  fContractor = a.field(QStringLiteral("Kkontrahent"));
        QList<QPair<int, qint64>> codeFields;
        for (auto it = code.begin(); it != code.end(); ++it)
            codeFields << qMakePair(a.field(it.key()), it.value());
        // Each document is Ma only: both Wn amounts are zero, while Dkwotama, Kwotama and Kwota
        // hold the line amount. All three dates are the statement line's date.
        for (const PaymentLine *l : std::as_const(todo)) {
            a.setInteger(fId, id++);
            a.setText(fSymbol, symbol);
            a.setInteger(fNumber, number++);
            a.setInteger(fYear, year);
            a.setText(fIden, l->identifier);
            a.setDate(fDoc, l->line.date);
            a.setDate(fDue, l->line.date);
            a.setDate(fDow, l->line.date);
            // The text is "payer: title", or the title alone when the payer name is empty.
            QString what = l->line.payerName.isEmpty() ? l->line.title : l->line.payerName + s(": ") + l->line.title;
            a.setText(fText, what);
            a.setMoney(fWn, Currency());
            a.setMoney(fMa, l->line.amount);
            a.setMoney(fSavedWn, Currency());
            a.setMoney(fSavedMa, l->line.amount);
            a.setMoney(fAmount, l->line.amount);
            a.setText(fKind, QString::fromLatin1(mark::Payment));
            a.setText(fPosted, QString::fromLatin1(mark::Posted));
            a.setInteger(fContractor, l->contractor);
            for (const auto &[field, value] : std::as_const(codeFields))
                a.setInteger(field, value);
            a.post();
        }
        a.finish();
    }
    // Every statement is recorded, even one with nothing booked. It is closed only when it has no
    // left-over line.
    for (int si = 0; si < statements_.size(); ++si)
        register_.record(statements_[si], booked[si], !leftOver[si]);
    tx.commit();
    // Other views are notified only after the commit, so they see the new documents.
    db_.notifyWritten(QStringLiteral("ddkn"), nullptr);
    // What was booked is no longer offered.
    QList<QSet<int>> done;
    for (const QList<int> &b : std::as_const(booked))
        done << QSet<int>(b.begin(), b.end());
    QList<PaymentLine> rest;
    for (const PaymentLine &l : std::as_const(lines_))
        if (!done[l.statement].contains(l.index))
            rest << l;
    lines_ = rest;
    // Returns the number of documents written, which is 0 when nothing was bookable.
    return n;
}

} // namespace bookkeeping
