#include "coretruss/core_decomposition.h"

#include <algorithm>

namespace coretruss {

namespace {

// A node's current degree and its position in the peeling order, side by side
// so that the random visit of a neighbour touches one cache line.
struct Place {
    int deg;
    int pos;
};

// Peeling is bound by random reads: the Places of the entries this far ahead
// in the current list are requested early, and so are, for the nodes this far
// ahead in the order (and twice and four times as far), the Places of their
// first neighbours (their lists, their list offsets).
constexpr size_t kEntriesAhead = 24;
constexpr int kListsAhead = 3;
// Below this many nodes the Places fit in the core's own cache and the
// requests are pure overhead: such graphs are peeled without them.
constexpr int kRequestFromNodes = 1 << 16;

inline int neighbourOf(const endpoint& en) { return en.u; }
inline int neighbourOf(int u) { return u; }

// One list of the peel without a branch on the neighbour's degree (on small
// graphs the test "already at or below dv" is taken about half the time and
// its mispredictions dominate). The neighbours still above dv are first
// gathered into `above` (room for the longest list); each of them is then
// moved to the front of its bin, the move written either to the real places
// or, when u no longer lies above dv (a neighbour listed twice), to the spare
// slot `spare` of `at` and `order`, and the bin start and the degree change by
// the move flag. Moving a node changes no other node's degree, so the gathered
// set is the one the entry-by-entry peel moves, in the same order.
template <class Entry>
void peelListBranchless(const Entry* list, size_t length, int dv, Place* at, int* order,
                        int* binStart, int spare, int* above) {
    size_t count = 0;
    for (size_t j = 0; j < length; ++j) {
        const int u = neighbourOf(list[j]);
        above[count] = u;
        count += at[u].deg > dv;
    }
    for (size_t j = 0; j < count; ++j) {
        const int u = above[j];
        const int du = at[u].deg;
        const bool move = du > dv;
        const int front = binStart[du];
        const int w = order[front];
        const int pu = at[u].pos;
        order[move ? pu : spare] = w;
        at[move ? w : spare].pos = pu;
        order[move ? front : spare] = u;
        at[move ? u : spare].pos = front;
        binStart[du] = front + move;
        at[u].deg = du - move;
    }
}

// Peels the n + 1 lists `offsets`/`entries` (entries are endpoints or bare
// ids), requesting memory ahead when `kRequest` is set and otherwise peeling
// each list with peelListBranchless (`at` and `order` hold its spare slot,
// index n + 1; `above` its gathered neighbours).
template <bool kRequest, class Entry>
CoreSummary peel(State& s, const uint32_t* offsets, const Entry* entries) {
    const int count = s.n + 1;
    std::vector<Place> at(static_cast<size_t>(count) + 1);
    int maxDegree = 0;
    for (int v = 0; v < count; ++v) {
        at[v].deg = static_cast<int>(offsets[v + 1] - offsets[v]);
        maxDegree = std::max(maxDegree, at[v].deg);
    }
    // binStart[d]: first position of degree-d nodes in `order`.
    std::vector<int> binStart(static_cast<size_t>(maxDegree) + 2, 0);
    for (int v = 0; v < count; ++v) ++binStart[at[v].deg + 1];
    for (int d = 1; d <= maxDegree + 1; ++d) binStart[d] += binStart[d - 1];
    std::vector<int> order(static_cast<size_t>(count) + 1);
    {
        std::vector<int> next(binStart.begin(), binStart.end() - 1);
        for (int v = 0; v < count; ++v) {
            at[v].pos = next[at[v].deg]++;
            order[at[v].pos] = v;
        }
    }

    std::vector<int> above(kRequest ? 0 : static_cast<size_t>(maxDegree));
    int maxCore = 0;
    for (int i = 0; i < count; ++i) {
        // A pipeline over the nodes ahead (hints only: moves may still change
        // those places): their list offsets, then their lists, then the Places
        // of their first neighbours, each stage once the one before has landed.
        if (kRequest && i + 4 * kListsAhead < count)
            __builtin_prefetch(&offsets[order[i + 4 * kListsAhead]]);
        if (kRequest && i + 2 * kListsAhead < count)
            __builtin_prefetch(entries + offsets[order[i + 2 * kListsAhead]]);
        if (kRequest && i + kListsAhead < count) {
            const int ahead = order[i + kListsAhead];
            const Entry* aheadList = entries + offsets[ahead];
            const size_t first =
                std::min<size_t>(offsets[ahead + 1] - offsets[ahead], kEntriesAhead);
            for (size_t j = 0; j < first; ++j) __builtin_prefetch(&at[neighbourOf(aheadList[j])]);
        }
        const int v = order[i];
        const int dv = at[v].deg;
        maxCore = std::max(maxCore, dv);
        const Entry* list = entries + offsets[v];
        const size_t length = offsets[v + 1] - offsets[v];
        if constexpr (!kRequest) {
            peelListBranchless(list, length, dv, at.data(), order.data(), binStart.data(), count,
                               above.data());
            continue;
        }
        for (size_t j = 0; j < length; ++j) {
            if (j + kEntriesAhead < length)
                __builtin_prefetch(&at[neighbourOf(list[j + kEntriesAhead])]);
            const int u = neighbourOf(list[j]);
            const int du = at[u].deg;
            if (du <= dv) continue;
            // Move u to the front of its bin, then shrink the bin by one from the left.
            const int front = binStart[du];
            const int w = order[front];
            if (w != u) {
                const int pu = at[u].pos;
                order[pu] = w;
                at[w].pos = pu;
                order[front] = u;
                at[u].pos = front;
            }
            ++binStart[du];
            at[u].deg = du - 1;
        }
    }
    s.coreness.resize(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v) s.coreness[v] = at[v].deg;
    return {maxDegree, maxCore};
}

template <class Lists>
CoreSummary peelLists(State& s, const Lists& lists) {
    if (s.n < kRequestFromNodes)
        return peel<false>(s, lists.offsets().data(), lists.values().data());
    return peel<true>(s, lists.offsets().data(), lists.values().data());
}

}  // namespace

CoreSummary core_decompostion(State& s) {
    if (s.nbrs.size() > 0) return peelLists(s, s.nbrs);
    return peelLists(s, s.g);
}

}  // namespace coretruss
