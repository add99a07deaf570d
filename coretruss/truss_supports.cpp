#include "coretruss/truss_supports.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace coretruss {

namespace {

using Entry = EdgeSet::Entry;

// Middles with more out entries than this are counted from their in entries.
// Up to it the first pass is cheaper: its scans are short and the lists it
// fetches are those of higher ranks, met again and again. Above it the second
// pass wins: it scans only the in neighbour's ranks beyond the middle, where
// the first would scan the middle's whole out list for every in neighbour.
constexpr uint32_t kFewOut = 16;

// How far ahead of the first pass, in out entries, the bounds of the list
// scanned next are fetched, and the list itself.
constexpr uint32_t kBoundsAhead = 24;
constexpr uint32_t kListAhead = 12;
// How far ahead of the second pass, in in entries, the same is done, and how
// many out entries of each list are fetched from where the middle is sought
// (its last line is fetched too).
constexpr int kInBoundsAhead = 16;
constexpr int kInListAhead = 6;
constexpr uint32_t kScanEntries = 1024;
// Ranks the second pass tests at a time.
constexpr uint32_t kWalkStep = 4;

uint32_t outCount(const EdgeSet& es, int r) { return es.outLast(r) - es.outFirst(r); }

// A set of ranks with a position each: a byte per rank, so that a test is a
// single load added to a count (the ranks tested lie above the middle, a
// region that stays in cache), and for a set byte the position, read only on
// a hit.
class Marks {
   public:
    explicit Marks(int nodes)
        : on_(static_cast<size_t>(nodes), 0), pos_(static_cast<size_t>(nodes)) {}

    // Marks every rank of out[first, last) with its position.
    void set(const int* out, uint32_t first, uint32_t last) {
        for (uint32_t p = first; p < last; ++p) {
            on_[out[p]] = 1;
            pos_[out[p]] = p;
        }
    }
    // Clears the marks set() made for the same range.
    void clear(const int* out, uint32_t first, uint32_t last) {
        for (uint32_t p = first; p < last; ++p) on_[out[p]] = 0;
    }
    uint32_t has(int w) const { return on_[w]; }
    uint32_t at(int w) const { return pos_[w]; }

   private:
    std::vector<uint8_t> on_;
    std::vector<uint32_t> pos_;
};

// The in entries of the ranks with more than kFewOut out entries, in the order
// the second pass walks them, for fetching ahead of that walk.
class ManyOutInEntries {
   public:
    explicit ManyOutInEntries(const EdgeSet& es) : es_(es) { settle(); }
    bool done() const { return r_ >= es_.nodes(); }
    int rank() const { return es_.entries()[i_].rank; }
    void next() {
        ++i_;
        settle();
    }

   private:
    void settle() {
        while (i_ == end_ && ++r_ < es_.nodes()) {
            if (outCount(es_, r_) <= kFewOut) continue;
            i_ = es_.begin(r_);
            end_ = es_.outBegin(r_);
        }
    }

