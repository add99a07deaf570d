// The Bron-Kerbosch search over the degeneracy order (see cliques.h).
//
// Invariant that makes the index-range bookkeeping work: at a level with
// candidate range P, every node u of X and P has all its neighbours in P at
// the front of its candidate-neighbour list, within the first
// min(|P|, count[u]) entries. The pivot maximises that number, so every branch
// node leaves at least that many candidates, and the scans bounded by the
// remaining candidate count still see every neighbour in P.
//
// Hence the leading run of u at the level, run[u] = |N(u) ∩ P|, is exactly the
// part of its list that can hold a branch node or a later candidate: the scans
// of a level stop there instead of at the remaining candidate count, with the
// same matches and therefore the same arrangement and clique order. A level
// finds its runs by partitioning the runs of the enclosing level (its P lies
// inside the enclosing one), which also leaves the lists ordered for deeper
// levels; only the set of entries in a run matters, never their order. A level
// saves the runs of its nodes on entry and restores them on exit, so that a
// deeper level's runs never leak into its parent.
//
// Because a run is exactly N(u) ∩ P and adjacency is symmetric, the nodes of a
// level adjacent to branch node b are b's own run (candidates and the earlier
// branch nodes, which came from P) plus the excluded nodes whose runs hold b.
// The latter are gathered for all branch nodes of the level in one pass over
// the runs of X; each branch then stamps its neighbours and splits X and P by
// one stamp test per node, with the same exchanges as a scan of every run.
#include <algorithm>
#include <utility>

#include "tandor/cliques.h"

namespace tandor {

namespace {

class Search {
   public:
    explicit Search(const DegeneracyOrder& order)
        : order_(order),
          n_(static_cast<int>(order.entries.size())),
          arrangement_(n_),
          state_(n_),
          pool_(1, 0),
          candidate_((static_cast<size_t>(n_) + 63) / 64, 0) {
        for (int x = 0; x < n_; ++x) arrangement_[x] = state_[x].position = x;
        found_.nodes = n_;
    }

    MaximalCliques run() {
        for (int v = 0; v < n_; ++v) outerStep(v);
        return std::move(found_);
    }

   private:
    void swapTo(int x, int k) { exchange(state_[x].position, k); }
    void exchange(int i, int j) {
        int a = arrangement_[i];
        int b = arrangement_[j];
        arrangement_[i] = b;
        state_[b].position = i;
        arrangement_[j] = a;
        state_[a].position = j;
    }
    bool inRange(int w, int lo, int hi) const {
        return static_cast<unsigned>(state_[w].position - lo) < static_cast<unsigned>(hi - lo);
    }
    int* list(int x) { return pool_.data() + state_[x].listStart; }
    // The outer step reads the following lists of all neighbours of its node,
    // scattered over the order's storage: the lists a few nodes ahead are
    // requested while the current one is scanned, so the misses overlap.
    void prefetchList(int x) const {
        const int* l = order_.entries[x].followingNeighbors;
        __builtin_prefetch(l);
        __builtin_prefetch(l + 16);
    }
    // Candidate bits of the outer step: the range test on positions for the
    // range [c, last), from an array 32 times smaller.
    bool isCandidate(int w) const { return (candidate_[unsigned(w) >> 6] >> (w & 63)) & 1; }
    void flipCandidate(int w) { candidate_[unsigned(w) >> 6] ^= uint64_t(1) << (w & 63); }

