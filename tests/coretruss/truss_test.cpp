// Bounded truss decomposition and k-truss community search on tiny graphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "coretruss/graph.h"
#include "coretruss/truss_community.h"
#include "coretruss/truss_decomposition.h"
#include "tests/support/scratch_dir.h"

namespace {

using Edges = std::vector<std::pair<int, int>>;

// A graph loaded from `edges`, in file order, through the edge-list loader,
// with its decomposition and community search.
struct Loaded {
    explicit Loaded(coretruss::Graph&& g)
        : graph(std::move(g)), truss(graph.edgeMap), search(graph) {}
    coretruss::Graph graph;
    coretruss::TrussDecomposition truss;
    coretruss::TrussCommunitySearch search;
};

std::unique_ptr<Loaded> load(const Edges& edges) {
    testsupport::ScratchDir dir;
    std::string text;
    for (auto [a, b] : edges) text += std::to_string(a) + " " + std::to_string(b) + "\n";
    dir.write("graph.txt", text);
    return std::make_unique<Loaded>(coretruss::readGraph(dir.file("graph.txt")));
}

// Both walks of a short list against a marked hub list; the widest one is
// the scalar one on a machine without AVX-512.
constexpr coretruss::HubWalk kHubWalks[] = {coretruss::HubWalk::kWidest,
                                            coretruss::HubWalk::kScalar};

// K4 on nodes 0..3 (edge ids 0..5) and the pendant edge {3, 4} (id 6).
//   0 --- 1
//   | \ / |
//   | / \ |
//   2 --- 3 --- 4
const Edges kK4Pendant = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}};
const Edges kTriangle = {{0, 1}, {1, 2}, {0, 2}};
// Two triangles {0, 1, 2} and {0, 3, 4} sharing only node 0.
const Edges kBowTie = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {3, 4}, {0, 4}};
// A square with a diagonal-free tail: no triangle at all.
const Edges kTriangleFree = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}};

struct DecompositionCase {
    const char* name;
    Edges edges;
    int k;
    std::vector<int> truss;          // per edge id
    std::vector<unsigned char> del;  // per edge id
    int maxsup;
};

class Decomposition : public testing::TestWithParam<DecompositionCase> {};

TEST_P(Decomposition, TrussAndRemovedFlags) {
    const DecompositionCase& c = GetParam();
    auto t = load(c.edges);
    const coretruss::TrussUpTo got = t->truss.upTo(c.k);
    EXPECT_EQ(std::vector<int>(got.truss.begin(), got.truss.end()), c.truss);
    EXPECT_EQ(got.peeled, c.del);
    EXPECT_EQ(got.maxSupport, c.maxsup);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Decomposition,
    testing::Values(
        DecompositionCase{"triangle_k3", kTriangle, 3, {3, 3, 3}, {1, 1, 1}, 1},
        DecompositionCase{"triangle_k4", kTriangle, 4, {3, 3, 3}, {1, 1, 1}, 1},
        DecompositionCase{
            "k4_pendant_k3", kK4Pendant, 3, {3, 3, 3, 3, 3, 3, 2}, {0, 0, 0, 0, 0, 0, 1}, 2},
        DecompositionCase{
            "k4_pendant_k4", kK4Pendant, 4, {4, 4, 4, 4, 4, 4, 2}, {1, 1, 1, 1, 1, 1, 1}, 2},
        DecompositionCase{
            "k4_pendant_k5", kK4Pendant, 5, {4, 4, 4, 4, 4, 4, 2}, {1, 1, 1, 1, 1, 1, 1}, 2},
        DecompositionCase{
            "k4_pendant_k2", kK4Pendant, 2, {2, 2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0, 1}, 2},
        DecompositionCase{
            "k1_peels_nothing", kK4Pendant, 1, {1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}, 2},
        DecompositionCase{"negative_k_peels_nothing", kTriangle, -7, {-7, -7, -7}, {0, 0, 0}, 1},
        DecompositionCase{
            "triangle_free_k2", kTriangleFree, 2, {2, 2, 2, 2, 2}, {1, 1, 1, 1, 1}, 0},
        DecompositionCase{"bow_tie_k3", kBowTie, 3, {3, 3, 3, 3, 3, 3}, {1, 1, 1, 1, 1, 1}, 1},
        DecompositionCase{"no_edges", Edges{{2, 2}}, 3, {}, {}, 0}),
    [](const testing::TestParamInfo<DecompositionCase>& test) { return test.param.name; });

