#include "common/tables.h"
#include "engines.h"
#include "platform/store/background_count.h"
#include "platform/store/checkpointer.h"
#include "platform/store/durability.h"
#include "platform/store/query.h"
#include "platform/store/schemasync.h"
#include "platform/store/table.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace store;

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tableNamesAnyCase_data();
    void tableNamesAnyCase();
    void valuesOnWrite_data();
    void valuesOnWrite();
    void emptyValuesCompareAlike();
    void orderByIndexAndField_data();
    void orderByIndexAndField();
    void navigationEnds();
    void masterDetail();
    void filterExpression_data();
    void filterExpression();
    void filterExpressionMalformed_data();
    void filterExpressionMalformed();
    void recordFilterOnOff();
    void rangeOnCurrentIndex();
    void locate_data();
    void locate();
    void locateFollowsOrderAndFilter();
    void deleteMovesToNext();
    void largeViewReadsKeysOnDemand();
    void shownPlacesGuessedThenCounted();
    void stretchesFollowTheWholeOrder();
    void locateInsideRangeAndMasterLink();
    void calcFieldsAndEvents();
    void cancelledAppendWritesNothing();
    void appendsOfATransactionGoTogether();
    void refusedAppendReportedByItsOwnPost_data();
    void refusedAppendReportedByItsOwnPost();
    void lostUpdateRefused();
    void othersColumnsKept();
    void transactionsNest();
    void countersDrawnOnce();
    void storeNumbersCountOnInOneTransaction();
    void twoProcessesAppendDistinctNumbers();
    void killedTransactionLeavesNothing();
    void logCopiedInTheBackground();
    void everyConnectionSyncsItsCommits();
    void networkFileSystemsRefused_data();
    void networkFileSystemsRefused();
    void viewOutlivesItsDatabase();
    void lostConnectionWritesNothingHalf();
    void localSqlWithParamsAndJoin();
    void notificationsAndFreeze();
    void aliasResolution();
    void serverAddresses_data();
    void serverAddresses();
    void passwordAskedOnceWhenNotInTheFile();
    void unprovenServerGetsNoPassword();

private:
    void fillItems(const QList<std::tuple<QString, double, QDate, QVariant>> &rows);
    void fillGroups(int rows);
    struct Row {
        qint64 id;
        QVariant name, date;
        bool cancelled;
    };
    std::vector<Row> storedRows();
    testing::TestLocation *dir_ = nullptr;
    Database *db_ = nullptr;
};

static const QString kItems = QStringLiteral("tst_items");

void TestStore::initTestCase()
{
    ORDAX_REQUIRE_ENGINE(testing::engineUnderTest());
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    common::declareTables(Catalog::instance());
    Catalog::instance().add(TableDef{kItems,
                                     {longInt("Id"), alpha("Nazwa", 10), money("Kwota"), date("Data"),
                                      logical("anulowane"), alpha("Zatwierdzony", 1), alpha("Storno", 1),
                                      alpha("01_nip", 13), shortInt("Lp")},
                                     {index("nazwa1", {"Nazwa"}), index("data1", {"Data"}),
                                      index("nazwa_data1", {"Nazwa", "Data"})}});
}

void TestStore::init()
{
    dir_ = new testing::TestLocation;
    db_ = new Database(QStringLiteral("test"), dir_->path(), true);
    syncSchema(*db_, {kItems, QStringLiteral("sfkrn"), QStringLiteral("ek"), QStringLiteral("param")});
    db_->execute(QStringLiteral("INSERT INTO param (id_ek, kod1, id_sfkrn) VALUES (1, 1, 1)"));
}

void TestStore::cleanup()
{
    delete db_;
    db_ = nullptr;
    delete dir_;
    dir_ = nullptr;
}

void TestStore::fillItems(const QList<std::tuple<QString, double, QDate, QVariant>> &rows)
{
    Table t(*db_, kItems);
    t.open();
    int id = 1;
    for (const auto &[name, amount, when, cancelled] : rows) {
        t.append();
        t.setInteger(QStringLiteral("Id"), id++);
        t.setText(QStringLiteral("Nazwa"), name);
        t.setNumber(QStringLiteral("Kwota"), amount);
        t.setDate(QStringLiteral("Data"), when);
        t.setValue(QStringLiteral("anulowane"), cancelled);
        t.post();
    }
}

void TestStore::tableNamesAnyCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "sfkrn";
    QTest::newRow("extension") << "sfkrn.db";
    QTest::newRow("upper extension") << "sfkrn.DB";
    QTest::newRow("upper") << "SFKRN";
}

void TestStore::tableNamesAnyCase()
{
    QFETCH(QString, name);
    Table w(*db_, QStringLiteral("sfkrn"));
    w.open();
    w.append();
    w.setText(QStringLiteral("IDENT_"), QStringLiteral("X1"));
    w.post();
    Table t(*db_, name);
    t.open();
    QCOMPARE(t.tableName(), QStringLiteral("sfkrn"));
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.text(QStringLiteral("ident_")), QStringLiteral("X1"));
}

void TestStore::valuesOnWrite_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<bool>("empty");
    QTest::newRow("text cut to width") << "Nazwa" << QVariant(QStringLiteral("Żółćżółćżółć")) << QVariant(QStringLiteral("Żółćżółćżó")) << false;
    QTest::newRow("empty text") << "Nazwa" << QVariant(QString()) << QVariant(QStringLiteral("")) << true;
    QTest::newRow("absent text") << "Nazwa" << QVariant() << QVariant(QStringLiteral("")) << true;
    QTest::newRow("money") << "Kwota" << QVariant(1234.56) << QVariant(1234.56) << false;
    QTest::newRow("empty number") << "Kwota" << QVariant() << QVariant() << true;
    QTest::newRow("zero is not empty") << "Kwota" << QVariant(0.0) << QVariant(0.0) << false;
    QTest::newRow("date") << "Data" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29)) << false;
    QTest::newRow("empty date") << "Data" << QVariant(QDate()) << QVariant() << true;
    QTest::newRow("logical") << "anulowane" << QVariant(true) << QVariant(true) << false;
    QTest::newRow("digit-first column") << "01_nip" << QVariant(QStringLiteral("123-456-78-90")) << QVariant(QStringLiteral("123-456-78-90")) << false;
    QTest::newRow("short integer") << "Lp" << QVariant(78) << QVariant(qlonglong(78)) << false;
}

void TestStore::valuesOnWrite()
{
    QFETCH(QString, field);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);
    QFETCH(bool, empty);
    {
        Table t(*db_, kItems);
        t.open();
        t.append();
        t.setValue(field, written);
        t.post();
    }
    Table t(*db_, kItems); // a fresh view reads what was stored
    t.open();
    QCOMPARE(t.isEmpty(field), empty);
    if (read.isNull())
        QVERIFY(t.value(field).isNull());
    else
        QCOMPARE(t.value(field), read);
}

void TestStore::emptyValuesCompareAlike()
{
    Table t(*db_, QStringLiteral("sfkrn"));
    t.open();
    t.append(); // nothing set at all
    t.post();
    t.append();
    t.setText(QStringLiteral("Opcje1"), QString());
    t.setText(QStringLiteral("SYMDOW"), QStringLiteral("FV"));
    t.post();
    QSqlQuery q = db_->run(QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE Opcje1 = '' AND Opcje2 <> 'R'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    q = db_->run(QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE KWOTAW IS NULL AND DATPLA IS NULL"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestStore::orderByIndexAndField_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("natural") << QString() << QStringList() << QStringList{"beta", "Alfa", "alfa", "gamma"};
    // Binary order: capitals first, and the empty date before every date.
    QTest::newRow("index on text") << "nazwa1" << QStringList() << QStringList{"Alfa", "alfa", "beta", "gamma"};
    QTest::newRow("index on date") << "data1" << QStringList() << QStringList{"gamma", "alfa", "Alfa", "beta"};
    QTest::newRow("two columns") << "nazwa_data1" << QStringList() << QStringList{"Alfa", "alfa", "beta", "gamma"};
    QTest::newRow("field name") << QString() << QStringList{"Kwota"} << QStringList{"alfa", "gamma", "beta", "Alfa"};
}

void TestStore::orderByIndexAndField()
{
    QFETCH(QString, index);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, names);
    fillItems({{"beta", 30, QDate(2024, 3, 1), QVariant()},
               {"Alfa", 40, QDate(2024, 2, 1), QVariant()},
               {"alfa", 10, QDate(2024, 1, 1), QVariant()},
               {"gamma", 20, QDate(), QVariant()}});
    Table t(*db_, kItems);
    if (!index.isEmpty())
        t.setIndexName(index);
    if (!fields.isEmpty())
        t.setOrderFields(fields);
    t.open();
    QStringList got;
    for (t.first(); !t.eof(); t.next())
        got << t.text(QStringLiteral("Nazwa"));
    QCOMPARE(got, names);
    QCOMPARE(t.recordCount(), 4);
}

void TestStore::navigationEnds()
{
    Table t(*db_, kItems);
    t.open();
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(t.recNo(), 0);
    QVERIFY(!t.next());
    fillItems({{"a", 1, QDate(), QVariant()}, {"b", 2, QDate(), QVariant()}, {"c", 3, QDate(), QVariant()}});
    t.refresh();
    QVERIFY(t.first());
    QVERIFY(t.bof() && !t.eof());
    QVERIFY(t.next() && t.next());
    QCOMPARE(t.recNo(), 3);
    QVERIFY(!t.eof());
    QVERIFY(!t.next());
    QVERIFY(t.eof());
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("c")); // stays on the last record
    QVERIFY(t.last());
    QVERIFY(t.prior() && t.prior());
    QVERIFY(!t.prior());
    QVERIFY(t.bof());
    QVERIFY(t.moveTo(2));
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("b"));
    QVERIFY(!t.moveTo(4));
}

