/*
 * Counts fault points against settings taken from the environment; when `faultChosen` returns
 * true, the caller puts out the prefix it was handed and then calls `faultKill`.
 */
#include "common/fault_switch.h"

#ifdef SUITE_FAULT_SWITCH

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace common {

namespace {

struct Switch {
    unsigned long long killAt = 0;  // 0: never
    unsigned long long prefix = ~0ULL;
    int trace = -1;
    unsigned long long seen = 0;

    Switch() {
        if (const char* at = std::getenv("SUITE_KILL_AT")) {
            char* end;
            killAt = std::strtoull(at, &end, 10);
            // "7:100" stops at point 7 after 100 bytes; a plain "7" leaves the maximum, which
            // `faultChosen` cuts down to the whole write.
            if (*end == ':') prefix = std::strtoull(end + 1, nullptr, 10);
        }
        if (const char* path = std::getenv("SUITE_FAULT_TRACE"))
            trace = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
};

Switch& theSwitch() {
    // Built on the first call, so later changes to the environment have no effect.
    static Switch s;
    return s;
}

}  // namespace

bool faultChosen(const char* kind, const std::string& path, size_t n, size_t& prefix) {
    Switch& s = theSwitch();
    ++s.seen;
    if (s.trace >= 0) {
        // Traced before the kill test, so the chosen point is listed too.
        std::string line =
            std::to_string(s.seen) + " " + kind + " " + std::to_string(n) + " " + path + "\n";
        if (::write(s.trace, line.data(), line.size()) < 0) {
            // a lost trace line only shortens the test's list of points
        }
    }
    if (s.seen != s.killAt) return false;
    prefix = s.prefix < n ? static_cast<size_t>(s.prefix) : n;
    return true;
}

// SIGKILL runs no destructors or exit handlers and flushes no stdio buffers.
void faultKill() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);
}

}  // namespace common

#endif
