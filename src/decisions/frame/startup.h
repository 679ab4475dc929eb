#pragma once

#include "common/windows/program_frame.h"

#include <memory>

namespace decisions {

class TDM;
class TFMenu;

// Start-up and shut-down of decyzje, so that tests run the same sequence as
// the program without entering its event loop.
class Decyzje : public common::OwningWindowProgram<TFMenu, TDM> {
public:
    Decyzje();
    ~Decyzje() override;

protected:
    void dataModuleFailed() override;
    void createWindows() override;
};

} // namespace decisions
