#include "tandor/densitygraph.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>

#include "common/bit_count.h"
#include "common/error.h"
#include "tandor/timing.h"
#include "tandor/unionfind.h"

namespace {

// A node's clique list may be held as a bit set over clique ids when it has
// at least kMinHubCliques cliques and one per kMaxWordsPerClique 64-bit words
// of its id range or more. The densest lists are taken first, while the bit
// sets fit in the bytes of all clique lists (two words per incidence).
constexpr size_t kMinHubCliques = 64;
constexpr size_t kMaxWordsPerClique = 4;

// A pass over the hub words goes word by word once the words still open are
// fewer than one per kSparseFactor words of the range.
constexpr size_t kSparseFactor = 4;

void printLine(FILE* stream, const char* text) {
    std::fprintf(stream, "%s\n", text);
    std::fflush(stream);
}

// The clique lists of the hub nodes as bit sets, each over the words from its
// first to its last clique (bit c % 64 of word c / 64 stands for clique c).
class HubSets {
   public:
    explicit HubSets(const common::Csr<int>& node2clique)
        : hubOf_(node2clique.size(), -1) {
        struct Candidate {
            double density;  // cliques per word
            int node;
        };
        std::vector<Candidate> candidates;
        size_t budget = 0;
        for (size_t x = 0; x < node2clique.size(); ++x) {
            const std::span<const int> list = node2clique[x];
            budget += list.size() / 2;
            if (list.size() < kMinHubCliques) continue;
            const size_t words = wordsOf(list);
            if (words > kMaxWordsPerClique * list.size()) continue;
            candidates.push_back({static_cast<double>(list.size()) / static_cast<double>(words),
                                  static_cast<int>(x)});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.density != b.density ? a.density > b.density : a.node < b.node;
        });
        size_t total = 0;
        for (const Candidate& c : candidates) {
            const std::span<const int> list = node2clique[c.node];
            const size_t words = wordsOf(list);
            if (total + words > budget) break;
            hubOf_[c.node] = static_cast<int>(lo_.size());
            lo_.push_back(static_cast<size_t>(list.front()) / 64);
            hi_.push_back(lo_.back() + words - 1);
            start_.push_back(total);
            total += words;
        }
        bits_.assign(total, 0);
        for (size_t x = 0; x < node2clique.size(); ++x) {
            const int h = hubOf_[x];
            if (h < 0) continue;
            uint64_t* set = bits_.data() + start_[h];
            for (int c : node2clique[x]) set[c / 64 - lo_[h]] |= uint64_t{1} << (c % 64);
        }
    }

    static size_t wordsOf(std::span<const int> list) {
        return static_cast<size_t>(list.back()) / 64 - static_cast<size_t>(list.front()) / 64 + 1;
    }

    // Hub index of node x, or -1 when its list is walked.
    int hubOf(int x) const { return hubOf_[x]; }
    size_t firstWord(int h) const { return lo_[h]; }
    size_t lastWord(int h) const { return hi_[h]; }
    const uint64_t* words(int h) const { return bits_.data() + start_[h]; }

   private:
    std::vector<int> hubOf_;
    std::vector<size_t> lo_, hi_, start_;
    std::vector<uint64_t> bits_;
};

// Distinct clique ids, with room for every clique and one more, so that an
// append can be written unconditionally and counted only when wanted (the
// walks then carry no branch on whether a clique is new).
class IdList {
   public:
    explicit IdList(size_t room) : ids_(room + 1) {}
    void clear() { size_ = 0; }
    void push_back(int c) { ids_[size_++] = c; }
    void pushIf(int c, bool wanted) {
        ids_[size_] = c;
        size_ += wanted;
    }
    size_t size() const { return size_; }
    const int* begin() const { return ids_.data(); }
    const int* end() const { return ids_.data() + size_; }
    void swap(IdList& other) {
        ids_.swap(other.ids_);
        std::swap(size_, other.size_);
    }

   private:
    std::vector<int> ids_;
    size_t size_ = 0;
};

struct KeptEdge {
    int first;  // position in u of the first shared node
    int v;
    int weight;
};

