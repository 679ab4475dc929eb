/*
 * Checks the table declarations that five modules register into one shared Catalog. initTestCase
 * fills catalog_ once, and every data-driven case afterwards reads it. wellFormed applies general
 * rules to every declared table. shape pins the column and index counts of listed tables. columns
 * pins the type, width and sometimes position of chosen columns. indexes pins the exact column
 * list of chosen indexes.
 */
#include "bookkeeping/tables.h"
#include "common/tables.h"
#include "decisions/tables.h"
#include "dunning/tables.h"
#include "loader/tables.h"

#include <QSet>
#include <QTest>

using namespace store;

class TestCatalog : public QObject {
    Q_OBJECT

private:
    // Shared by every test function; it is filled once in initTestCase and only read afterwards.
    Catalog catalog_;

    // Returns the table's layout, or a shared empty layout when the name is not declared, so
    // callers always get a reference and never dereference a null find() result.
    const TableLayout &table(const QString &name)
    {
        // Static so the returned reference stays valid after the call; every unknown name gets
        // this same empty layout.
        static const TableLayout none{TableDef{}};
        auto t = catalog_.find(name);
        return t ? *t : none;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // All five modules declare into the same catalog, so tableNames() in wellFormed_data
        // covers the tables of all of them.
        common::declareTables(catalog_);
        dunning::declareTables(catalog_);
        bookkeeping::declareTables(catalog_);
        decisions::declareTables(catalog_);
        loader::declareTables(catalog_);
    }

    void wellFormed_data()
    {
        QTest::addColumn<QString>("table");
        // One row per declared table, named after it, so a newly declared table is checked without
        // editing this list.
        for (const QString &name : catalog_.tableNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Rules every declaration must keep, whoever owns the table.
    void wellFormed()
    {
        QFETCH(QString, table);
        // find() cannot be null here, because each row's name came from catalog_.tableNames().
        const TableDef &def = catalog_.find(table)->def();
        QVERIFY(!def.fields.isEmpty());

        QSet<QString> columns;
        for (const FieldDef &f : def.fields) {
            // Uniqueness is case-insensitive, so "Numer" and "numer" in one table count as a
            // duplicate.
            const QString key = f.name.toLower();
            QVERIFY2(!columns.contains(key), qPrintable("duplicate column " + f.name));
            columns.insert(key);
            // Only Alpha columns carry a width, and it must be positive; every other type must
            // have width 0. For example, K_NIP (Alpha, 13) and Tytul (Logical, 0) both pass.
            if (f.type == FieldType::Alpha)
                QVERIFY2(f.width > 0, qPrintable("alpha without width: " + f.name));
            else
                QVERIFY2(f.width == 0, qPrintable("width on a non-alpha column: " + f.name));
        }

        QSet<QString> indexNames;
        // Index names are unique case-insensitively within one table, each index has at least one
        // column, and each column must match a declared column ignoring case, so "numer" would
        // match "Numer".
        for (const IndexDef &ix : def.indexes) {
            const QString key = ix.name.toLower();
            QVERIFY2(!indexNames.contains(key), qPrintable("duplicate index " + ix.name));
            indexNames.insert(key);
            QVERIFY2(!ix.fields.isEmpty(), qPrintable("index without columns: " + ix.name));
            for (const QString &c : ix.fields)
                QVERIFY2(columns.contains(c.toLower()),
                         qPrintable(QStringLiteral("index %1 on missing column %2").arg(ix.name, c)));
        }
    }

    void shape_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("indexes");
        // Expected column and index counts per table; a dropped or doubled entry changes the count
        // and fails shape.
        const struct { const char *table; int columns, indexes; } rows[] = {
            {"upn", 44, 5}, {"upp", 19, 2}, {"tytn", 157, 7}, {"tytn_n", 184, 1},
            {"tytn_r", 84, 1}, {"tytn_k", 15, 1}, {"tytw", 27, 0}, {"upkryt", 5, 0}, {"upkrytk", 1, 1},
            {"ddkn", 33, 17}, {"ddknzo", 33, 17}, {"ddkn_i", 32, 0}, {"ddkn_w", 14, 0},
            {"dparam", 28, 0}, {"detyp", 2, 0}, {"depar", 5, 0}, {"dplan", 5, 1}, {"demiejsc", 2, 0},
            {"dedzial", 2, 0}, {"deplac", 2, 0}, {"dekonto", 3, 0}, {"desymbol", 4, 0},
            {"dver", 4, 0},
            {"red", 24, 5}, {"ren", 21, 6}, {"rparam", 9, 0}, {"rver", 4, 0},
            {"viopt", 26, 0}, {"sfkzk", 5, 0}, {"wyciag", 9, 1}, {"wyciagp", 6, 2},
        };
        for (const auto &r : rows)
            QTest::newRow(r.table) << QString::fromLatin1(r.table) << r.columns << r.indexes;
    }

    // A dropped or doubled column or index shows here first.
    void shape()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(int, indexes);
        auto t = catalog_.find(table);
        QVERIFY2(t, "table not declared");
        QCOMPARE(t->fieldCount(), columns);
        QCOMPARE(int(t->def().indexes.size()), indexes);
    }

    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        // A position of -1 skips the position check, and only type and width are compared.
        QTest::addColumn<int>("position"); // -1: anywhere

