// Union-find over clique ids for Kruskal's method in the index build: full
// path compression and union by rank; `uni` links the two roots found by the
// latest `connected` call and must follow a `connected(p, q)` that returned
// false. Near-constant amortised time per operation. (The tree build keeps
// its own links inside the tree records, tree.cpp.)
#pragma once

#include <vector>

namespace tandor {

class UF {
   public:
    int count;
    std::vector<int> parent;
    std::vector<int> rank;
    int rootP = -1;
    int rootQ = -1;

    explicit UF(int n);
    bool connected(int p, int q);
    void uni(int p, int q);
    int find(int x);
};

}  // namespace tandor
