// Checks that a call ends on a `common::Error` and that the program, ending
// on it at its entry, would print a standard error that the regular
// expression `pattern` finds: "<program>: <message>\n", or nothing for an
// error printed on standard output.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/error.h"

namespace testsupport {

template <class Run>
testing::AssertionResult raisesError(Run&& run, const std::string& pattern) {
    try {
        run();
    } catch (const common::Error& e) {
        const std::string err =
            e.toStandardOutput() ? "" : std::string(common::programName()) + ": " + e.what() + "\n";
        if (std::regex_search(err, std::regex(pattern))) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "standard error \"" << err << "\" does not match \"" << pattern << "\"";
    }
    return testing::AssertionFailure() << "no error raised";
}

}  // namespace testsupport
