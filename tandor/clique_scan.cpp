// The clique scan, built once per level of common::CodePath
// (suite_code_path_sources): each build defines scanCliques for its level.
#include "tandor/clique_scan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bit_count.h"
#include "common/code_path.h"
#include "common/error.h"
#include "tandor/hub_sets.h"
#include "tandor/id_list.h"

namespace tandor {

namespace {

// A pass over the hub words goes word by word once the words still open are
// fewer than one per kSparseFactor words of the range: ORing whole ranges
// without a branch is faster down to about that share.
constexpr size_t kSparseFactor = 16;

// Finds, for every clique v, the family F(v) of its maximal earlier
// intersections: the sets M = c ∩ v (c < v) maximal under inclusion, each with
// the first clique c realising it. The edges (c, v) so found are exactly the
// ones that can join the forest. An edge (u, v) whose shared set S lies inside
// some clique c0 < u cannot: (c0, u) and (c0, v) weigh at least |S| and come
// first in Kruskal's order (heavier, or of the same weight with the smaller
// first clique c0). Nor can one whose S lies strictly inside c2 ∩ v for some
// c2 < v: (c2, v) is heavier, and (u, c2) or (c2, u) holds S and is heavier
// or, of the same weight, comes first (smaller first clique, or the same one
// and the same first shared node with c2 < v). What is left is each maximal
// S with its first clique; an earlier clique holding such an S would meet v
// in S too, by maximality. Every pair of cliques sharing a node is counted
// for the "graph size" line.
//
// Shared sets are masks over the positions of v's nodes. Cliques of v's
// walked nodes are met one by one through the part of each node's list before
// v; the cliques met through hubs only (bit sets over clique ids) are counted
// by population count, and among them only those whose hub set lies inside
// no member found so far are still open: each member m clears, in one pass
// over the open words, the cliques that hold no hub of v outside m. The
// highest open clique then leads to the next member: its hub set, grown while
// some open clique holds one more hub. With at most three hubs, one pass
// instead splits each open word by the seven or fewer hub sets and stops once
// every set is found or lies inside one found. A shared set met again among
// the walked cliques is not offered again. Where v has at most one hub, its node
// with the most earlier cliques is not walked at all when those outnumber the
// others': the cliques the others meet are tested for it, and its other
// earlier cliques are counted. Cliques with more nodes than a mask holds
// store an edge to every earlier clique sharing a node, with plain counters.
//
// Mask holds the positions of a clique's nodes, First a position in a clique.
template <typename Mask, typename First>
class CliqueScan {
   public:
    SUITE_PATH_TARGET explicit CliqueScan(DensityGraph& g)
        : g_(g),
          n_(static_cast<int>(g.cliques.size())),
          hubs_(g.node2clique),
          node_(g.node2clique.size()),
          inClique_(g.node2clique.size(), -1),
          sharedMask_(n_, 0),
          signature_(n_),
          met_(static_cast<size_t>(n_) / 64 + 1, 0),
          either_(met_.size(), 0),
          touched_(n_),
          firsts_(g.edges.size()) {
        for (size_t x = 0; x < node_.size(); ++x) {
            node_[x].hub = hubs_.hubOf(static_cast<int>(x));
            if (g.node2clique[x].size() != 0) node_[x].firstClique = g.node2clique[x][0];
        }
        for (int c = 0; c < n_; ++c) {
            uint32_t signature = 0;
            for (int x : g.cliques[c]) signature |= signatureBit(x);
            signature_[c] = signature;
        }
    }

    SUITE_PATH_TARGET void run() {
        g_.edgeTotal = 0;
        for (int v = 0; v < n_; ++v) {
            const auto& clique = g_.cliques[v];
            if (clique.size() != 0) {
                if (clique.size() <= kBits) {
                    scanWithMasks(v);
                } else {
                    scanWide(v);
                }
                for (int x : clique) ++node_[x].before;
            }
            if (v % 100000 == 0) g_.report.scanned(v, n_);
        }
        orderBuckets();
    }

   private:
    static constexpr size_t kBits = 8 * sizeof(Mask);

