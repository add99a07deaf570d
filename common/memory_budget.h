// What the process may still allocate, for checks made before large arrays
// are sized: the kernel's MemAvailable, the remaining limit of the memory
// cgroup (v2 and v1) and the address-space and data rlimits, of which the
// smallest, less a tenth kept for everything else the process holds.
// Reads /proc and /sys once per call: O(1), call it outside inner loops.
#pragma once

#include <cstdint>
#include <string>

namespace common {

uint64_t availableMemory();

// "1.5 GB"-style text of a byte count, for messages.
std::string gigabytes(uint64_t bytes);

}  // namespace common
