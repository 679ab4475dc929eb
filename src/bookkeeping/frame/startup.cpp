#include "bookkeeping/frame/startup.h"

#include "bookkeeping/frame/book_commands.h"
#include "bookkeeping/frame/data_module.h"
#include "bookkeeping/frame/main_window.h"

#include "platform/launcher/launcher.h"
#include "platform/report/render.h"
#include "platform/store/query.h"
#include "platform/widgets/prompt.h"

namespace bookkeeping {

Dochody::Dochody() : OwningWindowProgram({QStringLiteral("Fenwa"), QStringLiteral("Dochody")}) {}

Dochody::~Dochody() = default;

void Dochody::dataModuleFailed()
{
    // No message: Upgrade makes or mends the database, and no backup runs.
    menu_->setDataModuleFailed();
    launcher::startProgram(QStringLiteral("Upgrade.exe"));
    menu_.reset();
}

void Dochody::createWindows()
{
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
}

} // namespace bookkeeping