    // One of 32 bits picked by a hash of node x; a clique's signature has the
    // bits of its nodes, so a clear bit shows a node is not in it.
    SUITE_PATH_TARGET static uint32_t signatureBit(int x) {
        return uint32_t{1} << ((static_cast<uint32_t>(x) * 0x9E3779B1u) >> 27);
    }

    // Not marked for the level but always inlined: the builtin becomes the
    // population-count instruction of the function it lands in.
    [[gnu::always_inline]] static int bitCount(uint64_t x) {
        if constexpr (common::kBuildPath != common::CodePath::kPortable) {
            return __builtin_popcountll(x);
        } else {
            return common::portableBitCount(x);
        }
    }

    SUITE_PATH_TARGET void scanWithMasks(int v) {
        const auto& clique = g_.cliques[v];
        slotPos_.clear();
        slotWords_.clear();
        slotFirst_.clear();
        slotLast_.clear();
        slotCliques_.clear();
        walked_.clear();
        for (size_t a = 0; a < clique.size(); ++a) {
            const NodeState& x = node_[clique[a]];
            if (x.before == 0) continue;  // v is its first clique
            if (x.hub >= 0) {
                slotPos_.push_back(static_cast<int>(a));
                slotWords_.push_back(hubs_.words(x.hub));
                slotFirst_.push_back(hubs_.firstWord(x.hub));
                slotLast_.push_back(hubs_.lastWord(x.hub));
                slotCliques_.push_back(g_.node2clique[clique[a]].size());
            } else {
                walked_.push_back(static_cast<int>(a));
            }
        }
        family_.clear();
        const int anchor = takeAnchor(clique);
        touched_.clear();
        for (int a : walked_) {
            const int x = clique[a];
            walk(a, g_.node2clique[x], static_cast<size_t>(node_[x].before));
        }
        size_t count = touched_.size();
        if (anchor >= 0) count += markAnchor(clique, anchor);
        if (!slotPos_.empty()) markHubs(v);
        ++offerStamp_;
        for (int c : touched_) {
            offer(sharedMask_[c], c);
            sharedMask_[c] = 0;
        }
        if (!slotPos_.empty()) count += scanHubOnly(v);
        g_.edgeTotal += count;
        emit(v);
    }

    // The position of v's node with the most earlier cliques, taken out of
    // the walk (or out of the hub slots), when those outnumber the other
    // nodes' earlier cliques and no other hub slot is left; -1 otherwise.
    template <typename Clique>
    SUITE_PATH_TARGET int takeAnchor(const Clique& clique) {
        if (slotPos_.size() > 1) return -1;
        int best = slotPos_.empty() ? -1 : slotPos_[0];
        size_t most = best < 0 ? 0 : static_cast<size_t>(node_[clique[best]].before);
        size_t total = most;
        for (int a : walked_) {
            const size_t before = static_cast<size_t>(node_[clique[a]].before);
            total += before;
            if (before > most) {
                most = before;
                best = a;
            }
        }
        if (best < 0 || most <= total - most) return -1;
        if (!slotPos_.empty()) {
            // The cliques of a hub slot left beside a walked anchor would be
            // taken as met by hubs only.
            if (slotPos_[0] != best) return -1;
            anchorWords_ = slotWords_[0];
            anchorFirst_ = slotFirst_[0];
            anchorLast_ = slotLast_[0];
            slotPos_.clear();
            slotWords_.clear();
            slotFirst_.clear();
            slotLast_.clear();
        } else {
            anchorWords_ = nullptr;
            walked_.erase(std::find(walked_.begin(), walked_.end(), best));
        }
        return best;
    }

