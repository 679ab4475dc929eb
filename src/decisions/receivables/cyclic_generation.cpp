/*
 * Makes the yearly batch of cyclic receivables. allowedFrom reads the gate date from the parameter
 * table, allowed and nextDate judge and advance it, and takesPart applies in C++ the same rule the
 * SQL filter kTakesPart applies in queries. run checks the gate again inside its transaction and
 * reads the decisions that take part. It then reserves one receivable number per decision, appends
 * a receivable copied from each, advances those decisions' payment ordinals and moves the gate
 * date past today, committing all of it together.
 */
#include "decisions/receivables/cyclic_generation.h"

#include "decisions/decisions/decisions.h"
#include "platform/store/appender.h"
#include "platform/store/query.h"

#include <QSqlQuery>

namespace decisions {

using store::Error;

namespace {

// Decisions taking part, as SQL: the same rule as takesPart().
const char *const kTakesPart =
    "Zatwierdzone = 'Z' AND Typ = 'C' AND Anulowane = 'N' "
    "AND (Bezterminowa = 'T' OR (DataWaznosci IS NOT NULL AND DataWaznosci >= :today))";

} // namespace

// An empty parameter table gives an invalid date; otherwise the stored DataCykliczna is returned
// as read.
QDate CyclicGeneration::allowedFrom()
{
    store::Query q(db_);
    q.setSql(QStringLiteral("SELECT DataCykliczna FROM rparam"));
    q.open();
    return q.isEmpty() ? QDate() : q.date(QStringLiteral("DataCykliczna"));
}

// An invalid date comes back unchanged, so the caller can still test it for validity.
QDate CyclicGeneration::nextDate(const QDate &d)
{
    // QDate::addYears keeps the day where it can and takes 28 February for
    // 29 February.
    return d.isValid() ? d.addYears(1) : d;
}

bool CyclicGeneration::takesPart(const store::FieldReader &red, const QDate &today)
{
    // Approved, cyclic and not cancelled are all required before the validity date is looked at.
    if (red.text(QStringLiteral("Zatwierdzone")) != mark::Approved || red.text(QStringLiteral("Typ")) != mark::Cyclic
        || red.text(QStringLiteral("Anulowane")) != mark::NotCancelled)
        return false;
    // An open-ended decision takes part whatever its validity date holds.
    if (red.text(QStringLiteral("Bezterminowa")) == mark::Yes)
        return true;
    const QDate until = red.date(QStringLiteral("DataWaznosci"));
    // A missing validity date excludes the decision, while its last valid day still counts,
    // matching DataWaznosci >= :today in the SQL.
    return until.isValid() && !(today > until);
}

int CyclicGeneration::run(const QDate &issued, const QDate &due, const QDate &today)
{
    // Both dates are checked before the transaction opens, so a bad date writes nothing.
    if (!issued.isValid() || !due.isValid())
        throw Error(QString::fromUtf8("Błędna data należności."));
    store::Transaction tx(db_);
    const QString todayIso = today.toString(Qt::ISODate);
    // Checked again here: another desk may have run this year's receivables
    // since the window asked.
    if (!allowed(allowedFrom(), today))
        throw Error(QStringLiteral("Nie osiągnięto daty granicznej (zobacz menu->parametry)"));

    // The receivables of the run, in the decisions' primary order.
    store::Query red(db_);
    // Ordering by Id_red fixes which decision gets which receivable number.
    red.setSql(QStringLiteral("SELECT * FROM red WHERE %1 ORDER BY Id_red").arg(QLatin1String(kTakesPart)));
    red.bind(QStringLiteral("today"), todayIso);
    red.open();
    const int n = red.recordCount();

    // Numbers for all of them at once, inside the transaction.
    qint64 idRen = 0;
    if (n > 0) {
        // The drawn value numbers the first receivable, and the UPDATE moves the counter n − 1
        // further to hold the whole block: with n = 3 and a drawn 100, the receivables get 100,
        // 101 and 102.
        const QList<qint64> c = db_.drawCounters(QStringLiteral("rparam"), {QStringLiteral("Id_ren")});
        idRen = c.value(0);
        db_.execute(QStringLiteral("UPDATE rparam SET Id_ren = Id_ren + :more, _ver = _ver + 1"),
                    {{QStringLiteral("more"), n - 1}});
    }

    store::Appender ren(db_, QStringLiteral("ren"));
    const int fId = ren.field(QStringLiteral("Id_ren")), fRed = ren.field(QStringLiteral("Id_red")),
              fNumer = ren.field(QStringLiteral("Numer")), fKwota = ren.field(QStringLiteral("Kwota")),
              fIssued = ren.field(QStringLiteral("DataWystawienia")), fDue = ren.field(QStringLiteral("DataPlatnosci"));
    // Fields copied unchanged from decision to receivable. Integer ones keep a NULL as NULL
    // through clear(), and text ones take the variant's string form.
    struct Copy { int to; int from; bool integer; };
    QList<Copy> copies;
    for (const char *f : {"Id_ek", "Ek_Numer"})
        copies.append({ren.field(QString::fromLatin1(f)), red.fieldIndex(QString::fromLatin1(f)), true});
    for (const char *f : {"Ek_Symbol", "Ek_Nazwa", "Ek_Nazwa2", "Ek_Adres", "Ek_Miasto_kod", "Ek_Miasto", "Typ",
                          "Droga", "Anulowane", "Uwagi"})
        copies.append({ren.field(QString::fromLatin1(f)), red.fieldIndex(QString::fromLatin1(f)), false});
    // Column indexes are looked up once, outside the row loop.
    const int rNumer = red.fieldIndex(QStringLiteral("Numer")), rOrdinal = red.fieldIndex(QStringLiteral("NumerPlatnosci")),
              rRed = red.fieldIndex(QStringLiteral("Id_red")), rCyclic = red.fieldIndex(QStringLiteral("KwotaCykliczna"));

    for (bool ok = red.first(); ok; ok = red.next()) {
        ren.setInteger(fId, idRen++);
        ren.setInteger(fRed, red.valueAt(rRed).toLongLong());
        for (const Copy &c : copies) {
            const QVariant v = red.valueAt(c.from);
            if (c.integer) {
                if (v.isNull())
                    ren.clear(c.to);
                else
                    ren.setInteger(c.to, v.toLongLong());
            } else {
                ren.setText(c.to, v.toString());
            }
        }
        // The number combines the decision's number with its current payment ordinal, read before
        // the ordinal is advanced below.
        ren.setText(fNumer, Decisions::receivableNumber(red.valueAt(rNumer).toString(),
                                                        red.valueAt(rOrdinal).toLongLong()));
        ren.setNumber(fKwota, red.valueAt(rCyclic).toDouble());
        ren.setDate(fIssued, issued);
        ren.setDate(fDue, due);
        ren.post();
    }
    if (n > 0) {
        // Advances the ordinal of each decision matched by the same filter and the same today as
        // the SELECT, so the next run numbers on from there.
        db_.execute(QStringLiteral("UPDATE red SET NumerPlatnosci = NumerPlatnosci + 1, _ver = _ver + 1 WHERE %1")
                        .arg(QLatin1String(kTakesPart)),
                    {{QStringLiteral("today"), todayIso}});
    }
    // A date left years behind still moves past today, so that no year is
    // generated twice.
    const QDate from = allowedFrom();
    // With no stored date the count starts from today. Years are added until the date lies after
    // today, so a date several years behind is stepped forward past today in one go.
    QDate next = nextDate(from.isValid() ? from : today);
    while (!(today < next))
        next = nextDate(next);
    db_.execute(QStringLiteral("UPDATE rparam SET DataCykliczna = :d, _ver = _ver + 1"),
                {{QStringLiteral("d"), next.toString(Qt::ISODate)}});
    // The appender is finished before the commit, so the receivables and both parameter updates
    // land together.
    ren.finish();
    tx.commit();
    return n;
}

} // namespace decisions
