/*
 * Keeps the register of bank statements taken in. find reads a statement's row from "wyciag" and
 * its booked line numbers from "wyciagp"; record writes the newly booked lines with their keys and
 * then updates or inserts the statement row; bookedAs looks a line key up across every statement
 * of the program. lineKeys turns each statement line into a SHA-1 hex key, so a payment sent again
 * under another statement number is known again. The free functions checkOfficeAccount and
 * notBookable refuse whole statements of a foreign account and mark single lines that cannot be
 * booked by themselves.
 */
#include "common/statement_register.h"

#include "common/individual_account.h"
#include "platform/store/query.h"
#include "platform/text/dates.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>

namespace common {

namespace {

// Turns the Polish UTF-8 message literals of this file into QString.
QString s(const char *t) { return QString::fromUtf8(t); }

// Dates in the messages use the Polish locale, matching the Polish text around them.
QString polishDate(const QDate &d) { return text::formatDate(d, QLocale(QLocale::Polish, QLocale::Poland)); }

} // namespace

// Returns one key per line in the statement's order, so record can pair keys.value(i) with booked
// line i. Each key is the SHA-1 hex of the fields joined by the control character 0x1F: 40
// characters, the width of the "Klucz" column.
QStringList StatementRegister::lineKeys(const BankStatement &st)
{
    QStringList out;
    // Counts, per base text, how many earlier lines without a reference produced it, so equal
    // lines get suffixes 0, 1, 2 in file order.
    QHash<QString, int> seen;
    for (const StatementLine &l : st.lines) {
        // Account, ISO date, amount in its smallest units, C or D for the side and R for a
        // reversal, so a reversal never gets the key of the payment it undoes.
        QStringList parts{st.account, l.date.toString(Qt::ISODate), QString::number(l.amount.units()),
                          l.credit ? QStringLiteral("C") : QStringLiteral("D"),
                          l.reversal ? QStringLiteral("R") : QString()};
        // A line with the bank's reference gets no counter: the same reference in a second file
        // gives the same key, whatever the statement number.
        if (!l.reference.isEmpty()) {
            parts << QStringLiteral("ref") << l.reference;
        } else {
            // Two equal payments on one day are two payments; the same
            // statement sent again repeats them in the same order.
            parts << QStringLiteral("txt") << l.payerAccount << l.title.simplified().toUpper();
            // The counter is looked up on the fields before it is added, and the title is
            // simplified and upper-cased first, so spacing or case changes do not make a new key.
            // E.g. two equal payments from one payer with one title on one day end in 0 and 1, and
            // the same file sent again reproduces both keys.
            const QString base = parts.join(QChar(0x1F));
            parts << QString::number(seen[base]++);
        }
        // toHex yields ASCII only, so reading it as Latin-1 is exact.
        out << QString::fromLatin1(
            QCryptographicHash::hash(parts.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

// Searches every statement of this program, not only the one being imported, so a line booked
// under another number or date is still found; the first stored row by _id names the statement in
// the message.
std::optional<QString> StatementRegister::bookedAs(const QString &key)
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Numer, Data FROM wyciagp WHERE Program = :p AND Klucz = :k ORDER BY _id LIMIT 1"));
    q.bind(QStringLiteral("p"), program_);
    q.bind(QStringLiteral("k"), key);
    q.open();
    // No row: the line was never booked.
    if (q.isEmpty())
        return std::nullopt;
    return s("już zaksięgowana z wyciągu nr %1 z dnia %2")
        .arg(q.text(QStringLiteral("Numer")), polishDate(q.date(QStringLiteral("Data"))));
}

// Checks the statements in their order; the first one of a foreign account throws store::Error
// naming both accounts, so one wrong statement stops the whole list.
void checkOfficeAccount(store::Database &db, const QList<BankStatement> &statements)
{
    store::Query q(db);
    q.setSql(QStringLiteral("SELECT f_konto FROM param ORDER BY _id LIMIT 1"));
    q.open();
    // Keeps only the last kAccountDigits characters of what digitsOf returns, so a longer stored
    // "f_konto" is compared by its tail.
    QString office = q.isEmpty() ? QString() : digitsOf(q.text(QStringLiteral("f_konto")));
    if (office.size() > kAccountDigits)
        office = office.right(kAccountDigits);
    const QString prefix = readAccountPrefix(db);
    // Neither the office's account nor a prefix is set: every account is accepted.
    if (office.isEmpty() && prefix.isEmpty())
        return;
    for (const BankStatement &st : statements) {
        // Accepted when it is the office's account or one that contractorOfAccount maps to a
        // contractor (0 or more). Else, with no office account, a full-length account whose
        // characters 2 to 9 equal the prefix's first eight digits is accepted as the same bank.
        if (st.account == office || (!prefix.isEmpty() && contractorOfAccount(prefix, st.account) >= 0))
            continue;
        // Without the office's own account the prefix gives at least its bank.
        if (office.isEmpty() && st.account.size() == kAccountDigits && st.account.mid(2, 8) == digitsOf(prefix).left(8))
            continue;
        // The message names what the office expects: its grouped account or, without one, the bank
        // of the prefix.
        const QString ours = office.isEmpty() ? s("bank rachunków indywidualnych z prefiksem %1").arg(prefix)
                                              : groupedAccount(office);
        throw store::Error(s("Wyciąg nr %1 jest wyciągiem rachunku %2, a nie rachunku urzędu (\"Opcje programu\": %3). "
                             "Nic nie zapisano.")
                               .arg(st.number, groupedAccount(st.account), ours));
    }
}

// Returns the reason a line is only listed; empty means it may be booked. A reversal is tested
// first, so a reversal in another currency is listed as a reversal. An empty currency counts as
// PLN.
QString notBookable(const StatementLine &line)
{
    if (line.reversal)
        return s("storno banku: nie księguje się samo, do decyzji księgowego");
    if (!line.currency.isEmpty() && line.currency != QLatin1String("PLN"))
        return s("wpłata w walucie %1: nie księguje się").arg(line.currency);
    return {};
}

// The Entry stays at its defaults, known false, when no row matches program, account, number and
// date.
StatementRegister::Entry StatementRegister::find(const BankStatement &st)
{
    Entry e;
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Data_importu, Godzina_importu, Zamkniety FROM wyciag WHERE Program = :p "
                            "AND Rachunek = :a AND Numer = :n AND Data = :d ORDER BY _id LIMIT 1"));
    q.bind(QStringLiteral("p"), program_);
    q.bind(QStringLiteral("a"), st.account);
    q.bind(QStringLiteral("n"), st.number);
    q.bind(QStringLiteral("d"), st.date.toString(Qt::ISODate));
    q.open();
    if (q.isEmpty())
        return e;
    e.known = true;
    e.importedOn = q.date(QStringLiteral("Data_importu"));
    e.importedAt = q.text(QStringLiteral("Godzina_importu"));
    // Any nonzero "Zamkniety" counts as closed.
    e.closed = q.integer(QStringLiteral("Zamkniety")) != 0;
    q.setSql(QStringLiteral("SELECT Linia FROM wyciagp WHERE Program = :p AND Rachunek = :a AND Numer = :n "
                            "AND Data = :d"));
    // The second query reuses the four values bound for the first; it reads the line numbers that
    // record stored, so the caller can skip lines booked before.
    q.open();
    for (bool more = q.first(); more; more = q.next())
        e.bookedLines.insert(int(q.integer(QStringLiteral("Linia"))));
    return e;
}

QString StatementRegister::alreadyImported(const BankStatement &st, const Entry &e)
{
    // Quotes the statement's number, date and account with the import date and time that record
    // stored.
    return QString::fromUtf8("Wyciąg nr %1 z dnia %2 (rachunek %3) został już zaimportowany %4 o godz. %5. "
                             "Nic nie zmieniono.")
        .arg(st.number, polishDate(st.date), st.account, polishDate(e.importedOn), e.importedAt);
}

// Inserts one "wyciagp" row per booked line with its key from lineKeys; keys.value gives an empty
// key for an index outside the statement. Then it updates the statement row, or inserts it when
// none matched.
void StatementRegister::record(const BankStatement &st, const QList<int> &bookedLines, bool closed)
{
    const QVariantMap key{{QStringLiteral("p"), program_},
                          {QStringLiteral("a"), st.account},
                          {QStringLiteral("n"), st.number},
                          {QStringLiteral("d"), st.date.toString(Qt::ISODate)}};
    const QStringList keys = lineKeys(st);
    for (int line : bookedLines) {
        QVariantMap v = key;
        v.insert(QStringLiteral("l"), line);
        v.insert(QStringLiteral("k"), keys.value(line));
        db_.execute(QStringLiteral("INSERT INTO wyciagp (Program, Rachunek, Numer, Data, Linia, Klucz) "
                                   "VALUES (:p, :a, :n, :d, :l, :k)"),
                    v);
    }
    // One reading of the clock for both date and time, so they cannot straddle midnight; "HH:mm"
    // fits the five characters of "Godzina_importu".
    const QDateTime now = QDateTime::currentDateTime();
    QVariantMap v = key;
    v.insert(QStringLiteral("today"), now.date().toString(Qt::ISODate));
    v.insert(QStringLiteral("at"), now.toString(QStringLiteral("HH:mm")));
    v.insert(QStringLiteral("lines"), int(st.lines.size()));
    v.insert(QStringLiteral("booked"), int(bookedLines.size()));
    v.insert(QStringLiteral("closed"), closed ? 1 : 0);
    // A statement booked in parts keeps one row whose count grows: 3 lines booked earlier and 2
    // now give 5. COALESCE counts an empty count as 0, and _ver goes up by one.
    const int updated = db_.execute(
        QStringLiteral("UPDATE wyciag SET Zaksiegowane = COALESCE(Zaksiegowane, 0) + :booked, Zamkniety = :closed, "
                       "Data_importu = :today, Godzina_importu = :at, _ver = _ver + 1 WHERE Program = :p AND "
                       "Rachunek = :a AND Numer = :n AND Data = :d"),
        v);
    // Nothing updated: the first import of this statement, and the only place "Linie" is written.
    if (updated == 0)
        db_.execute(QStringLiteral("INSERT INTO wyciag (Program, Rachunek, Numer, Data, Data_importu, Godzina_importu, "
                                   "Linie, Zaksiegowane, Zamkniety) VALUES (:p, :a, :n, :d, :today, :at, :lines, "
                                   ":booked, :closed)"),
                    v);
    // Announces the write to "wyciag" through the database once both tables are written.
    db_.notifyWritten(QStringLiteral("wyciag"), nullptr);
}

} // namespace common