    // Adds the anchor's bit to the met cliques holding it; the anchor's other
    // earlier cliques meet v in the anchor alone. Returns their number. For a
    // hub anchor a bit of its set tells; otherwise each met clique is sought
    // in the anchor's earlier cliques (a list that stays in the caches,
    // unlike the cliques), galloping on from the last one found, since the
    // met cliques mostly come in ascending order.
    template <typename Clique>
    SUITE_PATH_TARGET size_t markAnchor(const Clique& clique, int anchor) {
        const int x = clique[anchor];
        const Mask bit = static_cast<Mask>(Mask{1} << anchor);
        const size_t before = static_cast<size_t>(node_[x].before);
        const auto& list = g_.node2clique[x];
        size_t holding = 0;
        size_t at = 0;  // list[0, at) holds only cliques below the last one sought
        for (int c : touched_) {
            bool holds;
            if (anchorWords_ != nullptr) {
                const size_t w = static_cast<size_t>(c) / 64;
                holds = w >= anchorFirst_ && w <= anchorLast_ &&
                        ((anchorWords_[w - anchorFirst_] >> (c % 64)) & 1);
            } else if ((signature_[c] & signatureBit(x)) == 0) {
                holds = false;
            } else {
                size_t lo = 0;
                size_t hi = before;
                if (at < before && list[at] <= c) {
                    // Gallop: list[lo] <= c, and c < list[hi] or hi = before.
                    lo = at;
                    size_t step = 1;
                    while (lo + step < before && list[lo + step] <= c) {
                        lo += step;
                        step *= 2;
                    }
                    hi = std::min(before, lo + step);
                } else {
                    hi = std::min(at + 1, before);
                }
                while (lo < hi) {
                    const size_t mid = lo + (hi - lo) / 2;
                    if (list[mid] < c) {
                        lo = mid + 1;
                    } else {
                        hi = mid;
                    }
                }
                at = lo;
                holds = lo < before && list[lo] == c;
            }
            if (holds) {
                sharedMask_[c] = static_cast<Mask>(sharedMask_[c] | bit);
                ++holding;
            }
        }
        // With no met clique holding the anchor, the anchor's first clique
        // realises the member {anchor}; otherwise a met clique holds it.
        if (holding == 0) addToFamily(bit, node_[x].firstClique);
        return before - holding;
    }

    // Marks, in sharedMask_, position a in each clique of list[0, before);
    // newly met cliques go to touched_.
    template <typename List>
    SUITE_PATH_TARGET void walk(int a, const List& list, size_t before) {
        const Mask bit = static_cast<Mask>(Mask{1} << a);
        for (size_t k = 0; k < before; ++k) {
            if (k + 16 < before) __builtin_prefetch(&sharedMask_[list[k + 16]], 1);
            const int c = list[k];
            const Mask old = sharedMask_[c];
            touched_.pushIf(c, old == 0);
            sharedMask_[c] = static_cast<Mask>(old | bit);
        }
    }

    // Sets met_ over [hubFrom_, v) to the cliques before v holding a hub of
    // v, then adds the hub positions to the masks of the met cliques and
    // takes those cliques out of met_, which so keeps the cliques met by hubs
    // only.
    SUITE_PATH_TARGET void markHubs(int v) {
        hubFrom_ = slotFirst_[0];
        for (size_t lo : slotFirst_) hubFrom_ = std::min(hubFrom_, lo);
        const size_t to = static_cast<size_t>(v - 1) / 64;
        const uint64_t allSlots =
            slotPos_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << slotPos_.size()) - 1;
        orSlots(allSlots, hubFrom_, to, met_);
        if (v % 64 != 0) met_[to] &= (uint64_t{1} << (v % 64)) - 1;
        // Slot by slot without a branch on the bits: whether a met clique
        // holds a hub follows no pattern.
        for (size_t s = 0; s < slotPos_.size(); ++s) {
            const uint64_t* words = slotWords_[s];
            const size_t lo = slotFirst_[s];
            const size_t span = slotLast_[s] - lo;
            const int pos = slotPos_[s];
            for (int c : touched_) {
                const size_t k = static_cast<size_t>(c) / 64 - lo;  // wraps below lo
                const uint64_t word = k <= span ? words[k] : 0;
                const Mask held = static_cast<Mask>(((word >> (c % 64)) & 1) << pos);
                sharedMask_[c] = static_cast<Mask>(sharedMask_[c] | held);
            }
        }
        // Words below hubFrom_ are outside this clique's range: clearing
        // their bits there changes nothing read later.
        for (int c : touched_) met_[static_cast<size_t>(c) / 64] &= ~(uint64_t{1} << (c % 64));
    }