void TestStore::masterDetail()
{
    Table e(*db_, QStringLiteral("ek"));
    e.open();
    for (int n : {7, 9}) {
        e.append();
        e.setInteger(QStringLiteral("Numer"), n);
        e.setText(QStringLiteral("Nazwa"), QStringLiteral("Kontrahent %1").arg(n));
        e.post();
    }
    Table s(*db_, QStringLiteral("sfkrn"));
    s.setIndexName(QStringLiteral("IDENT_1"));
    s.open();
    for (auto [kop, ident] : {std::pair{9, "B"}, {7, "A"}, {9, "C"}, {0, "D"}}) {
        s.append();
        s.setInteger(QStringLiteral("ID_KOP"), kop);
        s.setText(QStringLiteral("IDENT_"), QString::fromLatin1(ident));
        s.post();
    }
    // The contractor of the current entry, and the entries of the current contractor.
    Table ek1(*db_, QStringLiteral("ek"));
    ek1.setIndexName(QStringLiteral("numer1"));
    ek1.setMaster(&s, QStringLiteral("ID_KOP"), QStringLiteral("Numer"));
    ek1.open();
    Table perContractor(*db_, QStringLiteral("sfkrn"));
    perContractor.setIndexName(QStringLiteral("IDENT_1"));
    perContractor.setMaster(&e, QStringLiteral("Numer"), QStringLiteral("ID_KOP"));
    perContractor.open();

    QVERIFY(s.first());
    QCOMPARE(ek1.integer(QStringLiteral("Numer")), 7);
    s.next();
    QCOMPARE(ek1.text(QStringLiteral("Nazwa")), QStringLiteral("Kontrahent 9"));
    s.last(); // no contractor 0
    QCOMPARE(ek1.recordCount(), 0);
    QVERIFY(ek1.eof());

    e.first();
    QCOMPARE(perContractor.recordCount(), 1);
    e.next();
    QCOMPARE(perContractor.recordCount(), 2);
    QCOMPARE(perContractor.text(QStringLiteral("IDENT_")), QStringLiteral("B"));
    // A new detail record takes its master's link value.
    perContractor.append();
    QCOMPARE(perContractor.integer(QStringLiteral("ID_KOP")), 9);
    perContractor.setText(QStringLiteral("IDENT_"), QStringLiteral("E"));
    perContractor.post();
    QCOMPARE(perContractor.recordCount(), 3);
    QCOMPARE(perContractor.text(QStringLiteral("IDENT_")), QStringLiteral("E"));
}

void TestStore::filterExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("flag never set counts as not true") << "anulowane<>true" << QStringList{"n", "f", "k1", "k2", "k3"};
    QTest::newRow("flag true") << "anulowane = true" << QStringList{"t"};
    QTest::newRow("posted, not reversed, positive")
        << "Zatwierdzony = 'K' AND Storno = '' AND Kwota > 0" << QStringList{"k1"};
    QTest::newRow("or with brackets") << "(Storno = 'X' OR Kwota < 0) and Zatwierdzony='K'" << QStringList{"k2", "k3"};
    QTest::newRow("empty number") << "Kwota = ''" << QStringList{"n", "f", "t"};
    QTest::newRow("not") << "NOT Zatwierdzony = 'K'" << QStringList{"n", "f", "t"};
    QTest::newRow("quote in literal") << "Nazwa = 'o''k'" << QStringList{};
    QTest::newRow("digit-first column") << "01_nip <> ''" << QStringList{"k1"};
}

void TestStore::filterExpression()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, names);
    Table w(*db_, kItems);
    w.open();
    struct R { const char *name; QVariant cancelled; const char *posted; const char *storno; QVariant amount; const char *nip; };
    const R rows[] = {{"n", QVariant(), "", "", QVariant(), ""},
                      {"f", false, "", "", QVariant(), ""},
                      {"t", true, "", "", QVariant(), ""},
                      {"k1", QVariant(), "K", "", 10.0, "1"},
                      {"k2", QVariant(), "K", "X", 10.0, ""},
                      {"k3", QVariant(), "K", "", -5.0, ""}};
    for (const R &r : rows) {
        w.append();
        w.setText(QStringLiteral("Nazwa"), QString::fromLatin1(r.name));
        w.setValue(QStringLiteral("anulowane"), r.cancelled);
        w.setText(QStringLiteral("Zatwierdzony"), QString::fromLatin1(r.posted));
        w.setText(QStringLiteral("Storno"), QString::fromLatin1(r.storno));
        w.setValue(QStringLiteral("Kwota"), r.amount);
        w.setText(QStringLiteral("01_nip"), QString::fromLatin1(r.nip));
        w.post();
    }
    Table t(*db_, kItems);
    t.setFilterExpression(expression);
    t.setFiltered(true);
    t.open();
    QStringList got;
    for (t.first(); !t.eof(); t.next())
        got << t.text(QStringLiteral("Nazwa"));
    QCOMPARE(got, names);
    t.setFiltered(false);
    QCOMPARE(t.recordCount(), 6);
}

void TestStore::filterExpressionMalformed_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("unknown field") << "Bogus = 1";
    QTest::newRow("unterminated text") << "Nazwa = 'abc";
    QTest::newRow("missing operand") << "Nazwa = ";
    QTest::newRow("injection attempt") << "Nazwa = 'a'; DROP TABLE tst_items";
    QTest::newRow("two literals") << "1 = 1";
}

void TestStore::filterExpressionMalformed()
{
    QFETCH(QString, expression);
    Table t(*db_, kItems);
    QVERIFY_THROWS_EXCEPTION(Error, t.setFilterExpression(expression));
    QVERIFY(db_->hasTable(kItems));
}

void TestStore::recordFilterOnOff()
{
    fillItems({{"a", 1, QDate(), QVariant()}, {"b", 2, QDate(), QVariant()},
               {"c", 3, QDate(), QVariant()}, {"d", 4, QDate(), QVariant()}});
    Table t(*db_, kItems);
    int calls = 0;
    t.setRecordFilter([&](const RowRef &r) {
        ++calls;
        return int(r.number(QStringLiteral("Kwota"))) % 2 == 0;
    });
    t.open();
    QCOMPARE(t.recordCount(), 4); // filtering is off until switched on
    t.setFiltered(true);
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("b"));
    QCOMPARE(calls, 4);
    // With a narrowing condition the callback sees only the rows it lets through.
    calls = 0;
    t.setRecordFilter([&](const RowRef &r) { ++calls; return r.text(QStringLiteral("Nazwa")) != QLatin1String("d"); },
                      [] { return SqlPredicate{QStringLiteral("kwota > :lim"), {{QStringLiteral("lim"), 1.5}}, false}; });
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(calls, 3);
    // An exact condition needs no callback at all.
    calls = 0;
    t.setRecordFilter([&](const RowRef &) { ++calls; return false; },
                      [] { return SqlPredicate{QStringLiteral("kwota > 3"), {}, true}; });
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(calls, 0);
    t.setFiltered(false);
    QCOMPARE(t.recordCount(), 4);
}

