/*
 * Turns an edge list of names into numbered edges in one pass. PieceReader hands over pieces of
 * lines, readLabelledEdges joins the pieces of a long line, and `take` puts each whole line under
 * one counter, numbering the two names of an accepted one through the NameTable.
 * reportLabelledLoad comes later, once the caller knows how many distinct edges are left after
 * merging.
 */
#include "graphprep/label_edges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/error.h"
#include "common/progress.h"
#include "graphprep/graph.h"
#include "graphprep/piece_reader.h"

namespace graphprep {

namespace {

// The line feed counts as blank because lines arrive with it still attached; it must not become
// part of a name.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first two fields of `line`; false when it has fewer.
bool firstTwoFields(std::string_view line, std::string_view& a, std::string_view& b) {
    // Fields after the second are ignored: "a b 0.5" gives a and b.
    std::string_view* out[2] = {&a, &b};
    size_t i = 0;
    for (std::string_view* field : out) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return false;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        *field = line.substr(start, i - start);
    }
    return true;
}

constexpr size_t kChunk = size_t{1} << 20;

}  // namespace

// Chunks are never resized, and growth of chunks_ moves only the pointers, so views handed out
// stay valid. A name that does not fit starts a new chunk, of its own size when longer than 1 MiB;
// the rest of the old chunk stays unused.
std::string_view NameTable::store(std::string_view name) {
    if (chunkSize_ - chunkUsed_ < name.size()) {
        chunkSize_ = std::max(kChunk, name.size());
        chunks_.push_back(std::make_unique<char[]>(chunkSize_));
        chunkUsed_ = 0;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    std::memcpy(at, name.data(), name.size());
    chunkUsed_ += name.size();
    return {at, name.size()};
}

int NameTable::idOf(std::string_view name) {
    auto found = ids_.find(name);
    if (found != ids_.end()) return found->second;
    // The last id given is kMaxNodeId, so that the number of nodes still fits an int.
    if (names_.size() > static_cast<size_t>(kMaxNodeId))
        common::fatal("more than %d distinct names: too many nodes", kMaxNodeId + 1);
    // The key must view the stored copy: the caller's `name` points into a line buffer that is
    // reused.
    const std::string_view kept = store(name);
    const int id = static_cast<int>(names_.size());
    names_.push_back(kept);
    ids_.emplace(kept, id);
    return id;
}

LabelledEdges readLabelledEdges(const std::string& dir) {
    LabelledEdges read;
    read.path = dir + "graph.txt";
    PieceReader in(read.path);
    std::printf("Loading names...\n");
    common::Progress shown("graphprep: loading " + read.path + ", lines");
    LabelCounts& c = read.counts;
    auto take = [&](std::string_view line) {
        if (line[0] == '#' || line[0] == '%') {
            ++c.comments;
            return;
        }
        std::string_view a, b;
        if (!firstTwoFields(line, a, b)) {
            ++c.short_;
            return;
        }
        // Tested before idOf, so a name met only in self loops gets no number.
        if (a == b) {
            ++c.loops;
            return;
        }
        // A separate statement, since the order in which arguments are evaluated is unspecified:
        // the line's first name must be numbered first.
        const int u = read.names.idOf(a);
        read.edges.push(u, read.names.idOf(b));
        if (++c.accepted % 10000000 == 0) std::printf("%lld lines finished\n", c.accepted);
    };
    // A line longer than one piece is put together here; it ends with the
    // piece that ends with a line feed, or with the file.
    std::string longLine;
    bool pending = false;
    const char* s;
    size_t len;
    while (in.next(s, len)) {
        shown.set(in.lineNumber());
        const std::string_view piece(s, len);
        const bool ends = piece.back() == '\n';
        if (!in.startsLine()) {
            longLine.append(piece);
            if (ends) take(longLine);
            pending = !ends;
        } else if (ends) {
            take(piece);
        } else {
            longLine.assign(piece);
            pending = true;
        }
    }
    // A long last line without a line feed was not yet taken inside the loop.
    if (pending) take(longLine);
    c.lines = in.lineNumber();
    return read;
}

void reportLabelledLoad(const LabelledEdges& read, long long distinctEdges) {
    const LabelCounts& c = read.counts;
    common::warn(
        "%s: %lld lines read, %lld edges kept; skipped: %lld comment lines, %lld with fewer "
        "than two names, %lld self loops, %lld repeats",
        read.path.c_str(), c.lines, distinctEdges, c.comments, c.short_, c.loops,
        c.accepted - distinctEdges);
    // An empty file is let through. Otherwise no distinct edge means that nothing was accepted, so
    // one self loop is enough to show that every line with two names was one.
    if (distinctEdges > 0 || c.lines == 0) return;
    const char* why = c.loops > 0             ? "every edge line is a self loop"
                      : c.comments == c.lines ? "every line is a comment (# or %)"
                                              : "no line holds two names";
    common::fatal("%s gives no edge: %s", read.path.c_str(), why);
}

}  // namespace graphprep