    // addToFamily for a met clique, skipping a set already offered for v:
    // met cliques with one shared set were all first met by the same walked
    // node, in ascending order, so the first offer had the smallest clique.
    SUITE_PATH_TARGET void offer(uint64_t p, int from) {
        Offer& seen = offered_[(p * 0x9E3779B97F4A7C15ull) >> (64 - kOfferBits)];
        if (seen.stamp == offerStamp_ && seen.positions == p) return;
        seen = {p, offerStamp_};
        addToFamily(p, from);
    }

    // Adds p, realised first by clique `from`, to F unless a member holds it,
    // dropping the members p holds. A member met again keeps the smallest
    // `from`. One pass: F is an antichain, so when a member holds p no member
    // lies inside p, and nothing was dropped before that member is reached.
    SUITE_PATH_TARGET void addToFamily(uint64_t p, int from) {
        Member* members = family_.data();
        const size_t size = family_.size();
        size_t kept = 0;
        for (size_t i = 0; i < size; ++i) {
            const uint64_t m = members[i].positions;
            if ((p & ~m) == 0) {
                if (m == p && from < members[i].from) members[i].from = from;
                return;
            }
            if ((m & ~p) != 0) members[kept++] = members[i];
        }
        family_.resize(kept);
        family_.push_back({p, from});
    }

    // The hub slots of v holding the clique at bit b of word w.
    SUITE_PATH_TARGET uint64_t slotsOf(size_t w, int b) const {
        uint64_t slots = 0;
        for (size_t s = 0; s < slotPos_.size(); ++s)
            if (w >= slotFirst_[s] && w <= slotLast_[s] &&
                ((slotWords_[s][w - slotFirst_[s]] >> b) & 1))
                slots |= uint64_t{1} << s;
        return slots;
    }

    // The hub slots of v outside the position mask m.
    SUITE_PATH_TARGET uint64_t slotsOutside(uint64_t m) const {
        uint64_t out = 0;
        for (size_t s = 0; s < slotPos_.size(); ++s)
            if (!((m >> slotPos_[s]) & 1)) out |= uint64_t{1} << s;
        return out;
    }

    // ORs the hub words of the slots in `slots` over [from, to] into `into`,
    // which is cleared first.
    SUITE_PATH_TARGET void orSlots(uint64_t slots, size_t from, size_t to,
                                   std::vector<uint64_t>& into) const {
        // A first slot that spans the range is copied, not ORed into zeros.
        const int lead = __builtin_ctzll(slots);
        if (slotFirst_[lead] <= from && slotLast_[lead] >= to) {
            std::copy(slotWords_[lead] + (from - slotFirst_[lead]),
                      slotWords_[lead] + (to - slotFirst_[lead]) + 1, into.data() + from);
            slots &= slots - 1;
        } else {
            std::fill(into.data() + from, into.data() + to + 1, 0);
        }
        for (; slots; slots &= slots - 1) {
            const int s = __builtin_ctzll(slots);
            const size_t lo = std::max(from, slotFirst_[s]);
            const size_t hi = std::min(to, slotLast_[s]);
            const uint64_t* words = slotWords_[s] + (lo - slotFirst_[s]);
            uint64_t* out = into.data() + lo;
            for (size_t w = 0; w + lo <= hi; ++w) out[w] |= words[w];
        }
    }

    // Keeps open only the cliques holding a hub slot of `out`, and drops the
    // open words left empty.
    SUITE_PATH_TARGET void keepHolding(uint64_t out) {
        size_t left = 0;
        const size_t range = active_.back() - active_.front() + 1;
        if (kSparseFactor * active_.size() < range) {
            for (size_t w : active_) {
                // Done with a word once every open clique in it holds one.
                const uint64_t open = met_[w];
                uint64_t held = 0;
                for (uint64_t t = out; t && (open & ~held); t &= t - 1) {
                    const int s = __builtin_ctzll(t);
                    if (w >= slotFirst_[s] && w <= slotLast_[s])
                        held |= slotWords_[s][w - slotFirst_[s]];
                }
                met_[w] = open & held;
                if (met_[w]) active_[left++] = w;
            }
        } else {
            orSlots(out, active_.front(), active_.back(), either_);
            size_t* active = active_.data();
            uint64_t* met = met_.data();
            const uint64_t* either = either_.data();
            for (size_t k = 0; k < active_.size(); ++k) {
                const size_t w = active[k];
                met[w] &= either[w];
                active[left] = w;
                left += met[w] != 0;
            }
        }
        active_.resize(left);
    }

