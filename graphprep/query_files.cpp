// Graph::create_query_ecc and Graph::create_query_clip: random query nodes.
//
// A query node is drawn as r = rand() mod n, repeated until r has at least
// four distinct neighbours. rand() is never seeded, so a run draws the same
// nodes every time on the same C library; draws are independent, so a node
// may come more than once. A graph without any such node ends the run with a
// message before any file is created (the draw would never end).
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "common/error.h"
#include "common/text_sink.h"
#include "graphprep/graph.h"

namespace graphprep {

namespace {

constexpr size_t kMinQueryDegree = 4;

void requireQueryNode(const Adjacency& g, const std::string& dir, int q) {
    if (q == 0) return;
    for (int u = 0; u < g.n; ++u)
        if (g.neighbours.rowSize(u) >= kMinQueryDegree) return;
    common::fatal("%sgraph.txt: no node has four or more neighbours, so no query node can be drawn",
                  dir.c_str());
}

int drawQueryNode(const Adjacency& g) {
    int r;
    do r = std::rand() % g.n;
    while (g.neighbours.rowSize(r) < kMinQueryDegree);
    return r;
}

Adjacency loadForQueries(const std::string& dir, int q) {
    Adjacency g = Graph::load(dir);
    std::printf("creating query: n=%d n_query=%d\n", g.n, q);
    requireQueryNode(g, dir, q);
    return g;
}

}  // namespace

void Graph::create_query_ecc(std::string dir, int q) {
    Adjacency g = loadForQueries(dir, q);
    common::FileSink out(dir + "query_ecc.txt");
    out.number(q).put('\n');
    for (int i = 0; i < q; ++i) out.put('1').put(' ').number(drawQueryNode(g)).put('\n');
    out.finish();
}

void Graph::create_query_clip(std::string dir, int q) {
    Adjacency g = loadForQueries(dir, q);
    common::FileSink out(dir + "query1.txt");
    for (int i = 0; i < q; ++i) out.number(drawQueryNode(g)).put('\n');
    out.finish();
}

}  // namespace graphprep