// Many rows in few groups: names and dates repeat, and some are empty.
void TestStore::fillGroups(int rows)
{
    static const char *const names[] = {"Adamski", "Bąk", "Cieślak", "Dudek", "Fijał",
                                        "Kowal", "Łuczak", "Nowak", "Sowa", "Żak"};
    Table w(*db_, kItems);
    w.open();
    Transaction tx(*db_);
    for (int i = 1; i <= rows; ++i) {
        w.append();
        w.setInteger(QStringLiteral("Id"), i);
        if (i % 11 != 0)
            w.setText(QStringLiteral("Nazwa"), QString::fromUtf8(names[(i * 31) % 10]));
        if (i % 7 != 0)
            w.setDate(QStringLiteral("Data"), QDate(2024, 1, 1).addDays((i * 7919) % 300));
        w.setLogical(QStringLiteral("anulowane"), i % 13 == 0);
        w.post();
    }
    tx.commit();
}

std::vector<TestStore::Row> TestStore::storedRows()
{
    std::vector<Row> rows;
    QSqlQuery q = db_->run(QStringLiteral("SELECT _id, nazwa, data, anulowane FROM tst_items"));
    while (q.next()) {
        const QVariant d = q.value(2);
        rows.push_back({q.value(0).toLongLong(), q.value(1),
                        d.isNull() ? QVariant() : QVariant(d.toDate().isValid() ? d.toDate().toString(Qt::ISODate) : d.toString()),
                        q.value(3).toBool()});
    }
    return rows;
}

// Empty values first, then by value; ties by row id.
static bool lessThan(const std::vector<QVariant> &a, qint64 ida, const std::vector<QVariant> &b, qint64 idb)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool na = a[i].isNull() || a[i].toString().isEmpty(), nb = b[i].isNull() || b[i].toString().isEmpty();
        if (na != nb)
            return na;
        if (!na && a[i].toString() != b[i].toString())
            return a[i].toString() < b[i].toString();
    }
    return ida < idb;
}

void TestStore::stretchesFollowTheWholeOrder()
{
    fillGroups(30000);
    std::vector<Row> rows = storedRows();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const Row &r) { return r.cancelled; }), rows.end());
    auto byNameDate = [](const Row &a, const Row &b) {
        return lessThan({a.name, a.date}, a.id, {b.name, b.date}, b.id);
    };
    std::sort(rows.begin(), rows.end(), byNameDate);
    const int n = int(rows.size());
    QCOMPARE(n, 27693); // every 13th is cancelled
    auto placeOf = [&](qint64 id) {
        return int(std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.id == id; }) - rows.begin());
    };

    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("nazwa_data1"));
    t.setFilterExpression(QStringLiteral("anulowane<>true"));
    t.setFiltered(true);
    t.open();
    QCOMPARE(t.currentId(), rows[0].id);

    // A record in the middle, far from the first keys read.
    QVERIFY(t.locate(QStringLiteral("Id"), 15004));
    const int at = placeOf(t.currentId());
    QCOMPARE(t.integer(QStringLiteral("Id")), 15004);
    QCOMPARE(t.recNo(), at + 1);
    for (int k = 1; k <= 800; ++k) {
        QVERIFY(t.next());
        QCOMPARE(t.currentId(), rows[at + k].id);
    }
    for (int k = 799; k >= -800; --k) {
        QVERIFY(t.prior());
        QCOMPARE(t.currentId(), rows[at + k].id);
    }
    QCOMPARE(t.recNo(), at - 800 + 1);

    // A grid looks near and far, without moving the current record.
    const qint64 current = t.currentId();
    QCOMPARE(t.recordCount(), n);
    for (int i : {at - 700, at + 300, 0, n - 1, n / 2, 100, n - 2000, 20000, at + 9000, 3})
        QCOMPARE(t.rowAt(i).id, rows[i].id);
    QCOMPARE(t.rowAt(n).id, qint64(0));
    QCOMPARE(t.currentId(), current);
    QCOMPARE(t.recNo(), at - 800 + 1);
    QVERIFY(t.moveTo(n));
    QCOMPARE(t.currentId(), rows[n - 1].id);
    QVERIFY(!t.next());
    QVERIFY(t.eof());
    QVERIFY(t.last());
    QCOMPARE(t.currentId(), rows[n - 1].id);
    QVERIFY(t.first());
    QCOMPARE(t.currentId(), rows[0].id);
    QVERIFY(!t.prior());

    // Another order keeps the current record, in its place in that order.
    QVERIFY(t.locate(QStringLiteral("Id"), 20001));
    const qint64 kept = t.currentId();
    t.setIndexName(QStringLiteral("data1"));
    QCOMPARE(t.currentId(), kept);
    std::vector<Row> byDate = rows;
    std::sort(byDate.begin(), byDate.end(), [](const Row &a, const Row &b) {
        return lessThan({a.date}, a.id, {b.date}, b.id);
    });
    const int inDates =
        int(std::find_if(byDate.begin(), byDate.end(), [&](const Row &r) { return r.id == kept; }) - byDate.begin());
    QCOMPARE(t.recNo(), inDates + 1);
    QVERIFY(t.next());
    QCOMPARE(t.currentId(), byDate[inDates + 1].id);
    QVERIFY(t.prior() && t.prior());
    QCOMPARE(t.currentId(), byDate[inDates - 1].id);

    // Another program deletes the current record: the next in order takes its place.
    QVERIFY(t.next());
    QCOMPARE(t.integer(QStringLiteral("Id")), 20001);
    {
        Database other(QStringLiteral("other"), dir_->path());
        other.execute(QStringLiteral("DELETE FROM tst_items WHERE id = 20001"));
    }
    t.refresh();
    QCOMPARE(t.currentId(), byDate[inDates + 1].id);
    QCOMPARE(t.recNo(), inDates + 1);
    QCOMPARE(t.recordCount(), n - 1);
}

// A located record in the middle of a range, and behind a master link: the
// view's own bounds hold, and records outside them are not found.
void TestStore::locateInsideRangeAndMasterLink()
{
    fillGroups(6000);
    std::vector<Row> rows = storedRows();
    auto names = [](const Row &a, const Row &b) { return lessThan({a.name, a.date}, a.id, {b.name, b.date}, b.id); };
    std::sort(rows.begin(), rows.end(), names);
    std::vector<Row> inRange;
    for (const Row &r : rows)
        if (!r.name.isNull() && r.name.toString() >= QStringLiteral("Cieślak") && r.name.toString() <= QStringLiteral("Kowal"))
            inRange.push_back(r);

    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("nazwa_data1"));
    t.open();
    t.setRange({QStringLiteral("Cieślak")}, {QStringLiteral("Kowal")});
    QCOMPARE(t.recordCount(), int(inRange.size()));
    const qint64 middle = inRange[inRange.size() / 2].id;
    QVERIFY(t.locate(QStringLiteral("Nazwa"), QStringLiteral("Dud"), LocateOptions{true, false}));
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("Dudek"));
    QSqlQuery q = db_->run(QStringLiteral("SELECT id FROM tst_items WHERE _id = :i"), {{QStringLiteral("i"), middle}});
    QVERIFY(q.next());
    const int middleId = q.value(0).toInt();
    QVERIFY(t.locate(QStringLiteral("Id"), middleId));
    QCOMPARE(t.recNo(), int(inRange.size() / 2) + 1);
    QVERIFY(t.next());
    QCOMPARE(t.currentId(), inRange[inRange.size() / 2 + 1].id);
    // "Bąk" and "Nowak" lie outside the range: not found, the record stays.
    QVERIFY(!t.locate(QStringLiteral("Nazwa"), QStringLiteral("Bąk")));
    QVERIFY(!t.locate(QStringLiteral("Nazwa"), QStringLiteral("Now"), LocateOptions{true, false}));
    QCOMPARE(t.currentId(), inRange[inRange.size() / 2 + 1].id);

    // The details of one name, in date order with empty dates first.
    Table m(*db_, kItems);
    m.setIndexName(QStringLiteral("nazwa1"));
    m.open();
    QVERIFY(m.locate(QStringLiteral("Nazwa"), QStringLiteral("Łuczak")));
    Table d(*db_, kItems);
    d.setIndexName(QStringLiteral("data1"));
    d.setMaster(&m, QStringLiteral("Nazwa"), QStringLiteral("Nazwa"));
    d.open();
    std::vector<Row> mine;
    for (const Row &r : rows)
        if (r.name.toString() == QStringLiteral("Łuczak"))
            mine.push_back(r);
    std::sort(mine.begin(), mine.end(), [](const Row &a, const Row &b) { return lessThan({a.date}, a.id, {b.date}, b.id); });
    QCOMPARE(d.recordCount(), int(mine.size()));
    QVERIFY(mine.front().date.isNull());
    q = db_->run(QStringLiteral("SELECT id FROM tst_items WHERE _id = :i"), {{QStringLiteral("i"), mine[mine.size() / 2].id}});
    QVERIFY(q.next());
    QVERIFY(d.locate(QStringLiteral("Id"), q.value(0)));
    QCOMPARE(d.recNo(), int(mine.size() / 2) + 1);
    QVERIFY(d.prior());
    QCOMPARE(d.currentId(), mine[mine.size() / 2 - 1].id);
    QVERIFY(!d.locate(QStringLiteral("Nazwa"), QStringLiteral("Sowa")));
    QVERIFY(d.first());
    QCOMPARE(d.currentId(), mine.front().id);
}

