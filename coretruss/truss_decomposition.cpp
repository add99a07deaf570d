#include "coretruss/truss_decomposition.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "coretruss/truss_supports.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first position in [first, last) whose rank is not below `target`:
// exponential steps back from `last`, then a binary search in the last step;
// for a target near the end of the range.
inline uint32_t gallopBack(const Entry* ent, uint32_t first, uint32_t last, int target) {
    uint32_t hi = last;  // every position in [hi, last) has a rank not below target
    uint32_t step = 1;
    while (hi - first > step && ent[hi - step].rank >= target) {
        hi -= step;
        step *= 2;
    }
    const uint32_t lo = hi - first > step ? hi - step + 1 : first;
    return static_cast<uint32_t>(
        std::lower_bound(ent + lo, ent + hi, target,
                         [](const Entry& e, int r) { return e.rank < r; }) -
        ent);
}

// Appends the standing triangle of the entries a and b to `found` as (a's
// edge, b's edge) and prefetches both supports; true once `need` are found.
// Always inlined, so that the prefetches stay in the walks.
[[gnu::always_inline]] inline bool keepTriangle(Entry a, Entry b, size_t need, const int* sup,
                                                std::vector<std::pair<int, int>>& found) {
    found.push_back({a.eid, b.eid});
    __builtin_prefetch(&sup[a.eid]);
    __builtin_prefetch(&sup[b.eid]);
    return found.size() == need;
}

// The standing triangles on a peeled edge whose ranked lists are [xFirst,
// xLast) and [yFirst, yLast): every rank live in both lists, appended to
// `found` as (edge to x's side, edge to y's side) with their supports
// prefetched, until `need` of them are found or a list ends. The gallop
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
        if (keepTriangle(a, b, need, sup, found)) return;
    }
}

#if defined(__SSE2__)
// The ranks of the four entries at ent[p, p + 4).
[[gnu::always_inline]] inline __m128i ranksOf4(const Entry* ent, uint32_t p) {
    const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ent + p)));
    const __m128 hi =
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ent + p + 2)));
    return _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
}
#endif

// The merge compares blocks of four entries of each list at once, all sixteen
// pairs, and moves past the block whose last rank is lower (both when they
// are equal); ranks are distinct within a list, so every common rank is met
// in exactly one pair of blocks, in ascending order. The last few entries of
// either side (every entry, without SSE2) are merged one by one.
void mergeTriangles(const Entry* ent, uint32_t p, uint32_t xLast, uint32_t q, uint32_t yLast,
                    size_t need, const int* sup, std::vector<std::pair<int, int>>& found) {
#if defined(__SSE2__)
    while (p + 4 <= xLast && q + 4 <= yLast) {
        const __m128i a = ranksOf4(ent, p);
        const __m128i b = ranksOf4(ent, q);
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi32(a, b),
                         _mm_cmpeq_epi32(a, _mm_shuffle_epi32(b, _MM_SHUFFLE(0, 3, 2, 1)))),
            _mm_or_si128(_mm_cmpeq_epi32(a, _mm_shuffle_epi32(b, _MM_SHUFFLE(1, 0, 3, 2))),
                         _mm_cmpeq_epi32(a, _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 1, 0, 3)))));
        for (int m = _mm_movemask_ps(_mm_castsi128_ps(hit)); m != 0; m &= m - 1) {
            const Entry ea = ent[p + __builtin_ctz(m)];
            const int at =
                _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_set1_epi32(ea.rank), b)));
            const Entry eb = ent[q + __builtin_ctz(at)];
            if (!((ea.eid | eb.eid) & EdgeSet::kRemovedBit) &&
                keepTriangle(ea, eb, need, sup, found))
                return;
        }
        // The lists lie at random places and are mostly too short for the
        // hardware to pick up their streams in time: fetch four lines ahead.
        __builtin_prefetch(ent + p + 32);
        __builtin_prefetch(ent + q + 32);
        const int aLast = ent[p + 3].rank;
        const int bLast = ent[q + 3].rank;
        p += aLast <= bLast ? 4 : 0;
        q += bLast <= aLast ? 4 : 0;
    }
