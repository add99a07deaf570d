// Edge map of the loaded graph: answers "is {a, b} an edge, and which one".
//
// An open-addressing hash table over the edge ids, keyed by the edge's two
// ends as held in the edge array `eg` (smaller id first). A slot stores the
// edge id and 32 bits of the key's hash, so a lookup of a non-edge almost never
// touches `eg`. Lookups accept either order of the two nodes. The table has
// 2 * edges + 1 slots of 8 bytes (load just under one half): 16 bytes an edge.
// Linear probing; build O(edges), lookup O(1) expected.
#pragma once

#include <cstdint>
#include <vector>

namespace coretruss {

struct edgepair;

class EdgeSet {
public:
    // Indexes edges 0..count-1 of `eg`; every pair must be distinct with u < v.
    // `eg` must outlive the table and stay unchanged.
    void build(const edgepair* eg, int count);

    // The id of the edge between a and b (either order), or -1 if there is none.
    int find(int a, int b) const;
    bool contains(int a, int b) const { return find(a, b) >= 0; }

    // Starts loading the slot that find(a, b) reads first, for callers that
    // know their coming lookups (a cache hint only; results are unchanged).
    void prefetch(int a, int b) const;

    // Number of edges indexed.
    int edges() const { return count_; }

private:
    static uint64_t hashOf(uint32_t lo, uint32_t hi);
    // The first slot probed for hash h: its low 32 bits scaled to the table size.
    uint64_t home(uint64_t h) const;

    std::vector<uint64_t> slots_;  // (high 32 hash bits << 32) | edge id; all ones when free
    const edgepair* eg_ = nullptr;
    int count_ = 0;
};

}  // namespace coretruss
