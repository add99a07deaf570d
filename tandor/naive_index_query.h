// The naive index query of mode i on a loaded OAT index: the comparison for
// the index-based query.
//
// Enumerates every combination that picks one clique per query node (the
// first query node's cliques vary slowest), keeps in `best` the size of a
// combination of one distinct clique, prunes a combination of several
// cliques as soon as one of them weighs (size - 1) no more than `best`, and
// otherwise raises `best` to the level queryHelper climbs to, node by node,
// from the combination's distinct cliques. The number of combinations is the
// product of the query nodes' clique-list lengths and nothing bounds it.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "tandor/oat_index.h"

namespace tandor {

class NaiveIndexQuery {
   public:
    // Sizes the scratch to `index`, which must outlive the object. O(index).
    explicit NaiveIndexQuery(const OatIndex& index);

    // The query's `best`: -1 when no combination reaches a level. Ends the
    // process with a message on a query node outside the index.
    int queryNaiveProcess(const std::set<int>& query);

    // Climbs node by node from the tree nodes of `start` to the tops of their
    // weight levels; returns the largest weight among those tops, or -1 when
    // none outweighs its parent (or `start` is empty).
    int queryHelper(const std::vector<int>& start);

    // Number of tree nodes the last queryHelper call pushed.
    size_t touchedByLastQuery() const { return lastTouched_; }

   private:
    // Appends one clique of each query node from list[total - remaining] on
    // to `chosen`, recursively, and judges each complete combination.
    void chooseCliques(const std::vector<int>& list, int total, int remaining,
                       std::vector<int>& chosen, int& best);
    void visit(int id);

    const OatIndex& index_;
    std::vector<char> visited_;
    std::vector<int> touched_;
    std::vector<OATSearchNode> heap_;
    std::vector<int> distinct_;
    size_t lastTouched_ = 0;
};

}  // namespace tandor
