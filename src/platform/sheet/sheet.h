#pragma once

#include "platform/text/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace sheet {

// A table as a spreadsheet takes it: typed columns, rows of values and an
// optional totals line. The values are what a grid shows, in its order.
struct Column {
    enum class Kind { Text, Integer, Money, Number, Date };
    QString caption;
    Kind kind = Kind::Text;
    int width = 12;      // in characters
    bool total = false;  // summed on the totals line (Money, Integer, Number)
};

struct Sheet {
    QString title;               // the worksheet's name (cut to what the format allows)
    QList<Column> columns;
    std::vector<QVariantList> rows; // one value per column: QString, qint64, text::Currency, double, QDate or null
    // Instead of `rows`, for a sheet too large to hold: the writer calls it
    // once and it hands over the rows in order, each as one value per column
    // (pointed to, so that a row is passed on without copying its values).
    // What it throws leaves the file as it was and goes on to the caller.
    using RowSink = std::function<void(const QVariant *const *values)>;
    std::function<void(const RowSink &row)> stream;
    QString totalsCaption = QStringLiteral("Razem");
};

// Writes the sheet as an XLSX workbook: numbers, amounts and dates as real
// cells in Polish formats, column widths, the header row frozen, and the
// totals line as SUM formulas. False with a message when it cannot be written.
bool writeXlsx(const Sheet &sheet, const QString &file, QString *error);

// Writes the sheet as CSV the way Polish spreadsheets read it: UTF-8 with a
// byte-order mark, ';' between fields, a comma before decimals, dates as
// d.MM.yyyy, fields quoted where they must be.
bool writeCsv(const Sheet &sheet, const QString &file, QString *error);

// One value as the CSV holds it.
QString csvField(const Column &column, const QVariant &value);

} // namespace sheet
