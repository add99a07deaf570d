// The OAT tree build (see oat_build.h).
//
// While the forest edges are merged, `depth` serves as the union-find link
// from a node to the topmost node of its merged group (full path
// compression, no ranks), which the merge needs and the depth is not yet;
// the depths are set afterwards in one pass over descending ids, which meets
// every parent before its children because a node is created after both of
// them.
#include "tandor/oat_build.h"

namespace tandor {

namespace {

constexpr size_t kAhead = 16;  // forest edges whose leaves' links are requested ahead

// The tree under construction: ids are handed out in creation order.
class TreeBuilder {
   public:
    TreeBuilder(int num, size_t merges) {
        tree_.num = num;
        const size_t count = static_cast<size_t>(num) + merges;
        tree_.parent.assign(count, -1);
        tree_.depth.resize(count);
        tree_.children.assign(2 * merges, -1);
        for (int j = 0; j < num; ++j) tree_.depth[j] = j;
        tree_.index = num;
    }

    // A new inner node of weight w; it links to itself until it is merged.
    int newNode(int w) {
        if (tree_.weightRuns.empty() || tree_.weightRuns.back().second != w)
            tree_.weightRuns.emplace_back(tree_.index, w);
        tree_.depth[tree_.index] = tree_.index;
        return tree_.index++;
    }

    // Makes c a child of p: lChild when p has none yet, rChild otherwise.
    void insertNode(int p, int c) {
        tree_.parent[c] = p;
        int* pair = tree_.children.data() + 2 * static_cast<size_t>(p - tree_.num);
        if (pair[0] == -1) {
            pair[0] = c;
        } else {
            pair[1] = c;
        }
    }

    // The topmost node of x's merged group, through the links kept in `depth`.
    int findTop(int x) {
        std::vector<int>& link = tree_.depth;
        int top = x;
        while (link[top] != top) top = link[top];
        while (link[x] != top) {
            const int next = link[x];
            link[x] = top;
            x = next;
        }
        return top;
    }

    void merge(int u, int v, int w) {
        const int a = findTop(u);
        const int b = findTop(v);
        const int x = newNode(w);
        insertNode(x, a);
        insertNode(x, b);
        tree_.depth[a] = x;
        tree_.depth[b] = x;
    }

    void requestLinks(int u, int v) const {
        __builtin_prefetch(&tree_.depth[u]);
        __builtin_prefetch(&tree_.depth[v]);
    }

    // Hangs every tree root under the super-root; a root has depth 0, any
    // other node its parent's depth plus 1.
    BuiltTree finish() {
        for (int id = tree_.index - 1; id >= 0; --id) {
            int& p = tree_.parent[id];
            if (p == -1) {
                p = tree_.index;
                tree_.depth[id] = 0;
            } else {
                tree_.depth[id] = tree_.depth[p] + 1;
            }
        }
        return std::move(tree_);
    }

   private:
    BuiltTree tree_;
};

}  // namespace

BuiltTree buildOATTree(const ForestLists& mst, const CliqueList& cliques) {
    size_t merges = 0;
    for (size_t w = mst.size(); w-- > 1;) merges += mst[w].size();
    TreeBuilder builder(static_cast<int>(cliques.size()), merges);
    for (size_t w = mst.size(); w-- > 1;) {
        const std::vector<std::pair<int, int>>& edges = mst[w];
        for (size_t i = 0; i < edges.size(); ++i) {
            // The leaves of an edge lie anywhere: the links of those of the
            // edges a few places ahead are requested now, so the misses overlap.
            if (i + kAhead < edges.size())
                builder.requestLinks(edges[i + kAhead].first, edges[i + kAhead].second);
            builder.merge(edges[i].first, edges[i].second, static_cast<int>(w));
        }
    }
    return builder.finish();
}

// 64-bit arithmetic throughout: 20 x index alone passes 2^31 beyond about 107
// million tree nodes.
uint64_t indexBytes(const BuiltTree& tree, const CliqueList& cliques,
                    const NodeCliqueLists& node2clique) {
    return 20 * static_cast<uint64_t>(tree.index) +
           4 * static_cast<uint64_t>(cliques.values().size()) +
           4 * static_cast<uint64_t>(node2clique.values().size());
}

}  // namespace tandor
