#include "platform/sheet/sheet.h"

#include "platform/files/saved_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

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

// Hands every row of the sheet, held or streamed, to `each` with the number
// of values it has.
template <class Each>
void eachRow(const Sheet &sheet, Each &&each)
{
    const int columns = int(sheet.columns.size());
    if (sheet.stream) {
        sheet.stream([&](const QVariant *const *values) { each(values, columns); });
        return;
    }
    std::vector<const QVariant *> values(static_cast<size_t>(columns));
    for (const QVariantList &row : sheet.rows) {
        const int n = std::min(int(row.size()), columns);
        for (int c = 0; c < n; ++c)
            values[size_t(c)] = &row[c];
        each(values.data(), n);
    }
}

text::Currency exactAmount(const QVariant &v)
{
    return v.userType() == qMetaTypeId<text::Currency>() ? v.value<text::Currency>() : text::Currency::fromDouble(v.toDouble());
}

} // namespace

// The workbook into `path`; messages name `file`, the name the clerk chose.
static bool writeWorkbook(const Sheet &sheet, const QString &path8, const QString &file, QString *error)
{
    const QByteArray path = QFile::encodeName(path8);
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
    // Amounts are totalled exactly for the cached result of their SUM.
    std::vector<text::Currency> exact(static_cast<size_t>(columns));
    lxw_row_t r = 1;
    QByteArray utf8;
    try {
        eachRow(sheet, [&](const QVariant *const *row, int n) {
            for (int c = 0; c < n; ++c) {
                const QVariant &v = *row[c];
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
                    if (col.kind == Column::Kind::Money)
                        exact[size_t(c)] += exactAmount(v);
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
                    utf8 = v.toString().toUtf8();
                    worksheet_write_string(ws, r, cc, utf8.constData(), nullptr);
                    break;
                }
            }
            ++r;
        });
    } catch (...) {
        lxw_workbook_free(book); // never closed, so the file is not written
        throw;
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
                const double total = col.kind == Column::Kind::Money ? exact[size_t(c)].toDouble() : sums[size_t(c)];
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

bool writeXlsx(const Sheet &sheet, const QString &file, QString *error)
{
    return files::writeFile(
        file, [&](QFile &out, QString *why) { return writeWorkbook(sheet, out.fileName(), file, why); }, error);
}

namespace {

// Text as UTF-8, without a buffer of its own.
void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size() * 3);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char *end = utf8.appendToBuffer(out.data() + at, text);
    out.resize(end - out.constData());
}

// Whether a spreadsheet opening the file would take the text for a formula.
// Names and payment titles come from anyone: a payer may write "=HYPERLINK(...)".
bool readAsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

// Text as a CSV field: quoted where a separator, a quote or a line break is in
// it; a text that would be read as a formula goes in quoted, behind an
// apostrophe, which spreadsheets show as text.
void appendText(QByteArray &out, const QString &text)
{
    const bool formula = readAsFormula(text);
    bool quote = formula;
    for (const QChar ch : text)
        if (ch == u';' || ch == u'"' || ch == u'\n' || ch == u'\r') {
            quote = true;
            break;
        }
    if (!quote) {
        appendUtf8(out, text);
        return;
    }
    QString t = formula ? QLatin1Char('\'') + text : text;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    out.append('"');
    appendUtf8(out, t);
    out.append('"');
}

// One value as the CSV holds it, onto the line.
void appendField(QByteArray &out, const Column &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    switch (column.kind) {
    case Column::Kind::Money:
        out += exactAmount(value).rounded(2).toPlainString(2).toUtf8().replace('.', ',');
        break;
    case Column::Kind::Integer:
        out += QByteArray::number(value.toLongLong());
        break;
    case Column::Kind::Number:
        out += QByteArray::number(value.toDouble(), 'g', 15).replace('.', ',');
        break;
    case Column::Kind::Date: {
        // d.MM.yyyy, made by hand: QDate::toString reads its format anew for every date.
        const QDate d = value.toDate();
        if (d.isValid())
            out += QByteArray::number(d.day()) + (d.month() < 10 ? ".0" : ".") + QByteArray::number(d.month()) + '.'
                   + QByteArray::number(d.year()).rightJustified(4, '0');
        break;
    }
    case Column::Kind::Text:
        appendText(out, value.toString());
        break;
    }
}

} // namespace

QString csvField(const Column &column, const QVariant &value)
{
    QByteArray out;
    appendField(out, column, value);
    return QString::fromUtf8(out);
}

static bool writeCsvTo(const Sheet &sheet, QFile &out, const QString &file, QString *error);

bool writeCsv(const Sheet &sheet, const QString &file, QString *error)
{
    return files::writeFile(file, [&](QFile &out, QString *why) { return writeCsvTo(sheet, out, file, why); }, error);
}

static bool writeCsvTo(const Sheet &sheet, QFile &out, const QString &file, QString *error)
{
    QByteArray lines("\xEF\xBB\xBF");
    const Column textColumn;
    for (int c = 0; c < sheet.columns.size(); ++c) {
        if (c > 0)
            lines.append(';');
        appendField(lines, textColumn, sheet.columns[c].caption);
    }
    lines += "\r\n";
    // Written in large pieces: a line at a time costs more than its fields.
    constexpr qsizetype kChunk = 1 << 16;
    bool written = true;
    const int columns = int(sheet.columns.size());
    eachRow(sheet, [&](const QVariant *const *row, int n) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                lines.append(';');
            if (c < n)
                appendField(lines, sheet.columns[c], *row[c]);
        }
        lines += "\r\n";
        if (lines.size() >= kChunk) {
            written = out.write(lines) == lines.size() && written;
            lines.resize(0);
        }
    });
    written = out.write(lines) == lines.size() && written;
    if (!written) {
        if (error)
            *error = QStringLiteral("Nie można zapisać pliku %1.").arg(file);
        return false;
    }
    return true;
}

} // namespace sheet
