// Strict scanner for the whitespace-separated integer-pair files of coresearch
// and trusssearch ("graph.txt", "core_index.txt", the query files).
//
// Accepts decimal integers, each an optional '-' followed by digits, separated
// by blanks, tabs, line ends, vertical tabs or form feeds. Calls
// `onPair(a, b, line)` for every pair in file order, `line` being the 1-based
// line of the pair's second integer. Ends the process with
// "<program>: <path> line <L>: ..." on a token that is not an integer, on one
// of more than 17 significant digits (beyond any value a caller accepts) and on a trailing
// unpaired integer.
//
// `scanIntPairs` scans text held in memory; `scanIntPairsFile` streams a file
// through a block buffer of about a megabyte (growing only for a longer
// token), so the file text is never held whole. Both make one pass over the
// text and allocate nothing per token. Integers of up to seven digits followed
// by a blank (every node id below ten million) are read eight bytes at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// The high bit of every byte of `w` that is not an ASCII digit. Exact for the
// bytes up to and including the first non-digit; later bytes may be wrong.
inline uint64_t nonDigitBytes(uint64_t w) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr uint64_t kThree = 0x3030303030303030ULL;
    // A byte is a digit when it and the byte plus 6 both have high nibble 3.
    const uint64_t y = ((w & kHigh) ^ kThree) | (((w + 0x0606060606060606ULL) & kHigh) ^ kThree);
    return (((y & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | y) & 0x8080808080808080ULL;
}

// The value of the first `k` bytes of `w` (1 <= k <= 7), all ASCII digits,
// the first byte being the leading digit.
inline uint64_t leadingDigitsValue(uint64_t w, int k) {
    uint64_t v = (w - 0x3030303030303030ULL) << (8 * (8 - k));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
         ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
        32;
    return static_cast<uint32_t>(v);
}

// Scanning state carried from one block of text to the next.
struct PairCursor {
    int64_t line = 1;
    int64_t first = 0;
    int64_t firstLine = 0;
    bool haveFirst = false;
};

// Scans [p, end), which must not end inside a token (the byte at `end`, if
// any, is a blank).
template <class OnPair>
void scanBlock(const std::string& path, const char* p, const char* const end, PairCursor& c,
               OnPair& onPair) {
    for (;;) {
        while (p != end && isBlank(*p)) {
            c.line += (*p == '\n');
            ++p;
        }
        if (p == end) break;
        int64_t value;
        uint64_t stop = 0;
        uint64_t w = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (end - p >= 8) {
                std::memcpy(&w, p, 8);
                stop = nonDigitBytes(w);
            }
        }
        const int k = stop ? std::countr_zero(stop) >> 3 : 0;
        if (k > 0 && isBlank(p[k])) {
            value = static_cast<int64_t>(leadingDigitsValue(w, k));
            p += k;
        } else {
            const char* tok = p;
            const bool negative = (*p == '-');
            p += negative;
            const char* digits = p;
            uint64_t v = 0;
            while (p != end && isDigit(*p)) {
                v = v * 10 + static_cast<uint64_t>(*p - '0');
                ++p;
            }
            if (p == digits || (p != end && !isBlank(*p))) {
                while (p != end && !isBlank(*p)) ++p;
                badToken(path, c.line, tok, p);
            }
            if (p - digits > 17) {
                while (p - digits > 1 && *digits == '0') ++digits;
                if (p - digits > 17) outOfRange(path, c.line, tok, p);
            }
            value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        }
        if (c.haveFirst) {
            onPair(c.first, value, c.line);
        } else {
            c.first = value;
            c.firstLine = c.line;
        }
        c.haveFirst = !c.haveFirst;
    }
}

// Reads the file at `path` block by block into `buffer` and hands each block to
// `onBlock(context, begin, end)`, in file order. A block ends just after a
// blank, the last one at the end of the file, so no token is split. Ends the
// process when the file cannot be opened or read.
void readBlocks(const std::string& path, std::vector<char>& buffer,
                void (*onBlock)(void* context, const char* begin, const char* end),
                void* context);
}  // namespace detail

template <class OnPair>
void scanIntPairs(const std::string& path, std::string_view text, OnPair&& onPair) {
    detail::PairCursor c;
    detail::scanBlock(path, text.data(), text.data() + text.size(), c, onPair);
    if (c.haveFirst) detail::unpaired(path, c.firstLine);
}

template <class OnPair>
void scanIntPairsFile(const std::string& path, OnPair&& onPair) {
    struct Context {
        const std::string* path;
        detail::PairCursor cursor;
        OnPair* onPair;
    } context{&path, {}, &onPair};
    std::vector<char> buffer;
    detail::readBlocks(
        path, buffer,
        [](void* raw, const char* begin, const char* end) {
            Context& cx = *static_cast<Context*>(raw);
            detail::scanBlock(*cx.path, begin, end, cx.cursor, *cx.onPair);
        },
        &context);
    if (context.cursor.haveFirst) detail::unpaired(path, context.cursor.firstLine);
}

}  // namespace coretruss
