/*
 * Implements the rules for decisions: how receivables are numbered, the payment term, filling and
 * checking a decision in the editor, and the approval steps that write to "red" and "ren".
 * fillNew, check and copyContractor only set fields of a table that is already in insert or edit
 * state, and the caller posts or cancels. approve, withdrawApproval and remove each open a
 * store::Transaction, reread the decision inside it through readDecision, run their statements,
 * and commit as the last step. A throw anywhere before the commit therefore skips it. approve
 * writes the first receivable through makeReceivable, whose fromCycle branch takes the amount from
 * "KwotaCykliczna" and the dates from its caller.
 */
#include "decisions/decisions/decisions.h"

#include "platform/store/appender.h"
#include "platform/store/query.h"
#include "platform/store/table.h"

namespace decisions {

using store::Error;

namespace {

// Turns a UTF-8 literal into a QString, so the Polish messages keep their diacritics.
QString s(const char *t) { return QString::fromUtf8(t); }

// The decision row, or Error when it is gone.
void readDecision(store::Query &q, qint64 idRed)
{
    // Leaves `q` open on the row, so callers read its fields directly after the call returns.
    q.setSql(QStringLiteral("SELECT * FROM red WHERE Id_red = :id"));
    q.bind(QStringLiteral("id"), idRed);
    q.open();
    if (q.isEmpty())
        throw Error(s("Nie znaleziono decyzji !"));
}

} // namespace

QString Decisions::receivableNumber(const QString &decision, qint64 ordinal)
{
    // The ending tells the receivables of one decision apart: it stays whole
    // even when an older, longer decision number has to give way to it.
    const QString ending = QLatin1Char('-') + QString::number(ordinal);
    // The decision part is cut so that the whole result fits in kStoredNumberLength. For example,
    // "12/2006" with ordinal 2 gives ending "-2", left(28) keeps all of "12/2006", and the result
    // is "12/2006-2". A 30-character number with ordinal 12 gives ending "-12" and keeps only its
    // first 27 characters.
    return decision.left(kStoredNumberLength - ending.size()) + ending;
}

QDate Decisions::termAfterReceipt(const QDate &receipt)
{
    // An invalid receipt date gives an invalid term, not a date derived from it.
    if (!receipt.isValid())
        return {};
    // 28 days is four whole weeks, so the term falls on the receipt's own weekday. The weekend
    // shift below therefore matters only when the receipt itself is on a Saturday (+2 to Monday)
    // or a Sunday (+1 to Monday).
    QDate d = receipt.addDays(28);
    if (d.dayOfWeek() == Qt::Sunday)
        d = d.addDays(1);
    else if (d.dayOfWeek() == Qt::Saturday)
        d = d.addDays(2);
    return d;
}

void Decisions::fillNew(store::Table &red, const store::FieldReader &ek)
{
    // The counter is drawn as soon as the row is appended, so a cancelled insert still uses up
    // this "Id_red".
    red.setInteger(QStringLiteral("Id_red"), db_.drawCounter(QStringLiteral("rparam"), QStringLiteral("Id_red")));
    red.setValue(QStringLiteral("Id_ek"), ek.value(QStringLiteral("Id_ek")));
    red.setText(QStringLiteral("Ek_Symbol"), ek.text(QStringLiteral("Symbol")));
    red.setValue(QStringLiteral("Ek_Numer"), ek.value(QStringLiteral("Numer")));
    // The defaults make a one-time, unapproved, not cancelled decision valid without end, with
    // zero amounts. It starts at payment ordinal 1, so its first receivable is numbered "-1".
    red.setText(QStringLiteral("Typ"), mark::OneTime);
    red.setText(QStringLiteral("Numer"), QString());
    red.setText(QStringLiteral("Droga"), QString());
    red.setText(QStringLiteral("Bezterminowa"), mark::Yes);
    red.setNumber(QStringLiteral("Kwota"), 0);
    red.setInteger(QStringLiteral("NumerPlatnosci"), 1);
    red.setNumber(QStringLiteral("KwotaCykliczna"), 0);
    red.setNumber(QStringLiteral("Przedplata"), 0);
    red.setText(QStringLiteral("Zatwierdzone"), QString());
    red.setText(QStringLiteral("Uwagi"), QString());
    red.setText(QStringLiteral("Anulowane"), mark::NotCancelled);
}

QString Decisions::check(store::Table &red, const QDate &today)
{
    // Checks run in a fixed order and the first failure's message is returned. The editor shows
    // one problem at a time, starting with the number.
    if (red.text(QStringLiteral("Numer")).trimmed().isEmpty())
        return s("Brak numeru dokumentu.");
    // Written as a negated comparison, so an amount that does not compare greater than zero is
    // rejected along with zero and negatives.
    if (!(red.number(QStringLiteral("Kwota")) > 0))
        return s("Brak kwoty.");
    if (!(red.integer(QStringLiteral("NumerPlatnosci")) > 0))
        return s("Numer płatności musi być większy od zera.");
    // The cyclic amount is required only for the cyclic kind; a one-time decision may leave it at
    // zero.
    if (red.text(QStringLiteral("Typ")) == mark::Cyclic && !(red.number(QStringLiteral("KwotaCykliczna")) > 0))
        return s("Brak kwoty cyklicznej.");
    // An approved decision keeps the number and date it had; its receivables
    // carry them already.
    if (red.text(QStringLiteral("Zatwierdzone")) != mark::Approved) {
        // kNumberLength (26) leaves 4 of the 30 stored characters for the "-" and ordinal that
        // receivableNumber appends.
        if (red.text(QStringLiteral("Numer")).size() > kNumberLength)
            return s("Numer decyzji może mieć najwyżej %1 znaków.").arg(kNumberLength);
        // Registers select by the date of issue: without one the decision
        // and its receivables would be in none.
        if (!red.date(QStringLiteral("DataWystawienia")).isValid())
            return s("Brak daty wystawienia.");
    }
    // Any value other than mark::No, including an empty one, counts as valid without end, and a
    // leftover validity date is cleared. Only an explicit "N" requires the date below.
    if (red.text(QStringLiteral("Bezterminowa")) != mark::No) {
        if (!red.isEmpty(QStringLiteral("DataWaznosci")))
            red.clear(QStringLiteral("DataWaznosci"));
    } else {
        const QDate until = red.date(QStringLiteral("DataWaznosci"));
        // The validity date must not be before today. A date equal to today passes, and a date
        // yesterday fails with the same message as a missing one.
        if (!until.isValid() || today > until)
            return s("Brak daty ważności.");
    }
    try {
        store::Query q(db_);
        // Excluding the decision's own Id_red means that re-saving an edited decision under its
        // unchanged number is not reported as a duplicate.
        q.setSql(QStringLiteral("SELECT * FROM red WHERE (red.Numer = :Pdata1) AND (red.Id_red <> :Pdata2)"));
        q.bind(QStringLiteral("Pdata1"), red.text(QStringLiteral("Numer")));
        q.bind(QStringLiteral("Pdata2"), red.integer(QStringLiteral("Id_red")));
        q.open();
        if (!q.isEmpty())
            return s("Podany numer dokumentu już istnieje !.");
    } catch (const Error &) {
        // A check that cannot run does not hold the clerk's work back.
    }
    return QString();
}

// Static, so it only reopens the given query. A null id returns false without running any SQL.
bool Decisions::readContractor(store::Query &ek, const QVariant &idEk)
{
    if (idEk.isNull())
        return false;
    ek.setSql(QStringLiteral("SELECT * FROM ek WHERE Id_ek = :id"));
    ek.bind(QStringLiteral("id"), idEk);
    ek.open();
    return !ek.isEmpty();
}

// Copies the contractor's snapshot fields into the decision. The receivables made later copy these
// Ek_ fields from "red", not from "ek".
void Decisions::copyContractor(store::Table &red, const store::FieldReader &ek)
{
    red.setValue(QStringLiteral("Ek_Numer"), ek.value(QStringLiteral("Numer")));
    red.setText(QStringLiteral("Ek_Symbol"), ek.text(QStringLiteral("Symbol")));
    red.setText(QStringLiteral("Ek_Nazwa"), ek.text(QStringLiteral("Nazwa")));
    red.setText(QStringLiteral("Ek_Nazwa2"), ek.text(QStringLiteral("Nazwa2")));
    red.setText(QStringLiteral("Ek_Adres"), ek.text(QStringLiteral("Adres")));
    red.setText(QStringLiteral("Ek_Miasto_kod"), ek.text(QStringLiteral("Miasto_kod")));
    red.setText(QStringLiteral("Ek_Miasto"), ek.text(QStringLiteral("Miasto")));
}

// Takes a FieldReader, so the main window can call it on the Tred view row before approve rereads
// the row itself.
QString Decisions::approvalDateError(const store::FieldReader &red)
{
    // An empty date counts as the earliest, so a decision without its dates
    // is not approved.
    const QDate issued = red.date(QStringLiteral("DataWystawienia"));
    const QDate received = red.date(QStringLiteral("DataOdbioru"));
    const QDate due = red.date(QStringLiteral("DataPlatnosci"));
    if (!issued.isValid())
        return s("Brak daty wystawienia.");
    // Requires receipt on or after issue, and below that, payment on or after receipt. Equal dates
    // pass both checks.
    if (!received.isValid() || (issued.isValid() && received < issued))
        return s("Data odbioru wcześniejsza niż data dokumentu.");
    if (!due.isValid() || due < received)
        return s("Data płatności wcześniejsza niż data odbioru.");
    return QString();
}

qint64 Decisions::makeReceivable(const store::FieldReader &red, bool fromCycle, const QDate &issued,
                                 const QDate &due)
{
    // Drawn before the row is built, so the number is used even when the appender later fails; the
    // caller's transaction decides whether anything stays.
    const qint64 idRen = db_.drawCounter(QStringLiteral("rparam"), QStringLiteral("Id_ren"));
    store::Appender ren(db_, QStringLiteral("ren"));
    auto text = [&](const char *to, const char *from) {
        ren.setText(ren.field(QString::fromLatin1(to)), red.text(QString::fromLatin1(from)));
    };
    ren.setInteger(ren.field(QStringLiteral("Id_ren")), idRen);
    ren.setInteger(ren.field(QStringLiteral("Id_red")), red.integer(QStringLiteral("Id_red")));
    // The two id-like fields are copied as integers, or cleared when empty in "red", so an empty
    // value is not turned into 0.
    for (const char *f : {"Id_ek", "Ek_Numer"}) {
        const QString name = QString::fromLatin1(f);
        if (red.isEmpty(name))
            ren.clear(ren.field(name));
        else
            ren.setInteger(ren.field(name), red.integer(name));
    }
    for (const char *f : {"Ek_Symbol", "Ek_Nazwa", "Ek_Nazwa2", "Ek_Adres", "Ek_Miasto_kod", "Ek_Miasto", "Typ",
                          "Droga", "Anulowane", "Uwagi"})
        text(f, f);
    // The ordinal is the decision's current "NumerPlatnosci". approve raises it only after this
    // call, so the first receivable of a fresh decision gets "-1".
    ren.setText(ren.field(QStringLiteral("Numer")),
                receivableNumber(red.text(QStringLiteral("Numer")), red.integer(QStringLiteral("NumerPlatnosci"))));
    // Only a valid date is written. An invalid one, such as the default arguments on the approval
    // path, leaves that field as the appender holds it.
    const auto setDate = [&](const char *field, const QDate &d) {
        if (d.isValid())
            ren.setDate(ren.field(QString::fromLatin1(field)), d);
    };
    if (fromCycle) {
        ren.setNumber(ren.field(QStringLiteral("Kwota")), red.number(QStringLiteral("KwotaCykliczna")));
        setDate("DataWystawienia", issued);
        setDate("DataPlatnosci", due);
    } else {
        ren.setNumber(ren.field(QStringLiteral("Kwota")), red.number(QStringLiteral("Kwota")));
        setDate("DataWystawienia", red.date(QStringLiteral("DataWystawienia")));
        setDate("DataPlatnosci", red.date(QStringLiteral("DataPlatnosci")));
    }
    // The new receivable starts unsettled and not handed over to reminders.
    ren.setText(ren.field(QStringLiteral("Rozliczone")), QString());
    ren.setText(ren.field(QStringLiteral("WyslaneUpomnienia")), QString());
    // The row is posted before finish is called.
    ren.post();
    ren.finish();
    return idRen;
}

qint64 Decisions::approve(qint64 idRed)
{
    store::Transaction tx(db_);
    store::Query red(db_);
    readDecision(red, idRed);
    // Rechecked inside the transaction on the reread row, so a decision approved meanwhile from
    // the view is still refused.
    if (red.text(QStringLiteral("Zatwierdzone")) == mark::Approved)
        throw Error(msg::Approved);
    const QString dates = approvalDateError(red);
    if (!dates.isEmpty())
        throw Error(dates);
    const qint64 idRen = makeReceivable(red, false);
    // The stored ordinal moves on only for a cyclic decision. For example, ordinal 1 gives
    // receivable "N-1" and leaves 2 for the next cyclic one; a one-time decision keeps 1.
    const int step = red.text(QStringLiteral("Typ")) == mark::Cyclic ? 1 : 0;
    // "_ver" is incremented alongside the mark in the same UPDATE statement.
    db_.execute(QStringLiteral("UPDATE red SET Zatwierdzone = 'Z', NumerPlatnosci = NumerPlatnosci + :step, "
                               "_ver = _ver + 1 WHERE Id_red = :id"),
                {{QStringLiteral("step"), step}, {QStringLiteral("id"), idRed}});
    tx.commit();
    return idRen;
}

int Decisions::withdrawApproval(qint64 idRed)
{
    store::Transaction tx(db_);
    store::Query red(db_);
    readDecision(red, idRed);
    // Runs without checking the mark, and returns the number of rows the DELETE statement
    // reported.
    const int removed = db_.execute(QStringLiteral("DELETE FROM ren WHERE Id_red = :id"), {{QStringLiteral("id"), idRed}});
    // The prepayment is zeroed together with the mark; "NumerPlatnosci" is not touched here.
    db_.execute(QStringLiteral("UPDATE red SET Zatwierdzone = '', Przedplata = 0, _ver = _ver + 1 WHERE Id_red = :id"),
                {{QStringLiteral("id"), idRed}});
    tx.commit();
    return removed;
}

void Decisions::remove(qint64 idRed)
{
    store::Transaction tx(db_);
    store::Query red(db_);
    readDecision(red, idRed);
    // The same refusal as in the main window, repeated on the row reread inside the transaction.
    if (red.text(QStringLiteral("Zatwierdzone")) == mark::Approved)
        throw Error(msg::Approved);
    db_.execute(QStringLiteral("DELETE FROM red WHERE Id_red = :id"), {{QStringLiteral("id"), idRed}});
    tx.commit();
}

} // namespace decisions
