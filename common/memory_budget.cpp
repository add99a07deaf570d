#include "common/memory_budget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace common {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// The start of a kernel file (at most `most` bytes); empty when it cannot be
// read. Plain reads: no stream, so a probe touches no locale.
std::string readSmall(const std::string& path, size_t most = 4096) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    text.resize(most);
    size_t len = 0;
    ssize_t got;
    while (len < most && (got = ::read(fd, text.data() + len, most - len)) > 0)
        len += static_cast<size_t>(got);
    ::close(fd);
    text.resize(len);
    return text;
}

// The decimal number at the start of `s` after blanks, stored in `x`; false
// when none ("max" reads as none).
bool scanNumber(std::string_view s, uint64_t& x) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    x = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        x = x * 10 + static_cast<uint64_t>(s[i] - '0');
    return true;
}

// The lines of `text`, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The number after `key` on the line of `text` that starts with it; kUnlimited
// when there is none.
uint64_t keyedNumber(std::string_view text, std::string_view key) {
    for (std::string_view line : linesOf(text)) {
        uint64_t x;
        if (line.substr(0, key.size()) == key && scanNumber(line.substr(key.size()), x)) return x;
    }
    return kUnlimited;
}

uint64_t fileNumber(const std::string& path, uint64_t fallback) {
    uint64_t x;
    return scanNumber(readSmall(path, 64), x) ? x : fallback;
}

// Fields of a line split at blanks.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A mountinfo path with its octal escapes ("\040" for a blank) decoded.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool hasItem(std::string_view list, std::string_view item) {
    while (true) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == item) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

// One cgroup hierarchy of the process: its files' names and where it is.
struct Hierarchy {
    bool v2;
    std::string mountPoint;  // with the root prefix
    std::string mountRoot;   // the group the mount shows at its mount point
    std::string group;       // the process's group, from /proc/self/cgroup
};

// The room of one group: limit less the usage that the kernel cannot reclaim at once.
uint64_t groupRoom(const std::string& dir, bool v2) {
    const uint64_t limit =
        fileNumber(dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes"), kUnlimited);
    if (limit == kUnlimited) return kUnlimited;
    uint64_t used = fileNumber(dir + (v2 ? "/memory.current" : "/memory.usage_in_bytes"), 0);
    const uint64_t cache = keyedNumber(readSmall(dir + "/memory.stat", 8192),
                                       v2 ? "inactive_file " : "total_inactive_file ");
    if (cache != kUnlimited) used -= std::min(used, cache);
    return limit > used ? limit - used : 0;
}

// The smallest room from the process's group up to the top of the mount.
uint64_t hierarchyRoom(const Hierarchy& h) {
    std::string rel = h.group;
    if (h.mountRoot != "/") {
        // A mount of a subtree (a container's): the groups above it are not visible.
        if (rel.compare(0, h.mountRoot.size(), h.mountRoot) == 0 &&
            (rel.size() == h.mountRoot.size() || rel[h.mountRoot.size()] == '/'))
            rel.erase(0, h.mountRoot.size());
        else
            rel.clear();
    }
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    uint64_t room = kUnlimited;
    for (;;) {
        room = std::min(room, groupRoom(h.mountPoint + rel, h.v2));
        if (rel.empty()) return room;
        const size_t slash = rel.rfind('/');
        rel.erase(slash == std::string::npos ? 0 : slash);
    }
}

}  // namespace

uint64_t cgroupMemoryLeft(const std::string& root) {
    const std::string cgroups = readSmall(root + "/proc/self/cgroup", 1 << 16);
    const std::string mounts = readSmall(root + "/proc/self/mountinfo", 1 << 20);
    std::vector<Hierarchy> found;
    for (std::string_view line : linesOf(mounts)) {
        const std::vector<std::string_view> f = fieldsOf(line);
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        // "<id> <parent> <dev> <root> <mount point> <options> [tags] - <type> <source> <options>"
        if (dash + 3 >= f.size()) continue;
        const bool v2 = f[dash + 1] == "cgroup2";
        if (!v2 && !(f[dash + 1] == "cgroup" && hasItem(f[dash + 3], "memory"))) continue;
        found.push_back({v2, root + unescape(f[4]), unescape(f[3]), ""});
    }
    uint64_t room = kUnlimited;
    for (std::string_view line : linesOf(cgroups)) {
        // "<hierarchy id>:<controllers>:<group>"
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const bool v2 = line.substr(0, first) == "0" && controllers.empty();
        if (!v2 && !hasItem(controllers, "memory")) continue;
        for (Hierarchy h : found) {
            if (h.v2 != v2) continue;
            h.group = std::string(line.substr(second + 1));
            room = std::min(room, hierarchyRoom(h));
        }
    }
    return room;
}

uint64_t availableMemory() {
    std::string root;
#ifdef SUITE_FAULT_SWITCH
    // Test builds: the files of a faked system under a folder.
    if (const char* faked = std::getenv("SUITE_MEMORY_ROOT")) root = faked;
#endif
    uint64_t budget = keyedNumber(readSmall(root + "/proc/meminfo", 8192), "MemAvailable:");
    if (budget != kUnlimited) budget *= 1024;
    budget = std::min(budget, cgroupMemoryLeft(root));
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
