/*
 * Turns a grid's model into a sheet and writes it as XLSX or CSV, and provides the save dialog
 * that picks the file. sheetOf builds the columns from the header (caption, kind under
 * SheetKindRole, width), then either gives the sheet a stream function that reads a browsing view
 * directly or copies every cell through the model. exportView and the Eksport button go through
 * exportSheet, which asks for the file first and only then builds and writes the sheet, showing
 * the clerk the result.
 */
#include "platform/widgets/grid_export.h"

#include "platform/files/saved_file.h"

#include "platform/widgets/dbgrid.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/prompt.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

namespace widgets {

namespace {

// These texts are what selectedNameFilter returns, and withSuffix matches on them to pick the
// suffix.
const QString kXlsxFilter = QStringLiteral("Skoroszyt Excel (*.xlsx)");
const QString kCsvFilter = QStringLiteral("Plik CSV (*.csv)");

sheet::Column::Kind kindOf(const QAbstractItemModel &model, int column)
{
    // A model that does not answer SheetKindRole gives an invalid variant, and the column is
    // exported as text.
    const QVariant k = model.headerData(column, Qt::Horizontal, SheetKindRole);
    return k.isValid() ? sheet::Column::Kind(k.toInt()) : sheet::Column::Kind::Text;
}

// A grid over a view in browse reads the view's rows in one pass as the sheet
// is written, rather than cell by cell through the model: on a large register
// that is the whole difference. The values are those the model gives for the
// export. A record being added or changed shows what was typed: those grids
// go cell by cell.
bool streamRows(const QAbstractItemModel &model, sheet::Sheet &s)
{
    const auto *grid = qobject_cast<const TableModel *>(&model);
    store::Table *table = grid ? grid->table() : nullptr;
    // Falls back to cell-by-cell reading unless the model is a TableModel over an open view in
    // browse whose controls are enabled.
    if (!table || !table->isOpen() || table->state() != store::State::Browse || table->controlsDisabled())
        return false;
    std::vector<int> fields; // of the grid's columns; -1 where the view has no such field
    for (const GridColumn &c : grid->columns()) {
        int fi = -1;
        // A column naming a field the view lacks gets -1 instead of failing the whole export.
        try {
            fi = table->fieldIndex(c.field);
        } catch (const store::Error &) {
        }
        fields.push_back(fi);
    }
    // The stream runs later, when the sheet is written; the QPointer lets it notice that the view
    // was deleted meanwhile and throw rather than use it.
    QPointer<store::Table> view(table);
    s.stream = [view, fields](const sheet::Sheet::RowSink &row) {
        if (!view)
            throw store::Error(QStringLiteral("Tabela została zamknięta."));
        // One pointer per column, refilled for each row; they point into the record given to the
        // callback or at the two locals below.
        std::vector<const QVariant *> cells(fields.size());
        // An empty value is the empty text the grid shows for it.
        const QVariant shownEmpty{QString()};
        const QVariant none;
        const QList<int> read(fields.begin(), fields.end());
        view->forEachRow([&](const store::Record &r) {
            for (size_t c = 0; c < fields.size(); ++c) {
                const int fi = fields[c];
                // Three cases: a field the view lacks gives the invalid `none`; a record with
                // fewer values than the index gives the empty text; otherwise the record's own
                // value is used.
                const QVariant *v = fi < 0 ? &none : fi < r.values.size() ? &r.values.at(fi) : &shownEmpty;
                // An invalid value of a real field is also exported as the empty text; only a
                // missing field stays invalid.
                cells[c] = v->isValid() || fi < 0 ? v : &shownEmpty;
            }
            row(cells.data());
        }, read);
    };
    return true;
}

// A name typed with one of the kinds keeps it; otherwise the chosen kind's suffix.
QString withSuffix(const QString &file, const QString &chosenFilter, const QList<FileKind> &kinds)
{
    // Example with ".xlsx" and ".csv": "a.CSV" is kept because case is ignored; "a" with the CSV
    // filter chosen becomes "a.csv"; "a.txt" with the CSV filter becomes "a.txt.csv".
    for (const FileKind &k : kinds)
        if (file.endsWith(k.suffix, Qt::CaseInsensitive))
            return file;
    for (const FileKind &k : kinds)
        if (chosenFilter == k.filter)
            return file + k.suffix;
    // When no filter matched, the first kind's suffix is used; with no kinds the name is returned
    // unchanged.
    return kinds.isEmpty() ? file : file + kinds.constFirst().suffix;
}

} // namespace

static void exportViewOrThrow(QAbstractItemView *view, const QString &title, QWidget *parent);

void setSheetKinds(QAbstractItemView *view, const QList<sheet::Column::Kind> &kinds)
{
    // Kinds are matched to columns by position, starting at column 0.
    for (int c = 0; c < kinds.size(); ++c)
        view->model()->setHeaderData(c, Qt::Horizontal, int(kinds[c]), SheetKindRole);
}

// Where the file to be written (or a link) already stands, asks before
// replacing it; "Nie" goes back to the dialog.
QString askSaveFile(QWidget *parent, const QString &caption, const QString &suggestedName, const QList<FileKind> &kinds)
{
    QFileDialog dialog(parent, caption, QDir::home().filePath(suggestedName));
    dialog.setObjectName(caption);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog would ask about the name as typed, before the suffix is added:
    // the question is asked below, about the file that will really be written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const FileKind &k : kinds)
        filters << k.filter;
    dialog.setNameFilters(filters);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Zapisz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Rodzaj pliku"));
    // Loops until the clerk cancels or accepts a file that is new or may be replaced; "Nie"
    // selects the final name, suffix included, and shows the dialog again.
    for (;;) {
        // Cancelling, or accepting with no file selected, returns the empty string that callers
        // treat as a cancel.
        if (execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString file = withSuffix(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter(), kinds);
        if (!files::standsAt(file)
            || ask(QStringLiteral("Plik %1 już istnieje. Zastąpić go?").arg(QDir::toNativeSeparators(file)),
                   Buttons::YesNo)
                   == Answer::Yes)
            return file;
        dialog.selectFile(file);
    }
}

sheet::Sheet sheetOf(const QAbstractItemModel &model, const QString &title, const QList<int> &charWidths)
{
    sheet::Sheet s;
    s.title = title;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        sheet::Column col;
        col.caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.kind = kindOf(model, c);
        // The width comes from charWidths when it is given and positive; otherwise it is the
        // caption's length, but at least 8: "Kwota" gives 8 and a 12-letter caption gives 12.
        col.width = c < charWidths.size() && charWidths[c] > 0 ? charWidths[c] : std::max(8, int(col.caption.size()));
        // Money columns are the ones marked for the totals line.
        col.total = col.kind == sheet::Column::Kind::Money;
        s.columns << col;
    }
    // With a stream set, s.rows stays empty and the rows are read only when the sheet is written.
    if (streamRows(model, s))
        return s;
    const int rows = model.rowCount();
    s.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QModelIndex at = model.index(r, c);
            // The raw value is preferred so numbers and dates keep their type; cells without one
            // export the shown text.
            QVariant v = model.data(at, RawValueRole);
            if (!v.isValid())
                v = model.data(at, Qt::DisplayRole);
            row << v;
        }
        s.rows.push_back(std::move(row));
    }
    return s;
}

