/*
 * Prepares a window program before its first window. It sets Polish as the default locale,
 * installs Qt's Polish translations once, stores the message-box title in a function-local static,
 * makes message boxes the prompter and turns on accessibility for every window shown.
 */
#include "application.h"

#include "accessibility.h"
#include "prompt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace widgets {

namespace {

QString &title()
{
    // Created on first use, so it exists even before setApplicationTitle; it is empty until then.
    static QString t;
    return t;
}

void installQtTranslations()
{
    static bool installed = false;
    // Without an application object nothing is marked, so a later call after QCoreApplication
    // exists can still install.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_pl" gathers qtbase_pl and the other modules; either does for the
    // standard dialogs. A machine without the translations keeps Qt's English.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Parented to the application, the translator lives as long as it does; when neither file
    // loads it is deleted.
    if (translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"), QStringLiteral("_"), dir)
        || translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"), dir))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void prepareWindowProgram(const QString &t)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    installQtTranslations();
    setApplicationTitle(t);
    useMessageBoxes();
    makeWindowsAccessible();
}

QString applicationTitle() { return title(); }

void setApplicationTitle(const QString &t) { title() = t; }

} // namespace widgets
