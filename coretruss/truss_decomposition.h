// Truss decomposition bounded by k.
//
// A TrussDecomposition works on the edge map `es` of a loaded graph (kept by
// reference) and owns the per-edge truss values, allocated by the constructor
// (4 bytes an edge, no page touched until the first call). upTo(k) peels the
// graph level by level, lowest support first, and stops once every edge of
// trussness at most k is peeled. The trussness of an edge is the largest j
// such that the edge lies in the j-truss (the largest subgraph whose every
// edge is in at least j - 2 triangles of the subgraph); it is at least 2 for
// every edge.
//
// upTo(k) returns, for every edge e of trussness t:
//   t <= k:  truss[e] == t and peeled[e] == 1;
//   t >  k:  truss[e] == k and peeled[e] == 0;
// so truss[e] >= k holds exactly for the edges of the k-truss. k <= 1 peels
// nothing. maxSupport is the largest support. `truss` views the values the
// object owns (valid until its next call); `peeled` is the caller's. The edge
// map's lists are as they were on entry; each call starts afresh.
//
// Cost: supports are counted first by countOutSupports
// (coretruss/truss_supports.h, O(edges^1.5), no hash lookup), by out
// position: the peel keeps them there, 16 bits each when maxSupport <
// min(narrowBelow, kNarrowSupportsBelow), else 32, so that the triangles found
// along a list lower supports that lie side by side. While the peel runs,
// every entry of the edge map carries its edge's out position in place of the
// edge id, and every queued edge carries the rank of its lower end (the out
// ranks give the other), so that a peeled edge reads no array by edge id; the
// ids come back from a map of out positions to edge ids, which also gives
// truss and peeled once the peel ends (O(edges) each way). Supports stay
// exact during the peel (every destroyed triangle lowers both its other edges),
// except that a removal's decrements wait until the next removal has walked
// its lists, so that their cache misses overlap that walk; a removal's support
// thus bounds its standing triangles from above and is exact unless the
// removal just before shared a triangle with it. Each removal intersects the
// live entries of its two ranked lists, walking the one with fewer live entries
// and galloping through the other, O(min live degree * log(max live degree)),
// or merging the two when their lengths are within a small factor, and stops
// once its support's count is found (none walked for an edge of support 0). A
// removal that would search a long list (a hub's) waits in that hub's bucket;
// the level's hubs are then taken in passes of ascending rank (an edge waiting
// for a hub its pass has taken goes to the next pass), and for a group of
// several the hub's list is marked once in a per-rank array (rank -> position),
// so that each of them, and each edge of the hub lowered to the level while
// the marks stand, walks its short list with one array lookup per entry instead
// of a search (eight entries at a time with AVX-512, see HubWalk), O(hub degree
// + sum of the short lists) per group. Removed entries carry a mark in the
// list itself; a list mostly removed (a hub's list: an eighth removed, at the
// end of its group) is compacted (its removed entries kept behind the live
// ones, in order), and before returning every mark is cleared and each
// compacted list merged back into order (O(edges)).
// Levels are peeled in rounds: one scan of the standing edges per level that
// holds any, in position order (a bit per position, words with none skipped),
// finds the level's edges, and each support lowered is a decrement in place
// (an edge lowered to the level joins the round), so the scans cost O(sum over
// peeled levels of the edges standing, and of their words).
// Memory: peeled (one byte an edge); during the count what countOutSupports
// states, and then the 16-bit copy of its result (two bytes an edge); during
// the peel the working supports, the map of out positions to edge ids (four
// bytes an edge: the count's own array when the supports were copied), a bit
// per edge for the standing ones, 4 bytes per edge of the level the scan
// finds, 8 per edge lowered to the level and per edge waiting for a hub pass
// (and the buckets' spare room), 24 bytes a node that may be a hub, 8 per hub
// waiting, and five ints per node.
#pragma once

#include <span>
#include <vector>

#include "coretruss/graph.h"

namespace coretruss {

// Supports below this bound are peeled in 16 bits (a bit of each slot marks
// the peeled edges).
inline constexpr int kNarrowSupportsBelow = 0x7FFF;

// How a removal walks its short list against a marked hub list: kWidest
// takes eight entries at a time with AVX-512 where the machine has it (asked
// at run time) and one at a time elsewhere; kScalar always one at a time.
// Results are the same either way.
enum class HubWalk { kWidest, kScalar };

struct TrussUpTo {
    std::span<const int> truss;         // per edge id
    std::vector<unsigned char> peeled;  // per edge id
    int maxSupport = 0;
};

class TrussDecomposition {
   public:
    explicit TrussDecomposition(EdgeSet& es);

    // `narrowBelow` lowers the bound of the 16-bit supports (kNarrowSupportsBelow
    // at most), `walk` picks the hub walk; the results are the same either way.
    TrussUpTo upTo(int k, int narrowBelow = kNarrowSupportsBelow, HubWalk walk = HubWalk::kWidest);

   private:
    EdgeSet& es_;
    EdgeValues truss_;
};

}  // namespace coretruss
