#include "coretruss/truss_decomposition.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "common/cpu_features.h"
#include "coretruss/truss_supports.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace coretruss {

namespace {

// The peel's working supports are kept by out position (see countOutSupports)
// in an unsigned type Sup; a peeled edge's slot holds its level with the top
// bit set, so that a slot is standing exactly when that bit is clear.
template <class Sup>
constexpr Sup peeledBit = Sup{1} << (8 * sizeof(Sup) - 1);

// An edge queued for the peel: its out position and the rank of its lower
// end (the list holding that position), so that peeling it reads no array by
// edge id; the higher end's rank is the out rank at the position.
struct Queued {
    int pos;
    int lower;
};

// The edges still standing, as a bit per out position, and the level peeled
// next. Each round scans the standing edges once, in ascending position: it
// drops the peeled ones and collects those of the lowest support into the
// level's list, which the peel then walks while appending the edges it lowers
// to that level. Lowering a support is then a single decrement in place, with
// no bin to move the edge between, and the level's edges are walked in
// position order, which follows the ranked lists. A scan visits only the
// words of bits that still hold a standing edge, so it costs O(standing edges
// + their words).
class StandingEdges {
   public:
    static constexpr int kNoLevel = std::numeric_limits<int>::max();

    explicit StandingEdges(int edges)
        : bits_((static_cast<size_t>(edges) + 63) / 64, ~uint64_t{0}) {
        if (edges % 64 != 0) bits_.back() = (uint64_t{1} << (edges % 64)) - 1;
        words_.resize(bits_.size());
        for (size_t w = 0; w < words_.size(); ++w) words_[w] = static_cast<uint32_t>(w);
    }

    // Drops the peeled edges, fills `level` with the positions of the standing
    // edges of the lowest support (ascending) and returns that support;
    // kNoLevel when no edge stands.
    template <class Sup>
    int next(const Sup* sup, std::vector<int>& level) {
        int low = kNoLevel;
        level.clear();
        size_t kept = 0;
        for (const uint32_t w : words_) {
            uint64_t word = bits_[w];
            for (uint64_t left = word; left != 0; left &= left - 1) {
                const int bit = __builtin_ctzll(left);
                const int p = static_cast<int>(w * 64 + bit);
                const Sup v = sup[p];
                if (v & peeledBit<Sup>) {
                    word &= ~(uint64_t{1} << bit);
                    continue;
                }
                if (static_cast<int>(v) > low) continue;
                if (static_cast<int>(v) < low) {
                    low = v;
                    level.clear();
                }
                level.push_back(p);
            }
            bits_[w] = word;
            if (word != 0) words_[kept++] = w;
        }
        words_.resize(kept);
        return low;
    }

