// In-memory graph shared by coresearch and trusssearch, and its loader.
//
// `readGraph` reads "graph.txt", a plain-text undirected edge list: decimal
// integers separated by any whitespace (blank, tab, line end, vertical tab,
// form feed), taken two at a time, each pair (a, b) one edge. Node ids are
// non-negative and at most 2147483645 (so that n + 1 fits a 32-bit int); they need
// not be contiguous. A self loop is dropped as an edge but still counts towards
// the largest id; a pair already seen (in either order) is dropped.
//
// After loading, with n = largest id + 1:
//   - edge ids 0, 1, 2, ... follow the order in which distinct edges first
//     occur in the file;
//   - edges[e] = (u, v) with u < v; adjacency[u] holds (v, e) and
//     adjacency[v] holds (u, e); edgeMap.find(u, v) == edgeMap.find(v, u) == e;
//   - adjacency has n + 1 lists (ids 0..n, list n always empty); each list keeps its
//     entries in the order the node's edges first occur in the file, with no
//     repeated neighbour and no self entry;
//   - m = 2 * number of edges = total length of all lists; maxDegree = the longest
//     list over ids 0..n-1.
// Every "processed edge no: <count>" progress line is printed to standard
// output after each 10,000,000 pairs read (self loops and repeats included).
//
// Bad input (missing or unreadable file, a token that is not an integer, a
// negative id, an id out of range, a trailing unpaired integer, more edges
// than a 32-bit m can count, node ids whose per-node arrays, larger than the
// pairs read, would not fit in the memory available) ends the process with a message naming the
// file (and the line), status 1, before anything is printed or written.
//
// A caller that only walks neighbours (the core index) asks for
// GraphParts::neighbours: n, m and maxDegree as above, and in place of adjacency
// the lists `neighbours` with the same neighbours in the same order but no edge
// ids (4 bytes an entry instead of 8); adjacency, edges and edgeMap stay empty.
//
// Cost: O(file size + n) time. Memory once loaded: 16 bytes per edge for
// adjacency, 8 for edges, 20 for edgeMap, 16 per node id for the list offsets
// and ranks; neighbours
// alone: 8 bytes per edge. While
// loading, a block buffer of about a megabyte, the raw pairs (8 bytes each;
// their memory becomes edges', given back for neighbours) and the unfiltered
// lists (16 bytes per pair, 8 for neighbours) exist briefly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/csr.h"
#include "coretruss/edge_set.h"
#include "coretruss/huge_pages.h"

namespace coretruss {

// One adjacency entry: the neighbour's node id, then the id of the joining edge.
struct ListEntry {
    int u;
    int eid;
};

// The two ends of an edge, smaller id first.
struct EdgeEnds {
    int u;
    int v;
};

// The row container of the node lists, and its builder: 4-byte offsets (the
// loader keeps the entry count below 2^32) and values that start unset (the
// loader writes every one), on large pages (filled at random).
template <class Entry>
using ListRows = common::Csr<Entry, uint32_t, UnsetOnHugePages<Entry>>;
template <class Entry>
using ListRowsBuilder = common::CsrBuilder<Entry, uint32_t, UnsetOnHugePages<Entry>>;

// n + 1 adjacency lists stored flat: lists[x] is the list of node x as a span,
// lists.degree(x) its length, lists.size() the number of lists (n + 1 after
// loading). A named type rather than an alias, so that headers can declare it
// ahead.
struct AdjacencyLists : ListRows<ListEntry> {
    AdjacencyLists() = default;
    explicit AdjacencyLists(ListRows<ListEntry>&& rows) : ListRows<ListEntry>(std::move(rows)) {}
    int degree(int x) const { return static_cast<int>(rowSize(static_cast<size_t>(x))); }
    int size() const { return static_cast<int>(ListRows<ListEntry>::size()); }
};

// n + 1 neighbour lists stored flat, without edge ids: lists[x] holds the
// neighbours of x in the order of adjacency[x]. Filled instead of adjacency by
// GraphParts::neighbours.
struct NeighbourLists : ListRows<int> {
    NeighbourLists() = default;
    explicit NeighbourLists(ListRows<int>&& rows) : ListRows<int>(std::move(rows)) {}
    int degree(int x) const { return static_cast<int>(rowSize(static_cast<size_t>(x))); }
    int size() const { return static_cast<int>(ListRows<int>::size()); }
};

// A per-edge int array whose contents start unset, or all 0 with
// allocateZeroed (either way no page is touched until written: zeroed memory
// comes from the system that way), on large pages (reached at random by the
// decomposition).
class EdgeValues {
   public:
    void allocate(size_t count) {
        reset(static_cast<int*>(std::malloc(count * sizeof(int))), count);
    }
    void allocateZeroed(size_t count) {
        reset(static_cast<int*>(std::calloc(count, sizeof(int))), count);
    }
    int& operator[](size_t e) { return data_[e]; }
    int operator[](size_t e) const { return data_[e]; }
    size_t size() const { return size_; }
    int* begin() { return data_.get(); }
    int* end() { return data_.get() + size_; }

   private:
    struct Free {
        void operator()(int* p) const { std::free(p); }
    };
    void reset(int* data, size_t count) {
        if (data == nullptr && count > 0) throw std::bad_alloc();
        data_.reset(data);
        size_ = count;
        adviseHugePages(data, count * sizeof(int));
    }

    std::unique_ptr<int[], Free> data_;
    size_t size_ = 0;
};

// The loaded graph of coresearch and trusssearch (see the contract above). A
// fresh object is empty with every counter 0; `readGraph` returns a filled one.
// Moved, never copied: one graph per run.
struct Graph {
    Graph() = default;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    AdjacencyLists adjacency;
    NeighbourLists neighbours;  // only with GraphParts::neighbours, then in place of adjacency
    EdgeSet edgeMap;
    ReallocArray<EdgeEnds> edges;
    int n = 0;
    int m = 0;
    int maxDegree = 0;
};

// The parts of the graph that `readGraph` builds.
enum class GraphParts {
    all,         // everything of the contract above
    neighbours,  // n, m, maxDegree and neighbours only: adjacency, edges and edgeMap stay empty
};

// The edge list at `path`, loaded (see the contract above).
Graph readGraph(const std::string& path, GraphParts parts = GraphParts::all);

// `readGraph` in two steps, for callers that must know the graph is good
// before they create any file. `readGraphPairs` reads and checks the whole file
// (every failure above but "too many edges", which needs the lists), finds n
// and counts the degrees, and prints nothing; `buildGraph` then prints the
// progress lines and builds the graph. Between the two, the raw pairs (8 bytes
// each) and the degree counts are held.
struct ParsedGraph {
    std::string path;
    GraphParts parts = GraphParts::all;
    int n = 0;  // largest id + 1
    // The non-loop pairs in file order, each smaller id first; with GraphParts::all
    // they are on large pages and become the graph's edges in place.
    ReallocArray<EdgeEnds> pairs;
    // The lists of the parts asked for, counted and not yet filled.
    ListRowsBuilder<ListEntry> adjacency{0};
    ListRowsBuilder<int> neighbours{0};
    uint64_t count = 0;     // pairs read, self loops included
    bool ascending = true;  // every non-loop pair, smaller id first, above the one before
};
ParsedGraph readGraphPairs(const std::string& path, GraphParts parts = GraphParts::all);
Graph buildGraph(ParsedGraph&& parsed);

}  // namespace coretruss
