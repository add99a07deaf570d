/*
 * Keeps an edge only if it joins two separate components, with one union-find carried across all
 * buckets so that lighter edges cannot close a cycle.
 */
#include "tandor/spanning_forest.h"

#include <cstddef>

#include "tandor/union_find.h"

namespace tandor {

void maxSpanningForest(std::vector<std::vector<Edge>>& buckets, int nodes, ForestLists& forest) {
    UnionFind uf(nodes);
    forest.clear();
    forest.resize(buckets.size());
    // Four buckets give w = 3, 2, 1; none or one gives no pass.
    for (size_t w = buckets.size(); w-- > 1;) {
        for (const Edge& e : buckets[w]) {
            if (!uf.connected(e.u, e.v)) {
                forest[w].emplace_back(e.u, e.v);
                uf.unite(e.u, e.v);
            }
        }
        std::vector<Edge>().swap(buckets[w]);
    }
    buckets.clear();
}

}  // namespace tandor
