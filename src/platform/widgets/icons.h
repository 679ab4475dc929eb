#pragma once

#include <QIcon>
#include <QStyle>

namespace widgets {

// A picture of the desktop's icon theme (freedesktop names such as
// "document-new"), or the style's own built-in one where the theme has none,
// so that no button is blank on a bare machine.
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback);

// The program's own icon ("ordax-rivovo" ...): the theme's, as the package
// installs it, else the copy built into the program.
QIcon applicationIcon(const QString &program);

} // namespace widgets
