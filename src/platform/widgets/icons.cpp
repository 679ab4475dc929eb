/*
 * Builds icons from the desktop theme by name, falling back to the style's standard pixmap or to a
 * copy built into the program's resources.
 */
#include "icons.h"

#include <QApplication>

namespace widgets {

QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

QIcon applicationIcon(const QString &program)
{
    const QString name = QStringLiteral("ordax-") + program.toLower();
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1-256.png").arg(name)));
}

} // namespace widgets
