/*
 * Brings a database, either a local file or a server, up to the current data version inside one
 * transaction. upgradeDatabase registers the tables of every module, opens the database and hands
 * it to Upgrader. Upgrader::run syncs the schema, then ensures the single parameter records and
 * their counters, the users and their password hashes, and the version stamps. On a new database
 * it also adds the zero entries of the dictionaries, and on request it adds the demo data. Every
 * change is logged through note, which also marks the report as changed. A local file created by a
 * failed call is deleted before the error is rethrown.
 */
#include "upgrade.h"

#include "demodata.h"
#include "records.h"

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

// This is built once from common::kDataVersion. Every version stamp and upgradeDoneText use it.
const QString kVersion = QString::fromLatin1(common::kDataVersion);

// A counter column of a parameters record and the columns whose numbers it
// hands out. A counter found empty starts after the highest number in use, so
// that a counter added to an old database never repeats a record number.
struct Counter {
    const char *name;
    QList<QPair<const char *, const char *>> uses; // table, column
};

// These are the counters of the param record. fillCounters throws if any of them is missing from
// the table's layout. A counter with no uses starts at 1 when it is found empty.
const QList<Counter> &paramCounters()
{
    static const QList<Counter> counters = {
        {"Id_ek", {{"ek", "Id_EK"}}},
        {"Id_sfkrn", {{"sfkrn", "Id_FKRN"}}},
        {"Id_upn", {{"upn", "Id_upn"}}},
        {"Id_upp", {{"upp", "Id_upp"}}},
        {"Id_tytn", {{"tytn", "Id_tytn"}}},
        {"Id_tytp", {}},
        {"Id_eus", {{"eus", "Id_eus"}}},
        {"Id_ewoj", {{"ewoj", "Id_ewoj"}}},
        {"Id_add1", {}}, {"Id_add2", {}}, {"Id_add3", {}}, {"Id_add4", {}},
        {"Kod1", {{"ek", "Numer"}}},
        {"Kod2", {}}, {"Kod3", {}}, {"Kod4", {}},
        {"Id_tytn_n", {{"tytn_n", "Id_tytn_n"}}},
        {"Id_tytn_r", {{"tytn_r", "Id_tytn_r"}}},
        {"Id_tytn_k", {{"tytn_k", "Id_tytn_k"}}},
        {"up_numer", {{"upn", "Numer"}}},
        {"tyt_numer", {{"tytn", "05_numer"}}},
        {"Id_user", {{"user", "Id_user"}}},
    };
    return counters;
}

const QList<Counter> &dparamCounters()
{
    // Id_ddkn takes the larger maximum of ddkn and ddknzo, so it starts past the numbers used in
    // either table.
    static const QList<Counter> counters = {
        {"Id_ddkn", {{"ddkn", "Id_ddkn"}, {"ddknzo", "Id_ddkn"}}},
        {"Kod1", {}}, {"Kod2", {}}, {"Kod3", {}}, {"Kod4", {}},
        {"Id_ddks", {}}, {"Nr_ddks", {}},
    };
    return counters;
}

const QList<Counter> &rparamCounters()
{
    static const QList<Counter> counters = {
        {"Id_red", {{"red", "Id_red"}}},
        {"Id_ren", {{"ren", "Id_ren"}}},
    };
    return counters;
}

// Holds the open database and the report for one run. The steps of run share no other state.
class Upgrader {
public:
    Upgrader(Database &db, UpgradeReport &report) : db_(db), report_(report) {}

