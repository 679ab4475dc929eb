#pragma once

#include "engines.h"
#include "scripted.h"

#include "dunning/frame/startup.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace testing {

// One start of rivovo on a database of its own, as the program starts, with
// the program starts it asks for (Upgrade, Sejfo) answered by the test. Tests
// write their data with sql() and then start(); the program object is made at
// once, so a test may also run its start-up itself.
class RivovoSession {
public:
    enum Data { EmptyDatabase, DemoDatabase, NoDatabase };
    enum Prompts { PromptsByTest, StrictPrompts };
    // With StrictPrompts any message or dialog that the test did not script
    // fails it instead of waiting on a window.
    explicit RivovoSession(Data data = EmptyDatabase, Prompts prompts = PromptsByTest);
    virtual ~RivovoSession();

    // Straight into the database, past every view.
    void sql(const QString &statement, const QVariantMap &params = {}) const;
    QVariant read(const QString &select) const;
    void start() { app->startUp(); }
    void end() { app.reset(); } // the main window's end starts the backup

    TestLocation dir; // on the engine of the test run (ORDAX_TEST_ENGINE)
    QStringList started; // program starts asked for, in order
    int startCode = 33;  // what each start returns
    std::unique_ptr<dunning::Rivovo> app;

private:
    std::unique_ptr<ScriptedPrompter> strictPrompts_;
    std::unique_ptr<DialogScript> strictDialogs_;
};

} // namespace testing