    // The cliques before v met by hubs of v only, where v has K hub slots:
    // returns their number, and adds to F, with its lowest clique, every hub
    // set such a clique meets v in (F keeps the maximal ones). One pass over
    // the words splits each word's open cliques by the 2^K - 1 sets of slots.
    template <int K>
    SUITE_PATH_TARGET size_t scanFewHubs(int v) {
        constexpr int kSets = 1 << K;
        const size_t count = openWords(v);
        const uint64_t* met = met_.data();
        const uint64_t* words[K];
        size_t lo[K];
        size_t span[K];
        for (int s = 0; s < K; ++s) {
            words[s] = slotWords_[s];
            lo[s] = slotFirst_[s];
            span[s] = slotLast_[s] - slotFirst_[s];
        }
        // A set inside one found is covered: no clique meeting v in it can
        // realise a member, so the pass looks for it no more.
        constexpr uint32_t kAll = (uint32_t{1} << kSets) - 2;  // the non-empty sets
        uint32_t covered = 0;
        int lowest[kSets];
        std::fill(lowest, lowest + kSets, -1);
        for (size_t k = 0; k < active_.size() && covered != kAll; ++k) {
            const size_t w = active_[k];
            const uint64_t open = met[w];
            uint64_t held[K];
            for (int s = 0; s < K; ++s) {
                const size_t at = w - lo[s];  // wraps below lo[s]
                held[s] = at <= span[s] ? words[s][at] : 0;
            }
            for (int set = kSets - 1; set > 0; --set) {
                if ((covered >> set) & 1) continue;
                uint64_t bits = open;
                for (int s = 0; s < K; ++s) bits &= ((set >> s) & 1) ? held[s] : ~held[s];
                if (bits == 0) continue;
                lowest[set] = static_cast<int>(w * 64) + __builtin_ctzll(bits);
                for (int inside = set; inside > 0; inside = (inside - 1) & set)
                    covered |= uint32_t{1} << inside;
            }
        }
        // Larger sets first: a found set inside one offered before is dropped
        // by addToFamily at once.
        for (int set = kSets - 1; set > 0; --set) {
            if (lowest[set] < 0) continue;
            uint64_t positions = 0;
            for (int s = 0; s < K; ++s)
                if ((set >> s) & 1) positions |= uint64_t{1} << slotPos_[s];
            addToFamily(positions, lowest[set]);
        }
        return count;
    }

    // Counts the cliques before v met by hubs only (met_ over [hubFrom_, v))
    // and lists in active_ the words holding one.
    SUITE_PATH_TARGET size_t openWords(int v) {
        const size_t to = static_cast<size_t>(v - 1) / 64;
        size_t count = 0;
        active_.resize(to - hubFrom_ + 1);
        size_t* active = active_.data();
        const uint64_t* met = met_.data();
        size_t open = 0;
        for (size_t w = hubFrom_; w <= to; ++w) {
            count += static_cast<size_t>(bitCount(met[w]));
            active[open] = w;
            open += met[w] != 0;
        }
        active_.resize(open);
        return count;
    }

    // The cliques before v met by hubs of v only: returns their number, and
    // adds to F the members they realise.
    SUITE_PATH_TARGET size_t scanHubOnly(int v) {
        switch (slotPos_.size()) {
            case 1:
                return scanFewHubs<1>(v);
            case 2:
                return scanFewHubs<2>(v);
            case 3:
                return scanFewHubs<3>(v);
            default:
                return scanManyHubs(v);
        }
    }

