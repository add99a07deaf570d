// The two community queries on a loaded OAT index.
//
// queryProcess (index-based): climbs from the cliques of the query nodes
// towards the root with a deepest-first heap, carrying in one 32-bit mask per
// tree node which query nodes (by ordinal) the cliques below it hold. A node is
// reported when its mask covers the whole query and it outweighs its parent
// (the top of its weight level): it stands for the k-clique percolation
// community of k = weight + 1 made of the cliques below it. A reported node
// passes nothing upwards. Every tree node is pushed at most once; a query
// costs O(T log T) for the T tree nodes it touches.
//
// queryNaiveProcess: enumerates one clique per query node (first query node
// slowest), keeps in `best` the size of a combination of one distinct clique,
// prunes a combination of several cliques as soon as one of them weighs no
// more than `best`, and otherwise raises `best` to the level queryHelper
// climbs to from the combination's distinct cliques. The number of
// combinations is the product of the query nodes' clique-list lengths.
//
// Both reuse scratch arrays sized once to the index (visited flags, masks)
// and reset only the entries a query touched, so a query's cost follows its
// own work, not the index size. A query node outside the index, or a query of
// more than 32 nodes handed to queryProcess, ends the process with a message.
#include <algorithm>
#include <cstdint>

#include "common/error.h"
#include "tandor/tree.h"

namespace {

constexpr size_t kMaskBits = 32;

}  // namespace

// Sizes the scratch arrays on the first query after a load. The climbs read
// the parent of every node they pop, so every node but the super-root must
// have one; a damaged index is refused here once rather than in the loops.
void OATTreeArray::prepareQueries() {
    if (scratch.visited.size() == nodes.size()) return;
    if (nodes.size() != static_cast<size_t>(index) + 1)
        common::fatal("index of %s is not loaded", path.c_str());
    for (int id = 0; id < index; ++id)
        if (nodes[id].parent < 0)
            common::fatal("damaged index in %s: tree node %d has no parent", path.c_str(), id);
    scratch.visited.assign(nodes.size(), 0);
    scratch.masks.assign(nodes.size(), 0);
}

void OATTreeArray::checkQueryNodes(const std::set<int>& query) const {
    for (int q : query)
        if (q < 0 || static_cast<size_t>(q) >= node2clique->size())
            common::fatal("query node %d is outside the index of %s, which holds %zu nodes", q,
                          path.c_str(), node2clique->size());
}

void OATTreeArray::visit(int id) {
    scratch.visited[id] = 1;
    scratch.touched.push_back(id);
    scratch.heap.push_back({id, nodes[id].depth});
    std::push_heap(scratch.heap.begin(), scratch.heap.end());
}

int OATTreeArray::popDeepest() {
    std::pop_heap(scratch.heap.begin(), scratch.heap.end());
    int x = scratch.heap.back().id;
    scratch.heap.pop_back();
    return x;
}

void OATTreeArray::resetTouched() {
    for (int id : scratch.touched) {
        scratch.visited[id] = 0;
        scratch.masks[id] = 0;
    }
    scratch.lastTouched = scratch.touched.size();
    scratch.touched.clear();
    scratch.masks[index] = 0;  // the super-root collects masks without being pushed
}

const std::vector<int>& OATTreeArray::queryProcess(std::set<int>& query) {
    if (query.size() > kMaskBits)
        common::fatal("a query of %zu nodes exceeds the %zu the index query can tell apart",
                      query.size(), kMaskBits);
    checkQueryNodes(query);
    prepareQueries();
    scratch.answer.clear();
    std::vector<uint32_t>& masks = scratch.masks;

    uint32_t bit = 1;
    for (int q : query) {
        for (int c : (*node2clique)[q]) {
            masks[c] |= bit;
            if (!scratch.visited[c]) visit(c);
        }
        bit <<= 1;
    }
    const uint32_t full = bit - 1;  // the low query.size() bits (0 - 1 wraps to all 32)

    while (!scratch.heap.empty()) {
        int x = popDeepest();
        int p = nodes[x].parent;
        if ((masks[x] & full) == full && nodes[x].weight > nodes[p].weight) {
            scratch.answer.push_back(x);
            continue;
        }
        masks[p] |= masks[x];
        if (p != index && !scratch.visited[p]) visit(p);
    }
    resetTouched();
    std::sort(scratch.answer.begin(), scratch.answer.end());
    return scratch.answer;
}

int OATTreeArray::queryNaiveProcess(std::set<int>& query) {
    checkQueryNodes(query);
    prepareQueries();
    std::vector<int> list(query.begin(), query.end());
    std::vector<int> chosen;
    chosen.reserve(list.size());
    int best = -1;
    int total = static_cast<int>(list.size());
    cycle(list, total, total, chosen, best);
    return best;
}

void OATTreeArray::cycle(std::vector<int>& list, int total, int remaining,
                         std::vector<int>& chosen, int& best) {
    if (remaining != 0) {
        const std::vector<int>& cliquesOfNode = (*node2clique)[list[total - remaining]];
        for (int c : cliquesOfNode) {
            chosen.push_back(c);
            cycle(list, total, remaining - 1, chosen, best);
            chosen.pop_back();
        }
        return;
    }
    std::vector<int>& distinct = scratch.distinct;
    distinct.assign(chosen.begin(), chosen.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() == 1) {
        best = std::max(best, static_cast<int>((*cliques)[distinct[0]].size()));
        return;
    }
    for (int c : distinct)
        if (static_cast<int>((*cliques)[c].size()) - 1 <= best) return;
    best = std::max(best, queryHelper(distinct));
}

int OATTreeArray::queryHelper(std::vector<int>& start) {
    prepareQueries();
    for (int s : start)
        if (!scratch.visited[s]) visit(s);
    int level = -1;
    while (!scratch.heap.empty()) {
        int x = popDeepest();
        int p = nodes[x].parent;
        if (nodes[x].weight > nodes[p].weight) {
            level = std::max(level, nodes[x].weight);
            continue;
        }
        if (p != index && !scratch.visited[p]) visit(p);
    }
    resetTouched();
    return level;
}
