#pragma once

#include "engines.h"
#include "scripted.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace testing {

// What every window test of a program sets up: a database of its own (on
// the engine of the test run), the alias pointing at it, the program starts
// it asks for (Upgrade, Sejfo …) recorded and answered by the test, and, when
// asked for, scripts that fail the test on any message or dialog it did not
// expect instead of waiting on a window.
class SessionBase {
public:
    enum Data { EmptyDatabase, DemoDatabase, NoDatabase };
    enum Prompts { PromptsByTest, StrictPrompts };
    explicit SessionBase(Data data = EmptyDatabase, Prompts prompts = PromptsByTest);
    virtual ~SessionBase();
    SessionBase(const SessionBase &) = delete;
    SessionBase &operator=(const SessionBase &) = delete;

    // Straight into the database, past every view.
    void sql(const QString &statement, const QVariantMap &params = {}) const;
    void sql(const char *statement) const { sql(QString::fromUtf8(statement)); }
    QVariant read(const QString &select) const;
    // The strict scripts (StrictPrompts only): what they met that no test expected.
    ScriptedPrompter &strictPrompts() const { return *strictPrompts_; }
    DialogScript &strictDialogs() const { return *strictDialogs_; }

    TestLocation dir;    // on the engine of the test run (ORDAX_TEST_ENGINE)
    QStringList started; // program starts asked for, in order
    int startCode = 33;  // what each start returns

private:
    std::unique_ptr<ScriptedPrompter> strictPrompts_;
    std::unique_ptr<DialogScript> strictDialogs_;
};

// One start of `Program` as its main() starts it, without the event loop.
// The program object is made at once; tests write their data with sql() and
// then start(), or run its start-up themselves.
template <class Program>
class ProgramSession : public SessionBase {
public:
    explicit ProgramSession(Data data = EmptyDatabase, Prompts prompts = PromptsByTest)
        : SessionBase(data, prompts), app(std::make_unique<Program>())
    {
    }
    ~ProgramSession() override { app.reset(); } // before the alias goes

    bool start() { return app->startUp(); }
    void end() { app.reset(); } // the main window's end starts the backup

    std::unique_ptr<Program> app;
};

} // namespace testing
