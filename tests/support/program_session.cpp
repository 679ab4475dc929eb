/*
 * Sets up what each window test of a program needs. Before a program object exists, the session
 * prepares the test's database, can install strict prompt and dialog scripts, exports the location
 * through KW_RIVOVO, and swaps the launcher's starter for a lambda that records commands and
 * returns startCode. Teardown reports what the strict scripts caught and undoes the environment
 * and the starter. sql() and read() each open a short-lived connection of their own.
 */
#include "program_session.h"

#include "platform/launcher/launcher.h"
#include "platform/store/database.h"
#include "tools/upgrade/upgrade.h"

#include <QSqlQuery>

namespace testing {

SessionBase::SessionBase(Data data, Prompts prompts)
{
    // The second argument is true only for DemoDatabase. NoDatabase leaves the location untouched.
    if (data != NoDatabase)
        tools::upgradeDatabase(dir.path(), data == DemoDatabase);
    if (prompts == StrictPrompts) {
        strictPrompts_ = std::make_unique<ScriptedPrompter>();
        strictDialogs_ = std::make_unique<DialogScript>();
    }
    qputenv("KW_RIVOVO", dir.path().toLocal8Bit());
    // The lambda captures this, so the destructor must clear the starter before the session goes
    // away.
    launcher::setStarterForTests([this](const QString &command) {
        started << command;
        return startCode;
    });
}

SessionBase::~SessionBase()
{
    if (strictPrompts_ && (!strictPrompts_->failures().isEmpty() || !strictDialogs_->failures().isEmpty()))
        qWarning("%s", qPrintable(strictPrompts_->report() + strictDialogs_->report()));
    launcher::setStarterForTests({});
    qunsetenv("KW_RIVOVO");
}

void SessionBase::sql(const QString &statement, const QVariantMap &params) const
{
    store::Database db(QStringLiteral("setup"), dir.path());
    db.execute(statement, params);
}

QVariant SessionBase::read(const QString &select) const
{
    store::Database db(QStringLiteral("check"), dir.path());
    QSqlQuery q = db.run(select);
    // Returns the first column of the first row, or a null QVariant when the query gives no rows.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace testing
