/*
 * Turns edge records into compressed adjacency, orders the nodes by repeatedly removing one of
 * lowest remaining degree, and inverts a clique list into per-node lists. loadGraph chains
 * reading, building and the duplicate check, and its result is what degeneracyOrder expects. Both
 * row builds count every entry, call startFill, then fill, so the two passes must visit the same
 * entries. The order holds its own copy of the neighbours, so the adjacency can be freed once it
 * is built.
 */
#include "tandor/cliques.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "common/error.h"
#include "common/memory_budget.h"

namespace tandor {

namespace {

// The first record that repeats an earlier edge, 1-based.
size_t firstRepeatedRecord(const std::vector<int>& ends) {
    std::unordered_set<unsigned long long> seen;
    for (size_t r = 0; r < ends.size() / 2; ++r) {
        // Putting the smaller id first gives both directions one key: (5, 2) and (2, 5) both
        // become 2 in the high half and 5 in the low half.
        unsigned a = static_cast<unsigned>(std::min(ends[2 * r], ends[2 * r + 1]));
        unsigned b = static_cast<unsigned>(std::max(ends[2 * r], ends[2 * r + 1]));
        if (!seen.insert((static_cast<unsigned long long>(a) << 32) | b).second) return r + 1;
    }
    return 0;
}

// Looks for a node occurring twice in one row, which needs one int per node; the costlier hash set
// is built only once a repeat is known, to find its record.
void rejectRepeatedEdges(const GraphFile& graph, const AdjacencyArrays& adj,
                         const std::string& edgePath) {
    std::vector<int> stamp(graph.n, -1);
    for (size_t u = 0; u < adj.size(); ++u) {
        for (int w : adj[u]) {
            // The stamp holds the last row that listed w, so nothing is cleared between rows; the
            // initial -1 matches no row.
            if (stamp[w] == int(u)) {
                size_t r = firstRepeatedRecord(graph.ends);
                common::fatal(
                    "%s: record %zu repeats an earlier edge (%d, %d); graphprep graph-cp "
                    "writes each edge once",
                    edgePath.c_str(), r, graph.ends[2 * (r - 1)], graph.ends[2 * (r - 1) + 1]);
            }
            stamp[w] = int(u);
        }
    }
}

}  // namespace

AdjacencyArrays buildAdjacency(const GraphFile& graph) {
    common::CsrBuilder<int> adj(graph.n);
    for (int x : graph.ends) adj.count(static_cast<size_t>(x));
    adj.startFill();
    for (size_t r = 0; r + 1 < graph.ends.size(); r += 2) {
        int u = graph.ends[r];
        int v = graph.ends[r + 1];
        adj.fill(static_cast<size_t>(u), v);
        adj.fill(static_cast<size_t>(v), u);
    }
    return adj.finish();
}

AdjacencyArrays loadGraph(const std::string& dir) {
    try {
        GraphFile graph = readGraphFile(dir);
        AdjacencyArrays adj = buildAdjacency(graph);
        // `dir` is joined to file names as it stands, so it must end with a separator.
        rejectRepeatedEdges(graph, adj, dir + "graph.e");
        return adj;
    } catch (const std::bad_alloc&) {
        common::fatal("%sgraph.meta: not enough memory for the graph", dir.c_str());
    }
}

void checkCliqueMemory(const CliqueList& cliques) {
    const uint64_t held = cliques.heapBytes();
    const uint64_t available = common::availableMemory();
    if (available < held)
        common::fatal(
            "the maximal cliques do not fit in memory: stopped after listing %zu "
            "cliques, which hold %s, with %s left",
            cliques.size(), common::gigabytes(held).c_str(), common::gigabytes(available).c_str());
}

// On the path 0-1-2, bucket 1 starts as 2, 0 and bucket 2 as 1. Node 2 goes first, node 1 drops to
// the front of bucket 1 and goes next, then node 0: the order is 2, 1, 0.
DegeneracyOrder degeneracyOrder(const AdjacencyArrays& graph) {
    const int n = static_cast<int>(graph.size());
    const std::span<const size_t> offset = graph.offsets();
    const std::span<const int> adj = graph.values();
    DegeneracyOrder order;
    order.entries.resize(n);
    // Sized once, before any entry points into it: resizing it later could leave those pointers
    // dangling, and a copied order would still point into the original's storage.
    order.storage.resize(adj.size());
    // Buckets by remaining degree as intrusive doubly linked lists over node
    // ids (-1 ends a list); insertion at the front, as the order requires.
    std::vector<int> degree(n);
    // Degrees index this array, so they must stay below n; that holds when no edge is repeated or
    // joins a node to itself.
    std::vector<int> head(n > 0 ? n : 1, -1);
    std::vector<int> next(n, -1);
    std::vector<int> prev(n, -1);
    auto insertFront = [&](int x) {
        int d = degree[x];
        prev[x] = -1;
        next[x] = head[d];
        if (head[d] != -1) prev[head[d]] = x;
        head[d] = x;
    };
    // Finds the bucket through degree[x], so it must run before that degree changes.
    auto unlink = [&](int x) {
        if (prev[x] != -1) {
            next[prev[x]] = next[x];
        } else {
            head[degree[x]] = next[x];
        }
        if (next[x] != -1) prev[next[x]] = prev[x];
    };
    for (int x = 0; x < n; ++x) {
        degree[x] = static_cast<int>(offset[x + 1] - offset[x]);
        insertFront(x);
    }
    // The lowest non-empty bucket drops by at most one per removal, so the
    // scan from bucket 0 can start one below the previous minimum.
    int low = 0;
    for (int j = 0; j < n; ++j) {
        while (head[low] == -1) ++low;
        int v = head[low];
        unlink(v);
        NodeOrderEntry& e = order.entries[v];
        e.node = v;
        e.orderIndex = j;
        // A negative degree marks a removed node, which later steps read as "precedes".
        degree[v] = -1;
        const size_t begin = offset[v];
        const size_t end = offset[v + 1];
        int preceding = 0;
        // Counting first fixes where the row splits: with 5 neighbours, 2 of them removed, slots
        // 0-1 take the preceding and 2-4 the following, each in adjacency order.
        for (size_t i = begin; i < end; ++i) preceding += degree[adj[i]] < 0;
        int* pre = order.storage.data() + begin;
        int* fol = pre + preceding;
        e.precedingNeighbors = pre;
        e.precedingCount = preceding;
        e.followingNeighbors = fol;
        e.followingCount = static_cast<int>(end - begin) - preceding;
        for (size_t i = begin; i < end; ++i) {
            int w = adj[i];
            if (degree[w] < 0) {
                *pre++ = w;
            } else {
                unlink(w);
                *fol++ = w;
                --degree[w];
                insertFront(w);
            }
        }
        low = low > 0 ? low - 1 : 0;
    }
    return order;
}

NodeCliqueLists cliquesOfNodes(const CliqueList& cliques, int n) {
    common::CsrBuilder<int> lists(static_cast<size_t>(n));
    for (int v : cliques.values()) lists.count(static_cast<size_t>(v));
    lists.startFill();
    for (size_t c = 0; c < cliques.size(); ++c)
        for (int v : cliques[c]) lists.fill(static_cast<size_t>(v), static_cast<int>(c));
    return lists.finish();
}

}  // namespace tandor
