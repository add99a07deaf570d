#include "coretruss/truss_decomposition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "coretruss/truss_supports.h"

namespace coretruss {

namespace {

// The edges still standing, in ascending id order, and the level peeled next.
// Each round scans the standing edges once: it drops the removed ones (their
// support holds kGone) and collects those of the lowest support into the
// level's list, which the peel then walks while appending the edges it lowers
// to that level. Lowering a support is then a single decrement in place, with
// no bin to move the edge between, and the level's edges are walked in id
// order, which follows the graph's lists.
class StandingEdges {
   public:
    static constexpr int kGone = std::numeric_limits<int>::max();

    explicit StandingEdges(int edges) : rest_(edges) {
        for (int e = 0; e < edges; ++e) rest_[e] = e;
    }

    // Drops the removed edges, fills `level` with the standing edges of the
    // lowest support (ascending ids) and returns that support; kGone when no
    // edge stands.
    int next(const EdgeValues& sup, std::vector<int>& level) {
        int low = kGone;
        level.clear();
        size_t kept = 0;
        for (const int e : rest_) {
            const int v = sup[e];
            if (v == kGone) continue;
            rest_[kept++] = e;
            if (v > low) continue;
            if (v < low) {
                low = v;
                level.clear();
            }
            level.push_back(e);
        }
        rest_.resize(kept);
        return low;
    }

   private:
    std::vector<int> rest_;
};

using Entry = EdgeSet::Entry;

// The first position in [at, last) whose rank is not below `target`:
// exponential steps from `at`, then a binary search in the last step.
inline uint32_t gallop(const Entry* ent, uint32_t at, uint32_t last, int target) {
    if (at >= last || ent[at].rank >= target) return at;
    uint32_t step = 1;
    uint32_t below = at;  // ent[below].rank < target
    while (below + step < last && ent[below + step].rank < target) {
        below += step;
        step *= 2;
    }
    const uint32_t hi = std::min(below + step, last);
    return static_cast<uint32_t>(
        std::lower_bound(ent + below + 1, ent + hi, target,
                         [](const Entry& e, int r) { return e.rank < r; }) -
        ent);
}

// The standing triangles on a peeled edge whose ranked lists are [xFirst,
// xLast) and [yFirst, yLast): every rank live in both lists, appended to
// `found` as (edge to x's side, edge to y's side) with their supports
// prefetched, until `need` of them are found (there are no more). The gallop
// walks x and searches y forward from the last match, for a y list much
// longer than x's; the merge steps through both lists without branching on
// their order, cheaper when their lengths are close.
void gallopTriangles(const Entry* ent, uint32_t xFirst, uint32_t xLast, uint32_t yFirst,
                     uint32_t yLast, size_t need, const int* sup,
                     std::vector<std::pair<int, int>>& found) {
    uint32_t at = yFirst;
    for (uint32_t p = xFirst; p < xLast && at < yLast; ++p) {
        const Entry a = ent[p];
        if (a.eid & EdgeSet::kRemovedBit) continue;
        at = gallop(ent, at, yLast, a.rank);
        if (at == yLast) break;
        const Entry b = ent[at];
        if (b.rank != a.rank || (b.eid & EdgeSet::kRemovedBit)) continue;
        found.push_back({a.eid, b.eid});
        __builtin_prefetch(&sup[a.eid]);
        __builtin_prefetch(&sup[b.eid]);
        if (found.size() == need) return;
    }
}

void mergeTriangles(const Entry* ent, uint32_t p, uint32_t xLast, uint32_t q, uint32_t yLast,
                    size_t need, const int* sup, std::vector<std::pair<int, int>>& found) {
    while (p < xLast && q < yLast) {
        const Entry a = ent[p];
        const Entry b = ent[q];
        if (a.rank == b.rank && !((a.eid | b.eid) & EdgeSet::kRemovedBit)) {
            found.push_back({a.eid, b.eid});
            __builtin_prefetch(&sup[a.eid]);
            __builtin_prefetch(&sup[b.eid]);
            if (found.size() == need) return;
        }
        p += a.rank <= b.rank;
        q += b.rank <= a.rank;
    }
}

// Lists up to this many times longer than the walked one are merged with it
// rather than searched by galloping.
constexpr uint32_t kMergeRatio = 4;

// The peel's view of the ranked lists: list r is [first, last) of lists[r],
// holding live (not removed) entries and removed ones. A list in which
// removed entries outnumber live ones is compacted in place (order kept), so
// that walking a list costs in proportion to what still stands; the lists are
// rebuilt from the graph before the decomposition returns. The three values of
// a list share one record, so a peeled edge costs one miss per end for them.
class LiveLists {
   public:
    struct List {
        uint32_t first;
        uint32_t last;
        uint32_t live;
    };

    explicit LiveLists(const EdgeSet& es) : lists_(es.nodes()) {
        for (int r = 0; r < es.nodes(); ++r)
            lists_[r] = {es.begin(r), es.end(r), es.end(r) - es.begin(r)};
    }

    const List& operator[](int r) const { return lists_[r]; }
    void prefetch(int r) const { __builtin_prefetch(&lists_[r]); }

