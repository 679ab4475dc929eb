/*
 * Builds and runs the SQL selections behind the bookkeeping reports. Each selection collects its
 * WHERE conditions in a Conditions object. That object turns every ":?" placeholder into a
 * numbered named parameter, and the values are bound after the SQL is set. Before each new SQL,
 * the caller's store::Query is closed and its bindings cleared, so nothing from an earlier run
 * survives. selectConfirmation reuses selectDocuments with a fixed DocumentSelection, while
 * accountBalance, documentDateSpan and the existence check run their own short-lived queries
 * against the database.
 */
#include "bookkeeping/reports/report_selections.h"

#include "common/summary_bands.h"
#include "platform/store/query.h"

namespace bookkeeping {

namespace {

using common::exactAmount;
using common::exactSum;

// What an empty date box means: the date before every real one.
QDate orZero(const QDate &d) { return d.isValid() ? d : QDate(1899, 12, 30); }

// Conditions joined by AND, each with its parameters, bound in that order.
class Conditions {
public:
    void add(const QString &condition) { parts_ << condition; }
    void add(const QString &condition, const QVariant &value) { add(condition, QVariantList{value}); }
    // Each ":?" of the condition takes the next value.
    void add(const QString &condition, const QVariantList &values)
    {
        // Names come from the number of values bound so far, so they never repeat within one
        // Conditions. In selectDocuments, with only the date range, the posted flag and an amount
        // set, the dates take :p1 and :p2, "K" takes :p3 and the amount condition becomes
        // "(d.Dkwotawn = :p4 OR d.Dkwotama = :p5)".
        QString text = condition;
        for (const QVariant &v : values) {
            const QString name = QStringLiteral("p%1").arg(params_.size() + 1);
            // Only the first remaining ":?" is replaced, so the values must come in the order
            // their placeholders appear in the condition.
            text.replace(text.indexOf(QLatin1String(":?")), 2, QLatin1Char(':') + name);
            params_.insert(name, v);
        }
        parts_ << text;
    }
    void range(const QString &column, const QDate &from, const QDate &to)
    {
        add(column + QStringLiteral(" >= :?"), orZero(from));
        add(column + QStringLiteral(" <= :?"), orZero(to));
    }
    void equal(const QString &column, const std::optional<qint64> &v)
    {
        if (v)
            add(column + QStringLiteral(" = :?"), *v);
    }
    QString where() const { return parts_.join(QLatin1String(" AND ")); }
    void bind(store::Query &q) const
    {
        // Binding is by name, so the map's key order (p1, p10, p2 …) does not matter.
        for (auto it = params_.begin(); it != params_.end(); ++it)
            q.bind(it.key(), it.value());
    }
    const QVariantMap &params() const { return params_; }

private:
    QStringList parts_;
    QVariantMap params_;
};

// Inner joins: a document with no matching contractor, type, paragraph, branch or outpost row
// drops out. %1 is the table. runDocuments appends the conditions right after WHERE, so they must
// not be empty; selectDocuments always adds the storno test and the date range.
const char *kDocumentSelect =
    "SELECT d.*, ek.Nazwa AS EKnazwa, t.Typ AS Etyp, p.Paragraf AS Eparagraf, dz.Dzial AS Edzial, "
    "pl.Placowka AS Eplacowka FROM %1 d "
    "JOIN ek ON ek.Numer = d.Kkontrahent JOIN detyp t ON t.Numer = d.Ktyp JOIN depar p ON p.Numer = d.Kparagraf "
    "JOIN dedzial dz ON dz.Numer = d.Koddzial JOIN deplac pl ON pl.Numer = d.Kplacowka WHERE ";

void runDocuments(store::Query &q, const QString &table, const Conditions &c)
{
    // Closing and clearing first keeps parameters of a previous selection on the same query from
    // being bound to the new SQL.
    q.close();
    q.clearBindings();
    // _id as the last key makes the order total, so documents with the same date, symbol and
    // number keep a stable order.
    q.setSql(QString::fromLatin1(kDocumentSelect).arg(table) + c.where()
             + QStringLiteral(" ORDER BY d.Ddatadow, d.Dsymbol, d.Dnumer, d._id"));
    c.bind(q);
    q.open();
}

} // namespace

void selectDocuments(store::Query &q, const DocumentSelection &s)
{
    Conditions c;
    c.add(QStringLiteral("COALESCE(d.Storno, '') = ''"));
    c.range(QStringLiteral("d.Ddatadow"), s.from, s.to);
    // Kind::All adds no Rodzaj condition, so both receivables and payments pass.
    if (s.kind == DocumentSelection::Kind::Receivables)
        c.add(QStringLiteral("d.Rodzaj = :?"), QStringLiteral("N"));
    else if (s.kind == DocumentSelection::Kind::Payments)
        c.add(QStringLiteral("d.Rodzaj = :?"), QStringLiteral("Z"));
    if (s.onlyPosted)
        c.add(QStringLiteral("d.Zatwierdzony = :?"), QStringLiteral("K"));
    if (s.onlyOpen)
        c.add(QStringLiteral("(COALESCE(d.Rozliczony, '') = '' OR d.Rozliczony = 'C')"));
    if (s.symbol)
        c.add(QStringLiteral("d.Dsymbol = :?"), *s.symbol);
    c.equal(QStringLiteral("d.Kwn"), s.debitAccount);
    c.equal(QStringLiteral("d.Kma"), s.creditAccount);
    c.equal(QStringLiteral("d.Ktyp"), s.type);
    c.equal(QStringLiteral("d.Kparagraf"), s.paragraph);
    c.equal(QStringLiteral("d.Kmiejscowosc"), s.place);
    c.equal(QStringLiteral("d.Koddzial"), s.branch);
    c.equal(QStringLiteral("d.Kplacowka"), s.outpost);
    c.equal(QStringLiteral("d.Kkontrahent"), s.contractor);
    if (s.issued)
        c.range(QStringLiteral("d.Ddatadok"), s.issued->first, s.issued->second);
    if (s.due)
        c.range(QStringLiteral("d.Ddataplatnosci"), s.due->first, s.due->second);
    if (s.amount) {
        // One amount on either side, bound once for each.
        const double amount = s.amount->toDouble();
        c.add(QStringLiteral("(d.Dkwotawn = :? OR d.Dkwotama = :?)"), {amount, amount});
    }
    // Closed years read the same columns from ddknzo.
    runDocuments(q, s.closedYears ? QStringLiteral("ddknzo") : QStringLiteral("ddkn"), c);
}

std::optional<std::pair<QDate, QDate>> documentDateSpan(store::Database &db)
{
    store::Query q(db);
    // Always reads the current-year table ddkn. On an empty table MIN and MAX are NULL, both dates
    // come back invalid and the result is nullopt.
    q.setSql(QStringLiteral("SELECT MIN(Ddatadow) AS od, MAX(Ddatadow) AS do_ FROM ddkn"));
    q.open();
    const QDate from = q.date(QStringLiteral("od")), to = q.date(QStringLiteral("do_"));
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    return std::make_pair(from, to);
}

AccountBalance accountBalance(store::Database &db, const AccountSelection &s)
{
    const QString table = s.closedYears ? QStringLiteral("ddknzo") : QStringLiteral("ddkn");
    const QString dateColumn = s.dateColumn == AccountSelection::DateColumn::Issued ? QStringLiteral("Ddatadok")
                               : s.dateColumn == AccountSelection::DateColumn::Due ? QStringLiteral("Ddataplatnosci")
                                                                                   : QStringLiteral("Ddatadow");
    // Each total builds its own Conditions, so both queries number their parameters from :p1.
    // There are no joins here, unlike selectDocuments: documents count even without a matching
    // type or contractor row, and the column names stay unqualified.
    auto total = [&](const QString &sumColumn, const QString &accountColumn) {
        Conditions c;
        c.add(QStringLiteral("Zatwierdzony = :?"), QStringLiteral("K"));
        c.add(QStringLiteral("COALESCE(Storno, '') = ''"));
        c.range(dateColumn, s.from, s.to);
        c.add(accountColumn + QStringLiteral(" = :?"), s.account);
        c.equal(QStringLiteral("Ktyp"), s.type);
        c.equal(QStringLiteral("Kparagraf"), s.paragraph);
        c.equal(QStringLiteral("Kmiejscowosc"), s.place);
        c.equal(QStringLiteral("Koddzial"), s.branch);
        c.equal(QStringLiteral("Kplacowka"), s.outpost);
        c.equal(QStringLiteral("Kkontrahent"), s.contractor);
        store::Query q(db);
        q.setSql(QStringLiteral("SELECT %1 AS total FROM %2 WHERE %3").arg(exactSum(sumColumn), table, c.where()));
        c.bind(q);
        q.open();
        return q.money(QStringLiteral("total"));
    };
    AccountBalance b;
    // Debit sums Kwotawn where Kwn is the account, and credit sums Kwotama where Kma is. A
    // document with the account on both sides counts on both. For example, 500 on WN and 200 on MA
    // give balance() 300.
    b.debit = total(QStringLiteral("Kwotawn"), QStringLiteral("Kwn"));
    b.credit = total(QStringLiteral("Kwotama"), QStringLiteral("Kma"));
    return b;
}

void selectContractorTotals(store::Query &q, bool onlyNonZero)
{
    // Takes no parameters. Grouping by ek.Nazwa puts contractors that share a name into one row.
    QStringList lines = {
        QStringLiteral("SELECT %1 AS WNsum, %2 AS MAsum, ").arg(exactSum(QStringLiteral("ddkn.kwotawn")),
                                                               exactSum(QStringLiteral("ddkn.kwotama"))),
        QStringLiteral("ek.Nazwa AS EKnazwa,  %1 AS saldo1").arg(exactAmount(QStringLiteral("SUM(ddkn.kwotawn) - SUM(ddkn.kwotama)"))),
        QStringLiteral("FROM ddkn, ek"),
        QStringLiteral("WHERE ek.numer = ddkn.Kkontrahent AND"),
        QStringLiteral("Zatwierdzony = 'K' AND"),
        QStringLiteral("Storno = '' "),
        QStringLiteral("GROUP BY ek.Nazwa"),
    };
    // The balance expression is repeated in HAVING rather than referring to the saldo1 alias.
    if (onlyNonZero)
        lines << QStringLiteral("HAVING %1 <> 0").arg(exactAmount(QStringLiteral("SUM(ddkn.kwotawn) - SUM(ddkn.kwotama)")));
    q.close();
    q.clearBindings();
    q.setSql(lines.join(QLatin1Char('\n')));
    q.open();
}

void selectUnsettled(store::Query &q, std::optional<qint64> contractor)
{
    const QString columns = QStringLiteral("ek.numer, ek.nip, ek.nazwa, ek.nazwa2, ek.miasto_kod, ek.miasto_poczta, "
                                           "ek.adres, ek.Nr_domu, ek.Nr_lokalu");
    Conditions c;
    c.add(QStringLiteral("ek.numer = d.Kkontrahent"));
    c.add(QStringLiteral("d.Zatwierdzony = :?"), QStringLiteral("K"));
    c.add(QStringLiteral("COALESCE(d.Storno, '') = ''"));
    // Only documents with a positive Kwota count. A contractor with an open N document of 100 and
    // an open Z document of 30 gets KR 70.
    c.add(QStringLiteral("d.Kwota > 0"));
    c.equal(QStringLiteral("ek.numer"), contractor);
    q.close();
    q.clearBindings();
    // An open payment is money the contractor has paid: it lowers what he owes.
    q.setSql(QStringLiteral("SELECT %1, %3 AS KR FROM ek, ddkn d WHERE %2 GROUP BY %1 ORDER BY ek.numer")
                 .arg(columns, c.where(), exactSum(QStringLiteral("CASE WHEN d.Rodzaj = 'Z' THEN -d.Kwota ELSE d.Kwota END"))));
    c.bind(q);
    q.open();
}

bool selectConfirmation(store::Database &db, store::Query &q, qint64 contractor, const QDate &day)
{
    {
        // The inner block ends the existence query before the document selection runs on q.
        store::Query ek(db);
        ek.setSql(QStringLiteral("SELECT 1 AS found FROM ek WHERE Numer = :n"));
        ek.bind(QStringLiteral("n"), contractor);
        ek.open();
        if (ek.isEmpty()) {
            // Closing q leaves no rows of an earlier contractor for the caller to lay out.
            q.close();
            return false;
        }
    }
    // from stays invalid, so the zero date leaves the lower bound open and every open document
    // recorded up to day counts. An invalid day closes the upper bound and selects nothing, so the
    // result is false.
    DocumentSelection s;
    s.to = day;
    s.onlyPosted = true;
    s.onlyOpen = true;
    s.contractor = contractor;
    selectDocuments(q, s);
    return !q.isEmpty();
}

} // namespace bookkeeping
