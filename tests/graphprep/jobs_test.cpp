// The five jobs: the files they write, byte for byte, and what they print.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphprep/graph.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_dir.h"

using namespace graphprep;

namespace {

using testsupport::ScratchDir;

// 1 - 2 - 3 - 1 with a repeated edge and a self loop on 4.
const std::string kTriangle = "1 2\n2 3\n3 1\n1 2\n4 4\n";

// K5 on 0..4, plus the path 0 - 5 - 6: only 0..4 have four or more neighbours.
const std::string kFiveClique = "0 1\n0 2\n0 3\n0 4\n1 2\n1 3\n1 4\n2 3\n2 4\n3 4\n0 5\n5 6\n";

// Self loops and repeats are gone before anything is counted. The five input lines leave three
// edges, and since id 4 occurs only in its own loop, the largest id still in use is 3 and the
// header reads n = 3 + 1 = 4.
TEST(GraphprepGraphFiles, HeaderAndEdgesInSortedOrder) {
    ScratchDir d;
    d.write("graph.txt", kTriangle);
    testsupport::capture([&] { writeEccGraph(d.dir()); });
    testsupport::capture([&] { writeCpGraph(d.dir()); });
    EXPECT_EQ(d.read("edges.txt"), "4 3\n1 2\n1 3\n2 3\n");
    // The two jobs differ only in layout: one puts header and edges in a single file, the other
    // splits the same lines over graph.meta and graph.e.
    EXPECT_EQ(d.read("graph.meta"), "4 3\n");
    EXPECT_EQ(d.read("graph.e"), "1 2\n1 3\n2 3\n");
}

TEST(GraphprepGraphFiles, EmptyFileGivesHeaderOnly) {
    ScratchDir d;
    d.write("graph.txt", "");
    testsupport::capture([&] { writeEccGraph(d.dir()); });
    testsupport::capture([&] { writeCpGraph(d.dir()); });
    EXPECT_EQ(d.read("edges.txt"), "0 0\n");
    EXPECT_EQ(d.read("graph.meta"), "0 0\n");
    // Existence is checked apart from the content, since a graph without edges must still yield a
    // graph.e, only an empty one.
    EXPECT_TRUE(d.exists("graph.e"));
    EXPECT_EQ(d.read("graph.e"), "");
}

TEST(GraphprepGraphFiles, ReplacesOldFilesAndLeavesNoTemporaries) {
    ScratchDir d;
    d.write("graph.txt", kTriangle);
    // The old content is longer than the new, so writing over it without truncating would leave a
    // tail that the comparison below catches.
    d.write("graph.e", "stale content that is longer than the new file\n");
    testsupport::capture([&] { writeCpGraph(d.dir()); });
    EXPECT_EQ(d.read("graph.e"), "1 2\n1 3\n2 3\n");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.dir()))
        names.insert(e.path().filename().string());
    // Comparing the whole set of names catches any extra file left in the folder, and also shows
    // that the input graph.txt is still there.
    EXPECT_EQ(names, (std::set<std::string>{"graph.txt", "graph.e", "graph.meta"}));
}

// graph-compact: ids renumbered by rank, each edge once, ids that end no
// edge (self loops only) dropped; the ids around word boundaries of the rank
// table (63, 64, 127, 128) and a large id check the ranks.
struct CompactCase {
    const char* name;
    std::string text;
    std::string graph;
    // Expected node_ids.txt: the line at position i, counted from 0, holds the original id of new
    // node i.
    std::string ids;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CompactCase; failures then show the case name instead of a dump of the struct.
void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }

class GraphprepCompact : public testing::TestWithParam<CompactCase> {};

TEST_P(GraphprepCompact, RenumbersInAscendingOrderOfTheOriginalIds) {
    const CompactCase& c = GetParam();
    // Two folders are needed because input and output are both called graph.txt.
    ScratchDir in, out;
    in.write("graph.txt", c.text);
    testsupport::capture([&] { compactGraph(in.dir(), out.dir()); });
    EXPECT_EQ(out.read("graph.txt"), c.graph);
    EXPECT_EQ(out.read("node_ids.txt"), c.ids);
}

// In WordBoundaries the ids 0, 63, 64, 127, 128, 1000000 become 0 to 5. The line "128 63" thus
// turns into 4 and 1 and is written smaller end first as "1 4", while "1000000 0" becomes "0 5"
// and sorts to the front.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphprepCompact,
    testing::Values(CompactCase{"TriangleWithRepeatAndLoop", kTriangle, "0 1\n0 2\n1 2\n",
                                "1\n2\n3\n"},
                    CompactCase{"WordBoundaries", "128 63\n64 127\n63 64\n1000000 0\n",
                                "0 5\n1 2\n1 4\n2 3\n", "0\n63\n64\n127\n128\n1000000\n"},
                    CompactCase{"EmptyFile", "", "", ""}),
    testsupport::CaseName());