// Counts the overlaps of every clique u with the later ones and keeps, in
// Kruskal's order, the edges (u, v) whose shared set S = u ∩ v lies in no
// clique c0 < u. Shared sets are masks over the positions of u's nodes. The
// maximal masks of u's intersections with earlier cliques (the family F)
// decide every edge: (u, v) is kept exactly when S is inside no member of F.
//
// Every member of F is the intersection with a kept edge (c0, u): of the
// cliques c0 < u realising a maximal mask M, the first one has no earlier
// clique holding M, so its edge to u was kept. A clique with a hub node
// therefore takes F from the kept edges that reached it; any other clique
// walks the earlier cliques of its nodes.
//
// Walked nodes mark the cliques they meet one by one; hub nodes are taken a
// 64-bit word of clique ids at a time, and for the cliques met by hubs only,
// "S lies inside no member m" is the OR of the hub words outside m, so the
// kept cliques of a word come out of one pass per member of F. Cliques with
// more nodes than the mask holds are counted with plain counters instead and
// keep every edge but those of one shared node when u holds no node of its own.
//
// kHardwareCount selects the processor's population-count instruction; that
// instance must run only where the processor has it (see scanCliques).
template <typename Mask, bool kHardwareCount>
class CliqueScan {
   public:
    explicit CliqueScan(DensityGraph& g)
        : g_(g),
          n_(static_cast<int>(g.cliques.size())),
          hubs_(g.node2clique),
          node_(g.node2clique.size()),
          positionBit_(g.node2clique.size(), 0),
          sharedMask_(n_, 0),
          seen_(static_cast<size_t>(n_) / 64 + 1, 0),
          met_(seen_.size(), 0),
          either_(seen_.size(), 0),
          withHub_(seen_.size(), 0),
          withHubBefore_(seen_.size(), 0),
          touched_(n_),
          later_(n_),
          firsts_(g.edges.size()) {
        for (size_t x = 0; x < node_.size(); ++x) {
            node_[x].hub = hubs_.hubOf(static_cast<int>(x));
            if (node_[x].hub < 0) continue;
            for (int c : g.node2clique[x])
                if (g.cliques[c].size() <= kBits) withHub_[c / 64] |= uint64_t{1} << (c % 64);
        }
        int count = 0;
        for (size_t w = 0; w < withHub_.size(); ++w) {
            withHubBefore_[w] = count;
            count += bitCount(withHub_[w]);
        }
        lastBlock_.assign(count, -1);
        blockFill_.assign(count, 0);
    }

    void run() {
        g_.edgeTotal = 0;
        for (int u = 0; u < n_; ++u) {
            const std::span<const int> clique = g_.cliques[u];
            if (!clique.empty()) {
                if (clique.size() <= kBits) {
                    scanWithMasks(u);
                } else {
                    scanWithCounters(u);
                }
                for (int x : clique) ++node_[x].cursor;
            }
            if (u % 100000 == 0) {
                std::printf("%d, %g\n", u, static_cast<double>(u) / static_cast<double>(n_));
                std::fflush(stdout);
            }
        }
        mergeDeferred();
    }

   private:
    static constexpr size_t kBits = 8 * sizeof(Mask);

    static int bitCount(uint64_t x) {
        if constexpr (kHardwareCount) {
            return __builtin_popcountll(x);
        } else {
            return common::portableBitCount(x);
        }
    }

    void scanWithMasks(int u) {
        const std::span<const int> clique = g_.cliques[u];
        slotHub_.clear();
        slotPos_.clear();
        slotWords_.clear();
        slotFirst_.clear();
        slotLast_.clear();
        light_.clear();
        for (size_t a = 0; a < clique.size(); ++a) {
            const int h = node_[clique[a]].hub;
            if (h >= 0) {
                slotHub_.push_back(h);
                slotPos_.push_back(static_cast<int>(a));
                slotWords_.push_back(hubs_.words(h));
                slotFirst_.push_back(hubs_.firstWord(h));
                slotLast_.push_back(hubs_.lastWord(h));
            } else {
                light_.push_back(static_cast<int>(a));
            }
        }
        family_.clear();
        familyFrom_.clear();
        familyReady_ = false;
        fresh_ = 0;
        for (size_t a = 0; a < clique.size(); ++a)
            if (node_[clique[a]].cursor == 1) fresh_ |= uint64_t{1} << a;
        if (!slotHub_.empty()) {
            gatherEarlierFromKept(u);
            familyReady_ = true;
        }
        scanLater(u);
        emit(u);
    }

