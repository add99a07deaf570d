#include "coretruss/kcore_search.h"

namespace coretruss {

KcoreSearch::KcoreSearch(const AdjacencyLists& g, std::span<const int> core) : g_(g), core_(core) {
    resetStamps();
}

void KcoreSearch::resetStamps() {
    const size_t count = core_.size();
    seenStamp_.assign(count, 0);
    doneStamp_.assign(count, 0);
    stamp_ = 0;
}

std::vector<int> KcoreSearch::community(int q, int k) {
    if (stamp_ == UINT32_MAX) resetStamps();
    const uint32_t stamp = ++stamp_;
    std::vector<int>& queue = queue_;
    queue.clear();
    std::vector<int> community;

    // An edge is taken from whichever end is dequeued first, so "edge already
    // taken" is exactly "other end already dequeued": no per-edge set is needed.
    queue.push_back(q);
    seenStamp_[q] = stamp;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head];
        doneStamp_[x] = stamp;
        for (const ListEntry& en : g_[x]) {
            const int w = en.u;
            if (core_[w] < k) continue;
            if (doneStamp_[w] != stamp) community.push_back(en.eid);
            if (seenStamp_[w] != stamp) {
                seenStamp_[w] = stamp;
                queue.push_back(w);
            }
        }
    }
    return community;
}

}  // namespace coretruss
