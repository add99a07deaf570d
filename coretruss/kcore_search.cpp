#include "coretruss/kcore_search.h"

namespace coretruss {

void prepareKcoreSearch(State& s) {
    const size_t count = static_cast<size_t>(s.n) + 1;
    s.seenStamp.assign(count, 0);
    s.doneStamp.assign(count, 0);
    s.stamp = 0;
}

void kcoreCommunitySearch(State& s, int q, int k) {
    if (s.seenStamp.size() != static_cast<size_t>(s.n) + 1 || s.stamp == UINT32_MAX)
        prepareKcoreSearch(s);
    const uint32_t stamp = ++s.stamp;
    std::vector<int>& queue = s.queue;
    queue.clear();
    std::vector<int>& community = s.comm.emplace_back();

    // An edge is taken from whichever end is dequeued first, so "edge already
    // taken" is exactly "other end already dequeued": no per-edge set is needed.
    queue.push_back(q);
    s.seenStamp[q] = stamp;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head];
        s.doneStamp[x] = stamp;
        for (const endpoint& en : s.g[x]) {
            const int w = en.u;
            if (s.coreness[w] < k) continue;
            if (s.doneStamp[w] != stamp) community.push_back(en.eid);
            if (s.seenStamp[w] != stamp) {
                s.seenStamp[w] = stamp;
                queue.push_back(w);
            }
        }
    }
}

}  // namespace coretruss
