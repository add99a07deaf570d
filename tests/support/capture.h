// Runs code with the process's standard output and standard error captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace testsupport {

struct Captured {
    std::string out;
    std::string err;
};

// Runs `run()` and returns what it wrote to stdout and stderr. Both streams are
// released again when `run` throws, and the exception goes on to the caller.
template <class F>
Captured capture(F&& run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        std::forward<F>(run)();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        throw;
    }
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}

}  // namespace testsupport
