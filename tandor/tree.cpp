#include "tandor/tree.h"

#include <sys/time.h>

#include <cstdio>

#include "tandor/unionfind.h"

namespace {

long long elapsedMicros(const timeval& a, const timeval& b) {
    return (static_cast<long long>(b.tv_sec) - a.tv_sec) * 1000000LL + (b.tv_usec - a.tv_usec);
}

}  // namespace

OATTreeArray::OATTreeArray(std::string path, int num, int index,
                           std::vector<std::vector<std::pair<int, int>>>& mst,
                           std::vector<std::vector<int>>& cliques,
                           std::vector<std::vector<int>>& node2clique)
    : path(std::move(path)),
      num(num),
      index(index),
      mst(&mst),
      cliques(&cliques),
      node2clique(&node2clique),
      nodes(2 * static_cast<size_t>(num > 0 ? num : 0)) {}

void OATTreeArray::initLeafNode() {
    for (int j = 0; j < num; ++j) {
        nodes[j].depth = 0;
        nodes[j].weight = static_cast<int>((*cliques)[j].size()) - 1;
    }
    index = num;
}

int OATTreeArray::newNode(int w) {
    nodes[index].weight = w;
    nodes[index].depth = 0;
    return index++;
}

void OATTreeArray::insertNode(int p, int c) {
    nodes[c].parent = p;
    if (nodes[p].lChild == -1) {
        nodes[p].lChild = c;
    } else {
        nodes[p].rChild = c;
    }
}

// Hangs every tree root under the super-root and numbers depths breadth first
// with an explicit queue, so deep trees cannot exhaust the stack.
void OATTreeArray::assignDepths() {
    std::vector<int> queue;
    queue.reserve(nodes.size());
    for (int r = 0; r < index; ++r) {
        if (nodes[r].parent != -1) continue;
        nodes[r].depth = 0;
        nodes[r].parent = index;
        queue.clear();
        if (nodes[r].lChild != -1) queue.push_back(nodes[r].lChild);
        if (nodes[r].rChild != -1) queue.push_back(nodes[r].rChild);
        for (size_t head = 0; head < queue.size(); ++head) {
            OATNode& x = nodes[queue[head]];
            x.depth = nodes[x.parent].depth + 1;
            if (x.lChild != -1) queue.push_back(x.lChild);
            if (x.rChild != -1) queue.push_back(x.rChild);
        }
    }
}

void OATTreeArray::buildOATTree() {
    std::printf("Building OAT Tree\n");
    std::fflush(stdout);
    timeval start;
    gettimeofday(&start, nullptr);
    UFOAT uf(2 * num);
    initLeafNode();
    for (size_t w = mst->size(); w-- > 1;) {
        for (const auto& [u, v] : (*mst)[w]) {
            int a = uf.find(u);
            int b = uf.find(v);
            int x = newNode(static_cast<int>(w));
            insertNode(x, a);
            insertNode(x, b);
            uf.setParent(x, a);
            uf.setParent(x, b);
        }
    }
    nodes.resize(static_cast<size_t>(index) + 1);
    nodes[index] = OATNode{};
    nodes[index].weight = 0;
    assignDepths();
    std::fprintf(stderr, "finish building\n");
    std::fflush(stderr);
    timeval end;
    gettimeofday(&end, nullptr);
    std::printf("oat processing time, %lld us\n", elapsedMicros(start, end));
    // 64-bit arithmetic throughout: 20 x index alone passes 2^31 beyond about
    // 107 million tree nodes.
    uint64_t bytes = 20 * static_cast<uint64_t>(index);
    for (const auto& c : *cliques) bytes += 4 * static_cast<uint64_t>(c.size());
    for (const auto& l : *node2clique) bytes += 4 * static_cast<uint64_t>(l.size());
    std::printf("memory size: %g M\n", static_cast<double>(bytes) / 1000000);
    std::fflush(stdout);
    output_index();
}
