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
// children; then every inner node must have two children that name it as
// their parent.
void checkTree(const OatIndex& index) {
    const std::vector<OATNode>& nodes = index.nodes;
    if (index.index < 0 || nodes.size() != static_cast<size_t>(index.index) + 1)
        common::fatal("index of %s is not loaded", index.path.c_str());
    const OATNode& superRoot = nodes[index.index];
    if (superRoot.parent != -1 || superRoot.weight != 0 || superRoot.lChild != -1 ||
        superRoot.rChild != -1)
        common::fatal("damaged index in %s: the super-root %d is not {-1, 0, _, -1, -1}",
                      index.path.c_str(), index.index);
    for (int id = index.index - 1; id >= 0; --id)
        if (nodes[id].parent <= id)
            common::fatal("damaged index in %s: tree node %d has parent %d", index.path.c_str(), id,
                          nodes[id].parent);
    for (int id = index.num; id < index.index; ++id)
        for (int c : {nodes[id].lChild, nodes[id].rChild})
            if (c < 0 || c >= id || nodes[c].parent != id)
                common::fatal("damaged index in %s: tree node %d has child %d", index.path.c_str(),
                              id, c);
}

// By descending id, which meets every parent before its children.
LevelTops levelTops(const OatIndex& index) {
    checkTree(index);
    const std::vector<OATNode>& nodes = index.nodes;
    std::vector<int> topOf(nodes.size(), index.index);
    LevelTops tops{std::vector<int>(nodes.size(), index.index), std::vector<char>(nodes.size(), 0)};
    for (int id = index.index - 1; id >= 0; --id) {
        const int p = nodes[id].parent;
        const bool top = nodes[id].weight > nodes[p].weight;
        topOf[id] = top ? id : topOf[p];
        tops.up[id] = topOf[p];
        tops.isTop[id] = top;
    }
    return tops;
}

}  // namespace tandor