    // The same for four hubs or more: member by member, each clearing from
    // the open words the cliques whose hub set lies inside it.
    SUITE_PATH_TARGET size_t scanManyHubs(int v) {
        const size_t count = openWords(v);
        const uint64_t* met = met_.data();
        if (active_.empty()) return count;
        // The members so far: an outside holding another's clears nothing more.
        outs_.clear();
        for (const Member& m : family_) outs_.push_back(slotsOutside(m.positions));
        std::sort(outs_.begin(), outs_.end(),
                  [](uint64_t a, uint64_t b) { return bitCount(a) < bitCount(b); });
        size_t distinct = 0;
        for (uint64_t out : outs_) {
            bool needed = true;
            for (size_t i = 0; i < distinct && needed; ++i) needed = (outs_[i] & ~out) != 0;
            if (needed) outs_[distinct++] = out;
        }
        outs_.resize(distinct);
        if (!outs_.empty() && outs_[0] == 0) return count;
        for (uint64_t out : outs_) {
            keepHolding(out);
            if (active_.empty()) return count;
        }
        // The highest open clique, most often the one sharing the most with
        // v, meets v in a hub set inside no member; the open cliques holding
        // that set, narrowed by each further hub some of them hold, end with a
        // maximal set and, lowest, its first clique.
        while (!active_.empty()) {
            const size_t w = active_.back();
            uint64_t inside = slotsOf(w, 63 - __builtin_clzll(met_[w]));
            // Every open clique holding the set lies in the common range of
            // its hubs' words, which holds w.
            size_t first = 0;
            for (uint64_t t = inside; t; t &= t - 1)
                first = std::max(first, slotFirst_[__builtin_ctzll(t)]);
            const size_t i = static_cast<size_t>(
                std::lower_bound(active_.begin(), active_.end(), first) - active_.begin());
            holding_.clear();
            // Word by word, the hubs with the fewest cliques first: the AND
            // of a few mostly ends a word's look.
            int order[64];
            int hubs = 0;
            for (uint64_t t = inside; t; t &= t - 1) order[hubs++] = __builtin_ctzll(t);
            std::sort(order, order + hubs,
                      [&](int a, int b) { return slotCliques_[a] < slotCliques_[b]; });
            const uint64_t* hubWords[64];
            size_t hubFirst[64];
            // A lone hub is ANDed twice, so that the first two need no branch.
            hubWords[1] = slotWords_[order[0]];
            hubFirst[1] = slotFirst_[order[0]];
            for (int j = 0; j < hubs; ++j) {
                hubWords[j] = slotWords_[order[j]];
                hubFirst[j] = slotFirst_[order[j]];
            }
            // The first two hubs without a branch: most words end there.
            holding_.resize(active_.size() - i);
            OpenWord* held = holding_.data();
            size_t kept = 0;
            for (size_t k = i; k < active_.size(); ++k) {
                const size_t x = active_[k];
                uint64_t bits =
                    met[x] & hubWords[0][x - hubFirst[0]] & hubWords[1][x - hubFirst[1]];
                for (int j = 2; j < hubs && bits; ++j) bits &= hubWords[j][x - hubFirst[j]];
                held[kept] = {x, bits};
                kept += bits != 0;
            }
            holding_.resize(kept);
            for (size_t s = 0; s < slotPos_.size(); ++s) {
                if ((inside >> s) & 1) continue;
                size_t left = 0;
                for (const OpenWord& o : holding_) {
                    const size_t x = o.w;
                    const uint64_t bits = o.bits & ((x >= slotFirst_[s] && x <= slotLast_[s])
                                                        ? slotWords_[s][x - slotFirst_[s]]
                                                        : 0);
                    if (bits) holding_[left++] = {x, bits};
                }
                if (left == 0) continue;
                holding_.resize(left);
                inside |= uint64_t{1} << s;
            }
            uint64_t m = 0;
            for (uint64_t t = inside; t; t &= t - 1)
                m |= uint64_t{1} << slotPos_[__builtin_ctzll(t)];
            addToFamily(m,
                        static_cast<int>(holding_[0].w * 64) + __builtin_ctzll(holding_[0].bits));
            const uint64_t out = slotsOutside(m);
            if (out == 0) break;
            keepHolding(out);
        }
        return count;
    }

    SUITE_PATH_TARGET void checkWeight(int u, int v, int weight) const {
        if (static_cast<uint64_t>(weight) >= g_.maxCliqueSize)
            common::fatal(
                "cliques %d and %d share %d nodes, more than the largest "
                "clique size %llu allows",
                u, v, weight, static_cast<unsigned long long>(g_.maxCliqueSize));
    }

