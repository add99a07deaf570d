// What the process may still allocate, for checks made before large arrays
// are sized: the smallest of the kernel's MemAvailable, the room left in the
// process's own memory cgroups and the address-space and data rlimits, less
// a tenth kept for everything else the process holds.
//
// The cgroups are those of /proc/self/cgroup (the unified hierarchy, v2, and
// the memory controller's, v1), found where /proc/self/mountinfo says their
// hierarchies are mounted. Each one's limit counts from the process's own
// group up to the top of the mount, since a group's parent may be the tighter
// one: the room of a group is its limit (memory.max, memory.limit_in_bytes)
// less its usage (memory.current, memory.usage_in_bytes), where the file pages
// the kernel reclaims first (inactive_file of memory.stat) count as room.
// Reads about a dozen small /proc and /sys files per call (tens of
// microseconds): call it outside inner loops.
#pragma once

#include <cstdint>
#include <string>

namespace common {

uint64_t availableMemory();

// The room left in the memory cgroups of the process, as above, with every
// path read (/proc/self/cgroup, /proc/self/mountinfo and the mount points it
// names) prefixed by `root` ("" for the running system); UINT64_MAX when no
// limit is set. For tests, which fake the files under a folder.
uint64_t cgroupMemoryLeft(const std::string& root);

// "1.5 GB"-style text of a byte count, for messages.
std::string gigabytes(uint64_t bytes);

}  // namespace common
