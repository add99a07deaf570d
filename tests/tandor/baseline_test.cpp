#include "tandor/baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

#include "common/error.h"
#include "tandor/baseline2.h"
#include "tandor/tandor.h"
#include "tandor/timing.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"
#include "tests/support/raises_error.h"
#include "tests/support/scratch_dir.h"

using namespace tandor;

namespace {

using Lists = std::vector<std::vector<int>>;

// The baseline state of the current test.
BaselineState state;

// Starts a fresh baseline state over an inline clique list on nodes 0 .. n-1.
void useCliques(const Lists& list, int n) {
    common::setProgramName("tandor");
    state = BaselineState();
    for (const auto& c : list) state.cliques.appendRow(c);
    buildNode2Clique(state, n);
}

uint64_t largest(const CliqueList& list) {
    uint64_t s = 0;
    for (size_t c = 0; c < list.size(); ++c) s = std::max<uint64_t>(s, list.rowSize(c));
    return s;
}

template <class Flat>
Lists listsOf(const Flat& flat) {
    Lists out;
    for (size_t i = 0; i < flat.size(); ++i) out.emplace_back(flat[i].begin(), flat[i].end());
    return out;
}

// Answers `query` on the installed cliques with stdout silenced; returns the
// answer and fills `file` with the result file's content.
BaselineAnswer answer(std::set<int> query, std::string& file) {
    testsupport::ScratchDir dir;
    const std::string path = dir.file("baseline_result.txt");
    BaselineAnswer a;
    const std::string out = testsupport::capture([&] {
                                a = answerQuery(state, query, largest(state.cliques));
                                reportBaselineAnswer(a, path);
                            }).out;
    EXPECT_EQ(out, "output to " + path + "\nK=" + std::to_string(a.K) +
                       ",Number of Communities=" + std::to_string(a.count) + "\n");
    file = dir.read("baseline_result.txt");
    return a;
}

TEST(Node2Clique, ListsEveryCliqueOfEachNodeAscending) {
    useCliques({{0, 1}, {1, 2}, {3}}, 5);
    EXPECT_EQ(listsOf(state.node2clique), (Lists{{0}, {0, 1}, {1}, {2}, {}}));
}

// Cliques:  c0 = {0,1,2}  c1 = {2,3}  c2 = {0,5}  c3 = {1,2,6}
// c0 finds c2 (node 0), c3 (node 1), c1 (node 2); c1 finds c3 (node 2).
TEST(DetectKCPC, AdjacencyListsKeepDiscoveryOrder) {
    useCliques({{0, 1, 2}, {2, 3}, {0, 5}, {1, 2, 6}}, 7);
    detectKCPC(state, 1);
    EXPECT_EQ(listsOf(state.graph), (Lists{{2, 3, 1}, {0, 3}, {0}, {0, 1}}));
    detectKCPC(state, 2);
    EXPECT_EQ(listsOf(state.graph), (Lists{{3}, {}, {}, {0}}));
    EXPECT_EQ(state.result, (Lists{{0, 1, 2, 6}}));
}

// The clique graph and communities as the plain method builds them: every
// pair sharing a node compared once from its lower clique by a merge count,
// both ends appended when the overlap reaches t, then a walk from every
// clique in ascending order.
std::pair<Lists, Lists> plainKCPC(const Lists& list, int n, int t) {
    Lists adjacency(list.size()), communities;
    std::vector<std::vector<int>> holding(n);
    for (size_t j = 0; j < list.size(); ++j)
        for (int v : list[j]) holding[v].push_back(int(j));
    for (size_t i = 0; i < list.size(); ++i) {
        std::set<int> compared;
        for (int v : list[i])
            for (int e : holding[v]) {
                if (e <= int(i) || !compared.insert(e).second) continue;
                std::vector<int> shared;
                std::set_intersection(list[i].begin(), list[i].end(), list[e].begin(),
                                      list[e].end(), std::back_inserter(shared));
                if (int(shared.size()) >= t) {
                    adjacency[i].push_back(e);
                    adjacency[e].push_back(int(i));
                }
            }
    }
    std::vector<bool> seen(list.size());
    for (size_t s = 0; s < list.size(); ++s) {
        if (seen[s] || (adjacency[s].empty() && int(list[s].size()) <= t)) continue;
        std::set<int> nodes;
        std::vector<int> queue{int(s)};
        seen[s] = true;
        for (size_t h = 0; h < queue.size(); ++h) {
            nodes.insert(list[queue[h]].begin(), list[queue[h]].end());
            for (int g : adjacency[queue[h]])
                if (!seen[g]) {
                    seen[g] = true;
                    queue.push_back(g);
                }
        }
        communities.emplace_back(nodes.begin(), nodes.end());
    }
    return {adjacency, communities};
}

// Random clique lists (not necessarily maximal: the sweep relies only on the
// lists being ascending) with heavy overlaps and nodes held by many cliques,
// so that both ways of counting the last t - 1 nodes of a clique are taken.
TEST(DetectKCPC, AgreesWithThePlainMethodOnRandomCliques) {
    struct Shape {
        const char* name;
        int n;
        int count;
        int maxSize;
        int hubs;  // the highest ids, each joining about half of the cliques
    };
    const Shape shapes[] = {
        {"small cliques, many nodes", 60, 80, 4, 0},
        {"large overlapping cliques", 25, 40, 12, 0},
        {"hubs in most cliques", 40, 120, 6, 3},
        {"rare nodes beside hubs", 300, 150, 3, 4},
        {"wide cliques over few nodes", 14, 30, 14, 2},
    };
    std::mt19937 rng(77);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 5; ++round) {
            Lists list;
            for (int k = 0; k < shape.count; ++k) {
                std::set<int> c;
                int size = 1 + int(rng() % shape.maxSize);
                while (int(c.size()) < size) c.insert(int(rng() % shape.n));
                for (int h = 0; h < shape.hubs; ++h)
                    if (rng() & 1) c.insert(shape.n - 1 - h);
                list.emplace_back(c.begin(), c.end());
            }
            useCliques(list, shape.n);
            for (int t = 1; t <= int(largest(state.cliques)) + 1; ++t) {
                detectKCPC(state, t);
                auto [adjacency, communities] = plainKCPC(list, shape.n, t);
                EXPECT_EQ(listsOf(state.graph), adjacency) << shape.name << ", t " << t;
                EXPECT_EQ(state.result, communities) << shape.name << ", t " << t;
            }
        }
    }
}

