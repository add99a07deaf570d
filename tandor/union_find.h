// Union-find over clique ids for Kruskal's method in the index build: full
// path compression and union by rank; `unite` links the two roots found by the
// latest `connected` call and must follow a `connected(p, q)` that returned
// false. Near-constant amortised time per operation. (The tree build keeps
// its own links inside the tree records, oat_build.cpp.)
#pragma once

#include <vector>

namespace tandor {

class UnionFind {
   public:
    std::vector<int> parent;
    std::vector<int> rank;
    int rootP = -1;
    int rootQ = -1;

    explicit UnionFind(int n);
    bool connected(int p, int q);
    void unite(int p, int q);
    int find(int x);
};

}  // namespace tandor
