/*
 * Tests the loader that copies receivables and contractors from an external ODBC source into the
 * local database. It covers the rules that read a contractor number and synthetic account from an
 * account string, the quoting of connection values, the mapping of fields, selection by prefix,
 * conversion of codings, rollback on failure and the load window. Each test gets its own copy of
 * one database built in initTestCase, seeded by seedBefore, and a fresh OdbcFixture as the source.
 * A test fills the fixture, runs a Loader through start and checks rows, counters or
 * whole-database dumps.
 */
#include "loadertest.h"
#include "odbcfixture.h"
#include "tools/dbcheck.h"

#include "loader/external.h"
#include "loader/load.h"
#include "loader/rules.h"
#include "loader/tfload.h"
#include "tools/upgrade/upgrade.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using loader::Options;
using loader::TDM;
using testing::Contractor;
using testing::OdbcFixture;
using testing::Receivable;
using testing::served;

namespace {

// Each load that starts ends with kFinished, and a failed one shows kFailed just before it; Close
// in the window shows neither.
const QString kFailed = QStringLiteral("BŁĄD PODCZAS ŁADOWANIA BAZY !!!");
const QString kFinished = QStringLiteral("Zakończono ładowanie bazy");
// The 18 Polish letters that each converting coding must turn its byte table into.
const QString kLetters = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");

// The 18 letters in the codings of the external system, byte by byte.
const QByteArray kMazovia("\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7");
// Coding "2" is expected to turn these bytes into kLetters, and "3" and "4" the two tables below,
// so each table must follow the order of kLetters.
const QByteArray kLatin2("\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE");
const QByteArray kStandard1("\xC5\xF2\xC9\xA3\xD1\xFA\xFF\xED\xE1\xE5\xEC\xE6\xC6\xF1\xF3\x80\xBA\xAA");
const QByteArray kStandard2("\xC6\xBC\xC9\x9D\xB9\xFA\x9C\xE1\xED\xE6\x8F\xC5\xE5\xA5\xF3\xD7\x8E\x9E");

// Rows of a table in the order of a column, as "a|b|c" over the given columns.
QStringList rows(store::Database &db, const QString &table, const QStringList &columns, const QString &order)
{
    // Each call opens its own Table ordered by the one column given; an empty table gives an empty
    // list.
    store::Table t(db, table);
    t.setOrderFields({order});
    t.open();
    QStringList out;
    for (bool ok = t.first(); ok; ok = t.next()) {
        QStringList values;
        for (const QString &c : columns)
            values << t.text(c);
        // Joining with '|' lets a test compare a whole row as one string, e.g. "1|15|0".
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Every test works on its own database copy and its own ODBC fixture, so no test sees rows left by
// another.
class TestLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;
    // Made in init for each test and dropped in cleanup; it holds the copied database.
    std::unique_ptr<QTemporaryDir> local_;
    // Fake external source that each test fills with receivables and contractors before a load.
    std::unique_ptr<OdbcFixture> source_;
    // Data module over local_'s copy; the loader and the checks both go through it.
    std::unique_ptr<TDM> dm_;

    // One load through "Start" with the given options; the messages shown.
    QStringList start(const Options &o, testing::ScriptedLogin &login, loader::LoadResult *result = nullptr)
    {
        // The Loader takes no Options argument, so storing them in the data module is the only way
        // o reaches it.
        dm_->storeOptions(o);
        // Records messages instead of showing them; shown() returns them in order.
        testing::ScriptedPrompter prompter(testing::ScriptedPrompter::RecordMessages);
        loader::OdbcSource source(login);
        loader::Loader l(*dm_, source);
        l.start(prompter);
        // Only tests that check counts pass a LoadResult, to read receivablesRead and
        // receivablesStored.
        if (result)
            *result = l.result();
        return prompter.shown();
    }

    QStringList start(const Options &o)
    {
        // The default answer carries the scripted credentials, so the load connects.
        testing::ScriptedLogin login;
        return start(o, login);
    }

    // Ordered by Id_FKRN, so rows come out in the order the load numbered them.
    QStringList sfkrn(const QStringList &columns)
    {
        return rows(dm_->database(), QStringLiteral("sfkrn"), columns, QStringLiteral("Id_FKRN"));
    }

    QStringList ek(const QStringList &columns)
    {
        return rows(dm_->database(), QStringLiteral("ek"), columns, QStringLiteral("Id_EK"));
    }

    qint64 counter(const QString &name)
    {
        // seedBefore sets Id_sfkrn to 50 and Id_ek to 30, so any other value means the load
        // rewrote the counter.
        return testing::scalar(dm_->database(), QStringLiteral("SELECT %1 FROM param").arg(name)).toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The Polish locale makes values read as the expected rows have them, e.g. 1234.56 as
        // "1234,56" and a date as "1.03.2024".
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        QVERIFY(tmp_.isValid());
        // One new database, copied for every test.
        tools::upgradeDatabase(tmp_.filePath(QStringLiteral("template")));
    }

    void init()
    {
        // A new fixture for each test, since some tests drop its table or take it offline.
        source_ = std::make_unique<OdbcFixture>(tmp_.filePath(QStringLiteral("odbc")));
        local_ = std::make_unique<QTemporaryDir>();
        // Every test starts from the file built once in initTestCase; QFile::copy will not
        // overwrite, and the new local_ is empty.
        QVERIFY(QFile::copy(store::Alias::databaseFile(tmp_.filePath(QStringLiteral("template"))),
                            store::Alias::databaseFile(local_->path())));
        dm_ = std::make_unique<TDM>(local_->path());
        testing::seedBefore(*dm_);
    }

    void cleanup()
    {
        // The data module goes first, so it is done with the copy before local_ removes its
        // directory.
        dm_.reset();
        source_.reset();
        local_.reset();
    }

    // ---------------------------------------------------------------- rules

    void accountRules_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("contractor"); // "-" when the row is dropped
        // The rows fit a synthetic account read from the third to fifth character: "AB222/7" gives
        // 222, "12345" gives 345, "AB2" gives 2, and "221-15" gives "1-1", hence 0.
        QTest::addColumn<int>("synthetic");
        // Positions count from 1: in "AB222/7" position 7 is the "7", 8 is past the end and 3
        // leaves "222/7", which is no number.
        QTest::newRow("AB222/7 from 7") << "AB222/7" << 7 << "7" << 222;
        QTest::newRow("AB222/7 from 8: nothing left") << "AB222/7" << 8 << "-" << 222;
        QTest::newRow("AB222/7 from 3: no number") << "AB222/7" << 3 << "-" << 222;
        QTest::newRow("221-15") << "221-15" << 5 << "15" << 0;
        // From position 5 this reads "  15 ", whose blanks are cut to 15; a tab is not cut, so the
        // next row is dropped.
        QTest::newRow("blanks cut") << "221-  15 " << 5 << "15" << 0;
        QTest::newRow("tab is no blank") << "221-\t15" << 5 << "-" << 0;
        QTest::newRow("position 0 reads from the start") << "12345" << 0 << "12345" << 345;
        // 2147483648 is one past the largest qint32, so the row is dropped rather than wrapped.
        QTest::newRow("too big for 32 bits") << "201-2147483648" << 5 << "-" << 0;
        QTest::newRow("largest") << "201-2147483647" << 5 << "2147483647" << 0;
        QTest::newRow("short account") << "AB2" << 1 << "-" << 2;
        QTest::newRow("empty") << "" << 1 << "-" << 0;
    }

    void accountRules()
    {
        QFETCH(QString, account);
        QFETCH(int, position);
        QFETCH(QString, contractor);
        QFETCH(int, synthetic);
        const std::optional<qint32> n = loader::contractorNumber(account, position);
        QCOMPARE(n ? QString::number(*n) : QStringLiteral("-"), contractor);
        QCOMPARE(loader::syntheticAccount(account), synthetic);
    }

    void connectionValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "simple" << "simple";
        QTest::newRow("Polish letters") << "zażółć" << "zażółć";
        // A semicolon, equals sign or leading blank puts the value in braces and a closing brace
        // is doubled, so the value stays one attribute and cannot add a Database key.
        QTest::newRow("semicolon") << "x;Database=/tmp/inna.db" << "{x;Database=/tmp/inna.db}";
        QTest::newRow("closing brace doubled") << "a}b;" << "{a}}b;}";
        QTest::newRow("leading blank") << " a" << "{ a}";
        QTest::newRow("equals sign") << "a=b" << "{a=b}";
    }

