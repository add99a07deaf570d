// Test-only kill points for the crash tests of the writers.
//
// In a build configured with SUITE_FAULT_SWITCH (the sanitizer build of
// `make test`), every write and every rename of the suite's file writers is a
// numbered fault point. With SUITE_KILL_AT=<k> in the environment the process
// kills itself with SIGKILL at its k-th point; SUITE_KILL_AT=<k>:<b> at a
// write point first writes b bytes of that write (at most all of it) and
// flushes them, so the file ends inside the data. With SUITE_FAULT_TRACE=<file>
// each point appends "<k> <kind> <bytes> <path>" and a line end to that file
// (bytes: the size of a write, 0 for a rename), so a test
// learns how many points a run passes. Every other build compiles the hooks to
// nothing and reads no environment variable.
#pragma once

#include <cstddef>
#include <string>

namespace common {

#ifdef SUITE_FAULT_SWITCH
// Counts a point; true when it is the chosen one. `prefix` gets the number of
// bytes (at most `n`) that a chosen write puts out before the kill.
bool faultChosen(const char* kind, const std::string& path, size_t n, size_t& prefix);
[[noreturn]] void faultKill();
#endif

// A rename or other step that either happens whole or not at all.
inline void faultPoint([[maybe_unused]] const char* kind,
                       [[maybe_unused]] const std::string& path) {
#ifdef SUITE_FAULT_SWITCH
    size_t prefix;
    if (faultChosen(kind, path, 0, prefix)) faultKill();
#endif
}

// Called before a write of `n` bytes to `path`. At the chosen point it hands
// the prefix length to `writePrefix`, which writes and flushes that many
// bytes, and kills the process.
template <class WritePrefix>
inline void faultWrite([[maybe_unused]] const std::string& path, [[maybe_unused]] size_t n,
                       [[maybe_unused]] WritePrefix writePrefix) {
#ifdef SUITE_FAULT_SWITCH
    size_t prefix;
    if (faultChosen("write", path, n, prefix)) {
        writePrefix(prefix);
        faultKill();
    }
#endif
}

}  // namespace common
