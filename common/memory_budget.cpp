#include "common/memory_budget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace common {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// The start of a small kernel file (at most sizeof buf - 1 bytes), NUL-terminated; empty
// when it cannot be read. Plain reads: no stream, so a probe touches no locale.
template <size_t N>
const char* readSmall(const char* path, char (&buf)[N]) {
    size_t len = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t got;
        while (len < N - 1 && (got = ::read(fd, buf + len, N - 1 - len)) > 0)
            len += static_cast<size_t>(got);
        ::close(fd);
    }
    buf[len] = '\0';
    return buf;
}

// The decimal number at `p` after blanks and line ends, stored in `x`; false when none.
bool scanNumber(const char* p, uint64_t& x) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    x = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) x = x * 10 + (*p - '0');
    return true;
}

// Value of a "<key> <number> kB" line of /proc/meminfo, in bytes.
uint64_t meminfoBytes(const char* key) {
    char buf[8192];
    const size_t keyLen = std::strlen(key);
    for (const char* line = readSmall("/proc/meminfo", buf); *line;) {
        uint64_t kb;
        if (std::strncmp(line, key, keyLen) == 0 && scanNumber(line + keyLen, kb)) return kb * 1024;
        const char* end = std::strchr(line, '\n');
        if (!end) break;
        line = end + 1;
    }
    return kUnlimited;
}

// The first number of a file, or `fallback` when there is none ("max" reads as none).
uint64_t fileNumber(const char* path, uint64_t fallback) {
    char buf[64];
    uint64_t x;
    return scanNumber(readSmall(path, buf), x) ? x : fallback;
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
    // The process's own size counts only against a finite rlimit: read it only then.
    bool sized = false;
    uint64_t used = 0;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit lim;
        if (::getrlimit(resource, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) continue;
        if (!sized)
            used =
                fileNumber("/proc/self/statm", 0) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        sized = true;
        budget = std::min<uint64_t>(budget, lim.rlim_cur > used ? lim.rlim_cur - used : 0);
    }
    return budget / 10 * 9;
}

std::string gigabytes(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return buf;
}

}  // namespace common
