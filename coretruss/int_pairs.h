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
// `scanIntPairs` scans text held in memory; `scanIntPairBatchesFile` streams a
// file through a block buffer of about a megabyte (growing only for a longer
// token), so the file text is never held whole. Both make one pass over the
// text and allocate nothing per token. Integers of up to seven digits followed
// by white space (every node id below ten million) are read eight bytes at a
// time, and 64-byte stretches of such integers and white space alone are
// split into tokens at once (common/int_scan.h). `scanIntPairBatches` and
// `scanIntPairBatchesFile` hand the pairs over as batches of up to 128
// (PairBatch), so that a caller's loop over them keeps its state in registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/int_scan.h"

namespace coretruss {

// Pairs handed over together: pair i is (first(i), second(i)), the second
// integer being on line(i). Every batch comes before any later token is read.
struct PairBatch {
    const int64_t* values;  // 2 * size integers, in file order
    const int64_t* lines;   // entry 2 * i + 1: the line of pair i's second integer
    size_t size;

    int64_t first(size_t i) const { return values[2 * i]; }
    int64_t second(size_t i) const { return values[2 * i + 1]; }
    int64_t line(size_t i) const { return lines[2 * i + 1]; }
};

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
// any, is white space), handing its pairs to `onPairs(batch)` in file order.
// Plain 64-byte chunks go through IntTokens::plainChunks into a local array
// that is handed over as one batch; any other chunk, and the last bytes, token
// by token up to past its end, each pair as a batch of its own. Every pair is
// handed over before a later token is read, so a caller's message about a
// pair comes before any about a later token.
template <class OnPairs>
void scanBlock(const char* p, const char* const end, PairCursor& c, OnPairs& onPairs) {
    constexpr size_t kTokens = 8 * common::IntTokens::kChunkTokens;
    int64_t values[kTokens];
    int64_t lines[kTokens];
    for (;;) {
        const size_t held = c.haveFirst ? 1 : 0;
        values[0] = c.first;
        lines[0] = c.firstLine;
        const size_t room = kTokens - held;
        const size_t decoded = c.tokens.plainChunks(p, end, values + held, lines + held, room);
        const size_t count = held + decoded;
        if (count >= 2) onPairs(PairBatch{values, lines, count / 2});
        c.haveFirst = count % 2 == 1;
        if (c.haveFirst) {
            c.first = values[count - 1];
            c.firstLine = lines[count - 1];
        }
        // Stopped for room alone: the next chunk may be plain too.
        if (room - decoded < common::IntTokens::kChunkTokens && end - p >= 72) continue;
        const char* const stop = end - p > 64 ? p + 64 : end;
        while (p < stop) {
            int64_t value;
            if (!c.tokens.next(p, end, value)) return;
            if (c.haveFirst) {
                values[0] = c.first;
                values[1] = value;
                lines[1] = c.tokens.line();
                onPairs(PairBatch{values, lines, 1});
            } else {
                c.first = value;
                c.firstLine = c.tokens.line();
            }
            c.haveFirst = !c.haveFirst;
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

// The pairs of `text` as batches, in file order (see scanBlock).
template <class OnPairs>
void scanIntPairBatches(const std::string& path, std::string_view text, OnPairs&& onPairs) {
    detail::PairCursor c(path);
    detail::scanBlock(text.data(), text.data() + text.size(), c, onPairs);
    if (c.haveFirst) detail::unpaired(path, c.firstLine);
}

// The pairs of the file at `path` as batches, in file order.
template <class OnPairs>
void scanIntPairBatchesFile(const std::string& path, OnPairs&& onPairs) {
    struct Context {
        detail::PairCursor cursor;
        OnPairs* onPairs;
    } context{detail::PairCursor(path), &onPairs};
    std::vector<char> buffer;
    detail::readBlocks(
        path, buffer,
        [](void* raw, const char* begin, const char* end) {
            Context& cx = *static_cast<Context*>(raw);
            detail::scanBlock(begin, end, cx.cursor, *cx.onPairs);
        },
        &context);
    if (context.cursor.haveFirst) detail::unpaired(path, context.cursor.firstLine);
}

namespace detail {
// The batch handler that passes every pair of a batch to `onPair(a, b, line)`.
template <class OnPair>
auto eachPair(OnPair& onPair) {
    return [&onPair](const PairBatch& batch) {
        for (size_t i = 0; i < batch.size; ++i)
            onPair(batch.first(i), batch.second(i), batch.line(i));
    };
}
}  // namespace detail

template <class OnPair>
void scanIntPairs(const std::string& path, std::string_view text, OnPair&& onPair) {
    scanIntPairBatches(path, text, detail::eachPair(onPair));
}

}  // namespace coretruss
