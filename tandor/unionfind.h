// Union-find structures of the index build.
//
// UF: over clique ids, full path compression and union by rank; `uni` links
// the two roots found by the latest `connected` call and must follow a
// `connected(p, q)` that returned false.
// UFOAT: over tree node ids, full path compression, no ranks; `setParent(p, c)`
// hangs c under p, so `find` of any clique yields the topmost tree node of its
// merged group. Both run in near-constant amortised time per operation.
#pragma once

#include <vector>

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

class UFOAT {
   public:
    int count;
    std::vector<int> parent;

    explicit UFOAT(int n);
    int find(int x);
    void setParent(int p, int c) { parent[c] = p; }
};
