/*
 * Holds the rules for accounting documents in ddkn. Documents checks a document against its
 * dictionaries, saves it while advancing the symbol's number counter, and posts, reverses, removes
 * and re-identifies documents. save, post, postAll, remove, changeIdentifier, reverse and
 * repairCounter each open a store::Transaction first and commit only at the end, so what they read
 * and what they write belong to one transaction. The kCodes table drives both the per-document
 * check and the batch checkCodes. The Kwota by kind is set by setAmountToSettle for one record in
 * post, and by kAmountToSettle in SQL for postAll and reverse.
 */
#include "bookkeeping/documents/documents.h"

#include "bookkeeping/tables.h"

#include "platform/prompt/prompt.h"
#include "platform/store/query.h"

namespace bookkeeping {

using store::Error;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The analytic codes of a document: column, dictionary, the check's message
// when the dictionary lacks it, and the code check's question when it is empty.
struct Code {
    const char *column;
    const char *dictionary;
    const char *missing;
    const char *emptyQuestion;
};
// Order matters: check and checkCodes report the first code, in this order, whose value is missing
// from the Numer column of its dictionary. Kwn and Kma share dekonto, and Kkontrahent is looked up
// in ek.
const Code kCodes[] = {
    {"Kwn", "dekonto", "Brak konta Winien w ewidencji.", "Brak wartości pola Winien. Poprawić ?"},
    {"Kma", "dekonto", "Brak konta Ma w ewidencji.", "Brak wartości pola Ma. Poprawić ?"},
    {"Ktyp", "detyp", "Brak konta typ w ewidencji.", "Brak wartości pola Typ. Poprawić ?"},
    {"Kparagraf", "depar", "Brak konta paragraf w ewidencji.", "Brak wartości pola Paragraf. Poprawić ?"},
    {"Kmiejscowosc", "demiejsc", "Brak konta miejscowość w ewidencji.", "Brak wartości pola Miejscowość. Poprawić ?"},
    {"Koddzial", "dedzial", "Brak konta oddzial w ewidencji.", "Brak wartości pola Oddział. Poprawić ?"},
    {"Kplacowka", "deplac", "Brak konta placówka w ewidencji.", "Brak wartości pola Placówka. Poprawić ?"},
    {"Kkontrahent", "ek", "Brak konta kontrahent w ewidencji.", "Brak wartości pola Kontrahent. Poprawić ?"},
};

// The amount left to settle when a document is posted, by its kind; other
// kinds keep what they had.
const char *kAmountToSettle = "Kwota = CASE WHEN Rodzaj = 'N' THEN Dkwotawn WHEN Rodzaj = 'Z' THEN Dkwotama "
                              "ELSE Kwota END";

// Applies the one-record form of the amount to settle, used by post.
void setAmountToSettle(store::Table &doc)
{
    const QString kind = doc.text(QStringLiteral("Rodzaj"));
    if (kind == QLatin1String(mark::Receivable))
        doc.setValue(QStringLiteral("Kwota"), doc.value(QStringLiteral("Dkwotawn")));
    else if (kind == QLatin1String(mark::Payment))
        doc.setValue(QStringLiteral("Kwota"), doc.value(QStringLiteral("Dkwotama")));
}

// Leaves the view in browse when a step throws, so the grid shows the stored
// document again.
class EditGuard {
public:
    explicit EditGuard(store::Table &t) : t_(t) {}
    // A cancel that throws is passed to prompt::swallowed, so no exception leaves the destructor
    // during unwinding. When the view is already back in browse, nothing happens.
    ~EditGuard()
    {
        if (t_.state() != store::State::Browse) {
            try {
                t_.cancel();
            } catch (const std::exception &e) {
                prompt::swallowed("EditGuard", e);
            }
        }
    }

private:
    store::Table &t_;
};

} // namespace

Documents::Documents(store::Database &db) : db_(db) {}

// Writes back only when trimming changed something: " FV 12 " becomes "FV 12", and an identifier
// already trimmed is not written.
void Documents::trimIdentifier(store::Table &doc)
{
    const QString typed = doc.text(QStringLiteral("Diden"));
    const QString trimmed = typed.trimmed();
    if (trimmed != typed)
        doc.setText(QStringLiteral("Diden"), trimmed);
}

