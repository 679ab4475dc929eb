// Import of an office's Paradox tables: 100,000 unsettled entries and 20,000
// contractors read with pxlib into the database, against the sqlite3 tool
// loading the same rows from CSV files into the same tables in the same run.
//   bench_paradox_import [entries] [contractors]

#include "paradox_writer.h"

#include "platform/store/database.h"
#include "platform/store/schema.h"
#include "tools/paradox/paradox_import.h"
#include "tools/upgrade/upgrade.h"
#include "support/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace store;

namespace {

// The same value of one column of one row for both files; never empty, so
// that the CSV needs no NULLs.
QVariant rowValue(const FieldDef &f, int column, int row)
{
    // The value depends only on type, column and row, so the Paradox file and the CSV get
    // identical cells. Alpha text is cut to the field width, capped at 255: width 10 keeps the
    // first ten characters.
    switch (f.type) {
    case FieldType::Alpha: {
        const QString base = QStringLiteral("Łódź %1 kol %2 zażółć").arg(row).arg(column);
        return base.left(qMin(f.width, 255));
    }
    // Row r stores r + 1, so LongInt and AutoInc ids start at 1 and never repeat within a table.
    case FieldType::LongInt: return qint64(row + 1);
    // ShortInt alternates: 90 on even rows, 78 on odd ones.
    case FieldType::ShortInt: return row % 2 ? 78 : 90;
    case FieldType::Number:
    // Row 12345 gives 2345 / 100.0 + 1.25 = 24.70, and the pattern repeats every 10,000 rows.
    case FieldType::Money: return (row % 10000) / 100.0 + 1.25;
    // Dates cycle through 1500 days from 2020-01-01.
    case FieldType::Date: return QDate(2020, 1, 1).addDays(row % 1500);
    case FieldType::Logical: return row % 2 == 0;
    case FieldType::AutoInc: return qint64(row + 1);
    }
    // This is reached only for a type outside the switch's cases.
    return {};
}

testing::PxField pxField(const FieldDef &f)
{
    switch (f.type) {
    // The width cap matches the one in rowValue, so no value is longer than its Paradox field.
    case FieldType::Alpha: return testing::pxAlpha(f.name, qMin(f.width, 255));
    case FieldType::LongInt: return testing::pxLong(f.name);
    case FieldType::ShortInt: return testing::pxShort(f.name);
    case FieldType::Number: return testing::pxNumber(f.name);
    case FieldType::Money: return testing::pxMoney(f.name);
    case FieldType::Date: return testing::pxDate(f.name);
    case FieldType::Logical: return testing::pxLogical(f.name);
    case FieldType::AutoInc: return testing::pxAutoInc(f.name);
    }
    return testing::pxAlpha(f.name, 1);
}

// Dates are written in ISO form and booleans as 1 or 0. Strings are quoted with inner quotes
// doubled, so a"b becomes "a""b". Numbers are written as Qt's toString gives them.
QString csvField(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString();
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    return v.toString();
}

// Writes TABLE.DB and table.csv with `rows` rows of every column of the table.
void writeTable(const QString &folder, const QString &csvFolder, const QString &table, int rows)
{
    // main calls declareAllTables before this, so the catalog lookup finds the table's layout.
    const auto layout = Catalog::instance().find(table);
    QList<testing::PxField> fields;
    QStringList header;
    for (int i = 0; i < layout->fieldCount(); ++i) {
        fields << pxField(layout->field(i));
        // The header is lowercased, and .import takes it as the column names of the scratch table.
        header << layout->field(i).name.toLower();
    }
    // Every row is held in memory, because writeParadox is given the whole table at once.
    QList<QVariantList> records;
    records.reserve(rows);
    QFile csv(csvFolder + QLatin1Char('/') + table + QStringLiteral(".csv"));
    // qFatal aborts the benchmark when the CSV cannot be opened.
    if (!csv.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(csv.fileName()));
    QTextStream out(&csv);
    out << header.join(QLatin1Char(',')) << '\n';
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        QStringList line;
        for (int i = 0; i < layout->fieldCount(); ++i) {
            values << rowValue(layout->field(i), i, r);
            // The CSV field is built from the very value just appended for the Paradox record.
            line << csvField(values.constLast());
        }
        records << values;
        out << line.join(QLatin1Char(',')) << '\n';
    }
    // The Paradox file is TABLE.DB in upper case, while the CSV keeps the lower-case table name.
    testing::writeParadox(folder + QLatin1Char('/') + table.toUpper() + QStringLiteral(".DB"), fields, records);
}

