#include "coretruss/truss_decomposition.h"

#include <algorithm>
#include <vector>

#include "coretruss/truss_triangles.h"

namespace coretruss {

namespace {

// Edges sorted by current support in one flat array, bin by bin (the bucket
// sort of Batagelj and Zaversnik). Lowering a support by one swaps the edge
// with the first edge of its bin and moves the bin border: every edge sits in
// exactly one bin, so no stale entries arise and nothing is allocated while
// peeling.
class SupportBins {
public:
    SupportBins(const EdgeValues& sup, int maxsup, int edges)
        : order_(edges), pos_(edges), start_(maxsup + 2, 0) {
        for (int e = 0; e < edges; ++e) ++start_[sup[e] + 1];
        for (int d = 1; d < maxsup + 2; ++d) start_[d] += start_[d - 1];
        std::vector<int> next(start_.begin(), start_.end() - 1);
        for (int e = 0; e < edges; ++e) {
            pos_[e] = next[sup[e]]++;
            order_[pos_[e]] = e;
        }
    }

    int size() const { return static_cast<int>(order_.size()); }

    // The edge at position i; positions run in order of current support.
    int at(int i) const { return order_[i]; }

    // Lowers sup[e] by one and moves e into the bin below. Precondition: e
    // lies behind the walk position (its support exceeds the level peeled).
    void lower(EdgeValues& sup, int e) {
        const int d = sup[e];
        const int first = start_[d];
        const int other = order_[first];
        if (other != e) {
            order_[pos_[e]] = other;
            pos_[other] = pos_[e];
            order_[first] = e;
            pos_[e] = first;
        }
        ++start_[d];
        --sup[e];
    }

private:
    std::vector<int> order_;
    std::vector<int> pos_;
    std::vector<int> start_;
};

// Counts the triangles on every edge into s.sup and sets s.maxsup.
void countSupports(State& s, int edges) {
    s.maxsup = 0;
    for (int e = 0; e < edges; ++e) {
        const EdgeScan next =
            e + 1 < edges ? scanOf(s, s.eg[e + 1].u, s.eg[e + 1].v, TieEnd::Larger) : EdgeScan{};
        int count = 0;
        forEachTriangle(
            s, scanOf(s, s.eg[e].u, s.eg[e].v, TieEnd::Larger), next, [](int) { return true; },
            [&count](int, int) { ++count; });
        s.sup[e] = count;
        s.maxsup = std::max(s.maxsup, count);
    }
}

}  // namespace

void truss_decompostion_K(State& s, int k) {
    const int edges = static_cast<int>(s.eg.size());
    countSupports(s, edges);
    s.del.assign(edges, 0);
    SupportBins bins(s.sup, s.maxsup, edges);
    for (int i = 0; i < bins.size(); ++i) {
        const int e = bins.at(i);
        const int level = s.sup[e];
        if (level + 2 > k) break;
        s.truss[e] = level + 2;
        s.del[e] = 1;
        // The edge peeled next is most likely the one now behind e.
        EdgeScan next;
        if (i + 1 < bins.size()) {
            const edgepair ends = s.eg[bins.at(i + 1)];
            next = scanOf(s, ends.u, ends.v, TieEnd::Larger);
        }
        forEachTriangle(
            s, scanOf(s, s.eg[e].u, s.eg[e].v, TieEnd::Larger), next,
            [&s](int e1) { return s.del[e1] == 0; },
            [&s, &bins, level](int e1, int e2) {
                if (s.del[e2]) return;
                if (s.sup[e2] > level) bins.lower(s.sup, e2);
                if (s.sup[e1] > level) bins.lower(s.sup, e1);
            });
    }
}

}  // namespace coretruss
