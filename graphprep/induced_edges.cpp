// writeInducedEdgeFiles: the edges that each node-set file induces.
//
// A node-set file is a whitespace-separated sequence of decimal integers,
// each an optional sign and digits: a count c, then c node ids in 0..n-1; nothing
// after the c-th id is read. A missing file, a missing or negative count,
// fewer ids than the count, or an id outside 0..n-1 ends the run with a
// message naming the file. The induced edge file holds the number of edges,
// then each edge "u v" with u < v, ordered by u and then v. A node-set file
// is read as graph.txt is (input_stream.h): a compressed one as its text.
// Time per file O(file size + n + m); memory n bytes for the marks.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/error.h"
#include "common/int_scan.h"
#include "common/text_sink.h"
#include "graphprep/graph.h"
#include "graphprep/input_stream.h"

namespace graphprep {

namespace {

// The integers of a node-set file: white space, then an optional sign and
// decimal digits; the byte after the digits is not looked at. A value that
// passes 2^40 stops growing (far outside the int range, never wrapping).
constexpr common::IntRules kNodeSetRules{
    common::IntRules::Sign::kPlusMinus, (uint64_t{1} << 40) - 1, common::IntRules::Overflow::kClamp,
    common::IntRules::Ending::kAnyByte};

// Reads the next integer of `text` from `pos`; false when no integer starts
// after the white space (`pos` then stands after it).
bool scanInteger(const std::string& text, size_t& pos, int64_t& value) {
    while (pos < text.size() && common::isSpace(text[pos])) ++pos;
    const char* p = text.data() + pos;
    if (common::scanInt(p, text.data() + text.size(), kNodeSetRules, value) !=
        common::IntStatus::kOk)
        return false;
    pos = static_cast<size_t>(p - text.data());
    return true;
}

// The marks of the node set in `path`: mark[u] is 1 exactly for the ids it lists.
std::vector<unsigned char> readNodeSet(const std::string& path, int n) {
    std::string text = readText(path);
    size_t pos = 0;
    int64_t count;
    if (!scanInteger(text, pos, count))
        common::fatal("%s: does not start with a node count", path.c_str());
    if (count < 0)
        common::fatal("%s: negative node count %lld", path.c_str(), static_cast<long long>(count));
    std::vector<unsigned char> mark(static_cast<size_t>(n), 0);
    for (int64_t i = 1; i <= count; ++i) {
        int64_t id;
        if (!scanInteger(text, pos, id)) {
            if (pos == text.size())
                common::fatal("%s: holds %lld node ids, fewer than its count %lld", path.c_str(),
                              static_cast<long long>(i - 1), static_cast<long long>(count));
            common::fatal("%s: node id %lld of %lld is not a number", path.c_str(),
                          static_cast<long long>(i), static_cast<long long>(count));
        }
        if (id < 0 || id >= n)
            common::fatal("%s: node id %lld is outside the graph's nodes 0..%d", path.c_str(),
                          static_cast<long long>(id), n - 1);
        mark[static_cast<size_t>(id)] = 1;
    }
    return mark;
}

template <class Visit>
void forEachInducedEdge(const Adjacency& g, const std::vector<unsigned char>& mark, Visit visit) {
    for (int u = 0; u < g.n; ++u) {
        if (!mark[u]) continue;
        for (int v : g.neighbours[u])
            if (u < v && mark[v]) visit(u, v);
    }
}

void writeInducedEdges(const Adjacency& g, const std::string& input, const std::string& output) {
    std::vector<unsigned char> mark = readNodeSet(input, g.n);
    long long edges = 0;
    forEachInducedEdge(g, mark, [&](int, int) { ++edges; });
    common::FileSink out(output);
    out.number(edges).put('\n');
    forEachInducedEdge(g, mark, [&](int u, int v) { out.pairLine(u, v); });
    out.finish();
}

}  // namespace

void writeInducedEdgeFiles(const std::string& dir, const std::string& prefix, int count) {
    Adjacency g = loadGraph(dir);
    for (int i = 1; i <= count; ++i) {
        std::string input = dir + prefix + std::to_string(i) + ".txt";
        std::string output = dir + prefix + "edge_" + std::to_string(i) + ".txt";
        std::printf("file_input=%s\n", input.c_str());
        std::printf("file_output=%s\n", output.c_str());
        writeInducedEdges(g, input, output);
    }
}

}  // namespace graphprep