// Reads Rok from the first dparam row by _id. Throws store::Error when dparam is empty, which also
// stops fillNew and appendCopy.
int Documents::year()
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Rok FROM dparam ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty())
        throw Error(s("Brak parametrów programu (tabela dparam)."));
    return int(q.integer(QStringLiteral("Rok")));
}

void Documents::fillNew(store::Table &ddkn)
{
    // The id is drawn from the Id_ddkn counter of dparam. repairCounter can lift that counter
    // above the largest Id_ddkn in ddkn.
    ddkn.setInteger(QStringLiteral("Id_ddkn"), db_.drawCounter(QStringLiteral("dparam"), QStringLiteral("Id_ddkn")));
    ddkn.setInteger(QStringLiteral("Drok"), year());
    // Kwn and Kma are left empty, while the other six codes start at 0.
    for (const char *c : {"Ktyp", "Kparagraf", "Kmiejscowosc", "Koddzial", "Kplacowka", "Kkontrahent"})
        ddkn.setInteger(QString::fromLatin1(c), 0);
}

// Returns the stored Numer unchanged; save advances it after a passing check, so the column holds
// the number the next document gets. A symbol with no desymbol row gives 0.
qint64 Documents::nextNumber(const QString &symbol)
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Numer FROM desymbol WHERE Symbol = :s ORDER BY _id LIMIT 1"));
    q.bind(QStringLiteral("s"), symbol);
    q.open();
    return q.isEmpty() ? 0 : q.integer(QStringLiteral("Numer"));
}

// table and column are spliced into the SQL text by arg, while the value is bound.
bool Documents::exists(const QString &table, const QString &column, const QVariant &value)
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT 1 AS found FROM %1 WHERE %2 = :v LIMIT 1").arg(table, column));
    q.bind(QStringLiteral("v"), value);
    q.open();
    return !q.isEmpty();
}

// Returns the message of the first rule that fails, or an empty string when all pass. On the way
// it changes the record: empty Dnumer, codes and amounts become 0, and Diden is trimmed. These
// changes stay even when a later rule fails.
QString Documents::check(store::Table &doc)
{
    auto zeroIfEmpty = [&doc](const QString &column) {
        if (doc.isEmpty(column))
            doc.setInteger(column, 0);
    };
    const QString symbol = doc.text(QStringLiteral("Dsymbol"));
    if (symbol.isEmpty())
        return s("Brak symbolu dokumentu.");
    if (!exists(QStringLiteral("desymbol"), QStringLiteral("Symbol"), symbol))
        return s("Brak symbolu dokumentu w ewidencji.");
    // An empty number becomes 0 first, so the single test below refuses both empty and 0.
    zeroIfEmpty(QStringLiteral("Dnumer"));
    if (doc.integer(QStringLiteral("Dnumer")) == 0)
        return s("Brak numeru dokumentu.");
    if (doc.integer(QStringLiteral("Drok")) == 0)
        return s("Brak roku dokumentu.");
    // Settlement pairs documents by identifier: a stray space would keep a
    // payment from ever meeting its receivable.
    trimIdentifier(doc);
    if (doc.text(QStringLiteral("Diden")).isEmpty())
        return s("Brak identyfikatora dokumentu.");
    if (doc.text(QStringLiteral("Rodzaj")).isEmpty())
        return s("Brak rodzaju dokumentu.");
    for (const Code &c : kCodes) {
        const QString column = QString::fromLatin1(c.column);
        // An empty code is stored as 0 and then looked up like any other, so a dictionary needs a
        // row with Numer 0 for documents without that code.
        zeroIfEmpty(column);
        if (!exists(QString::fromLatin1(c.dictionary), QStringLiteral("Numer"), doc.integer(column)))
            return s(c.missing);
    }
    for (const char *c : {"Dkwotawn", "Dkwotama"})
        if (doc.isEmpty(QString::fromLatin1(c)))
            doc.setNumber(QString::fromLatin1(c), 0);
    // At least one side must be non-zero: 0 and 0 is refused, while 100 and 0 passes.
    if (doc.number(QStringLiteral("Dkwotawn")) == 0 && doc.number(QStringLiteral("Dkwotama")) == 0)
        return s("Brak wartość WN/MA");
    // The empty date comes before every date: an empty payment date under a
    // document date is earlier, two empty dates are equal.
    const QDate due = doc.date(QStringLiteral("Ddataplatnosci"));
    const QDate issued = doc.date(QStringLiteral("Ddatadok"));
    // Without a document date any due date passes. With one, the due date must be set and not
    // earlier: one day before is refused, the same day passes.
    if (issued.isValid() && (!due.isValid() || due < issued))
        return s("Data płatności wcześniejsza niż data dokumentu.");

    store::Query q(db_);
    // Looks for another document with the same symbol, number and year. The document's own Id_ddkn
    // is excluded, so re-saving an edited document does not find itself.
    q.setSql(QStringLiteral("SELECT * \nFROM ddkn \nWHERE (ddkn.Dsymbol = :Pdata1) \nAND (ddkn.Dnumer = :Pdata2) \n"
                            "AND (ddkn.Drok = :Pdata3) \nAND (ddkn.id_ddkn <> :Pdata4) "));
    q.bind(QStringLiteral("Pdata1"), symbol);
    q.bind(QStringLiteral("Pdata2"), doc.integer(QStringLiteral("Dnumer")));
    q.bind(QStringLiteral("Pdata3"), doc.integer(QStringLiteral("Drok")));
    q.bind(QStringLiteral("Pdata4"), doc.integer(QStringLiteral("Id_ddkn")));
    q.open();
    if (!q.isEmpty())
        return s("Podany symbol i numer dokumentu już istnieje !.");
    return {};
}