    // Whether clique c gathers F from its kept edges (it has a hub and fits the mask).
    bool takesFamilyFromKept(int c) const { return (withHub_[c / 64] >> (c % 64)) & 1; }

    // The rank of clique c among the cliques that take F from their kept edges.
    int hubRank(int c) const {
        return withHubBefore_[c / 64] +
               bitCount(withHub_[c / 64] & ((uint64_t{1} << (c % 64)) - 1));
    }

    // Marks, in sharedMask_, the positions of u's walked nodes in each
    // clique of list[from, to); newly met cliques go to touched_.
    void walk(int a, std::span<const int> list, size_t from, size_t to) {
        const Mask bit = static_cast<Mask>(Mask{1} << a);
        const int* ids = list.data();
        for (size_t k = from; k < to; ++k) {
            if (k + 16 < to) __builtin_prefetch(&sharedMask_[ids[k + 16]], 1);
            const int c = ids[k];
            const Mask old = sharedMask_[c];
            touched_.pushIf(c, old == 0);
            sharedMask_[c] = static_cast<Mask>(old | bit);
        }
    }

    bool covered(uint64_t p) const {
        for (uint64_t m : family_)
            if ((p & ~m) == 0) return true;
        return false;
    }

    // Adds p, met through the edge (from, u) with its first shared node at
    // position `first` of clique `from`, to F unless a member holds it,
    // dropping the members p holds. A member met again keeps the smallest
    // `from` (the widest cliques keep some edges whose shared nodes lie in
    // an earlier clique, so one member can come through several edges).
    void addToFamily(uint64_t p, int from = -1, int first = -1) {
        for (size_t i = 0; i < family_.size(); ++i) {
            if ((p & ~family_[i]) != 0) continue;
            if (family_[i] == p && from < familyFrom_[i].from) familyFrom_[i] = {from, first};
            return;
        }
        size_t kept = 0;
        for (size_t i = 0; i < family_.size(); ++i) {
            if ((family_[i] & ~p) != 0) {
                family_[kept] = family_[i];
                familyFrom_[kept++] = familyFrom_[i];
            }
        }
        family_.resize(kept);
        familyFrom_.resize(kept);
        family_.push_back(p);
        familyFrom_.push_back({from, first});
    }

    // F of a clique without hubs: the earlier cliques of its nodes, walked.
    void gatherEarlierByWalk(int u) {
        const std::span<const int> clique = g_.cliques[u];
        touched_.clear();
        for (int a : light_) {
            const int x = clique[a];
            walk(a, g_.node2clique[x], 0, static_cast<size_t>(node_[x].cursor - 1));
        }
        for (int c : touched_) {
            addToFamily(sharedMask_[c]);
            sharedMask_[c] = 0;
        }
        touched_.clear();
    }

    // Whether the shared set p lies in no clique before u. A set holding a node
    // of no earlier clique does not; a single other node does. F is gathered
    // on the first set that needs it.
    bool isNew(int u, uint64_t p) {
        if (p & fresh_) return true;
        if ((p & (p - 1)) == 0) return false;
        if (!familyReady_) {
            gatherEarlierByWalk(u);
            familyReady_ = true;
        }
        return !covered(p);
    }

