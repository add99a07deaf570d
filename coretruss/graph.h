// In-memory graph shared by coresearch and trusssearch, and its loader.
//
// `Readin_Graph` reads "graph.txt", a plain-text undirected edge list: decimal
// integers separated by any whitespace (blank, tab, line end, vertical tab,
// form feed), taken two at a time, each pair (a, b) one edge. Node ids are
// non-negative and at most 2147483645 (so that n + 1 fits a 32-bit int); they need
// not be contiguous. A self loop is dropped as an edge but still counts towards
// the largest id; a pair already seen (in either order) is dropped.
//
// After loading, with n = largest id + 1:
//   - edge ids 0, 1, 2, ... follow the order in which distinct edges first
//     occur in the file;
//   - eg[e] = (u, v) with u < v; g[u] holds (v, e) and g[v] holds (u, e);
//     eset.find(u, v) == eset.find(v, u) == e;
//   - g has n + 1 lists (ids 0..n, list n always empty); each list keeps its
//     entries in the order the node's edges first occur in the file, with no
//     repeated neighbour and no self entry;
//   - m = 2 * number of edges = total length of all lists; dmax = the longest
//     list over ids 0..n-1;
//   - sup and truss hold one int per edge, contents unset (working storage of
//     the truss decomposition).
// Every "processed edge no: <count>" progress line is printed to standard
// output after each 10,000,000 pairs read (self loops and repeats included).
//
// Bad input (missing or unreadable file, a token that is not an integer, a
// negative id, an id out of range, a trailing unpaired integer, more edges
// than a 32-bit m can count, node ids whose per-node arrays would not fit in
// the memory available) ends the process with a message naming the file (and
// the line), status 1, before anything is printed or written.
//
// Cost: O(file size + n) time. Memory once loaded: 16 bytes per edge for g,
// 8 for eg, 20 for eset, 16 per node id for the list offsets and ranks (sup and truss
// take no memory until written). While loading, the file text, the raw pairs
// (8 bytes each) and the unfiltered lists (16 bytes per pair) exist briefly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "coretruss/edge_set.h"

namespace coretruss {

// One adjacency entry: the neighbour's node id, then the id of the joining edge.
struct endpoint {
    int u;
    int eid;
};

// The two ends of an edge, smaller id first.
struct edgepair {
    int u;
    int v;
};

// n + 1 adjacency lists stored flat (CSR): g[x] is the list of node x.
struct AdjacencyLists {
    std::span<const endpoint> operator[](int x) const {
        return {entries.data() + offsets[x], entries.data() + offsets[x + 1]};
    }
    int degree(int x) const { return static_cast<int>(offsets[x + 1] - offsets[x]); }
    // Number of lists (n + 1 after loading).
    int size() const { return offsets.empty() ? 0 : static_cast<int>(offsets.size() - 1); }

    // Filled by the loader: list x is entries[offsets[x]] .. entries[offsets[x + 1] - 1];
    // offsets has size() + 1 entries, the last being the entry count.
    std::vector<uint32_t> offsets;
    std::vector<endpoint> entries;
};

// A per-edge int array whose contents start unset (no page is touched until written).
class EdgeValues {
public:
    void allocate(size_t count) {
        data_.reset(new int[count]);
        size_ = count;
    }
    int& operator[](size_t e) { return data_[e]; }
    int operator[](size_t e) const { return data_[e]; }
    size_t size() const { return size_; }
    int* begin() { return data_.get(); }
    int* end() { return data_.get() + size_; }

private:
    std::unique_ptr<int[]> data_;
    size_t size_ = 0;
};

// The program-wide state of coresearch and trusssearch. A fresh object is empty
// with every counter 0; `Readin_Graph` fills the graph part, the decompositions
// and searches the rest.
struct State {
    State() = default;
    State(const State&) = delete;  // one graph per run; never copied
    State& operator=(const State&) = delete;

    AdjacencyLists g;
    EdgeSet eset;
    std::vector<edgepair> eg;
    int n = 0;
    int m = 0;
    int dmax = 0;
    EdgeValues sup;
    EdgeValues truss;

    std::vector<int> coreness;              // core number per id 0..n
    std::vector<std::vector<int>> comm;     // communities of the current query, edge ids

    // Scratch of the k-core search, sized on first use: per-node stamps.
    std::vector<uint32_t> seenStamp;
    std::vector<uint32_t> doneStamp;
    uint32_t stamp = 0;
    std::vector<int> queue;

    // Truss decomposition: removed flags of the last call (released by the
    // caller after each query) and the largest edge support.
    std::vector<unsigned char> del;
    int maxsup = 0;
};

// Loads the edge list at `path` into `s` (see the contract above). Call once per State.
void Readin_Graph(State& s, const std::string& path);

}  // namespace coretruss
