/*
 * Runs the density graph's two stages, building the weighted edges between cliques and extracting
 * a maximum spanning forest, with pruning on and off, and requires the same forest both ways. A
 * clique's id is its position in the list, and an edge's weight, the number of shared nodes, is
 * also the index of its bucket. Tests go through forestOf, which also captures the printed text
 * and copies the buckets between the stages. Inputs are hand-made lists, cliques of random graphs,
 * random node sets and stored networks.
 */
#include "tandor/densitygraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "graph_fixture.h"
#include "tandor/cliques.h"

namespace {

using Lists = std::vector<std::vector<int>>;
using Pairs = std::vector<std::pair<int, int>>;

// Inverts the clique lists: {0, 1, 2} and {1, 2, 3} give {0}, {0, 1}, {0, 1}, {1}. Ids are
// ascending in each list because c only grows. n must exceed the largest node.
Lists nodeLists(const Lists& cliques, int n) {
    Lists node2clique(n);
    for (size_t c = 0; c < cliques.size(); ++c)
        for (int v : cliques[c]) node2clique[v].push_back(static_cast<int>(c));
    return node2clique;
}

// The largest node plus one, or 0 without cliques. Nodes that appear in no clique but lie below
// the largest one still count.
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
    // Each pass copies the text up to and including the key, puts T for the digits and resumes
    // behind them; what follows the last hit is added at the end.
    for (size_t hit; (hit = text.find(key, at)) != std::string::npos;) {
        size_t end = hit + key.size();
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        out += text.substr(at, hit - at) + key + "T";
        at = end;
    }
    return out + text.substr(at);
}

// Runs both stages on `cliques`; returns the forest, and the stored buckets
// of the density graph in `buckets`.
ForestLists forestOf(Lists cliques, uint64_t maxSize, bool prune, std::string* out = nullptr,
                     std::vector<Pairs>* buckets = nullptr, uint64_t* total = nullptr) {
    Lists node2clique = nodeLists(cliques, nodeCount(cliques));
    // Handed over empty; maxSpanningTree fills it through the graph.
    ForestLists mst;
    DensityGraph graph(maxSize, cliques, mst, node2clique);
    // Must be set before buildGraph, the stage that decides which edges are stored.
    graph.prune = prune;
    testing::internal::CaptureStdout();
    graph.buildGraph("");
    // Copied before the second stage runs, so the caller sees the buckets exactly as buildGraph
    // left them.
    if (buckets) {
        buckets->clear();
        for (const auto& b : graph.edges) {
            buckets->emplace_back();
            for (Edge e : b) buckets->back().emplace_back(e.u, e.v);
        }
    }
    if (total) *total = graph.edgeTotal;
    // Standard output stays captured across both stages, standard error during the second one
    // only. Both captures must be fetched before the next call, since gtest allows one capture per
    // stream at a time.
    testing::internal::CaptureStderr();
    graph.maxSpanningTree();
    std::string err = testing::internal::GetCapturedStderr();
    std::string text = testing::internal::GetCapturedStdout();
    // The error text goes after all of the standard output, whatever the order in which the two
    // were written.
    if (out) *out = maskTimes(text) + err;
    return mst;
}

// There are maxSize buckets, for weights 0 to maxSize - 1, which suffices because two different
// cliques cannot share as many nodes as the largest one has. In "first touch", node 1 of clique 0
// leads to clique 2 before node 3 leads to clique 1, so (0, 2) precedes (0, 1). With three cliques
// through one node, (1, 2) would close a cycle and stays out of the forest.
TEST(DensityGraph, BucketsAndForestOfTheExamples) {
    struct Case {
        const char* name;
        Lists cliques;
        uint64_t maxSize;
        std::vector<Pairs> buckets;  // unpruned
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
        std::vector<Pairs> buckets;
        EXPECT_EQ(forestOf(c.cliques, c.maxSize, false, nullptr, &buckets), c.forest) << c.name;
        EXPECT_EQ(buckets, c.buckets) << c.name;
        // Only the forest is compared here, as pruning may leave fewer edges in the buckets.
        EXPECT_EQ(forestOf(c.cliques, c.maxSize, true), c.forest) << c.name << " (pruned)";
    }
}

