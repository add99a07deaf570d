// Strict scanner for the whitespace-separated integer-pair files of coresearch
// and trusssearch ("graph.txt", "core_index.txt", the query files).
//
// Accepts decimal integers, each an optional '-' followed by digits, separated
// by white space (blanks, tabs, line ends, carriage returns, vertical tabs or
// form feeds). Calls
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
// by white space (every node id below ten million) are read eight bytes at a
// time, and 64-byte stretches of such integers and white space alone are
// split into tokens at once (common/int_scan.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/int_scan.h"

namespace coretruss {

namespace detail {
// The tokens of the pair files: an optional '-' and decimal digits, ending at
// white space; more than 17 significant digits is out of range.
inline constexpr common::IntRules kPairRules{common::IntRules::Sign::kMinus, 99999999999999999ULL,
                                             common::IntRules::Overflow::kReject,
                                             common::IntRules::Ending::kSpace};

[[noreturn]] void unpaired(const std::string& path, int64_t line);

// Scanning state carried from one block of text to the next.
struct PairCursor {
    explicit PairCursor(const std::string& path) : tokens(path, kPairRules) {}
    common::IntTokens tokens;
    int64_t first = 0;
    int64_t firstLine = 0;
    bool haveFirst = false;
};

// Scans [p, end), which must not end inside a token (the byte at `end`, if
// any, is white space). Plain 64-byte chunks go through
// IntTokens::plainChunks; any other chunk, and the last bytes, token by token
// up to past its end.
template <class OnPair>
void scanBlock(const char* p, const char* const end, PairCursor& c, OnPair& onPair) {
    const auto take = [&c, &onPair](int64_t value, int64_t line) {
        if (c.haveFirst) {
            onPair(c.first, value, line);
        } else {
            c.first = value;
            c.firstLine = line;
        }
        c.haveFirst = !c.haveFirst;
    };
    for (;;) {
        c.tokens.plainChunks(p, end, take);
        const char* const stop = end - p > 64 ? p + 64 : end;
        int64_t value;
        while (p < stop) {
            if (!c.tokens.next(p, end, value)) return;
            take(value, c.tokens.line());
        }
        if (p == end) return;
    }
}

// Reads the file at `path` block by block into `buffer` and hands each block to
// `onBlock(context, begin, end)`, in file order. A block ends just after a
// blank, the last one at the end of the file, so no token is split. Ends the
// process when the file cannot be opened or read.
void readBlocks(const std::string& path, std::vector<char>& buffer,
                void (*onBlock)(void* context, const char* begin, const char* end), void* context);
}  // namespace detail

template <class OnPair>
void scanIntPairs(const std::string& path, std::string_view text, OnPair&& onPair) {
    detail::PairCursor c(path);
    detail::scanBlock(text.data(), text.data() + text.size(), c, onPair);
    if (c.haveFirst) detail::unpaired(path, c.firstLine);
}

template <class OnPair>
void scanIntPairsFile(const std::string& path, OnPair&& onPair) {
    struct Context {
        detail::PairCursor cursor;
        OnPair* onPair;
    } context{detail::PairCursor(path), &onPair};
    std::vector<char> buffer;
    detail::readBlocks(
        path, buffer,
        [](void* raw, const char* begin, const char* end) {
            Context& cx = *static_cast<Context*>(raw);
            detail::scanBlock(begin, end, cx.cursor, *cx.onPair);
        },
        &context);
    if (context.cursor.haveFirst) detail::unpaired(path, context.cursor.firstLine);
}

}  // namespace coretruss
