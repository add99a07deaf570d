#include "common/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>

namespace common {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// Value of a "<key> <number> kB" line of /proc/meminfo, in bytes.
uint64_t meminfoBytes(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string name, unit;
    uint64_t kb;
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == key) return kb * 1024;
    }
    return kUnlimited;
}

// The first number of a file, or `fallback` when there is none ("max" reads as none).
uint64_t fileNumber(const char* path, uint64_t fallback) {
    std::ifstream in(path);
    uint64_t x;
    if (in >> x) return x;
    return fallback;
}

uint64_t cgroupRemaining(const char* limitPath, const char* usagePath) {
    uint64_t limit = fileNumber(limitPath, kUnlimited);
    if (limit == kUnlimited) return limit;
    uint64_t used = fileNumber(usagePath, 0);
    return limit > used ? limit - used : 0;
}

}  // namespace

uint64_t availableMemory() {
    uint64_t budget = meminfoBytes("MemAvailable:");
    budget = std::min(
        budget, cgroupRemaining("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"));
    budget = std::min(budget, cgroupRemaining("/sys/fs/cgroup/memory/memory.limit_in_bytes",
                                              "/sys/fs/cgroup/memory/memory.usage_in_bytes"));
    uint64_t pageBytes = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)), vmPages = 0;
    std::ifstream("/proc/self/statm") >> vmPages;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit lim;
        if (::getrlimit(resource, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
            uint64_t used = vmPages * pageBytes;
            budget = std::min<uint64_t>(budget, lim.rlim_cur > used ? lim.rlim_cur - used : 0);
        }
    }
    return budget / 10 * 9;
}

std::string gigabytes(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return buf;
}

}  // namespace common
