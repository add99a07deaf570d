#include "tandor/density_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <random>
#include <set>

#include "common/code_path.h"
#include "graph_fixture.h"
#include "tandor/cliques.h"
#include "tandor/tandor.h"
#include "tandor/union_find.h"
#include "tests/support/capture.h"

using namespace tandor;

namespace {

using Lists = std::vector<std::vector<int>>;
using Pairs = std::vector<std::pair<int, int>>;

Lists nodeLists(const Lists& cliques, int n) {
    Lists node2clique(n);
    for (size_t c = 0; c < cliques.size(); ++c)
        for (int v : cliques[c]) node2clique[v].push_back(static_cast<int>(c));
    return node2clique;
}

int nodeCount(const Lists& cliques) {
    int n = 0;
    for (const auto& c : cliques)
        for (int v : c) n = std::max(n, v + 1);
    return n;
}

// The text with every "time, <digits> us" written as "time, T us".
std::string maskTimes(const std::string& text) {
    std::string out;
    const std::string key = "time, ";
    size_t at = 0;
    for (size_t hit; (hit = text.find(key, at)) != std::string::npos;) {
        size_t end = hit + key.size();
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        out += text.substr(at, hit - at) + key + "T";
        at = end;
    }
    return out + text.substr(at);
}

// The density graph as first built: every edge, found by walking the later
// cliques of each node of u with one counter per clique, in the bucket of its
// weight in first-touch order; `dropped` marks, per bucket, the edges whose
// shared nodes all lie in one clique before u, and `needed` the kept edges
// whose shared nodes lie in no larger intersection of v with a clique before
// v. Kruskal's method then runs over every edge.
struct Reference {
    std::vector<Pairs> buckets;
    std::vector<std::vector<bool>> dropped;
    std::vector<std::vector<bool>> needed;
    ForestLists forest;
    uint64_t total = 0;
};

// The cliques c < `below` that hold every node of `shared`, ascending: the
// clique list of the node of `shared` in the fewest cliques, filtered.
std::vector<int> holdersBelow(const std::vector<int>& shared, int below, const Lists& cliques,
                              const Lists& node2clique) {
    int rarest = shared[0];
    for (int x : shared)
        if (node2clique[x].size() < node2clique[rarest].size()) rarest = x;
    std::vector<int> holders;
    for (int c : node2clique[rarest]) {
        if (c >= below) break;
        if (std::includes(cliques[c].begin(), cliques[c].end(), shared.begin(), shared.end()))
            holders.push_back(c);
    }
    return holders;
}

// Whether every node of `shared` lies in one clique c0 < u.
bool inEarlierClique(const std::vector<int>& shared, int u, const Lists& cliques,
                     const Lists& node2clique) {
    return !holdersBelow(shared, u, cliques, node2clique).empty();
}

// Whether some clique c < v other than u holds `shared` and more nodes of v.
bool inLargerEarlierIntersection(const std::vector<int>& shared, int u, int v, const Lists& cliques,
                                 const Lists& node2clique) {
    for (int c : holdersBelow(shared, v, cliques, node2clique)) {
        if (c == u) continue;
        std::vector<int> withV;
        std::set_intersection(cliques[c].begin(), cliques[c].end(), cliques[v].begin(),
                              cliques[v].end(), std::back_inserter(withV));
        if (withV.size() > shared.size()) return true;
    }
    return false;
}

Reference referenceOf(const Lists& cliques, uint64_t maxSize) {
    Lists node2clique = nodeLists(cliques, nodeCount(cliques));
    Reference r;
    r.buckets.resize(maxSize);
    r.dropped.resize(maxSize);
    r.needed.resize(maxSize);
    const int n = static_cast<int>(cliques.size());
    std::vector<int> counter(n, 0);
    std::vector<int> cursor(node2clique.size(), 1);
    for (int u = 0; u < n; ++u) {
        std::vector<int> touched;
        for (int x : cliques[u]) {
            for (size_t k = cursor[x]; k < node2clique[x].size(); ++k)
                if (counter[node2clique[x][k]]++ == 0) touched.push_back(node2clique[x][k]);
            ++cursor[x];
        }
        for (int v : touched) {
            std::vector<int> shared;
            std::set_intersection(cliques[u].begin(), cliques[u].end(), cliques[v].begin(),
                                  cliques[v].end(), std::back_inserter(shared));
            r.buckets[counter[v]].emplace_back(u, v);
            const bool dropped = inEarlierClique(shared, u, cliques, node2clique);
            r.dropped[counter[v]].push_back(dropped);
            r.needed[counter[v]].push_back(
                !dropped && !inLargerEarlierIntersection(shared, u, v, cliques, node2clique));
            counter[v] = 0;
            ++r.total;
        }
    }
    UnionFind uf(n);
    r.forest.resize(maxSize);
    for (size_t w = r.buckets.size(); w-- > 1;)
        for (auto [u, v] : r.buckets[w])
            if (!uf.connected(u, v)) {
                r.forest[w].emplace_back(u, v);
                uf.unite(u, v);
            }
    return r;
}

// The scan's levels this processor runs: the portable one everywhere.
std::vector<common::CodePath> runnablePaths() {
    std::vector<common::CodePath> paths;
    for (common::CodePath path : common::kCodePaths)
        if (common::processorRuns(path)) paths.push_back(path);
    return paths;
}

// Runs both stages on `cliques` with the scan built for `path`; returns the
// forest, the stored buckets of the density graph in `buckets`, and in `out`
// the lines mode t prints for the phase (a second run, through its driver).
ForestLists forestOf(Lists cliques, uint64_t maxSize, std::string* out = nullptr,
                     std::vector<Pairs>* buckets = nullptr, uint64_t* total = nullptr,
                     common::CodePath path = common::fastestCodePath()) {
    common::Csr<int> flatCliques = csrOf(cliques);
    common::Csr<int> node2clique = csrOf(nodeLists(cliques, nodeCount(cliques)));
    DensityGraphReport silent;
    DensityGraph graph(maxSize, flatCliques, node2clique, silent, path);
    graph.buildGraph();
    if (buckets) {
        buckets->clear();
        for (const auto& b : graph.edges) {
            buckets->emplace_back();
            for (Edge e : b) buckets->back().emplace_back(e.u, e.v);
        }
    }
    if (total) *total = graph.edgeTotal;
    const ForestLists mst = graph.maxSpanningTree();
    if (out) {
        BuildLines lines;
        ForestLists printed;
        const testsupport::Captured shown = testsupport::capture(
            [&] { printed = densityForest(maxSize, flatCliques, node2clique, lines, path); });
        EXPECT_EQ(printed, mst);
        *out = maskTimes(shown.out) + shown.err;
    }
    return mst;
}

// Whether `stored` is, bucket by bucket, the reference's edges in their
// order, every needed edge taken and no dropped one.
testing::AssertionResult storedInOrder(const std::vector<Pairs>& stored, const Reference& r) {
    if (stored.size() != r.buckets.size()) return testing::AssertionFailure() << "bucket count";
    for (size_t w = 0; w < stored.size(); ++w) {
        size_t s = 0;
        for (size_t k = 0; k < r.buckets[w].size(); ++k) {
            const bool taken = s < stored[w].size() && stored[w][s] == r.buckets[w][k];
            if (taken && r.dropped[w][k])
                return testing::AssertionFailure() << "dropped edge stored in bucket " << w;
            if (!taken && r.needed[w][k])
                return testing::AssertionFailure()
                       << "edge (" << r.buckets[w][k].first << ", " << r.buckets[w][k].second
                       << ") of bucket " << w << " missing or out of order";
            s += taken;
        }
        if (s != stored[w].size())
            return testing::AssertionFailure() << "bucket " << w << " out of order";
    }
    return testing::AssertionSuccess();
}

// The phase against the reference, with the scan of every level the
// processor runs: the same forest and count and, when no clique is wider
// than 64 nodes, stored edges between the reference's needed and kept edges,
// in its order.
void expectAsReference(const Lists& cliques, uint64_t maxSize, const std::string& name) {
    Reference r = referenceOf(cliques, maxSize);
    size_t widest = 0;
    for (const auto& c : cliques) widest = std::max(widest, c.size());
    for (common::CodePath path : runnablePaths()) {
        const std::string run = name + ", " + common::codePathName(path) + " scan";
        std::vector<Pairs> buckets;
        uint64_t total = 0;
        EXPECT_EQ(forestOf(cliques, maxSize, nullptr, &buckets, &total, path), r.forest) << run;
        EXPECT_EQ(total, r.total) << run;
        if (widest <= 64) {
            EXPECT_TRUE(storedInOrder(buckets, r)) << run;
        }
    }
}

TEST(DensityGraph, BucketsAndForestOfTheExamples) {
    struct Case {
        const char* name;
        Lists cliques;
        uint64_t maxSize;
        std::vector<Pairs> buckets;  // every edge
        ForestLists forest;
    };
    const Case cases[] = {
        {"two cliques", {{0, 1, 2}, {1, 2, 3}}, 3, {{}, {}, {{0, 1}}}, {{}, {}, {{0, 1}}}},
        {"three cliques through one node",
         {{1, 2, 3}, {1, 4, 5}, {1, 6, 7}},
         3,
         {{}, {{0, 1}, {0, 2}, {1, 2}}, {}},
         {{}, {{0, 1}, {0, 2}}, {}}},
        {"first touch decides the order",
         {{1, 2, 3}, {3, 4, 5}, {1, 6, 7}},
         3,
         {{}, {{0, 2}, {0, 1}}, {}},
         {{}, {{0, 2}, {0, 1}}, {}}},
        {"isolated clique", {{0, 1}, {2, 3}}, 2, {{}, {}}, {{}, {}}},
        {"no cliques", {}, 3, {{}, {}, {}}, {{}, {}, {}}},
        {"single-node cliques", {{0}, {1}}, 1, {{}}, {{}}},
        {"no buckets", {}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Reference r = referenceOf(c.cliques, c.maxSize);
        EXPECT_EQ(r.forest, c.forest) << c.name;
        EXPECT_EQ(r.buckets, c.buckets) << c.name;
        for (common::CodePath path : runnablePaths())
            EXPECT_EQ(forestOf(c.cliques, c.maxSize, nullptr, nullptr, nullptr, path), c.forest)
                << c.name << ", " << common::codePathName(path) << " scan";
    }
}

TEST(DensityGraph, PrintsItsLinesInOrder) {
    std::string out;
    forestOf({{1, 2, 3}, {1, 4, 5}, {1, 6, 7}}, 3, &out);
    EXPECT_EQ(out,
              "building graph\nmaxCliqueSize: 3\n0, 0\ncag processing time, T us\n"
              "graph size: 3.6e-05 MB\nfinshing building \nprocessing  time, T us\n"
              "Building max spanning tree\nfinish buiding\n");
    forestOf({}, 2, &out);
    EXPECT_NE(out.find("maxCliqueSize: 2\ncag processing"), std::string::npos) << out;
    EXPECT_NE(out.find("graph size: 0 MB\n"), std::string::npos) << out;
}

TEST(DensityGraph, SizeEstimateOfAHundredThousandEdges) {
    // Groups of 447, 23 and 12 two-node sets sharing one node per group:
    // 99681 + 253 + 66 = 100000 pairs sharing a node.
    Lists cliques;
    int next = 3;
    for (auto [group, count] : {std::pair{0, 447}, {1, 23}, {2, 12}})
        for (int i = 0; i < count; ++i) cliques.push_back({group, next++});
    std::string out;
    uint64_t total = 0;
    forestOf(cliques, 3, &out, nullptr, &total);
    EXPECT_EQ(total, 100000u);
    EXPECT_NE(out.find("graph size: 1.2 MB\n"), std::string::npos) << out;
}

// Random graphs made of overlapping planted cliques, where many edges share
// several nodes and pruning matters.
EdgeList plantedGraph(std::mt19937& rng, int n, int cliques, int maxSize) {
    std::set<std::pair<int, int>> edges;
    std::vector<int> previous;
    for (int k = 0; k < cliques; ++k) {
        std::set<int> members;
        int size = 2 + static_cast<int>(rng() % (maxSize - 1));
        if (!previous.empty() && rng() % 2) {
            for (int v : previous)
                if (rng() % 3) members.insert(v);
        }
        while (static_cast<int>(members.size()) < size) members.insert(rng() % n);
        previous.assign(members.begin(), members.end());
        for (int a : members)
            for (int b : members)
                if (a < b) edges.emplace(a, b);
    }
    for (int k = 0; k < n; ++k) {
        int a = rng() % n;
        int b = rng() % n;
        if (a != b) edges.emplace(std::min(a, b), std::max(a, b));
    }
    return EdgeList(edges.begin(), edges.end());
}

Lists cliquesOf(const std::string& dir) { return rowsOf(maximalCliques(dir).cliques); }

uint64_t widestPlusOne(const Lists& sets) {
    size_t widest = 0;
    for (const auto& c : sets) widest = std::max(widest, c.size());
    return widest + 1;
}

TEST(DensityGraph, MatchesTheReferenceOnRandomGraphs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        ScratchDir d;
        int n = 10 + static_cast<int>(rng() % 60);
        d.writeGraph(n, plantedGraph(rng, n, 2 + static_cast<int>(rng() % 25), 9));
        Lists cliques = cliquesOf(d.dir());
        expectAsReference(cliques, widestPlusOne(cliques), "round " + std::to_string(round));
    }
}

// Families of distinct node sets in shapes that take every path of the
// phase: hub nodes held as bit sets (in most sets, or only in a band of set
// ids), heavy overlaps (each set a mutation of the one before), sets wider
// than 16, 32, 64 and 256 nodes, and mixes of these.
TEST(DensityGraph, MatchesTheReferenceOnSetFamiliesOfManyShapes) {
    struct Shape {
        const char* name;
        int sets;
        int universe;
        int maxSize;
        int hubs;  // nodes 0 .. hubs-1 join a set with probability hubPercent
        int hubPercent;
        int bandFrom;  // hubs join only sets drawn at positions [bandFrom, bandTo)
        int bandTo;
        bool mutate;  // most sets start from most of the previous set's other nodes
    };
    const Shape shapes[] = {
        {"small sets", 40, 30, 12, 0, 0, 0, 0, false},
        {"masks of 30 nodes", 40, 50, 30, 0, 0, 0, 0, false},
        {"masks of 60 nodes", 40, 80, 60, 0, 0, 0, 0, false},
        {"sets wider than 64 nodes", 40, 100, 80, 0, 0, 0, 0, false},
        {"sets wider than 256 nodes", 12, 400, 300, 0, 0, 0, 0, false},
        {"hubs in most sets", 500, 60, 10, 4, 85, 0, 500, false},
        {"hubs in a band of ids", 600, 80, 12, 6, 90, 130, 420, false},
        {"many hubs, heavy overlaps", 700, 50, 16, 12, 70, 0, 700, true},
        {"hubs in wide masks", 300, 70, 40, 8, 80, 0, 300, true},
        {"hubs and sets wider than 64", 300, 120, 90, 5, 90, 0, 300, false},
    };
    std::mt19937 rng(11);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 4; ++round) {
            std::set<std::vector<int>> sets;
            Lists order;
            std::vector<int> previous;
            while (static_cast<int>(order.size()) < shape.sets) {
                const int at = static_cast<int>(order.size());
                std::set<int> members;
                if (shape.mutate && !previous.empty() && rng() % 4) {
                    for (int x : previous)
                        if (x >= shape.hubs && rng() % 5) members.insert(x);
                }
                const int size = 1 + static_cast<int>(rng() % shape.maxSize);
                while (static_cast<int>(members.size()) < size)
                    members.insert(shape.hubs +
                                   static_cast<int>(rng() % (shape.universe - shape.hubs)));
                if (at >= shape.bandFrom && at < shape.bandTo)
                    for (int h = 0; h < shape.hubs; ++h)
                        if (static_cast<int>(rng() % 100) < shape.hubPercent) members.insert(h);
                std::vector<int> set(members.begin(), members.end());
                if (!sets.insert(set).second) continue;
                order.push_back(set);
                previous = set;
            }
            const std::string name = std::string(shape.name) + ", round " + std::to_string(round);
            expectAsReference(order, widestPlusOne(order), name);
        }
    }
}