    // Counts one removed entry of list r and compacts the list when due.
    void removed(Entry* ent, int r) {
        List& l = lists_[r];
        --l.live;
        const uint32_t length = l.last - l.first;
        if (length < kCompactAtLeast || l.live * 2 >= length) return;
        // Live entries move to the front in order; the removed ones go right
        // behind them, so that the list's range keeps every entry.
        gone_.clear();
        uint32_t w = l.first;
        for (uint32_t p = l.first; p < l.last; ++p) {
            if (ent[p].eid & EdgeSet::kRemovedBit) {
                gone_.push_back(ent[p]);
            } else {
                ent[w++] = ent[p];
            }
        }
        std::copy(gone_.begin(), gone_.end(), ent + w);
        l.last = w;
    }

    // Returns the edge map's lists to their state before the peel: marks
    // cleared, and each compacted list (the only ones whose order changed)
    // sorted by rank again. O(edges + sum over compacted lists of d log d).
    void restore(EdgeSet& es) const {
        const std::span<Entry> ent = es.entries();
        for (Entry& en : ent) en.eid &= EdgeSet::kIdMask;
        for (int r = 0; r < es.nodes(); ++r) {
            if (lists_[r].last == es.end(r)) continue;
            std::sort(ent.begin() + es.begin(r), ent.begin() + es.end(r),
                      [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
        }
    }

   private:
    // Shorter lists are left as they are: walking them is cheap anyway.
    static constexpr uint32_t kCompactAtLeast = 16;

    std::vector<List> lists_;
    std::vector<Entry> gone_;  // scratch of one compaction
};

// How many positions ahead of the walk each stage of the peel's prefetching
// runs: the edge's ends, their ranks, their list bounds, the lists. Every
// peeled edge is a random one, so this keeps several misses in flight.
constexpr int kEndsAhead = 16;
constexpr int kRanksAhead = 8;
constexpr int kBoundsAhead = 4;
constexpr int kListsAhead = 2;

}  // namespace

void truss_decompostion_K(State& s, int k) {
    const int edges = static_cast<int>(s.eg.size());
    countSupports(s);
    s.del.assign(edges, 0);
    EdgeSet& es = s.eset;
    Entry* ent = es.entries().data();
    const edgepair* eg = s.eg.data();
    LiveLists lists(es);
    // The triangles of the edge being peeled: (e1, e2) pairs, all distinct
    // edges, gathered first so that their support updates overlap in memory.
    std::vector<std::pair<int, int>> found;
    StandingEdges standing(edges);
    std::vector<int> peel;
    for (;;) {
        const int level = standing.next(s.sup, peel);
        if (level == StandingEdges::kGone || level + 2 > k) break;
        for (size_t i = 0; i < peel.size(); ++i) {
            const int e = peel[i];
            const size_t queued = peel.size();
            if (i + kEndsAhead < queued) {
                const int a = peel[i + kEndsAhead];
                __builtin_prefetch(&eg[a]);
                __builtin_prefetch(&s.sup[a]);
            }
            if (i + kRanksAhead < queued) {
                const edgepair a = eg[peel[i + kRanksAhead]];
                es.prefetchRank(a.u);
                es.prefetchRank(a.v);
            }
            if (i + kBoundsAhead < queued) {
                const edgepair a = eg[peel[i + kBoundsAhead]];
                lists.prefetch(es.rank(a.u));
                lists.prefetch(es.rank(a.v));
            }
            if (i + kListsAhead < queued) {
                const edgepair a = eg[peel[i + kListsAhead]];
                __builtin_prefetch(&ent[lists[es.rank(a.u)].first]);
                __builtin_prefetch(&ent[lists[es.rank(a.v)].first]);
            }
            s.truss[e] = level + 2;
            s.del[e] = 1;
            const size_t need = static_cast<size_t>(s.sup[e]);
            s.sup[e] = StandingEdges::kGone;
            // Walk the end with fewer live entries, search the other.
            int x = es.rank(eg[e].u);
            int y = es.rank(eg[e].v);
            if (lists[x].live > lists[y].live) std::swap(x, y);
            const uint32_t xFirst = lists[x].first, xLast = lists[x].last;
            const uint32_t yFirst = lists[y].first, yLast = lists[y].last;
            // The walked end usually has the lower rank, so its entry lies near
            // the front of the other list, where the search from the front ends.
            ent[gallop(ent, xFirst, xLast, y)].eid |= EdgeSet::kRemovedBit;
            ent[gallop(ent, yFirst, yLast, x)].eid |= EdgeSet::kRemovedBit;
            // Every standing triangle on e: a live entry w in both lists. Supports
            // are exact (each destroyed triangle lowers both its other edges), so
            // the walk ends once the edge's own support is found, and an edge left
            // in no triangle walks nothing.
            found.clear();
            if (need > 0) {
                if (yLast - yFirst <= kMergeRatio * (xLast - xFirst)) {
                    mergeTriangles(ent, xFirst, xLast, yFirst, yLast, need, s.sup.begin(), found);
                } else {
                    gallopTriangles(ent, xFirst, xLast, yFirst, yLast, need, s.sup.begin(), found);
                }
            }
            for (const auto& [e1, e2] : found) {
                if (--s.sup[e2] == level) peel.push_back(e2);
                if (--s.sup[e1] == level) peel.push_back(e1);
            }
            lists.removed(ent, x);
            lists.removed(ent, y);
        }
    }
    lists.restore(es);
}

}  // namespace coretruss
