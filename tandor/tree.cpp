// The OAT tree build (see tree.h).
//
// Memory: one 20-byte record per node created (the leaves, one inner node per
// forest edge and the super-root), nothing else of the tree's size. While the
// forest edges are merged, the `depth` field of every record serves as the
// union-find link from a node to the topmost node of its merged group (full
// path compression, no ranks), which the merge needs and the depth is not yet;
// the depths are set afterwards in one pass over descending ids, which meets
// every parent before its children because a node is created after both of
// them. Time O(num + forest edges x inverse Ackermann).
#include "tandor/tree.h"

#include <sys/time.h>

#include <cstdio>

#include "tandor/timing.h"

namespace {

constexpr size_t kAhead = 16;  // forest edges whose leaf records are requested ahead

}  // namespace

OATTreeArray::OATTreeArray(std::string path, int num, int index,
                           std::vector<std::vector<std::pair<int, int>>>& mst,
                           common::Csr<int>& cliques, common::Csr<int>& node2clique)
    : path(std::move(path)),
      num(num),
      index(index),
      mst(&mst),
      cliques(&cliques),
      node2clique(&node2clique) {}

void OATTreeArray::initLeafNode() {
    for (int j = 0; j < num; ++j)
        nodes[j] = {-1, static_cast<int>(cliques->rowSize(j)) - 1, j, -1, -1};
    index = num;
}

int OATTreeArray::newNode(int w) {
    nodes[index] = {-1, w, index, -1, -1};
    return index++;
}

void OATTreeArray::insertNode(int p, int c) {
    nodes[c].parent = p;
    if (nodes[p].lChild == -1) {
        nodes[p].lChild = c;
    } else {
        nodes[p].rChild = c;
    }
}

// The topmost node of x's merged group, through the links kept in `depth`.
int OATTreeArray::findTop(int x) {
    int top = x;
    while (nodes[top].depth != top) top = nodes[top].depth;
    while (nodes[x].depth != top) {
        const int next = nodes[x].depth;
        nodes[x].depth = top;
        x = next;
    }
    return top;
}

// Hangs every tree root under the super-root; a root has depth 0, any other
// node its parent's depth plus 1.
void OATTreeArray::assignDepths() {
    for (int id = index - 1; id >= 0; --id) {
        OATNode& x = nodes[id];
        if (x.parent == -1) {
            x.parent = index;
            x.depth = 0;
        } else {
            x.depth = nodes[x.parent].depth + 1;
        }
    }
}

void OATTreeArray::buildOATTree() {
    std::printf("Building OAT Tree\n");
    std::fflush(stdout);
    timeval start;
    gettimeofday(&start, nullptr);
    size_t merges = 0;
    for (size_t w = mst->size(); w-- > 1;) merges += (*mst)[w].size();
    nodes.assign(static_cast<size_t>(num) + merges + 1, OATNode{});
    initLeafNode();
    for (size_t w = mst->size(); w-- > 1;) {
        const std::vector<std::pair<int, int>>& edges = (*mst)[w];
        for (size_t i = 0; i < edges.size(); ++i) {
            // The leaves of an edge lie anywhere in the records: those of the
            // edges a few places ahead are requested now, so the misses overlap.
            if (i + kAhead < edges.size()) {
                __builtin_prefetch(&nodes[edges[i + kAhead].first]);
                __builtin_prefetch(&nodes[edges[i + kAhead].second]);
            }
            const auto [u, v] = edges[i];
            const int a = findTop(u);
            const int b = findTop(v);
            const int x = newNode(static_cast<int>(w));
            insertNode(x, a);
            insertNode(x, b);
            nodes[a].depth = x;
            nodes[b].depth = x;
        }
    }
    nodes[index] = OATNode{};
    nodes[index].weight = 0;
    assignDepths();
    std::fprintf(stderr, "finish building\n");
    std::fflush(stderr);
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("oat processing time, %lld us\n", elapsedMicros(start, end));
    // 64-bit arithmetic throughout: 20 x index alone passes 2^31 beyond about
    // 107 million tree nodes.
    const uint64_t bytes = 20 * static_cast<uint64_t>(index) +
                           4 * static_cast<uint64_t>(cliques->values().size()) +
                           4 * static_cast<uint64_t>(node2clique->values().size());
    std::printf("memory size: %g M\n", static_cast<double>(bytes) / 1000000);
    std::fflush(stdout);
    output_index();
}
