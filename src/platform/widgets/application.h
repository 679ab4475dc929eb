#pragma once

#include <QString>

namespace widgets {

// What every window program sets before its first window: the Polish locale
// as the default (dates "d.MM.yyyy", amounts "1 234,56", whatever the
// machine was installed with), Qt's own Polish texts for its standard dialogs
// (files, colours, printing) and message boxes as the prompter. `title` is
// the caption of message boxes that name none. Every window it shows gets
// names, buddies, accelerators and its tab order (makeWindowsAccessible).
// Safe to call again.
void prepareWindowProgram(const QString &title);

// The title the program set; message boxes use it as their caption. It is not
// Qt's display name, which would be appended to every window's caption.
QString applicationTitle();
void setApplicationTitle(const QString &title);

} // namespace widgets