    // F of a clique with a hub: the intersections with the kept edges (c0, u),
    // each member with the edge that realises it.
    void gatherEarlierFromKept(int u) {
        const std::span<const int> clique = g_.cliques[u];
        for (size_t a = 0; a < clique.size(); ++a) positionBit_[clique[a]] = uint64_t{1} << a;
        for (int b = lastBlock_[hubRank(u)]; b >= 0; b = inBlocks_[kBlock * b + kBlock - 1]) {
            const int* block = &inBlocks_[kBlock * b];
            for (int k = 0; k < kBlock - 1 && block[k] >= 0; ++k) {
                const std::span<const int> from = g_.cliques[block[k]];
                uint64_t p = 0;
                int first = -1;
                for (size_t a = from.size(); a-- > 0;) {
                    const uint64_t bit = positionBit_[from[a]];
                    p |= bit;
                    first = bit ? static_cast<int>(a) : first;
                }
                addToFamily(p, block[k], first);
            }
        }
        for (int x : clique) positionBit_[x] = 0;
        // Only the edges realising a member of F can join the forest (see
        // Deferred): each member's one kept edge is stored.
        for (size_t i = 0; i < family_.size(); ++i)
            deferred_.push_back(Deferred{familyFrom_[i].from, familyFrom_[i].first, u,
                                         bitCount(family_[i])});
    }

    // Counts every edge (u, v > u) and collects the kept ones: those met by a
    // walked node in kept_, those met by hubs only in hubKept_ (ascending v).
    void scanLater(int u) {
        const std::span<const int> clique = g_.cliques[u];
        touched_.clear();
        for (int a : light_) {
            const int x = clique[a];
            walk(a, g_.node2clique[x], static_cast<size_t>(node_[x].cursor),
                 g_.node2clique[x].size());
        }
        kept_.clear();
        hubKept_.clear();
        const bool hubs = !slotHub_.empty();
        later_.swap(touched_);
        if (hubs) {
            seenWords_.clear();
            for (int c : later_) {
                uint64_t& word = seen_[c / 64];
                if (word == 0) seenWords_.push_back(c / 64);
                word |= uint64_t{1} << (c % 64);
            }
            seenWithHub_ = 0;
            for (size_t w : seenWords_)
                addHubPositions(w, seen_[w], [&](int b, int pos) {
                    sharedMask_[w * 64 + b] |= static_cast<Mask>(Mask{1} << pos);
                    ++seenWithHub_;
                });
        }
        for (int c : later_) {
            const uint64_t p = sharedMask_[c];
            sharedMask_[c] = 0;
            if (isNew(u, p)) keep(u, c, p);
        }
        g_.edgeTotal += later_.size();
        if (hubs) {
            scanHubWords(u);
            for (size_t w : seenWords_) seen_[w] = 0;
        }
    }

    // Calls mark(b, position) for every clique at a bit b of `cliques` (a
    // word w of clique ids) and the position in u of every hub node it holds.
    template <typename Mark>
    void addHubPositions(size_t w, uint64_t cliques, Mark mark) const {
        for (size_t s = 0; s < slotHub_.size(); ++s) {
            if (w < slotFirst_[s] || w > slotLast_[s]) continue;
            for (uint64_t bits = slotWords_[s][w - slotFirst_[s]] & cliques; bits; bits &= bits - 1)
                mark(__builtin_ctzll(bits), slotPos_[s]);
        }
    }

    // ORs the hub words of the slots in `slots` over [from, to] into `into`,
    // which is cleared first.
    void orSlots(uint64_t slots, size_t from, size_t to, std::vector<uint64_t>& into) {
        std::fill(into.begin() + from, into.begin() + to + 1, 0);
        for (; slots; slots &= slots - 1) {
            const int h = slotHub_[__builtin_ctzll(slots)];
            const size_t lo = std::max(from, hubs_.firstWord(h));
            const size_t hi = std::min(to, hubs_.lastWord(h));
            const uint64_t* words = hubs_.words(h) + (lo - hubs_.firstWord(h));
            uint64_t* out = into.data() + lo;
            for (size_t w = 0; w + lo <= hi; ++w) out[w] |= words[w];
        }
    }

    // The OR of word w of the hub sets of the slots in `slots`.
    uint64_t slotsWord(uint64_t slots, size_t w) const {
        uint64_t word = 0;
        for (; slots; slots &= slots - 1) {
            const int s = __builtin_ctzll(slots);
            if (w >= slotFirst_[s] && w <= slotLast_[s]) word |= slotWords_[s][w - slotFirst_[s]];
        }
        return word;
    }

