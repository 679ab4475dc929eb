#pragma once

#include "dunning/frame/shared_windows.h"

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

    // Windows the program keeps itself, reached by no other window. New
    // windows belong here rather than in a global pointer.
    common::TFBeus *taxOffices() const { return taxOffices_; }
    common::TFBewoj *voivodeships() const { return voivodeships_; }
    TFRupom *dunningRound() const { return round_; }
    TFGupom *readyForTitle() const { return readyForTitle_; }

protected:
    void createMainWindow() override;
    void createDataModule() override;
    void dataModuleFailed() override;
    void createWindows() override;
    QWidget *mainWidget() const override;

private:
    std::unique_ptr<TDM> dm_;
    common::TFBeus *taxOffices_ = nullptr;     // "Ewidencja Urzędów Skarbowych", action 42
    common::TFBewoj *voivodeships_ = nullptr;  // "Ewidencja województw", action 43
    TFRupom *round_ = nullptr;                 // "Upomnienia dla wszystkich", action 17
    TFGupom *readyForTitle_ = nullptr;         // "Gotowe do tytułu", action 18
};

} // namespace dunning
