#pragma once
// One fuzz target: libFuzzer calls it with every input it makes; the replay
// program of the normal build calls it with every file of the target's seed
// corpus. Refusing an input is fine; crashing, hanging or leaking is not.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
