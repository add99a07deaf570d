// The community query with node sets (see community_query.h).
#include "tandor/community_query.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace tandor {

CommunityQuery::CommunityQuery(const OatIndex& index)
    : index_(index),
      stamp_(index.nodes.size(), 0),
      slot_(index.nodes.size(), 0),
      seen_((index.nodeCount() + 63) / 64, 0) {
    const LevelTops tops = levelTops(index);
    node_.resize(index.nodes.size());
    for (size_t id = 0; id < node_.size(); ++id)
        node_[id] = {tops.up[id], index.nodes[id].depth, index.nodes[id].weight,
                     static_cast<uint32_t>(tops.isTop[id])};
    layOutLeaves();
}

// Leaf counts by ascending id (children before parents), then the first
// position of every subtree by descending id (parents before children: a
// tree root takes the next free range, an inner node hands the start of its
// range to its left child and the rest to its right one), then the cliques'
// entries in that order.
void CommunityQuery::layOutLeaves() {
    const std::vector<OATNode>& nodes = index_.nodes;
    const int num = index_.num;
    const int superRoot = index_.index;
    std::vector<int> leaves(nodes.size(), 1);
    for (int x = num; x < superRoot; ++x)
        leaves[x] = leaves[nodes[x].lChild] + leaves[nodes[x].rChild];
    firstLeaf_.assign(nodes.size(), 0);
    int next = 0;
    for (int x = superRoot - 1; x >= 0; --x) {
        if (nodes[x].parent == superRoot) {
            firstLeaf_[x] = next;
            next += leaves[x];
        }
        if (x >= num) {
            firstLeaf_[nodes[x].lChild] = firstLeaf_[x];
            firstLeaf_[nodes[x].rChild] = firstLeaf_[x] + leaves[nodes[x].lChild];
        }
    }
    lastLeaf_.resize(nodes.size());
    for (size_t x = 0; x < nodes.size(); ++x) lastLeaf_[x] = firstLeaf_[x] + leaves[x];
    std::vector<int> leafAt(static_cast<size_t>(num));
    for (int c = 0; c < num; ++c) leafAt[static_cast<size_t>(firstLeaf_[c])] = c;
    entryStart_.assign(1, 0);
    entryStart_.reserve(static_cast<size_t>(num) + 1);
    entries_.clear();
    entries_.reserve(index_.cliques.values().size());
    for (int c : leafAt) {
        const std::span<const int> clique = index_.cliques[c];
        entries_.insert(entries_.end(), clique.begin(), clique.end());
        entryStart_.push_back(entries_.size());
    }
}

// A new stamp for the tree nodes; after 2^32 - 1 queries the stamps start over.
void CommunityQuery::nextStamp() {
    if (++current_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        current_ = 1;
    }
}

const Communities& CommunityQuery::find(std::span<const int> query, int k) {
    nextStamp();
    found_.clear();
    if (k == 0) {
        findReported(query);
    } else {
        findAtK(query, k - 1);
    }
    unordered_.clear();
    for (int x : found_) addCommunity(x, k == 0 ? index_.nodes[x].weight + 1 : k);
    putInAnswerOrder();
    return answer_;
}

// The climb of the index query with one bit per query node: the bit sets of
// the pushed nodes live in bits_, `words_` words each, and a slot returns to
// the free list once its node has been popped, so the pool holds no more
// sets than the heap ever does.
void CommunityQuery::findReported(std::span<const int> query) {
    const size_t m = query.size();
    if (m == 0) return;
    words_ = (m + 63) / 64;
    const uint64_t lastFull = (m % 64 == 0) ? ~uint64_t{0} : (uint64_t{1} << (m % 64)) - 1;
    freeSlots_.clear();
    slotsUsed_ = 0;
    auto visit = [&](int id) {
        stamp_[id] = current_;
        int slot;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            slot = slotsUsed_++;
            if (bits_.size() < static_cast<size_t>(slotsUsed_) * words_)
                bits_.resize(static_cast<size_t>(slotsUsed_) * words_ * 2);
        }
        slot_[id] = slot;
        std::fill_n(bits_.begin() + static_cast<ptrdiff_t>(slot * words_), words_, 0);
        heap_.push_back({id, node_[id].depth});
        std::push_heap(heap_.begin(), heap_.end());
    };
    auto setOf = [&](int id) { return bits_.data() + static_cast<size_t>(slot_[id]) * words_; };

    for (size_t i = 0; i < m; ++i) {
        for (int c : index_.node2clique[query[i]]) {
            if (stamp_[c] != current_) visit(c);
            setOf(c)[i / 64] |= uint64_t{1} << (i % 64);
        }
    }
    const int superRoot = index_.index;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end());
        const int x = heap_.back().id;
        heap_.pop_back();
        const Node& n = node_[x];
        const uint64_t* set = setOf(x);
        bool complete = set[words_ - 1] == lastFull;
        for (size_t w = 0; complete && w + 1 < words_; ++w) complete = set[w] == ~uint64_t{0};
        if (complete && n.isTop) {
            found_.push_back(x);
        } else if (n.up != superRoot) {
            if (stamp_[n.up] != current_) visit(n.up);
            uint64_t* into = setOf(n.up);
            set = setOf(x);  // visit may have moved the pool
            for (size_t w = 0; w < words_; ++w) into[w] |= set[w];
        }
        freeSlots_.push_back(slot_[x]);
    }
}

