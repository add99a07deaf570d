// The OAT tree build: from the forest lists of the density graph to the tree
// that "index.bin" holds.
//
// Leaves 0..num-1 are the cliques (leaf j weighs its clique's size minus 1);
// for w from the last forest list down to 1, each edge (u, v) of list w in
// stored order creates the next inner node, of weight w, whose children are
// the topmost nodes of u's and v's merged groups (lChild u's, rChild v's);
// every tree root is then hung under the super-root, id `index`, and depths
// are counted from the roots. The node ids, and hence the index files, are
// the same for the same input. Time O(num + forest edges x inverse
// Ackermann); memory 8 bytes per node and 8 more per inner node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tandor/cliques.h"
#include "tandor/density_graph.h"
#include "tandor/oat_index.h"

namespace tandor {

// The tree as a build holds it: 8 bytes per node and 8 more per inner node,
// against 20 per node as records. Weights are not stored: a leaf's is its
// clique's size minus 1, and the inner nodes of one weight are created one
// after another, so a run per weight gives theirs.
struct BuiltTree {
    int num = 0;
    int index = 0;
    std::vector<int> parent;    // per node; the super-root's id for tree roots
    std::vector<int> depth;     // per node
    std::vector<int> children;  // lChild, rChild of inner node num + i at 2i, 2i + 1
    std::vector<std::pair<int, int>> weightRuns;  // (first inner node id, weight)

    // The number of records of "index.bin", the super-root's included.
    size_t recordCount() const { return parent.size() + 1; }
    // Calls put(record) for every record in id order; `cliques` gives the
    // leaves' weights.
    template <class Put>
    void forEachRecord(const CliqueList& cliques, Put put) const;
};

// Builds the tree of `cliques` from the forest lists `mst`.
BuiltTree buildOATTree(const ForestLists& mst, const CliqueList& cliques);

// The bytes of the index as the build reports them: 20 per tree node, 4 per
// clique membership and 4 per node-to-clique entry.
uint64_t indexBytes(const BuiltTree& tree, const CliqueList& cliques,
                    const NodeCliqueLists& node2clique);

template <class Put>
void BuiltTree::forEachRecord(const CliqueList& cliques, Put put) const {
    for (int j = 0; j < num; ++j)
        put(OATNode{parent[j], static_cast<int>(cliques.rowSize(j)) - 1, depth[j], -1, -1});
    size_t run = 0;
    for (int x = num; x < index; ++x) {
        while (run + 1 < weightRuns.size() && weightRuns[run + 1].first <= x) ++run;
        const size_t i = 2 * static_cast<size_t>(x - num);
        put(OATNode{parent[x], weightRuns[run].second, depth[x], children[i], children[i + 1]});
    }
    put(OATNode{-1, 0, -1, -1, -1});
}

}  // namespace tandor
