#include "tandor/union_find.h"

namespace tandor {

namespace {

// Root of x, with every element of the path from x pointed straight at it.
int findCompress(std::vector<int>& parent, int x) {
    int root = x;
    while (parent[root] != root) root = parent[root];
    while (parent[x] != root) {
        int next = parent[x];
        parent[x] = root;
        x = next;
    }
    return root;
}

}  // namespace

UnionFind::UnionFind(int n) : parent(n), rank(n, 0) {
    for (int i = 0; i < n; ++i) parent[i] = i;
}

int UnionFind::find(int x) { return findCompress(parent, x); }

bool UnionFind::connected(int p, int q) {
    rootP = find(p);
    rootQ = find(q);
    return rootP == rootQ;
}

void UnionFind::unite(int, int) {
    int a = rootP;
    int b = rootQ;
    if (rank[a] < rank[b]) {
        parent[a] = b;
    } else if (rank[a] > rank[b]) {
        parent[b] = a;
    } else {
        parent[a] = b;
        ++rank[b];
    }
}

}  // namespace tandor