QString Documents::save(store::Table &doc)
{
    // The write lock is taken before the check, so the duplicate query and
    // the counter see what every other desk has saved.
    store::Transaction tx(db_);
    // Only an edited document has a stored row that another desk could have posted or deleted; a
    // new one in insert has none yet.
    if (doc.state() == store::State::Edit) {
        // Another desk may have posted or deleted it since the window opened.
        const StoredState now = storedState(doc.currentId());
        if (!now.exists)
            return s("Dokument został usunięty na innym stanowisku.");
        if (now.posted)
            return s("Dokument zatwierdzony !");
    }
    const QString message = check(doc);
    if (!message.isEmpty())
        return message;
    // Advances the counter in the first desymbol row with this symbol, the same row nextNumber
    // reads; an empty Numer counts as 0 and becomes 1. This runs on every save that passes the
    // check, edits included.
    db_.execute(QStringLiteral("UPDATE desymbol SET Numer = COALESCE(Numer, 0) + 1, _ver = _ver + 1 "
                               "WHERE _id = (SELECT MIN(_id) FROM desymbol WHERE Symbol = :s)"),
                {{QStringLiteral("s"), doc.text(QStringLiteral("Dsymbol"))}});
    // Kwotawn and Kwotama take the typed amounts on each save; Kwota is left to post.
    doc.setValue(QStringLiteral("Kwotawn"), doc.value(QStringLiteral("Dkwotawn")));
    doc.setValue(QStringLiteral("Kwotama"), doc.value(QStringLiteral("Dkwotama")));
    // The post and the counter update commit together; a throwing post returns before the commit.
    doc.post();
    tx.commit();
    return {};
}

QVariantMap Documents::copiedValues(const store::FieldReader &doc)
{
    QVariantMap values;
    // Id_ddkn, Dnumer, Drok and the posting marks are not copied; appendCopy gives the copy its
    // own from fillNew and nextNumber.
    for (const char *c : {"Dsymbol", "Rodzaj", "Kwn", "Kma", "Ktyp", "Kparagraf", "Kmiejscowosc", "Koddzial",
                          "Kplacowka", "Kkontrahent", "Dkwotawn", "Dkwotama", "Dtresc", "Ddatadow", "Ddatadok",
                          "Ddataplatnosci", "Diden"})
        values.insert(QString::fromLatin1(c), doc.value(QString::fromLatin1(c)));
    return values;
}