    // One subproblem: v with its later neighbours as candidates and its
    // earlier neighbours as excluded nodes; the candidate-neighbour lists of
    // those nodes are sized once here and never grow during the search.
    void outerStep(int v) {
        const NodeOrderEntry& ev = order_.entries[v];
        const int last = n_ - 1;
        clique_.push_back(v);
        swapTo(v, last);
        int c = last;
        for (int i = 0; i < ev.followingCount; ++i) {
            swapTo(ev.followingNeighbors[i], --c);
            flipCandidate(ev.followingNeighbors[i]);
        }
        const int k = last - c;
        // Every list below holds at most k entries.
        const size_t need = static_cast<size_t>(k) * (static_cast<size_t>(ev.precedingCount) + k);
        if (pool_.size() < need) pool_.resize(need);
        size_t top = 0;
        int x0 = c;
        const int* preceding = ev.precedingNeighbors;
        for (int i = 0; i < ev.precedingCount; ++i) {
            int u = preceding[i];
            // Scattered records, requested in two steps: a node's record and
            // order entry eight nodes ahead, and with them at hand, its slot
            // in the arrangement and its list four nodes ahead.
            if (i + 8 < ev.precedingCount) {
                __builtin_prefetch(&state_[preceding[i + 8]]);
                __builtin_prefetch(&order_.entries[preceding[i + 8]]);
            }
            if (i + 4 < ev.precedingCount) {
                __builtin_prefetch(&arrangement_[state_[preceding[i + 4]].position]);
                prefetchList(preceding[i + 4]);
                // The node that the swap four places on will move out of the
                // way, unless a swap before then moves it first.
                if (x0 > 4) __builtin_prefetch(&state_[arrangement_[x0 - 5]]);
            }
            swapTo(u, --x0);
            const NodeOrderEntry& eu = order_.entries[u];
            const int capacity = std::min(k, eu.followingCount);
            state_[u].listStart = top;
            top += capacity;
            int* l = list(u);
            int count = 0;
            // Once `capacity` entries are found no later one can be a candidate.
            for (int j = 0; j < eu.followingCount && count < capacity; ++j) {
                int z = eu.followingNeighbors[j];
                if (isCandidate(z)) l[count++] = z;
            }
            state_[u].listCount = count;
        }
        for (int i = c; i < last; ++i) {
            int y = arrangement_[i];
            const NodeOrderEntry& ey = order_.entries[y];
            state_[y].listStart = top;
            top += std::min(ey.precedingCount + ey.followingCount, k);
            state_[y].listCount = 0;
        }
        for (int i = c; i < last; ++i) {
            int y = arrangement_[i];
            if (i + 4 < last) prefetchList(arrangement_[i + 4]);
            const NodeOrderEntry& ey = order_.entries[y];
            for (int j = 0; j < ey.followingCount; ++j) {
                int z = ey.followingNeighbors[j];
                if (isCandidate(z)) {
                    list(y)[state_[y].listCount++] = z;
                    list(z)[state_[z].listCount++] = y;
                }
            }
        }
        for (int i = 0; i < ev.followingCount; ++i) flipCandidate(ev.followingNeighbors[i]);
        // Every entry of these exact lists is a candidate: the whole list is the run.
        for (int i = x0; i < last; ++i)
            state_[arrangement_[i]].run = state_[arrangement_[i]].listCount;
        recurse(x0, c, last);
        clique_.pop_back();
    }

    // Moves the entries of u's run at the enclosing level that lie in [lo, hi)
    // to the front of its list and returns their number, u's run at this level.
    int narrowRun(int u, int lo, int hi) {
        int* l = list(u);
        const int bound = state_[u].run;
        int h = 0;
        for (int e = 0; e < bound; ++e) {
            if (inRange(l[e], lo, hi)) std::swap(l[e], l[h++]);
        }
        return h;
    }

    void report() {
        if (clique_.size() > found_.largest) found_.largest = clique_.size();
        sorted_.assign(clique_.begin(), clique_.end());
        std::sort(sorted_.begin(), sorted_.end());
        found_.cliques.appendRow(sorted_);
        watchCliqueMemory(found_.cliques);
    }

    // Narrows the runs of the nodes of [xS, rS) to the candidates [pS, rS)
    // and pushes the branch nodes (the candidates that are not neighbours of
    // the pivot) onto the branch stack; returns their number.
    size_t pushBranchNodes(int xS, int pS, int rS) {
        const int size = rS - pS;
        int pivot = -1;
        int best = -1;
        for (int j = xS; j < rS; ++j) {
            int u = arrangement_[j];
            int run = narrowRun(u, pS, rS);
            state_[u].run = run;
            if (run > best) {
                best = run;
                pivot = u;
            }
        }
        const size_t base = branch_.size();
        branch_.insert(branch_.end(), arrangement_.begin() + pS, arrangement_.begin() + rS);
        int* copy = branch_.data() + base;
        const int* pl = list(pivot);
        for (int e = 0; e < best; ++e) copy[state_[pl[e]].position - pS] = -1;
        size_t count = static_cast<size_t>(size);
        for (size_t i = 0; i < count;) {
            if (copy[i] == -1) {
                copy[i] = copy[--count];
            } else {
                ++i;
            }
        }
        branch_.resize(base + count);
        return count;
    }

    // For every branch node of the level (branch_[base .. base + count)), the
    // nodes of X = [xS, pS) adjacent to it, in one pass over the runs of X:
    // the ones of branch node t are excludedOf_[excludedStart_[s + t] ..
    // excludedStart_[s + t + 1]) with s the size of excludedStart_ on entry.
    void collectExcludedNeighbours(int xS, int pS, size_t base, size_t count) {
        const size_t startBase = excludedStart_.size();
        excludedStart_.resize(startBase + count + 1, 0);
        size_t* start = excludedStart_.data() + startBase;
        for (size_t t = 0; t < count; ++t) state_[branch_[base + t]].slot = static_cast<int>(t) + 1;
        for (int j = xS; j < pS; ++j) {
            int u = arrangement_[j];
            const int* l = list(u);
            for (int e = 0; e < state_[u].run; ++e)
                if (int t = state_[l[e]].slot) ++start[t - 1];
        }
        // Ends of the regions first; filling backwards leaves each at its start.
        size_t end = excludedOf_.size();
        for (size_t t = 0; t < count; ++t) start[t] = end += start[t];
        start[count] = end;
        excludedOf_.resize(end);
        for (int j = xS; j < pS; ++j) {
            int u = arrangement_[j];
            const int* l = list(u);
            for (int e = 0; e < state_[u].run; ++e)
                if (int t = state_[l[e]].slot) excludedOf_[--start[t - 1]] = u;
        }
        for (size_t t = 0; t < count; ++t) state_[branch_[base + t]].slot = 0;
    }