// The sqlite3 tool: CSV into a scratch table, then into ours, in one transaction.
QString sqliteScript(const QString &csvFolder, const QStringList &tables)
{
    // `.bail on` stops the script at the first error, so a failed import never reaches COMMIT.
    QString script = QStringLiteral(".bail on\nBEGIN;\n");
    for (const QString &table : tables) {
        const auto layout = Catalog::instance().find(table);
        QStringList cols;
        for (int i = 0; i < layout->fieldCount(); ++i)
            cols << layout->sqlColumn(i);
        // `.import --csv` into a table that does not exist creates csv_<table>, with the header
        // row as its column names.
        script += QStringLiteral(".import --csv %1/%2.csv csv_%2\n").arg(csvFolder, table);
        // The catalog's SQL columns are selected from the scratch table by name, which works
        // because the header holds the same names in lower case. The scratch table is then
        // dropped.
        script += QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM csv_%3;\nDROP TABLE csv_%3;\n")
                      .arg(layout->sqlTable(), cols.join(QStringLiteral(", ")), table);
    }
    return script + QStringLiteral("COMMIT;\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // QByteArray::toInt gives 0 for a missing number or one that does not parse.
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int contractors = argc > 2 ? QByteArray(argv[2]).toInt() : 20000;
    tools::declareAllTables();
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QStringLiteral("paradox"));
    const QString csvFolder = tmp.filePath(QStringLiteral("csv"));
    QDir().mkpath(folder);
    QDir().mkpath(csvFolder);
    // Both file sets are written before any timing begins.
    writeTable(folder, csvFolder, QStringLiteral("sfkrn"), entries);
    writeTable(folder, csvFolder, QStringLiteral("ek"), contractors);

    // Paradox files through the import.
    const QString importDir = tmp.filePath(QStringLiteral("import"));
    tools::upgradeDatabase(importDir);
    QElapsedTimer t;
    qint64 importMs = 0;
    {
        Database db(QStringLiteral("bench"), importDir);
        // Only importParadox is timed. Opening the database and printing the report are outside
        // the measured span.
        t.start();
        const tools::ParadoxImportReport report = tools::importParadox(db, folder, false);
        importMs = t.elapsed();
        for (const QString &line : report.lines())
            std::printf("  %s\n", qPrintable(line));
    }

    // The same rows from CSV through the sqlite3 tool, into the same layout.
    const QString csvDir = tmp.filePath(QStringLiteral("csvdb"));
    tools::upgradeDatabase(csvDir);
    const bench::ToolRun tool =
        bench::runSqlite3(Alias::databaseFile(csvDir), sqliteScript(csvFolder, {QStringLiteral("sfkrn"), QStringLiteral("ek")}));
    if (!tool.ok) {
        std::printf("sqlite3 failed: %s\n", qPrintable(tool.error));
        return 1;
    }
    // This is the wall time of the whole sqlite3 process, including its start-up, truncated to
    // whole milliseconds.
    const qint64 csvMs = qint64(tool.wallMs);

    bench::FigureTable table(QStringLiteral("pxlib -> store"), QStringLiteral("sqlite3 .import"));
    table.add(QStringLiteral("%1 entries + %2 contractors").arg(entries).arg(contractors), double(importMs),
              double(csvMs), QStringLiteral("<= 3x"));
    table.print(QStringLiteral("Paradox import against the same rows from CSV through the sqlite3 tool"));
    return 0;
}
