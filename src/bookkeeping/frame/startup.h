#pragma once

#include "common/windows/program_frame.h"

#include <memory>

namespace bookkeeping {

class TDM;
class TFMenu;

// Start-up and shut-down of dochody, so that tests run the same sequence as
// the program without entering its event loop.
class Dochody : public common::WindowProgram {
public:
    Dochody();
    ~Dochody() override; // the main window's end starts the backup

    TFMenu *mainWindow() const { return menu_.get(); }
    TDM *dataModule() const { return dm_.get(); }

protected:
    void createMainWindow() override;
    void createDataModule() override;
    void dataModuleFailed() override;
    void createWindows() override;
    QWidget *mainWidget() const override;

private:
    std::unique_ptr<TFMenu> menu_;
    std::unique_ptr<TDM> dm_;
};

} // namespace bookkeeping
