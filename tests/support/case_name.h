// Names of the cases of a parameterized test as ctest lists them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

// "gaps, tabs, CR LF" -> "GapsTabsCRLF": each word capitalised, every
// character that is not a letter or a digit dropped. Descriptions of one table
// must stay distinct after this, as GoogleTest rejects repeated names.
inline std::string caseName(std::string_view description) {
    std::string name;
    bool wordStart = true;
    for (char ch : description) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for parameters with a `name` member.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace testsupport