void TestStore::rangeOnCurrentIndex()
{
    fillItems({{"a", 1, QDate(2024, 3, 1), QVariant()}, {"b", 2, QDate(2024, 3, 31), QVariant()},
               {"c", 3, QDate(2024, 4, 1), QVariant()}, {"d", 4, QDate(2024, 2, 29), QVariant()},
               {"e", 5, QDate(), QVariant()}});
    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("data1"));
    t.open();
    t.setRange({QDate(2024, 3, 1)}, {QDate(2024, 3, 31)});
    QCOMPARE(t.recordCount(), 2); // both ends included
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("a"));
    t.setRange({QDate()}, {QDate()}); // empty bounds: only empty dates
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("e"));
    t.cancelRange();
    QCOMPARE(t.recordCount(), 5);
    t.setIndexName(QStringLiteral("nazwa_data1"));
    t.setRange({QStringLiteral("b")}, {QStringLiteral("d")}); // on the key's first column
    QCOMPARE(t.recordCount(), 3);
}

void TestStore::locate_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::newRow("exact") << "Kowalski" << false << true << "Kowalski";
    QTest::newRow("exact needs whole text") << "Kowal" << false << false << "";
    QTest::newRow("prefix, first in order") << "Kowal" << true << true << "Kowalczyk";
    QTest::newRow("prefix is case-sensitive") << "kowal" << true << false << "";
    QTest::newRow("polish letters") << "Łę" << true << true << "Łęcki";
    QTest::newRow("empty prefix matches the first") << "" << true << true << "Kowalczyk";
}

void TestStore::locate()
{
    QFETCH(QString, value);
    QFETCH(bool, partial);
    QFETCH(bool, found);
    QFETCH(QString, name);
    fillItems({{"Nowak", 1, QDate(), QVariant()}, {"Kowalski", 2, QDate(), QVariant()},
               {"Łęcki", 3, QDate(), QVariant()}, {"Kowalczyk", 4, QDate(), QVariant()}});
    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("nazwa1"));
    t.open();
    t.last();
    LocateOptions o;
    o.partial = partial;
    QCOMPARE(t.locate(QStringLiteral("Nazwa"), value, o), found);
    if (found)
        QCOMPARE(t.text(QStringLiteral("Nazwa")), name);
    else
        QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("Łęcki")); // cursor not moved
}

void TestStore::locateFollowsOrderAndFilter()
{
    fillItems({{"X", 1, QDate(2024, 5, 1), QVariant()}, {"X", 2, QDate(2024, 1, 1), true},
               {"X", 3, QDate(2024, 3, 1), QVariant()}});
    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("data1"));
    t.setFilterExpression(QStringLiteral("anulowane<>true"));
    t.setFiltered(true);
    t.open();
    QVERIFY(t.locate(QStringLiteral("Nazwa"), QStringLiteral("X")));
    QCOMPARE(t.number(QStringLiteral("Kwota")), 3.0); // the cancelled one is not in view
    QCOMPARE(t.recNo(), 1);
}

void TestStore::deleteMovesToNext()
{
    fillItems({{"a", 1, QDate(), QVariant()}, {"b", 2, QDate(), QVariant()}, {"c", 3, QDate(), QVariant()}});
    Table t(*db_, kItems);
    t.open();
    t.moveTo(2);
    t.remove();
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("c"));
    QVERIFY(!t.eof());
    t.remove(); // the last one: the cursor ends on the new last, at the end
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("a"));
    QVERIFY(t.eof());
    // A walk that deletes every record it meets visits each one once.
    fillItems({{"d", 4, QDate(), QVariant()}, {"e", 5, QDate(), QVariant()}});
    t.refresh();
    int visited = 0;
    t.first();
    while (!t.eof()) {
        ++visited;
        t.remove();
    }
    QCOMPARE(visited, 3);
    QCOMPARE(t.recordCount(), 0);
}

void TestStore::largeViewReadsKeysOnDemand()
{
    // More rows than a view reads at opening, so that the walk crosses the point
    // where the rest of the keys is read.
    {
        Table w(*db_, kItems);
        w.open();
        Transaction tx(*db_);
        for (int i = 0; i < 3000; ++i) {
            w.append();
            w.setInteger(QStringLiteral("Id"), i);
            w.setDate(QStringLiteral("Data"), QDate(2024, 1, 1).addDays((i * 7919) % 500));
            w.setValue(QStringLiteral("anulowane"), i % 10 == 0);
            w.post();
        }
        tx.commit();
    }
    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("data1"));
    t.setFilterExpression(QStringLiteral("anulowane<>true"));
    t.setFiltered(true);
    t.open();
    QCOMPARE(t.recordCount(), 2700);
    QDate prev;
    qint64 prevId = -1;
    int seen = 0;
    for (t.first(); !t.eof(); t.next()) {
        const QDate d = t.date(QStringLiteral("Data"));
        const qint64 id = t.integer(QStringLiteral("Id"));
        QVERIFY(!prev.isValid() || prev < d || (prev == d && prevId < id));
        prev = d;
        prevId = id;
        ++seen;
        QCOMPARE(t.recNo(), seen);
    }
    QCOMPARE(seen, 2700);
    // Deleting at the point where the first keys end keeps the walk whole.
    t.first();
    for (int i = 1; i < 1024; ++i)
        t.next();
    const qint64 after = t.rowAt(1024).id;
    t.remove();
    QCOMPARE(t.currentId(), after);
    QCOMPARE(t.recordCount(), 2699);
    QVERIFY(t.last());
    QCOMPARE(t.recNo(), 2699);
}

// A grid over a large view shows the rows around a located record at once,
// from a guessed place; the count follows in the background and moves the
// rows to their exact places. Exact calls never see a guess.
void TestStore::shownPlacesGuessedThenCounted()
{
    fillGroups(30000);
    auto open = [](Table &v) {
        v.setIndexName(QStringLiteral("data1"));
        v.setFilterExpression(QStringLiteral("anulowane<>true"));
        v.setFiltered(true);
        v.open();
    };
    Table t(*db_, kItems), exact(*db_, kItems);
    open(t);
    open(exact);
    const int count = exact.recordCount();
    QCOMPARE(t.recordCount(), count);
    QSignalSpy corrected(&t, &Table::placesCorrected);

    QVERIFY(t.locate(QStringLiteral("Id"), 15001));
    QVERIFY(exact.locate(QStringLiteral("Id"), 15001));
    const int place = exact.recNo();
    const int guess = t.shownRecNo();
    QVERIFY(guess >= 1 && guess <= count);
    // The right rows around it, whatever the guess.
    for (int k = -3; k <= 3; ++k)
        QCOMPARE(t.shownRowAt(guess - 1 + k).id, exact.rowAt(place - 1 + k).id);
    QTRY_COMPARE_WITH_TIMEOUT(t.shownRecNo(), place, 10000);
    if (guess != place) {
        QCOMPARE(corrected.size(), 1);
        QCOMPARE(corrected.first().first().toInt(), place - guess);
    }

    // A far jump shows rows in order at once; their exact places follow.
    corrected.clear();
    const int far = count / 5;
    const qint64 there = t.shownRowAt(far).id;
    const qint64 next = t.shownRowAt(far + 1).id;
    const int at = t.recNoOfShown(far + 1);
    QCOMPARE(exact.rowAt(at - 1).id, there);
    QCOMPARE(exact.rowAt(at).id, next);
    QVERIFY(t.moveToShown(far + 1));
    QCOMPARE(t.currentId(), there);
    QCOMPARE(t.recNo(), at);

    // Inside a write transaction the other connection could not see the
    // transaction's rows: places are counted at once.
    Transaction tx(*db_);
    db_->execute(QStringLiteral("UPDATE tst_items SET anulowane = 1 WHERE id < 100"));
    QVERIFY(t.locate(QStringLiteral("Id"), 20001));
    QVERIFY(exact.locate(QStringLiteral("Id"), 20001));
    QCOMPARE(t.shownRecNo(), exact.recNo());
    tx.commit();
}

