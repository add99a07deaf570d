// writeEccGraph and writeCpGraph: the graph written as
// a header line "n E" and one line "u v" per edge, u < v, in the order of the
// sorted adjacency lists (u ascending, then v ascending). One pass, O(n + m).
#include <algorithm>

#include "common/atomic_file.h"
#include "common/text_sink.h"
#include "graphprep/graph.h"

namespace graphprep {

namespace {

void writeHeader(common::FileSink& out, const Adjacency& g) { out.pairLine(g.n, g.m / 2); }

void writeEdges(common::FileSink& out, const Adjacency& g) {
    for (int u = 0; u < g.n; ++u) {
        auto list = g.neighbours[u];
        for (auto it = std::upper_bound(list.begin(), list.end(), u); it != list.end(); ++it)
            out.pairLine(u, *it);
    }
}

}  // namespace

void writeEccGraph(const std::string& dir) {
    Adjacency g = loadGraph(dir);
    common::FileSink out(dir + "edges.txt");
    writeHeader(out, g);
    writeEdges(out, g);
    out.finish();
}

// graph.e and graph.meta are written in full under temporary names, then
// renamed into place together with graph.meta as the guard (AtomicFile::
// commitTogether): a failure leaves the old pair, a run stopped in between
// leaves graph.e without graph.meta, which tandor refuses, and never a
// graph.meta beside a graph.e of another run.
void writeCpGraph(const std::string& dir) {
    Adjacency g = loadGraph(dir);
    common::FileSink edges(dir + "graph.e");
    writeEdges(edges, g);
    common::FileSink meta(dir + "graph.meta");
    writeHeader(meta, g);
    common::AtomicFile::commitTogether({&edges.written(), &meta.written()});
}

}  // namespace graphprep
