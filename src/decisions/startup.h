#pragma once

#include <memory>

class QDialog;

namespace decisions {

class TDM;
class TFMenu;

// Start-up and shut-down of decyzje, so that tests run the same sequence as
// the program without entering its event loop.
class Decyzje {
public:
    Decyzje();
    ~Decyzje(); // the main window's end starts the backup

    // Splash, main window, the data module, the other windows. False when the
    // data module failed: nothing is to be shown.
    bool startUp();
    int run();

    TFMenu *mainWindow() const { return menu_.get(); }
    TDM *dataModule() const { return dm_.get(); }

private:
    std::unique_ptr<TFMenu> menu_;
    std::unique_ptr<TDM> dm_;
};

} // namespace decisions
