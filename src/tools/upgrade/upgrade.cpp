/*
 * Brings a local file or server database up to the current table layout and data version, and
 * writes each change as a Polish line in the report. upgradeDatabase first registers every
 * module's tables, then opens the database under a fresh connection name and hands it to Upgrader.
 * Upgrader's run does every step in one transaction: schema sync, the single-record parameter
 * tables, users, counters, version stamps, the zero entries of new dictionaries and, optionally,
 * demo data. Each step reports through note, which also marks the report changed; a report with no
 * change gets a closing line saying so. When a step throws, a local file this call created is
 * deleted and the error is rethrown.
 */
#include "tools/upgrade/upgrade.h"

#include "tools/upgrade/counters.h"
#include "tools/upgrade/demodata.h"
#include "tools/upgrade/records.h"

#include "platform/store/durability.h"

#include "bookkeeping/tables.h"
#include "common/passwords.h"
#include "common/tables.h"
#include "decisions/tables.h"
#include "dunning/tables.h"
#include "loader/tables.h"
#include "platform/store/database.h"
#include "platform/store/schemasync.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace store;

namespace tools {

namespace {

// The data version written into ver, dver and rver and quoted in the report texts.
const QString kVersion = QString::fromLatin1(common::kDataVersion);

// Holds the database and the caller's report for one run; the report is filled in place, so its
// lines and changed flag reach upgradeDatabase without a return value.
class Upgrader {
public:
    Upgrader(Database &db, UpgradeReport &report) : db_(db), report_(report) {}

    void run(bool demo)
    {
        // Every step below runs inside this transaction, and commit is reached only when no step
        // threw.
        Transaction tx(db_);
        // The schema goes first because the record steps below write into tables and columns this
        // call may have just made; the returned lines describe changes to an existing database.
        const QStringList layout = syncSchema(db_, Catalog::instance().tableNames());
        // For a new database, per-table lines would only list every table, so two summary lines
        // replace them.
        if (report_.created) {
            note((db_.isServer() ? QStringLiteral("Przygotowano bazę danych na serwerze: %1")
                                 : QStringLiteral("Utworzono bazę danych: %1"))
                     .arg(db_.fileName()));
            note(QStringLiteral("Utworzono tabele (%1) i ich indeksy.").arg(Catalog::instance().tableNames().size()));
        } else {
            for (const QString &line : layout)
                note(line);
        }

        singleRecords();
        users();
        // After the first user, whose number the counter must not hand out again.
        counters(addedParams_);
        versions();
        if (report_.created)
            dictionaries();
        if (demo) {
            // Demo data goes only into a database with no contractors (table ek); otherwise the
            // refusal is added as a plain line that does not mark the report changed.
            if (countRows(db_, QStringLiteral("ek")) == 0) {
                const QStringList added = addDemoData(db_);
                for (const QString &line : added)
                    note(line);
            } else {
                report_.lines << QStringLiteral("Nie dodano danych przykładowych: baza zawiera już kontrahentów.");
            }
        }
        tx.commit();
    }

private:
    // Every reported change passes through here, and this is the only place in Upgrader that sets
    // report_.changed to true apart from counters.
    void note(const QString &line)
    {
        report_.lines << line;
        report_.changed = true;
    }

    // Adds the record when the table has none; true when it did.
    bool ensureRecord(const QString &table, const QVariantMap &values, const QString &what)
    {
        // Only the presence of a record is checked, not its values, so an existing record is never
        // corrected here.
        if (countRows(db_, table) > 0)
            return false;
        insertRecord(db_, table, values);
        note(QStringLiteral("Dodano %1 (tabela %2).").arg(what, table));
        return true;
    }

    // Empty counters (a new record, or a column added to an old one) start
    // after the numbers in use; those of a record just added, quietly.
    void counters(const QStringList &added)
    {
        // Raised counters of tables in added belong to records made in this run, so they only mark
        // the report changed; every other raised counter gets its own line.
        for (const RaisedCounter &r : raiseCounters(db_, true)) {
            if (added.contains(r.table))
                report_.changed = true;
            else
                note(r.line());
        }
    }

