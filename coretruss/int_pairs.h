// Strict scanner for the whitespace-separated integer-pair files of coresearch
// and trusssearch ("graph.txt", "core_index.txt", the query files).
//
// Accepts decimal integers, each an optional '-' followed by digits, separated
// by blanks, tabs, line ends, vertical tabs or form feeds. Calls
// `onPair(a, b, line)` for every pair in file order, `line` being the 1-based
// line of the pair's second integer. Ends the process with
// "<program>: <path> line <L>: ..." on a token that is not an integer, on one
// of more than 17 significant digits (beyond any value a caller accepts) and on a trailing
// unpaired integer. One pass over the text, no allocation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace coretruss {

namespace detail {
inline bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
[[noreturn]] void badToken(const std::string& path, int64_t line, const char* begin,
                           const char* end);
[[noreturn]] void outOfRange(const std::string& path, int64_t line, const char* begin,
                             const char* end);
[[noreturn]] void unpaired(const std::string& path, int64_t line);
}  // namespace detail

template <class OnPair>
void scanIntPairs(const std::string& path, std::string_view text, OnPair&& onPair) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int64_t line = 1;
    int64_t first = 0;
    int64_t firstLine = 0;
    bool haveFirst = false;
    for (;;) {
        while (p != end && detail::isBlank(*p)) {
            line += (*p == '\n');
            ++p;
        }
        if (p == end) break;
        const char* tok = p;
        bool negative = (*p == '-');
        p += negative;
        const char* digits = p;
        uint64_t v = 0;
        while (p != end && detail::isDigit(*p)) {
            v = v * 10 + static_cast<uint64_t>(*p - '0');
            ++p;
        }
        if (p == digits || (p != end && !detail::isBlank(*p))) {
            while (p != end && !detail::isBlank(*p)) ++p;
            detail::badToken(path, line, tok, p);
        }
        if (p - digits > 17) {
            while (p - digits > 1 && *digits == '0') ++digits;
            if (p - digits > 17) detail::outOfRange(path, line, tok, p);
        }
        int64_t value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        if (haveFirst) {
            onPair(first, value, line);
        } else {
            first = value;
            firstLine = line;
        }
        haveFirst = !haveFirst;
    }
    if (haveFirst) detail::unpaired(path, firstLine);
}

}  // namespace coretruss