TEST(Decomposition, SupportDropsCascadeWithinALevel) {
    // K5 on 0..4 without the edge {0, 1}, plus the triangle {4, 5, 6}. The
    // triangle goes at level 1 without touching the rest. The edges among
    // 2, 3 and 4 start with support 3 and fall to level 2 only while that
    // level is walked, so they must be peeled in the same walk (trussness 4).
    const Edges edges = {{0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4},
                         {2, 3}, {2, 4}, {3, 4}, {4, 5}, {5, 6}, {4, 6}};
    auto t = load(edges);
    const coretruss::TrussUpTo got = t->truss.upTo(10);
    EXPECT_EQ(std::vector<int>(got.truss.begin(), got.truss.end()),
              (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3}));
}

TEST(Decomposition, RepeatedCallsSeeTheEdgeMapAsLoaded) {
    // K20 on 0..19 and a hub 20 joined to 0..19 and to 40 pendant nodes: long
    // lists that lose most of their entries while peeling, at every level.
    Edges edges;
    for (int a = 0; a < 20; ++a)
        for (int b = a + 1; b < 20; ++b) edges.push_back({a, b});
    for (int x = 0; x < 20; ++x) edges.push_back({20, x});
    for (int x = 21; x < 61; ++x) edges.push_back({x, 20});
    auto t = load(edges);
    const coretruss::Graph& s = t->graph;
    for (int k : {100, 3, 21, 100}) {
        const coretruss::TrussUpTo got = t->truss.upTo(k);
        for (size_t e = 0; e < s.edges.size(); ++e) {
            ASSERT_EQ(s.edgeMap.find(s.edges[e].u, s.edges[e].v), static_cast<int>(e)) << "k " << k;
            ASSERT_EQ(s.edgeMap.find(s.edges[e].v, s.edges[e].u), static_cast<int>(e)) << "k " << k;
            // K21 (K20 plus the hub) has trussness 21; pendant edges 2.
            ASSERT_EQ(got.truss[e], std::min(k, s.edges[e].v < 21 ? 21 : 2)) << "k " << k;
        }
        EXPECT_EQ(s.edgeMap.find(21, 22), -1);
        EXPECT_EQ(s.edgeMap.find(0, 21), -1);
    }
    const auto communities = t->search.around(t->truss.upTo(21).truss, 20, 21);
    ASSERT_EQ(communities.size(), 1u);
    EXPECT_EQ(communities[0].size(), 210u);
}

// Trussness of every edge (by position in `edges`) straight from the
// definition: for k = 3, 4, ..., drop edges in fewer than k - 2 triangles of
// what is left until none is; the edges left are in the k-truss.
std::vector<int> trussByDefinition(const Edges& edges, int n) {
    std::vector<std::vector<char>> adj(n, std::vector<char>(n, 0));
    for (auto [a, b] : edges) adj[a][b] = adj[b][a] = 1;
    std::vector<int> truss(edges.size(), 2);
    std::vector<size_t> left(edges.size());
    for (size_t i = 0; i < edges.size(); ++i) left[i] = i;
    for (int k = 3; !left.empty(); ++k) {
        for (bool dropped = true; dropped;) {
            dropped = false;
            std::vector<size_t> kept;
            for (size_t i : left) {
                auto [a, b] = edges[i];
                int triangles = 0;
                for (int w = 0; w < n; ++w) triangles += adj[a][w] && adj[b][w];
                if (triangles >= k - 2) {
                    kept.push_back(i);
                } else {
                    adj[a][b] = adj[b][a] = 0;
                    dropped = true;
                }
            }
            left = std::move(kept);
        }
        for (size_t i : left) truss[i] = k;
    }
    return truss;
}

TEST(Decomposition, HubListsMatchTheDefinition) {
    // Three joined hubs over 800 nodes (hub 0 to four in five, 1 to two in
    // three, 2 to every other one), the nodes on a ring with chords of length
    // 7, and two cliques of 8 and 12 nodes: hub lists long enough for the hub
    // pass, whose edges are peeled in groups at several levels while their
    // triangles cascade; hubs 0 and 1 differ in neighbours, so marks left from
    // one hub would show as false triangles of the other.
    const int n = 803;
    Edges edges = {{0, 1}, {0, 2}, {1, 2}};
    for (int x = 3; x < n; ++x) {
        if (x % 5 != 0) edges.push_back({0, x});
        if (x % 3 != 0) edges.push_back({x, 1});
        if (x % 2 == 0) edges.push_back({2, x});
        edges.push_back({x, 3 + (x - 3 + 1) % 800});
        edges.push_back({x, 3 + (x - 3 + 7) % 800});
    }
    for (auto [first, size] : {std::pair{10, 8}, std::pair{100, 12}})
        for (int a = first; a < first + size; ++a)
            for (int b = a + 2; b < first + size; ++b)
                if (b - a != 7) edges.push_back({a, b});
    const std::vector<int> expected = trussByDefinition(edges, n);
    auto t = load(edges);
    ASSERT_EQ(t->graph.edges.size(), edges.size());
    const int top = *std::max_element(expected.begin(), expected.end());
    for (const coretruss::HubWalk walk : kHubWalks) {
        for (int k : {top + 1, 4, top - 1, top + 1}) {
            const coretruss::TrussUpTo got =
                t->truss.upTo(k, coretruss::kNarrowSupportsBelow, walk);
            for (size_t i = 0; i < edges.size(); ++i) {
                ASSERT_EQ(got.truss[i], std::min(k, expected[i]))
                    << "walk " << static_cast<int>(walk) << " k " << k << " edge " << i;
                ASSERT_EQ(got.peeled[i], expected[i] <= k)
                    << "walk " << static_cast<int>(walk) << " k " << k << " edge " << i;
            }
        }
    }
}