TEST(GraphprepInducedEdges, NodeSetFiles) {
    ScratchDir d;
    d.write("graph.txt", kTriangle);
    d.write("set_1.txt", "2 1 2\n");
    d.write("set_2.txt", "0\n");
    // The leading 3 is the number of ids, which may spread over several lines and come in any
    // order: 3, 1 and 2 are taken and the words after them ignored.
    d.write("set_3.txt", "3\n3 1\n2 words after the last id are never read");
    std::string out = testsupport::capture([&] { writeInducedEdgeFiles(d.dir(), "set_", 3); }).out;
    EXPECT_EQ(d.read("set_edge_1.txt"), "1\n1 2\n");
    EXPECT_EQ(d.read("set_edge_2.txt"), "0\n");
    EXPECT_EQ(d.read("set_edge_3.txt"), "3\n1 2\n1 3\n2 3\n");
    // The loading messages are expected once, ahead of the loop, so one load serves all three
    // sets. Here m=6 counts each of the three edges in both directions, unlike the edge count in
    // the written headers.
    std::string expected = "Loading text, num_cnt=2...\nDeduplicating...\nGraph loaded: n=4, m=6\n";
    for (int i = 1; i <= 3; ++i)
        expected += "file_input=" + d.dir() + "set_" + std::to_string(i) +
                    ".txt\nfile_output=" + d.dir() + "set_edge_" + std::to_string(i) + ".txt\n";
    EXPECT_EQ(out, expected);
}

TEST(GraphprepInducedEdges, CountZeroWritesNothing) {
    ScratchDir d;
    d.write("graph.txt", kTriangle);
    // A valid node set is present, so only the count of 0 can keep the output from being written.
    d.write("set_1.txt", "2 1 2\n");
    testsupport::capture([&] { writeInducedEdgeFiles(d.dir(), "set_", 0); });
    EXPECT_FALSE(d.exists("set_edge_1.txt"));
}

TEST(GraphprepQueries, EveryDrawnNodeHasFourNeighbours) {
    ScratchDir d;
    d.write("graph.txt", kFiveClique);
    std::string out = testsupport::capture([&] { writeEccQueries(d.dir(), 40); }).out;
    EXPECT_NE(out.find("creating query: n=7 n_query=40\n"), std::string::npos);
    testsupport::capture([&] { writeCpQueries(d.dir(), 40); });

    std::istringstream ecc(d.read("query_ecc.txt"));
    int q;
    ecc >> q;
    EXPECT_EQ(q, 40);
    for (int i = 0, one, r; i < q; ++i) {
        // ASSERT rather than EXPECT, so that a file that ends early stops the test before unread
        // values are compared.
        ASSERT_TRUE(ecc >> one >> r);
        EXPECT_EQ(one, 1);
        EXPECT_TRUE(r >= 0 && r <= 4) << r;
    }
    std::string clip = d.read("query1.txt");
    std::istringstream in(clip);
    int lines = 0;
    for (int r; in >> r; ++lines) EXPECT_TRUE(r >= 0 && r <= 4) << r;
    EXPECT_EQ(lines, 40);
    // Forty ids and forty newlines are checked separately, so ids run together on one line or a
    // last line without its newline would show.
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 40);
}

// Nodes of degree exactly 4 are drawn: in a K5 every node has four
// neighbours, and beside a K5 with one node of degree 5 the draw is not that
// node alone.
TEST(GraphprepQueries, NodesOfDegreeFourAreDrawn) {
    const struct {
        const char* name;
        std::string graph;
        int queries;
    } cases[] = {
        {"a K5", "0 1\n0 2\n0 3\n0 4\n1 2\n1 3\n1 4\n2 3\n2 4\n3 4\n", 3},
        {"a K5 with a tail on node 0", kFiveClique, 40},
    };
    for (const auto& c : cases) {
        ScratchDir d;
        d.write("graph.txt", c.graph);
        testsupport::capture([&] { writeCpQueries(d.dir(), c.queries); });
        std::istringstream in(d.read("query1.txt"));
        std::set<int> drawn;
        int lines = 0;
        for (int r; in >> r; ++lines) {
            EXPECT_TRUE(r >= 0 && r <= 4) << c.name << ": " << r;
            drawn.insert(r);
        }
        EXPECT_EQ(lines, c.queries) << c.name;
        // The range check above would pass even if node 0, the one node of degree 5, were drawn
        // every time; counting distinct nodes is what shows that degree 4 is enough.
        EXPECT_GT(drawn.size(), 1u) << c.name << ": only node " << *drawn.begin();
    }
}

TEST(GraphprepQueries, ZeroQueries) {
    ScratchDir d;
    d.write("graph.txt", kTriangle);  // no node with four neighbours: nothing is drawn
    testsupport::capture([&] { writeEccQueries(d.dir(), 0); });
    testsupport::capture([&] { writeCpQueries(d.dir(), 0); });
    // Only query_ecc.txt starts with a count, so zero queries leave "0" there and nothing at all
    // in query1.txt.
    EXPECT_EQ(d.read("query_ecc.txt"), "0\n");
    EXPECT_TRUE(d.exists("query1.txt"));
    EXPECT_EQ(d.read("query1.txt"), "");
}

}  // namespace