        // FieldType values are stored as ints, because each data column holds an int and QCOMPARE
        // in columns() compares int(type).
        const int A = int(FieldType::Alpha), L = int(FieldType::LongInt),
                  N = int(FieldType::Number), D = int(FieldType::Date),
                  B = int(FieldType::Logical), I = int(FieldType::AutoInc);
        const struct { const char *table, *column; int type, width, position; } rows[] = {
            {"upn", "K_gmina", A, 20, -1},
            {"upn", "K_NIP", A, 13, 26},
            {"upp", "Tytul", B, 0, 6},
            {"upp", "Faktura", A, 30, 18},
            {"tytn", "05_numerS", A, 15, 6},
            {"tytn", "R34_stopa", N, 0, 96},
            {"tytn", "R62_okresS", A, 40, -1},
            {"tytn", "R70_przerwa_do", D, 0, 147},
            {"tytn", "R61_rodzaj_n", A, 20, 151},
            {"tytn", "29_akt", A, 240, 156},
            {"tytn_n", "S436_gmina", A, 15, 7},
            {"tytn_n", "S552_nazwisko", A, 50, -1},
            {"tytn_n", "S564_nazwisko", A, 25, -1},
            {"tytn_n", "S610_poczta", A, 20, 181},
            {"tytn_r", "Id_upp_4", L, 0, 9},
            {"tytn_r", "70_przerwa_do", D, 0, 65},
            {"tytn_r", "A62_okres", D, 0, -1},
            {"tytn_k", "OkresS", A, 15, -1},
            {"tytw", "47_pierszenstwo", A, 100, -1},
            {"tytw", "30_numer", A, 5, 25},
            {"ddkn", "Dtresc", A, 250, 19},
            {"ddkn", "Ddatadoreczenia", D, 0, 32},
            {"ddknzo", "Koddzial", L, 0, 9},
            {"ddkn_i", "Id_ddkn_i", L, 0, 0},
            {"ddkn_i", "Kwotama", N, 0, 31},
            {"dparam", "Id_dparam", I, 0, 0},
            {"dekonto", "Bilansowe", A, 1, 2},
            {"desymbol", "Symbol", A, 3, 0},
            {"dver", "Data_version", A, 6, 0},
            {"red", "Uwagi", A, 254, -1},
            {"red", "Numer", A, 30, 23},
            {"ren", "Ek_Miasto", A, 25, 9},
            {"rparam", "FNip", A, 13, 8},
            {"viopt", "MA4_poz", L, 0, -1},
            {"viopt", "Kod3", L, 0, 25},
            {"sfkzk", "SYMDOW", A, 2, 1},
        };
        for (const auto &r : rows)
            QTest::addRow("%s.%s", r.table, r.column)
                << QString::fromLatin1(r.table) << QString::fromLatin1(r.column) << r.type
                << r.width << r.position;
    }

    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(int, position);
        const TableLayout &t = this->table(table);
        // The position checked at the end is this returned index; ddkn_i.Id_ddkn_i expects 0, so
        // positions count from zero.
        const int i = t.indexOf(column);
        QVERIFY2(i >= 0, "column missing");
        QCOMPARE(t.field(i).name, column); // exact spelling, not only case-insensitively
        QCOMPARE(int(t.field(i).type), type);
        QCOMPARE(t.field(i).width, width);
        // With position 26, K_NIP must be the 27th column of upn; rows with -1 only check that the
        // column exists somewhere.
        if (position >= 0)
            QCOMPARE(i, position);
    }

    void indexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("columns");
        // Row names are "table.index", so a failing row names both.
        QTest::newRow("upn.numer1") << "upn" << "numer1" << QStringList{"Numer"};
        QTest::newRow("upp.faktura1") << "upp" << "faktura1" << QStringList{"Faktura"};
        QTest::newRow("tytn.5_numer1") << "tytn" << "5_numer1" << QStringList{"05_numer"};
        QTest::newRow("tytn.id_upn1") << "tytn" << "id_upn1" << QStringList{"Id_upn"};
        // The three tables share the index name Id_tytn01; index names only have to be unique
        // within one table.
        for (const char *t : {"tytn_n", "tytn_r", "tytn_k"})
            QTest::addRow("%s.Id_tytn01", t) << t << "Id_tytn01" << QStringList{"Id_tytn"};
        QTest::newRow("ddkn.Dsymbol_numer_rok01") << "ddkn" << "Dsymbol_numer_rok01"
                                                  << QStringList{"Dsymbol", "Dnumer", "Drok"};
        QTest::newRow("ddkn.Koddzia01") << "ddkn" << "Koddzia01" << QStringList{"Koddzial"};
        QTest::newRow("ddknzo.Drok01") << "ddknzo" << "Drok01" << QStringList{"Drok"};
        QTest::newRow("ddknzo.Kma01") << "ddknzo" << "Kma01" << QStringList{"Kma"};
        QTest::newRow("red.Id_ek01") << "red" << "Id_ek01" << QStringList{"Id_ek"};
        QTest::newRow("ren.Id_red00") << "ren" << "Id_red00" << QStringList{"Id_red"};
        QTest::newRow("ren.DataPlatnosci01") << "ren" << "DataPlatnosci01"
                                             << QStringList{"DataPlatnosci"};
    }

    void indexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, index);
        QFETCH(QStringList, columns);
        // An undeclared table yields the empty layout from table(), so a missing table fails here
        // as "index missing".
        const IndexDef *ix = this->table(table).findIndex(index);
        QVERIFY2(ix, "index missing");
        // Compares the spelling exactly, as columns() does for column names.
        QCOMPARE(ix->name, index);
        // QStringList comparison is order-sensitive, so Dsymbol_numer_rok01 must list Dsymbol,
        // Dnumer, Drok in that order.
        QCOMPARE(ix->fields, columns);
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
