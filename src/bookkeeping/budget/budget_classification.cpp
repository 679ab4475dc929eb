/*
 * Checks budget classification codes and the depar and dplan records that carry them.
 * classificationError checks the form: a three-digit section, five digits beginning with the
 * section, and a four-digit paragraph. The two record checks read the current record through
 * Classification::of and run the form check. They then query the record's own database for another
 * row with the same codes, leaving the record itself out by _id. Any refusal throws store::Error
 * with a Polish message.
 */
#include "bookkeeping/budget/budget_classification.h"

#include "platform/store/query.h"
#include "platform/store/table.h"
#include "platform/text/currency.h"

namespace bookkeeping {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Exact length and ASCII 0–9 only: "0310" with 4 passes, "310" fails on length.
bool digits(const QString &v, int count)
{
    if (v.size() != count)
        return false;
    for (QChar c : v)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

const QString kSection = QStringLiteral("Kl_dzial");
const QString kChapter = QStringLiteral("Kl_rozdzial");
const QString kParagraph = QStringLiteral("Kl_paragraf");

// The three codes as the lookups below bind them.
void bind(store::Query &q, const Classification &c)
{
    // The names d, r and p match the placeholders of both lookups below.
    q.bind(QStringLiteral("d"), c.section);
    q.bind(QStringLiteral("r"), c.chapter);
    q.bind(QStringLiteral("p"), c.paragraph);
}

} // namespace

QString Classification::text() const
{
    // Joined with spaces, then trimmed at the ends only. Section "756" alone gives "756", while an
    // empty chapter inside gives "756  0310".
    return QStringList{section, chapter, paragraph}.join(QLatin1Char(' ')).trimmed();
}

Classification Classification::of(const store::Table &t)
{
    return {t.text(kSection).trimmed(), t.text(kChapter).trimmed(), t.text(kParagraph).trimmed()};
}

QString classificationError(const Classification &c, bool required)
{
    // All three codes empty is an error only when required.
    if (c.isEmpty())
        return required ? s("Podaj dział, rozdział i paragraf klasyfikacji budżetowej.") : QString();
    if (!digits(c.section, 3))
        return s("Dział klasyfikacji budżetowej to trzy cyfry (np. 756).");
    // The chapter must start with the section: with 756, "75615" passes and "75715" fails. The
    // example in the message is the section followed by "15".
    if (!digits(c.chapter, 5) || !c.chapter.startsWith(c.section))
        return s("Rozdział klasyfikacji budżetowej to pięć cyfr zaczynających się od numeru działu (np. %1).")
            .arg(c.section + QStringLiteral("15"));
    if (!digits(c.paragraph, 4))
        return s("Paragraf klasyfikacji budżetowej to cztery cyfry (np. 0310).");
    return {};
}

void checkParagraphClassification(store::Table &t)
{
    const Classification c = Classification::of(t);
    // Not required here, so a record with no classification passes and the duplicate lookup is
    // skipped.
    if (const QString error = classificationError(c, false); !error.isEmpty())
        throw store::Error(error);
    if (c.isEmpty())
        return;
    // One classification, one line of the report: two paragraphs under it
    // would merge their figures.
    store::Query q(t.database());
    // _id <> :id leaves out the record being stored, so storing it again with its own codes is not
    // a clash. With several clashes, the lowest Numer is named.
    q.setSql(QStringLiteral("SELECT Numer FROM depar WHERE Kl_dzial = :d AND Kl_rozdzial = :r AND Kl_paragraf = :p "
                            "AND _id <> :id ORDER BY Numer LIMIT 1"));
    bind(q, c);
    q.bind(QStringLiteral("id"), t.currentId());
    q.open();
    if (!q.isEmpty())
        throw store::Error(s("Klasyfikację %1 ma już paragraf numer %2.")
                               .arg(c.text())
                               .arg(q.integer(QStringLiteral("Numer"))));
}

void checkPlanRecord(store::Table &t)
{
    // The year is read first, then refused if the field is empty or outside 1990..2100 inclusive.
    const int year = int(t.integer(QStringLiteral("Rok")));
    if (t.isEmpty(QStringLiteral("Rok")) || year < 1990 || year > 2100)
        throw store::Error(s("Podaj rok planu (od 1990 do 2100)."));
    const Classification c = Classification::of(t);
    if (const QString error = classificationError(c, true); !error.isEmpty())
        throw store::Error(error);
    if (t.isEmpty(QStringLiteral("Plan")))
        throw store::Error(s("Podaj kwotę planu."));
    // Only a negative plan is refused; zero is allowed.
    if (t.money(QStringLiteral("Plan")).isNegative())
        throw store::Error(s("Kwota planu nie może być ujemna."));
    store::Query q(t.database());
    // The same year and the same three codes in another record means the plan is already entered.
    q.setSql(QStringLiteral("SELECT 1 AS found FROM dplan WHERE Rok = :y AND Kl_dzial = :d AND Kl_rozdzial = :r "
                            "AND Kl_paragraf = :p AND _id <> :id LIMIT 1"));
    q.bind(QStringLiteral("y"), year);
    bind(q, c);
    q.bind(QStringLiteral("id"), t.currentId());
    q.open();
    if (!q.isEmpty())
        throw store::Error(s("Plan na rok %1 dla klasyfikacji %2 jest już wpisany.").arg(year).arg(c.text()));
}

} // namespace bookkeeping
