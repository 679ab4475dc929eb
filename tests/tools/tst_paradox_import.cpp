/*
 * Tests the import of Paradox tables into the store database. It drives tools::importParadox
 * directly, the Upgrade program as a separate process, and the upgrade window's panel. Test files
 * come from writeParadox. pxFieldFor and fixtureValue build a file for any declared table, while
 * expectedValue, skipCompare and rows decide what must be read back. Each test gets a new database
 * and an empty folder from newDatabase, numbered by seq_ inside one QTemporaryDir. The failure
 * tests dump the database before and after, to show that a refused import changes nothing.
 */
#include "dbcheck.h"
#include "paradox_writer.h"

#include "common/passwords.h"
#include "platform/store/schema.h"
#include "scripted.h"
#include "tools/paradox/paradox_import.h"
#include "tools/paradox/paradox_import_panel.h"
#include "tools/programs.h"
#include "tools/upgrade/records.h"
#include "tools/tool_windows.h"
#include "tools/upgrade/upgrade.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QtTest>

using namespace store;
using namespace testing;

// Registers the field list type so QTest data columns in foreignTableRefused_data can hold it.
Q_DECLARE_METATYPE(QList<testing::PxField>)

namespace {

// A phrase with Polish letters, used both as a whole text value and as a memo value.
const QString kPolish = QStringLiteral("Zażółć gęślą jaźń w Łodzi i Żywcu");

// A text column of width 240 or more is treated as a memo, both when the file is written and when
// values are chosen.
bool isMemo(const FieldDef &f) { return f.type == FieldType::Alpha && f.width >= 240; }

PxField pxFieldFor(const FieldDef &f)
{
    // Upper case: the files of the old programs do not match our spelling.
    const QString name = f.name.toUpper();
    switch (f.type) {
    // Text columns wider than 255 are written 255 wide, and memo columns become memo fields with
    // 20 passed to pxMemo.
    case FieldType::Alpha: return isMemo(f) ? pxMemo(name, 20) : pxAlpha(name, qMin(f.width, 255));
    case FieldType::LongInt: return pxLong(name);
    case FieldType::ShortInt: return pxShort(name);
    case FieldType::AutoInc: return pxAutoInc(name);
    case FieldType::Number: return pxNumber(name);
    case FieldType::Money: return pxMoney(name);
    case FieldType::Date: return pxDate(name);
    case FieldType::Logical: return pxLogical(name);
    }
    // Reached only for a type value the switch does not name.
    return pxAlpha(name, 1);
}

// Three records for every column: full values with Polish letters, all
// empty, and values at the other end (zero, false, negative, a memo longer
// than our column).
QVariant fixtureValue(const FieldDef &f, int column, int record)
{
    // Record 1 is entirely null, so every column is also tested empty.
    if (record == 1)
        return {};
    const bool first = record == 0;
    switch (f.type) {
    case FieldType::Alpha:
        if (isMemo(f))
            return first ? kPolish : QString(300, QChar(0x17A)); // 'ź'
        // For example, a text column at index 3 gets "ŚĆ3" in record 2. Both records are cut to
        // the column width, capped at 255.
        return (first ? kPolish : QStringLiteral("ŚĆ%1").arg(column)).left(qMin(f.width, 255));
    case FieldType::LongInt:
    // Record 0 uses 100 plus the column index, so values differ between columns. Record 2 uses -5
    // for a negative number.
    case FieldType::AutoInc: return first ? qint64(100 + column) : qint64(-5);
    case FieldType::ShortInt: return first ? 78 : 90;
    case FieldType::Number: return first ? 1234.5 : -0.25;
    case FieldType::Money: return first ? 99.99 : 0.0;
    case FieldType::Date: return first ? QDate(2024, 3, 15) : QDate(1999, 12, 31);
    case FieldType::Logical: return first;
    }
    return {};
}

// What the database holds after the import of fixtureValue().
QVariant expectedValue(const FieldDef &f, int column, int record)
{
    // Text is expected cut to the declared width, for example 300 letters in a 250-wide column
    // give the first 250. A null text is expected as an empty string, and other types unchanged.
    const QVariant v = fixtureValue(f, column, record);
    if (f.type == FieldType::Alpha)
        return v.isNull() ? QString() : v.toString().left(f.width);
    return v;
}

bool skipCompare(const QString &table, const FieldDef &f)
{
    if (f.type == FieldType::AutoInc)
        return true; // numbered anew by the store
    // Counters end above the numbers in use; checked by counters().
    if ((table == QLatin1String("param") || table == QLatin1String("dparam") || table == QLatin1String("rparam"))
        && f.type == FieldType::LongInt)
        return true;
    // Passwords become hashes, and an account without one must change the
    // initial password; checked by users().
    return table == QLatin1String("user")
           && (f.name.startsWith(QLatin1String("Password")) || f.name == QLatin1String("Zmien_haslo"));
}

// The records of a table in the order they were stored, as the programs read them.
QList<QVariantList> rows(Database &db, const QString &table)
{
    // Columns are selected in layout order, and each value goes through Database::fromStorage. The
    // values therefore line up with layout->field(i) and carry the layout's types.
    auto layout = db.layout(table);
    QStringList cols;
    for (int i = 0; i < layout->fieldCount(); ++i)
        cols << layout->sqlColumn(i);
    QList<QVariantList> out;
    QSqlQuery q = db.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY _id").arg(cols.join(QStringLiteral(", ")),
                                                                              layout->sqlTable()));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < layout->fieldCount(); ++i)
            row << Database::fromStorage(layout->field(i), q.value(i));
        out << row;
    }
    return out;
}