    void run(bool demo)
    {
        // Every step below runs in this transaction. The commit is reached only if no step throws.
        Transaction tx(db_);
        // The lines from syncSchema describe what it changed in the layout. For a new database
        // they are replaced by two summary lines.
        const QStringList layout = syncSchema(db_, Catalog::instance().tableNames());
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
        versions();
        // The zero entries go only into a new database. An existing database keeps its
        // dictionaries as they are.
        if (report_.created)
            dictionaries();
        if (demo) {
            // Demo data goes only into a database with no contractors. The refusal line is
            // appended directly to lines, so it does not mark the report as changed.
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
    // Every change passes through here, so report_.changed tells upgradeDatabase whether anything
    // was done.
    void note(const QString &line)
    {
        report_.lines << line;
        report_.changed = true;
    }

    // Adds the record when the table has none; true when it did.
    bool ensureRecord(const QString &table, const QVariantMap &values, const QString &what)
    {
        // Only emptiness is checked. A table that holds any row is left alone, whatever values
        // that row has.
        if (countRows(db_, table) > 0)
            return false;
        insertRecord(db_, table, values);
        note(QStringLiteral("Dodano %1 (tabela %2).").arg(what, table));
        return true;
    }

    // For each counter whose cell in the table's first row is NULL, this writes 1 or one above the
    // largest value found in any of its uses. For example, with ek.Id_EK at most 10, Id_ek becomes
    // 11, and Id_tytp, which has no uses, becomes 1. quiet suppresses the line for each counter.
    void fillCounters(const QString &table, const QList<Counter> &counters, bool quiet)
    {
        auto layout = db_.layout(table);
        const qint64 id = firstRowId(db_, table);
        for (const Counter &c : counters) {
            const int at = layout->indexOf(QLatin1String(c.name));
            // A counter missing from the layout aborts the whole upgrade, because the declared
            // table and this list disagree.
            if (at < 0)
                throw Error(QStringLiteral("Tabela \"%1\" nie ma licznika \"%2\".").arg(table, QLatin1String(c.name)));
            const QString column = layout->sqlColumn(at);
            QSqlQuery q = db_.run(QStringLiteral("SELECT %1 FROM %2 WHERE _id = :id").arg(column, layout->sqlTable()),
                                  {{QStringLiteral("id"), id}});
            // A table with no row, or a counter that is already set, is skipped.
            if (!q.next() || !q.value(0).isNull())
                continue;
            // The read is finished before the MAX queries and the UPDATE run on the same
            // connection.
            q.finish();
            qint64 next = 1;
            for (const auto &[usedTable, usedColumn] : c.uses) {
                auto used = db_.layout(QLatin1String(usedTable));
                QSqlQuery m = db_.run(QStringLiteral("SELECT MAX(%1) FROM %2")
                                          .arg(TableLayout::quote(QLatin1String(usedColumn)), used->sqlTable()));
                if (m.next() && !m.value(0).isNull())
                    next = qMax(next, m.value(0).toLongLong() + 1);
            }
            // _ver is raised together with the value, as every UPDATE in this file does.
            db_.run(QStringLiteral("UPDATE %1 SET %2 = :v, _ver = _ver + 1 WHERE _id = :id")
                        .arg(layout->sqlTable(), column),
                    {{QStringLiteral("v"), next}, {QStringLiteral("id"), id}});
            if (!quiet)
                note(QStringLiteral("Ustawiono licznik %1.%2 = %3.").arg(table, QLatin1String(c.name)).arg(next));
        }
    }

    void singleRecords()
    {
        const QDate today = QDate::currentDate();
        bool added = ensureRecord(QStringLiteral("param"),
                                  {{QStringLiteral("opcje1"), QStringLiteral("0")},
                                   {QStringLiteral("opcje2"), QStringLiteral("0")},
                                   {QStringLiteral("opcje3"), QStringLiteral("0")},
                                   {QStringLiteral("opcje4"), QStringLiteral("0")},
                                   {QStringLiteral("koszt"), 0.0},
                                   {QStringLiteral("CheckAuth"), QStringLiteral("N")}},
                                  QStringLiteral("rekord parametrów"));
        // When the record was just added, its counters are filled without a line each, because the
        // line for the added record covers them.
        fillCounters(QStringLiteral("param"), paramCounters(), added);

        // The bookkeeping year starts as the calendar year.
        added = ensureRecord(QStringLiteral("dparam"),
                             {{QStringLiteral("Rok"), today.year()},
                              {QStringLiteral("CheckAuth"), QStringLiteral("N")}},
                             QStringLiteral("rekord parametrów księgowości"));
        fillCounters(QStringLiteral("dparam"), dparamCounters(), added);

        // Cyclic receivables of this year come with their decisions; the
        // yearly run is due from next year on.
        added = ensureRecord(QStringLiteral("rparam"),
                             {{QStringLiteral("Id_rparam"), 1},
                              {QStringLiteral("DataCykliczna"), QDate(today.year() + 1, 1, 1)}},
                             QStringLiteral("rekord parametrów decyzji"));
        fillCounters(QStringLiteral("rparam"), rparamCounters(), added);

        // The loader takes both kinds of data and converts no letters until
        // the office sets its accounts and the coding of the external system.
        ensureRecord(QStringLiteral("viopt"),
                     {{QStringLiteral("ID_viopt"), 1},
                      {QStringLiteral("Fnaleznosci"), QStringLiteral("T")},
                      {QStringLiteral("Fkontrahenci"), QStringLiteral("T")},
                      {QStringLiteral("PL"), QStringLiteral("0")}},
                     QStringLiteral("rekord opcji ładowania danych"));

        // The map is empty, so the row is inserted with no values given.
        ensureRecord(QStringLiteral("temp1"), {}, QStringLiteral("rekord roboczy"));
    }

    void users()
    {
        // A database with no users gets a single admin with Id_user 1. It stores only the hash of
        // the initial password.
        if (countRows(db_, QStringLiteral("user")) == 0) {
            insertRecord(db_, QStringLiteral("user"),
                         {{QStringLiteral("Id_user"), 1},
                          {QStringLiteral("Login"), QStringLiteral("admin")},
                          {QStringLiteral("Password_hash"), common::hashPassword(common::initialPassword())}});
            note(QStringLiteral("Dodano użytkownika admin z hasłem początkowym."));
            return;
        }
        // Older databases kept the password in clear: keep only its hash.
        QSqlQuery q = db_.run(QStringLiteral(
            "SELECT _id, login, password, password_hash FROM \"user\" "
            "WHERE password <> '' OR password_hash = '' ORDER BY _id"));
        // The fixes are collected first and written only after q.finish, so no UPDATE of "user"
        // runs while the SELECT over that table is still open.
        struct Fix { qint64 id; QString hash; QString line; };
        QList<Fix> fixes;
        while (q.next()) {
            const QString login = q.value(1).toString();
            const QString clear = q.value(2).toString();
            QString hash = q.value(3).toString();
            // The cases are checked in order. A stored hash wins and the clear copy is dropped. A
            // clear password with an empty hash is hashed as it is. A user with neither gets the
            // hash of the initial password.
            QString line;
            if (!hash.isEmpty()) {
                // The hash is what the log-in checks; a clear copy beside it only leaks.
                line = QStringLiteral("Usunięto hasło jawne użytkownika %1.").arg(login);
            } else if (!clear.isEmpty()) {
                hash = common::hashPassword(clear);
                line = QStringLiteral("Hasło użytkownika %1 zapisano jako skrót; usunięto hasło jawne.").arg(login);
            } else {
                hash = common::hashPassword(common::initialPassword());
                line = QStringLiteral("Użytkownik %1 nie miał hasła: ustawiono hasło początkowe.").arg(login);
            }
            fixes.append({q.value(0).toLongLong(), hash, line});
        }
        q.finish();
        for (const Fix &f : fixes) {
            // Each fixed row ends with an empty clear password, a non-empty hash and a raised
            // _ver.
            db_.run(QStringLiteral("UPDATE \"user\" SET password = '', password_hash = :h, _ver = _ver + 1 WHERE _id = :id"),
                    {{QStringLiteral("h"), f.hash}, {QStringLiteral("id"), f.id}});
            note(f.line);
        }
    }

    void versions()
    {
        // The same stamp, with today's date, goes to each of the three version tables.
        for (const QString &table : {QStringLiteral("ver"), QStringLiteral("dver"), QStringLiteral("rver")}) {
            const QVariantMap stamp = {{QStringLiteral("Data_version"), kVersion},
                                       {QStringLiteral("Program"), QStringLiteral("Upgrade")},
                                       {QStringLiteral("Data_zmiany"), QDate::currentDate()}};
            // An empty table gets the stamp as a new record and needs no comparison.
            if (ensureRecord(table, stamp, QStringLiteral("wersję danych %1").arg(kVersion)))
                continue;
            // This collects every distinct version other than the current one, so the note can
            // name them all.
            QSqlQuery old = db_.run(QStringLiteral("SELECT DISTINCT data_version FROM %1 WHERE data_version <> :v")
                                        .arg(TableLayout::quote(table)),
                                    {{QStringLiteral("v"), kVersion}});
            QStringList from;
            while (old.next())
                from << old.value(0).toString();
            old.finish();
            if (from.isEmpty())
                continue;
            // The stamp map is reused as the bound values, so its keys must match the
            // :Data_version, :Program and :Data_zmiany placeholders. Rows already at kVersion keep
            // their program and change date.
            db_.run(QStringLiteral("UPDATE %1 SET data_version = :Data_version, program = :Program, "
                                   "data_zmiany = :Data_zmiany, _ver = _ver + 1 WHERE data_version <> :Data_version")
                        .arg(TableLayout::quote(table)),
                    stamp);
            note(QStringLiteral("Zmieniono wersję danych w tabeli %1 z \"%2\" na %3.")
                     .arg(table, from.join(QStringLiteral("\", \"")), kVersion));
        }
    }

    // A document may leave an analytic code at 0 only when the dictionary has
    // an entry numbered 0 for "none".
    void dictionaries()
    {
        // Each pair names a dictionary table and the text of its "none" entry. Numer 0 is added in
        // the loop.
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
            ensureRecord(table, v, QStringLiteral("pozycję 0 słownika"));
        }
    }

    Database &db_;
    UpgradeReport &report_;
};

// Deletes the database file together with the side files that SQLite may keep beside it. Any file
// that is not there is simply left out.
void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

} // namespace

