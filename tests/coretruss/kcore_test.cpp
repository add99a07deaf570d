#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "coretruss/community_report.h"
#include "coretruss/core_decomposition.h"
#include "coretruss/graph.h"
#include "coretruss/kcore_search.h"
#include "test_graph.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"

namespace coretruss {
namespace {

using testing::load;
using testsupport::ScratchDir;

// 0 - 1
//  \ |
//    2 - 3      edges in this file order: {0,1} 0, {1,2} 1, {0,2} 2, {2,3} 3
const char* kTriangleTail = "0 1\n1 2\n0 2\n2 3\n";

// The summary line that coresearch -i prints from the decomposition's result.
std::string summaryOf(const CoreNumbers& cores) {
    return "maxdegree=" + std::to_string(cores.maxDegree) +
           ", maxcore=" + std::to_string(cores.maxCore) + " \n";
}

struct CoreCase {
    const char* name;
    const char* text;
    std::vector<int> coreness;  // ids 0..n
    const char* summary;
};

const CoreCase kCoreCases[] = {
    {"triangle with a tail", kTriangleTail, {2, 2, 2, 1, 0}, "maxdegree=3, maxcore=2 \n"},
    {"no edges", "3 3\n", {0, 0, 0, 0, 0}, "maxdegree=0, maxcore=0 \n"},
    {"empty file", "", {0, 0}, "maxdegree=0, maxcore=0 \n"},
    // Removing pendant 4 in bin 1 lowers node 3 from degree 2 to 1 during that
    // walk; 3 is removed in the same walk and gets core number 1.
    {"degree drops to k during the walk",
     "0 1\n1 2\n0 2\n0 3\n3 4\n",
     {2, 2, 2, 1, 1, 0},
     "maxdegree=3, maxcore=2 \n"},
    {"K4 plus a pendant and an isolated id",
     "0 1\n0 2\n0 3\n1 2\n1 3\n2 3\n3 4\n6 6\n",
     {3, 3, 3, 3, 1, 0, 0, 0},
     "maxdegree=4, maxcore=3 \n"},
};

void PrintTo(const CoreCase& c, std::ostream* os) { *os << c.name; }

class CoreDecompositionCase : public ::testing::TestWithParam<CoreCase> {};

TEST_P(CoreDecompositionCase, CoreNumbersAndSummary) {
    const CoreCase& c = GetParam();
    for (GraphParts parts : {GraphParts::all, GraphParts::neighbours}) {
        SCOPED_TRACE(parts == GraphParts::all ? "all parts" : "neighbours only");
        const CoreNumbers cores = coreNumbers(*load(c.text, parts));
        EXPECT_EQ(summaryOf(cores), c.summary);
        EXPECT_EQ(cores.core, c.coreness);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreDecompositionCase, ::testing::ValuesIn(kCoreCases),
                         testsupport::CaseName());

TEST(CoreDecomposition, EveryCoreNodeHasEnoughInsideNeighbours) {
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += std::to_string(i * 37 % 300) + " " + std::to_string((i * i + 11) % 300) + "\n";
    auto s = load(text);
    const std::vector<int> core = coreNumbers(*s).core;
    EXPECT_EQ(coreNumbers(*load(text, GraphParts::neighbours)).core, core);
    for (int v = 0; v <= s->n; ++v) {
        const int k = core[v];
        int inside = 0;
        int above = 0;
        for (const ListEntry& en : s->adjacency[v]) {
            inside += core[en.u] >= k;
            above += core[en.u] > k;
        }
        EXPECT_GE(inside, k) << v;  // v lies in the k-core
        EXPECT_LE(above, k) << v;   // and not in the (k+1)-core
    }
}

// Graphs of 65,536 nodes and more are peeled with memory requested ahead of
// the reads, which looks up nodes and lists further on in the order: a long
// cycle (core 2) with a pendant (core 1) and a separate K6 (core 5).
TEST(CoreDecomposition, LargeGraphPeeledWithReadsAhead) {
    constexpr int kCycle = 70000;
    std::string text;
    for (int i = 0; i < kCycle; ++i)
        text += std::to_string(i) + " " + std::to_string((i + 1) % kCycle) + "\n";
    for (int a = kCycle; a < kCycle + 6; ++a)
        for (int b = a + 1; b < kCycle + 6; ++b)
            text += std::to_string(a) + " " + std::to_string(b) + "\n";
    text += "0 " + std::to_string(kCycle + 6) + "\n";
    std::vector<int> expected(kCycle, 2);
    expected.insert(expected.end(), {5, 5, 5, 5, 5, 5, 1, 0});
    for (GraphParts parts : {GraphParts::all, GraphParts::neighbours}) {
        const CoreNumbers cores = coreNumbers(*load(text, parts));
        EXPECT_EQ(summaryOf(cores), "maxdegree=5, maxcore=5 \n");
        EXPECT_EQ(cores.core, expected);
    }
}

// The bin peel (graphs of 65,536 nodes and more) against the level peel
// (smaller graphs): random graphs of planted dense groups over a sparse
// background, where nodes move down several times within one bin, pushed
// past 65,536 ids by one far edge, which changes no other node's core.
TEST(CoreDecomposition, BinPeelAgreesWithTheLevelPeel) {
    constexpr int kFar = 70000;
    std::mt19937 rng(5);
    for (int round = 0; round < 6; ++round) {
        const int n = 300 + static_cast<int>(rng() % 1700);
        std::string text;
        for (int group = 0; group < 12; ++group) {
            const int size = 4 + static_cast<int>(rng() % 40);
            const int first = static_cast<int>(rng() % static_cast<unsigned>(n - size));
            for (int a = 0; a < size; ++a)
                for (int b = a + 1; b < size; ++b)
                    if (rng() % 4 != 0)
                        text += std::to_string(first + a) + " " + std::to_string(first + b) + "\n";
        }
        for (int e = 0; e < 3 * n; ++e)
            text += std::to_string(rng() % n) + " " + std::to_string(rng() % n) + "\n";
        const std::string far = text + std::to_string(kFar) + " " + std::to_string(kFar + 1) + "\n";
        for (GraphParts parts : {GraphParts::all, GraphParts::neighbours}) {
            SCOPED_TRACE("round " + std::to_string(round) +
                         (parts == GraphParts::all ? ", all parts" : ", neighbours only"));
            const std::vector<int> level = coreNumbers(*load(text, parts)).core;
            std::vector<int> expected(static_cast<size_t>(kFar) + 3, 0);
            std::copy(level.begin(), level.end(), expected.begin());
            expected[kFar] = expected[kFar + 1] = 1;
            EXPECT_EQ(coreNumbers(*load(far, parts)).core, expected);
        }
    }
}

// Runs the queries on the triangle with a tail; returns the edges of each community.
std::vector<std::vector<std::pair<int, int>>> search(const char* text,
                                                     std::vector<std::pair<int, int>> queries) {
    auto s = load(text);
    const std::vector<int> core = coreNumbers(*s).core;
    KcoreSearch search(s->adjacency, core);
    std::vector<std::vector<std::pair<int, int>>> out;
    for (auto [q, k] : queries) {
        auto& edges = out.emplace_back();
        for (int e : search.community(q, k)) edges.emplace_back(s->edges[e].u, s->edges[e].v);
    }
    return out;
}

TEST(KcoreCommunitySearch, ListsEdgesInDiscoveryOrder) {
    using E = std::vector<std::pair<int, int>>;
    const auto got = search(kTriangleTail, {{0, 2}, {3, 2}, {0, 3}, {3, 0}, {4, 0}, {0, 2}});
    EXPECT_EQ(got[0], (E{{0, 1}, {0, 2}, {1, 2}}));
    EXPECT_EQ(got[1], (E{{2, 3}, {1, 2}, {0, 2}, {0, 1}}));  // seed below k still searches
    EXPECT_EQ(got[2], E{});
    EXPECT_EQ(got[3], (E{{2, 3}, {1, 2}, {0, 2}, {0, 1}}));
    EXPECT_EQ(got[4], E{});     // the extra id n
    EXPECT_EQ(got[5], got[0]);  // a repeated query is answered afresh
}

TEST(KcoreCommunitySearch, StaysInsideTheComponent) {
    using E = std::vector<std::pair<int, int>>;
    // Two triangles joined through node 3 (two neighbours, both in the 2-core), and
    // a separate edge 7-8: the 2-core of node 0 is both triangles and the path.
    const char* text = "0 1\n1 2\n0 2\n2 3\n3 4\n4 5\n5 6\n4 6\n7 8\n";
    const auto got = search(text, {{0, 2}, {7, 1}, {8, 2}, {5, 3}});
    EXPECT_EQ(got[0], (E{{0, 1}, {0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 6}, {5, 6}}));
    EXPECT_EQ(got[1], (E{{7, 8}}));
    EXPECT_EQ(got[2], E{});
    EXPECT_EQ(got[3], E{});
}

TEST(CommunityReport, AppendsRowsAndListings) {
    ScratchDir dir;
    auto s = load(kTriangleTail);
    const std::span<const EdgeEnds> edges(s->edges.data(), s->edges.size());
    const std::vector<int> core = coreNumbers(*s).core;
    KcoreSearch search(s->adjacency, core);
    bool first = false, second = false;
    EXPECT_EQ(testsupport::capture([&] {
                  first = createResultFolder(dir.file("corecom/"));
                  second = createResultFolder(dir.file("corecom/"));
              }).out,
              "Output folder created!\nFailed to create output folder.\n");
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(writeCsvHeader(dir.file("core_query_index.csv")));
    for (auto [q, k] : {std::pair{0, 2}, {0, 3}}) {
        const std::vector<int> community = search.community(q, k);
        EXPECT_TRUE(reportCoreCommunities(edges, {&community, 1}, dir.dir(), dir.file("corecom/"),
                                          q, k, 0.25));
    }
    const std::vector<std::vector<int>> communities = {{0, 3}, {1}};
    EXPECT_TRUE(reportTrussCommunities(edges, communities, dir.dir(), dir.file("corecom/"), 2, 3,
                                       1234567.0));
    EXPECT_EQ(dir.read("core_query_index.csv"),
              "node id,query k,community number,running time(ms)\n0,2,1,0.25\n0,3,1,0.25\n");
    EXPECT_EQ(dir.read("corecom/0.txt"), "0 1\n0 2\n1 2\n-1\n-1\n");
    EXPECT_EQ(dir.read("truss_query.csv"), "2,3,2,1.23457e+06\n");
    EXPECT_EQ(dir.read("corecom/2.txt"), "0 1\n2 3\n-1\n1 2\n-1\n");
}

TEST(CommunityReport, ReportsFilesThatCannotBeOpened) {
    ScratchDir dir;
    auto s = load(kTriangleTail);
    dir.write("corecom", "a file, not a folder");
    bool created = true, printed = true;
    const std::vector<int> community = {0};
    const std::string err =
        testsupport::capture([&] {
            created = createResultFolder(dir.file("corecom/"));
            printed = reportCoreCommunities({s->edges.data(), s->edges.size()}, {&community, 1},
                                            dir.dir(), dir.file("corecom/"), 1, 1, 0);
        }).err;
    EXPECT_FALSE(created);
    EXPECT_FALSE(printed);
    EXPECT_NE(err.find("cannot create result folder " + dir.file("corecom/")), std::string::npos);
    EXPECT_NE(err.find("cannot open " + dir.file("corecom/1.txt")), std::string::npos);
    // A row would promise a community that is not there.
    EXPECT_EQ(dir.read("core_query_index.csv"), "");
}

}  // namespace
}  // namespace coretruss