void Documents::appendCopy(store::Table &ddkn, const QVariantMap &values)
{
    // fillNew runs first so the copied values overwrite its zeroed codes, and Dnumer is drawn last
    // for the copied symbol. Any failure cancels the new row and rethrows to the window.
    ddkn.append();
    try {
        fillNew(ddkn);
        for (auto it = values.begin(); it != values.end(); ++it)
            ddkn.setValue(it.key(), it.value());
        ddkn.setInteger(QStringLiteral("Dnumer"), nextNumber(values.value(QStringLiteral("Dsymbol")).toString()));
    } catch (...) {
        ddkn.cancel();
        throw;
    }
    // Stays in insert: the window's "OK" or "Anuluj" decides about the copy.
}

Documents::Outcome Documents::post(store::Table &doc)
{
    store::Transaction tx(db_);
    EditGuard guard(doc);
    doc.edit(); // what another desk did to it counts
    // When the record already carries the posted mark, AlreadyPosted is returned without a commit,
    // and the guard cancels the edit on the way out.
    if (doc.text(QStringLiteral("Zatwierdzony")) == QLatin1String(mark::Posted))
        return Outcome::AlreadyPosted;
    doc.setText(QStringLiteral("Zatwierdzony"), QString::fromLatin1(mark::Posted));
    setAmountToSettle(doc);
    doc.post();
    tx.commit();
    return Outcome::Done;
}

int Documents::postAll()
{
    store::Transaction tx(db_);
    // Posts every unposted row in one statement, setting Kwota by kind; rows whose Zatwierdzony is
    // NULL count as unposted. Returns the row count that execute reports.
    const int n = db_.execute(QStringLiteral("UPDATE ddkn SET %1, Zatwierdzony = 'K', _ver = _ver + 1 "
                                             "WHERE COALESCE(Zatwierdzony, '') <> 'K'")
                                  .arg(QLatin1String(kAmountToSettle)));
    tx.commit();
    return n;
}

Documents::StoredState Documents::storedState(qint64 id)
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT Zatwierdzony, Rozliczony FROM ddkn WHERE _id = :id"));
    q.bind(QStringLiteral("id"), id);
    q.open();
    StoredState st;
    st.exists = !q.isEmpty();
    // A missing row is neither posted nor settled; settled means any non-empty Rozliczony.
    st.posted = st.exists && q.text(QStringLiteral("Zatwierdzony")) == QLatin1String(mark::Posted);
    st.settled = st.exists && !q.text(QStringLiteral("Rozliczony")).isEmpty();
    return st;
}

Documents::Outcome Documents::remove(store::Table &doc)
{
    store::Transaction tx(db_);
    // A row already deleted elsewhere is not an error: nothing is removed and Done is returned.
    const StoredState now = storedState(doc.currentId());
    if (now.posted)
        return Outcome::AlreadyPosted;
    if (now.exists)
        doc.remove();
    tx.commit();
    return Outcome::Done;
}

Documents::Outcome Documents::changeIdentifier(store::Table &doc)
{
    store::Transaction tx(db_);
    const StoredState now = storedState(doc.currentId());
    // A missing row reads as not posted and returns NotPosted. A settled document keeps its
    // identifier.
    if (!now.posted)
        return Outcome::NotPosted;
    if (now.settled)
        return Outcome::Settled;
    trimIdentifier(doc);
    if (doc.text(QStringLiteral("Diden")).isEmpty())
        throw Error(s("Brak identyfikatora dokumentu."));
    doc.post(); // refused when another desk changed the document meanwhile
    tx.commit();
    return Outcome::Done;
}

