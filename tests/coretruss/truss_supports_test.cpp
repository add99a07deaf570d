// Edge supports against a brute-force count of common neighbours, on shapes
// where some middle of a triangle has more than 16 higher-ranked neighbours
// and is counted from its lower-ranked ones, beside shapes where none has.
#include "coretruss/truss_supports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"
#include "tests/support/scratch_dir.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

Edges clique(int first, int size) {
    Edges e;
    for (int a = first; a < first + size; ++a)
        for (int b = a + 1; b < first + size; ++b) e.push_back({a, b});
    return e;
}

// K20 on 0..19 and an ear on each of its edges {i, i + 1}: node 20 + i joined
// to both. The ears rank lowest, so the clique nodes of most out entries have
// in neighbours whose out lists run on past them.
Edges cliqueWithEars() {
    Edges e = clique(0, 20);
    for (int i = 0; i < 20; ++i) {
        e.push_back({20 + i, i});
        e.push_back({20 + i, (i + 1) % 20});
    }
    return e;
}

// Seeded G(n, p): dense enough at n = 70, p = 0.5 for out lists of 20 and
// more; sparse at n = 200, p = 0.04.
Edges random(int n, double p, unsigned seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution coin(p);
    Edges e;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (coin(rng)) e.push_back(rng() % 2 ? std::pair{a, b} : std::pair{b, a});
    std::shuffle(e.begin(), e.end(), rng);
    return e;
}

// A hub joined to every node of K24 on 1..24 and to 40 leaves, which pair up
// into triangles with it through the edges {41 + 2i, 42 + 2i}.
Edges hubOverCliqueAndLeaves() {
    Edges e = clique(1, 24);
    for (int x = 1; x <= 64; ++x) e.push_back({0, x});
    for (int i = 0; i < 20; ++i) e.push_back({25 + 2 * i, 26 + 2 * i});
    return e;
}

struct SupportCase {
    const char* name;
    Edges edges;
};

class Supports : public testing::TestWithParam<SupportCase> {};

TEST_P(Supports, MatchCommonNeighbourCount) {
    const Edges& edges = GetParam().edges;
    testsupport::ScratchDir dir;
    std::string text;
    for (auto [a, b] : edges) text += std::to_string(a) + " " + std::to_string(b) + "\n";
    dir.write("graph.txt", text);
    const coretruss::Graph s = coretruss::readGraph(dir.file("graph.txt"));
    std::vector<std::vector<char>> adjacent(s.n, std::vector<char>(s.n, 0));
    for (auto [a, b] : edges) adjacent[a][b] = adjacent[b][a] = 1;
    std::vector<int> expected(s.edges.size(), 0);
    int maxsup = 0;
    for (size_t e = 0; e < s.edges.size(); ++e) {
        for (int w = 0; w < s.n; ++w)
            expected[e] += adjacent[s.edges[e].u][w] && adjacent[s.edges[e].v][w];
        maxsup = std::max(maxsup, expected[e]);
    }
    const coretruss::OutSupports count = coretruss::countOutSupports(s.edgeMap);
    // Out position p of rank r is the edge of the out entry outBegin(r) + p - outFirst(r).
    std::vector<int> byId(s.edges.size(), -1);
    for (int r = 0; r < s.edgeMap.nodes(); ++r)
        for (uint32_t p = s.edgeMap.outFirst(r); p < s.edgeMap.outLast(r); ++p)
            byId[s.edgeMap.entries()[s.edgeMap.outBegin(r) + p - s.edgeMap.outFirst(r)].eid] =
                static_cast<int>(count[p]);
    EXPECT_EQ(byId, expected);
    EXPECT_EQ(coretruss::largestSupport(count), maxsup);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Supports,
    testing::Values(SupportCase{"k4", clique(0, 4)}, SupportCase{"k17", clique(0, 17)},
                    SupportCase{"k19", clique(0, 19)}, SupportCase{"k30", clique(0, 30)},
                    SupportCase{"k20_with_ears", cliqueWithEars()},
                    SupportCase{"hub_over_k24_and_leaves", hubOverCliqueAndLeaves()},
                    SupportCase{"dense_random", random(70, 0.5, 7)},
                    SupportCase{"sparse_random", random(200, 0.04, 11)},
                    SupportCase{"triangle_free", Edges{{0, 1}, {1, 2}, {2, 3}, {3, 0}}}),
    [](const testing::TestParamInfo<SupportCase>& test) { return test.param.name; });

}  // namespace
