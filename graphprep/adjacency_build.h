// Building sorted, duplicate-free adjacency arrays from an edge list.
//
// `EdgeList` holds accepted edges in file order, in blocks of 2^20 edges, so
// growing it never copies and wastes at most one partial block.
// `buildAdjacency` consumes it: both directions of every edge are bucketed by
// source into rows in one counting pass and one scatter pass, then each row is
// sorted in place and its repeats dropped. The edge blocks are released as
// they are scattered, so peak memory is 16 bytes per edge plus 8 per node.
// Time O(n + E log d) for E edges and largest degree d.
#pragma once

#include <cstddef>
#include <vector>

#include "graphprep/graph.h"

namespace graphprep {

class EdgeList {
   public:
    struct Edge {
        int u, v;
    };

    void push(int u, int v) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        blocks_.back().push_back({u, v});
        ++size_;
    }
    size_t size() const { return size_; }

    // Calls f(edge) for every edge in list order; f may change the ids.
    template <class F>
    void forEach(F&& f) {
        for (auto& block : blocks_)
            for (Edge& e : block) f(e);
    }

   private:
    friend Adjacency buildAdjacency(EdgeList&& edges, int n);
    static constexpr size_t kBlock = size_t{1} << 20;
    std::vector<std::vector<Edge>> blocks_;
    size_t size_ = 0;
};

// Precondition: every edge has 0 <= u, v < n and u != v.
Adjacency buildAdjacency(EdgeList&& edges, int n);

}  // namespace graphprep