QVariant value(Database &db, const QString &sql) { return scalar(db, sql); }

// Every row of a table, in row order, as text.
QStringList dumpTable(Database &db, const QString &table)
{
    // Unlike rows, reads every SQL column raw, without any layout, and joins each record's values
    // with '|'.
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM %1 ORDER BY _id").arg(table));
    QStringList out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void writeEk(const QString &folder, const QString &fileName, const QList<QVariantList> &records)
{
    // Writes an ek table whose memo goes to a .MB file named after the table file. Stary_kod has
    // no column in ek, so the import reports it as skipped.
    writeParadox(QDir(folder).filePath(fileName),
                 {pxLong("Id_EK"), pxLong("Numer"), pxAlpha("Nazwa", 65), pxDate("Dow_wydany_dnia"),
                  pxAlpha("Stary_kod", 8), pxMemo("Opis", 10)},
                 records, 1250, QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".MB")));
}

void writeSfkrn(const QString &folder, const QList<QVariantList> &records)
{
    // Writes SFKRN.DB with seven columns and no memo file.
    writeParadox(QDir(folder).filePath(QStringLiteral("SFKRN.DB")),
                 {pxLong("ID_FKRN"), pxAlpha("SYMDOW", 2), pxLong("NUMDOW"), pxLong("NALZAP"), pxMoney("KWOTAW"),
                  pxDate("DATPLA"), pxAlpha("IDENT_", 30)},
                 records);
}

} // namespace

class TestParadoxImport : public QObject
{
    Q_OBJECT

private:
    // One temporary directory holds every test's database and folder. seq_ numbers the
    // subdirectories.
    QTemporaryDir tmp_;
    int seq_ = 0;

    // A fresh database as Upgrade makes it, and an empty folder for the files.
    QString newDatabase(QString *folder)
    {
        // Each call takes the next number, so no two tests share a database or folder.
        const QString base = tmp_.filePath(QString::number(++seq_));
        tools::upgradeDatabase(base + QStringLiteral("/dane"));
        *folder = base + QStringLiteral("/paradox");
        QDir().mkpath(*folder);
        return base + QStringLiteral("/dane");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        // The initial-password variable is cleared so users() compares against the default initial
        // password.
        qunsetenv("ORDAX_INITIAL_PASSWORD");
        tools::declareAllTables();
        QVERIFY(tmp_.isValid());
    }

    // Every table of the suite, written column by column from its declaration
    // plus one column we do not have, comes back value by value.
    void everyTableOfTheSuite()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        const QStringList tables = Catalog::instance().tableNames();
        QStringList expectedLines;
        for (const QString &table : tables) {
            // The three version tables get no file and are left out of the comparison below.
            if (table == QLatin1String("ver") || table == QLatin1String("dver") || table == QLatin1String("rver"))
                continue;
            auto layout = Catalog::instance().find(table);
            QList<PxField> fields;
            bool memo = false;
            for (int i = 0; i < layout->fieldCount(); ++i) {
                fields << pxFieldFor(layout->field(i));
                memo = memo || isMemo(layout->field(i));
            }
            // STARA_KOLUMNA is in no declared table, so each report line must list it as a skipped
            // column.
            fields << pxAlpha(QStringLiteral("STARA_KOLUMNA"), 10);
            QList<QVariantList> records;
            for (int r = 0; r < 3; ++r) {
                QVariantList values;
                for (int i = 0; i < layout->fieldCount(); ++i)
                    values << fixtureValue(layout->field(i), i, r);
                values << QStringLiteral("stare");
                records << values;
            }
            // Table files are named in upper case while memo files use the lower-case table name.
            // The import must find the memo file either way.
            const QString file = table.toUpper() + QStringLiteral(".DB");
            writeParadox(QDir(folder).filePath(file), fields, records, 1250,
                         memo ? QDir(folder).filePath(table + QStringLiteral(".mb")) : QString());
            expectedLines << QStringLiteral("%1 (%2): przeczytano 3, zapisano 3, pominięte kolumny: STARA_KOLUMNA")
                                 .arg(table, file);
        }

        Database db(QStringLiteral("every"), dir);
        const tools::ParadoxImportReport report = tools::importParadox(db, folder, false);
        QStringList lines;
        for (const tools::ParadoxTableResult &t : report.tables)
            lines << t.line();
        // Both lists are sorted, so only the set of lines is checked, not the order the report
        // gives them in.
        expectedLines.sort();
        lines.sort();
        QCOMPARE(lines, expectedLines);