// A chain of sets each sharing one node with the next, long enough that the
// edges' lower cliques span more than 65,536 ids: the buckets are put in
// Kruskal's order digit by digit of u, and a missing or unstable digit pass
// would interleave u and u + 65536.
TEST(DensityGraph, KeepsTheOrderOverMoreThan65536Cliques) {
    Lists chain;
    for (int i = 0; i < 70000; ++i) chain.push_back({i, i + 1});
    chain.push_back({0, 70001});
    chain.push_back({69999, 70002});
    expectAsReference(chain, widestPlusOne(chain), "chain of 70,002 sets");
}

TEST(DensityGraph, MatchesTheReferenceOnRealNetworks) {
    std::vector<std::string> dirs;
    for (const char* net : {"adjnoun", "celegansneural", "polbooks"})
        dirs.push_back(std::string(SUITE_TEST_DATA) + "/data/" + net + "/");
    for (const char* net : {"karate", "dolphins", "football", "lesmis", "netscience", "power"})
        dirs.push_back(std::string(SUITE_TEST_DATA) + "/golden/" + net + "/tandor/");
    for (const std::string& dir : dirs) {
        Lists cliques = cliquesOf(dir);
        uint64_t maxSize = widestPlusOne(cliques) - 1;
        expectAsReference(cliques, maxSize, dir);
    }
}

}  // namespace
