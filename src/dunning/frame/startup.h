#pragma once

#include "dunning/frame/shared_windows.h"

#include <memory>

namespace dunning {

class TDM;

// Start-up and shut-down of rivovo, so that tests run the same sequence as the
// program without entering its event loop.
class Rivovo {
public:
    Rivovo();
    ~Rivovo(); // releases the windows; the main window's end starts the backup

    // Splash, main window and early dialogs, the data module, the other
    // windows. False when the data module failed: the upgrade program has been
    // started and nothing is to be shown.
    bool startUp();
    // startUp() and the event loop; the exit code of the program.
    int run();

    // Windows the program keeps itself, reached by no other window. New
    // windows belong here rather than in a global pointer.
    common::TFBeus *taxOffices() const { return taxOffices_; }
    common::TFBewoj *voivodeships() const { return voivodeships_; }

private:
    std::unique_ptr<TDM> dm_;
    common::TFBeus *taxOffices_ = nullptr;     // "Ewidencja Urzędów Skarbowych", action 42
    common::TFBewoj *voivodeships_ = nullptr;  // "Ewidencja województw", action 43
};

} // namespace dunning