    // Stores the edge (u, v) of the given weight whose first shared node is
    // at position `first` of u.
    SUITE_PATH_TARGET void store(int u, int v, int weight, size_t first) {
        checkWeight(u, v, weight);
        g_.edges[weight].push_back(Edge{u, v});
        firsts_[weight].push_back(static_cast<First>(first));
    }

    // The position in u of its first node that v holds (v's nodes are marked
    // in inClique_).
    SUITE_PATH_TARGET size_t firstShared(int u, int v) const {
        const auto& from = g_.cliques[u];
        size_t first = 0;
        while (inClique_[from[first]] != v) ++first;
        return first;
    }

    // Stores the edges of v's members, each from the clique realising it
    // first. A member of one node x comes from x's first clique, where x's
    // position is looked up once for all cliques holding x.
    SUITE_PATH_TARGET void emit(int v) {
        bool marked = false;
        for (size_t i = 0; i < family_.size(); ++i) {
            const uint64_t m = family_[i].positions;
            const int u = family_[i].from;
            if ((m & (m - 1)) == 0) {
                const int x = g_.cliques[v][__builtin_ctzll(m)];
                if (node_[x].firstClique == u) {
                    NodeState& state = node_[x];
                    if (state.firstPosition < 0) {
                        const auto& from = g_.cliques[u];
                        while (from[++state.firstPosition] != x) {
                        }
                    }
                    store(u, v, 1, static_cast<size_t>(state.firstPosition));
                    continue;
                }
            }
            if (!marked) {
                for (int x : g_.cliques[v]) inClique_[x] = v;
                marked = true;
            }
            store(u, v, bitCount(m), firstShared(u, v));
        }
    }

    // A clique wider than the mask: every earlier clique sharing a node, with
    // the number of shared nodes.
    SUITE_PATH_TARGET void scanWide(int v) {
        const auto& clique = g_.cliques[v];
        if (counter_.empty()) counter_.assign(n_, 0);
        touched_.clear();
        for (int x : clique) {
            const auto& list = g_.node2clique[x];
            const size_t before = static_cast<size_t>(node_[x].before);
            for (size_t k = 0; k < before; ++k) {
                const int c = list[k];
                touched_.pushIf(c, counter_[c] == 0);
                ++counter_[c];
            }
        }
        for (int x : clique) inClique_[x] = v;
        for (int c : touched_) {
            store(c, v, counter_[c], firstShared(c, v));
            counter_[c] = 0;
        }
        g_.edgeTotal += touched_.size();
    }

    // Puts every bucket in Kruskal's order, by u, then position in u of the
    // first shared node, then v. The edges went in by ascending v, so stable
    // sorts by first position and then by u give that order.
    static constexpr size_t kDigitBits = 16;
    static constexpr size_t kDigitMask = (size_t{1} << kDigitBits) - 1;

    SUITE_PATH_TARGET void orderBuckets() {
        std::vector<Edge> sorted;
        std::vector<First> sortedFirsts;
        std::vector<size_t> start;
        for (size_t w = 0; w < g_.edges.size(); ++w) {
            std::vector<Edge>& bucket = g_.edges[w];
            std::vector<First>& firsts = firsts_[w];
            if (bucket.size() > 1) {
                sorted.resize(bucket.size());
                sortedFirsts.resize(bucket.size());
                const auto pass = [&](size_t keys, auto key) {
                    start.assign(keys + 1, 0);
                    for (size_t i = 0; i < bucket.size(); ++i) ++start[key(i) + 1];
                    for (size_t k = 1; k <= keys; ++k) start[k] += start[k - 1];
                    for (size_t i = 0; i < bucket.size(); ++i) {
                        const size_t to = start[key(i)]++;
                        sorted[to] = bucket[i];
                        sortedFirsts[to] = firsts[i];
                    }
                    bucket.swap(sorted);
                    firsts.swap(sortedFirsts);
                };
                size_t positions = 0;
                int lowest = bucket[0].u;
                int highest = bucket[0].u;
                for (size_t i = 0; i < bucket.size(); ++i) {
                    positions = std::max(positions, static_cast<size_t>(firsts[i]) + 1);
                    lowest = std::min(lowest, bucket[i].u);
                    highest = std::max(highest, bucket[i].u);
                }
                if (positions > 1)
                    pass(positions, [&](size_t i) { return static_cast<size_t>(firsts[i]); });
                // By u in digits of kDigitBits, low digit first: a counter
                // per clique would span the whole id range.
                const size_t range = static_cast<size_t>(highest - lowest);
                for (size_t shift = 0; shift == 0 || (range >> shift) != 0; shift += kDigitBits)
                    pass(std::min(range >> shift, kDigitMask) + 1, [&](size_t i) {
                        return (static_cast<size_t>(bucket[i].u - lowest) >> shift) & kDigitMask;
                    });
            }
            std::vector<First>().swap(firsts);
        }
    }