TEST(DensityGraph, PrintsItsLinesInOrder) {
    std::string out;
    forestOf({{1, 2, 3}, {1, 4, 5}, {1, 6, 7}}, 3, true, &out);
    // The text must match exactly, spelling and double blanks included. The size agrees with 12
    // bytes per edge: 3 edges make 36 bytes, or 3.6e-05 MB.
    EXPECT_EQ(out,
              "building graph\nmaxCliqueSize: 3\n0, 0\ncag processing time, T us\n"
              "graph size: 3.6e-05 MB\nfinshing building \nprocessing  time, T us\n"
              "Building max spanning tree\nfinish buiding\n");
    // Without cliques the "0, 0" line is absent, so the cag line directly follows the
    // maxCliqueSize line.
    forestOf({}, 2, true, &out);
    EXPECT_NE(out.find("maxCliqueSize: 2\ncag processing"), std::string::npos) << out;
    EXPECT_NE(out.find("graph size: 0 MB\n"), std::string::npos) << out;
}

TEST(DensityGraph, SizeEstimateOfAHundredThousandEdges) {
    // Groups of 447, 23 and 12 two-node sets sharing one node per group:
    // 99681 + 253 + 66 = 100000 pairs sharing a node.
    Lists cliques;
    // Nodes 0, 1 and 2 are the shared ones; every other node is used once, so sets of different
    // groups have nothing in common.
    int next = 3;
    for (auto [group, count] : {std::pair{0, 447}, {1, 23}, {2, 12}})
        for (int i = 0; i < count; ++i) cliques.push_back({group, next++});
    std::string out;
    uint64_t total = 0;
    forestOf(cliques, 3, true, &out, nullptr, &total);
    // Holds with pruning on, so edgeTotal has to count edges whether or not they are stored.
    EXPECT_EQ(total, 100000u);
    EXPECT_NE(out.find("graph size: 1.2 MB\n"), std::string::npos) << out;
}