#endif
    while (p < xLast && q < yLast) {
        const Entry a = ent[p];
        const Entry b = ent[q];
        if (a.rank == b.rank && !((a.eid | b.eid) & EdgeSet::kRemovedBit) &&
            keepTriangle(a, b, need, sup, found))
            return;
        p += a.rank <= b.rank;
        q += b.rank <= a.rank;
    }
}

// The standing triangles on a peeled edge whose walked list is [xFirst,
// xLast) and whose other end's list [hFirst, hLast) is marked: mark[w] is the
// position of rank w in that list, if it lies in the list's range and holds
// rank w; any other value means w is not in the list (marks left from
// earlier lists need no clearing). The triangles of gallopTriangles, in
// descending rank.
constexpr uint32_t kNoMark = ~uint32_t{0};
constexpr uint32_t kEntriesALine = 64 / sizeof(Entry);

void markedTriangles(const Entry* ent, uint32_t xFirst, uint32_t xLast, uint32_t hFirst,
                     uint32_t hLast, const uint32_t* mark, size_t need, const int* sup,
                     std::vector<std::pair<int, int>>& found) {
    // Backwards: a hub's neighbours are mostly of high rank, so the walk
    // meets the triangles early and stops once it has them all. A short list
    // walked down gives the hardware no stream to follow: fetch three lines
    // ahead of the walk.
    for (uint32_t p = xLast; p-- > xFirst;) {
        if (p >= xFirst + 3 * kEntriesALine) __builtin_prefetch(ent + p - 3 * kEntriesALine);
        const Entry a = ent[p];
        if (a.eid & EdgeSet::kRemovedBit) continue;
        // One branch for the three tests; a rank not in the list reads the
        // list's first entry instead, which is in cache.
        const uint32_t at = mark[a.rank];
        const bool inList = at - hFirst < hLast - hFirst;
        const Entry b = ent[inList ? at : hFirst];
        if (!(inList & (b.rank == a.rank) & !(b.eid & EdgeSet::kRemovedBit))) continue;
        if (keepTriangle(a, b, need, sup, found)) return;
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
        --lists_[r].live;
        compactIfDue(ent, r);
    }
    // Counts one removed entry of list r, leaving its entries where they are.
    void removedInPlace(int r) { --lists_[r].live; }

    // Compacts list r if removed entries outnumber live ones.
    void compactIfDue(Entry* ent, int r) {
        const List& l = lists_[r];
        const uint32_t length = l.last - l.first;
        if (length >= kCompactAtLeast && l.live * 2 < length) compact(ent, r);
    }

    // Compacts list r, a hub's, if more than one entry in kHubRemovedShare
    // is removed: a hub list is read whole for every group of its pass, so
    // removed entries cost it far more than the compaction.
    void compactHubIfDue(Entry* ent, int r) {
        const List& l = lists_[r];
        const uint32_t length = l.last - l.first;
        if ((length - l.live) * kHubRemovedShare > length) compact(ent, r);
    }

    // Moves list r's live entries to its front.
    void compact(Entry* ent, int r) {
        List& l = lists_[r];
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
    // merged back into rank order. A compaction keeps the order of the live
    // entries and of the removed ones it moves behind them, and later ones
    // work only on the live part, so a compacted list is a run of sorted parts:
    // its current range, then the removed parts of its compactions, latest
    // first, each longer than everything before it. Merging them in from the
    // front costs O(d) per list of d entries; O(edges) in all.
    void restore(EdgeSet& es) const {
        Entry* ent = es.entries().data();
        std::vector<Entry> front;  // the merged front of the list being restored
        for (int r = 0; r < es.nodes(); ++r) {
            const uint32_t begin = es.begin(r);
            const uint32_t end = es.end(r);
            for (uint32_t p = begin; p < end; ++p) ent[p].eid &= EdgeSet::kIdMask;
            if (lists_[r].last == end) continue;
            uint32_t merged = begin + 1;  // [begin, merged) is in order
            while (merged < end && ent[merged - 1].rank < ent[merged].rank) ++merged;
            while (merged < end) {
                uint32_t part = merged + 1;
                while (part < end && ent[part - 1].rank < ent[part].rank) ++part;
                front.assign(ent + begin, ent + merged);
                std::merge(front.begin(), front.end(), ent + merged, ent + part, ent + begin,
                           [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
                merged = part;
            }
        }
    }

   private:
    // Shorter lists are left as they are: walking them is cheap anyway.
    static constexpr uint32_t kCompactAtLeast = 16;
    static constexpr uint32_t kHubRemovedShare = 8;

    std::vector<List> lists_;
    std::vector<Entry> gone_;  // scratch of one compaction
};

// How many positions ahead of the walk each stage of the peel's prefetching
// runs: the edge's ends, their ranks, their list bounds, the lists. Every
// peeled edge is a random one, so this keeps several misses in flight.
constexpr int kEndsAhead = 24;
constexpr int kRanksAhead = 12;
constexpr int kBoundsAhead = 6;
constexpr int kListsAhead = 3;

// A peeled edge whose searched end has at least this many live entries is
// deferred to the hub pass of its round; a hub list is marked for a group of
// at least kMarkAtLeast such edges.
constexpr uint32_t kHubAtLeast = 256;
constexpr size_t kMarkAtLeast = 2;
// While a hub's group is peeled, the next hub's list is prefetched this many
// cache lines (of kEntriesALine entries) per peeled edge.
constexpr int kHubLinesAhead = 64;

// The edges of a level deferred to hub passes, by hub (their searched end),
// taken one hub at a time in passes: a pass takes its hubs in ascending rank,
// and an edge deferred to a hub the pass has already taken waits for the next
// pass. So a pass marks each hub once, however many of its edges the hubs
// before it lower. Hubs are a suffix of the ranks (list length follows rank);
// each has a bucket of edge ids, and a heap holds the (pass, rank) of the
// hubs whose bucket is filled. Push and take O(log hubs waiting).
class HubQueue {
   public:
    explicit HubQueue(const EdgeSet& es) : first_(es.nodes()) {
        while (first_ > 0 && es.end(first_ - 1) - es.begin(first_ - 1) >= kHubAtLeast) --first_;
        buckets_.resize(es.nodes() - first_);
    }

    bool empty() const { return waiting_.empty(); }
    // The hub to be taken next, or -1 if none waits.
    int next() const {
        return empty() ? -1 : static_cast<int>(static_cast<uint32_t>(waiting_.front()));
    }

    // Starts the passes of a new level (the queue is empty).
    void newLevel() {
        pass_ = 0;
        taken_ = -1;
    }

    // Defers edge e to hub h (a rank with at least kHubAtLeast live entries).
    void push(int h, int e) {
        std::vector<int>& bucket = buckets_[h - first_];
        if (bucket.empty()) {
            const uint64_t pass = h > taken_ ? pass_ : pass_ + 1;
            waiting_.push_back(pass << 32 | static_cast<uint32_t>(h));
            std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
        }
        bucket.push_back(e);
    }

    // Takes the next hub: returns its rank and swaps its edges into `group`.
    int take(std::vector<int>& group) {
        std::pop_heap(waiting_.begin(), waiting_.end(), std::greater<>());
        const uint64_t key = waiting_.back();
        waiting_.pop_back();
        pass_ = key >> 32;
        taken_ = static_cast<int>(static_cast<uint32_t>(key));
        group.clear();
        std::swap(group, buckets_[taken_ - first_]);
        return taken_;
    }

   private:
    int first_;  // the lowest rank whose list may be a hub's
    std::vector<std::vector<int>> buckets_;
    std::vector<uint64_t> waiting_;  // min-heap of pass << 32 | rank
    uint64_t pass_ = 0;
    int taken_ = -1;
};

// Prefetches for the edges ahead of position i of the peel queue q[0, n),
// each stage further ahead than the one that needs its result. Always
// inlined: as a call it has no visible effect, and the compiler drops it.
[[gnu::always_inline]] inline void prefetchAhead(const int* q, size_t i, size_t n,
                                                 const edgepair* eg, const int* sup,
                                                 const EdgeSet& es, const LiveLists& lists,
                                                 const Entry* ent) {
    if (i + kEndsAhead < n) {
        const int a = q[i + kEndsAhead];
        __builtin_prefetch(&eg[a]);
        __builtin_prefetch(&sup[a]);
    }
    if (i + kRanksAhead < n) {
        const edgepair a = eg[q[i + kRanksAhead]];
        es.prefetchRank(a.u);
        es.prefetchRank(a.v);
    }
    if (i + kBoundsAhead < n) {
        const edgepair a = eg[q[i + kBoundsAhead]];
        lists.prefetch(es.rank(a.u));
        lists.prefetch(es.rank(a.v));
    }
    if (i + kListsAhead < n) {
        const edgepair a = eg[q[i + kListsAhead]];
        __builtin_prefetch(&ent[lists[es.rank(a.u)].first]);
        __builtin_prefetch(&ent[lists[es.rank(a.v)].first]);
    }
}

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
    // Their supports are lowered one peeled edge later, from `lowering`, so
    // that the prefetches issued while finding them have a whole walk to land.
    std::vector<std::pair<int, int>> found;
    std::vector<std::pair<int, int>> lowering;
    StandingEdges standing(edges);
    std::vector<int> peel;
    // Edges deferred to a hub pass, and the group of the hub being passed.
    HubQueue heavy(es);
    std::vector<int> group;
    // The marks of the hub list being passed (rank `hub`), and stale ones.
    std::vector<uint32_t> mark(es.nodes(), kNoMark);
    int hub = -1;

    // Lowers the supports of the triangles in `lowering` (those of the edge
    // peeled last), skipping an edge peeled since, and appends the edges lowered
    // to the level to `peel`. Until this runs, those supports exceed the
    // standing triangles by the pending decrements.
    auto lowerPending = [&](int level) {
        int* sup = s.sup.begin();
        for (const auto& [e1, e2] : lowering) {
            for (const int e : {e2, e1}) {
                const int v = sup[e];
                if (v == StandingEdges::kGone) continue;
                sup[e] = v - 1;
                if (v - 1 == level) peel.push_back(e);
            }
        }
        lowering.clear();
    };

    // Peels edge e at `level`, appending the edges it lowers to the level to
    // `peel`; or, with `mayDefer`, leaves an edge that would search a long
    // list to the hub pass.
    auto peelEdge = [&](int e, int level, bool mayDefer) {
        // Walk the end with fewer live entries, search the other.
        int x = es.rank(eg[e].u);
        int y = es.rank(eg[e].v);
        if (lists[x].live > lists[y].live) std::swap(x, y);
        const size_t need = static_cast<size_t>(s.sup[e]);
        if (mayDefer && need > 0 && lists[y].live >= kHubAtLeast && y != hub) {
            heavy.push(y, e);
            return;
        }
        s.truss[e] = level + 2;
        s.del[e] = 1;
        s.sup[e] = StandingEdges::kGone;
        const uint32_t xFirst = lists[x].first, xLast = lists[x].last;
        const uint32_t yFirst = lists[y].first, yLast = lists[y].last;
        // The walked end usually has the lower rank, so the other end's entry
        // lies near the back of the walked list, and the walked end's near the
        // front of the other list: each is searched from that side.
        ent[gallopBack(ent, xFirst, xLast, y)].eid |= EdgeSet::kRemovedBit;
        ent[y == hub ? mark[x] : gallop(ent, yFirst, yLast, x)].eid |= EdgeSet::kRemovedBit;
        // Every standing triangle on e: a live entry w in both lists. The
        // support is at least their count (each destroyed triangle lowers both
        // its other edges, the last removal's only after this walk), so the
        // walk ends once that many are found or a list ends, and an edge of
        // support 0 walks nothing.
        found.clear();
        if (need > 0) {
            if (y == hub) {
                markedTriangles(ent, xFirst, xLast, yFirst, yLast, mark.data(), need, s.sup.begin(),
                                found);
            } else if (yLast - yFirst <= kMergeRatio * (xLast - xFirst)) {
                mergeTriangles(ent, xFirst, xLast, yFirst, yLast, need, s.sup.begin(), found);
            } else {
                gallopTriangles(ent, xFirst, xLast, yFirst, yLast, need, s.sup.begin(), found);
            }
        }
        lowerPending(level);
        std::swap(found, lowering);
        // The marked list keeps its entries in place until its pass ends.
        for (const int r : {x, y}) {
            if (r == hub) {
                lists.removedInPlace(r);
            } else {
                lists.removed(ent, r);
            }
        }
    };

    for (;;) {
        const int level = standing.next(s.sup, peel);
        if (level == StandingEdges::kGone || level + 2 > k) break;
        heavy.newLevel();
        for (;;) {
            // The level's edges not left to a hub pass; an edge of the marked
            // hub is peeled at once. The last edge's decrements may append to
            // the level.
            size_t i = 0;
            do {
                for (; i < peel.size(); ++i) {
                    prefetchAhead(peel.data(), i, peel.size(), eg, s.sup.begin(), es, lists, ent);
                    peelEdge(peel[i], level, true);
                }
                lowerPending(level);
            } while (i < peel.size());
            peel.clear();
            if (hub >= 0) {
                lists.compactHubIfDue(ent, hub);
                hub = -1;
            }
            if (heavy.empty()) break;
            // The next hub's group, whose list is marked once if it has several.
            const int h = heavy.take(group);
            if (group.size() >= kMarkAtLeast) {
                hub = h;
                for (uint32_t p = lists[h].first; p < lists[h].last; ++p) mark[ent[p].rank] = p;
            }
            // While the group is peeled, the next hub's list is streamed towards
            // the cache, a share per peeled edge: its marking reads it whole,
            // and the peels leave the memory bus mostly idle.
            const int following = heavy.next();
            uint32_t ahead = following < 0 ? 0 : lists[following].first;
            const uint32_t aheadEnd = following < 0 ? 0 : lists[following].last;
            for (size_t g = 0; g < group.size(); ++g) {
                prefetchAhead(group.data(), g, group.size(), eg, s.sup.begin(), es, lists, ent);
                // A group edge's walk starts at the end of its short list (the
                // stage before fetched the front): fetch its last two lines.
                if (g + kListsAhead < group.size()) {
                    const edgepair a = eg[group[g + kListsAhead]];
                    const int r = es.rank(a.u) == h ? es.rank(a.v) : es.rank(a.u);
                    const uint32_t first = lists[r].first, last = lists[r].last;
                    if (last > first) __builtin_prefetch(&ent[last - 1]);
                    if (last > first + kEntriesALine)
                        __builtin_prefetch(&ent[last - 1 - kEntriesALine]);
                }
                peelEdge(group[g], level, false);
                for (int line = 0; line < kHubLinesAhead && ahead < aheadEnd;
                     ++line, ahead += kEntriesALine)
                    __builtin_prefetch(&ent[ahead]);
            }
            lowerPending(level);
        }
    }
    lists.restore(es);
}

}  // namespace coretruss
