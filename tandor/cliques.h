// The graph of a data directory as adjacency and the enumeration of its
// maximal cliques (the files themselves are read by graph_file.h).
//
// Enumeration: Bron-Kerbosch with pivoting, one subproblem per node (in
// ascending id order) over the smallest-last degeneracy order; all sets of a
// subproblem live as index ranges of one permutation array that is carried
// from one outer node to the next. The order in which cliques are produced is
// fixed completely by that arrangement, the pivot rule (first node of X then P
// with the strictly largest number of neighbours in P) and the branch order
// (P in index order, the pivot's neighbours removed by move-from-the-end
// compaction). It fixes every clique id of the index. Each clique is reported
// as an ascending list. Time O(d^2 n 3^(d/3)) for degeneracy d; memory O(n + m)
// beyond the cliques.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/csr.h"
#include "tandor/graph_file.h"

namespace tandor {

// Every maximal clique as one row of ascending node ids; row i is clique i.
using CliqueList = common::Csr<int>;
// Per node id, one row of the ids of the cliques holding it, ascending.
using NodeCliqueLists = common::Csr<int>;

// One node of the degeneracy order. The neighbour arrays point into the
// storage of the owning DegeneracyOrder and keep adjacency-list order.
struct NodeOrderEntry {
    int node;
    const int* precedingNeighbors;  // removed before the node
    int precedingCount;
    const int* followingNeighbors;  // removed after the node
    int followingCount;
    int orderIndex;  // 0-based position in the order
};

struct DegeneracyOrder {
    std::vector<NodeOrderEntry> entries;  // indexed by node id
    std::vector<int> storage;             // all neighbour arrays, back to back
};

// Adjacency in compressed rows: row v holds the neighbours of node v in
// adjacency-list order; one row per node.
using AdjacencyArrays = common::Csr<int>;

// Builds the compressed adjacency of validated records: for each record (u, v)
// in file order, v is appended to row u and then u to row v.
AdjacencyArrays buildAdjacency(const GraphFile& graph);

// readGraphFile, buildAdjacency, and the rejection of edges listed twice;
// ends the process with a message on bad input or when memory runs out.
AdjacencyArrays loadGraph(const std::string& dir);

// One row per node 0 .. n-1 of the ids of the cliques holding it, ascending
// (cliques are visited in id order), counted and then filled in place. Time
// and memory O(n + total clique size).
NodeCliqueLists cliquesOfNodes(const CliqueList& cliques, int n);

// Keeps the clique list from taking the machine's last memory while it
// grows: every 65,536 cliques, what the list holds (the capacity of its two
// arrays) is compared with what the process may still
// allocate (common/memory_budget.h); once that is less than the list holds,
// the later steps, which need at least as much again, cannot fit, and the
// process ends with status 1 and a message giving the number of cliques listed
// so far. Amortised O(1) per clique.
void checkCliqueMemory(const CliqueList& cliques);
inline void watchCliqueMemory(const CliqueList& cliques) {
    if ((cliques.size() & 0xFFFF) == 0) checkCliqueMemory(cliques);
}

// The maximal cliques of a graph, in the fixed order.
struct MaximalCliques {
    CliqueList cliques;    // row i is clique i, ascending node ids
    uint64_t largest = 0;  // the size of the largest clique, 0 for a graph without nodes
    int nodes = 0;         // the graph's node count
};

// Smallest-last order with front-inserted buckets, always rescanning from the
// lowest bucket; ties go to the node most recently moved into a bucket.
DegeneracyOrder degeneracyOrder(const AdjacencyArrays& graph);

// Runs the enumeration over `order` and returns every maximal clique of its
// graph. Prints nothing.
MaximalCliques listMaximalCliques(const DegeneracyOrder& order);

// Reads the graph of `dir` (loadGraph), orders it and lists its maximal
// cliques; the graph's arrays are freed before the listing starts. Prints
// nothing.
MaximalCliques maximalCliques(const std::string& dir);

}  // namespace tandor