// Random graphs made of overlapping planted cliques, where many edges share
// several nodes and pruning matters.
EdgeList plantedGraph(std::mt19937& rng, int n, int cliques, int maxSize) {
    // Overlapping cliques produce the same pair repeatedly, and the graph reader rejects repeated
    // edges; the set keeps one copy, with the smaller node first.
    std::set<std::pair<int, int>> edges;
    std::vector<int> previous;
    for (int k = 0; k < cliques; ++k) {
        std::set<int> members;
        // Between 2 and maxSize nodes. n must be at least maxSize, or the loop that fills up the
        // members might not end.
        int size = 2 + static_cast<int>(rng() % (maxSize - 1));
        // About half of the cliques start from roughly two thirds of the one before, which gives
        // the edges with several shared nodes.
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
    // Up to n stray edges on top; pairs with equal ends are skipped, since they would be self
    // loops.
    for (int k = 0; k < n; ++k) {
        int a = rng() % n;
        int b = rng() % n;
        if (a != b) edges.emplace(std::min(a, b), std::max(a, b));
    }
    return EdgeList(edges.begin(), edges.end());
}

// With `mustPrune`, the pruned buckets of weight 1 and of weights 2 and more
// must both have dropped edges.
void expectPruningKeepsTheForest(const std::string& dir, const std::string& name,
                                 bool mustPrune = false) {
    Lists cliques;
    uint64_t maxSize = 0;
    Cliques::getMaxCliques(dir, cliques, maxSize);
    uint64_t prunedTotal = 0;
    uint64_t fullTotal = 0;
    std::vector<Pairs> prunedBuckets;
    std::vector<Pairs> fullBuckets;
    ForestLists pruned = forestOf(cliques, maxSize, true, nullptr, &prunedBuckets, &prunedTotal);
    ForestLists full = forestOf(cliques, maxSize, false, nullptr, &fullBuckets, &fullTotal);
    EXPECT_EQ(pruned, full) << name;
    EXPECT_EQ(prunedTotal, fullTotal) << name;
    // Index 0 gathers the weights up to 1 and index 1 the weights from 2 on, through the test w >
    // 1.
    size_t kept[2] = {0, 0};
    size_t all[2] = {0, 0};
    for (size_t w = 0; w < prunedBuckets.size(); ++w) kept[w > 1] += prunedBuckets[w].size();
    for (size_t w = 0; w < fullBuckets.size(); ++w) all[w > 1] += fullBuckets[w].size();
    // The unpruned run must store all the edges it counts, which makes it a sound measure for the
    // pruned one.
    EXPECT_EQ(all[0] + all[1], fullTotal) << name;
    for (int heavy : {0, 1}) {
        EXPECT_LE(kept[heavy], all[heavy]) << name;
        if (mustPrune) {
            EXPECT_LT(kept[heavy], all[heavy]) << name;
        }
    }
}

// Graphs of 10 to 69 nodes with 2 to 26 planted cliques of at most 9 nodes. mustPrune stays off,
// because a small random graph may offer nothing to drop.
TEST(DensityGraph, PruningKeepsTheForestOfRandomGraphs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        ScratchDir d;
        int n = 10 + static_cast<int>(rng() % 60);
        d.writeGraph(n, plantedGraph(rng, n, 2 + static_cast<int>(rng() % 25), 9));
        expectPruningKeepsTheForest(d.dir(), "round " + std::to_string(round));
    }
}

// Node sets of up to 80 nodes drawn from few nodes, so that the wide masks
// and the cliques beyond 64 nodes (counted without masks) are all exercised.
TEST(DensityGraph, PruningKeepsTheForestOfLargeOverlappingSets) {
    std::mt19937 rng(11);
    for (int maxSize : {12, 30, 60, 80}) {
        for (int round = 0; round < 10; ++round) {
            std::set<std::vector<int>> sets;
            // Always 20 more nodes than the largest set, so that drawing distinct members can
            // finish while the sets still overlap heavily.
            const int universe = maxSize + 20;
            while (sets.size() < 40) {
                std::set<int> members;
                const int size = 1 + static_cast<int>(rng() % maxSize);
                while (static_cast<int>(members.size()) < size) members.insert(rng() % universe);
                sets.emplace(members.begin(), members.end());
            }
            Lists cliques(sets.begin(), sets.end());
            // The set yields its elements in lexicographic order; shuffling keeps the ids from
            // following the contents.
            std::shuffle(cliques.begin(), cliques.end(), rng);
            const std::string name =
                "size " + std::to_string(maxSize) + " round " + std::to_string(round);
            uint64_t prunedTotal = 0;
            uint64_t fullTotal = 0;
            // The sets are distinct but one may contain another, unlike maximal cliques. They
            // share fewer than maxSize nodes, so maxSize + 1 buckets are enough.
            EXPECT_EQ(forestOf(cliques, maxSize + 1, true, nullptr, nullptr, &prunedTotal),
                      forestOf(cliques, maxSize + 1, false, nullptr, nullptr, &fullTotal))
                << name;
            EXPECT_EQ(prunedTotal, fullTotal) << name;
        }
    }
}

// Passes mustPrune, so both weight classes have to lose edges. The other tests in this group would
// also pass if pruning dropped nothing at all.
TEST(DensityGraph, PruningKeepsTheForestOfRealNetworks) {
    for (const char* net : {"adjnoun", "celegansneural", "polbooks"})
        expectPruningKeepsTheForest(std::string(SUITE_TEST_DATA) + "/data/" + net + "/", net, true);
}

}  // namespace