    DensityGraph& g_;
    const int n_;
    const HubSets hubs_;
    struct NodeState {
        int before = 0;  // cliques of the node before the current one
        int hub = -1;    // hub index, -1 for a walked node
        int firstClique = -1;
        int firstPosition = -1;  // its position in its first clique, once looked up
    };
    std::vector<NodeState> node_;      // one cache access per node of a clique
    std::vector<int> inClique_;        // per node: the latest clique v holding it, as marked
    std::vector<Mask> sharedMask_;     // per clique: positions of v's nodes it holds, as met
    std::vector<uint32_t> signature_;  // per clique: the signature bits of its nodes
    std::vector<uint64_t> met_;        // per word: cliques met by hubs only, then the open ones
    std::vector<uint64_t> either_;     // per word: cliques holding a hub of some slots
    std::vector<int> counter_;         // per clique: shared nodes, for the widest cliques
    IdList touched_;
    size_t hubFrom_ = 0;  // the first word of v's hub slots
    static constexpr int kOfferBits = 6;
    struct Offer {
        uint64_t positions = 0;
        uint64_t stamp = 0;
    };
    Offer offered_[size_t{1} << kOfferBits];  // sets offered for the current v, by hash
    uint64_t offerStamp_ = 0;
    std::vector<int> slotPos_;  // hub nodes of v with an earlier clique: position in v,
    std::vector<const uint64_t*> slotWords_;  // the hub's bit set and its word range
    std::vector<size_t> slotFirst_;
    std::vector<size_t> slotLast_;
    std::vector<size_t> slotCliques_;        // and its number of cliques
    const uint64_t* anchorWords_ = nullptr;  // the anchor's bit set when it is a hub
    size_t anchorFirst_ = 0;
    size_t anchorLast_ = 0;
    std::vector<int> walked_;  // positions of the walked nodes of v with an earlier clique
    struct Member {
        uint64_t positions;  // the shared set, as positions in v
        int from;            // the first clique realising it
    };
    std::vector<Member> family_;  // F, an antichain

    std::vector<uint64_t> outs_;
    std::vector<size_t> active_;  // open words of met_, ascending
    struct OpenWord {
        size_t w;
        uint64_t bits;
    };
    std::vector<OpenWord> holding_;  // open cliques holding a hub set, by word
    // The stored edges' positions in u of their first shared node, by bucket.
    std::vector<std::vector<First>> firsts_;
};

// The narrowest mask that holds every clique keeps the per-clique array,
// touched once per walked incidence, small enough for the caches; a byte
// holds every first position unless a clique is wider than 256 nodes.
SUITE_PATH_TARGET void scanWithNarrowestMask(DensityGraph& g) {
    if (g.maxCliqueSize <= 16) {
        CliqueScan<uint16_t, uint8_t>(g).run();
    } else if (g.maxCliqueSize <= 32) {
        CliqueScan<uint32_t, uint8_t>(g).run();
    } else if (g.maxCliqueSize <= 256) {
        CliqueScan<uint64_t, uint8_t>(g).run();
    } else {
        CliqueScan<uint64_t, uint32_t>(g).run();
    }
}

}  // namespace

template <>
void scanCliques<common::kBuildPath>(DensityGraph& g) {
    scanWithNarrowestMask(g);
}

}  // namespace tandor