void TestStore::calcFieldsAndEvents()
{
    fillItems({{"a", 100, QDate(), QVariant()}, {"b", 250, QDate(), QVariant()}});
    Table t(*db_, kItems);
    t.addCalcField(QStringLiteral("Cpodwojna"), FieldType::Money);
    bool on = false;
    t.setCalcHandler([&](RowRef &r) {
        if (on)
            r.setValue(QStringLiteral("Cpodwojna"), (r.money(QStringLiteral("Kwota")) * 2).toDouble());
    });
    int nextId = 10;
    t.setOnNewRecord([&](Table &tt) { tt.setInteger(QStringLiteral("Id"), nextId++); });
    t.setBeforeDelete([](Table &tt) {
        if (tt.text(QStringLiteral("Nazwa")) == QLatin1String("b"))
            throw Error(QStringLiteral("Nie można usunąć."));
    });
    t.open();
    QVERIFY(t.isEmpty(QStringLiteral("Cpodwojna")));
    on = true;
    t.refresh(); // filled on every fetch
    QCOMPARE(t.money(QStringLiteral("Cpodwojna")).toDouble(), 200.0);
    QCOMPARE(t.rowAt(1).values[t.fieldIndex(QStringLiteral("Cpodwojna"))].toDouble(), 500.0);
    t.append();
    QCOMPARE(t.integer(QStringLiteral("Id")), 10);
    t.cancel();
    t.append();
    QCOMPARE(t.integer(QStringLiteral("Id")), 11);
    t.cancel();
    t.moveTo(2);
    QVERIFY_THROWS_EXCEPTION(Error, t.remove());
    QCOMPARE(t.recordCount(), 2);
}