// The highest node of weight at least t above `leaf` (of weight at least t),
// climbing from level top to level top: each step lowers the weight, so a
// climb takes at most weight(leaf) - t + 1 steps. Every level top passed is
// remembered for this query, so the climbs of one query together pass each
// at most once.
int CommunityQuery::communityRoot(int leaf, int t) {
    int y = node_[leaf].isTop ? leaf : node_[leaf].up;
    path_.clear();
    int entry = -1;
    while (true) {
        if (stamp_[y] == current_) {
            entry = slot_[y];
            break;
        }
        path_.push_back(y);
        const int u = node_[y].up;
        if (node_[u].weight < t) break;  // the super-root weighs 0 < t
        y = u;
    }
    if (entry < 0) {
        entry = static_cast<int>(roots_.size());
        roots_.push_back({y, 0, -1});
    }
    for (int p : path_) {
        stamp_[p] = current_;
        slot_[p] = entry;
    }
    return entry;
}

void CommunityQuery::findAtK(std::span<const int> query, int t) {
    roots_.clear();
    if (query.empty()) {
        for (int x = 0; x < index_.index; ++x)
            if (node_[x].weight >= t && index_.nodes[index_.nodes[x].parent].weight < t)
                found_.push_back(x);
        return;
    }
    const int m = static_cast<int>(query.size());
    for (int i = 0; i < m; ++i) {
        for (int c : index_.node2clique[query[i]]) {
            if (node_[c].weight < t) continue;
            Root& r = roots_[static_cast<size_t>(communityRoot(c, t))];
            // Only roots that every earlier query node reached can still hold the query.
            if (r.lastSeen == i - 1) {
                r.lastSeen = i;
                ++r.reached;
            }
        }
    }
    for (const Root& r : roots_)
        if (r.reached == m) found_.push_back(r.node);
}

// Appends the community of tree node x at k: the union of the cliques below
// x, ascending, which are one run of entries_. Its nodes are marked in `seen_` as they are met and
// listed in the order met; the marks are then read back in id order by a scan of the words between
// the smallest and the largest node when that span is short against the node count (a large
// community), and the list is sorted otherwise. Either way every mark set is cleared again.
void CommunityQuery::addCommunity(int x, int k) {
    // Locals, so that the appends do not make the loop reload the marks' address.
    uint64_t* const seen = seen_.data();
    std::vector<int>& met = unordered_.nodes;
    const size_t first = met.size();
    int lowest = INT32_MAX;
    int highest = -1;
    const int* entry = entries_.data() + entryStart_[static_cast<size_t>(firstLeaf_[x])];
    const int* const end = entries_.data() + entryStart_[static_cast<size_t>(lastLeaf_[x])];
    for (; entry != end; ++entry) {
        const int v = *entry;
        const size_t w = static_cast<size_t>(v) >> 6;
        const uint64_t bit = uint64_t{1} << (v & 63);
        const uint64_t word = seen[w];
        if (word & bit) continue;
        seen[w] = word | bit;
        met.push_back(v);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    const size_t count = unordered_.nodes.size() - first;
    if (count > 0) {
        const size_t from = static_cast<size_t>(lowest) >> 6;
        const size_t to = static_cast<size_t>(highest) >> 6;
        if (to - from < kScanPerNode * count) {
            int* out = unordered_.nodes.data() + first;
            for (size_t w = from; w <= to; ++w) {
                for (uint64_t bits = seen_[w]; bits != 0; bits &= bits - 1)
                    *out++ = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
                seen_[w] = 0;
            }
        } else {
            std::sort(unordered_.nodes.begin() + static_cast<ptrdiff_t>(first),
                      unordered_.nodes.end());
            for (size_t i = first; i < unordered_.nodes.size(); ++i)
                seen_[static_cast<size_t>(unordered_.nodes[i]) >> 6] = 0;
        }
    }
    unordered_.k.push_back(k);
    unordered_.start.push_back(unordered_.nodes.size());
}

// Descending k, then ascending smallest node; communities of one k may share
// nodes, their smallest one included, so ties go by the rest of the nodes.
void CommunityQuery::putInAnswerOrder() {
    order_.resize(unordered_.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        if (unordered_.k[a] != unordered_.k[b]) return unordered_.k[a] > unordered_.k[b];
        const std::span<const int> x = unordered_.nodesOf(a), y = unordered_.nodesOf(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    answer_.clear();
    for (size_t i : order_) {
        const std::span<const int> nodes = unordered_.nodesOf(i);
        answer_.nodes.insert(answer_.nodes.end(), nodes.begin(), nodes.end());
        answer_.k.push_back(unordered_.k[i]);
        answer_.start.push_back(answer_.nodes.size());
    }
}

}  // namespace tandor