TEST(Decomposition, HubWalksSkipRemovedEntries) {
    // Hub 0 joined to 1..5 and to 42 cliques of 7 on 8..301 (a long list
    // through level 4); 1..7 a clique, and the edge {1, 8} of support 1. At
    // level 4 the group of edges {0, x} for x in 1..5 is peeled with the hub
    // marked. Each of them walks x's list, which still holds the removed
    // entry of {1, 8} (node 8 live in the hub's list: a false triangle
    // lowers {0, 8} below its level), and meets the hub's entries of the
    // group edges peeled before it, removed in place (a false triangle
    // lowers the edge to that neighbour from 5 to 4, into the level).
    const int n = 302;
    Edges edges = {{1, 8}};
    for (int x = 1; x <= 5; ++x) edges.push_back({0, x});
    auto clique = [&](int first, int size) {
        for (int a = first; a < first + size; ++a)
            for (int b = a + 1; b < first + size; ++b) edges.push_back({a, b});
    };
    clique(1, 7);
    for (int first = 8; first < n; first += 7) {
        clique(first, 7);
        for (int x = first; x < first + 7; ++x) edges.push_back({0, x});
    }
    const std::vector<int> expected = trussByDefinition(edges, n);
    auto t = load(edges);
    ASSERT_EQ(t->graph.edges.size(), edges.size());
    const int k = *std::max_element(expected.begin(), expected.end()) + 1;
    for (const coretruss::HubWalk walk : kHubWalks) {
        const coretruss::TrussUpTo got = t->truss.upTo(k, coretruss::kNarrowSupportsBelow, walk);
        for (size_t i = 0; i < edges.size(); ++i)
            ASSERT_EQ(got.truss[i], expected[i]) << "walk " << static_cast<int>(walk) << " edge "
                                                 << edges[i].first << "-" << edges[i].second;
    }
}

// Trussness of every edge (by position in `edges`) by the plain peel: supports
// counted over neighbour maps, then the edge of lowest support removed first,
// each removal lowering the other two edges of its standing triangles; an
// edge's trussness is the highest support removed so far, plus 2.
std::vector<int> trussByPeeling(const Edges& edges, int n) {
    std::vector<std::map<int, int>> adj(n);  // neighbour -> edge position
    for (size_t i = 0; i < edges.size(); ++i) {
        adj[edges[i].first][edges[i].second] = static_cast<int>(i);
        adj[edges[i].second][edges[i].first] = static_cast<int>(i);
    }
    // The edges {a, w} and {b, w} of every standing triangle on {a, b}.
    auto triangles = [&](int a, int b, auto visit) {
        if (adj[a].size() > adj[b].size()) std::swap(a, b);
        for (const auto& [w, e1] : adj[a]) {
            const auto it = adj[b].find(w);
            if (it != adj[b].end()) visit(e1, it->second);
        }
    };
    std::vector<int> sup(edges.size(), 0);
    std::set<std::pair<int, int>> queue;  // (support, edge)
    for (size_t i = 0; i < edges.size(); ++i) {
        triangles(edges[i].first, edges[i].second, [&](int, int) { ++sup[i]; });
        queue.insert({sup[i], static_cast<int>(i)});
    }
    std::vector<int> truss(edges.size(), 2);
    int level = 0;
    while (!queue.empty()) {
        const auto [low, i] = *queue.begin();
        queue.erase(queue.begin());
        level = std::max(level, low);
        truss[i] = level + 2;
        const auto [a, b] = edges[i];
        adj[a].erase(b);
        adj[b].erase(a);
        triangles(a, b, [&](int e1, int e2) {
            for (const int f : {e1, e2}) {
                queue.erase({sup[f], f});
                queue.insert({--sup[f], f});
            }
        });
    }
    return truss;
}