    const EdgeSet& es_;
    int r_ = -1;
    uint32_t i_ = 0;
    uint32_t end_ = 0;
};

// Triangles whose middle v has at most kFewOut out entries, from their lowest
// rank u: u's out ranks are marked, then v's are scanned against the marks.
// The walk over every u's out list is one walk over all out ranks, so the
// fetches ahead run across list boundaries.
void countFewOutMiddles(const EdgeSet& es, Marks& marks, OutSupports& count) {
    const std::span<const int> outRanks = es.outRanks();
    const int* out = outRanks.data();
    const uint32_t total = static_cast<uint32_t>(outRanks.size());
    for (int u = 0; u < es.nodes(); ++u) {
        const uint32_t first = es.outFirst(u);
        const uint32_t last = es.outLast(u);
        if (last - first < 2) continue;
        marks.set(out, first, last);
        for (uint32_t p = first; p < last; ++p) {
            if (p + kBoundsAhead < total) es.prefetchOutStart(out[p + kBoundsAhead]);
            if (p + kListAhead < total) {
                const int a = out[p + kListAhead];
                const uint32_t n = outCount(es, a);
                if (n > 0 && n <= kFewOut) {
                    __builtin_prefetch(&out[es.outFirst(a)]);
                    __builtin_prefetch(&out[es.outLast(a) - 1]);
                }
            }
            const int v = out[p];
            const uint32_t vFirst = es.outFirst(v);
            const uint32_t vLast = es.outLast(v);
            if (vLast - vFirst > kFewOut) continue;
            uint32_t found = 0;
            for (uint32_t q = vFirst; q < vLast; ++q) {
                const int w = out[q];
                if (!marks.has(w)) continue;
                ++found;
                ++count[q];
                ++count[marks.at(w)];
            }
            count[p] += found;
        }
        marks.clear(out, first, last);
    }
}

// Triangles whose middle v has more than kFewOut out entries, from v: v's out
// ranks are marked, then for every in neighbour u the out ranks of u above v
// (a suffix of u's list) are scanned against the marks. The scan tests every
// rank without branching on the outcome and keeps the hits' positions in
// `hits`, as the hits come too irregularly to predict.
//
// The middles are taken in ascending rank, so the middles met in u's list come
// in ascending position: next[u], the position after the last one, bounds the
// search for v from below, and the suffix is known before it is fetched, which
// fetches just its lines rather than a fixed tail. The hits on the edges (v, w)
// go to tally[w], one int per rank: v's out positions are not looked up per
// hit, and tally is moved to v's counts once v is done (and cleared there).
// Memory beyond the marks: next and tally, one int per node each, and `hits`.
void countManyOutMiddles(const EdgeSet& es, Marks& marks, OutSupports& count) {
    const int* out = es.outRanks().data();
    const Entry* ent = es.entries().data();
    uint32_t longest = 0;
    for (int r = 0; r < es.nodes(); ++r) longest = std::max(longest, outCount(es, r));
    if (longest <= kFewOut) return;
    std::vector<uint32_t> hits(longest);
    ManyOutInEntries boundsAhead(es);
    ManyOutInEntries listAhead(es);
    for (int i = 0; i < kInBoundsAhead && !boundsAhead.done(); ++i) boundsAhead.next();
    for (int i = 0; i < kInListAhead && !listAhead.done(); ++i) listAhead.next();
    std::vector<uint32_t> next(static_cast<size_t>(es.nodes()));
    std::vector<uint32_t> tally(static_cast<size_t>(es.nodes()), 0);
    for (int r = 0; r < es.nodes(); ++r) next[r] = es.outFirst(r);
    for (int v = 0; v < es.nodes(); ++v) {
        const uint32_t first = es.outFirst(v);
        const uint32_t last = es.outLast(v);
        if (last - first <= kFewOut) continue;
        marks.set(out, first, last);
        for (uint32_t i = es.begin(v), ie = es.outBegin(v); i < ie; ++i) {
            if (!boundsAhead.done()) {
                es.prefetchOutStart(boundsAhead.rank());
                __builtin_prefetch(&next[boundsAhead.rank()]);
                boundsAhead.next();
            }
            if (!listAhead.done()) {
                const int a = listAhead.rank();
                const uint32_t aFrom = next[a];
                const uint32_t aLast = es.outLast(a);
                for (uint32_t at = aFrom; at < aLast && at < aFrom + kScanEntries; at += 16) {
                    __builtin_prefetch(&out[at]);
                    __builtin_prefetch(&count[at], 1);
                }
                __builtin_prefetch(&out[aLast - 1]);
                __builtin_prefetch(&count[aLast - 1], 1);
                listAhead.next();
            }
            // u < v, so v is among u's out ranks, at or after next[u].
            const int u = ent[i].rank;
            uint32_t p = next[u];
            while (out[p] != v) ++p;
            next[u] = p + 1;
            const uint32_t uLast = es.outLast(u);
            uint32_t q = p + 1;
            uint32_t found = 0;
            for (; q + kWalkStep <= uLast; q += kWalkStep) {
                for (uint32_t j = 0; j < kWalkStep; ++j) {
                    hits[found] = q + j;
                    found += marks.has(out[q + j]);
                }
            }
            for (; q < uLast; ++q) {
                hits[found] = q;
                found += marks.has(out[q]);
            }
            for (uint32_t h = 0; h < found; ++h) {
                ++count[hits[h]];
                ++tally[out[hits[h]]];
            }
            count[p] += found;
        }
        marks.clear(out, first, last);
        for (uint32_t k = first; k < last; ++k) {
            count[k] += tally[out[k]];
            tally[out[k]] = 0;
        }
    }
}

}  // namespace

// Each triangle u < v < w (by rank) is found once, from its edge (u, v): the
// out ranks of u above v meet the out ranks of v. Counts are kept per out
// position rather than per edge id, so that the three increments of a
// triangle land in the two lists being walked instead of at random edge ids.
OutSupports countOutSupports(const EdgeSet& es) {
    OutSupports count(es.outRanks().size(), 0);
    Marks marks(es.nodes());
    countFewOutMiddles(es, marks, count);
    countManyOutMiddles(es, marks, count);
    return count;
}

int largestSupport(const OutSupports& count) {
    uint32_t top = 0;
    for (const uint32_t c : count) top = std::max(top, c);
    return static_cast<int>(top);
}

}  // namespace coretruss
