// The naive index query (see naive_index_query.h). Its scratch is sized once
// to the index and a climb resets only the flags it set, so a combination's
// cost follows its own climb.
#include "tandor/naive_index_query.h"

#include <algorithm>

namespace tandor {

NaiveIndexQuery::NaiveIndexQuery(const OatIndex& index)
    : index_(index), visited_(index.nodes.size(), 0) {
    checkTree(index);  // refuses a damaged tree once, before any climb
}

int NaiveIndexQuery::queryNaiveProcess(const std::set<int>& query) {
    // Must come first, because chooseCliques indexes node2clique with these ids unchecked.
    checkQueryNodes(index_, query);
    const std::vector<int> list(query.begin(), query.end());
    std::vector<int> chosen;
    chosen.reserve(list.size());
    int best = -1;
    const int total = static_cast<int>(list.size());
    chooseCliques(list, total, total, chosen, best);
    return best;
}

void NaiveIndexQuery::chooseCliques(const std::vector<int>& list, int total, int remaining,
                                    std::vector<int>& chosen, int& best) {
    if (remaining != 0) {
        // A query node with an empty list ends every combination here, so best stays -1.
        for (int c : index_.node2clique[list[total - remaining]]) {
            chosen.push_back(c);
            chooseCliques(list, total, remaining - 1, chosen, best);
            chosen.pop_back();
        }
        return;
    }
    // One buffer serves all combinations, since it is filled only at full depth, where no further
    // recursion follows. An empty query arrives here with nothing chosen and gets -1 from
    // queryHelper.
    distinct_.assign(chosen.begin(), chosen.end());
    std::sort(distinct_.begin(), distinct_.end());
    distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
    if (distinct_.size() == 1) {
        best = std::max(best, static_cast<int>(index_.cliques.rowSize(distinct_[0])));
        return;
    }
    // With best at 4, a clique of size 5 weighs 4 and drops the combination, even if the others
    // are larger.
    for (int c : distinct_)
        if (static_cast<int>(index_.cliques.rowSize(c)) - 1 <= best) return;
    best = std::max(best, queryHelper(distinct_));
}

void NaiveIndexQuery::visit(int id) {
    // Flagged when pushed, not when popped, so a parent reached from both children enters the heap
    // once.
    visited_[id] = 1;
    touched_.push_back(id);
    heap_.push_back({id, index_.nodes[id].depth});
    std::push_heap(heap_.begin(), heap_.end());
}

int NaiveIndexQuery::queryHelper(const std::vector<int>& start) {
    const std::vector<OATNode>& nodes = index_.nodes;
    for (int s : start)
        if (!visited_[s]) visit(s);
    int level = -1;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end());
        const int x = heap_.back().id;
        heap_.pop_back();
        const int p = nodes[x].parent;
        // With weights 3, 3, 2 going up, the first node passes the climb to its parent, which
        // outweighs the next and sets level to 3.
        if (nodes[x].weight > nodes[p].weight) {
            level = std::max(level, nodes[x].weight);
            continue;
        }
        // The super-root is never pushed from here, as its parent is -1 and could not index nodes.
        if (p != index_.index && !visited_[p]) visit(p);
    }
    // A flag left set would make the next climb skip that node.
    for (int id : touched_) visited_[id] = 0;
    lastTouched_ = touched_.size();
    touched_.clear();
    return level;
}

}  // namespace tandor
