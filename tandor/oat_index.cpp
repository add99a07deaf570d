// Checks and derived arrays of a loaded OAT index (see oat_index.h).
#include "tandor/oat_index.h"

#include "common/error.h"

namespace tandor {

void checkQueryNodes(const OatIndex& index, const std::set<int>& query) {
    for (int q : query)
        if (q < 0 || static_cast<size_t>(q) >= index.nodeCount())
            common::fatal("query node %d is outside the index of %s, which holds %zu nodes", q,
                          index.path.c_str(), index.nodeCount());
}

// Parents first, by descending id: every parent has a larger id than its
// children, which the loop checks as it goes.
LevelTops levelTops(const OatIndex& index) {
    const std::vector<OATNode>& nodes = index.nodes;
    if (index.index < 0 || nodes.size() != static_cast<size_t>(index.index) + 1)
        common::fatal("index of %s is not loaded", index.path.c_str());
    std::vector<int> topOf(nodes.size(), index.index);
    LevelTops tops{std::vector<int>(nodes.size(), index.index), std::vector<char>(nodes.size(), 0)};
    for (int id = index.index - 1; id >= 0; --id) {
        const int p = nodes[id].parent;
        if (p <= id)
            common::fatal("damaged index in %s: tree node %d has parent %d", index.path.c_str(), id,
                          p);
        const bool top = nodes[id].weight > nodes[p].weight;
        topOf[id] = top ? id : topOf[p];
        tops.up[id] = topOf[p];
        tops.isTop[id] = top;
    }
    return tops;
}

}  // namespace tandor
