#pragma once

#include "platform/store/table.h"

#include <QString>
#include <functional>
#include <utility>

class QAction;
class QBoxLayout;
class QButtonGroup;
class QObject;
class QMenuBar;
class QDialog;
class QPushButton;
class QWidget;

namespace widgets {

class DBDateEdit;
class DBEdit;
class DBGrid;
class DBNavigator;

// The small pieces every form of the programs is made of.

// An edit bound to a column, named after it, wide enough for `chars` letters.
DBEdit *boundEdit(store::Table *table, const QString &field, QWidget *parent, int chars = 0, bool readOnly = false);
// An amount: "0.00" and right-aligned.
DBEdit *amountEdit(store::Table *table, const QString &field, QWidget *parent, int chars = 12);
DBDateEdit *boundDate(store::Table *table, const QString &field, QWidget *parent, bool readOnly = false);
// A button that Enter does not press, added to the layout.
QPushButton *addButton(const QString &text, QWidget *parent, QBoxLayout *layout);
// "OK" (default) and "Anuluj" at the foot of a dialog; the caller connects them.
std::pair<QPushButton *, QPushButton *> addOkCancel(QDialog *dialog, QBoxLayout *layout, bool withCancel = true);
// "OK" (default) that closes the dialog as accepted, for windows that only show.
QPushButton *addClosingOk(QDialog *dialog, QBoxLayout *layout);
// The navigator of a register: first, prior, next, last, refresh.
DBNavigator *browseNavigator(store::Table *table, DBGrid *grid, QWidget *parent);
// Runs `chosen` with the id of the button chosen in `group`, however it was
// chosen: a click (also on the button already ticked), the keyboard, or a
// screen reader's action (which ticks a radio button without clicking it).
// Code that ticks a button itself blocks the group's signals unless it wants
// `chosen` to run.
void onChosen(QButtonGroup *group, QObject *context, std::function<void(int)> chosen);

// The item of a menu of the bar by their captions (the menu itself when it
// has no items); nullptr when there is none.
QAction *menuAction(const QMenuBar *bar, const QString &menu, const QString &item);
// An amount as a clerk types it ("1 234,56", "12,5 zł"): at most `decimals`
// decimals after a comma or a lone dot, spaces between thousands; false for
// anything else ("10,005", "1e3", "nan").
bool parseAmount(const QString &text, text::Currency *value, int decimals = 2);
// A rate or another plain number, typed the same way with up to four decimals.
bool parseNumber(const QString &text, double *value);
// The message for a refused amount.
inline constexpr const char16_t *kBadAmount = u"Błędnie wpisana kwota.";

} // namespace widgets