void TestStore::cancelledAppendWritesNothing()
{
    Table t(*db_, kItems);
    t.open();
    t.append();
    t.setText(QStringLiteral("Nazwa"), QStringLiteral("x"));
    t.cancel();
    QCOMPARE(t.recordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(Error, t.setText(QStringLiteral("Nazwa"), QStringLiteral("y")));
}

// A long run of a view's new records inside a write transaction waits and goes
// together; the transaction still reads what it wrote, a rollback forgets
// them, and another desk sees them once committed.
void TestStore::appendsOfATransactionGoTogether()
{
    Database other(QStringLiteral("other"), dir_->path());
    auto count = [](Database &db) {
        QSqlQuery q = db.run(QStringLiteral("SELECT COUNT(*) FROM tst_items"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    Table t(*db_, kItems);
    t.setIndexName(QStringLiteral("nazwa1"));
    t.open();
    auto add = [&](int id, const QString &name) {
        t.append();
        t.setInteger(QStringLiteral("Id"), id);
        t.setText(QStringLiteral("Nazwa"), name);
        t.post();
        return t.currentId();
    };
    {
        Transaction tx(*db_);
        std::vector<qint64> ids;
        for (int i = 1; i <= 150; ++i)
            ids.push_back(add(i, QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'))));
        // Each record has its row id at its post, the one it is stored under.
        QSqlQuery q = db_->run(QStringLiteral("SELECT id FROM tst_items WHERE _id = :r"), {{QStringLiteral("r"), ids[99]}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 100);
        QCOMPARE(t.recordCount(), 150);
        QVERIFY(t.locate(QStringLiteral("Nazwa"), QStringLiteral("n150")));
        QCOMPARE(t.currentId(), ids.back());
        QCOMPARE(count(other), 0);
        tx.commit();
    }
    QCOMPARE(count(other), 150);
    {
        Transaction tx(*db_);
        for (int i = 151; i <= 180; ++i)
            add(i, QStringLiteral("x"));
    }
    QCOMPARE(count(*db_), 150);
    QCOMPARE(t.recordCount(), 150);
    {
        // Row ids go on after a rollback without meeting rows written meanwhile.
        Transaction tx(*db_);
        for (int i = 181; i <= 200; ++i)
            add(i, QStringLiteral("z"));
        db_->execute(QStringLiteral("INSERT INTO tst_items (id, nazwa) VALUES (201, 'w')"));
        for (int i = 202; i <= 220; ++i)
            add(i, QStringLiteral("v"));
        tx.commit();
    }
    QCOMPARE(count(other), 190);
    QSqlQuery q = other.run(QStringLiteral("SELECT COUNT(DISTINCT _id) FROM tst_items"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 190);
}

void TestStore::refusedAppendReportedByItsOwnPost_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a rule of the table") << "rule";
    QTest::newRow("a value the column cannot hold") << "range";
}

// The record the database refuses is refused by its own post(), whatever
// waits with it; the view keeps it for correcting.
void TestStore::refusedAppendReportedByItsOwnPost()
{
    QFETCH(QString, refusal);
    qint64 bad = 2;
    if (refusal == QLatin1String("range")) {
        if (!db_->isServer())
            QSKIP("the embedded database keeps any whole number");
        bad = qint64(1) << 40;
    } else if (db_->isServer()) {
        db_->execute(QStringLiteral("ALTER TABLE tst_items ADD CONSTRAINT refuse CHECK (id <> 2)"));
    } else {
        db_->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tst_items WHEN NEW.id = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'nie'); END"));
    }
    Table t(*db_, kItems);
    t.open();
    {
        Transaction tx(*db_);
        // Enough records before it that they wait to go together.
        for (int i = 10; i < 30; ++i) {
            t.append();
            t.setInteger(QStringLiteral("Id"), i);
            t.post();
        }
        t.append();
        t.setInteger(QStringLiteral("Id"), bad);
        try {
            t.post();
            QFAIL("the record was not refused");
        } catch (const Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Nie zapisano rekordu w tabeli \"tst_items\"")),
                     qPrintable(e.message()));
        }
        QCOMPARE(t.state(), State::Insert);
        QCOMPARE(t.integer(QStringLiteral("Id")), bad);
        t.cancel();
    }
    QSqlQuery q = db_->run(QStringLiteral("SELECT COUNT(*) FROM tst_items"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestStore::lostUpdateRefused()
{
    fillItems({{"a", 1, QDate(), QVariant()}});
    Database other(QStringLiteral("other"), dir_->path());
    Table mine(*db_, kItems);
    Table theirs(other, kItems);
    mine.open();
    theirs.open();
    mine.edit();
    theirs.edit();
    theirs.setNumber(QStringLiteral("Kwota"), 2);
    theirs.post();
    mine.setNumber(QStringLiteral("Kwota"), 3);
    QVERIFY_THROWS_EXCEPTION(Error, mine.post());
    QCOMPARE(mine.state(), State::Edit);
    mine.cancel();
    mine.refresh();
    QCOMPARE(mine.money(QStringLiteral("Kwota")).toDouble(), 2.0);
    // Editing after the other program's post works on the new version.
    mine.edit();
    mine.setNumber(QStringLiteral("Kwota"), 4);
    mine.post();
    theirs.refresh();
    QCOMPARE(theirs.money(QStringLiteral("Kwota")).toDouble(), 4.0);
}

void TestStore::othersColumnsKept()
{
    fillItems({{"a", 1, QDate(2024, 1, 1), QVariant()}});
    Database other(QStringLiteral("other"), dir_->path());
    Table mine(*db_, kItems);
    Table theirs(other, kItems);
    mine.open();
    theirs.open();
    mine.edit();
    theirs.edit();
    theirs.setNumber(QStringLiteral("Kwota"), 2); // a counter drawn meanwhile, say
    theirs.post();
    mine.setText(QStringLiteral("Nazwa"), QStringLiteral("b"));
    mine.setDate(QStringLiteral("Data"), QDate()); // emptied
    mine.post();
    theirs.refresh();
    QCOMPARE(theirs.text(QStringLiteral("Nazwa")), QStringLiteral("b"));
    QVERIFY(theirs.isEmpty(QStringLiteral("Data")));
    QCOMPARE(theirs.money(QStringLiteral("Kwota")).toDouble(), 2.0);
    // Both set the same value: nothing is lost, nothing refused.
    mine.edit();
    theirs.edit();
    theirs.setText(QStringLiteral("Nazwa"), QStringLiteral("c"));
    theirs.post();
    mine.setText(QStringLiteral("Nazwa"), QStringLiteral("c"));
    mine.post();
    QCOMPARE(mine.text(QStringLiteral("Nazwa")), QStringLiteral("c"));
    // An amount emptied, and an empty number set to 0, are changes too.
    mine.edit();
    mine.clear(QStringLiteral("Kwota"));
    mine.setInteger(QStringLiteral("Lp"), 0);
    mine.post();
    theirs.refresh();
    QVERIFY(theirs.isEmpty(QStringLiteral("Kwota")));
    QVERIFY(!theirs.isEmpty(QStringLiteral("Lp")));
    QCOMPARE(theirs.integer(QStringLiteral("Lp")), 0);
}

void TestStore::transactionsNest()
{
    Table t(*db_, kItems);
    t.open();
    {
        Transaction outer(*db_);
        t.append();
        t.setText(QStringLiteral("Nazwa"), QStringLiteral("kept"));
        t.post();
        {
            Transaction inner(*db_);
            t.append();
            t.setText(QStringLiteral("Nazwa"), QStringLiteral("dropped"));
            t.post();
        } // not committed
        outer.commit();
    }
    t.refresh();
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("kept"));
    {
        Transaction tx(*db_);
        t.remove();
        db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_ek"));
    } // thrown away whole, counter included
    t.refresh();
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(db_->drawCounter(QStringLiteral("param"), QStringLiteral("Id_ek")), 1);
    QCOMPARE(db_->transactionDepth(), 0);
}

void TestStore::storeNumbersCountOnInOneTransaction()
{
    syncSchema(*db_, {QStringLiteral("so")});
    Table t(*db_, QStringLiteral("so"));
    t.open();
    auto add = [&t](double rate) {
        t.append();
        t.setNumber(QStringLiteral("Stawka"), rate);
        t.post();
        return t.integer(QStringLiteral("Id_so"));
    };
    QCOMPARE(add(1), 1);
    {
        Transaction tx(*db_);
        QCOMPARE(add(2), 2);
        QCOMPARE(add(3), 3);
        db_->execute(QStringLiteral("INSERT INTO so (id_so, stawka) VALUES (4, 4)"));
        QCOMPARE(add(5), 5);
        {
            Transaction inner(*db_);
            QCOMPARE(add(6), 6);
        }
        QCOMPARE(add(6), 6); // the number rolled back is free again
        Table other(*db_, QStringLiteral("so"));
        other.open();
        other.append();
        other.post();
        QCOMPARE(other.integer(QStringLiteral("Id_so")), 7);
        QCOMPARE(add(8), 8);
        t.remove();
        QCOMPARE(add(8), 8);
        tx.commit();
    }
    {
        Transaction tx(*db_);
        QCOMPARE(add(9), 9);
    }
    QCOMPARE(add(9), 9);
    Query q(*db_);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS n, COUNT(DISTINCT id_so) AS d, MAX(id_so) AS m FROM so"));
    q.open();
    QCOMPARE(q.integer(QStringLiteral("n")), 9);
    QCOMPARE(q.integer(QStringLiteral("d")), 9);
    QCOMPARE(q.integer(QStringLiteral("m")), 9);
}

void TestStore::countersDrawnOnce()
{
    Table param(*db_, QStringLiteral("param"));
    param.open();
    QCOMPARE(param.integer(QStringLiteral("Kod1")), 1);
    const QList<qint64> got = db_->drawCounters(QStringLiteral("param"), {QStringLiteral("Id_ek"), QStringLiteral("Kod1")});
    QCOMPARE(got, (QList<qint64>{1, 1}));
    // The view of "param" sees the increase at once.
    QCOMPARE(param.integer(QStringLiteral("Kod1")), 2);
    QCOMPARE(param.integer(QStringLiteral("Id_ek")), 2);
    QVERIFY_THROWS_EXCEPTION(Error, db_->drawCounter(QStringLiteral("param"), QStringLiteral("Bogus")));
}

void TestStore::twoProcessesAppendDistinctNumbers()
{
    QProcess a, b;
    a.start(QStringLiteral(STORE_WORKER), {QStringLiteral("append"), dir_->path(), QStringLiteral("500")});
    b.start(QStringLiteral(STORE_WORKER), {QStringLiteral("append"), dir_->path(), QStringLiteral("500")});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    Query q(*db_);
    q.setSql(QStringLiteral("SELECT Id_FKRN FROM sfkrn"));
    q.open();
    QCOMPARE(q.recordCount(), 1000);
    std::set<qint64> ids;
    for (q.first(); !q.eof(); q.next())
        ids.insert(q.integer(QStringLiteral("Id_FKRN")));
    QCOMPARE(int(ids.size()), 1000);
    QCOMPARE(*ids.begin(), 1);
    QCOMPARE(*ids.rbegin(), 1000);
}

void TestStore::killedTransactionLeavesNothing()
{
    fillItems({{"a", 1, QDate(), QVariant()}});
    QProcess p;
    p.start(QStringLiteral(STORE_WORKER), {QStringLiteral("hold"), dir_->path(), QStringLiteral("2000")});
    QVERIFY(p.waitForReadyRead(60000));
    QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
    p.kill();
    QVERIFY(p.waitForFinished(10000));
    Database fresh(QStringLiteral("fresh"), dir_->path());
    if (!fresh.isServer()) {
        QSqlQuery q = fresh.run(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    }
    Table s(fresh, QStringLiteral("sfkrn"));
    s.open();
    QCOMPARE(s.recordCount(), 0);
    s.append(); // and the database takes writes again
    s.post();
    QCOMPARE(s.recordCount(), 1);
}

// A long step fills the embedded database's log; the copy into the file is
// made by a connection of its own, and nothing is lost or hidden meanwhile.
void TestStore::logCopiedInTheBackground()
{
    if (db_->isServer())
        QSKIP("A server keeps its own log.");
    QVERIFY(db_->checkpointer());
    Database other(QStringLiteral("other"), dir_->path());
    const qint64 before = QFileInfo(db_->fileName()).size();
    {
        Transaction tx(*db_);
        db_->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO sfkrn (id_fkrn, nalzap, ident_, tresc_, kwotaw) "
            "SELECT i, 78, 'FV/' || i, 'Należność nr ' || i, i / 100.0 FROM n"));
        tx.commit();
    }
    QTRY_VERIFY_WITH_TIMEOUT(db_->checkpointer()->done() > 0, 10000);
    QVERIFY2(QFileInfo(db_->fileName()).size() > before + Checkpointer::kPages * 1024,
             "the pages of the step are in the database file");
    {
        Table seen(other, QStringLiteral("sfkrn"));
        seen.open();
        QCOMPARE(seen.recordCount(), 40000);
        Table s(*db_, QStringLiteral("sfkrn"));
        s.open();
        s.append();
        s.setText(QStringLiteral("IDENT_"), QStringLiteral("po kopii"));
        s.post();
        seen.refresh();
        QCOMPARE(seen.recordCount(), 40001);
    }

    delete db_;
    db_ = nullptr;
    QSqlQuery q = other.run(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
    QCOMPARE(other.run(QStringLiteral("SELECT COUNT(*) FROM sfkrn WHERE ident_ = 'po kopii'")).next(), true);
}

// A step reported as done survives a power cut only when every connection
// that writes syncs the log at commit: the program's own, the log copier's,
// and (so that none is the exception) the counter's and another program's.
void TestStore::everyConnectionSyncsItsCommits()
{
    if (db_->isServer())
        QSKIP("The server's settings are its administrator's.");
    const auto synchronous = [](Database &db) {
        QSqlQuery q = db.run(QStringLiteral("PRAGMA synchronous"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    const auto journal = [](Database &db) {
        QSqlQuery q = db.run(QStringLiteral("PRAGMA journal_mode"));
        return q.next() ? q.value(0).toString() : QString();
    };
    constexpr int full = 2;
    QCOMPARE(synchronous(*db_), full);
    QCOMPARE(journal(*db_), QStringLiteral("wal"));
    QVERIFY(db_->checkpointer());
    QCOMPARE(db_->checkpointer()->synchronous(), full);

    BackgroundCount &counter = db_->backgroundCount();
    QSignalSpy counted(&counter, &BackgroundCount::counted);
    counter.request(1, 1, {{QStringLiteral("SELECT COUNT(*) FROM sfkrn"), {}}});
    QTRY_COMPARE_WITH_TIMEOUT(counted.size(), 1, 10000);
    QCOMPARE(counter.synchronous(), full);

    Database other(QStringLiteral("other"), dir_->path());
    QCOMPARE(synchronous(other), full);
    QCOMPARE(other.checkpointer()->synchronous(), full);
}

// Types as statfs reports them.
void TestStore::networkFileSystemsRefused_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("refusedAs");
    QTest::newRow("ext4") << qint64(0xEF53) << QString();
    QTest::newRow("xfs") << qint64(0x58465342) << QString();
    QTest::newRow("btrfs") << qint64(0x9123683E) << QString();
    QTest::newRow("tmpfs") << qint64(0x01021994) << QString();
    QTest::newRow("overlay") << qint64(0x794C7630) << QString();
    QTest::newRow("nfs") << qint64(0x6969) << QStringLiteral("NFS");
    QTest::newRow("smb") << qint64(0x517B) << QStringLiteral("SMB");
    QTest::newRow("cifs") << qint64(0xFF534D42) << QStringLiteral("CIFS");
    QTest::newRow("cifs as a signed long") << qint64(qint32(0xFF534D42)) << QStringLiteral("CIFS");
    QTest::newRow("smb2") << qint64(0xFE534D42) << QStringLiteral("SMB2");
    QTest::newRow("fuse (sshfs)") << qint64(0x65735546) << QStringLiteral("FUSE");
}

void TestStore::networkFileSystemsRefused()
{
    QFETCH(qint64, type);
    QFETCH(QString, refusedAs);
    QCOMPARE(networkFileSystemName(type), refusedAs);
    // The test's own folder is local, and so is one not made yet beneath it.
    QCOMPARE(networkFolderProblem(QDir::tempPath()), QString());
    QCOMPARE(networkFolderProblem(QDir::tempPath() + QStringLiteral("/nie/ma/jeszcze")), QString());
    QCOMPARE(networkFolderProblem(QStringLiteral("postgresql://ordax@dbhost/ordax")), QString());
}

// A data module's views are its children and go after its database: the
// database closes them, and they touch nothing of it when they go.
void TestStore::viewOutlivesItsDatabase()
{
    fillItems({{"a", 1, QDate(), QVariant()}, {"b", 2, QDate(), QVariant()}});
    auto *other = new Database(QStringLiteral("other"), dir_->path());
    Table t(*other, kItems);
    t.open();
    QCOMPARE(t.shownRecNo(), 1); // the background count made
    QCOMPARE(t.recordCount(), 2);
    delete other;
    QVERIFY(!t.isOpen());
}

// The server ends the connection in the middle of a save of two records.
void TestStore::lostConnectionWritesNothingHalf()
{
    if (!db_->isServer())
        QSKIP("Only a connection to a server can be lost.");
    fillItems({{"a", 1, QDate(), QVariant()}});
    Database other(QStringLiteral("other"), dir_->path());
    const QVariant pid = [&] {
        QSqlQuery q = db_->run(QStringLiteral("SELECT pg_backend_pid()"));
        return q.next() ? q.value(0) : QVariant();
    }();
    Table t(*db_, kItems);
    t.open();
    {
        Transaction tx(*db_);
        t.append();
        t.setText(QStringLiteral("Nazwa"), QStringLiteral("pierwszy"));
        t.post();
        other.run(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), pid}});
        t.append();
        t.setText(QStringLiteral("Nazwa"), QStringLiteral("Żółw"));
        try {
            t.post();
            QFAIL("posted over a lost connection");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Utracono połączenie z serwerem bazy danych. Zmiany nie zostały "
                                                 "zapisane; spróbuj ponownie."));
        }
        // What the clerk typed is still there to be saved again.
        QCOMPARE(t.state(), State::Insert);
        QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("Żółw"));
        QVERIFY_THROWS_EXCEPTION(Error, tx.commit());
    }
    QCOMPARE(db_->transactionDepth(), 0);
    QSqlQuery q = other.run(QStringLiteral("SELECT COUNT(*) FROM tst_items"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1); // the first record of the save went with it
    // The next save connects again.
    t.post();
    QCOMPARE(t.recordCount(), 2);
    q = other.run(QStringLiteral("SELECT Nazwa FROM tst_items ORDER BY _id DESC LIMIT 1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Żółw"));
}

void TestStore::localSqlWithParamsAndJoin()
{
    Table e(*db_, QStringLiteral("ek"));
    e.open();
    e.append();
    e.setInteger(QStringLiteral("Numer"), 5);
    e.setText(QStringLiteral("Nazwa"), QStringLiteral("Żuraw"));
    e.post();
    Table s(*db_, QStringLiteral("sfkrn"));
    s.open();
    for (auto [d, amount] : {std::pair{QDate(2024, 1, 10), 100.0}, {QDate(2024, 2, 10), 50.5}, {QDate(2023, 12, 1), 7.0}}) {
        s.append();
        s.setInteger(QStringLiteral("ID_KOP"), 5);
        s.setDate(QStringLiteral("DATPLA"), d);
        s.setNumber(QStringLiteral("KWOTAW"), amount);
        s.post();
    }
    Query q(*db_);
    q.setSql(QStringLiteral("SELECT ek.Nazwa, SUM(sfkrn.KWOTAW) AS Suma, MIN(sfkrn.DATPLA) AS Od "
                            "FROM \"sfkrn.db\" sfkrn, ek.DB ek WHERE ek.Numer = sfkrn.ID_KOP "
                            "AND sfkrn.DATPLA >= :Pdata1 AND sfkrn.DATPLA <= :Pdata1 OR sfkrn.DATPLA >= :Pdata1 "
                            "GROUP BY ek.Nazwa"));
    q.bind(QStringLiteral("Pdata1"), QDate(2024, 1, 1));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(QStringLiteral("nazwa")), QStringLiteral("Żuraw"));
    QCOMPARE(q.number(QStringLiteral("Suma")), 150.5);
    QCOMPARE(q.date(QStringLiteral("Od")), QDate(2024, 1, 10));

    Table items(*db_, kItems);
    items.open();
    items.append();
    items.setText(QStringLiteral("01_nip"), QStringLiteral("111"));
    items.post();
    Query n(*db_);
    n.setSql(QStringLiteral("SELECT t.01_nip FROM tst_items t WHERE t.01_nip = :nip AND '01_nip' <> t.01_nip"));
    n.bind(QStringLiteral("nip"), QStringLiteral("111"));
    n.open();
    QCOMPARE(n.recordCount(), 1);
    QCOMPARE(n.text(QStringLiteral("01_nip")), QStringLiteral("111"));
    // A malicious parameter stays a value.
    n.bind(QStringLiteral("nip"), QStringLiteral("111' OR '1'='1"));
    n.open();
    QCOMPARE(n.recordCount(), 0);
}

void TestStore::notificationsAndFreeze()
{
    fillItems({{"a", 1, QDate(), QVariant()}, {"b", 2, QDate(), QVariant()}});
    Table t(*db_, kItems);
    t.open();
    Table other(*db_, kItems);
    other.open();
    QSignalSpy moved(&t, &Table::currentChanged);
    QSignalSpy changed(&t, &Table::dataChanged);
    QSignalSpy frozen(&t, &Table::frozenChanged);
    t.next();
    QCOMPARE(moved.count(), 1);
    t.disableControls();
    t.first();
    t.next();
    QCOMPARE(moved.count(), 1);
    t.enableControls();
    QCOMPARE(moved.count(), 2); // once for all the moves while frozen
    QCOMPARE(frozen.count(), 2);
    // A post through another view of the connection reaches this one.
    other.append();
    other.setText(QStringLiteral("Nazwa"), QStringLiteral("c"));
    other.post();
    QVERIFY(changed.count() >= 1);
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.text(QStringLiteral("Nazwa")), QStringLiteral("b")); // current record kept
}

