// Mode b lists the maximal cliques again for every query; its clique list must
// be the one mode t indexes (same cliques, same ids), also on the second query
// of a run, when the program-wide lists of the first are being replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "tandor/baseline.h"
#include "tandor/cliques.h"
#include "tandor/index_files.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"

using namespace tandor;

namespace {

// A random graph: `cliques` planted cliques of 2 .. maxClique random nodes
// (so they overlap by chance), `hubs` nodes joined to about half of all
// nodes, and background pairs with probability `p`. Edges come in random
// order and orientation, each once.
struct Shape {
    const char* name;
    int n;
    double p;
    int cliques;
    int maxClique;
    int hubs;
};

EdgeList shapedGraph(const Shape& s, std::mt19937& rng) {
    std::set<std::pair<int, int>> pairs;
    auto join = [&](int u, int v) {
        if (u != v) pairs.emplace(std::min(u, v), std::max(u, v));
    };
    std::uniform_real_distribution<> coin(0, 1);
    for (int u = 0; u < s.n; ++u)
        for (int v = u + 1; v < s.n; ++v)
            if (coin(rng) < s.p) join(u, v);
    for (int c = 0; c < s.cliques; ++c) {
        int size = 2 + static_cast<int>(rng() % (s.maxClique - 1));
        std::vector<int> members;
        for (int k = 0; k < size; ++k) members.push_back(static_cast<int>(rng() % s.n));
        for (int a : members)
            for (int b : members) join(a, b);
    }
    for (int h = 0; h < s.hubs; ++h)
        for (int v = 0; v < s.n; ++v)
            if (rng() & 1) join(h, v);
    EdgeList edges;
    for (auto [u, v] : pairs) edges.push_back(rng() & 1 ? std::pair(u, v) : std::pair(v, u));
    std::shuffle(edges.begin(), edges.end(), rng);
    return edges;
}

CliqueList indexedCliques(const std::string& dir) {
    testsupport::capture([&] { Tandor().buildOAT(dir); });
    return loadIndex(dir).cliques;
}

TEST(BaselineCliques, SameCliquesInSameOrderAsModeT) {
    const Shape shapes[] = {
        {"sparse", 80, 0.04, 0, 2, 0},
        {"dense", 28, 0.6, 0, 2, 0},
        {"complete", 14, 1.0, 0, 2, 0},
        {"planted cliques", 120, 0.01, 25, 12, 0},
        {"planted cliques with hubs", 150, 0.02, 30, 9, 3},
        {"heavy overlaps", 40, 0.05, 40, 20, 0},
        {"hubs over a sparse graph", 200, 0.01, 0, 2, 5},
        {"isolated nodes", 60, 0.005, 4, 5, 0},
    };
    std::mt19937 rng(2026);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(shape.name) + ", round " + std::to_string(round));
            ScratchDir d;
            d.writeGraph(shape.n, shapedGraph(shape, rng));
            CliqueList expected = indexedCliques(d.dir());
            ASSERT_FALSE(expected.empty());
            BaselineState state;
            for (int q : {0, shape.n - 1}) {
                std::set<int> query{q};
                baseline(state, query, d.dir());
                EXPECT_EQ(state.cliques, expected) << "query node " << q;
            }
        }
    }
}

}  // namespace
