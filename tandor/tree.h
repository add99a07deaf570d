// The OAT index: a binary tree whose leaves are the maximal cliques and whose
// inner nodes record the merges of the maximum spanning forest, heaviest
// overlap first, with every tree root hung under one super-root.
//
// Ids 0..num-1 are the leaves (leaf i is clique i), num..index-1 the inner
// nodes in creation order, and `index` the super-root; `nodes` holds index + 1
// records after a build or a load, and every id is below 2 x num (for num >= 1).
// Weights never increase towards the root; tree roots have depth 0 and parent
// `index`; the super-root is {-1, 0, -1, -1, -1}.
//
// The object refers to the forest lists, the clique list and the node-to-clique
// lists of its creator, which keeps them alive for the object's lifetime; it
// owns only `nodes`. Index files (see tree_index.cpp): "index.bin", "meta.bin",
// "mc.bin", "imci.bin", named by appending to `path`.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

class OATTreeArray {
   public:
    std::string path;
    int num;
    int index;
    std::vector<std::vector<std::pair<int, int>>>* mst;
    std::vector<std::vector<int>>* cliques;
    std::vector<std::vector<int>>* node2clique;
    std::vector<OATNode> nodes;

    // Copies `path`, keeps the three lists by address, and allocates 2 x num
    // default nodes. The index build passes the real lists; loading modes pass
    // num = 0 and empty lists, then call load_index.
    OATTreeArray(std::string path, int num, int index,
                 std::vector<std::vector<std::pair<int, int>>>& mst,
                 std::vector<std::vector<int>>& cliques,
                 std::vector<std::vector<int>>& node2clique);

    // Builds the tree from the forest lists, prints the build's lines and
    // writes the four index files. Call once, on a freshly constructed object.
    void buildOATTree();

    // Writes the four index files; each appears complete under its final name
    // or not at all. Ends the process with a message when a file cannot be written.
    void output_index();

    // Replaces nodes, num, index, the cliques and the node-to-clique lists with
    // the contents of the index files. Ends the process with a message naming
    // the file when one is missing, truncated or inconsistent; no allocation
    // is sized by a count before the count is checked against the file size.
    void load_index();

    // Index-based community query on a loaded index (mode "o").
    void queryProcess(std::set<int>& query);
    // Naive index query on a loaded index (mode "i").
    void queryNaiveProcess(std::set<int>& query);
    // Enumerates one clique per query node, recursively (used by queryNaiveProcess).
    void cycle(std::vector<int>& list, int total, int remaining, std::vector<int>& chosen,
               int& best);
    // Climbs from the tree nodes of `start`; returns the largest level found, or -1.
    int queryHelper(std::vector<int>& start);

   private:
    void initLeafNode();
    int newNode(int w);
    void insertNode(int p, int c);
    void assignDepths();
};