        for (const QString &table : tables) {
            if (table == QLatin1String("ver") || table == QLatin1String("dver") || table == QLatin1String("rver"))
                continue;
            auto layout = db.layout(table);
            const QList<QVariantList> stored = rows(db, table);
            // At least 3, since a table may keep records of its own next to the imported three, as
            // detyp keeps its entry 0.
            QVERIFY2(stored.size() >= 3, qPrintable(table));
            for (int r = 0; r < 3; ++r) {
                for (int i = 0; i < layout->fieldCount(); ++i) {
                    const FieldDef &f = layout->field(i);
                    // Auto-numbered columns, counter columns of the parameter tables and the
                    // password columns of user are checked by other tests.
                    if (skipCompare(table, f))
                        continue;
                    const QVariant want = expectedValue(f, i, r);
                    const QVariant got = stored[r][i];
                    const QString where = QStringLiteral("%1 record %2 %3: %4 <> %5")
                                              .arg(table).arg(r).arg(f.name, got.toString(), want.toString());
                    // Null must match null, except in text columns, where a null may come back as
                    // either null or empty.
                    QVERIFY2(got.isNull() == want.isNull() || f.type == FieldType::Alpha, qPrintable(where));
                    if (f.type == FieldType::Number || f.type == FieldType::Money)
                        QVERIFY2(want.isNull() || qFuzzyCompare(got.toDouble() + 1, want.toDouble() + 1), qPrintable(where));
                    else
                        QVERIFY2(got.toString() == want.toString(), qPrintable(where));
                }
            }
        }
        // A dictionary keeps its entry 0 when the file brings none.
        QCOMPARE(value(db, QStringLiteral("SELECT typ FROM detyp WHERE numer = 0")).toString(),
                 QStringLiteral("Brak typu"));
        // 4 is the three imported records plus the kept entry 0.
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM detyp")).toInt(), 4);
    }

    // Letters of another code page named in the header, a memo longer than
    // its part in the record, an empty date, the file name in any letter case.
    void contractorsInDetail()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        const QString memo = QStringLiteral("Dłużnik płaci w ratach; %1").arg(QString(40, QLatin1Char('x')));
        // The table name is in mixed case, the memo file in lower case, and the column names
        // differ in case from the declared ones.
        writeParadox(QDir(folder).filePath(QStringLiteral("Ek.Db")),
                     {pxLong("id_ek"), pxLong("NUMER"), pxAlpha("nazwa", 65), pxDate("Dow_Wydany_Dnia"),
                      pxMemo("OPIS", 10)},
                     {{1, 7, QStringLiteral("Spółdzielnia Śnieżka w Łańcucie"), QDate(2001, 2, 3), memo},
                      {2, 8, QStringLiteral("Żabka"), QVariant(), QVariant()}},
                     852, QDir(folder).filePath(QStringLiteral("ek.mb")));
        Database db(QStringLiteral("ek"), dir);
        const tools::ParadoxImportReport report = tools::importParadox(db, folder, false);
        // A new database numbers its first user 1 and sets the counter to 2.
        const QStringList expected = {QStringLiteral("ek (Ek.Db): przeczytano 2, zapisano 2, pominięte kolumny: brak"),
                                      QStringLiteral("Licznik param.Id_ek podniesiono z 1 do 3."),
                                      QStringLiteral("Licznik param.Kod1 podniesiono z 1 do 9.")};
        QCOMPARE(report.lines(), expected);
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM ek WHERE numer = 7")).toString(),
                 QStringLiteral("Spółdzielnia Śnieżka w Łańcucie"));
        // The memo is 64 characters, well over the 10 passed to pxMemo, and must come back whole
        // from the .MB file.
        QCOMPARE(value(db, QStringLiteral("SELECT opis FROM ek WHERE numer = 7")).toString(), memo);
        QCOMPARE(value(db, QStringLiteral("SELECT dow_wydany_dnia FROM ek WHERE numer = 7")).toString(),
                 QStringLiteral("2001-02-03"));
        // An empty date is stored as NULL, and an empty memo reads back as empty text.
        QVERIFY(value(db, QStringLiteral("SELECT dow_wydany_dnia FROM ek WHERE numer = 8")).isNull());
        QCOMPARE(value(db, QStringLiteral("SELECT opis FROM ek WHERE numer = 8")).toString(), QString());
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM ek WHERE numer = 8")).toString(), QStringLiteral("Żabka"));
    }

    // A file that cannot be read or a record that cannot be stored stops the
    // import; what was already written (the contractors, deleted and
    // refilled first) goes back with it.
    void failureLeavesDatabaseUnchanged_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("data cut short") << "cut" << "Plik SFKRN.DB: plik jest niepełny albo uszkodzony.";
        QTest::newRow("header cut short") << "header"
                                          << "Plik SFKRN.DB: to nie jest tabela Paradoxu albo nie można jej odczytać.";
        QTest::newRow("too big for a short column")
            << "big" << "Plik SFKRN.DB, rekord 2, kolumna \"NALZAP\": wartość 100000 nie mieści się w kolumnie "
                        "bazy danych (liczba całkowita krótka).";
        QTest::newRow("date column as text")
            << "type" << "Plik SFKRN.DB: kolumna \"DATPLA\" (tekst) nie pasuje do kolumny \"DATPLA\" tabeli sfkrn (data).";
        QTest::newRow("letters in a number column")
            << "letters" << "Plik SFKRN.DB, rekord 1, kolumna \"NUMDOW\": \"12a\" nie jest liczbą całkowitą.";
        QTest::newRow("fraction in a whole-number column")
            << "fraction" << "Plik SFKRN.DB, rekord 1, kolumna \"NUMDOW\": wartość 12.5 nie mieści się w kolumnie "
                             "bazy danych (liczba całkowita).";
        // Paradox 3.0 and 3.5 keep the password's mark at 0x25, later versions at 0x5C.
        const QString locked = QStringLiteral("Plik SFKRN.DB: tabela jest zaszyfrowana; zdejmij z niej hasło w "
                                              "programie, który ją utworzył, i wczytaj ją ponownie.");
        // Both header layouts of a protected table must give the same refusal.
        QTest::newRow("password, Paradox 3.5") << "password35" << locked;
        QTest::newRow("password, Paradox 7") << "password7" << locked;
        QTest::newRow("memo file missing")
            << "memo" << "Plik EK.DB, rekord 1, kolumna \"Opis\": brak pliku notatek .MB.";
    }

    void failureLeavesDatabaseUnchanged()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QString folder;
        const QString dir = newDatabase(&folder);
        {
            // A contractor already in the database: a rollback must bring this record back, not
            // just leave ek empty.
            Database db(QStringLiteral("setup"), dir);
            tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 1}, {QStringLiteral("Nazwa"), QStringLiteral("Stary")}});
        }
        // ek is valid in every row, so the fault lies in SFKRN.DB, except for the row where the
        // memo file is removed.
        writeEk(folder, QStringLiteral("EK.DB"),
                {{1, 10, QStringLiteral("Ćma"), QDate(2020, 1, 2), QStringLiteral("stary"), QString(30, QLatin1Char('m'))},
                 {2, 11, QStringLiteral("Ęka"), QVariant(), QVariant(), QVariant()}});
        const QString sfkrn = QDir(folder).filePath(QStringLiteral("SFKRN.DB"));
        // The type, letters and fraction rows write a SFKRN.DB whose column types differ from the
        // table's. Each row has one record that cannot be stored.
        if (fault == QLatin1String("type")) {
            writeParadox(sfkrn, {pxLong("ID_FKRN"), pxAlpha("DATPLA", 10)}, {{1, QStringLiteral("2020-01-01")}});
        } else if (fault == QLatin1String("letters")) {
            writeParadox(sfkrn, {pxLong("ID_FKRN"), pxAlpha("NUMDOW", 10)}, {{1, QStringLiteral("12a")}});
        } else if (fault == QLatin1String("fraction")) {
            writeParadox(sfkrn, {pxLong("ID_FKRN"), pxNumber("NUMDOW")}, {{1, 12.5}});
        } else {
            writeSfkrn(folder, {{1, QStringLiteral("FV"), 12, 78, 100.5, QDate(2024, 1, 31), QStringLiteral("FV 12/2024")},
                                {2, QStringLiteral("FV"), 13, fault == QLatin1String("big") ? 100000 : 78, 10.0,
                                 QDate(2024, 2, 29), QStringLiteral("FV 13/2024")}});
        }
        if (fault == QLatin1String("cut") || fault == QLatin1String("header")) {
            QFile f(sfkrn);
            // "cut" drops the last 100 bytes, and "header" keeps only the first 40 bytes of the
            // file.
            QVERIFY(f.resize(fault == QLatin1String("cut") ? f.size() - 100 : 40));
        }
        if (fault == QLatin1String("memo"))
            QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("EK.MB"))));
        if (fault.startsWith(QLatin1String("password"))) {
            QFile f(sfkrn);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Rewrites the first 0x60 bytes: the byte at 0x39 is set to 4 or 12, and four nonzero
            // bytes go at 0x25 or 0x5C, the mark positions given above.
            QByteArray head = f.read(0x60);
            const bool old = fault == QLatin1String("password35");
            head[0x39] = char(old ? 4 : 12);
            const int mark = old ? 0x25 : 0x5C;
            for (int i = 0; i < 4; ++i)
                head[mark + i] = char(0x5A + i);
            f.seek(0);
            f.write(head);
        }

        Database db(QStringLiteral("fault"), dir);
        const QStringList before = dump(db);
        QString error;
        try {
            // true allows replacement, so the existing contractor does not cause a refusal. What
            // must be undone is ek's delete and refill.
            tools::importParadox(db, folder, true);
        } catch (const Error &e) {
            error = e.message();
        }
        // An empty error would mean the import went through.
        QCOMPARE(error, message);
        QCOMPARE(dump(db), before);
    }

    // Tables holding records are refused unless they are to be replaced; a
    // table without a file is left alone either way.
    void replaceOrRefuse()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        Database db(QStringLiteral("replace"), dir);
        tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Id_EK"), 1}, {QStringLiteral("Numer"), 1},
                                                       {QStringLiteral("Nazwa"), QStringLiteral("Stary")}});
        tools::insertRecord(db, QStringLiteral("eus"), {{QStringLiteral("Id_eus"), 1}, {QStringLiteral("Nazwa"), QStringLiteral("US Łódź")}});
        writeEk(folder, QStringLiteral("ek.db"), {{5, 50, QStringLiteral("Nowy"), QVariant(), QVariant(), QVariant()}});

        // Only ek is named: eus holds records too, but the folder has no file for it.
        QCOMPARE(tools::paradoxTablesHoldingRecords(db, folder), QStringList{QStringLiteral("ek")});
        const QStringList before = dump(db);
        QString error;
        try {
            tools::importParadox(db, folder, false);
        } catch (const Error &e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("Tabele zawierają już rekordy: ek. Import nie został wykonany; aby zastąpić "
                                       "ich zawartość, użyj opcji --replace."));
        // The refusal comes before any write, so the dump is unchanged.
        QCOMPARE(dump(db), before);

        tools::importParadox(db, folder, true);
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM ek")).toInt(), 1);
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM ek")).toString(), QStringLiteral("Nowy"));
        // eus had no file, so even with replacement its record stays.
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM eus")).toString(), QStringLiteral("US Łódź"));
    }

    // Counters come from the imported parameters record and end above the
    // highest number in use.
    void counters_data()
    {
        QTest::addColumn<bool>("withParam");
        QTest::addColumn<QStringList>("expected"); // Id_ek, Kod1, Id_sfkrn, up_numer
        // With PARAM.DB, Id_ek 5 and Kod1 3 are below the used 20 and 30 and rise to 21 and 31,
        // while Id_sfkrn 500 and up_numer 77 are already higher and stay. Without the file,
        // Id_sfkrn becomes 3, one above ID_FKRN 2, and up_numer keeps 1.
        QTest::newRow("from the file") << true << QStringList{"21", "31", "500", "77"};
        QTest::newRow("without a parameters file") << false << QStringList{"21", "31", "3", "1"};
    }

    void counters()
    {
        QFETCH(bool, withParam);
        QFETCH(QStringList, expected);
        QString folder;
        const QString dir = newDatabase(&folder);
        writeEk(folder, QStringLiteral("EK.DB"),
                {{20, 30, QStringLiteral("A"), QVariant(), QVariant(), QVariant()},
                 {3, 4, QStringLiteral("B"), QVariant(), QVariant(), QVariant()}});
        writeSfkrn(folder, {{1, QStringLiteral("FV"), 1, 78, 1.0, QVariant(), QStringLiteral("1")},
                            {2, QStringLiteral("FV"), 2, 90, 2.0, QVariant(), QStringLiteral("2")}});
        if (withParam)
            writeParadox(QDir(folder).filePath(QStringLiteral("PARAM.DB")),
                         {pxAutoInc("id_param"), pxLong("Id_ek"), pxLong("Kod1"), pxLong("Id_sfkrn"), pxLong("up_numer"),
                          pxAlpha("f_nazwa1", 50), pxAlpha("CheckAuth", 1)},
                         {{1, 5, 3, 500, 77, QStringLiteral("Gmina Żółkiewka"), QStringLiteral("T")}});
        Database db(QStringLiteral("counters"), dir);
        tools::importParadox(db, folder, false);
        // The parameters table keeps exactly one record, whether or not a file brought one.
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM param")).toInt(), 1);
        QSqlQuery q = db.run(QStringLiteral("SELECT id_ek, kod1, id_sfkrn, up_numer, f_nazwa1, checkauth FROM param"));
        QVERIFY(q.next());
        QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}),
                 expected);
        // f_nazwa1 and CheckAuth come from the file when it is present. Otherwise they are an
        // empty name and N.
        QCOMPARE(q.value(4).toString(), withParam ? QStringLiteral("Gmina Żółkiewka") : QString());
        QCOMPARE(q.value(5).toString(), withParam ? QStringLiteral("T") : QStringLiteral("N"));
        // finish releases the read before the counters are drawn from the same table.
        q.finish();
        // The next contractor drawn does not collide with an imported one.
        const QList<qint64> next = db.drawCounters(QStringLiteral("param"), {QStringLiteral("Id_ek"), QStringLiteral("Kod1")});
        // The drawn values are 21 and 31, above the imported 20 and 30.
        QCOMPARE(next, (QList<qint64>{21, 31}));
    }

    // The old table kept passwords in clear: only their hashes are stored, and
    // the office's users take the place of the first user of a new database.
    void users()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        // Two users: one with a password in the file and one with an empty password.
        writeParadox(QDir(folder).filePath(QStringLiteral("USER.DB")),
                     {pxLong("Id_user"), pxAlpha("Login", 20), pxAlpha("Password", 20), pxAlpha("Name", 40)},
                     {{1, QStringLiteral("kasia"), QStringLiteral("Tajne1"), QStringLiteral("Katarzyna Żak")},
                      {2, QStringLiteral("jan"), QVariant(), QStringLiteral("Jan Łoś")}});
        Database db(QStringLiteral("users"), dir);
        tools::importParadox(db, folder, false);
        QSqlQuery q = db.run(QStringLiteral("SELECT login, password, password_hash, name, zmien_haslo FROM \"user\" ORDER BY _id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kasia"));
        // The clear-text column ends up empty, and only password_hash lets the password verify.
        QCOMPARE(q.value(1).toString(), QString());
        QVERIFY(common::verifyPassword(QStringLiteral("Tajne1"), q.value(2).toString()));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Katarzyna Żak"));
        // A user whose password came from the file is not asked to change it: the flag is null or
        // 0.
        QVERIFY(q.value(4).isNull() || q.value(4).toInt() == 0);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("jan"));
        // The user without a password gets the initial password and the change flag 1.
        QVERIFY(common::verifyPassword(common::initialPassword(), q.value(2).toString()));
        QCOMPARE(q.value(4).toInt(), 1); // without a password: the initial one, changed at the first log-in
        // The programs log in as "admin": the file has none, so the database's stays.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
        QVERIFY(common::verifyPassword(common::initialPassword(), q.value(2).toString()));
        QVERIFY(!q.next());
    }

    // A table that only shares a name with ours (a foreign "user" table), or a
    // users' table without names or passwords, is refused naming the file:
    // the office keeps its accounts.
    void foreignTableRefused_data()
    {
        QTest::addColumn<QList<PxField>>("fields");
        QTest::addColumn<QString>("message");
        QTest::newRow("none of our columns")
            << QList<PxField>{pxLong("uid"), pxAlpha("shell", 20), pxAlpha("gecos", 40)}
            << "Plik user.db: żadna z jego kolumn nie należy do tabeli user; to nie jest tabela programów. "
               "Import nie został wykonany.";
        QTest::newRow("no password")
            << QList<PxField>{pxLong("Id_user"), pxAlpha("Login", 20), pxAlpha("Name", 40)}
            << "Plik user.db: tabela użytkowników bez kolumn Password. Import nie został wykonany.";
        QTest::newRow("no name")
            << QList<PxField>{pxLong("Id_user"), pxAlpha("Password", 20), pxAlpha("Name", 40)}
            << "Plik user.db: tabela użytkowników bez kolumn Login. Import nie został wykonany.";
    }

    void foreignTableRefused()
    {
        QFETCH(QList<PxField>, fields);
        QFETCH(QString, message);
        QString folder;
        const QString dir = newDatabase(&folder);
        QList<QVariantList> records;
        // 20 records of three values, matching the three columns of every row.
        for (int i = 1; i <= 20; ++i)
            records << QVariantList{i, QStringLiteral("x%1").arg(i), QStringLiteral("y%1").arg(i)};
        // The lower-case file name is the one the expected messages quote.
        writeParadox(QDir(folder).filePath(QStringLiteral("user.db")), fields, records);
        Database db(QStringLiteral("foreign"), dir);
        const QStringList before = dump(db);
        QString error;
        try {
            // true: even with replacement allowed, such a table is refused and the accounts stay.
            tools::importParadox(db, folder, true);
        } catch (const Error &e) {
            error = e.message();
        }
        QCOMPARE(error, message);
        QCOMPARE(dump(db), before);
    }

    // The command the office runs: the database is made or brought up to
    // date, then the tables are read, one line per table.
    void batchProgram()
    {
        QString folder;
        const QString base = tmp_.filePath(QStringLiteral("program"));
        const QString dir = base + QStringLiteral("/dane");
        folder = base + QStringLiteral("/paradox");
        QDir().mkpath(folder);
        writeEk(folder, QStringLiteral("EK.DB"), {{1, 10, QStringLiteral("Łąka"), QVariant(), QStringLiteral("x"), QVariant()}});
        writeParadox(QDir(folder).filePath(QStringLiteral("NOTATKI.DB")), {pxAlpha("Tekst", 10)}, {{QStringLiteral("a")}});
        // Runs the Upgrade binary with KW_RIVOVO set to dir. It returns -1 if the process does not
        // end within 60 seconds, otherwise its exit code.
        auto run = [&](const QStringList &arguments, QString *out, QString *err) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KW_RIVOVO"), dir);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("brak")); // no window may open
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(ORDAX_BIN_DIR "/Upgrade"), arguments);
            if (!p.waitForFinished(60000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput());
            *err = QString::fromUtf8(p.readAllStandardError());
            return p.exitCode();
        };
        QString out, err;
        // First run: exit 0, with the output ending in the up-to-date line, the ek line with
        // Stary_kod skipped, the skipped NOTATKI.DB, the two raised counters and the closing line,
        // in that order.
        QCOMPARE(run({QStringLiteral("--batch"), QStringLiteral("--import-paradox"), folder}, &out, &err), 0);
        QVERIFY2(out.endsWith(QStringLiteral("Baza danych jest aktualna (wersja 8.00).\n"
                                             "ek (EK.DB): przeczytano 1, zapisano 1, pominięte kolumny: Stary_kod\n"
                                             "Pominięto plik NOTATKI.DB: nie jest tabelą programów.\n"
                                             "Licznik param.Id_ek podniesiono z 1 do 2.\n"
                                             "Licznik param.Kod1 podniesiono z 1 do 11.\n"
                                             "Import z plików Paradoxu zakończony.\n")),
                 qPrintable(out.right(400)));
        // Nothing may go to standard error on success.
        QCOMPARE(err, QString());

        // A second run finds ek already filled and exits 1, with the refusal on standard error.
        QCOMPARE(run({QStringLiteral("--batch"), QStringLiteral("--import-paradox"), folder}, &out, &err), 1);
        QCOMPARE(err, QStringLiteral("Nie udało się zaimportować danych: Tabele zawierają już rekordy: ek. Import nie "
                                     "został wykonany; aby zastąpić ich zawartość, użyj opcji --replace.\n"));
        // --replace lets the third run through.
        QCOMPARE(run({QStringLiteral("--batch"), QStringLiteral("--import-paradox"), folder, QStringLiteral("--replace")},
                     &out, &err),
                 0);
        QVERIFY2(out.contains(QStringLiteral("ek (EK.DB): przeczytano 1, zapisano 1")), qPrintable(out));
    }

    // Files damaged at random (a few bytes, seeded): the import either reads
    // them or refuses them with its message, within seconds, never crashes,
    // and leaves the database as it was when it refuses.
    void damagedFilesNeverHang()
    {
        const QString base = tmp_.filePath(QStringLiteral("damaged"));
        const QString folder = base + QStringLiteral("/paradox");
        QDir().mkpath(folder);
        QList<QVariantList> records;
        // 300 records, so damage past the first 0x800 bytes can land in record data too.
        for (int i = 1; i <= 300; ++i)
            records << QVariantList{i, QStringLiteral("FV"), i, 78, 10.5 * i, QDate(2024, 1, 1).addDays(i),
                                    QStringLiteral("FV %1/2024").arg(i)};
        writeSfkrn(folder, records);
        const QString file = QDir(folder).filePath(QStringLiteral("SFKRN.DB"));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray good = in.readAll();
        in.close();
        auto upgrade = [](const QString &dir, const QStringList &arguments, QProcess &p) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KW_RIVOVO"), dir);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("brak"));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(ORDAX_BIN_DIR "/Upgrade"), arguments);
            // On timeout the process is killed and waited for, so it does not outlive the loop,
            // and false is returned.
            const bool finished = p.waitForFinished(20000);
            if (!finished) {
                p.kill();
                p.waitForFinished();
            }
            return finished;
        };
        // Seeds 1 to 40 give the same damage on every run, so a failing seed can be run again.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            const QString dir = base + QStringLiteral("/dane%1").arg(seed);
            QByteArray bad = good;
            QRandomGenerator rng(seed);
            // Mostly the header and the first blocks, where pxlib looks first.
            for (int k = 0; k < 6; ++k) {
                // Four of the six changed bytes fall in the first 0x800 bytes, and two fall
                // anywhere in the file.
                const int at = k < 4 ? int(rng.bounded(0x800)) : int(rng.bounded(bad.size()));
                bad[at] = char(rng.bounded(256));
            }
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bad);
            out.close();
            QProcess p;
            // A first run without import creates this seed's database, which gives the baseline.
            QVERIFY(upgrade(dir, {QStringLiteral("--batch")}, p));
            QStringList before;
            {
                Database db(QStringLiteral("before"), dir);
                // Only sfkrn and param are compared, the tables that receive this file's records
                // and counters.
                before = dumpTable(db, QStringLiteral("sfkrn")) + dumpTable(db, QStringLiteral("param"));
            }
            const bool finished = upgrade(dir, {QStringLiteral("--batch"), QStringLiteral("--import-paradox"), folder}, p);
            QVERIFY2(finished, qPrintable(QStringLiteral("seed %1: the import did not end").arg(seed)));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("seed %1: crashed").arg(seed)));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            // A nonzero exit must come with the refusal naming SFKRN.DB and with both tables
            // unchanged. Exit 0 is accepted without further checks.
            if (p.exitCode() != 0) {
                QVERIFY2(err.startsWith(QStringLiteral("Nie udało się zaimportować danych: Plik SFKRN.DB")),
                         qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(err)));
                Database db(QStringLiteral("after"), dir);
                QCOMPARE(dumpTable(db, QStringLiteral("sfkrn")) + dumpTable(db, QStringLiteral("param")), before);
            }
        }
    }

    // In the window: the folder is chosen in a dialog, the clerk is asked
    // before records are replaced, the bar runs to its end, the report goes
    // to the window's list; a failure is shown and nothing changes.
    void window_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("result");
        // answer is the reply to the replace question. broken cuts 10 bytes off the end of EK.DB.
        QTest::newRow("replaced") << false << "Tak" << "Import z plików Paradoxu zakończony.";
        QTest::newRow("kept") << false << "Nie" << "Import nie został wykonany.";
        QTest::newRow("broken file") << true << "Tak" << "Import nie został wykonany; baza danych pozostała bez zmian.";
    }

    void window()
    {
        QFETCH(bool, broken);
        QFETCH(QString, answer);
        QFETCH(QString, result);
        QString folder;
        const QString dir = newDatabase(&folder);
        {
            Database db(QStringLiteral("setup"), dir);
            // A record already in ek makes the window ask before replacing.
            tools::insertRecord(db, QStringLiteral("ek"), {{QStringLiteral("Numer"), 1}, {QStringLiteral("Nazwa"), QStringLiteral("Stary")}});
        }
        writeEk(folder, QStringLiteral("EK.DB"),
                {{1, 10, QStringLiteral("Łąka"), QVariant(), QVariant(), QVariant()},
                 {2, 11, QStringLiteral("Świt"), QDate(2010, 5, 6), QVariant(), QStringLiteral("Notatka o dłużniku")}});
        if (broken) {
            QFile f(QDir(folder).filePath(QStringLiteral("EK.DB")));
            QVERIFY(f.resize(f.size() - 10));
        }
        Database db(QStringLiteral("window"), dir);
        const QStringList before = dump(db);

        ScriptedPrompter prompts;
        DialogScript dialogs;
        // The replace question is expected in every row. The error is expected only for the broken
        // file, after the answer Yes.
        prompts.expectQuestion(QStringLiteral("Tabele ek zawierają już rekordy. Usunąć je i wczytać dane z plików Paradoxu?"),
                               answer == QLatin1String("Tak") ? prompt::Answer::Yes : prompt::Answer::No);
        if (broken)
            prompts.expectError(QStringLiteral("Nie udało się zaimportować danych: Plik EK.DB: plik jest niepełny albo "
                                               "uszkodzony."));
        // The folder dialog gets its file name field filled with the test folder and then the
        // choose button pressed.
        dialogs.expect(QStringLiteral("paradoxFolder"), [&](QDialog *d) {
            fill(d, QStringLiteral("fileNameEdit"), folder);
            return DialogScript::clickButton(d, QStringLiteral("Wybierz"));
        });

        // Opened as the program opens it: its question is a real message box.
        const auto window = tools::openUpgradeWindow(dir, false, {}, false);
        tools::UpgradeWindow &w = *window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE waits for the upgrade step to report the current version before the panel
        // is used.
        QTRY_COMPARE(w.resultText(), QStringLiteral("Baza danych jest aktualna (wersja 8.00)."));
        tools::ParadoxImportPanel *panel = w.paradoxPanel();
        QVERIFY(panel->isEnabled());
        QTest::mouseClick(panel->button(), Qt::LeftButton);
        VERIFY_SCRIPTS(prompts, dialogs);
        QCOMPARE(panel->resultText(), result);
        shot(&w, QStringLiteral("paradox_import_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        if (result.startsWith(QLatin1String("Import z"))) {
            QCOMPARE(panel->progressBar()->value(), panel->progressBar()->maximum());
            // With two records in EK.DB, the bar's maximum is 2 and its value has reached it.
            QCOMPARE(panel->progressBar()->maximum(), 2);
            QVERIFY2(w.logText().contains(QStringLiteral("ek (EK.DB): przeczytano 2, zapisano 2, pominięte kolumny: Stary_kod")),
                     qPrintable(w.logText()));
            QCOMPARE(value(db, QStringLiteral("SELECT opis FROM ek WHERE numer = 11")).toString(),
                     QStringLiteral("Notatka o dłużniku"));
        } else {
            // Both a declined replacement and a broken file leave the dump exactly as it was.
            QCOMPARE(dump(db), before);
        }
    }

    // Older layouts kept some columns in other types: they convert where no
    // value is lost.
    void otherColumnTypes()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        // Each column is written in another type than the table declares, such as a float id, text
        // for a number, BCD, a timestamp and an autoincrement. Row 2 holds only the id and empty
        // text.
        writeParadox(QDir(folder).filePath(QStringLiteral("SFKRN.DB")),
                     {pxNumber("ID_FKRN"), pxAlpha("NUMDOW", 8), pxBcd("KWOTAW", 2), pxShort("KWOTAM"),
                      pxTimestamp("DATDOK"), pxLong("TRESC_"), pxAutoInc("KWNDAT_1")},
                     {{7.0, QStringLiteral(" 123 "), 1234.56, 12, QDateTime(QDate(2023, 11, 30), QTime(14, 5)), 42, 222},
                      {8.0, QStringLiteral(""), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
        Database db(QStringLiteral("types"), dir);
        tools::importParadox(db, folder, false);
        const QList<QVariantList> stored = rows(db, QStringLiteral("sfkrn"));
        QCOMPARE(stored.size(), 2);
        auto layout = db.layout(QStringLiteral("sfkrn"));
        auto at = [&](int r, const char *column) { return stored[r][layout->indexOf(QLatin1String(column))]; };
        QCOMPARE(at(0, "Id_FKRN").toLongLong(), 7);
        // " 123 " with spaces is read as the whole number 123.
        QCOMPARE(at(0, "NUMDOW").toLongLong(), 123);
        QCOMPARE(at(0, "KWOTAW").toDouble(), 1234.56);
        QCOMPARE(at(0, "KWOTAM").toDouble(), 12.0);
        // The timestamp keeps only its date, and the time of day is dropped.
        QCOMPARE(at(0, "DATDOK").toDate(), QDate(2023, 11, 30));
        QCOMPARE(at(0, "TRESC_").toString(), QStringLiteral("42"));
        QCOMPARE(at(0, "KWNDAT_1").toLongLong(), 222);
        // Empty values in the converted columns come back null, while TRESC_ reads back as empty
        // text.
        for (const char *column : {"NUMDOW", "KWOTAW", "KWOTAM", "DATDOK", "KWNDAT_1"})
            QVERIFY2(at(1, column).isNull(), column);
        QCOMPARE(at(1, "TRESC_").toString(), QString());
    }

    // "Upgrade --import-paradox DIR" without --batch: the window reads the
    // folder once the database is up to date, without asking for it.
    void windowFromCommandLine()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        writeEk(folder, QStringLiteral("EK.DB"), {{1, 10, QStringLiteral("Łąka"), QVariant(), QVariant(), QVariant()}});
        ScriptedPrompter prompts;
        DialogScript dialogs;
        // importAfterUpgrade is set before show. No question or dialog is scripted, since the
        // import runs without asking.
        tools::UpgradeWindow w(dir, false);
        w.importAfterUpgrade(folder, false);
        w.show();
        QTRY_COMPARE(w.paradoxPanel()->resultText(), QStringLiteral("Import z plików Paradoxu zakończony."));
        QVERIFY(w.succeeded());
        // The log names the folder in native separators before the table lines.
        QVERIFY(w.logText().contains(QStringLiteral("Import z katalogu %1:\nek (EK.DB): przeczytano 1, zapisano 1")
                                         .arg(QDir::toNativeSeparators(folder))));
        VERIFY_SCRIPTS(prompts, dialogs);
    }
};

// QTEST_MAIN, unlike the other test files, builds a full application, which the windows and
// dialogs need.
QTEST_MAIN(TestParadoxImport)
#include "tst_paradox_import.moc"