bool exportRows(const QAbstractItemModel &model, const QString &title, const QString &file, QString *error,
                const QList<int> &charWidths)
{
    const sheet::Sheet s = sheetOf(model, title, charWidths);
    // The suffix check ignores case, so ".CSV" is written as CSV; any other name is written as
    // XLSX.
    return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? sheet::writeCsv(s, file, error)
                                                                      : sheet::writeXlsx(s, file, error);
}

void exportView(QAbstractItemView *view, const QString &title, QWidget *parent)
{
    try {
        exportViewOrThrow(view, title, parent);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void exportSheet(QWidget *parent, const QString &suggestedName, const std::function<sheet::Sheet()> &make)
{
    // A blank or all-space suggested name becomes "eksport", and XLSX is offered first.
    const QString file = askSaveFile(parent, QStringLiteral("Eksport"),
                                     suggestedName.trimmed().isEmpty() ? QStringLiteral("eksport") : suggestedName.trimmed(),
                                     {{kXlsxFilter, QStringLiteral(".xlsx")}, {kCsvFilter, QStringLiteral(".csv")}});
    if (file.isEmpty())
        return;
    QString error;
    // The sheet is made only after a file was chosen, so a cancel builds nothing; for a streamed
    // sheet the rows are read during the write below.
    const sheet::Sheet s = make();
    const bool csv = file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // On failure the writer's own error text is shown to the clerk.
    if (!(csv ? sheet::writeCsv(s, file, &error) : sheet::writeXlsx(s, file, &error))) {
        showMessage(error);
        return;
    }
    showMessage(QStringLiteral("Zapisano plik %1.").arg(QDir::toNativeSeparators(file)));
}

static void exportViewOrThrow(QAbstractItemView *view, const QString &title, QWidget *parent)
{
    // Without a view or a model, nothing is asked or written.
    if (!view || !view->model())
        return;
    // The lambda captures by reference; exportSheet calls it only before it returns.
    exportSheet(parent, title, [&] {
        QList<int> widths;
        if (auto *table = qobject_cast<QTableView *>(view))
            for (int c = 0; c < view->model()->columnCount(); ++c)
                widths << std::max(4, table->columnWidth(c) / 7);
        return sheetOf(*view->model(), title, widths);
    });
}

QPushButton *addExportButton(QAbstractItemView *view, const QString &title, QWidget *parent, QBoxLayout *layout)
{
    QPushButton *b = addButton(QStringLiteral("Eksport"), parent, layout);
    b->setObjectName(QStringLiteral("Eksport"));
    b->setToolTip(QStringLiteral("Zapisuje wiersze widoczne w tabeli do pliku XLSX lub CSV."));
    // The button calls exportView, so errors end in a message instead of leaving the slot.
    QObject::connect(b, &QPushButton::clicked, parent, [view, title, parent] { exportView(view, title, parent); });
    return b;
}

} // namespace widgets
