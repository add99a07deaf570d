// The two community queries on a loaded OAT index.
//
// queryProcess (index-based): climbs from the cliques of the query nodes
// towards the root with a deepest-first heap, carrying in one 32-bit mask per
// tree node which query nodes (by ordinal) the cliques below it hold. A node is
// reported when its mask covers the whole query and it outweighs its parent
// (the top of its weight level): it stands for the k-clique percolation
// community of k = weight + 1 made of the cliques below it. A reported node
// passes nothing upwards. Every tree node is pushed at most once.
//
// A node that is not the top of its level is never reported and only passes
// its mask on to its parent, so the climb skips such nodes: a node that is
// not reported hands its mask straight to the top of its parent's level (or
// the super-root). The answer is the one the node-by-node climb gives, but a
// query pushes only its cliques and the level tops above them; weight levels
// of large indexes are long chains (hundreds of thousands of nodes over a
// sparse background), which the node-by-node climb would walk for every
// query. The level tops are found once per loaded index. A query costs
// O(T log T) for the T tree nodes it pushes.
//
// queryNaiveProcess: enumerates one clique per query node (first query node
// slowest), keeps in `best` the size of a combination of one distinct clique,
// prunes a combination of several cliques as soon as one of them weighs no
// more than `best`, and otherwise raises `best` to the level queryHelper
// climbs to, node by node, from the combination's distinct cliques. The
// number of combinations is the product of the query nodes' clique-list
// lengths.
//
// Both reuse scratch arrays sized once to the index (visited flags, masks)
// and reset only the entries a query touched, so a query's cost follows its
// own work, not the index size. A query node outside the index, or a query of
// more than 32 nodes handed to queryProcess, ends the process with a message.
#include <algorithm>
#include <cstdint>

#include "common/error.h"
#include "tandor/tree.h"

namespace tandor {

namespace {

constexpr size_t kMaskBits = 32;

}  // namespace

// Builds the per-node query records of the loaded index. A
// built tree creates every parent after its children, so each node but the
// super-root has a parent of larger id; the level-top pass (parents first,
// by descending id) and the climbs rely on it, and a damaged index is refused
// here once rather than in the loops.
void OATTreeArray::prepareQueries() {
    if (nodes.size() != static_cast<size_t>(index) + 1)
        common::fatal("index of %s is not loaded", path.c_str());
    // Built aside and installed only once every parent link has been checked,
    // so a rejected index never leaves storage that looks prepared.
    std::vector<int> levelTop(nodes.size(), index);
    std::vector<QueryScratch::Node> node(nodes.size(), {0, index, nodes[index].depth, 0});
    for (int id = index - 1; id >= 0; --id) {
        int p = nodes[id].parent;
        if (p <= id)
            common::fatal("damaged index in %s: tree node %d has parent %d", path.c_str(), id, p);
        bool top = nodes[id].weight > nodes[p].weight;
        levelTop[id] = top ? id : levelTop[p];
        node[id] = {0, levelTop[p], nodes[id].depth, top ? QueryScratch::kLevelTop : 0};
    }
    scratch.node = std::move(node);
}

void OATTreeArray::ensurePrepared() {
    if (scratch.node.size() != nodes.size()) prepareQueries();
}

void OATTreeArray::checkQueryNodes(const std::set<int>& query) const {
    for (int q : query)
        if (q < 0 || static_cast<size_t>(q) >= node2clique->size())
            common::fatal("query node %d is outside the index of %s, which holds %zu nodes", q,
                          path.c_str(), node2clique->size());
}

void OATTreeArray::visit(int id) {
    QueryScratch::Node& n = scratch.node[id];
    n.flags |= QueryScratch::kVisited;
    scratch.touched.push_back(id);
    scratch.heap.push_back({id, n.depth});
    std::push_heap(scratch.heap.begin(), scratch.heap.end());
}

bool OATTreeArray::visited(int id) const {
    return (scratch.node[id].flags & QueryScratch::kVisited) != 0;
}

int OATTreeArray::popDeepest() {
    std::pop_heap(scratch.heap.begin(), scratch.heap.end());
    int x = scratch.heap.back().id;
    scratch.heap.pop_back();
    return x;
}

void OATTreeArray::resetTouched() {
    for (int id : scratch.touched) {
        scratch.node[id].mask = 0;
        scratch.node[id].flags &= ~QueryScratch::kVisited;
    }
    scratch.lastTouched = scratch.touched.size();
    scratch.touched.clear();
    scratch.node[index].mask = 0;  // the super-root collects masks without being pushed
}

const std::vector<int>& OATTreeArray::queryProcess(std::set<int>& query) {
    if (query.size() > kMaskBits)
        common::fatal("a query of %zu nodes exceeds the %zu the index query can tell apart",
                      query.size(), kMaskBits);
    checkQueryNodes(query);
    ensurePrepared();
    scratch.answer.clear();
    std::vector<QueryScratch::Node>& node = scratch.node;

    // The records of a large index lie far apart in memory: ask for all the
    // seeds' records at once so that their cache misses overlap.
    for (int q : query)
        for (int c : (*node2clique)[q]) __builtin_prefetch(&node[c]);
    uint32_t bit = 1;
    for (int q : query) {
        for (int c : (*node2clique)[q]) {
            node[c].mask |= bit;
            if (!visited(c)) {
                visit(c);
                __builtin_prefetch(&node[node[c].up]);
            }
        }
        bit <<= 1;
    }
    const uint32_t full = bit - 1;  // the low query.size() bits (0 - 1 wraps to all 32)

    while (!scratch.heap.empty()) {
        int x = popDeepest();
        const QueryScratch::Node& n = node[x];
        if ((n.mask & full) == full && (n.flags & QueryScratch::kLevelTop)) {
            scratch.answer.push_back(x);
            continue;
        }
        node[n.up].mask |= n.mask;
        if (n.up != index && !visited(n.up)) visit(n.up);
    }
    resetTouched();
    std::sort(scratch.answer.begin(), scratch.answer.end());
    return scratch.answer;
}

int OATTreeArray::queryNaiveProcess(std::set<int>& query) {
    checkQueryNodes(query);
    ensurePrepared();
    std::vector<int> list(query.begin(), query.end());
    std::vector<int> chosen;
    chosen.reserve(list.size());
    int best = -1;
    int total = static_cast<int>(list.size());
    cycle(list, total, total, chosen, best);
    return best;
}

void OATTreeArray::cycle(std::vector<int>& list, int total, int remaining, std::vector<int>& chosen,
                         int& best) {
    if (remaining != 0) {
        const std::span<const int> cliquesOfNode = (*node2clique)[list[total - remaining]];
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
    ensurePrepared();
    for (int s : start)
        if (!visited(s)) visit(s);
    int level = -1;
    while (!scratch.heap.empty()) {
        int x = popDeepest();
        int p = nodes[x].parent;
        if (nodes[x].weight > nodes[p].weight) {
            level = std::max(level, nodes[x].weight);
            continue;
        }
        if (p != index && !visited(p)) visit(p);
    }
    resetTouched();
    return level;
}

}  // namespace tandor
