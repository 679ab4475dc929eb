#pragma once

#include <memory>

namespace bookkeeping {

class TDM;
class TFMenu;

// Start-up and shut-down of dochody, so that tests run the same sequence as
// the program without entering its event loop.
class Dochody {
public:
    Dochody();
    ~Dochody(); // the main window's end starts the backup

    // Splash, main window, the data module, the other windows. False when the
    // data module failed: Upgrade has been started and nothing is shown.
    bool startUp();
    int run();

    TFMenu *mainWindow() const { return menu_.get(); }
    TDM *dataModule() const { return dm_.get(); }

private:
    std::unique_ptr<TFMenu> menu_;
    std::unique_ptr<TDM> dm_;
};

} // namespace bookkeeping
