/*
 * Runs the start-up of decyzje in a fixed order: splash, main window, data module, the log-in
 * setting and the about and info windows. Only then does run enter the event loop. The destructor
 * tears things down in the reverse order, window before data.
 */
#include "startup.h"

#include "datamodule.h"
#include "main_window.h"

#include "dunning/frame/option_windows.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/splash.h"

#include <QApplication>

namespace decisions {

Decyzje::Decyzje() = default;

Decyzje::~Decyzje()
{
    // The window goes first (its end starts the backup), then the data.
    menu_.reset();
    dm_.reset();
}

bool Decyzje::startUp()
{
    auto splash = std::make_unique<widgets::Splash>(QStringLiteral("Uruchamianie programu. Proszę czekać..."),
                                                    QStringLiteral("Decyzje"));
    splash->show();
    splash->repaint();
    // Progress reaches 50 before the data module opens; the rest is filled once the windows are
    // attached.
    for (int i = 1; i <= 50; ++i)
        splash->setProgress(i);
    QApplication::setApplicationDisplayName(QStringLiteral("Decyzje"));

    // The main window exists before the data module so that a failed open can be reported to it
    // before both are dropped.
    menu_ = std::make_unique<TFMenu>();
    try {
        dm_ = std::make_unique<TDM>();
    } catch (const std::exception &) {
        // Ends at once, without the backup at exit.
        menu_->setDataModuleFailed();
        splash.reset();
        menu_.reset();
        return false;
    }
    bool loginRequired = true; // unreadable: the log-in fails and the program ends
    try {
        store::Query q(dm_->DSP());
        q.setSql(QStringLiteral("SELECT CheckAuth FROM param"));
        q.open();
        // Only 'T' in CheckAuth requires a log-in; an empty param table turns it off. A failed
        // read keeps the default of true.
        loginRequired = !q.isEmpty() && q.text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
    }
    menu_->setLoginRequired(loginRequired);
    menu_->attach(dm_.get(), new dunning::TFAbout(menu_.get()), new dunning::TFInfo(menu_.get()));
    // Print errors from the report layer are shown through the program's own error prompt.
    report::printSeams().showError = [](QWidget *, const QString &message) { widgets::showError(message); };
    for (int i = 51; i <= 100; ++i)
        splash->setProgress(i);
    splash.reset();
    return true;
}

int Decyzje::run()
{
    // When start-up fails, nothing is shown and the program ends with code 0.
    if (!startUp())
        return 0;
    menu_->show();
    return QApplication::exec();
}

} // namespace decisions