Documents::Outcome Documents::reverse(store::Table &doc)
{
    store::Transaction tx(db_);
    {
        EditGuard guard(doc);
        doc.edit();
        if (doc.text(QStringLiteral("Zatwierdzony")) != QLatin1String(mark::Posted))
            return Outcome::NotPosted;
        if (doc.text(QStringLiteral("Storno")) == QLatin1String(mark::Reversed))
            return Outcome::AlreadyReversed;
        doc.setText(QStringLiteral("Storno"), QString::fromLatin1(mark::Reversed));
        // The reversed document's own three amounts are set to 0.
        for (const char *c : {"Kwotawn", "Kwotama", "Kwota"})
            doc.setNumber(QString::fromLatin1(c), 0);
        doc.post();
    }
    // The whole identifier group is open again, the reversed document with it,
    // to be settled anew without it.
    db_.execute(QStringLiteral("UPDATE ddkn SET %1, Rozliczony = '', _ver = _ver + 1 WHERE Diden = :iden")
                    .arg(QLatin1String(kAmountToSettle)),
                {{QStringLiteral("iden"), doc.text(QStringLiteral("Diden"))}});
    tx.commit();
    return Outcome::Done;
}

qint64 Documents::repairCounter()
{
    store::Transaction tx(db_);
    store::Query q(db_);
    // The largest Id_ddkn in use, or 0 for an empty ddkn.
    q.setSql(QStringLiteral("SELECT COALESCE(MAX(Id_ddkn), 0) AS top FROM ddkn"));
    q.open();
    const qint64 top = q.integer(QStringLiteral("top"));
    q.setSql(QStringLiteral("SELECT _id, Id_ddkn FROM dparam ORDER BY _id LIMIT 1"));
    q.open();
    if (q.isEmpty())
        throw Error(s("Brak parametrów programu (tabela dparam)."));
    qint64 counter = q.integer(QStringLiteral("Id_ddkn"));
    // The counter is raised only when it would hand out an id already in use: top 41 with counter
    // 40 gives 42, while a counter of 50 is returned unchanged.
    if (counter <= top) {
        counter = top + 1;
        db_.execute(QStringLiteral("UPDATE dparam SET Id_ddkn = :v, _ver = _ver + 1 WHERE _id = :id"),
                    {{QStringLiteral("v"), counter}, {QStringLiteral("id"), q.value(QStringLiteral("_id"))}});
    }
    tx.commit();
    return counter;
}

bool Documents::checkCodes(store::Table &ddkn)
{
    bool missing = false;
    // Walks ddkn from the first record and stops after the first document with a problem.
    for (bool more = ddkn.first(); more && !missing; more = ddkn.next()) {
        const QString prefix = s("Dla dowodu: ") + ddkn.text(QStringLiteral("Dsymbol")) + QLatin1Char('/')
                               + ddkn.text(QStringLiteral("Dnumer")) + QLatin1Char(' ');
        if (!exists(QStringLiteral("desymbol"), QStringLiteral("Symbol"), ddkn.text(QStringLiteral("Dsymbol")))) {
            prompt::showMessage(prefix + s("Brak symbolu dokumentu w ewidencji."));
            missing = true;
        }
        for (const Code &c : kCodes) {
            const QString column = QString::fromLatin1(c.column);
            // An empty code becomes 0 only when the clerk answers Yes. Each such fix is posted on
            // its own, outside any transaction.
            if (ddkn.isEmpty(column) && prompt::ask(s(c.emptyQuestion), prompt::Buttons::YesNo) == prompt::Answer::Yes) {
                EditGuard guard(ddkn);
                ddkn.edit();
                ddkn.setInteger(column, 0);
                ddkn.post();
            }
            // Once a problem is found, later codes of the same document are still offered for the
            // empty-value fix but no longer looked up.
            if (!missing && !exists(QString::fromLatin1(c.dictionary), QStringLiteral("Numer"), ddkn.integer(column))) {
                prompt::showMessage(prefix + s(c.missing));
                missing = true;
            }
        }
        if (missing)
            break;
    }
    // Ends with either the hint about entries for 0 or a no-errors message. Returns true when
    // nothing was missing, which includes an empty ddkn.
    if (missing)
        prompt::showMessage(s("Dla wartości analityk = 0, powinien istnieć wpis w ewidencji (oznaczenie np. "
                              "\"Brak kontrahenta\")."));
    else
        prompt::showMessage(s("Nie znaleziono błędów."));
    return !missing;
}

} // namespace bookkeeping