   private:
    std::vector<uint64_t> bits_;   // bit p % 64 of word p / 64: position p may stand
    std::vector<uint32_t> words_;  // ascending: the words with a bit set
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

// A standing triangle on a peeled edge (x, y): the out positions of its edges
// (x, w) and (y, w), and the rank w. While the peel runs, the entries' edge
// id field holds their edge's out position instead.
struct Triangle {
    int a;
    int b;
    int w;
};

// Appends the standing triangle of the entries a and b to `found` as (a's
// edge, b's edge, their rank) and prefetches both supports; true once `need`
// are found. Always inlined, so that the prefetches stay in the walks.
template <class Sup>
[[gnu::always_inline]] inline bool keepTriangle(Entry a, Entry b, size_t need, const Sup* sup,
                                                std::vector<Triangle>& found) {
    found.push_back({a.eid, b.eid, a.rank});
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
template <class Sup>
void gallopTriangles(const Entry* ent, uint32_t xFirst, uint32_t xLast, uint32_t yFirst,
                     uint32_t yLast, size_t need, const Sup* sup, std::vector<Triangle>& found) {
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
template <class Sup>
void mergeTriangles(const Entry* ent, uint32_t p, uint32_t xLast, uint32_t q, uint32_t yLast,
                    size_t need, const Sup* sup, std::vector<Triangle>& found) {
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

template <class Sup>
void markedTriangles(const Entry* ent, uint32_t xFirst, uint32_t xLast, uint32_t hFirst,
                     uint32_t hLast, const uint32_t* mark, size_t need, const Sup* sup,
                     std::vector<Triangle>& found) {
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

#if defined(__x86_64__)
#define WIDE_HUB_WALK_TARGET [[gnu::target("avx512f,avx512vl")]]

// One block of a walked list for markedTrianglesWide: the entries ent[base +
// i] for the lanes i set in `lanes` (eight at most), and which of them are
// live with a mark inside the hub list.
struct HubBlock {
    uint32_t base;
    __mmask8 lanes;
    unsigned marked;             // a bit per lane
    alignas(32) uint32_t at[8];  // mark of each marked lane's rank
};

// Finds the lanes of block `blk` (base and lanes set) that are live and whose
// rank's mark lies in the hub list [hFirst, hLast), with no branch: the
// removed bits from the entries, the marks gathered for the live ones and the
// range test. Masked-off lanes read no memory, so only the lanes' entries and
// the marks of their ranks are read.
WIDE_HUB_WALK_TARGET [[gnu::always_inline]] inline void markBlock(const Entry* ent, uint32_t hFirst,
                                                                  uint32_t hLast,
                                                                  const uint32_t* mark,
                                                                  HubBlock& blk) {
    // An entry as a qword: rank in the low half, edge field in the high one.
    const __m512i removedBit = _mm512_set1_epi64(int64_t{EdgeSet::kRemovedBit} << 32);
    const __m512i a = _mm512_maskz_loadu_epi64(blk.lanes, ent + blk.base);
    const __mmask8 live = _mm512_mask_testn_epi64_mask(blk.lanes, a, removedBit);
    const __m256i at = _mm256_mmask_i32gather_epi32(
        _mm256_setzero_si256(), live, _mm512_maskz_cvtepi64_epi32(live, a), mark, sizeof(uint32_t));
    blk.marked = _mm256_mask_cmplt_epu32_mask(live, _mm256_sub_epi32(at, _mm256_set1_epi32(hFirst)),
                                              _mm256_set1_epi32(hLast - hFirst));
    _mm256_store_si256(reinterpret_cast<__m256i*>(blk.at), at);
}

// Appends the triangles of block `blk` (its marks found) in descending
// position: each marked lane whose hub entry holds its rank and is live;
// true once `need` are found. The hub entries are read one by one: the hub
// list is mostly in cache, and these loads ran faster than a second gather.
template <class Sup>
[[gnu::always_inline]] inline bool keepBlock(const Entry* ent, const HubBlock& blk, size_t need,
                                             const Sup* sup, std::vector<Triangle>& found) {
    for (unsigned m = blk.marked; m != 0;) {
        const int lane = 31 - __builtin_clz(m);
        m &= ~(1u << lane);
        const Entry a = ent[blk.base + lane];
        const Entry b = ent[blk.at[lane]];
        if (b.rank != a.rank || (b.eid & EdgeSet::kRemovedBit)) continue;
        if (keepTriangle(a, b, need, sup, found)) return true;
    }
    return false;
}

// How many blocks markedTrianglesWide tests ahead of the one whose triangles
// it keeps.
constexpr int kBlocksAhead = 1;

// markedTriangles eight entries at a time, for machines with AVX-512: the
// same triangles in the same order, and the same prefetching as the walk by
// entry. The list is taken in blocks of eight from its end, the first (at
// most eight) entries last; a block is tested kBlocksAhead blocks before its
// triangles are kept. Whether a marked lane holds a triangle is data, so the
// branches that keep them mispredict; the loads of the blocks tested before
// them are not undone, and their misses overlap. The lists are sorted, so
// ent[blk.base].rank is the lowest rank a block reads. O(list length) plus
// up to kBlocksAhead blocks past the last triangle kept.
template <class Sup>
WIDE_HUB_WALK_TARGET void markedTrianglesWide(const Entry* ent, uint32_t xFirst, uint32_t xLast,
                                              uint32_t hFirst, uint32_t hLast, const uint32_t* mark,
                                              size_t need, const Sup* sup,
                                              std::vector<Triangle>& found) {
    // ring[(head + i) % kRing] for i < count: the tested blocks not yet kept,
    // in walk order; `low` is the base of the last one tested.
    constexpr int kRing = kBlocksAhead + 1;
    HubBlock ring[kRing];
    int head = 0;
    int count = 0;
    uint32_t low = xLast;
    for (;;) {
        if (low > xFirst) {
            // The next block down: eight entries, or the list's first ones.
            HubBlock& blk = ring[(head + count) % kRing];
            const uint32_t left = low - xFirst;
            blk.base = left >= 8 ? low - 8 : xFirst;
            blk.lanes = static_cast<__mmask8>(left >= 8 ? 0xFF : (1u << left) - 1);
            low = blk.base;
            if (low >= xFirst + 3 * kEntriesALine)
                __builtin_prefetch(ent + low - 3 * kEntriesALine);
            markBlock(ent, hFirst, hLast, mark, blk);
            if (++count <= kBlocksAhead) continue;
        }
        if (count == 0) return;
        if (keepBlock(ent, ring[head], need, sup, found)) return;
        head = (head + 1) % kRing;
        --count;
    }
}

#endif

// Whether this machine runs markedTrianglesWide; asked once.
bool hasWideHubWalk() {
    static const bool has =
        common::processorHas(common::Isa::kAvx512f) && common::processorHas(common::Isa::kAvx512vl);
    return has;
}

// The triangles of markedTriangles, by markedTrianglesWide when `wide` (which
// only a machine with hasWideHubWalk() may ask for).
template <class Sup>
void hubTriangles(bool wide, const Entry* ent, uint32_t xFirst, uint32_t xLast, uint32_t hFirst,
                  uint32_t hLast, const uint32_t* mark, size_t need, const Sup* sup,
                  std::vector<Triangle>& found) {
#if defined(__x86_64__)
    if (wide) {
        markedTrianglesWide(ent, xFirst, xLast, hFirst, hLast, mark, need, sup, found);
        return;
    }
#else
    (void)wide;
#endif
    markedTriangles(ent, xFirst, xLast, hFirst, hLast, mark, need, sup, found);
}

// Lists up to this many times longer than the walked one are merged with it
// rather than searched by galloping.
constexpr uint32_t kMergeRatio = 4;

// The peel's view of the ranked lists: list r is [first, last) of lists[r],
// holding live (not removed) entries and removed ones. A list in which
// removed entries outnumber live ones is compacted in place (order kept), so
// that walking a list costs in proportion to what still stands; the lists are
// put back in order before the decomposition returns. The three values of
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

   private:
    // Shorter lists are left as they are: walking them is cheap anyway.
    static constexpr uint32_t kCompactAtLeast = 16;
    static constexpr uint32_t kHubRemovedShare = 8;

    std::vector<List> lists_;
    std::vector<Entry> gone_;  // scratch of one compaction
};

// How many positions ahead of the walk each stage of the peel's prefetching
// runs: the edge's support and higher end, its list bounds, then the lists.
// Every peeled edge is a random one, so this keeps several misses in flight.
constexpr int kEndsAhead = 16;
constexpr int kBoundsAhead = 8;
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
// each has a bucket of queued edges, and a heap holds the (pass, rank) of the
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
    void push(int h, const Queued& e) {
        std::vector<Queued>& bucket = buckets_[h - first_];
        if (bucket.empty()) {
            const uint64_t pass = h > taken_ ? pass_ : pass_ + 1;
            waiting_.push_back(pass << 32 | static_cast<uint32_t>(h));
            std::push_heap(waiting_.begin(), waiting_.end(), std::greater<>());
        }
        bucket.push_back(e);
    }

    // Takes the next hub: returns its rank and swaps its edges into `group`.
    int take(std::vector<Queued>& group) {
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
    std::vector<std::vector<Queued>> buckets_;
    std::vector<uint64_t> waiting_;  // min-heap of pass << 32 | rank
    uint64_t pass_ = 0;
    int taken_ = -1;
};

// Prefetches for the edges ahead of position i of the peel queue q[0, n),
// each stage further ahead than the one that needs its result. Always
// inlined: as a call it has no visible effect, and the compiler drops it.
template <class Sup>
[[gnu::always_inline]] inline void prefetchAhead(const Queued* q, size_t i, size_t n,
                                                 const Sup* sup, const int* out,
                                                 const LiveLists& lists, const Entry* ent) {
    if (i + kEndsAhead < n) {
        const Queued& a = q[i + kEndsAhead];
        __builtin_prefetch(&sup[a.pos]);
        __builtin_prefetch(&out[a.pos]);
    }
    if (i + kBoundsAhead < n) {
        const Queued& a = q[i + kBoundsAhead];
        lists.prefetch(a.lower);
        lists.prefetch(out[a.pos]);
    }
    if (i + kListsAhead < n) {
        const Queued& a = q[i + kListsAhead];
        __builtin_prefetch(&ent[lists[a.lower].first]);
        __builtin_prefetch(&ent[lists[out[a.pos]].first]);
    }
}

// How far ahead the passes over every edge fetch their random accesses: the
// cursors of entriesToPositions, then the entries they locate, the ids of
// restoreEntries and the truss values and flags of the peeled edges.
constexpr uint32_t kCursorsAhead = 32;
constexpr uint32_t kScatterAhead = 16;

// The lower ends of ascending out positions: the rank whose out list holds
// each, found by a walk along the out lists (O(nodes) over all positions).
class LowerEnds {
   public:
    explicit LowerEnds(const EdgeSet& es) : es_(es) {}
    int of(int p) {
        while (es_.outLast(r_) <= static_cast<uint32_t>(p)) ++r_;
        return r_;
    }

   private:
    const EdgeSet& es_;
    int r_ = 0;
};

// Writes the edge id of every out position to eidAt and rewrites the entries
// to carry out positions in their edge id field: directly for out entries, and
// for in entries by one pass over the out lists in rank order, which meets
// each node's in entries in their order.
void entriesToPositions(EdgeSet& es, uint32_t* eidAt) {
    Entry* ent = es.entries().data();
    const int* out = es.outRanks().data();
    const uint32_t total = static_cast<uint32_t>(es.outRanks().size());
    std::vector<uint32_t> nextIn(es.nodes());
    for (int r = 0; r < es.nodes(); ++r) nextIn[r] = es.begin(r);
    for (int r = 0; r < es.nodes(); ++r) {
        uint32_t p = es.outFirst(r);
        for (uint32_t at = es.outBegin(r), end = es.end(r); at < end; ++at, ++p) {
            // The in entries written next lie at random: fetch them ahead,
            // and the cursors that locate them further ahead.
            if (p + kCursorsAhead < total) __builtin_prefetch(&nextIn[out[p + kCursorsAhead]]);
            if (p + kScatterAhead < total)
                __builtin_prefetch(&ent[nextIn[out[p + kScatterAhead]]], 1);
            eidAt[p] = static_cast<uint32_t>(ent[at].eid);
            ent[at].eid = static_cast<int>(p);
            ent[nextIn[ent[at].rank]++].eid = static_cast<int>(p);
        }
    }
}

// Returns the edge map's lists to their state before the peel: every entry's
// edge id back from its position (marks dropped), and each compacted list
// (the only ones whose order changed) merged back into rank order. A
// compaction keeps the order of the live entries and of the removed ones it
// moves behind them, and later ones work only on the live part, so a
// compacted list is a run of sorted parts: its current range, then the
// removed parts of its compactions, latest first, each longer than everything
// before it. Merging them in from the front costs O(d) per list of d entries;
// O(edges) in all.
void restoreEntries(EdgeSet& es, const LiveLists& lists, const uint32_t* eidAt) {
    Entry* ent = es.entries().data();
    const uint32_t total = static_cast<uint32_t>(es.entries().size());
    for (uint32_t p = 0; p < total; ++p) {
        if (p + kScatterAhead < total)
            __builtin_prefetch(&eidAt[ent[p + kScatterAhead].eid & EdgeSet::kIdMask]);
        ent[p].eid = static_cast<int>(eidAt[ent[p].eid & EdgeSet::kIdMask]);
    }
    std::vector<Entry> front;  // the merged front of the list being restored
    for (int r = 0; r < es.nodes(); ++r) {
        const uint32_t begin = es.begin(r);
        const uint32_t end = es.end(r);
        if (lists[r].last == end) continue;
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

// The peel of TrussDecomposition::upTo on the edge map `es` from the supports
// `sup` (by out position, each below peeledBit<Sup>), which it lowers in
// place, with `eidAt` (one value per out position) as scratch for the edge
// ids; on return, the slot of every peeled edge holds its level with
// peeledBit<Sup> set, `truss` (by edge id) that level + 2, `peeled` (by edge
// id, filled here) 1, and the edge map is as before. The hub groups walk their short lists by
// markedTrianglesWide when `wide` (hasWideHubWalk() must hold), else by markedTriangles.
template <class Sup>
void peelLevels(EdgeSet& es, int k, Sup* sup, uint32_t* eidAt, bool wide, int* truss,
                std::vector<unsigned char>& peeled) {
    const int edges = es.edges();
    Entry* ent = es.entries().data();
    const int* out = es.outRanks().data();
    entriesToPositions(es, eidAt);
    LiveLists lists(es);
    // The triangles of the edge being peeled, all distinct edges, gathered
    // first so that their support updates overlap in memory. Their supports
    // are lowered one peeled edge later, from `lowering` (whose peeled edge
    // has ranks loweringX, loweringY), so that the prefetches issued while
    // finding them have a whole walk to land.
    std::vector<Triangle> found;
    std::vector<Triangle> lowering;
    int loweringX = 0;
    int loweringY = 0;
    StandingEdges standing(edges);
    // The level's edges found by the scan (positions), and those lowered to it.
    std::vector<int> scanned;
    std::vector<Queued> peel;
    // Edges deferred to a hub pass, and the group of the hub being passed.
    HubQueue heavy(es);
    std::vector<Queued> group;
    // The marks of the hub list being passed (rank `hub`), and stale ones.
    std::vector<uint32_t> mark(es.nodes(), kNoMark);
    int hub = -1;

    // Lowers the supports of the triangles in `lowering` (those of the edge
    // peeled last), skipping an edge peeled since, and appends the edges lowered
    // to the level to `peel`. Until this runs, those supports exceed the
    // standing triangles by the pending decrements.
    auto lowerPending = [&](int level) {
        // Lowers the edge at out position p, whose ends have ranks `end` and w.
        auto lower = [&](int p, int end, int w) {
            const Sup v = sup[p];
            if (v & peeledBit<Sup>) return;
            sup[p] = static_cast<Sup>(v - 1);
            if (static_cast<int>(v) - 1 == level) peel.push_back({p, std::min(end, w)});
        };
        for (const Triangle& t : lowering) {
            lower(t.b, loweringY, t.w);
            lower(t.a, loweringX, t.w);
        }
        lowering.clear();
    };

    // Peels the queued edge e at `level`, appending the edges it lowers to the
    // level to `peel`; or, with `mayDefer`, leaves an edge that would search a
    // long list to the hub pass.
    auto peelEdge = [&](const Queued& e, int level, bool mayDefer) {
        // Walk the end with fewer live entries, search the other.
        int x = e.lower;
        int y = out[e.pos];
        if (lists[x].live > lists[y].live) std::swap(x, y);
        const size_t need = static_cast<size_t>(sup[e.pos]);
        if (mayDefer && need > 0 && lists[y].live >= kHubAtLeast && y != hub) {
            heavy.push(y, e);
            return;
        }
        sup[e.pos] = static_cast<Sup>(peeledBit<Sup> | static_cast<Sup>(level));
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
                hubTriangles(wide, ent, xFirst, xLast, yFirst, yLast, mark.data(), need, sup,
                             found);
            } else if (yLast - yFirst <= kMergeRatio * (xLast - xFirst)) {
                mergeTriangles(ent, xFirst, xLast, yFirst, yLast, need, sup, found);
            } else {
                gallopTriangles(ent, xFirst, xLast, yFirst, yLast, need, sup, found);
            }
        }
        lowerPending(level);
        std::swap(found, lowering);
        loweringX = x;
        loweringY = y;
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
        const int level = standing.next(sup, scanned);
        if (level == StandingEdges::kNoLevel || level + 2 > k) break;
        heavy.newLevel();
        {
            // The scan's edges, in ascending position: a walk along the out
            // lists gives each one's lower end, one walk per prefetch stage.
            LowerEnds atBounds(es), atLists(es), at(es);
            const size_t n = scanned.size();
            for (size_t i = 0; i < n; ++i) {
                if (i + kEndsAhead < n) {
                    const int a = scanned[i + kEndsAhead];
                    __builtin_prefetch(&sup[a]);
                    __builtin_prefetch(&out[a]);
                }
                if (i + kBoundsAhead < n) {
                    const int a = scanned[i + kBoundsAhead];
                    lists.prefetch(atBounds.of(a));
                    lists.prefetch(out[a]);
                }
                if (i + kListsAhead < n) {
                    const int a = scanned[i + kListsAhead];
                    __builtin_prefetch(&ent[lists[atLists.of(a)].first]);
                    __builtin_prefetch(&ent[lists[out[a]].first]);
                }
                peelEdge({scanned[i], at.of(scanned[i])}, level, true);
            }
        }
        for (;;) {
            // The edges lowered to the level not left to a hub pass; an edge
            // of the marked hub is peeled at once. The last edge's decrements
            // may append to the level.
            size_t i = 0;
            do {
                for (; i < peel.size(); ++i) {
                    prefetchAhead(peel.data(), i, peel.size(), sup, out, lists, ent);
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
                prefetchAhead(group.data(), g, group.size(), sup, out, lists, ent);
                // A group edge's walk starts at the end of its short list (the
                // stage before fetched the front): fetch its last two lines.
                if (g + kListsAhead < group.size()) {
                    const Queued& a = group[g + kListsAhead];
                    const int r = a.lower == h ? out[a.pos] : a.lower;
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
    restoreEntries(es, lists, eidAt);
    // Every peeled edge's truss value and removed flag, by out position.
    peeled.assign(static_cast<size_t>(edges), 0);
    for (int p = 0; p < edges; ++p) {
        if (p + static_cast<int>(kScatterAhead) < edges) {
            const uint32_t ahead = eidAt[p + kScatterAhead];
            __builtin_prefetch(&truss[ahead], 1);
            __builtin_prefetch(&peeled[ahead], 1);
        }
        const Sup v = sup[p];
        if (!(v & peeledBit<Sup>)) continue;
        truss[eidAt[p]] = static_cast<int>(v & ~peeledBit<Sup>) + 2;
        peeled[eidAt[p]] = 1;
    }
}

}  // namespace

TrussDecomposition::TrussDecomposition(EdgeSet& es) : es_(es) {
    truss_.allocate(static_cast<size_t>(es.edges()));
}

TrussUpTo TrussDecomposition::upTo(int k, int narrowBelow, HubWalk walk) {
    std::fill(truss_.begin(), truss_.end(), k);
    TrussUpTo result;
    result.truss = std::span<const int>(truss_.begin(), truss_.size());
    const bool wide = walk == HubWalk::kWidest && hasWideHubWalk();
    OutSupports count = countOutSupports(es_);
    result.maxSupport = largestSupport(count);
    if (result.maxSupport < std::min(narrowBelow, kNarrowSupportsBelow)) {
        // The count's own array, no longer needed once copied, holds the ids.
        std::vector<uint16_t, UnsetOnHugePages<uint16_t>> narrow(count.size());
        std::copy(count.begin(), count.end(), narrow.begin());
        peelLevels(es_, k, narrow.data(), count.data(), wide, truss_.begin(), result.peeled);
    } else {
        std::vector<uint32_t, UnsetOnHugePages<uint32_t>> eidAt(count.size());
        peelLevels(es_, k, count.data(), eidAt.data(), wide, truss_.begin(), result.peeled);
    }
    return result;
}

}  // namespace coretruss