struct ThresholdCase {
    const char* name;
    Lists cliques;
    int n;
    int t;
    Lists communities;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class DetectKCPCAt : public testing::TestWithParam<ThresholdCase> {};

TEST_P(DetectKCPCAt, CommunitiesAtThreshold) {
    const ThresholdCase& c = GetParam();
    useCliques(c.cliques, c.n);
    detectKCPC(state, c.t);
    EXPECT_EQ(state.result, c.communities);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetectKCPCAt,
    testing::Values(
        // Value ranges touching in one node: overlap 1.
        ThresholdCase{"touching ranges join at 1", {{0, 1, 2}, {2, 3, 4}}, 5, 1, {{0, 1, 2, 3, 4}}},
        ThresholdCase{
            "touching ranges split at 2", {{0, 1, 2}, {2, 3, 4}}, 5, 2, {{0, 1, 2}, {2, 3, 4}}},
        ThresholdCase{"disjoint ranges", {{0, 1}, {2, 3}}, 4, 1, {{0, 1}, {2, 3}}},
        ThresholdCase{"lone clique of t nodes", {{0, 1}, {2, 3, 4}}, 5, 2, {{2, 3, 4}}},
        ThresholdCase{"lone clique of t+1 nodes", {{0, 1, 2}}, 3, 2, {{0, 1, 2}}},
        ThresholdCase{"isolated node at 1", {{0, 1}, {2}}, 3, 1, {{0, 1}}},
        // Ordered by lowest clique: c0 alone, then c1 joined with c2.
        ThresholdCase{"order of lowest clique",
                      {{5, 6, 7, 8}, {0, 1, 2, 3}, {1, 2, 3, 4}},
                      9,
                      3,
                      {{5, 6, 7, 8}, {0, 1, 2, 3, 4}}},
        // A chain joined only through its middle clique.
        ThresholdCase{"chain", {{0, 1, 2}, {3, 4, 5}, {1, 2, 3, 4}}, 6, 2, {{0, 1, 2, 3, 4, 5}}},
        ThresholdCase{"no cliques", {}, 0, 1, {}}),
    testsupport::CaseName());

struct QueryCase {
    const char* name;
    Lists cliques;
    int n;
    std::set<int> query;
    int K;
    int count;
    std::string file;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class AnswerQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(AnswerQuery, ThresholdCountAndResultFile) {
    const QueryCase& c = GetParam();
    useCliques(c.cliques, c.n);
    std::string file;
    BaselineAnswer a = answer(c.query, file);
    EXPECT_EQ(a.K, c.K);
    EXPECT_EQ(a.count, c.count);
    EXPECT_EQ(file, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerQuery,
    testing::Values(
        // A one-node query in a largest clique of s nodes gets K = s - 1.
        QueryCase{"one node", {{3, 7, 12}, {7, 9}}, 13, {12}, 2, 1, "3\n3 7 12 "},
        QueryCase{"two communities at best", {{0, 1, 2}, {2, 3, 4}}, 5, {2}, 2, 2, "3\n0 1 2 "},
        QueryCase{
            "two nodes in one community", {{0, 1, 2}, {2, 3, 4}}, 5, {0, 4}, 1, 1, "5\n0 1 2 3 4 "},
        QueryCase{"grows down to threshold 1",
                  {{0, 1, 2, 3, 4}, {4, 5}},
                  6,
                  {0, 5},
                  1,
                  1,
                  "6\n0 1 2 3 4 5 "},
        // Empty query: the largest threshold with any community, all of them counted.
        QueryCase{"empty query", {{0, 1, 2}, {2, 3, 4}, {5, 6}}, 7, {}, 2, 2, "3\n0 1 2 "},
        // No threshold holds the whole query.
        QueryCase{"nodes apart", {{0, 1}, {2, 3}}, 4, {0, 3}, 0, 0, "0\n"},
        QueryCase{"isolated node", {{0, 1}, {2}}, 3, {2}, 0, 0, "0\n"},
        QueryCase{"no cliques", Lists{}, 1, {}, 0, 0, "0\n"}),
    testsupport::CaseName());

TEST(AnswerQueryTest, ResultFileThatCannotBeCreated) {
    useCliques({{0, 1}}, 2);
    EXPECT_TRUE(testsupport::raisesError(
        [&] {
            reportBaselineAnswer(answerQuery(state, {0}, 2),
                                 "/nonexistent-dir/output_clique_1.txt");
        },
        "tandor: cannot create /nonexistent-dir/output_clique_1.txt"));
}

TEST(QueryNodesTest, IdOutsideTheGraph) {
    common::setProgramName("tandor");
    checkQueryNodes({0, 4}, 5, "d/");
    EXPECT_TRUE(testsupport::raisesError(
        [&] {
            checkQueryNodes({1, 5}, 5, "d/");
        },
        "query node 5 is not a node of d/graph.meta \\(node ids 0 to 4\\)"));
    EXPECT_TRUE(testsupport::raisesError([&] { checkQueryNodes({-1}, 5, "d/"); }, "query node -1"));
}

// c0 = {0,1,2}  c1 = {2,3}  c2 = {0,5}  c3 = {1,2,6}, as above, with weights.
TEST(CliqueAdjacency, ListsAndWeightsInDiscoveryOrder) {
    useCliques({{0, 1, 2}, {2, 3}, {0, 5}, {1, 2, 6}}, 7);
    buildCliqueAdjacency(state, UINT64_MAX);
    EXPECT_EQ(listsOf(state.dgraph), (Lists{{2, 3, 1}, {0, 3}, {0}, {0, 1}}));
    EXPECT_EQ(state.weight, (std::vector<int>{1, 2, 1, 1, 1, 1, 2, 1}));
}

TEST(CommunityHoldsQuery, EdgeCases) {
    // c0 = {0,1,2}  c1 = {2,3,4,5}  c2 = {4,5,6,7}; node 8 lies in no clique.
    useCliques({{0, 1, 2}, {2, 3, 4, 5}, {4, 5, 6, 7}}, 9);
    buildCliqueAdjacency(state, UINT64_MAX);
    struct Case {
        int pivot;
        int t;
        std::set<int> query;
        bool in;
    };
    const Case cases[] = {
        {0, 1, {0, 7}, true},   // one walk covers everything at t = 1
        {0, 2, {0, 7}, false},  // c0 shares only node 2 with c1
        {3, 2, {3, 7}, true},   // c1 and c2 share two nodes
        {3, 3, {3, 7}, false},
        {0, 3, {0, 1, 2}, true},  // pivot clique of t nodes: its own nodes, no walk
        {0, 3, {0, 3}, false},
        {0, 9, {1}, true},   // above every clique size
        {8, 1, {8}, false},  // pivot without cliques
        {0, 4, {}, true},    // empty query
    };
    for (const Case& c : cases) {
        std::set<int> q = c.query;
        EXPECT_EQ(communityHoldsQuery(state, c.pivot, c.t, q), c.in) << c.pivot << " at " << c.t;
    }
    std::set<int> lone = {8}, empty = {}, far = {0, 7};
    EXPECT_EQ(findThreshold(state, lone, 4), 0);
    EXPECT_EQ(findThreshold(state, empty, 4), 4);
    EXPECT_EQ(findThreshold(state, far, 4), 1);
}

// Where every clique of the pivot has more than t nodes, the walk test must
// agree with the communities of detectKCPC. Random families of node sets
// serve as clique lists (both methods only need sets).
TEST(CommunityHoldsQuery, AgreesWithDetectKCPCAboveSmallCliques) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const int n = 24;
        Lists list;
        for (int c = 0; c < 30; ++c) {
            std::set<int> nodes;
            size_t size = 2 + rng() % 6;
            while (nodes.size() < size) nodes.insert(int(rng() % n));
            list.emplace_back(nodes.begin(), nodes.end());
        }
        useCliques(list, n);
        buildCliqueAdjacency(state, UINT64_MAX);
        for (int t = 1; t <= 7; ++t) {
            detectKCPC(state, t);
            for (int a = 0; a < n; ++a) {
                bool big = !state.node2clique[a].empty();
                for (int c : state.node2clique[a]) big = big && state.cliques[c].size() > size_t(t);
                if (!big) continue;
                for (int b = 0; b < n; ++b) {
                    std::set<int> q = {a, b};
                    bool expected = false;
                    for (const auto& com : state.result)
                        expected = expected || (std::binary_search(com.begin(), com.end(), a) &&
                                                std::binary_search(com.begin(), com.end(), b));
                    ASSERT_EQ(communityHoldsQuery(state, a, t, q), expected)
                        << "round " << round << " t " << t << " query " << a << "," << b;
                }
            }
        }
    }
}

TEST(PairMemoryTest, StopsWithTheNeedBeforeAllocating) {
    useCliques({{0, 1, 2}, {2, 3}, {0, 5}, {1, 2, 6}}, 7);
    EXPECT_EQ(countSharingPairs(state), 4u);
    requirePairMemory(state, 16, 300, "mode b");  // the bound (5 pairs) fits
    requirePairMemory(state, 16, 260, "mode b");  // only the exact count (4 pairs) fits
    EXPECT_TRUE(testsupport::raisesError(
        [&] { requirePairMemory(state, 16, 255, "mode b"); },
        "tandor: mode b needs 0.0 GB \\(256 bytes\\) for the 4 pairs of cliques "
        "that share a node, but only 0.0 GB is available"));
    EXPECT_TRUE(
        testsupport::raisesError([&] { buildCliqueAdjacency(state, 255); },
                                 "tandor: mode b2 needs .* \\(256 bytes\\) for the 4 pairs"));
}

TEST(IntegerTimeStats, TruncatingMeanAndPopulationVariance) {
    struct Case {
        std::vector<int64_t> times;
        int64_t avg;
        int64_t var;
    };
    const Case cases[] = {{{10, 20, 30}, 20, 66}, {{1, 2}, 1, 0}, {{7}, 7, 0}, {{3, 6}, 4, 2}};
    for (const Case& c : cases) {
        TimeStats s = integerTimeStats(c.times);
        EXPECT_EQ(s.avg, c.avg);
        EXPECT_EQ(s.var, c.var);
    }
}

}  // namespace