    // The cliques above u met by hubs of u only: counted by word, and kept
    // when each member of F misses one of their hub nodes.
    void scanHubWords(int u) {
        // Hub slots outside each member; a member whose outside holds another's adds nothing.
        outs_.clear();
        for (uint64_t m : family_) {
            uint64_t out = 0;
            for (size_t s = 0; s < slotHub_.size(); ++s)
                if (!((m >> slotPos_[s]) & 1)) out |= uint64_t{1} << s;
            outs_.push_back(out);
        }
        std::sort(outs_.begin(), outs_.end(),
                  [](uint64_t a, uint64_t b) { return bitCount(a) < bitCount(b); });
        size_t distinct = 0;
        for (uint64_t out : outs_) {
            bool needed = true;
            for (size_t i = 0; i < distinct && needed; ++i) needed = (outs_[i] & ~out) != 0;
            if (needed) outs_[distinct++] = out;
        }
        outs_.resize(distinct);
        const bool allCovered = !outs_.empty() && outs_[0] == 0;
        if (allCovered && slotHub_.size() == 1) {
            // Nothing to keep, and the one hub's cliques above u, less those
            // the walk met, are the count: no word is read.
            const NodeState& hub = node_[g_.cliques[u][slotPos_[0]]];
            const size_t above = g_.node2clique[g_.cliques[u][slotPos_[0]]].size() -
                                 static_cast<size_t>(hub.cursor);
            g_.edgeTotal += above - seenWithHub_;
            return;
        }
        size_t to = 0;
        for (int h : slotHub_) to = std::max(to, hubs_.lastWord(h));
        const size_t from = static_cast<size_t>(u + 1) / 64;
        if (from > to) return;
        const uint64_t allSlots =
            slotHub_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << slotHub_.size()) - 1;
        orSlots(allSlots, from, to, met_);
        if (from == static_cast<size_t>(u) / 64) met_[from] &= ~uint64_t{0} << (u % 64 + 1);
        uint64_t count = 0;
        for (size_t w = from; w <= to; ++w) {
            met_[w] &= ~seen_[w];
            count += bitCount(met_[w]);
        }
        g_.edgeTotal += count;
        if (allCovered) return;
        // The words still holding an open clique; each member's pass visits
        // only those, densely while they fill the range, one by one later.
        active_.clear();
        for (size_t w = from; w <= to; ++w)
            if (met_[w]) active_.push_back(w);
        for (uint64_t out : outs_) {
            if (active_.empty()) return;
            size_t left = 0;
            if (kSparseFactor * active_.size() < to - from + 1) {
                for (size_t w : active_) {
                    met_[w] &= slotsWord(out, w);
                    if (met_[w]) active_[left++] = w;
                }
            } else {
                orSlots(out, from, to, either_);
                for (size_t w : active_) {
                    met_[w] &= either_[w];
                    if (met_[w]) active_[left++] = w;
                }
            }
            active_.resize(left);
        }
        uint64_t pattern[64] = {};
        for (size_t w : active_) {
            addHubPositions(w, met_[w], [&](int b, int pos) { pattern[b] |= uint64_t{1} << pos; });
            for (uint64_t bits = met_[w]; bits; bits &= bits - 1) {
                const int b = __builtin_ctzll(bits);
                const uint64_t p = pattern[b];
                pattern[b] = 0;
                hubKept_.push_back(
                    KeptEdge{__builtin_ctzll(p), static_cast<int>(w * 64) + b, bitCount(p)});
            }
        }
    }

    void keep(int u, int v, uint64_t p) {
        const int weight = bitCount(p);
        checkWeight(u, v, weight);
        kept_.push_back(KeptEdge{__builtin_ctzll(p), v, weight});
    }

    void checkWeight(int u, int v, int weight) const {
        if (static_cast<uint64_t>(weight) >= g_.maxCliqueSize)
            common::fatal(
                "cliques %d and %d share %d nodes, more than the largest "
                "clique size %llu allows",
                u, v, weight, static_cast<unsigned long long>(g_.maxCliqueSize));
    }

    // Stores the kept edge (u, v), whose first shared node is at position
    // `first` of u, or, when v takes its family from its kept edges, hands it
    // to v's family, which stores it only if it realises a member.
    void push(int u, int v, int weight, int first) {
        if (!takesFamilyFromKept(v)) {
            g_.edges[weight].push_back(Edge{u, v});
            firsts_[weight].push_back(first);
        } else {
            const int r = hubRank(v);
            int b = lastBlock_[r];
            if (b < 0 || blockFill_[r] == kBlock - 1) {
                const int fresh = static_cast<int>(inBlocks_.size() / kBlock);
                inBlocks_.resize(inBlocks_.size() + kBlock, -1);
                inBlocks_[kBlock * fresh + kBlock - 1] = b;
                lastBlock_[r] = b = fresh;
                blockFill_[r] = 0;
            }
            inBlocks_[kBlock * b + blockFill_[r]++] = u;
        }
    }

    // Appends the kept edges of u in first-touch order: by position of the
    // first shared node, then ascending v.
    void emit(int u) {
        if (slotHub_.empty()) {
            // Walked nodes only: the walk met the cliques in this order.
            for (const KeptEdge& e : kept_) push(u, e.v, e.weight, e.first);
            return;
        }
        for (const KeptEdge& e : hubKept_) checkWeight(u, e.v, e.weight);
        const auto before = [](const KeptEdge& a, const KeptEdge& b) {
            return a.first != b.first ? a.first < b.first : a.v < b.v;
        };
        std::sort(kept_.begin(), kept_.end(), before);
        // hubKept_ is in ascending v: a stable counting sort by first position
        // puts it in (first, v) order.
        size_t start[kBits + 1] = {};
        for (const KeptEdge& e : hubKept_) ++start[e.first + 1];
        for (size_t a = 1; a <= kBits; ++a) start[a] += start[a - 1];
        byFirst_.resize(hubKept_.size());
        for (const KeptEdge& e : hubKept_) byFirst_[start[e.first]++] = e;
        merged_.resize(kept_.size() + hubKept_.size());
        std::merge(kept_.begin(), kept_.end(), byFirst_.begin(), byFirst_.end(), merged_.begin(),
                   before);
        for (const KeptEdge& e : merged_) push(u, e.v, e.weight, e.first);
    }

    // Puts the deferred edges into their buckets in Kruskal's order, by u,
    // then position in u of the first shared node, then v; the stored edges
    // of a bucket are already in that order.
    void mergeDeferred() {
        // They were found in ascending v: stable counting sorts by first
        // position, then u, then weight give (weight, u, first, v) order.
        std::vector<Deferred> sorted(deferred_.size());
        std::vector<size_t> start;
        const auto pass = [&](size_t keys, auto key) {
            start.assign(keys + 1, 0);
            for (const Deferred& e : deferred_) ++start[key(e) + 1];
            for (size_t k = 1; k <= keys; ++k) start[k] += start[k - 1];
            for (const Deferred& e : deferred_) sorted[start[key(e)]++] = e;
            deferred_.swap(sorted);
        };
        size_t positions = 0;
        for (const Deferred& e : deferred_)
            positions = std::max(positions, static_cast<size_t>(e.first) + 1);
        pass(positions, [](const Deferred& e) { return static_cast<size_t>(e.first); });
        pass(static_cast<size_t>(n_), [](const Deferred& e) { return static_cast<size_t>(e.u); });
        pass(g_.edges.size(), [](const Deferred& e) { return static_cast<size_t>(e.weight); });
        std::vector<Deferred>().swap(sorted);
        std::vector<Edge> merged;
        size_t d = 0;
        for (size_t w = 0; w < g_.edges.size(); ++w) {
            size_t end = d;
            while (end < deferred_.size() && static_cast<size_t>(deferred_[end].weight) == w) ++end;
            std::vector<Edge>& bucket = g_.edges[w];
            const std::vector<int>& firsts = firsts_[w];
            if (end > d) {
                merged.clear();
                merged.reserve(bucket.size() + (end - d));
                size_t i = 0;
                while (i < bucket.size() || d < end) {
                    bool takeDeferred = i == bucket.size();
                    if (!takeDeferred && d < end) {
                        const Deferred& e = deferred_[d];
                        const Edge& b = bucket[i];
                        takeDeferred = e.u != b.u       ? e.u < b.u
                                       : e.first != firsts[i] ? e.first < firsts[i]
                                                              : e.v < b.v;
                    }
                    if (takeDeferred) {
                        merged.push_back(Edge{deferred_[d].u, deferred_[d].v});
                        ++d;
                    } else {
                        merged.push_back(bucket[i++]);
                    }
                }
                bucket.swap(merged);
            }
            std::vector<int>().swap(firsts_[w]);
        }
        std::vector<Deferred>().swap(deferred_);
    }

    void scanWithCounters(int u) {
        const std::span<const int> clique = g_.cliques[u];
        if (counter_.empty()) counter_.assign(n_, 0);
        if (firstMet_.empty()) firstMet_.assign(n_, 0);
        touched_.clear();
        bool firstOfSome = false;
        for (size_t a = 0; a < clique.size(); ++a) {
            const int x = clique[a];
            const std::span<const int> list = g_.node2clique[x];
            if (node_[x].cursor == 1) firstOfSome = true;
            for (size_t k = node_[x].cursor; k < list.size(); ++k) {
                if (counter_[list[k]]++ == 0) {
                    touched_.push_back(list[k]);
                    firstMet_[list[k]] = static_cast<int>(a);
                }
            }
        }
        for (int c : touched_) {
            const int m = counter_[c];
            counter_[c] = 0;
            checkWeight(u, c, m);
            // Only a single shared node is decided here: it lies in an earlier
            // clique unless u is the first clique of one of its nodes.
            if (m > 1 || firstOfSome) push(u, c, m, firstMet_[c]);
        }
        g_.edgeTotal += touched_.size();
    }

    DensityGraph& g_;
    const int n_;
    const HubSets hubs_;
    struct NodeState {
        int cursor = 1;  // position in the node's list just past the current clique
        int hub = -1;    // hub index, -1 for a walked node
    };
    std::vector<NodeState> node_;        // one cache access per node of a clique
    std::vector<uint64_t> positionBit_;  // per node: its position in u as a bit, 0 outside u
    std::vector<Mask> sharedMask_;       // per clique: positions of u's nodes it holds, as met
    std::vector<uint64_t> seen_;         // cliques met by walked nodes, for the hub words
    std::vector<uint64_t> met_;          // per word: cliques met by hubs only, then the kept ones
    std::vector<uint64_t> either_;       // per word: cliques holding a hub outside one member
    std::vector<uint64_t> withHub_;      // cliques holding a hub node, no wider than the mask
    std::vector<int> withHubBefore_;     // per word of withHub_: its cliques in the words before
    // The kept edges (c0, v) into the cliques v with a hub, as chains of
    // blocks of one cache line: kBlock - 1 ids c0 (-1 for a free slot), then
    // the index of the block before, -1 for none.
    static constexpr int kBlock = 16;
    std::vector<int> lastBlock_;      // by hub rank of v: its latest block, -1 for none
    std::vector<uint8_t> blockFill_;  // by hub rank of v: ids in its latest block
    std::vector<int> inBlocks_;
    std::vector<int> counter_;   // per clique: shared nodes, for the widest cliques
    std::vector<int> firstMet_;  // per clique: position in u of the first, for those
    IdList touched_;
    IdList later_;                   // the cliques above u met by walked nodes
    std::vector<size_t> seenWords_;  // the words of seen_ they set
    size_t seenWithHub_ = 0;         // (clique, hub of u) pairs among them
    uint64_t fresh_ = 0;             // positions of u's nodes in no earlier clique
    bool familyReady_ = false;
    std::vector<int> slotHub_;  // hub nodes of u: hub index and position in u
    std::vector<int> slotPos_;
    std::vector<const uint64_t*> slotWords_;  // and the hub's bit set over its word range
    std::vector<size_t> slotFirst_;
    std::vector<size_t> slotLast_;
    std::vector<int> light_;        // positions of the walked nodes of u
    std::vector<uint64_t> family_;  // F, an antichain of position masks
    struct Source {
        int from;   // the clique c0 < u of the kept edge (c0, u) realising the member
        int first;  // position in c0 of its first node shared with u
    };
    std::vector<Source> familyFrom_;  // per member of F, when taken from the kept edges
    std::vector<uint64_t> outs_;
    std::vector<size_t> active_;  // words of met_ with a clique not yet decided dropped
    std::vector<KeptEdge> kept_;
    std::vector<KeptEdge> hubKept_;
    std::vector<KeptEdge> byFirst_;
    // The stored edges' positions in u of their first shared node, by bucket.
    std::vector<std::vector<int>> firsts_;
    // An edge (u, v) into a clique v that takes F from its kept edges is
    // stored only if u ∩ v is a member of F(v). Any other u ∩ v lies strictly
    // inside a member c2 ∩ v, c2 < v: then (c2, v) is heavier and (u, c2),
    // holding u ∩ v, is heavier or of the same weight and earlier (smaller
    // first clique, or the same first clique and first shared node with
    // c2 < v), so u and v are joined before (u, v) is met. Each member is
    // realised by exactly one kept edge, the first clique holding it.
    struct Deferred {
        int u;
        int first;  // position in u of the first shared node
        int v;
        int weight;
    };
    std::vector<Deferred> deferred_;
    std::vector<KeptEdge> merged_;
};