    // Stamps every neighbour of branch node b among the nodes of the level:
    // its run (the candidates of the level, earlier branch nodes included)
    // and the excluded nodes excludedOf_[from .. to). Returns the stamp.
    uint32_t markNeighbours(int b, size_t from, size_t to) {
        if (++stamp_ == 0) {
            for (NodeState& x : state_) x.mark = 0;
            stamp_ = 1;
        }
        const int* l = list(b);
        for (int e = 0; e < state_[b].run; ++e) state_[l[e]].mark = stamp_;
        for (size_t i = from; i < to; ++i) state_[excludedOf_[i]].mark = stamp_;
        return stamp_;
    }

    void recurse(int xS, int pS, int rS) {
        if (pS >= rS) {
            if (xS >= pS) report();
            return;
        }
        const size_t saved = savedRuns_.size();
        for (int j = xS; j < rS; ++j) {
            int u = arrangement_[j];
            savedRuns_.emplace_back(u, state_[u].run);
        }
        const size_t base = branch_.size();
        const size_t count = pushBranchNodes(xS, pS, rS);
        const size_t xBase = excludedOf_.size();
        const size_t startBase = excludedStart_.size();
        collectExcludedNeighbours(xS, pS, base, count);
        int r = rS - 1;
        int p = pS;
        for (size_t t = 0; t < count; ++t) {
            const int b = branch_[base + t];
            clique_.push_back(b);
            swapTo(b, r);
            const uint32_t stamp =
                markNeighbours(b, excludedStart_[startBase + t], excludedStart_[startBase + t + 1]);
            int nX = p;
            for (int j = xS; j < nX;) {
                if (state_[arrangement_[j]].mark == stamp) {
                    exchange(j, --nX);
                } else {
                    ++j;
                }
            }
            int nR = p;
            for (int j = p; j < r; ++j)
                if (state_[arrangement_[j]].mark == stamp) exchange(j, nR++);
            recurse(nX, p, nR);
            clique_.pop_back();
            swapTo(b, p);
            ++p;
        }
        for (size_t t = 0; t < count; ++t) swapTo(branch_[base + t], --p);
        branch_.resize(base);
        excludedOf_.resize(xBase);
        excludedStart_.resize(startBase);
        for (size_t i = saved; i < savedRuns_.size(); ++i)
            state_[savedRuns_[i].first].run = savedRuns_[i].second;
        savedRuns_.resize(saved);
    }

    const DegeneracyOrder& order_;
    MaximalCliques found_;
    const int n_;
    std::vector<int> arrangement_;
    // What the search keeps per node, in one record so that a node it meets
    // costs one cache miss rather than one per array.
    struct NodeState {
        int position = 0;      // index of the node in arrangement_
        int run = 0;           // leading run at the innermost open level
        int listCount = 0;     // valid list entries; may go stale (then an upper bound)
        int slot = 0;          // 1 + branch index while a level collects X
        uint32_t mark = 0;     // stamp of the current branch node's neighbours
        size_t listStart = 0;  // candidate-neighbour list: pool_[listStart ...]
    };
    static_assert(sizeof(NodeState) == 32, "two node records per cache line");
    std::vector<NodeState> state_;
    std::vector<int> pool_;    // all candidate-neighbour lists of the current outer step
    std::vector<int> clique_;  // the clique being grown
    std::vector<int> sorted_;  // the clique being reported, ascending
    std::vector<int> branch_;  // branch lists of the open levels, stacked
    std::vector<std::pair<int, int>> savedRuns_;  // (node, run) of the outer levels, stacked
    std::vector<int> excludedOf_;        // X-neighbours of the branch nodes, per open level
    std::vector<size_t> excludedStart_;  // their offsets, per open level
    uint32_t stamp_ = 0;
    std::vector<uint64_t> candidate_;  // bit per node: a candidate of the current outer step
};

}  // namespace

MaximalCliques listMaximalCliques(const DegeneracyOrder& order) { return Search(order).run(); }

MaximalCliques maximalCliques(const std::string& dir) {
    DegeneracyOrder order;
    {
        AdjacencyArrays graph = loadGraph(dir);
        order = degeneracyOrder(graph);
    }
    return listMaximalCliques(order);
}

}  // namespace tandor
