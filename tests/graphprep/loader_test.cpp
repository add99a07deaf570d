// The lenient loader: column count, line acceptance, tokens, and the sorted,
// duplicate-free lists it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "graphprep/edge_line.h"
#include "graphprep/graph.h"
#include "graphprep/raw_edges.h"
#include "tests/support/capture.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_dir.h"

using namespace graphprep;

namespace {

using testsupport::ScratchDir;

using Lists = std::vector<std::pair<int, std::vector<int>>>;  // the non-empty lists only

// One row of the table behind LoadTest. `text` becomes graph.txt, `numCnt` is both the expected
// columnCount and the number in the loader's printed line, and `m` counts each edge once per
// direction, so the single edge 1-2 has m = 2. `lists` may leave out nodes without neighbours,
// because the test fills those in from `n`.
struct LoadCase {
    const char* name;
    std::string text;
    int numCnt;
    int n;
    long long m;
    Lists lists;
};

std::string repeatLine(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
}

// Several rows pin a rule through `n`, which is the largest kept id plus one. In
// SelfLoopDroppedBeforeN the line "5 5" would give n = 6 if its ids counted, but 3 is expected. In
// ThreeColumnsTwoTokenLineSkipped, n = 5 shows that neither the skipped "8 9" nor the third-column
// values 7 and 8 are taken as nodes.
std::vector<LoadCase> loadCases() {
    // Ten lines of three tokens settle the column count at 3, so the two-token line that a case
    // appends comes too late to lower it and has to be skipped instead.
    const std::string tenTriples = repeatLine("0 1 7\n", 5) + repeatLine("1 2 8\n", 5);
    // The same device for two columns: after ten pairs the count stays 2, and a later line of
    // three tokens is the odd one out.
    const std::string tenPairs = repeatLine("0 1\n", 10);
    return {
        {"RepeatsMergedBothOrientations", "1 2\n2 1\n1 2\n", 2, 3, 2, {{1, {2}}, {2, {1}}}},
        {"SelfLoopDroppedBeforeN", "1 2\n5 5\n", 2, 3, 2, {{1, {2}}, {2, {1}}}},
        {"ThreeColumnsTwoTokenLineSkipped",
         tenTriples + "8 9\n3 4 0\n",
         3,
         5,
         6,
         {{0, {1}}, {1, {0, 2}}, {2, {1}}, {3, {4}}, {4, {3}}}},
        {"LaterThreeTokenLineSkipped",
         tenPairs + "20 21 22\n2 3\n",
         2,
         4,
         4,
         {{0, {1}}, {1, {0}}, {2, {3}}, {3, {2}}}},
        {"CommaSemicolonAndFractions",
         "3,4\n5;6\n1.0 2.9\n",
         2,
         7,
         6,
         {{1, {2}}, {2, {1}}, {3, {4}}, {4, {3}}, {5, {6}}, {6, {5}}}},
        {"MinusSignSeparatesButCannotStartALine", "1 -2\n-1 3\n", 2, 3, 2, {{1, {2}}, {2, {1}}}},
        {"LeadingBlankOrTabSkipsTheLine", " 1 2\n\t3 4\n5 6\n", 2, 7, 2, {{5, {6}}, {6, {5}}}},
        {"EmptyFileGivesEmptyGraph", "", 100, 0, 0, {}},
        {"IdGapsGiveEmptyLists", "0 9\n", 2, 10, 2, {{0, {9}}, {9, {0}}}},
        {"PublishedStyleHeaderTabsCrLf",
         "# Undirected graph: g\r\n# FromNodeId\tToNodeId\r\n0\t1\r\n1\t2\r\n2\t0\r\n1\t0\r\n",
         2,
         3,
         6,
         {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}}},
        {"SecondTokenStartingWithPeriodSkipsLine", "1 2\n3 .5\n", 2, 3, 2, {{1, {2}}, {2, {1}}}},
        {"SingleTokenLinesNotCounted", "5\n1 2 3\n", 3, 3, 2, {{1, {2}}, {2, {1}}}},
        {"LeadingZerosAndNoFinalLineFeed",
         "007 08\n1 2",
         2,
         9,
         4,
         {{1, {2}}, {2, {1}}, {7, {8}}, {8, {7}}}},
        // 1023 bytes end the first piece inside "34", so the first piece has three tokens;
        // the rest of the line, "4 5", continues it and is never a line of its own.
        {"LongLineReadInPieces",
         "1 2" + std::string(1019, ' ') + "34 5\n",
         3,
         3,
         2,
         {{1, {2}}, {2, {1}}}},
        // The digits after byte 1023 of a long comment line invent no edge.
        {"LongCommentEndsInDigits",
         "#" + std::string(1022, 'x') + "5 6\n1 2\n",
         2,
         3,
         2,
         {{1, {2}}, {2, {1}}}},
    };
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, ListsAndCounts) {
    const LoadCase& c = GetParam();
    ScratchDir d;
    d.write("graph.txt", c.text);
    EXPECT_EQ(columnCount(d.dir()), c.numCnt);

    // Declared outside the lambda because capture returns only the printed text; the graph has to
    // leave by reference.
    Adjacency g;
    const std::string out = testsupport::capture([&] { g = loadGraph(d.dir()); }).out;

    EXPECT_EQ(g.n, c.n);
    EXPECT_EQ(g.m, c.m);
    std::vector<std::vector<int>> adj;
    for (int u = 0; u < g.n; ++u) adj.emplace_back(g.neighbours[u].begin(), g.neighbours[u].end());
    // Starting from n empty lists makes the gaps part of the comparison: for "0 9" the graph must
    // have ten rows, with rows 1 to 8 present and empty. An id in `lists` must be below `n`, since
    // the indexing is unchecked.
    std::vector<std::vector<int>> expected(static_cast<size_t>(c.n));
    for (const auto& [u, list] : c.lists) expected[u] = list;
    EXPECT_EQ(adj, expected);
    // The whole output is compared, so any added or reworded progress message breaks every case.
    // columnCount runs outside the capture and adds nothing to `out`.
    EXPECT_EQ(out, "Loading text, num_cnt=" + std::to_string(c.numCnt) +
                       "...\nDeduplicating...\nGraph loaded: n=" + std::to_string(c.n) +
                       ", m=" + std::to_string(c.m) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Graphprep, LoadTest, testing::ValuesIn(loadCases()),
                         testsupport::CaseName());

// The comment line is not counted, so nine lines of four tokens and one of three make up the ten,
// and the smallest count among them is 3. The final "1 2" is the eleventh; if it were looked at,
// the smallest would be 2.
TEST(GraphprepColumnCount, OnlyTheFirstTenCountedLinesMatter) {
    ScratchDir d;
    d.write("graph.txt", "# 1 2\n" + repeatLine("1 2 3 4\n", 9) + "1 2 3\n" + "1 2\n");
    EXPECT_EQ(columnCount(d.dir()), 3);
}

// Input and expected outcome of a single classifyLine call, without a file. The column count is
// given directly rather than derived from earlier lines.
struct EdgeCase {
    const char* name;
    std::string line;
    int numCnt;
    LineKind kind;
    int u, v;  // expected values; -1 -1 means untouched
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class GraphprepEdgeLine : public testing::TestWithParam<EdgeCase> {};

TEST_P(GraphprepEdgeLine, SetsTheEndsOnlyForAnEdge) {
    const EdgeCase& c = GetParam();
    // An accepted id is never negative, so -1 shows whether classifyLine wrote to its outputs.
    // Both must keep it when the line is refused, including when only the second token is bad, as
    // in "1 .5".
    int u = -1, v = -1;
    EXPECT_EQ(classifyLine(c.line.data(), c.line.size(), c.numCnt, u, v), c.kind) << c.line;
    EXPECT_EQ(u, c.u) << c.line;
    EXPECT_EQ(v, c.v) << c.line;
}

// SelfLoop is expected to be an Edge, so loops are dropped after classification, not by it. In
// "12.5,7 x" the word x does not count as a third column, whereas the 3 in "1 2 3" does. An id of
// 2147483647 is out of range: n would have to be one more, which no int can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphprepEdgeLine,
    testing::Values(EdgeCase{"DecimalFirstColumnCommaSeparator", "12.5,7 x\n", 2, LineKind::Edge,
                             12, 7},
                    EdgeCase{"SelfLoop", "5 5", 2, LineKind::Edge, 5, 5},
                    EdgeCase{"ThreeColumnsWhereTwoCount", "1 2 3", 2, LineKind::NoEdge, -1, -1},
                    EdgeCase{"LeadingDot", "1 .5", 2, LineKind::NoEdge, -1, -1},
                    EdgeCase{"IdAtTheIntLimit", "2147483647 1", 2, LineKind::IdOutOfRange, -1, -1},
                    EdgeCase{"Comment", "#1 2", 2, LineKind::NoEdge, -1, -1},
                    EdgeCase{"LeadingTab", "\t1 2", 2, LineKind::NoEdge, -1, -1}),
    testsupport::CaseName());

// A sparse id range still gets a row per id: 1000000 makes n = 1000001, and row 999999 exists but
// is empty. The two edges are stored in both directions, hence m = 4.
TEST(GraphprepLoad, LargestAcceptedIdBelowTheLimitSetsN) {
    ScratchDir d;
    d.write("graph.txt", "0 1\n1 1000000\n");
    Adjacency g;
    testsupport::capture([&] { g = loadGraph(d.dir()); });
    EXPECT_EQ(g.n, 1000001);
    EXPECT_EQ(g.m, 4);
    EXPECT_EQ(g.neighbours.rowSize(999999), 0u);
    EXPECT_EQ(std::vector<int>(g.neighbours[1].begin(), g.neighbours[1].end()),
              (std::vector<int>{0, 1000000}));
}

// What the loader dropped, line by line, as its summary counts it.
struct CountCase {
    const char* name;
    std::string text;
    // Filled by position, so reordering the fields of LoadCounts would silently change what the
    // cases mean. In each case the last five numbers add up to `lines`, for example 2 + 0 + 0 + 1
    // + 2 = 5.
    LoadCounts want;  // lines, notDigit, columns, noNumber, loops, accepted
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class GraphprepLoadCounts : public testing::TestWithParam<CountCase> {};

TEST_P(GraphprepLoadCounts, CountsEverySkippedLine) {
    const CountCase& c = GetParam();
    ScratchDir d;
    d.write("graph.txt", c.text);
    RawEdges raw;
    // Calls the reading step alone, before duplicates are merged: "1 2" and "2 1" count as two
    // accepted lines. This step also returns normally for a file without any edge, which loadGraph
    // refuses.
    testsupport::capture([&] { raw = readRawEdges(d.dir()); });
    const LoadCounts& got = raw.counts;
    EXPECT_EQ(got.lines, c.want.lines);
    EXPECT_EQ(got.notDigit, c.want.notDigit);
    EXPECT_EQ(got.columns, c.want.columns);
    EXPECT_EQ(got.noNumber, c.want.noNumber);
    EXPECT_EQ(got.loops, c.want.loops);
    EXPECT_EQ(got.accepted, c.want.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphprepLoadCounts,
    testing::Values(
        CountCase{"PublishedHeaderBlankLedLine", "# c\n 1 2\n1 2\n2 1\n3 3\n", {5, 2, 0, 0, 1, 2}},
        CountCase{
            "ThreeColumnsAfterTenOfTwo", repeatLine("0 1\n", 10) + "1 2 3\n", {11, 0, 1, 0, 0, 10}},
        CountCase{"SecondColumnNotANumber", "1 2\n3 .5\n", {2, 0, 0, 1, 0, 1}},
        CountCase{"NoEdgeAtAll", "# nothing\n%\n", {2, 2, 0, 0, 0, 0}},
        CountCase{"EmptyFile", "", {0, 0, 0, 0, 0, 0}}),
    testsupport::CaseName());

// Binary files, compressed files whose bytes are no whole stream, and files of
// lines without an edge end the load with a message instead of a few stray
// edges or an empty graph. A compressed file is refused, naming its format,
// in a build without the format's library: either message will do.
struct RejectCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;  // one of them is a part of the message
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

// `format` serves as the case name and as the word expected in both messages. The case keeps the
// pointer, so pass a string literal.
RejectCase compressed(const char* format, std::string bytes) {
    const std::string f = format;
    return {format,
            std::move(bytes),
            {"graph.txt: cannot decompress its " + f + " data: ",
             "graph.txt is " + f + "-compressed, and this graphprep was built without " + f +
                 " (install "}};
}

class GraphprepLoadRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(GraphprepLoadRejects, BinaryDamagedAndEdgelessFiles) {
    const RejectCase& c = GetParam();
    ScratchDir d;
    d.write("graph.txt", c.bytes);
    try {
        // capture releases both streams before it passes the exception on, so a failure reported
        // in the handler is not swallowed.
        testsupport::capture([&] { loadGraph(d.dir()); });
        // Without this, a load that wrongly succeeds would skip the handler and the test would
        // pass.
        ADD_FAILURE() << "accepted";
    } catch (const common::Error& e) {
        const std::string what = e.what();
        EXPECT_TRUE(std::any_of(c.messages.begin(), c.messages.end(), [&](const std::string& m) {
            return what.find(m) != what.npos;
        })) << what;
    }
}

// Byte strings with a NUL inside are built with an explicit length, as the constructor from a
// plain literal would stop at the first NUL. The xz literal is split after \xfd because the
// following 7 is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphprepLoadRejects,
    testing::Values(
        RejectCase{"NulByte", std::string("0 1\n1 2\0 3\n", 12), {"graph.txt line 2: a NUL byte"}},
        RejectCase{"NoCountedLine",
                   "# comment\n% other\n\nx 1 2\n",
                   {"graph.txt gives no edge: no line starts with a digit"}},
        compressed("gzip", std::string("\x1f\x8b\x08\x00", 4) + "0 1\n"),
        compressed("bzip2", "BZh91AY&SY0 1\n"),
        compressed("xz", std::string("\xfd"
                                     "7zXZ\0\0",
                                     7) +
                             "1 2\n"),
        compressed("zstd", std::string("\x28\xb5\x2f\xfd", 4) + "1 2\n")),
    testsupport::CaseName());

}  // namespace