// The scan compiled for processors with a population-count instruction; every
// call below it is inlined, so the whole scan is compiled for that target.
template <typename Mask>
__attribute__((target("popcnt"), flatten)) void scanWithHardwareCount(DensityGraph& g) {
    CliqueScan<Mask, true>(g).run();
}

// Runs the scan with the processor's population count when it has one.
template <typename Mask>
void scanCliques(DensityGraph& g) {
    if (__builtin_cpu_supports("popcnt")) {
        scanWithHardwareCount<Mask>(g);
    } else {
        CliqueScan<Mask, false>(g).run();
    }
}

}  // namespace

void DensityGraph::getMST(std::string dir, unsigned long maxCliqueSize,
                          common::Csr<int>& cliques, ForestLists& mst,
                          common::Csr<int>& node2clique) {
    DensityGraph graph(maxCliqueSize, cliques, mst, node2clique);
    graph.buildGraph(dir);
    graph.maxSpanningTree();
}

void DensityGraph::buildGraph(std::string) {
    printLine(stdout, "building graph");
    edges.resize(maxCliqueSize);
    std::printf("maxCliqueSize: %llu\n", static_cast<unsigned long long>(maxCliqueSize));
    std::fflush(stdout);
    timeval start;
    gettimeofday(&start, nullptr);
    // The narrowest mask that holds every clique keeps the per-clique array,
    // touched once per walked incidence, small enough for the caches.
    if (maxCliqueSize <= 16) {
        scanCliques<uint16_t>(*this);
    } else if (maxCliqueSize <= 32) {
        scanCliques<uint32_t>(*this);
    } else {
        scanCliques<uint64_t>(*this);
    }
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("cag processing time, %lld us\n", elapsedMicros(start, end));
    double megabytes = static_cast<double>(12 * edgeTotal) / 1000000;
    std::printf("graph size: %g MB\n", megabytes);
    std::fflush(stdout);
    printLine(stdout, "finshing building ");
}

void DensityGraph::maxSpanningTree() {
    printLine(stderr, "Building max spanning tree");
    timeval start;
    gettimeofday(&start, nullptr);
    UF uf(static_cast<int>(cliques.size()));
    mst.clear();
    mst.resize(maxCliqueSize);
    for (size_t w = edges.size(); w-- > 1;) {
        for (const Edge& e : edges[w]) {
            if (!uf.connected(e.u, e.v)) {
                mst[w].emplace_back(e.u, e.v);
                uf.uni(e.u, e.v);
            }
        }
        std::vector<Edge>().swap(edges[w]);
    }
    edges.clear();
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("processing  time, %lld us\n", elapsedMicros(start, end));
    std::fflush(stdout);
    printLine(stderr, "finish buiding");
}