    // Creates the one-record tables the programs need, each only when its table is empty.
    void singleRecords()
    {
        // Read once so that the two dates agree: in year Y, dparam's Rok is Y and rparam's
        // DataCykliczna is the first of January of Y+1.
        const QDate today = QDate::currentDate();
        QStringList added;
        if (ensureRecord(QStringLiteral("param"),
                                  {{QStringLiteral("opcje1"), QStringLiteral("0")},
                                   {QStringLiteral("opcje2"), QStringLiteral("0")},
                                   {QStringLiteral("opcje3"), QStringLiteral("0")},
                                   {QStringLiteral("opcje4"), QStringLiteral("0")},
                                   {QStringLiteral("koszt"), 0.0},
                                   {QStringLiteral("CheckAuth"), QStringLiteral("N")}},
                                  QStringLiteral("rekord parametrów")))
            added << QStringLiteral("param");

        // The bookkeeping year starts as the calendar year.
        if (ensureRecord(QStringLiteral("dparam"),
                             {{QStringLiteral("Rok"), today.year()},
                              {QStringLiteral("CheckAuth"), QStringLiteral("N")}},
                             QStringLiteral("rekord parametrów księgowości")))
            added << QStringLiteral("dparam");

        // Cyclic receivables of this year come with their decisions; the
        // yearly run is due from next year on.
        if (ensureRecord(QStringLiteral("rparam"),
                             {{QStringLiteral("Id_rparam"), 1},
                              {QStringLiteral("DataCykliczna"), QDate(today.year() + 1, 1, 1)}},
                             QStringLiteral("rekord parametrów decyzji")))
            added << QStringLiteral("rparam");
        // Only param, dparam and rparam are kept for counters; counters raised for viopt or temp1
        // are still reported as lines.
        addedParams_ = added;

        // The loader takes both kinds of data and converts no letters until
        // the office sets its accounts and the coding of the external system.
        ensureRecord(QStringLiteral("viopt"),
                     {{QStringLiteral("ID_viopt"), 1},
                      {QStringLiteral("Fnaleznosci"), QStringLiteral("T")},
                      {QStringLiteral("Fkontrahenci"), QStringLiteral("T")},
                      {QStringLiteral("PL"), QStringLiteral("0")}},
                     QStringLiteral("rekord opcji ładowania danych"));

        // temp1 gets a record with no values set, so every column takes whatever the store gives
        // an empty record.
        ensureRecord(QStringLiteral("temp1"), {}, QStringLiteral("rekord roboczy"));
    }

    void users()
    {
        // A database without users gets only the admin account, flagged to change its password,
        // and the old-password migration below is skipped.
        if (countRows(db_, QStringLiteral("user")) == 0) {
            insertRecord(db_, QStringLiteral("user"),
                         {{QStringLiteral("Id_user"), 1},
                          {QStringLiteral("Login"), QStringLiteral("admin")},
                          {QStringLiteral("Password_hash"), common::hashPassword(common::initialPassword())},
                          {QStringLiteral("Zmien_haslo"), true}});
            note(QStringLiteral("Dodano użytkownika admin z hasłem początkowym."));
            return;
        }
        // Older databases kept the password in clear: keep only its hash.
        QSqlQuery q = db_.run(QStringLiteral(
            "SELECT _id, login, password, password_hash FROM \"user\" "
            "WHERE password <> '' OR password_hash = '' ORDER BY _id"));
        // Changes are collected first and applied only after the reading query is finished, so no
        // UPDATE runs on user while its SELECT is still open.
        struct Fix { qint64 id; QString hash; QString line; bool mustChange = false; };
        QList<Fix> fixes;
        while (q.next()) {
            const QString login = q.value(1).toString();
            const QString clear = q.value(2).toString();
            QString hash = q.value(3).toString();
            QString line;
            bool mustChange = false;
            // There are three cases, in order: a hash exists, so only the clear copy is dropped;
            // only a clear password exists, so it becomes the hash; or neither exists, so the
            // initial password is set and must be changed.
            if (!hash.isEmpty()) {
                // The hash is what the log-in checks; a clear copy beside it only leaks.
                line = QStringLiteral("Usunięto hasło jawne użytkownika %1.").arg(login);
            } else if (!clear.isEmpty()) {
                hash = common::hashPassword(clear);
                line = QStringLiteral("Hasło użytkownika %1 zapisano jako skrót; usunięto hasło jawne.").arg(login);
            } else {
                hash = common::hashPassword(common::initialPassword());
                line = QStringLiteral("Użytkownik %1 nie miał hasła: ustawiono hasło początkowe, "
                                      "do zmiany przy pierwszym logowaniu.").arg(login);
                mustChange = true;
            }
            fixes.append({q.value(0).toLongLong(), hash, line, mustChange});
        }
        q.finish();
        for (const Fix &f : fixes) {
            // The %1 slot adds zmien_haslo = 1 only for users given the initial password; every
            // row listed gets an empty clear password, its hash and a raised _ver.
            db_.run(QStringLiteral("UPDATE \"user\" SET password = '', password_hash = :h, %1_ver = _ver + 1 WHERE _id = :id")
                        .arg(f.mustChange ? QStringLiteral("zmien_haslo = 1, ") : QString()),
                    {{QStringLiteral("h"), f.hash}, {QStringLiteral("id"), f.id}});
            note(f.line);
        }
    }

