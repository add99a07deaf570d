// The lenient loader of "graph.txt": columnCount and loadGraph (rules in
// graph.h), and readRawEdges (raw_edges.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/error.h"
#include "common/progress.h"
#include "graphprep/adjacency_build.h"
#include "graphprep/edge_line.h"
#include "graphprep/graph.h"
#include "graphprep/piece_reader.h"
#include "graphprep/raw_edges.h"

namespace graphprep {

int columnCount(const std::string& dir) {
    PieceReader in(dir + "graph.txt");
    int result = 100;
    int counted = 0;
    const char* s;
    size_t len;
    // A binary file is refused by the reader at its first NUL byte.
    while (in.next(s, len) && counted < 10) {
        if (!in.startsLine() || !startsWithDigit(s, len)) continue;
        int tokens = countTokens(s, len);
        if (tokens < 2) continue;
        if (tokens < result) result = tokens;
        ++counted;
    }
    return result;
}

RawEdges readRawEdges(const std::string& dir) {
    RawEdges raw;
    raw.path = dir + "graph.txt";
    // Refuses devices, FIFOs, folders and compressed formats this build cannot read first.
    raw.numCnt = columnCount(dir);
    PieceReader in(raw.path);
    std::printf("Loading text, num_cnt=%d...\n", raw.numCnt);

    common::Progress shown("graphprep: loading " + raw.path + ", lines");
    LoadCounts& c = raw.counts;
    int n = 0;
    const char* s;
    size_t len;
    while (in.next(s, len)) {
        shown.set(in.lineNumber());
        // The rest of a long line (a comment, say) is never an edge line of its own.
        if (!in.startsLine()) continue;
        int u, v;
        LineKind kind = classifyLine(s, len, raw.numCnt, u, v);
        if (kind == LineKind::NoEdge) {
            if (!startsWithDigit(s, len))
                ++c.notDigit;
            else if (countTokens(s, len) != raw.numCnt)
                ++c.columns;
            else
                ++c.noNumber;
            continue;
        }
        if (kind == LineKind::IdOutOfRange)
            common::fatal("%s: line %lld: node id out of range (ids must lie in 0..%d)",
                          raw.path.c_str(), in.lineNumber(), kMaxNodeId);
        if (u == v) {
            ++c.loops;
            continue;
        }
        raw.edges.push(u, v);
        n = std::max({n, u + 1, v + 1});
        if (++c.accepted % 10000000 == 0) std::printf("%lld lines finished\n", c.accepted);
    }
    c.lines = in.lineNumber();
    raw.n = n;
    return raw;
}

namespace {

// Why a file of lines gave no edge, in the terms of the loading rules.
std::string noEdgeReason(const RawEdges& raw) {
    const LoadCounts& c = raw.counts;
    if (c.notDigit == c.lines)
        return "no line starts with a digit; for node names use graphprep graph-compact --labels";
    if (c.columns == 0 && c.noNumber == 0) return "every edge line is a self loop";
    // A column count of 100 with no line of 100 columns: no line starting with a digit
    // holds a second token.
    if (raw.numCnt == 100 && c.noNumber == 0)
        return "no line that starts with a digit holds a second node id";
    return "no line that starts with a digit holds two node ids in a file of " +
           std::to_string(raw.numCnt) + " columns";
}

}  // namespace

void reportLoad(const RawEdges& raw, long long distinctEdges) {
    const LoadCounts& c = raw.counts;
    common::warn(
        "%s: %lld lines read, %lld edges kept; skipped: %lld not starting with a digit, "
        "%lld not of %d columns, %lld without a number in column 2, %lld self loops, "
        "%lld repeats",
        raw.path.c_str(), c.lines, distinctEdges, c.notDigit, c.columns, raw.numCnt, c.noNumber,
        c.loops, c.accepted - distinctEdges);
    if (distinctEdges == 0 && c.lines > 0)
        common::fatal("%s gives no edge: %s", raw.path.c_str(), noEdgeReason(raw).c_str());
}

Adjacency loadGraph(const std::string& dir) {
    RawEdges raw = readRawEdges(dir);
    std::printf("Deduplicating...\n");
    Adjacency g = buildAdjacency(std::move(raw.edges), raw.n);
    std::printf("Graph loaded: n=%d, m=%lld\n", g.n, g.m);
    reportLoad(raw, g.m / 2);
    return g;
}

}  // namespace graphprep
