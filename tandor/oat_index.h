// The OAT index as a value: a binary tree whose leaves are the maximal
// cliques and whose inner nodes record the merges of the maximum spanning
// forest, heaviest overlap first, with every tree root hung under one
// super-root, together with the cliques and the node-to-clique lists.
//
// Ids 0..num-1 are the leaves (leaf i is clique i), num..index-1 the inner
// nodes in creation order, and `index` the super-root; `nodes` holds
// index + 1 records, and every id is below 2 x num (for num >= 1). Weights
// never increase towards the root (a leaf weighs its clique's size minus 1,
// an inner node the overlap that created it); tree roots have depth 0 and
// parent `index`; the super-root is {-1, 0, -1, -1, -1}. A built tree creates
// every parent after its children, so every node but the super-root has a
// parent of larger id.
//
// The value is what loadIndex (index_files.h) returns and what the queries
// (index_query.h, naive_index_query.h, community_query.h) read.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tandor/cliques.h"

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

struct OatIndex {
    std::string path;  // the data directory it was loaded from, for messages
    int num = 0;       // cliques, which are the leaves
    int index = 0;     // tree nodes in use; the super-root's id
    std::vector<OATNode> nodes;
    CliqueList cliques;
    NodeCliqueLists node2clique;  // one ascending list of clique ids per node id

    size_t nodeCount() const { return node2clique.size(); }
};

// Ends the process with a message naming the first query node that is not a
// node id of `index`.
void checkQueryNodes(const OatIndex& index, const std::set<int>& query);

// Ends the process on an index whose `nodes` do not hold index + 1 records,
// whose super-root is not {-1, 0, any depth, -1, -1}, whose parent links do
// not point to larger ids, or one of whose inner nodes lacks two children of
// smaller id that name it as their parent: what the queries' climbs and walks
// rely on. O(index).
void checkTree(const OatIndex& index);

// The top of the weight level above each tree node: for node x, the highest
// ancestor reached from x's parent through parents of the parent's weight
// (the super-root's id when x is a tree root), and whether x itself
// outweighs its parent (x is the top of its own level). Checks the tree first
// (checkTree). O(index).
struct LevelTops {
    std::vector<int> up;
    std::vector<char> isTop;
};
LevelTops levelTops(const OatIndex& index);

}  // namespace tandor
