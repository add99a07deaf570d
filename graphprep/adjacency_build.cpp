/*
 * Turns an edge list into symmetric CSR rows by walking the blocks twice: the first walk sizes
 * each row, the second fills it.
 */
#include "graphprep/adjacency_build.h"

#include <utility>

#include "common/csr.h"

namespace graphprep {

Adjacency buildAdjacency(EdgeList&& edges, int n) {
    common::CsrBuilder<int> rows(static_cast<size_t>(n));
    for (const auto& block : edges.blocks_)
        for (auto [u, v] : block) {
            rows.count(static_cast<size_t>(u));
            rows.count(static_cast<size_t>(v));
        }
    rows.startFill();
    for (auto& block : edges.blocks_) {
        for (auto [u, v] : block) {
            rows.fill(static_cast<size_t>(u), v);
            rows.fill(static_cast<size_t>(v), u);
        }
        // Swapping with an empty vector frees the block's memory at once; clear() would keep its
        // capacity.
        std::vector<EdgeList::Edge>().swap(block);
    }
    edges.blocks_.clear();
    edges.size_ = 0;

    Adjacency g;
    g.n = n;
    g.neighbours = rows.finishSortedUnique();
    // Taken after repeats are dropped, so each distinct edge counts twice.
    g.m = static_cast<long long>(g.neighbours.values().size());
    return g;
}

}  // namespace graphprep
