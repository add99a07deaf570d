// Modes "o", "i" and "g" on an index loaded from files: report lines, bad
// query nodes, and the generated query files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tandor/cliques.h"
#include "tandor/index_files.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"
#include "tests/support/raises_error.h"
#include "tests/support/scratch_dir.h"

using namespace tandor;

namespace {

namespace fs = std::filesystem;

// Runs the query modes of Tandor in-process on a scratch folder and checks what they print, raise
// and write. Each test first fills the folder with the copied karate index, a small index from
// writeIndex, or nothing, adds query1.txt where the mode reads it, and only then starts the mode.
// Output is caught by capture and expected failures mostly by raisesError. Generated query files
// go through parseLines, which checks their layout and returns the ids for the range and
// distinctness checks.
class DataDir : public testsupport::ScratchDir {
   public:
    // Copies the karate index built by mode "t" (34 nodes).
    void copyKarateIndex() const {
        const fs::path from = fs::path(SUITE_TEST_DATA) / "golden/karate/expected/tandor-t";
        // index.sum has to come along with the four data files, because loading compares them with
        // this manifest and refuses a set that does not match.
        for (const char* f : {"index.bin", "meta.bin", "mc.bin", "imci.bin", "index.sum"})
            fs::copy_file(from / f, file(f));
    }
};

using Output = testsupport::Captured;
using testsupport::capture;

// Ten ids within 0..33. Node 13 occurs twice and counts as two queries.
const char* const kTenQueries = "27\n2\n13\n29\n26\n3\n0\n14\n23\n13\n";

TEST(RunOAT, PrintsHeaderAndIntegerStatistics) {
    DataDir dir;
    dir.copyKarateIndex();
    dir.write("query1.txt", kTenQueries);
    Output o = capture([&] { Tandor().runOAT(dir.dir()); });
    // The second figure is the number of queries read: a file with three ids gives "10, 3" below.
    // Comparing the whole stream also shows that a full file draws no extra message.
    EXPECT_EQ(o.err, "10, 10\n");
    // regex_match has to cover the entire output, so an additional line fails. The times differ
    // from run to run and are checked only for being digits.
    EXPECT_TRUE(std::regex_match(o.out, std::regex("avg: [0-9]+, var is : [0-9]+ \n"))) << o.out;
}

TEST(RunOATIndex, PrintsEveryQueryThenTheFloatingAverage) {
    DataDir dir;
    dir.copyKarateIndex();
    dir.write("query1.txt", kTenQueries);
    Output o = capture([&] { Tandor().runOATIndex(dir.dir()); });
    EXPECT_EQ(o.err, "10, 10\n");
    std::string lines;
    for (int q = 1; q <= 10; ++q) lines += "processing query " + std::to_string(q) + "\n";
    EXPECT_TRUE(std::regex_match(
        o.out,
        std::regex(lines + "average processing time/query = [0-9]+\\.[0-9]{3} microseconds\n")))
        << o.out;
}

TEST(IndexRuns, ShortQueryFileRunsTheQueriesRead) {
    DataDir dir;
    dir.copyKarateIndex();
    // Three ids on one line, parted by blanks where kTenQueries uses newlines: both layouts must
    // be read.
    dir.write("query1.txt", "5 6 7");
    Output o = capture([&] { Tandor().runOAT(dir.dir()); });
    EXPECT_NE(o.err.find("3 queries loaded"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("10, 3\n"), std::string::npos) << o.err;
    o = capture([&] { Tandor().runOATIndex(dir.dir()); });
    // The average follows query 3 directly, so no fourth query was run.
    EXPECT_NE(o.out.find("processing query 3\naverage"), std::string::npos) << o.out;
}

TEST(IndexRunsTest, RefuseUnknownQueryNodesBeforeTiming) {
    DataDir dir;
    dir.copyKarateIndex();
    // The whole of standard error must be the message: no header line came first.
    const std::string message = "^[a-z]+: query node (34|-2) is outside the index of .*34 nodes\n$";
    // The index holds ids 0..33, so 34 is the first one past the end. It stands behind three valid
    // ids, so the check must cover the file before any query is timed.
    for (const char* ids : {"1 2 3 34 5 6 7 8 9 10", "-2 1 2 3 4 5 6 7 8 9"}) {
        SCOPED_TRACE(ids);
        dir.write("query1.txt", ids);
        EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runOAT(dir.dir()); }, message));
        EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runOATIndex(dir.dir()); }, message));
    }
}

TEST(IndexRunsTest, MissingQueryFileStopsBeforeTheIndexIsRead) {
    DataDir dir;  // neither query1.txt nor an index
    // The pattern asks for an empty message. A complaint about the absent index would break it,
    // which is how the order of the two reads is seen.
    EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runOAT(dir.dir()); }, "^$"));
    EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runOATIndex(dir.dir()); }, "^$"));
}