// Fills the shared Catalog with the tables of every module. upgradeDatabase calls this first,
// because run takes the table list for syncSchema from the Catalog.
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
    // Each call takes the next number, so every connection it opens gets a name of its own, such
    // as Upgrade-0 and then Upgrade-1, even when calls run on several threads.
    static QAtomicInt seq;
    const bool server = ServerAddress::isServer(directory);
    // A server has no file to check. A local directory is mapped to its database file through
    // Alias.
    const QString file = server ? QString() : Alias::databaseFile(directory);
    UpgradeReport report;
    // For a local directory this is decided before the open, while an absent file still means the
    // database is new.
    report.created = !server && !QFileInfo::exists(file);
    try {
        Database db(QStringLiteral("Upgrade-%1").arg(seq.fetchAndAddRelaxed(1)), directory, report.created);
        // A server database is made by its administrator; it is new to us
        // while it holds none of our tables.
        if (server)
            report.created = !db.hasTable(QStringLiteral("ver")) && !db.hasTable(QStringLiteral("param"));
        // The Upgrader lives only for this statement. Its report is the local one returned below.
        Upgrader(db, report).run(demo);
    } catch (const Error &) {
        // The connection is closed by now; a file this call made goes with it.
        if (report.created && !server)
            removeDatabaseFiles(file);
        throw;
    }
    // changed stays false when no note was made. That is the case for an up-to-date database, or
    // for a demo request refused because contractors already exist.
    if (!report.changed)
        report.lines << QStringLiteral("Nie wprowadzono żadnych zmian.");
    return report;
}

} // namespace tools
