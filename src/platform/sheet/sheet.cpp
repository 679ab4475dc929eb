#include "platform/sheet/sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace sheet {

namespace {

bool isSummed(const Column &c)
{
    return c.total && (c.kind == Column::Kind::Money || c.kind == Column::Kind::Integer || c.kind == Column::Kind::Number);
}

double asDouble(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<text::Currency>())
        return v.value<text::Currency>().toDouble();
    return v.toDouble();
}

// Excel's column letters for formulas: 0 -> A, 26 -> AA.
QByteArray columnName(int c)
{
    QByteArray out;
    for (++c; c > 0; c = (c - 1) / 26)
        out.prepend(char('A' + (c - 1) % 26));
    return out;
}

// Worksheet names: at most 31 characters, none of []:*?/\.
QByteArray sheetName(const QString &title)
{
    QString t = title.trimmed();
    for (QChar bad : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        t.replace(bad, u' ');
    t = t.left(31).trimmed();
    return (t.isEmpty() ? QStringLiteral("Arkusz1") : t).toUtf8();
}

} // namespace

bool writeXlsx(const Sheet &sheet, const QString &file, QString *error)
{
    // Checked here, so that the library has nothing to complain about on the terminal.
    const QFileInfo target(file);
    if (!target.absoluteDir().exists() || !QFileInfo(target.absolutePath()).isWritable()
        || (target.exists() && !target.isWritable())) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć pliku %1.").arg(file);
        return false;
    }
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go straight to disk: large registers stay small in memory
    options.tmpdir = nullptr;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć pliku %1.").arg(file);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(book, sheetName(sheet.title).constData());
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format *number = workbook_add_format(book);
    format_set_num_format(number, "0.####");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *totalMoney = workbook_add_format(book);
    format_set_num_format(totalMoney, "#,##0.00");
    format_set_bold(totalMoney);
    format_set_top(totalMoney, LXW_BORDER_THIN);
    lxw_format *totalPlain = workbook_add_format(book);
    format_set_bold(totalPlain);
    format_set_top(totalPlain, LXW_BORDER_THIN);

    const int columns = int(sheet.columns.size());
    for (int c = 0; c < columns; ++c) {
        const Column &col = sheet.columns[c];
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4, col.width) + 1.0, nullptr);
        worksheet_write_string(ws, 0, lxw_col_t(c), col.caption.toUtf8().constData(), header);
    }
    worksheet_freeze_panes(ws, 1, 0);

    std::vector<double> sums(size_t(columns), 0.0);
    lxw_row_t r = 1;
    for (const QVariantList &row : sheet.rows) {
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QVariant &v = row[c];
            if (v.isNull() || !v.isValid())
                continue;
            const Column &col = sheet.columns[c];
            const lxw_col_t cc = lxw_col_t(c);
            switch (col.kind) {
            case Column::Kind::Money:
            case Column::Kind::Integer:
            case Column::Kind::Number: {
                const double d = asDouble(v);
                worksheet_write_number(ws, r, cc, d, col.kind == Column::Kind::Money ? money
                                                     : col.kind == Column::Kind::Number ? number : nullptr);
                sums[size_t(c)] += d;
                break;
            }
            case Column::Kind::Date: {
                const QDate d = v.toDate();
                if (!d.isValid())
                    break;
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, cc, &dt, date);
                break;
            }
            case Column::Kind::Text:
                worksheet_write_string(ws, r, cc, v.toString().toUtf8().constData(), nullptr);
                break;
            }
        }
        ++r;
    }

    if (std::any_of(sheet.columns.begin(), sheet.columns.end(), isSummed)) {
        const lxw_row_t last = r; // 1-based number of the last data row
        bool captioned = false;
        for (int c = 0; c < columns; ++c) {
            const Column &col = sheet.columns[c];
            if (isSummed(col)) {
                const QByteArray name = columnName(c);
                const QByteArray formula = "=SUM(" + name + "2:" + name + QByteArray::number(qulonglong(std::max<lxw_row_t>(last, 2))) + ")";
                // The exact total goes in as the cached result, so readers
                // that do not recalculate show it too.
                double total = 0;
                if (col.kind == Column::Kind::Money) {
                    text::Currency exact;
                    for (const QVariantList &row : sheet.rows)
                        if (c < row.size() && row[c].isValid() && !row[c].isNull())
                            exact += row[c].userType() == qMetaTypeId<text::Currency>() ? row[c].value<text::Currency>()
                                                                                         : text::Currency::fromDouble(row[c].toDouble());
                    total = exact.toDouble();
                } else {
                    total = sums[size_t(c)];
                }
                worksheet_write_formula_num(ws, r, lxw_col_t(c), formula.constData(),
                                            col.kind == Column::Kind::Money ? totalMoney : totalPlain, total);
            } else if (!captioned && c == 0) {
                worksheet_write_string(ws, r, 0, sheet.totalsCaption.toUtf8().constData(), totalPlain);
                captioned = true;
            }
        }
    }

    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1 (%2).")
                         .arg(file, QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    return true;
}

QString csvField(const Column &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QString text;
    switch (column.kind) {
    case Column::Kind::Money: {
        const text::Currency c = value.userType() == qMetaTypeId<text::Currency>() ? value.value<text::Currency>()
                                                                                   : text::Currency::fromDouble(value.toDouble());
        text = c.rounded(2).toPlainString(2).replace(u'.', u',');
        break;
    }
    case Column::Kind::Integer:
        text = QString::number(value.toLongLong());
        break;
    case Column::Kind::Number:
        text = QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
        break;
    case Column::Kind::Date: {
        const QDate d = value.toDate();
        text = d.isValid() ? d.toString(QStringLiteral("d.MM.yyyy")) : QString();
        break;
    }
    case Column::Kind::Text:
        text = value.toString();
        break;
    }
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

bool writeCsv(const Sheet &sheet, const QString &file, QString *error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć pliku %1.").arg(file);
        return false;
    }
    out.write("\xEF\xBB\xBF");
    QStringList line;
    const Column textColumn;
    for (const Column &c : sheet.columns)
        line << csvField(textColumn, c.caption);
    out.write((line.join(u';') + QStringLiteral("\r\n")).toUtf8());
    for (const QVariantList &row : sheet.rows) {
        line.clear();
        for (int c = 0; c < sheet.columns.size(); ++c)
            line << csvField(sheet.columns[c], c < row.size() ? row[c] : QVariant());
        out.write((line.join(u';') + QStringLiteral("\r\n")).toUtf8());
    }
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1.").arg(file);
        return false;
    }
    return true;
}

} // namespace sheet
