#include "external.h"

#include "platform/store/database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace loader {

using store::Error;

namespace {

QString connectionName() { return QString::fromUtf16(kOdbcConnectionName); }

QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

std::optional<double> number(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QDate date(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QDate:
        return v.toDate();
    default:
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
}

// Column positions by name, found once per query.
class Columns {
public:
    Columns(const QSqlRecord &record, const QString &dataSource) : record_(record), dataSource_(dataSource) {}
    int operator()(const QString &name) const
    {
        const int i = record_.indexOf(name);
        if (i < 0)
            throw Error(QStringLiteral("Baza danych %1 nie zwróciła kolumny \"%2\".").arg(dataSource_, name));
        return i;
    }

private:
    QSqlRecord record_;
    QString dataSource_;
};

constexpr int kTickRows = 1000;

} // namespace

OdbcSource::OdbcSource(LoginPrompt &login, QString dataSource)
    : login_(login), dataSource_(std::move(dataSource))
{
}

OdbcSource::~OdbcSource()
{
    if (!db_.isValid())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName());
}

bool OdbcSource::isOpen() const { return db_.isValid() && db_.isOpen(); }

QString OdbcSource::connectionValue(const QString &value)
{
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    bool braced = value.startsWith(u' ') || value.endsWith(u' ');
    for (const QChar c : value)
        braced = braced || special.contains(c);
    if (!braced)
        return value;
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

void OdbcSource::open()
{
    if (isOpen())
        return;
    std::optional<Credentials> c = login_.ask(dataSource_, QString::fromUtf16(kOdbcUser));
    if (!c)
        throw Error(QStringLiteral("Nie połączono z bazą danych %1: logowanie anulowano.").arg(dataSource_));
    if (QSqlDatabase::contains(connectionName())) {
        wipe(c->password);
        throw Error(QStringLiteral("Połączenie \"%1\" jest już otwarte.").arg(connectionName()));
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName());
    if (!db_.isValid()) {
        wipe(c->password);
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        throw Error(QStringLiteral("Brak sterownika ODBC biblioteki Qt (QODBC)."));
    }
    // QODBC takes the name of a data source as it is and joins the user and
    // password to it as ";UID=...;PWD=..." itself.
    db_.setDatabaseName(dataSource_);
    db_.setUserName(connectionValue(c->user));
    QString password = connectionValue(c->password);
    wipe(c->password);
    db_.setPassword(password);
    wipe(password);
    const bool ok = db_.open();
    // The connection keeps its own copy; none stays with us.
    db_.setPassword(QString());
    if (!ok) {
        const QString why = db_.lastError().text();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName());
        throw Error(QStringLiteral("Nie można połączyć się z bazą danych %1: %2").arg(dataSource_, why));
    }
}

const QString &OdbcSource::receivablesSql()
{
    static const QString sql = QStringList{
        QStringLiteral("select "),
        QStringLiteral("fk_typ_dekretu.typ_dekretu_idn,"),
        QStringLiteral("v_fk_naleznosc_ext.naleznosc_id, "),
        QStringLiteral("v_fk_naleznosc_ext.dekret_id,"),
        QStringLiteral("v_fk_naleznosc_ext.dok_idm,"),
        QStringLiteral("v_fk_naleznosc_ext.dekret_idm,"),
        QStringLiteral("v_fk_naleznosc_ext.kwotdorozl,"),
        QStringLiteral("v_fk_naleznosc_ext.konto_id,"),
        QStringLiteral("fk_dekret_pozycje.konto_ma_id,"),
        QStringLiteral("fk_dekret_pozycje.konto_wn_id,"),
        QStringLiteral("fk_dekret_pozycje.ident_operacji,"),
        QStringLiteral("fk_dekret_pozycje.data_zaplaty,"),
        QStringLiteral("fk_dekret_pozycje.datdok,"),
        QStringLiteral("fk_dekret_pozycje.opis_pozycji,"),
        QStringLiteral("fk_dekret_pozycje.dekret_pozycje_id,"),
        QStringLiteral("fk_konto.konto_idm"),
        QStringLiteral("from  v_fk_naleznosc_ext left join fk_dekret_pozycje"),
        QStringLiteral("  on v_fk_naleznosc_ext.dekret_pozycje_id = fk_dekret_pozycje.dekret_pozycje_id "),
        QStringLiteral("  left join fk_konto"),
        QStringLiteral("  on fk_konto.konto_id = fk_dekret_pozycje.konto_wn_id"),
        QStringLiteral("  left join fk_typ_dekretu"),
        QStringLiteral("  on fk_typ_dekretu.typ_dekretu_id = v_fk_naleznosc_ext.typ_dekretu_id"),
        QStringLiteral("where fk_dekret_pozycje.konto_wn_id is not null"),
        QStringLiteral("  and v_fk_naleznosc_ext.kwotdorozl > 0"),
        QStringLiteral("order by fk_konto.konto_idm"),
    }.join(QLatin1Char('\n'));
    return sql;
}

