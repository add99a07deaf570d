// The OAT index: a binary tree whose leaves are the maximal cliques and whose
// inner nodes record the merges of the maximum spanning forest, heaviest
// overlap first, with every tree root hung under one super-root.
//
// Ids 0..num-1 are the leaves (leaf i is clique i), num..index-1 the inner
// nodes in creation order, and `index` the super-root; index.bin holds index + 1
// records after a build, and so does `nodes` after a load; every id is below
// 2 x num (for num >= 1).
// Weights never increase towards the root; tree roots have depth 0 and parent
// `index`; the super-root is {-1, 0, -1, -1, -1}.
//
// The object refers to the forest lists, the clique list and the node-to-clique
// lists of its creator, which keeps them alive for the object's lifetime; it
// owns only `nodes` and the compact tree of a build. Index files (see tree_index.cpp): "index.bin",
// "meta.bin", "mc.bin", "imci.bin" and their manifest "index.sum" (index_manifest.h), named by
// appending to `path`.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/csr.h"

namespace tandor {

// One tree node; the same 20 bytes form one record of "index.bin".
struct OATNode {
    int parent = -1;
    int weight = -1;
    int depth = -1;
    int lChild = -1;
    int rChild = -1;
};
static_assert(sizeof(OATNode) == 20, "OATNode is five packed int32 fields");

// Heap entry of the index queries, ordered by depth alone (deepest first out
// of a max-heap).
struct OATSearchNode {
    int id;
    int depth;
    bool operator<(const OATSearchNode& other) const { return depth < other.depth; }
};

// What buildOATTree reports while it runs, in this order: building before
// its timing starts; built once the tree is complete, inside the timed
// interval; timed with the build's wall-clock time and the bytes of the
// index (20 per tree node, 4 per clique membership and 4 per node-to-clique
// entry), before the index files are written. The defaults report nothing.
class OATBuildReport {
   public:
    virtual ~OATBuildReport() = default;
    virtual void building() {}
    virtual void built() {}
    virtual void timed(long long /*micros*/, uint64_t /*bytes*/) {}
};

class OATTreeArray {
   public:
    std::string path;
    int num;
    int index;
    std::vector<std::vector<std::pair<int, int>>>* mst;
    common::Csr<int>* cliques;
    common::Csr<int>* node2clique;
    std::vector<OATNode> nodes;

    // Copies `path` and keeps the three lists by address; `nodes` stays empty
    // (a build keeps its tree in its own compact form, load_index fills it).
    // The index build passes the real lists; loading modes pass num = 0 and
    // empty lists, then call load_index.
    OATTreeArray(std::string path, int num, int index,
                 std::vector<std::vector<std::pair<int, int>>>& mst, common::Csr<int>& cliques,
                 common::Csr<int>& node2clique);

    // Builds the tree from the forest lists, tells `report` of its steps and
    // writes the four index files. Call once, on a freshly constructed object.
    // The built tree is what "index.bin" holds; `nodes` is left empty (load
    // the index to read the records).
    void buildOATTree(OATBuildReport& report);

    // Writes the four index files, the tree from the build when there was
    // one and from `nodes` otherwise; each file appears complete under its
    // final name or not at all. Ends the process with a message when a file
    // cannot be written.
    void output_index();

    // Replaces nodes, num, index, the cliques and the node-to-clique lists with
    // the contents of the index files. Ends the process with a message naming
    // the file when one is missing, truncated, inconsistent or not the one the
    // manifest records (an interrupted build: mode t must run again); no allocation
    // is sized by a count before the count is checked against the file size.
    void load_index();

    // Index-based community query on a loaded index (mode "o"). Returns the
    // answer, the tree nodes standing for the communities found, ascending;
    // it stays valid until the next query on this object.
    const std::vector<int>& queryProcess(std::set<int>& query);
    // Naive index query on a loaded index (mode "i"); returns its `best`.
    int queryNaiveProcess(std::set<int>& query);
    // Enumerates one clique per query node, recursively (used by queryNaiveProcess).
    void cycle(std::vector<int>& list, int total, int remaining, std::vector<int>& chosen,
               int& best);
    // Climbs from the tree nodes of `start`; returns the largest level found, or -1.
    int queryHelper(std::vector<int>& start);
    // Ends the process with a message naming the first query node that is not
    // a node id of the loaded index.
    void checkQueryNodes(const std::set<int>& query) const;
    // Builds the working storage of the queries for the loaded index, so that
    // timed queries only do their own work. The first query does it when it
    // has not been done; call it again after loading another index into the object.
    void prepareQueries();
    // Number of tree nodes the last queryProcess or queryHelper call pushed.
    size_t touchedByLastQuery() const { return scratch.lastTouched; }

   private:
    // Working storage of the queries, built once per loaded index; every
    // query leaves it as it found it (only the entries it touched are reset).
    struct QueryScratch {
        // One 16-byte record per tree node, so that the index query reads a
        // single cache line per node it pushes.
        struct Node {
            uint32_t mask;   // query ordinals covered so far (index query)
            int up;          // the level top above the node's parent, or the super-root
            int depth;       // the node's depth
            uint32_t flags;  // kVisited, kLevelTop
        };
        static constexpr uint32_t kVisited = 1;
        static constexpr uint32_t kLevelTop = 2;  // the node outweighs its parent
        std::vector<Node> node;
        std::vector<int> touched;
        std::vector<OATSearchNode> heap;
        std::vector<int> answer;
        std::vector<int> distinct;
        size_t lastTouched = 0;
    };
    QueryScratch scratch;
    void ensurePrepared();
    void visit(int id);
    bool visited(int id) const;
    int popDeepest();
    void resetTouched();

    // The tree as a build holds it: 8 bytes per node and 8 more per inner
    // node, against 20 per node as records. Weights are not stored: a leaf's
    // is its clique's size minus 1, and the inner nodes of one weight are
    // created one after another, so a run per weight gives theirs.
    struct BuiltTree {
        bool made = false;          // buildOATTree has filled it
        std::vector<int> parent;    // per node; -1 until linked
        std::vector<int> depth;     // per node; union-find links while merging
        std::vector<int> children;  // lChild, rChild of inner node num + i at 2i, 2i + 1
        std::vector<std::pair<int, int>> weightRuns;  // (first inner node id, weight)
    };
    BuiltTree built;

    void initLeafNode();
    int newNode(int w);
    void insertNode(int p, int c);
    int findTop(int x);
    void assignDepths();
    // The number of tree records, and put(record) for each in id order:
    // from built when it holds a tree, from nodes otherwise.
    size_t recordCount() const;
    template <class Put>
    void forEachRecord(Put put) const;
};

inline size_t OATTreeArray::recordCount() const {
    return built.made ? built.parent.size() + 1 : nodes.size();
}

template <class Put>
void OATTreeArray::forEachRecord(Put put) const {
    if (!built.made) {
        for (const OATNode& x : nodes) put(x);
        return;
    }
    for (int j = 0; j < num; ++j)
        put(OATNode{built.parent[j], static_cast<int>(cliques->rowSize(j)) - 1, built.depth[j], -1,
                    -1});
    size_t run = 0;
    for (int x = num; x < index; ++x) {
        while (run + 1 < built.weightRuns.size() && built.weightRuns[run + 1].first <= x) ++run;
        const size_t i = 2 * static_cast<size_t>(x - num);
        put(OATNode{built.parent[x], built.weightRuns[run].second, built.depth[x],
                    built.children[i], built.children[i + 1]});
    }
    put(OATNode{-1, 0, -1, -1, -1});
}

}  // namespace tandor
