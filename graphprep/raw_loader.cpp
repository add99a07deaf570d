// The lenient loader of "graph.txt": Graph::get_edge, get_num_cnt, load and
// get_graph_from_txt (rules in graph.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/error.h"
#include "graphprep/adjacency_build.h"
#include "graphprep/edge_line.h"
#include "graphprep/graph.h"
#include "graphprep/piece_reader.h"

bool Graph::get_edge(char* line, int& u, int& v, int num_cnt) {
    size_t len = std::strlen(line);
    if (!startsWithDigit(line, len)) return false;
    LineKind kind = classifyLine(line, len, num_cnt, u, v);
    for (size_t p = 0; p < len; ++p)
        if (!(static_cast<unsigned char>(line[p] - '0') < 10 || line[p] == '.')) line[p] = '\0';
    return kind == LineKind::Edge;
}

int Graph::get_num_cnt(std::string dir) {
    PieceReader in(dir + "graph.txt");
    int result = 100;
    int counted = 0;
    const char* s;
    size_t len;
    while (in.next(s, len) && counted < 10) {
        if (!in.startsLine() || !startsWithDigit(s, len)) continue;
        int tokens = countTokens(s, len);
        if (tokens < 2) continue;
        if (tokens < result) result = tokens;
        ++counted;
    }
    return result;
}

Adjacency Graph::load(std::string dir) {
    std::string path = dir + "graph.txt";
    int numCnt = get_num_cnt(dir);
    PieceReader in(path);
    std::printf("Loading text, num_cnt=%d...\n", numCnt);

    EdgeList edges;
    int n = 0;
    long long accepted = 0;
    const char* s;
    size_t len;
    while (in.next(s, len)) {
        // The rest of a long line (a comment, say) is never an edge line of its own.
        if (!in.startsLine()) continue;
        int u, v;
        LineKind kind = classifyLine(s, len, numCnt, u, v);
        if (kind == LineKind::NoEdge) continue;
        if (kind == LineKind::IdOutOfRange)
            common::fatal("%s: line %lld: node id out of range (ids must lie in 0..%d)",
                          path.c_str(), in.lineNumber(), kMaxNodeId);
        if (u == v) continue;
        edges.push(u, v);
        n = std::max({n, u + 1, v + 1});
        if (++accepted % 10000000 == 0) std::printf("%lld lines finished\n", accepted);
    }

    std::printf("Deduplicating...\n");
    Adjacency g = buildAdjacency(std::move(edges), n);
    std::printf("Graph loaded: n=%d, m=%lld\n", g.n, g.m);
    return g;
}

void Graph::get_graph_from_txt(std::string dir, std::vector<std::vector<int>>& adj, int& n,
                               long long& m) {
    Adjacency g = load(std::move(dir));
    adj.resize(static_cast<size_t>(g.n));
    for (int u = 0; u < g.n; ++u) {
        auto list = g.of(u);
        adj[u].assign(list.begin(), list.end());
    }
    n = g.n;
    m = g.m;
}
