// Graph::create_graph_ecc and Graph::create_graph_clip: the graph written as
// a header line "n E" and one line "u v" per edge, u < v, in the order of the
// sorted adjacency lists (u ascending, then v ascending). One pass, O(n + m).
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/atomic_file.h"
#include "common/error.h"
#include "common/fault_switch.h"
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

void Graph::create_graph_ecc(std::string dir) {
    Adjacency g = load(dir);
    common::FileSink out(dir + "edges.txt");
    writeHeader(out, g);
    writeEdges(out, g);
    out.finish();
}

// The old graph.meta is removed once the new graph.e is on disk under its
// temporary name, and the new graph.meta is renamed into place only after
// graph.e, so a run stopped at any moment never leaves a graph.meta
// beside a graph.e of another run: either the old pair, graph.e without
// graph.meta, or the new pair.
void Graph::create_graph_clip(std::string dir) {
    Adjacency g = load(dir);
    const std::string metaPath = dir + "graph.meta";
    common::FileSink edges(dir + "graph.e");
    writeEdges(edges, g);
    edges.sync();
    if (::unlink(metaPath.c_str()) != 0 && errno != ENOENT)
        common::fatal("cannot remove the old %s: %s", metaPath.c_str(),
                      common::errnoText().c_str());
    common::syncParentDirectory(metaPath);
    common::faultPoint("unlink", metaPath);
    edges.finish();
    common::FileSink meta(metaPath);
    writeHeader(meta, g);
    meta.finish();
}

}  // namespace graphprep