void TestStore::aliasResolution()
{
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("aliases"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# biuro\nKW_RIVOVO = /srv/ordax/dane\n");
    f.close();
    qputenv("ORDAX_ALIASES", file.toLocal8Bit());
    qputenv("KW_RIVOVO", "/tmp/z-env");
    QCOMPARE(Alias::directory(), QStringLiteral("/tmp/z-env"));
    qunsetenv("KW_RIVOVO");
    QCOMPARE(Alias::directory(), QStringLiteral("/srv/ordax/dane"));
    qputenv("ORDAX_ALIASES", home.filePath(QStringLiteral("none")).toLocal8Bit());
    QCOMPARE(Alias::directory(), QDir::current().absoluteFilePath(QStringLiteral("data")));
    qunsetenv("ORDAX_ALIASES");
}

void TestStore::serverAddresses_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("connection"); // what the server's tools get; empty: refused
    QTest::addColumn<QString>("message");
    // Over the network the server's certificate is checked unless the alias says otherwise.
    QTest::newRow("host and database")
        << "postgresql://ordax@dbhost/ordax" << "host='dbhost' user='ordax' dbname='ordax' sslmode='verify-full'" << "";
    QTest::newRow("the office's authority")
        << "postgresql://ordax@dbhost/ordax?sslrootcert=/etc/ordax/urzad.crt"
        << "host='dbhost' user='ordax' dbname='ordax' sslmode='verify-full' sslrootcert='/etc/ordax/urzad.crt'" << "";
    QTest::newRow("this machine")
        << "postgresql://ordax@localhost/ordax" << "host='localhost' user='ordax' dbname='ordax'" << "";
    QTest::newRow("tab before an option of its own")
        << "postgresql://ordax@dbhost/ordax?sslmode=require\tpassword=tajne" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax@dbhost/ordax?sslmode=requirepassword=tajne\": "
           "adres zawiera znaki sterujące";
    QTest::newRow("line break written as %0A")
        << "postgresql://ordax@dbhost%0Apassword=tajne/ordax" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax@dbhost%0Apassword=tajne/ordax\": "
           "adres zawiera znaki sterujące";
    QTest::newRow("port and options")
        << "postgres://biurko2@10.0.0.5:5433/ordax?sslmode=require"
        << "host='10.0.0.5' port=5433 user='biurko2' dbname='ordax' sslmode='require'" << "";
    QTest::newRow("socket directory")
        << "postgresql://ordax@%2Fvar%2Frun%2Fpostgresql:5432/ordax"
        << "host='/var/run/postgresql' port=5432 user='ordax' dbname='ordax'" << "";
    // The library tries "a,b" in turn: the second host is out on the network.
    QTest::newRow("socket directory, then a host")
        << "postgresql://ordax@%2Ftmp,remote/ordax"
        << "host='/tmp,remote' user='ordax' dbname='ordax' sslmode='verify-full'" << "";
    QTest::newRow("password in the address")
        << "postgresql://ordax:tajne@dbhost/ordax" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax:tajne@dbhost/ordax\": hasło nie może być częścią "
           "adresu; zapisz je w pliku haseł serwera (~/.pgpass)";
    QTest::newRow("password as an option")
        << "postgresql://ordax@dbhost/ordax?password=tajne" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax@dbhost/ordax?password=tajne\": hasło nie może być "
           "częścią adresu; zapisz je w pliku haseł serwera (~/.pgpass)";
    QTest::newRow("option that adds options")
        << "postgresql://ordax@dbhost/ordax?sslmode=require%20host=evil" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax@dbhost/ordax?sslmode=require%20host=evil\": "
           "niedozwolony znak w opcji \"sslmode\"";
    QTest::newRow("no database")
        << "postgresql://ordax@dbhost" << ""
        << "Błędny adres serwera bazy danych \"postgresql://ordax@dbhost\": brak nazwy bazy danych";
}

