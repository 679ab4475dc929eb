#pragma once

#include "program_session.h"

#include "dunning/frame/startup.h"

namespace testing {
using RivovoSession = ProgramSession<dunning::Rivovo>;
} // namespace testing