    void connectionValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(loader::OdbcSource::connectionValue(value), expected);
    }

    // ---------------------------------------------------------------- receivables

    void receivableFields()
    {
        Receivable r;
        r.account = QStringLiteral("AB222/7");
        r.kind = QStringLiteral("FVS");
        r.entryId = 4711;
        r.document = served("FV/\x86/2024"); // not converted
        r.entry = served("Op\x92" "ata za wod\x91 i \x9E" "mieci"); // Mazovia, 22 letters
        r.amount = 1234.56;
        r.due = QDate(2024, 3, 15);
        r.documentDate = QDate(2024, 3, 1);
        // paid and noDebit differ from r in one field each, and neither is stored, so only r's row
        // appears.
        Receivable paid = r;
        paid.account = QStringLiteral("AB222/8");
        paid.amount = 0;
        Receivable noDebit = r;
        noDebit.debit = false;
        source_->add({r, paid, noDebit});

        // Coding "1" converts the entry text, and prefix AB from position 7 makes the contractor
        // number 7.
        QCOMPARE(start(testing::options(QStringLiteral("AB"), 7, {}, 0, QStringLiteral("1"))), QStringList{kFinished});

        // SYMDOW is the kind cut to two characters, NUMDOW the entry id, TRESC_ the converted text
        // cut to 20, IDENT_ the document as served, KWNDAT_1 222 from the account.
        QCOMPARE(sfkrn({"Id_FKRN", "SYMDOW", "NUMDOW", "DATDOW", "DATDOK", "DATPLA", "NALZAP", "KWOTAW", "KWOTAM",
                        "TRESC_", "IDENT_", "KWNDAT_1", "KMADAT_1", "Opcje1", "Opcje2", "ID_KOP"}),
                 QStringList{QStringLiteral("1|FV|4711|1.03.2024|1.03.2024|15.03.2024|78|1234,56|0|"
                                            "Opłata za wodę i śmi|FV/†/2024|222|0| | |7")});
        // The two seeded entries are gone: the new row is Id_FKRN 1 and the counter, 50 before, is
        // now 3.
        QCOMPARE(counter(QStringLiteral("Id_sfkrn")), 3);
        // Loading receivables also empties sfkzk; contractorFields shows its row stays when
        // receivables are off.
        QCOMPARE(testing::scalar(dm_->database(), QStringLiteral("SELECT COUNT(*) FROM sfkzk")).toInt(), 0);
        // The registers' filter is on again and shows the new entry.
        QVERIFY(dm_->sfkrn().isFiltered());
        QCOMPARE(dm_->sfkrn().recordCount(), 1);
    }

    void prefixes_data()
    {
        QTest::addColumn<QString>("wn1");
        QTest::addColumn<int>("wn1Pos");
        QTest::addColumn<QString>("wn2");
        QTest::addColumn<int>("wn2Pos");
        QTest::addColumn<QStringList>("accounts"); // "<null>": no account
        QTest::addColumn<QStringList>("expected");  // Id_FKRN|ID_KOP|KWNDAT_1
        // In these rows the counter is 2 plus the number of accounts that match a prefix, stored
        // or not: three of five match in the last row, giving 5.
        QTest::addColumn<int>("idSfkrn");

        const QStringList ab{"AB222/7"};
        QTest::newRow("AB222/7 from 7") << "AB" << 7 << "" << 0 << ab << QStringList{"1|7|222"} << 3;
        QTest::newRow("AB222/7 from 8") << "AB" << 8 << "" << 0 << ab << QStringList{} << 3;
        QTest::newRow("AB222/7 from 3") << "AB" << 3 << "" << 0 << ab << QStringList{} << 3;
        QTest::newRow("221-15") << "221-" << 5 << "" << 0 << QStringList{"221-15"} << QStringList{"1|15|0"} << 3;
        // Prefixes compare with case, so "ab" misses "AB222/7" and the counter ends at 2, as with
        // no match.
        QTest::newRow("case counts") << "ab" << 7 << "" << 0 << ab << QStringList{} << 2;
        // An empty prefix matches nothing: here only 201-4 comes through WN2, and the last row
        // below takes nothing.
        QTest::newRow("WN1 empty") << "" << 0 << "201-" << 5 << QStringList{"201-4", "221-5", "301-6"}
                                   << QStringList{"1|4|0"} << 3;
        QTest::newRow("both empty") << "" << 5 << "" << 5 << QStringList{"201-4", "221-5"} << QStringList{} << 2;
        // Through WN2 the number would read "-15".
        QTest::newRow("both prefixes match") << "221" << 5 << "22" << 4 << QStringList{"221-15"}
                                             << QStringList{"1|15|0"} << 3;
        // 301-6 comes through WN1 from 5 and 221-15 only through WN2 read from its position 4,
        // giving -15; ids follow the source order.
        QTest::newRow("WN2 from its own position") << "301-" << 5 << "22" << 4 << QStringList{"221-15", "301-6"}
                                                   << QStringList{"1|-15|0", "2|6|0"} << 4;
        QTest::newRow("short and null accounts") << "221-" << 5 << "" << 0 << QStringList{"221", "<null>", "221-9"}
                                                 << QStringList{"1|9|0"} << 3;
        // 201-X matches but holds no number, so it is dropped and the stored ids stay consecutive.
        QTest::newRow("five rows, three match, one bad") << "201-" << 5 << "" << 0
                                                         << QStringList{"201-1", "201-X", "201-3", "301-4", "401-5"}
                                                         << QStringList{"1|1|0", "2|3|0"} << 5;
    }

    void prefixes()
    {
        QFETCH(QString, wn1);
        QFETCH(int, wn1Pos);
        QFETCH(QString, wn2);
        QFETCH(int, wn2Pos);
        QFETCH(QStringList, accounts);
        QFETCH(QStringList, expected);
        QFETCH(int, idSfkrn);
        std::vector<Receivable> rs;
        for (const QString &a : accounts) {
            Receivable r;
            r.account = a == QLatin1String("<null>") ? std::nullopt : std::optional<QString>(a);
            rs.push_back(r);
        }
        source_->add(rs);

        loader::LoadResult result;
        testing::ScriptedLogin login;
        QCOMPARE(start(testing::options(wn1, wn1Pos, wn2, wn2Pos), login, &result), QStringList{kFinished});
        QCOMPARE(sfkrn({"Id_FKRN", "ID_KOP", "KWNDAT_1"}), expected);
        QCOMPARE(counter(QStringLiteral("Id_sfkrn")), idSfkrn);
        // Read counts every row the source gave, stored only the entries written.
        QCOMPARE(result.receivablesRead, accounts.size());
        QCOMPARE(result.receivablesStored, expected.size());
    }

    // ---------------------------------------------------------------- contractors

    void contractorFields()
    {
        Contractor a;
        a.number = 15;
        a.nip = QStringLiteral("526-000-11-22");
        a.name = served("Zak\x92" "ad Us\x92ug Komunalnych \x98" "wi\x91tokrzyski");
        a.city = served("\x98" "wiecie");
        a.post = QString(); // null: the town serves
        a.postCode = QStringLiteral("86-100");
        a.street = served("\xA0" "r\xA2" "d\x92" "owa");
        // Nr_domu keeps only the first five characters of this house number.
        a.house = QStringLiteral("12345678");
        a.flat = QStringLiteral("7");
        Contractor b;
        b.number = 16;
        b.name = QStringLiteral("Nowak Anna");
        b.city = QStringLiteral("Warszawa");
        b.post = served("Z\x86" "bki"); // Mazovia ą
        Contractor blankPost = b;
        blankPost.number = 17;
        blankPost.post = QStringLiteral("   ");
        Contractor none = b;
        none.number = 0; // not taken by the query
        source_->add({a, b, blankPost, none});
        // The source holds a receivable, yet with receivables off it never reaches sfkrn.
        source_->add(Receivable{});

        // Receivables off: entries and their counter stay.
        const QStringList before = sfkrn({"Id_FKRN", "IDENT_"});
        QCOMPARE(start(testing::options(QStringLiteral("AB"), 7, {}, 0, QStringLiteral("1"), QStringLiteral("N"))),
                 QStringList{kFinished});
        QCOMPARE(sfkrn({"Id_FKRN", "IDENT_"}), before);
        // The counter keeps its seeded 50, and the sfkzk row stays too.
        QCOMPARE(counter(QStringLiteral("Id_sfkrn")), 50);
        QCOMPARE(testing::scalar(dm_->database(), QStringLiteral("SELECT COUNT(*) FROM sfkzk")).toInt(), 1);

        const QStringList got = ek({"Id_EK", "Numer", "Symbol", "NIP", "Nazwa", "Nazwa2", "Miasto", "Miasto_poczta",
                                    "Miasto_kod", "Adres", "Nr_domu", "Nr_lokalu", "Kraj", "Wojewodztwo", "Powiat",
                                    "Gmina", "Rodzaj", "Regon", "Przedsiebiorstwo", "Telefon", "Bank", "Konto",
                                    "Opcje", "Kod"});
        // The seeded contractor is replaced and number 0 is left out, leaving three rows.
        QCOMPARE(got.size(), 3);
        // Symbol repeats the number, the name is converted, a null post falls back to the town,
        // and Kraj, Rodzaj and Opcje get Polska, 2 and 0.
        QCOMPARE(got[0], QStringLiteral("1|15|15|526-000-11-22|Zakład Usług Komunalnych Świętokrzyski||Świecie|Świecie|"
                                        "86-100|Źródłowa|12345|7|Polska||||2|||||||0"));
        // The post town is converted like the name.
        QCOMPARE(got[1].section(QLatin1Char('|'), 0, 7), QStringLiteral("2|16|16|5260001122|Nowak Anna||Warszawa|Ząbki"));
        // A post of only blanks also falls back to the town.
        QCOMPARE(got[2].section(QLatin1Char('|'), 6, 7), QStringLiteral("Warszawa|Warszawa"));
        // The counter, 30 before, reads 5 after three contractors.
        QCOMPARE(counter(QStringLiteral("Id_ek")), 5);
    }

    // ---------------------------------------------------------------- letters

    void letters_data()
    {
        QTest::addColumn<QString>("coding");
        QTest::addColumn<QByteArray>("external");
        QTest::addColumn<QString>("expected");
        const QByteArray other("\xC8"); // 200: no letter in Mazovia
        // Codings 0 and 5 leave the bytes as served; coding 1 keeps a byte with no letter in its
        // table as served.
        QTest::newRow("bez zmian") << "0" << kMazovia << served(kMazovia);
        QTest::newRow("mazovia") << "1" << kMazovia + other << kLetters + served(other);
        QTest::newRow("latin 2") << "2" << kLatin2 << kLetters;
        QTest::newRow("standard 1") << "3" << kStandard1 << kLetters;
        QTest::newRow("standard 2") << "4" << kStandard2 << kLetters;
        QTest::newRow("standard 3") << "5" << kMazovia << served(kMazovia);
    }

    // Converted texts read right; the texts that are not converted keep the
    // characters they came with.
    void letters()
    {
        QFETCH(QString, coding);
        QFETCH(QByteArray, external);
        QFETCH(QString, expected);
        Contractor c;
        c.name = served(external);
        // NIP and the document identifier are never converted, so they must come back exactly as
        // served.
        c.nip = served(external.left(13));
        source_->add(c);
        Receivable r;
        // The entry is cut to 20 characters after conversion, hence expected.left(20) below.
        r.entry = served(external.left(20));
        r.document = served(external);
        source_->add(r);

        QCOMPARE(start(testing::options(QStringLiteral("AB"), 7, {}, 0, coding)), QStringList{kFinished});
        QCOMPARE(ek({"Nazwa", "NIP"}), QStringList{expected + QLatin1Char('|') + served(external.left(13))});
        QCOMPARE(sfkrn({"TRESC_", "IDENT_"}), QStringList{expected.left(20) + QLatin1Char('|') + served(external)});
    }

    // ---------------------------------------------------------------- no change

    void bothFlagsOff()
    {
        source_->add(Receivable{});
        source_->add(Contractor{});
        const Options off = testing::options(QStringLiteral("AB"), 7, {}, 0, QStringLiteral("0"), QStringLiteral("N"),
                                             QStringLiteral("N"));
        // Stored before the dump, so the options row does not count as a change.
        dm_->storeOptions(off);
        const QStringList before = testing::dump(dm_->database());
        testing::ScriptedLogin login;
        QCOMPARE(start(off, login), QStringList{kFinished});
        // The log-in is still asked once though nothing is loaded.
        QCOMPARE(login.asked, 1);
        QStringList after = testing::dump(dm_->database());
        QCOMPARE(after, before);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("message");
        QTest::newRow("log-in cancelled") << "cancel" << "Nie połączono z bazą danych KW_RIVOVO02_ODBC: logowanie anulowano.";
        QTest::newRow("connection refused") << "offline" << "Nie można połączyć się z bazą danych KW_RIVOVO02_ODBC: ";
        QTest::newRow("query fails") << "no kontrahent" << "Błąd zapytania do bazy danych KW_RIVOVO02_ODBC: ";
        // After the entries were deleted and loaded anew:
        QTest::newRow("contractor refused") << "ek refused" << "Nie zapisano rekordu w tabeli \"ek\"";
        QTest::newRow("contractor number too big") << "big number"
                                                   << "Numer kontrahenta o identyfikatorze";
        QTest::newRow("counter not stored") << "param refused" << "Błąd bazy danych: ";
    }

    // Whatever fails, the shared tables are as they were.
    void failures()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        // The breaking contractor comes second, after a default one, so the failure lands
        // mid-load.
        source_->add({Receivable{}, Receivable{}});
        Contractor refused;
        refused.number = 77;
        refused.name = QStringLiteral("Odmowa");
        Contractor big;
        // 3e9 lies beyond the qint32 range the contractor number must fit.
        big.number = 3e9;
        source_->add({Contractor{}, breakage == QLatin1String("big number") ? big : refused});

        testing::ScriptedLogin login;
        store::Database &db = dm_->database();
        if (breakage == QLatin1String("cancel"))
            login.answer.reset();
        else if (breakage == QLatin1String("offline"))
            source_->takeOffline();
        else if (breakage == QLatin1String("no kontrahent"))
            source_->exec(QStringLiteral("DROP TABLE kontrahent"));
        else if (breakage == QLatin1String("ek refused"))
            db.execute(QStringLiteral("CREATE TRIGGER ek_refused BEFORE INSERT ON ek WHEN NEW.Nazwa = 'Odmowa' "
                                      "BEGIN SELECT RAISE(ABORT, 'odmowa zapisu'); END"));
        else if (breakage == QLatin1String("param refused"))
            db.execute(QStringLiteral("CREATE TRIGGER param_refused BEFORE UPDATE OF Id_ek ON param "
                                      "BEGIN SELECT RAISE(ABORT, 'odmowa zapisu'); END"));
        const Options o = testing::options(QStringLiteral("AB"), 7);
        dm_->storeOptions(o);
        // Triggers and options are in place before the dump, so the comparison sees only what the
        // load changed.
        const QStringList before = testing::dump(db);

        const QStringList shown = start(o, login);
        // Three messages: the cause, kFailed, then kFinished.
        QCOMPARE(shown.size(), 3);
        QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
        // The message must not carry the scripted password.
        QVERIFY(!shown[0].contains(QStringLiteral("tajne")));
        QCOMPARE(shown.mid(1), (QStringList{kFailed, kFinished}));
        QCOMPARE(login.asked, 1);
        // Equal dumps mean every write of the failed load was undone.
        QCOMPARE(testing::dump(db), before);
        QVERIFY(dm_->sfkrn().isFiltered());
        // Both tables are left in Browse, with no insert or edit still open.
        QCOMPARE(dm_->sfkrn().state(), store::State::Browse);
        QCOMPARE(dm_->ek().state(), store::State::Browse);
        if (breakage == QLatin1String("offline"))
            source_->bringOnline();
    }

    // ---------------------------------------------------------------- window

    void window_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Start") << "start" << true << QStringList{kFinished} << true;
        QTest::newRow("Koniec") << "close" << false << QStringList{} << false;
        QTest::newRow("log-in cancelled")
            << "cancel" << true
            << QStringList{"Nie połączono z bazą danych KW_RIVOVO02_ODBC: logowanie anulowano.", kFailed, kFinished}
            << false;
    }

    void window()
    {
        QFETCH(QString, action);
        QFETCH(bool, logIn);
        QFETCH(QStringList, shown);
        QFETCH(bool, changed);
        Contractor c;
        c.number = 4;
        c.name = served("\x98" "wi\x91tokrzyska"); // Mazovia
        source_->add(c);
        Receivable r;
        r.account = QStringLiteral("201-4");
        source_->add(r);
        // The form must open with these stored values: WN1 221- from 5, WN2 AB from 7, coding 0.
        dm_->storeOptions(testing::options(QStringLiteral("221-"), 5, QStringLiteral("AB"), 7, QStringLiteral("0")));
        const QStringList before = testing::dump(dm_->database());

        testing::ScriptedPrompter prompter(testing::ScriptedPrompter::RecordMessages);
        testing::ScriptedLogin login;
        if (action == QLatin1String("cancel"))
            login.answer.reset();
        loader::TFLoad w(*dm_, prompter, login);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ładowanie bazy - Ordax"));
        auto *wn1 = w.findChild<QLineEdit *>(QStringLiteral("wn1Edit"));
        auto *wn1Pos = w.findChild<QLineEdit *>(QStringLiteral("wn1PosEdit"));
        QCOMPARE(wn1->text(), QStringLiteral("221-"));
        QCOMPARE(wn1Pos->text(), QStringLiteral("5"));
        QVERIFY(w.findChild<QRadioButton *>(QStringLiteral("coding0"))->isChecked());
        // Close is the default button, so Enter does not start a load.
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("closeButton"))->isDefault());

        if (action == QLatin1String("start")) {
            // These edits are stored into the options when Start is pressed, as the options check
            // below shows.
            wn1->setText(QStringLiteral("201-"));
            w.findChild<QRadioButton *>(QStringLiteral("coding1"))->setChecked(true);
        }
        if (action == QLatin1String("close"))
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        else
            QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("startButton")), Qt::LeftButton);

        // Either button hides the window, whether the load ran, failed or never started.
        QVERIFY(!w.isVisible());
        QCOMPARE(prompter.shown(), shown);
        // Close never asks for a log-in; the other actions ask once with the stored user.
        QCOMPARE(login.asked, logIn ? 1 : 0);
        if (logIn) {
            QCOMPARE(login.dataSource, QStringLiteral("KW_RIVOVO02_ODBC"));
            QCOMPARE(login.user, QStringLiteral("simple"));
        }
        // Only a finished Start changes the database; a cancelled log-in leaves it as it was.
        QCOMPARE(testing::dump(dm_->database()) != before, changed);
        if (action == QLatin1String("start")) {
            QVERIFY(w.succeeded());
            // The new WN1 and coding were stored; the other fields keep their opening values.
            QCOMPARE(dm_->options(), testing::options(QStringLiteral("201-"), 5, QStringLiteral("AB"), 7,
                                                      QStringLiteral("1")));
            // 201-4 read from position 5 gives contractor 4, and coding 1 converts the name.
            QCOMPARE(sfkrn({"ID_KOP"}), QStringList{"4"});
            QCOMPARE(ek({"Numer", "Nazwa"}), QStringList{"4|Świętokrzyska"});
            auto *bar = w.findChild<QProgressBar *>(QStringLiteral("contractorsBar"));
            QCOMPARE(bar->value(), bar->maximum());
        } else {
            QVERIFY(!w.succeeded());
            // failed() is true only for the cancelled log-in; Close leaves both succeeded() and
            // failed() false.
            QCOMPARE(w.failed(), action == QLatin1String("cancel"));
        }
    }
};

QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
