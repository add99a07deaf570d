// Graph::create_graph_ecc and Graph::create_graph_clip: the graph written as
// a header line "n E" and one line "u v" per edge, u < v, in the order of the
// sorted adjacency lists (u ascending, then v ascending). One pass, O(n + m).
#include <algorithm>

#include "graphprep/graph.h"
#include "graphprep/text_sink.h"

namespace {

void writeHeader(TextSink& out, const Adjacency& g) {
    out.number(g.n).put(' ').number(g.m / 2).put('\n');
}

void writeEdges(TextSink& out, const Adjacency& g) {
    for (int u = 0; u < g.n; ++u) {
        auto list = g.of(u);
        for (auto it = std::upper_bound(list.begin(), list.end(), u); it != list.end(); ++it)
            out.number(u).put(' ').number(*it).put('\n');
    }
}

}  // namespace

void Graph::create_graph_ecc(std::string dir) {
    Adjacency g = load(dir);
    TextSink out(dir + "edges.txt");
    writeHeader(out, g);
    writeEdges(out, g);
    out.finish();
}

// graph.e is completed before graph.meta is created, so a failure leaves no
// temporary file behind and never a half-written file under either name.
void Graph::create_graph_clip(std::string dir) {
    Adjacency g = load(dir);
    TextSink edges(dir + "graph.e");
    writeEdges(edges, g);
    edges.finish();
    TextSink meta(dir + "graph.meta");
    writeHeader(meta, g);
    meta.finish();
}