// An R-MAT graph (2,048 nodes, 32 draws a node, quadrant odds 57:19:19:5,
// drawn from a seeded mt19937) whose hubs are joined to one another: at some
// levels a hub's group lowers edges that wait for a hub its pass has already
// taken, which the next pass then takes again.
constexpr int kRmatScale = 11;
Edges rmatWithJoinedHubs() {
    const int scale = kRmatScale;
    std::mt19937 rng(1);
    std::set<std::pair<int, int>> drawn;
    for (int i = 0; i < (32 << scale); ++i) {
        int u = 0, v = 0;
        for (int b = 0; b < scale; ++b) {
            const unsigned r = rng() % 100;
            u = 2 * u + (r >= 76);
            v = 2 * v + (r >= 57 && r < 76) + (r >= 95);
        }
        if (u != v) drawn.insert({std::min(u, v), std::max(u, v)});
    }
    return Edges(drawn.begin(), drawn.end());
}

// Decomposes the R-MAT graph at two k with the given bound of 16-bit
// supports and hub walk and checks every edge against trussByPeeling.
void expectPlainPeel(int narrowBelow, coretruss::HubWalk walk = coretruss::HubWalk::kWidest) {
    const Edges edges = rmatWithJoinedHubs();
    const std::vector<int> expected = trussByPeeling(edges, 1 << kRmatScale);
    auto t = load(edges);
    ASSERT_EQ(t->graph.edges.size(), edges.size());
    const int top = *std::max_element(expected.begin(), expected.end());
    for (int k : {top + 1, top / 2}) {
        const coretruss::TrussUpTo got = t->truss.upTo(k, narrowBelow, walk);
        for (size_t i = 0; i < edges.size(); ++i) {
            ASSERT_EQ(got.truss[i], std::min(k, expected[i])) << "k " << k << " edge " << i;
            ASSERT_EQ(got.peeled[i], expected[i] <= k) << "k " << k << " edge " << i;
        }
    }
}

TEST(Decomposition, HubPassesMatchAPlainPeel) { expectPlainPeel(coretruss::kNarrowSupportsBelow); }

// The hub walk by entry, which a machine with AVX-512 would not take.
TEST(Decomposition, ScalarHubWalkMatchesAPlainPeel) {
    expectPlainPeel(coretruss::kNarrowSupportsBelow, coretruss::HubWalk::kScalar);
}

// The 32-bit supports, taken for a graph whose largest support does not fit
// 16 bits (here forced by a bound of 0).
TEST(Decomposition, WideSupportsMatchAPlainPeel) { expectPlainPeel(0); }

using Community = std::vector<std::pair<int, int>>;

struct SearchCase {
    const char* name;
    Edges edges;
    int id;
    int k;
    std::vector<Community> communities;  // edges as (smaller, larger), in order
};

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, CommunitiesInOrder) {
    const SearchCase& c = GetParam();
    auto t = load(c.edges);
    const coretruss::TrussUpTo truss = t->truss.upTo(c.k);
    std::vector<Community> got;
    for (const std::vector<int>& community : t->search.around(truss.truss, c.id, c.k)) {
        got.emplace_back();
        for (int e : community) got.back().emplace_back(t->graph.edges[e].u, t->graph.edges[e].v);
    }
    EXPECT_EQ(got, c.communities);
}

const Community kK4From03 = {{0, 3}, {0, 1}, {1, 3}, {0, 2}, {2, 3}, {1, 2}};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Search,
    testing::Values(
        SearchCase{"k4_pendant_3_4", kK4Pendant, 3, 4, {kK4From03}},
        SearchCase{"k4_pendant_4_3", kK4Pendant, 4, 3, {}},
        SearchCase{"k4_pendant_4_2", kK4Pendant, 4, 2, {{{3, 4}}}},
        // {0, 1} has lists of equal length at both ends: the smaller end 0 is
        // walked, so {0, 2} comes before {1, 2}.
        SearchCase{"tie_walks_smaller_end",
                   kK4Pendant,
                   0,
                   4,
                   {{{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}}}},
        SearchCase{
            "bow_tie_0_3", kBowTie, 0, 3, {{{0, 1}, {1, 2}, {0, 2}}, {{0, 3}, {3, 4}, {0, 4}}}},
        // The pendant edge {0, 5} comes first in adjacency[0] and is a community of its own.
        SearchCase{"lone_edge_first",
                   Edges{{0, 5}, {0, 1}, {1, 2}, {0, 2}},
                   0,
                   2,
                   {{{0, 5}}, {{0, 1}, {1, 2}, {0, 2}}}},
        SearchCase{"k_above_every_trussness", kK4Pendant, 0, 5, {}},
        SearchCase{"k1_every_edge_qualifies", kK4Pendant, 4, 1, {{{3, 4}}}},
        SearchCase{"node_without_edges", Edges{{0, 1}, {3, 3}}, 2, 2, {}},
        SearchCase{"id_n", kTriangle, 3, 2, {}}),
    [](const testing::TestParamInfo<SearchCase>& test) { return test.param.name; });

TEST(Search, ConsecutiveQueriesStartAfresh) {
    auto t = load(kBowTie);
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(t->search.around(t->truss.upTo(3).truss, 0, 3).size(), 2u);
}

}  // namespace
