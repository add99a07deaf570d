// Kruskal's maximum spanning forest over edges held in buckets by weight.
//
// maxSpanningForest walks the buckets from the heaviest (the last) down to
// weight 1, each in its stored order, and appends to forest[w] every edge of
// bucket w whose ends are not yet joined; bucket 0 is ignored. Each bucket is
// freed once walked, and `buckets` is left empty. `forest` is replaced by
// buckets.size() lists. Precondition: every end lies in 0 .. nodes-1.
// Time: O(edges * inverse Ackermann); memory: the union-find, 8 bytes a node.
#pragma once

#include <utility>
#include <vector>

namespace tandor {

using ForestLists = std::vector<std::vector<std::pair<int, int>>>;

struct Edge {
    int u;
    int v;
};

void maxSpanningForest(std::vector<std::vector<Edge>>& buckets, int nodes, ForestLists& forest);

}  // namespace tandor