void TestStore::serverAddresses()
{
    QFETCH(QString, alias);
    QFETCH(QString, connection);
    QFETCH(QString, message);
    QVERIFY(ServerAddress::isServer(alias));
    try {
        QCOMPARE(ServerAddress::parse(alias).connectionString(), connection);
        QVERIFY(message.isEmpty());
    } catch (const Error &e) {
        QCOMPARE(e.message(), message);
    }
    // The alias reaches the store as written, not as a directory.
    qputenv("KW_RIVOVO", alias.toUtf8());
    QCOMPARE(Alias::directory(), alias);
    qunsetenv("KW_RIVOVO");
}

// A role whose password is not in the password file: asked once, then
// remembered for the other connections of the program.
void TestStore::passwordAskedOnceWhenNotInTheFile()
{
    if (!db_->isServer())
        QSKIP("Only a server asks for a password.");
    const QString role = QStringLiteral("ordax_haslo_%1").arg(QCoreApplication::applicationPid());
    db_->run(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    db_->run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Zażółć 1'").arg(role));
    QString alias = dir_->path();
    alias.replace(QRegularExpression(QStringLiteral("//[^@]*@")), QStringLiteral("//%1@").arg(role));
    QStringList asked;
    QString answer;
    setPasswordPrompt([&](const QString &account) -> std::optional<QString> {
        asked << account;
        if (answer.isEmpty())
            return std::nullopt;
        return answer;
    });
    try {
        Database refused(QStringLiteral("refused"), alias);
        QFAIL("connected without a password");
    } catch (const Error &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Nie można połączyć się z bazą danych ")), qPrintable(e.message()));
    }
    QCOMPARE(asked.size(), 1);
    answer = QStringLiteral("Zażółć 1");
    {
        Database first(QStringLiteral("first"), alias);
        Database second(QStringLiteral("second"), alias);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.last().contains(answer));
    }
    setPasswordPrompt({});
    db_->run(QStringLiteral("DROP ROLE %1").arg(role));
}

namespace {

// Stands in for a server on the office's network that nobody vouches for: it
// turns down encryption, then asks for the password in clear, and keeps every
// byte it is sent.
class FakeServer {
public:
    FakeServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.2");
        ok_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
              && ::listen(listener_, 8) == 0;
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    bool ok() const { return ok_; }
    int port() const { return port_; }
    QByteArray received()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    bool readAll(int fd, char *to, size_t n)
    {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return false;
            const ssize_t got = ::read(fd, to, n);
            if (got <= 0)
                return false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.append(to, got);
            }
            to += got;
            n -= size_t(got);
        }
        return true;
    }
    void talk(int fd)
    {
        for (;;) {
            char head[5];
            // Before the start-up only a length leads a packet; after it a type byte too.
            if (!started_) {
                if (!readAll(fd, head, 4))
                    return;
                const quint32 len = qFromBigEndian<quint32>(head);
                if (len < 8 || len > 10000)
                    return;
                QByteArray body(int(len - 4), '\0');
                if (!readAll(fd, body.data(), size_t(body.size())))
                    return;
                const quint32 code = qFromBigEndian<quint32>(body.constData());
                if (code == 80877103 || code == 80877104) { // encryption asked for: refused
                    ::write(fd, "N", 1);
                    continue;
                }
                started_ = true;
                const char askClear[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
                ::write(fd, askClear, sizeof askClear);
            } else {
                if (!readAll(fd, head, 5))
                    return;
                const quint32 len = qFromBigEndian<quint32>(head + 1);
                QByteArray body(int(len - 4), '\0');
                readAll(fd, body.data(), size_t(body.size()));
                return;
            }
        }
    }
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            started_ = false;
            talk(fd);
            ::close(fd);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    bool ok_ = false;
    bool started_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

} // namespace

// A server on the network that cannot show a certificate of the office's
// authority is refused from the first attempt's own error: it is never asked
// again without the check or without encryption, and no password reaches it,
// neither from the password file nor from PGPASSWORD.
void TestStore::unprovenServerGetsNoPassword()
{
    FakeServer server;
    if (!server.ok())
        QSKIP("No second loopback address to listen on.");
    QTemporaryDir home;
    const QString passFile = home.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("*:*:*:*:haslo-z-pliku\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString rootCert = home.filePath(QStringLiteral("root.crt"));
    {
        QFile f(rootCert);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The test run's own server may need these: put back as they were.
    const char *const names[] = {"PGPASSFILE", "PGPASSWORD", "PGSSLROOTCERT"};
    QList<std::optional<QByteArray>> before;
    for (const char *name : names)
        before << (qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    qputenv("PGPASSWORD", "haslo-ze-srodowiska");
    qputenv("PGSSLROOTCERT", rootCert.toLocal8Bit());
    QString message;
    try {
        Database fake(QStringLiteral("fake"), QStringLiteral("postgresql://ordax@127.0.0.2:%1/ordax").arg(server.port()));
    } catch (const Error &e) {
        message = e.message();
    }
    for (int i = 0; i < before.size(); ++i) {
        if (before[i])
            qputenv(names[i], *before[i]);
        else
            qunsetenv(names[i]);
    }
    const QByteArray received = server.received();
    QVERIFY2(!received.contains("haslo"), received.constData());
    // Nothing but the request for encryption: no start-up without it.
    QVERIFY2(!received.contains("ordax"), received.constData());
    QCOMPARE(message, QStringLiteral("Nie można połączyć się z bazą danych postgresql://ordax@127.0.0.2:%1/ordax: "
                                     "certyfikat serwera nie przeszedł sprawdzenia (sslmode=verify-full): serwer nie "
                                     "ma certyfikatu wystawionego przez urząd certyfikacji biura na nazwę 127.0.0.2 "
                                     "albo nie szyfruje połączeń; hasło nie zostało wysłane "
                                     "(connection to server at \"127.0.0.2\", port %1 failed: server does not "
                                     "support SSL, but SSL was required)")
                          .arg(server.port()));
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