const QString &OdbcSource::contractorsSql()
{
    static const QString sql = QStringLiteral("SELECT * FROM kontrahent\nWHERE identyfikator_num <> 0");
    return sql;
}

namespace {

QSqlQuery execute(QSqlDatabase &db, const QString &sql, const QString &dataSource)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q.exec(sql))
        throw Error(QStringLiteral("Błąd zapytania do bazy danych %1: %2").arg(dataSource, q.lastError().text()));
    return q;
}

void fetchFailed(const QSqlQuery &q, const QString &dataSource)
{
    if (q.lastError().isValid())
        throw Error(QStringLiteral("Błąd odczytu z bazy danych %1: %2").arg(dataSource, q.lastError().text()));
}

} // namespace

std::vector<ReceivableRow> OdbcSource::receivables(const std::function<void()> &tick)
{
    open();
    QSqlQuery q = execute(db_, receivablesSql(), dataSource_);
    const Columns col(q.record(), dataSource_);
    // Read in the order of the columns: ODBC hands them out front to back.
    const int kind = col(QStringLiteral("typ_dekretu_idn"));
    const int entryId = col(QStringLiteral("dekret_id"));
    const int document = col(QStringLiteral("dok_idm"));
    const int entry = col(QStringLiteral("dekret_idm"));
    const int amount = col(QStringLiteral("kwotdorozl"));
    const int due = col(QStringLiteral("data_zaplaty"));
    const int documentDate = col(QStringLiteral("datdok"));
    const int account = col(QStringLiteral("konto_idm"));
    std::vector<ReceivableRow> rows;
    while (q.next()) {
        ReceivableRow r;
        r.kind = text(q.value(kind));
        r.entryId = number(q.value(entryId));
        r.document = text(q.value(document));
        r.entry = text(q.value(entry));
        r.amount = number(q.value(amount)).value_or(0.0);
        r.due = date(q.value(due));
        r.documentDate = date(q.value(documentDate));
        r.account = text(q.value(account));
        rows.push_back(std::move(r));
        if (tick && rows.size() % kTickRows == 0)
            tick();
    }
    fetchFailed(q, dataSource_);
    return rows;
}

std::vector<ContractorRow> OdbcSource::contractors(const std::function<void()> &tick)
{
    open();
    QSqlQuery q = execute(db_, contractorsSql(), dataSource_);
    const Columns col(q.record(), dataSource_);
    const int id = col(QStringLiteral("kontrahent_id"));
    const int number_ = col(QStringLiteral("identyfikator_num"));
    const int nip = col(QStringLiteral("nip"));
    const int name = col(QStringLiteral("nazwa"));
    const int city = col(QStringLiteral("miasto"));
    const int post = col(QStringLiteral("poczta"));
    const int postCode = col(QStringLiteral("kodpoczt"));
    const int street = col(QStringLiteral("ulica"));
    const int house = col(QStringLiteral("nrdomu"));
    const int flat = col(QStringLiteral("nrmieszk"));
    std::vector<ContractorRow> rows;
    while (q.next()) {
        ContractorRow r;
        r.id = number(q.value(id)).value_or(0.0);
        r.number = number(q.value(number_)).value_or(0.0);
        r.nip = text(q.value(nip));
        r.name = text(q.value(name));
        r.city = text(q.value(city));
        r.post = text(q.value(post));
        r.postCode = text(q.value(postCode));
        r.street = text(q.value(street));
        r.house = text(q.value(house));
        r.flat = text(q.value(flat));
        rows.push_back(std::move(r));
        if (tick && rows.size() % kTickRows == 0)
            tick();
    }
    fetchFailed(q, dataSource_);
    return rows;
}

} // namespace loader