    void versions()
    {
        // Each of the three version tables either gets its first stamp or has every row with
        // another version restamped.
        for (const QString &table : {QStringLiteral("ver"), QStringLiteral("dver"), QStringLiteral("rver")}) {
            // The keys match the named parameters of the UPDATE below, so one map serves as both
            // the inserted values and the bound values.
            const QVariantMap stamp = {{QStringLiteral("Data_version"), kVersion},
                                       {QStringLiteral("Program"), QStringLiteral("Upgrade")},
                                       {QStringLiteral("Data_zmiany"), QDate::currentDate()}};
            // A table that has just been stamped needs no update.
            if (ensureRecord(table, stamp, QStringLiteral("wersję danych %1").arg(kVersion)))
                continue;
            QSqlQuery old = db_.run(QStringLiteral("SELECT DISTINCT data_version FROM %1 WHERE data_version <> :v")
                                        .arg(TableLayout::quote(table)),
                                    {{QStringLiteral("v"), kVersion}});
            QStringList from;
            while (old.next())
                from << old.value(0).toString();
            old.finish();
            // If no row has another version, there is nothing to change or report.
            if (from.isEmpty())
                continue;
            db_.run(QStringLiteral("UPDATE %1 SET data_version = :Data_version, program = :Program, "
                                   "data_zmiany = :Data_zmiany, _ver = _ver + 1 WHERE data_version <> :Data_version")
                        .arg(TableLayout::quote(table)),
                    stamp);
            // The join puts each old version in its own quotes: from A and B the line reads "A",
            // "B".
            note(QStringLiteral("Zmieniono wersję danych w tabeli %1 z \"%2\" na %3.")
                     .arg(table, from.join(QStringLiteral("\", \"")), kVersion));
        }
    }

    // A document may leave an analytic code at 0 only when the dictionary has
    // an entry numbered 0 for "none".
    void dictionaries()
    {
        // For each dictionary, the name column gets a "none" text, and Numer is set to 0 in the
        // loop below.
        const QList<QPair<QString, QVariantMap>> zeros = {
            {QStringLiteral("detyp"), {{QStringLiteral("Typ"), QStringLiteral("Brak typu")}}},
            {QStringLiteral("depar"), {{QStringLiteral("Paragraf"), QStringLiteral("Brak paragrafu")}}},
            {QStringLiteral("demiejsc"), {{QStringLiteral("Miejscowosc"), QStringLiteral("Brak miejscowości")}}},
            {QStringLiteral("dedzial"), {{QStringLiteral("Dzial"), QStringLiteral("Brak działu")}}},
            {QStringLiteral("deplac"), {{QStringLiteral("Placowka"), QStringLiteral("Brak placówki")}}},
            {QStringLiteral("dekonto"), {{QStringLiteral("Konto"), QStringLiteral("Brak konta")}}},
        };
        for (const auto &[table, values] : zeros) {
            QVariantMap v = values;
            v.insert(QStringLiteral("Numer"), 0);
            // The entry is added only to an empty dictionary, and this step runs only for a
            // database created by this call.
            ensureRecord(table, v, QStringLiteral("pozycję 0 słownika"));
        }
    }

    Database &db_;
    UpgradeReport &report_;
    QStringList addedParams_; // parameter records this run added
};

// Deletes the database file and any -wal, -shm or -journal file beside it; missing files are
// passed over.
void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

} // namespace

// Registers every module's tables in the shared catalog; upgradeDatabase calls this first because
// syncSchema takes its table list from the catalog.
void declareAllTables()
{
    Catalog &catalog = Catalog::instance();
    common::declareTables(catalog);
    dunning::declareTables(catalog);
    bookkeeping::declareTables(catalog);
    decisions::declareTables(catalog);
    loader::declareTables(catalog);
}

QString upgradeDoneText()
{
    return QStringLiteral("Baza danych jest aktualna (wersja %1).").arg(kVersion);
}

UpgradeReport upgradeDatabase(const QString &directory, bool demo)
{
    declareAllTables();
    // Gives each call a distinct connection name (Upgrade-0, Upgrade-1 and so on), even when calls
    // overlap.
    static QAtomicInt seq;
    const bool server = ServerAddress::isServer(directory);
    const QString file = server ? QString() : Alias::databaseFile(directory);
    UpgradeReport report;
    // Decided before the database is opened, because opening a local database can create the file;
    // for a server database it is settled after connecting.
    report.created = !server && !QFileInfo::exists(file);
    try {
        Database db(QStringLiteral("Upgrade-%1").arg(seq.fetchAndAddRelaxed(1)), directory, report.created);
        // A server database is made by its administrator; it is new to us
        // while it holds none of our tables.
        if (server)
            report.created = !db.hasTable(QStringLiteral("ver")) && !db.hasTable(QStringLiteral("param"));
        Upgrader(db, report).run(demo);
        // A durability warning goes to warnings rather than lines and does not mark the report
        // changed.
        if (const QString w = serverDurabilityWarning(db); !w.isEmpty())
            report.warnings << w;
    } catch (const Error &) {
        // The connection is closed by now; a file this call made goes with it.
        if (report.created && !server)
            removeDatabaseFiles(file);
        throw;
    }
    if (!report.changed)
        report.lines << QStringLiteral("Nie wprowadzono żadnych zmian.");
    return report;
}

} // namespace tools
