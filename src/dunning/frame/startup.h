#pragma once

#include "dunning/frame/windows.h"

#include "common/windows/program_frame.h"

#include <memory>

namespace dunning {

class TDM;
class TFRupom;
class TFGupom;

// Start-up and shut-down of rivovo, so that tests run the same sequence as the
// program without entering its event loop.
class Rivovo : public common::WindowProgram {
public:
    Rivovo();
    ~Rivovo() override; // releases the windows; the main window's end starts the backup

    // The windows this program owns; dunning::windows() reaches the same.
    Windows &windows() const { return *windows_; }
    TFRupom *dunningRound() const;
    TFGupom *readyForTitle() const;

protected:
    void createMainWindow() override;
    void createDataModule() override;
    void dataModuleFailed() override;
    void createWindows() override;
    QWidget *mainWidget() const override;

private:
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Windows> windows_; // declared after the data: destroyed before it
};

} // namespace dunning
