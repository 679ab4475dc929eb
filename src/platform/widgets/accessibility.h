#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace widgets {

// A caption as it reads, without its accelerator mark: "&Zapisz" reads
// "Zapisz", "A && B" reads "A & B".
QString plainCaption(const QString &caption);
// The accelerator letter of a caption in lower case; a null QChar when it has none.
QChar acceleratorOf(const QString &caption);

// What a keyboard and a screen reader need of one window, done the same way
// for every window so that a new one needs nothing of its own:
// - a label beside an input (left of it, or above it in a column) becomes its
//   buddy, so that the label's letter moves there;
// - every input without a name is named after its label (its buddy label, the
//   label to its left in its row, the title of its group box), and the edit
//   inside a date box after the box;
// - every push or tool button, menu title and menu item whose caption has no
//   accelerator gets a letter of its own caption not taken in its window or
//   menu (the first letter of a word where it can); check boxes, radio
//   buttons, tabs, tool bar buttons (the menus have their commands) and buddy
//   labels get one while letters are left;
//   accelerators already written stay;
// - Tab goes through the controls in the order of the layout, and leaves a
//   grid at once (the arrows move between its cells).
// Safe to call again: what is already there stays.
void makeAccessible(QWidget *window);

// Makes makeAccessible() run on every window (and context menu) as it is
// shown, and again after widgets are added to a window already shown.
// Window programs call it at start (prepareWindowProgram).
void makeWindowsAccessible();

} // namespace widgets
