#include "decisions/frame/startup.h"

#include "decisions/frame/datamodule.h"
#include "decisions/frame/main_window.h"

#include "dunning/frame/option_windows.h"
#include "platform/report/render.h"
#include "platform/store/durability.h"
#include "platform/store/database.h"
#include "platform/store/query.h"
#include "platform/widgets/prompt.h"

namespace decisions {

Decyzje::Decyzje() : OwningWindowProgram({QStringLiteral("Decyzje"), QStringLiteral("Decyzje")}) {}

Decyzje::~Decyzje() = default;

void Decyzje::dataModuleFailed()
{
    // A folder on a network drive is refused before anything is read: the
    // clerk is told why rather than seeing the program vanish.
    if (const QString problem = store::networkFolderProblem(store::Alias::directory()); !problem.isEmpty())
        widgets::showMessage(problem);
    // Ends at once, without the backup at exit.
    menu_->setDataModuleFailed();
    menu_.reset();
}

void Decyzje::createWindows()
{
    bool loginRequired = true; // unreadable: the log-in fails and the program ends
    try {
        store::Query q(dm_->DSP());
        q.setSql(QStringLiteral("SELECT CheckAuth FROM param"));
        q.open();
        loginRequired = !q.isEmpty() && q.text(QStringLiteral("CheckAuth")) == QLatin1String("T");
    } catch (const std::exception &) {
    }
    menu_->setLoginRequired(loginRequired);
    menu_->attach(dm_.get(), new dunning::TFAbout(menu_.get()), new dunning::TFInfo(menu_.get()));
    report::printSeams().showError = [](QWidget *, const QString &message) { widgets::showError(message); };
}

} // namespace decisions
