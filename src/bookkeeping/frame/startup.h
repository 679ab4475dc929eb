#pragma once

#include "common/windows/program_frame.h"

#include <memory>

namespace bookkeeping {

class TDM;
class TFMenu;

// Start-up and shut-down of dochody, so that tests run the same sequence as
// the program without entering its event loop.
class Dochody : public common::OwningWindowProgram<TFMenu, TDM> {
public:
    Dochody();
    ~Dochody() override;

protected:
    void dataModuleFailed() override;
    void createWindows() override;
};

} // namespace bookkeeping
