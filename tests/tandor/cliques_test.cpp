/*
 * Checks graph loading, the degeneracy order and the listing of maximal cliques, starting from
 * files on disk. The table tests write each graph as graph.meta and graph.e into a scratch folder,
 * read it back through loadGraph or maximalCliques, and compare the result with the one given in
 * the table. Broken input must instead end in a common::Error whose text holds a given fragment.
 * The last test compares the cliques of random graphs with a brute-force search over node subsets,
 * which shares no code with the library.
 */
#include "tandor/cliques.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "graph_fixture.h"

using namespace tandor;

namespace {

using Lists = std::vector<std::vector<int>>;

// Copies each row into a plain vector, so that a whole graph can be compared with a literal in one
// step.
Lists adjacencyOf(const ScratchDir& d) {
    const AdjacencyArrays graph = loadGraph(d.dir());
    Lists out;
    for (size_t i = 0; i < graph.size(); ++i) out.emplace_back(graph[i].begin(), graph[i].end());
    return out;
}

TEST(LoadGraph, RowsFollowTheRecordOrder) {
    struct Case {
        const char* name;
        const char* meta;
        const char* edges;
        Lists expected;
    };
    // The edge count in graph.meta has to match the records read before the reading stops: the
    // stray word and half record cases say 1, since only the record 0 1 is taken.
    const Case cases[] = {
        {"triangle", "3 3\n", "0 1\n0 2\n1 2\n", {{1, 2}, {0, 2}, {0, 1}}},
        {"reversed record", "3 1\n", "2 0\n", {{2}, {}, {0}}},
        {"blanks between records", "3 3", "0 1 0 2\t1\r\n2", {{1, 2}, {0, 2}, {0, 1}}},
        {"stray word ends the reading", "3 1\n", "0 1\nx 0 2\n1 2\n", {{1}, {0}, {}}},
        {"half record ends the reading", "3 1\n", "0 1\n2", {{1}, {0}, {}}},
        {"empty edge file", "2 0 trailing words\n", "", {{}, {}}},
        {"no nodes", "0 0\n", "", {}},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        d.write("graph.meta", c.meta);
        d.write("graph.e", c.edges);
        EXPECT_EQ(adjacencyOf(d), c.expected) << c.name;
    }
    // A file of exactly one page, whose last number ends at the last byte.
    ScratchDir d;
    d.write("graph.meta", "3 2\n");
    // 4 bytes, 4089 blanks and 3 bytes make 4096, so no byte of the file follows the final 2 to
    // mark the end of the number.
    d.write("graph.e", "0 1\n" + std::string(4096 - 7, ' ') + "1 2");
    EXPECT_EQ(adjacencyOf(d), (Lists{{1}, {0, 2}, {1}}));
}

TEST(ReadGraphFile, RejectsBadInputNamingFileAndRecord) {
    struct Case {
        const char* name;
        const char* meta;  // nullptr: file absent
        const char* edges;
        const char* fragment;  // expected in the message
    };
    // Records are counted from 1 in the messages. 2147483647 is the largest 32-bit signed value,
    // so that row is refused at the allocation, not for its range as the two longer counts are.
    const Case cases[] = {
        {"missing meta", nullptr, "0 1\n", "cannot open"},
        {"missing edges", "2 1\n", nullptr, "graph.e: No such file"},
        {"meta not numeric", "two 1\n", "", "graph.meta: does not start with two numbers"},
        {"meta with one number", "4\n", "", "does not start with two numbers"},
        {"node count too large", "99999999999 1\n", "", "node count 99999999999 is too large"},
        {"node count past 2^63", "18446744073709551615 1\n", "",
         "node count 18446744073709551615 is too large"},
        {"node count beyond memory", "2147483647 0\n", "",
         "node count 2147483647 is too large to allocate"},
        {"node beyond n", "3 2\n", "0 1\n1 3\n", "record 2: edge (1, 3) names a node outside 0..2"},
        {"negative node", "3 1\n", "-1 2\n", "record 1: edge (-1, 2)"},
        {"self loop", "3 2\n", "0 1\n2 2\n", "record 2: self loop on node 2"},
        {"repeated edge", "3 3\n", "0 1\n1 2\n0 1\n", "record 3 repeats an earlier edge (0, 1)"},
        {"repeated reversed", "3 3\n", "0 1\n1 2\n2 1\n",
         "record 3 repeats an earlier edge (2, 1)"},
        // graph.meta of another graph-cp run beside this graph.e.
        {"edge count above the records", "3 3\n", "0 1\n1 2\n", "graph.meta gives 3 edges but "},
        {"edge count below the records", "3 1\n", "0 1\n1 2\n", "graph.e holds 2 records"},
    };
    for (const Case& c : cases) {
        // A new folder for each row keeps out the files of earlier rows; the rows with an absent
        // file depend on it.
        ScratchDir d;
        if (c.meta) d.write("graph.meta", c.meta);
        if (c.edges) d.write("graph.e", c.edges);
        try {
            loadGraph(d.dir());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const common::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

CliqueList cliquesOf(int n, const EdgeList& edges, uint64_t* maxSize = nullptr) {
    ScratchDir d;
    d.writeGraph(n, edges);
    MaximalCliques found = maximalCliques(d.dir());
    EXPECT_EQ(found.nodes, n);
    if (maxSize) *maxSize = found.largest;
    // A plain return would copy the list, because a member of a local object is not moved
    // implicitly.
    return std::move(found.cliques);
}

// The order of the cliques counts here, unlike in the random test below. It is not sorted order:
// the square expects {1, 2} before {0, 3}.
TEST(MaximalCliques, ExactOrderOnTheSmallExamples) {
    struct Case {
        const char* name;
        int n;
        EdgeList edges;
        CliqueList expected;
        uint64_t maxSize;
    };
    const Case cases[] = {
        {"isolated node", 3, {{0, 1}}, {{0, 1}, {2}}, 2},
        {"triangle", 3, {{0, 1}, {0, 2}, {1, 2}}, {{0, 1, 2}}, 3},
        {"path", 3, {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}, 2},
        {"square", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, {{0, 1}, {1, 2}, {0, 3}, {2, 3}}, 2},
        {"hub with two triangles",
         6,
         {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {0, 1}, {2, 3}, {5, 4}},
         {{2, 3, 5}, {4, 5}, {0, 1, 5}},
         3},
        {"no nodes", 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        uint64_t maxSize = 0;
        EXPECT_EQ(cliquesOf(c.n, c.edges, &maxSize), c.expected) << c.name;
        EXPECT_EQ(maxSize, c.maxSize) << c.name;
    }
}

TEST(DegeneracyOrder, SmallestLastWithFrontInsertedBuckets) {
    struct Case {
        const char* name;
        int n;
        EdgeList edges;
        std::vector<int> orderIndex;
    };
    // The triangle traced: all nodes have degree 2 and go in as 0, 1, 2, each at the front, so 2
    // is taken first. Nodes 0 and 1 then drop to degree 1 in that order, which puts 1 in front: 2,
    // 1, 0 get places 0, 1, 2.
    const Case cases[] = {
        {"triangle", 3, {{0, 1}, {0, 2}, {1, 2}}, {2, 1, 0}},
        {"hub", 6, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {0, 1}, {2, 3}, {5, 4}}, {5, 4, 2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        ScratchDir d;
        d.writeGraph(c.n, c.edges);
        AdjacencyArrays graph = loadGraph(d.dir());
        DegeneracyOrder order = degeneracyOrder(graph);
        std::vector<int> got;
        // The entries are indexed by node, so got[v] is the place of node v. In the hub, node 4
        // alone has degree 1 and gets place 0.
        for (const NodeOrderEntry& e : order.entries) got.push_back(e.orderIndex);
        EXPECT_EQ(got, c.orderIndex) << c.name;
    }
    // Neighbour arrays keep adjacency order: node 5 of the hub comes fourth,
    // after 4, 3 and 2; 0 and 1 follow it, in list order.
    ScratchDir d;
    d.writeGraph(6, {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {0, 1}, {2, 3}, {5, 4}});
    AdjacencyArrays graph = loadGraph(d.dir());
    DegeneracyOrder order = degeneracyOrder(graph);
    const NodeOrderEntry& e5 = order.entries[5];
    EXPECT_EQ(std::vector<int>(e5.precedingNeighbors, e5.precedingNeighbors + e5.precedingCount),
              (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(std::vector<int>(e5.followingNeighbors, e5.followingNeighbors + e5.followingCount),
              (std::vector<int>{0, 1}));
}

// All maximal cliques by brute force over the subsets of a small graph.
std::set<std::vector<int>> bruteForceCliques(int n, const std::vector<uint32_t>& adj) {
    // Subsets are bit masks with bit v for node v, so n must stay below 32 for the shifts; the
    // caller's 13 nodes at most give 8192 subsets.
    std::vector<bool> isClique(1u << n, false);
    for (uint32_t s = 0; s < (1u << n); ++s) {
        bool ok = true;
        // Each member must have all the other members as neighbours. For s = 0b111 and v = 0 in a
        // triangle, adj[0] & s is 0b110, which equals s without bit 0.
        for (int v = 0; v < n && ok; ++v)
            if (s >> v & 1) ok = (adj[v] & s) == (s & ~(1u << v));
        isClique[s] = ok;
    }
    std::set<std::vector<int>> out;
    for (uint32_t s = 1; s < (1u << n); ++s) {
        if (!isClique[s]) continue;
        bool maximal = true;
        // Trying one more node at a time is enough: if a larger clique held s, then s plus any one
        // of its other nodes would be a clique too.
        for (int v = 0; v < n && maximal; ++v)
            if (!(s >> v & 1) && isClique[s | (1u << v)]) maximal = false;
        if (!maximal) continue;
        std::vector<int> c;
        for (int v = 0; v < n; ++v)
            if (s >> v & 1) c.push_back(v);
        out.insert(c);
    }
    return out;
}

TEST(MaximalCliques, EveryMaximalCliqueOnceOnRandomGraphs) {
    // The seed is fixed, but the standard leaves the results of uniform_real_distribution and
    // shuffle to the library, so a round number names the same graph only under the same standard
    // library.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 13);
        const double density = (rng() % 100) / 100.0;
        EdgeList edges;
        std::vector<uint32_t> adj(n, 0);
        for (int u = 0; u < n; ++u)
            for (int v = u + 1; v < n; ++v)
                if (std::uniform_real_distribution<>(0, 1)(rng) < density) {
                    // Random direction here and the shuffle below vary the edge file while adj
                    // stays the same, so the cliques may not depend on how records are written.
                    if (rng() & 1) {
                        edges.emplace_back(u, v);
                    } else {
                        edges.emplace_back(v, u);
                    }
                    adj[u] |= 1u << v;
                    adj[v] |= 1u << u;
                }
        std::shuffle(edges.begin(), edges.end(), rng);
        const Rows got = rowsOf(cliquesOf(n, edges));
        for (const auto& c : got) EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
        // A set hides repeats, so its size is compared with that of the list first: a clique
        // listed twice would otherwise pass the comparison with the brute force.
        std::set<std::vector<int>> unique(got.begin(), got.end());
        EXPECT_EQ(unique.size(), got.size()) << "round " << round;
        EXPECT_EQ(unique, bruteForceCliques(n, adj)) << "round " << round;
    }
}

}  // namespace