TEST(IndexRunsTest, MissingIndexIsReported) {
    DataDir dir;
    dir.write("query1.txt", kTenQueries);
    EXPECT_TRUE(testsupport::raisesError(
        [&] { Tandor().runOAT(dir.dir()); },
        "index.sum: No such file or directory; the index is missing or its build did "
        "not finish: run mode t again"));
}

// Writes an index of `n` nodes whose cliques are `cliques`, as mode "t" would store it.
void writeIndex(const DataDir& dir, const std::vector<std::vector<int>>& rows, int n) {
    OatIndex index;
    for (const auto& row : rows) index.cliques.appendRow(row);
    index.node2clique = cliquesOfNodes(index.cliques, n);
    const int num = static_cast<int>(index.cliques.size());
    // No cliques are joined here, so the leaves 0..num-1 are followed directly by the super-root,
    // whose id is num. With no cliques at all, the super-root is node 0 and stands alone.
    index.num = num;
    index.index = num;
    index.nodes.assign(num + 1, OATNode{});
    // Each leaf hangs straight from the super-root with weight size - 1 and no children: the
    // clique {1, 3} alone becomes {1, 1, 0, -1, -1}.
    for (int c = 0; c < num; ++c)
        index.nodes[c] = {num, static_cast<int>(index.cliques[c].size()) - 1, 0, -1, -1};
    index.nodes[num] = {-1, 0, -1, -1, -1};
    tandor::writeIndex(dir.dir(), index);
}

std::vector<std::vector<int>> parseLines(const std::string& text, int perLine) {
    std::vector<std::vector<int>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // An empty line is mapped to 'x', so it fails the check without back() being called on an
        // empty string.
        EXPECT_EQ(line.size() > 0 ? line.back() : 'x', ' ') << "each id is followed by a blank";
        std::istringstream ids(line);
        std::vector<int> row;
        for (int v; ids >> v;) row.push_back(v);
        EXPECT_EQ(static_cast<int>(row.size()), perLine) << line;
        lines.push_back(row);
    }
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    return lines;
}

TEST(GenerateQuery, WritesTwentyLinesOfDistinctIndexedNodesPerSize) {
    DataDir dir;
    dir.copyKarateIndex();
    Output o = capture([&] { Tandor().generateQuery(dir.dir()); });
    EXPECT_EQ(o.out, "34\n");
    for (int s : {2, 5, 10, 20, 30}) {
        SCOPED_TRACE(s);
        auto lines = parseLines(dir.read("query_100_" + std::to_string(s) + ".txt"), s);
        EXPECT_EQ(lines.size(), 20u);
        for (const auto& row : lines) {
            // The set is sorted, so its first and last elements bound the whole row, and a smaller
            // size than the row's reveals a repeated id.
            std::set<int> distinct(row.begin(), row.end());
            EXPECT_EQ(distinct.size(), row.size());
            EXPECT_GE(*distinct.begin(), 0);
            EXPECT_LT(*distinct.rbegin(), 34);
        }
    }
}

TEST(GenerateQuery, TooFewQualifyingNodesKeepThePreviousEntries) {
    DataDir dir;
    writeIndex(dir, {{1, 3}}, 5);  // only nodes 1 and 3 lie in a clique
    Output o = capture([&] { Tandor().generateQuery(dir.dir()); });
    EXPECT_EQ(o.out, "5\n");
    for (int s : {2, 5, 30}) {
        auto lines = parseLines(dir.read("query_100_" + std::to_string(s) + ".txt"), s);
        ASSERT_EQ(lines.size(), 20u);
        for (const auto& row : lines) {
            // The two qualifying nodes may come in either order, hence the set. The other s - 2
            // entries must be 0: none for s = 2, 28 of them for s = 30.
            EXPECT_EQ(std::set<int>(row.begin(), row.begin() + 2), (std::set<int>{1, 3}));
            for (int i = 2; i < s; ++i) EXPECT_EQ(row[i], 0);
        }
    }
}

// A graph without nodes has none to draw: every line would name node 0.
TEST(GenerateQuery, EmptyIndexIsRefused) {
    DataDir dir;
    writeIndex(dir, {}, 0);
    try {
        capture([&] { Tandor().generateQuery(dir.dir()); });
        ADD_FAILURE() << "no error";
    } catch (const common::Error& e) {
        EXPECT_NE(
            std::string(e.what()).find(dir.file("index.bin") + ": the indexed graph has no node"),
            std::string::npos)
            << e.what();
    }
    // The refusal has to come before the first file is created, so none of the five sizes may
    // leave one behind.
    for (int s : {2, 5, 10, 20, 30})
        EXPECT_FALSE(dir.exists("query_100_" + std::to_string(s) + ".txt"));
}

}  // namespace
