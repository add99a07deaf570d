// The index-based community query (see index_query.h).
#include "tandor/index_query.h"

#include <algorithm>

#include "common/error.h"

namespace tandor {

namespace {

constexpr size_t kMaskBits = 32;

}  // namespace

IndexQuery::IndexQuery(const OatIndex& index) : index_(index) {
    const LevelTops tops = levelTops(index);
    node_.resize(index.nodes.size());
    for (size_t id = 0; id < node_.size(); ++id)
        node_[id] = {0, tops.up[id], index.nodes[id].depth, tops.isTop[id] ? kLevelTop : 0};
}

void IndexQuery::visit(int id) {
    Node& n = node_[id];
    n.flags |= kVisited;
    touched_.push_back(id);
    heap_.push_back({id, n.depth});
    std::push_heap(heap_.begin(), heap_.end());
}

int IndexQuery::popDeepest() {
    std::pop_heap(heap_.begin(), heap_.end());
    const int x = heap_.back().id;
    heap_.pop_back();
    return x;
}

const std::vector<int>& IndexQuery::queryProcess(const std::set<int>& query) {
    if (query.size() > kMaskBits)
        common::fatal("a query of %zu nodes exceeds the %zu the index query can tell apart",
                      query.size(), kMaskBits);
    checkQueryNodes(index_, query);
    answer_.clear();
    const NodeCliqueLists& node2clique = index_.node2clique;

    // The records of a large index lie far apart in memory: ask for all the
    // seeds' records at once so that their cache misses overlap.
    for (int q : query)
        for (int c : node2clique[q]) __builtin_prefetch(&node_[c]);
    uint32_t bit = 1;
    for (int q : query) {
        for (int c : node2clique[q]) {
            node_[c].mask |= bit;
            if (!(node_[c].flags & kVisited)) {
                visit(c);
                __builtin_prefetch(&node_[node_[c].up]);
            }
        }
        bit <<= 1;
    }
    const uint32_t full = bit - 1;  // the low query.size() bits (0 - 1 wraps to all 32)

    const int superRoot = index_.index;
    while (!heap_.empty()) {
        const int x = popDeepest();
        const Node& n = node_[x];
        if ((n.mask & full) == full && (n.flags & kLevelTop)) {
            answer_.push_back(x);
            continue;
        }
        node_[n.up].mask |= n.mask;
        if (n.up != superRoot && !(node_[n.up].flags & kVisited)) visit(n.up);
    }
    for (int id : touched_) {
        node_[id].mask = 0;
        node_[id].flags &= ~kVisited;
    }
    lastTouched_ = touched_.size();
    touched_.clear();
    node_[superRoot].mask = 0;  // the super-root collects masks without being pushed
    std::sort(answer_.begin(), answer_.end());
    return answer_;
}

}  // namespace tandor
