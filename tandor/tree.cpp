// The OAT tree build (see tree.h).
//
// Memory: the compact tree of BuiltTree, 8 bytes per node (parent and depth)
// and 8 more per inner node (its children), 24 bytes per clique for a forest
// that joins nearly all of them, against 40 for two records per clique. While
// the forest edges are merged, `depth` serves as the union-find link from a
// node to the topmost node of its merged group (full path compression, no
// ranks), which the merge needs and the depth is not yet; the depths are set
// afterwards in one pass over descending ids, which meets every parent before
// its children because a node is created after both of them. Time
// O(num + forest edges x inverse Ackermann).
#include "tandor/tree.h"

#include <sys/time.h>

#include "tandor/timing.h"

namespace tandor {

namespace {

constexpr size_t kAhead = 16;  // forest edges whose leaves' links are requested ahead

}  // namespace

OATTreeArray::OATTreeArray(std::string dir, int cliqueCount, int root,
                           std::vector<std::vector<std::pair<int, int>>>& forest,
                           common::Csr<int>& cliqueRows, common::Csr<int>& nodeLists)
    : path(std::move(dir)),
      num(cliqueCount),
      index(root),
      mst(&forest),
      cliques(&cliqueRows),
      node2clique(&nodeLists) {}

void OATTreeArray::initLeafNode() {
    for (int j = 0; j < num; ++j) built.depth[j] = j;
    index = num;
}

int OATTreeArray::newNode(int w) {
    if (built.weightRuns.empty() || built.weightRuns.back().second != w)
        built.weightRuns.emplace_back(index, w);
    built.depth[index] = index;
    return index++;
}

void OATTreeArray::insertNode(int p, int c) {
    built.parent[c] = p;
    int* pair = built.children.data() + 2 * static_cast<size_t>(p - num);
    if (pair[0] == -1) {
        pair[0] = c;
    } else {
        pair[1] = c;
    }
}

// The topmost node of x's merged group, through the links kept in `depth`.
int OATTreeArray::findTop(int x) {
    std::vector<int>& link = built.depth;
    int top = x;
    while (link[top] != top) top = link[top];
    while (link[x] != top) {
        const int next = link[x];
        link[x] = top;
        x = next;
    }
    return top;
}

// Hangs every tree root under the super-root; a root has depth 0, any other
// node its parent's depth plus 1.
void OATTreeArray::assignDepths() {
    for (int id = index - 1; id >= 0; --id) {
        int& p = built.parent[id];
        if (p == -1) {
            p = index;
            built.depth[id] = 0;
        } else {
            built.depth[id] = built.depth[p] + 1;
        }
    }
}

void OATTreeArray::buildOATTree(OATBuildReport& report) {
    report.building();
    timeval start;
    gettimeofday(&start, nullptr);
    size_t merges = 0;
    for (size_t w = mst->size(); w-- > 1;) merges += (*mst)[w].size();
    const size_t count = static_cast<size_t>(num) + merges;
    built.parent.assign(count, -1);
    built.depth.resize(count);
    built.children.assign(2 * merges, -1);
    built.made = true;
    initLeafNode();
    for (size_t w = mst->size(); w-- > 1;) {
        const std::vector<std::pair<int, int>>& edges = (*mst)[w];
        for (size_t i = 0; i < edges.size(); ++i) {
            // The leaves of an edge lie anywhere: the links of those of the
            // edges a few places ahead are requested now, so the misses overlap.
            if (i + kAhead < edges.size()) {
                __builtin_prefetch(&built.depth[edges[i + kAhead].first]);
                __builtin_prefetch(&built.depth[edges[i + kAhead].second]);
            }
            const auto [u, v] = edges[i];
            const int a = findTop(u);
            const int b = findTop(v);
            const int x = newNode(static_cast<int>(w));
            insertNode(x, a);
            insertNode(x, b);
            built.depth[a] = x;
            built.depth[b] = x;
        }
    }
    assignDepths();
    report.built();
    timeval end;
    gettimeofday(&end, nullptr);
    // 64-bit arithmetic throughout: 20 x index alone passes 2^31 beyond about
    // 107 million tree nodes.
    const uint64_t bytes = 20 * static_cast<uint64_t>(index) +
                           4 * static_cast<uint64_t>(cliques->values().size()) +
                           4 * static_cast<uint64_t>(node2clique->values().size());
    report.timed(elapsedMicros(start, end), bytes);
    output_index();
}

}  // namespace tandor
