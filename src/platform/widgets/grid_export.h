#pragma once

#include <functional>

#include "platform/sheet/sheet.h"

#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace widgets {

// Roles a grid's model answers for the export: the value itself (a number,
// an amount as text::Currency, a date) and, on the horizontal header, the
// column's kind (int of sheet::Column::Kind).
inline constexpr int RawValueRole = Qt::UserRole + 40;
inline constexpr int SheetKindRole = Qt::UserRole + 41;

// The kinds of the columns of a grid filled item by item (QTableWidget,
// QTreeWidget), whose cells then carry their values under RawValueRole.
void setSheetKinds(QAbstractItemView *view, const QList<sheet::Column::Kind> &kinds);

// The rows a grid shows, in its order, as a sheet; amount columns get a
// totals line. `charWidths` from the view's column widths. A grid over a
// view in browse gives a sheet that reads the view's rows as it is written
// (sheet::Sheet::stream): write it while the view is open.
sheet::Sheet sheetOf(const QAbstractItemModel &model, const QString &title, const QList<int> &charWidths = {});

// Writes the rows to `file`: XLSX, or CSV when the name ends in ".csv".
bool exportRows(const QAbstractItemModel &model, const QString &title, const QString &file, QString *error,
                const QList<int> &charWidths = {});

// A kind of file offered by the save dialog: its filter text and its suffix.
struct FileKind {
    QString filter; // "Plik PDF (*.pdf)"
    QString suffix; // ".pdf"
};
// The program's own save dialog, named `caption` (its title and object name):
// Polish captions, the kinds offered in a list. Returns the file chosen, with
// the chosen kind's suffix added unless the name ends in one of the kinds'
// suffixes; empty when the clerk cancels.
QString askSaveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                    const QList<FileKind> &kinds);

// "Eksport" of a sheet made by the caller: asks where to save it (XLSX or
// CSV, named `suggestedName` to begin with), then calls `make` and writes what
// it gives; tells the clerk what was written or why not.
void exportSheet(QWidget *parent, const QString &suggestedName, const std::function<sheet::Sheet()> &make);

// "Eksport": asks where to save (XLSX or CSV) and writes the rows the view
// shows; tells the clerk what was written or why not.
void exportView(QAbstractItemView *view, const QString &title, QWidget *parent);

// The "Eksport" button for a view, added to the layout.
QPushButton *addExportButton(QAbstractItemView *view, const QString &title, QWidget *parent, QBoxLayout *layout);

} // namespace widgets
