#include "startup.h"

#include "book_commands.h"
#include "data_module.h"
#include "main_window.h"

#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/widgets/prompt.h"
#include "platform/widgets/splash.h"

#include <QApplication>

namespace bookkeeping {

Dochody::Dochody() = default;

Dochody::~Dochody()
{
    // The window goes first (its end starts the backup), then the data.
    menu_.reset();
    dm_.reset();
}

bool Dochody::startUp()
{
    auto splash = std::make_unique<widgets::Splash>(QStringLiteral("Uruchamianie programu. Proszę czekać..."),
                                                    QStringLiteral("Fenwa"));
    splash->show();
    splash->repaint();
    for (int i = 1; i <= 50; ++i)
        splash->setProgress(i);
    QApplication::setApplicationDisplayName(QStringLiteral("Dochody"));

    menu_ = std::make_unique<TFMenu>();
    try {
        dm_ = std::make_unique<TDM>();
    } catch (const std::exception &) {
        // No message: Upgrade makes or mends the database, and no backup runs.
        menu_->setDataModuleFailed();
        splash.reset();
        launcher::startProgram(QStringLiteral("Upgrade.exe"));
        menu_.reset();
        return false;
    }
    // Read once: a change in the options counts from the next start.
    bool loginRequired = true; // unreadable: the log-in fails and the program ends
    try {
        store::Query q(dm_->DBdochody());
        q.setSql(QStringLiteral("SELECT CheckAuth FROM dparam ORDER BY _id LIMIT 1"));
        q.open();
        loginRequired = !q.isEmpty() && q.text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
    }
    menu_->setLoginRequired(loginRequired);
    menu_->attach(dm_.get());
    new BookCommands(menu_.get(), dm_.get()); // a child of the main window
    report::printSeams().showError = [](QWidget *, const QString &message) { widgets::showError(message); };
    for (int i = 51; i <= 100; ++i)
        splash->setProgress(i);
    splash.reset();
    return true;
}

int Dochody::run()
{
    if (!startUp())
        return 0;
    menu_->show();
    return QApplication::exec();
}

} // namespace bookkeeping
