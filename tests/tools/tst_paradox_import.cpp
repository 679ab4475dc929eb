#include "dbcheck.h"
#include "paradox_writer.h"

#include "common/passwords.h"
#include "platform/store/schema.h"
#include "scripted.h"
#include "tools/paradox_import.h"
#include "tools/paradox_import_panel.h"
#include "tools/records.h"
#include "tools/tool_windows.h"
#include "tools/upgrade.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace store;
using namespace testing;

namespace {

const QString kPolish = QStringLiteral("Zażółć gęślą jaźń w Łodzi i Żywcu");

bool isMemo(const FieldDef &f) { return f.type == FieldType::Alpha && f.width >= 240; }

PxField pxFieldFor(const FieldDef &f)
{
    // Upper case: the files of the old programs do not match our spelling.
    const QString name = f.name.toUpper();
    switch (f.type) {
    case FieldType::Alpha: return isMemo(f) ? pxMemo(name, 20) : pxAlpha(name, qMin(f.width, 255));
    case FieldType::LongInt: return pxLong(name);
    case FieldType::ShortInt: return pxShort(name);
    case FieldType::AutoInc: return pxAutoInc(name);
    case FieldType::Number: return pxNumber(name);
    case FieldType::Money: return pxMoney(name);
    case FieldType::Date: return pxDate(name);
    case FieldType::Logical: return pxLogical(name);
    }
    return pxAlpha(name, 1);
}

// Three records for every column: full values with Polish letters, all
// empty, and values at the other end (zero, false, negative, a memo longer
// than our column).
QVariant fixtureValue(const FieldDef &f, int column, int record)
{
    if (record == 1)
        return {};
    const bool first = record == 0;
    switch (f.type) {
    case FieldType::Alpha:
        if (isMemo(f))
            return first ? kPolish : QString(300, QChar(0x17A)); // 'ź'
        return (first ? kPolish : QStringLiteral("ŚĆ%1").arg(column)).left(qMin(f.width, 255));
    case FieldType::LongInt:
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
    // Passwords become hashes; checked by users().
    return table == QLatin1String("user") && f.name.startsWith(QLatin1String("Password"));
}

// The records of a table in the order they were stored, as the programs read them.
QList<QVariantList> rows(Database &db, const QString &table)
{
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

void writeEk(const QString &folder, const QString &fileName, const QList<QVariantList> &records)
{
    writeParadox(QDir(folder).filePath(fileName),
                 {pxLong("Id_EK"), pxLong("Numer"), pxAlpha("Nazwa", 65), pxDate("Dow_wydany_dnia"),
                  pxAlpha("Stary_kod", 8), pxMemo("Opis", 10)},
                 records, 1250, QDir(folder).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".MB")));
}

void writeSfkrn(const QString &folder, const QList<QVariantList> &records)
{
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
    QTemporaryDir tmp_;
    int seq_ = 0;

    // A fresh database as Upgrade makes it, and an empty folder for the files.
    QString newDatabase(QString *folder)
    {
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
            if (table == QLatin1String("ver") || table == QLatin1String("dver") || table == QLatin1String("rver"))
                continue;
            auto layout = Catalog::instance().find(table);
            QList<PxField> fields;
            bool memo = false;
            for (int i = 0; i < layout->fieldCount(); ++i) {
                fields << pxFieldFor(layout->field(i));
                memo = memo || isMemo(layout->field(i));
            }
            fields << pxAlpha(QStringLiteral("STARA_KOLUMNA"), 10);
            QList<QVariantList> records;
            for (int r = 0; r < 3; ++r) {
                QVariantList values;
                for (int i = 0; i < layout->fieldCount(); ++i)
                    values << fixtureValue(layout->field(i), i, r);
                values << QStringLiteral("stare");
                records << values;
            }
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
        expectedLines.sort();
        lines.sort();
        QCOMPARE(lines, expectedLines);

        for (const QString &table : tables) {
            if (table == QLatin1String("ver") || table == QLatin1String("dver") || table == QLatin1String("rver"))
                continue;
            auto layout = db.layout(table);
            const QList<QVariantList> stored = rows(db, table);
            QVERIFY2(stored.size() >= 3, qPrintable(table));
            for (int r = 0; r < 3; ++r) {
                for (int i = 0; i < layout->fieldCount(); ++i) {
                    const FieldDef &f = layout->field(i);
                    if (skipCompare(table, f))
                        continue;
                    const QVariant want = expectedValue(f, i, r);
                    const QVariant got = stored[r][i];
                    const QString where = QStringLiteral("%1 record %2 %3: %4 <> %5")
                                              .arg(table).arg(r).arg(f.name, got.toString(), want.toString());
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
        QCOMPARE(value(db, QStringLiteral("SELECT COUNT(*) FROM detyp")).toInt(), 4);
    }

    // Letters of another code page named in the header, a memo longer than
    // its part in the record, an empty date, the file name in any letter case.
    void contractorsInDetail()
    {
        QString folder;
        const QString dir = newDatabase(&folder);
        const QString memo = QStringLiteral("Dłużnik płaci w ratach; %1").arg(QString(40, QLatin1Char('x')));
        writeParadox(QDir(folder).filePath(QStringLiteral("Ek.Db")),
                     {pxLong("id_ek"), pxLong("NUMER"), pxAlpha("nazwa", 65), pxDate("Dow_Wydany_Dnia"),
                      pxMemo("OPIS", 10)},
                     {{1, 7, QStringLiteral("Spółdzielnia Śnieżka w Łańcucie"), QDate(2001, 2, 3), memo},
                      {2, 8, QStringLiteral("Żabka"), QVariant(), QVariant()}},
                     852, QDir(folder).filePath(QStringLiteral("ek.mb")));
        Database db(QStringLiteral("ek"), dir);
        const tools::ParadoxImportReport report = tools::importParadox(db, folder, false);
        // A new database numbers its first user 1 and leaves the counter at 1.
        const QStringList expected = {QStringLiteral("ek (Ek.Db): przeczytano 2, zapisano 2, pominięte kolumny: brak"),
                                      QStringLiteral("Licznik param.Id_ek podniesiono z 1 do 3."),
                                      QStringLiteral("Licznik param.Kod1 podniesiono z 1 do 9."),
                                      QStringLiteral("Licznik param.Id_user podniesiono z 1 do 2.")};
        QCOMPARE(report.lines(), expected);
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM ek WHERE numer = 7")).toString(),
                 QStringLiteral("Spółdzielnia Śnieżka w Łańcucie"));
        QCOMPARE(value(db, QStringLiteral("SELECT opis FROM ek WHERE numer = 7")).toString(), memo);
        QCOMPARE(value(db, QStringLiteral("SELECT dow_wydany_dnia FROM ek WHERE numer = 7")).toString(),
                 QStringLiteral("2001-02-03"));
        QVERIFY(value(db, QStringLiteral("SELECT dow_wydany_dnia FROM ek WHERE numer = 8")).isNull());
        QCOMPARE(value(db, QStringLiteral("SELECT opis FROM ek WHERE numer = 8")).toString(), QString());
        QCOMPARE(value(db, QStringLiteral("SELECT nazwa FROM ek WHERE numer = 8")).toString(), QStringLiteral("Żabka"));
    }
};

QTEST_MAIN(TestParadoxImport)
#include "tst_paradox_import.moc"
