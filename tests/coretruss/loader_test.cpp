/*
 * Checks the edge-list loader by writing text to a scratch file, reading it back as a graph and
 * comparing node count, edge ids, adjacency lists and edge map with expected values. One table of
 * small inputs drives the parameterised test and is reused to compare a neighbours-only load with
 * a full one. Larger generated inputs are checked by consistency between the graph's own parts
 * instead of by listed results. The remaining tests cover the progress output and the growable
 * array type.
 */
#include <gtest/gtest.h>

#include <string>

#include "coretruss/graph.h"
#include "test_graph.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"

namespace coretruss {
namespace {

using testing::Entries;
using testing::listOf;
using testing::load;

// An edge's index in `edges` is its id, and its smaller end comes first. `n` is the largest id
// read plus one, self loops included, so "5 5" gives 6 nodes and no edge; empty text still gives
// 1.
struct LoaderCase {
    const char* name;
    const char* text;
    int n;
    std::vector<std::pair<int, int>> edges;  // per edge id
    std::vector<Entries> adjacency;          // lists 0..n
};

// Lists run in order of edge id, not of neighbour: "2 0", "0 1", "1 2" get ids 0, 1, 2, so node 0
// lists 2 before 1. Pairs are split by any whitespace, not by line: the fifth text reads as 4 1, 1
// 6, 4 6, 1 4, and the last repeats id 0.
const LoaderCase kLoaderCases[] = {
    {"empty", "", 1, {}, {{}, {}}},
    {"only a self loop", "5 5\n", 6, {}, {{}, {}, {}, {}, {}, {}, {}}},
    {"repeats in both orders", "3 1\n1 3\n1 3\n", 4, {{1, 3}}, {{}, {{3, 0}}, {}, {{1, 0}}, {}}},
    {"ids in first-occurrence order",
     "2 0\n0 1\n1 2\n",
     3,
     {{0, 2}, {0, 1}, {1, 2}},
     {{{2, 0}, {1, 1}}, {{0, 1}, {2, 2}}, {{0, 0}, {1, 2}}, {}}},
    {"gaps, tabs, CR LF, no final newline",
     "4\t1\r\n\r\n  1 6 \v4 6\f1 4",
     7,
     {{1, 4}, {1, 6}, {4, 6}},
     {{}, {{4, 0}, {6, 1}}, {}, {}, {{1, 0}, {6, 2}}, {}, {{1, 1}, {4, 2}}, {}}},
    // Ascending pairs skip deduplication: their pair indexes are the edge ids.
    {"ascending, with a self loop",
     "0 1\n0 2\n1 1\n1 2\n2 5\n",
     6,
     {{0, 1}, {0, 2}, {1, 2}, {2, 5}},
     {{{1, 0}, {2, 1}}, {{0, 0}, {2, 2}}, {{0, 1}, {1, 2}, {5, 3}}, {}, {}, {{2, 3}}, {}}},
    {"ascending until a repeat in the other order",
     "0 1\n0 2\n2 0\n",
     3,
     {{0, 1}, {0, 2}},
     {{{1, 0}, {2, 1}}, {{0, 0}}, {{0, 1}}, {}}},
    {"self loop between edges keeps order",
     "0 1\n1 1\n2 1\n0 2\n2 0\n",
     3,
     {{0, 1}, {1, 2}, {0, 2}},
     {{{1, 0}, {2, 2}}, {{0, 0}, {2, 1}}, {{1, 1}, {0, 2}}, {}}},
};

void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

class ReadGraphCase : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(ReadGraphCase, ListsEdgeIdsAndEdgeMap) {
    const LoaderCase& c = GetParam();
    auto s = load(c.text);
    EXPECT_EQ(s->n, c.n);
    // Each undirected edge counts twice, once from either end.
    EXPECT_EQ(s->m, 2 * static_cast<int>(c.edges.size()));
    ASSERT_EQ(s->adjacency.size(), c.n + 1);
    int dmax = 0;
    for (int x = 0; x <= c.n; ++x) {
        EXPECT_EQ(listOf(*s, x), c.adjacency[x]) << "list of " << x;
        // List n is the extra one past the last node, so it stays out of the maximum.
        if (x < c.n) dmax = std::max(dmax, s->adjacency.degree(x));
    }
    EXPECT_EQ(s->maxDegree, dmax);
    ASSERT_EQ(s->edges.size(), c.edges.size());
    for (size_t e = 0; e < c.edges.size(); ++e) {
        const auto [u, v] = c.edges[e];
        EXPECT_EQ(s->edges[e].u, u);
        EXPECT_EQ(s->edges[e].v, v);
        EXPECT_EQ(s->edgeMap.find(u, v), static_cast<int>(e));
        EXPECT_EQ(s->edgeMap.find(v, u), static_cast<int>(e));
    }
    EXPECT_EQ(s->edgeMap.edges(), static_cast<int>(c.edges.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadGraphCase, ::testing::ValuesIn(kLoaderCases),
                         testsupport::CaseName());

// A neighbours-only load holds the same neighbours, in the same order, as adjacency.
TEST(ReadGraph, NeighboursOnlyMatchesFullLoad) {
    std::string random;
    // The counter is 64-bit because 29999 * 104729 is about 3.1 billion, past the range of a
    // 32-bit int.
    for (long long i = 0; i < 30000; ++i)
        random += std::to_string(i * 7919 % 2000) + " " + std::to_string(i * 104729 % 1999) + "\n";
    std::vector<std::string> texts{random};
    for (const LoaderCase& c : kLoaderCases) texts.push_back(c.text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        auto full = load(text);
        auto lean = load(text, GraphParts::neighbours);
        EXPECT_EQ(lean->n, full->n);
        EXPECT_EQ(lean->m, full->m);
        EXPECT_EQ(lean->maxDegree, full->maxDegree);
        ASSERT_EQ(lean->neighbours.size(), full->n + 1);
        for (int x = 0; x <= full->n; ++x) {
            const auto ids = lean->neighbours[x];
            ASSERT_EQ(std::vector<int>(ids.begin(), ids.end()), testing::neighboursOf(*full, x))
                << "list of " << x;
        }
        // The parts that were not asked for stay empty; adjacency does not even hold its n + 1
        // empty lists.
        EXPECT_EQ(lean->adjacency.size(), 0);
        EXPECT_TRUE(lean->edges.empty());
        EXPECT_EQ(lean->edgeMap.edges(), 0);
    }
}

TEST(ReadGraph, EdgeMapAnswersNonEdges) {
    auto s = load("0 1\n1 2\n0 2\n2 3\n");
    // Node 4 equals n here, one past the last node, and must still answer -1 from either side.
    for (auto [a, b] : {std::pair{0, 3}, {3, 0}, {1, 3}, {0, 0}, {4, 0}, {3, 4}})
        EXPECT_EQ(s->edgeMap.find(a, b), -1) << a << " " << b;
    EXPECT_EQ(load("")->edgeMap.find(0, 0), -1);
}

TEST(ReadGraph, EdgeMapOnRandomGraph) {
    // Pairs of a multiplicative pattern over 2000 nodes, with repeats and loops.
    std::string text;
    for (long long i = 0; i < 30000; ++i)
        text += std::to_string(i * 7919 % 2000) + " " + std::to_string(i * 104729 % 1999) + "\n";
    auto s = load(text);
    for (size_t e = 0; e < s->edges.size(); ++e) {
        // Strict order also proves that no self loop became an edge.
        ASSERT_LT(s->edges[e].u, s->edges[e].v);
        ASSERT_EQ(s->edgeMap.find(s->edges[e].v, s->edges[e].u), static_cast<int>(e));
    }
    long long entries = 0;
    for (int x = 0; x <= s->n; ++x)
        for (const ListEntry& en : s->adjacency[x]) {
            ++entries;
            ASSERT_EQ(s->edgeMap.find(x, en.u), en.eid);
        }
    EXPECT_EQ(entries, s->m);
}

TEST(ReadGraph, ProgressLineEveryTenMillionPairs) {
    // Mostly self loops and repeats: they count as pairs all the same.
    std::string text;
    text.reserve(20'000'001 * 4);
    text += "0 1\n";
    // With the first line this makes 20,000,001 pairs, one past the second report.
    for (int i = 1; i < 20'000'001; ++i) text += (i % 3 == 0) ? "1 0\n" : "2 2\n";
    std::unique_ptr<Graph> s;
    EXPECT_EQ(testsupport::capture([&] { s = load(text); }).out,
              "processed edge no: 10000000\nprocessed edge no: 20000000\n");
    EXPECT_EQ(s->m, 2);
    // Node 2 occurs only in self loops, yet still raises n to 3.
    EXPECT_EQ(s->n, 3);
}

// The pairs are reserved from the file's size; a file that grows while it is
// read takes them past that reserve, and the unused part is given back after.
TEST(ReallocArray, KeepsItsValuesAsItGrowsShrinksAndMoves) {
    ReallocArray<EdgeEnds> pairs;
    for (int i = 0; i < 100; ++i) {
        // The added 16 lets growth leave a capacity of zero, where doubling alone would stay.
        if (pairs.size() == pairs.capacity()) pairs.reserve(2 * pairs.capacity() + 16);
        // The value is written past the current size but within capacity; the resize below then
        // counts it in.
        pairs.data()[i] = {i, -i};
        pairs.resizeWithinCapacity(static_cast<size_t>(i) + 1);
    }
    pairs.truncate(40);
    pairs.shrink_to_fit();
    EXPECT_EQ(pairs.capacity(), 40u);
    const ReallocArray<EdgeEnds> moved = std::move(pairs);
    ASSERT_EQ(moved.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(moved[i].u, i);
        EXPECT_EQ(moved[i].v, -i);
    }
}

}  // namespace
}  // namespace coretruss
