// The baselines end to end on the golden data directories: their answers
// against the recorded K, counts and thresholds, and the runners' behaviour.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/error.h"
#include "tandor/baseline.h"
#include "tandor/baseline2.h"
#include "tandor/tandor.h"
#include "tests/support/capture.h"
#include "tests/support/raises_error.h"
#include "tests/support/scratch_dir.h"

using namespace tandor;

namespace {

namespace fs = std::filesystem;

// Each entry is a folder name under golden/ and also the name of a test case, so it must be unique
// and made of letters, digits or underscores.
const char* const kNets[] = {"karate", "dolphins", "football", "lesmis", "netscience", "power"};

// Ends with a slash because callers append the rest of the path directly.
std::string golden(const std::string& net) {
    return std::string(SUITE_TEST_DATA) + "/golden/" + net + "/";
}

// A scratch copy of a golden net's tandor data directory, removed afterwards.
class DataDir : public testsupport::ScratchDir {
   public:
    // The runs write result files into their data directory, so they get a copy and the recorded
    // data stays unchanged. The program name is set because raisesError puts it in front of the
    // message it matches.
    explicit DataDir(const std::string& net) {
        common::setProgramName("tandor");
        copyFrom(golden(net) + "tandor");
    }
    void writeQueries(const std::string& text) const { write("query1.txt", text); }
};

class BaselineGolden : public testing::TestWithParam<const char*> {};

// loadQuery has to come first, as it fills queryNodeSets. The queries of group 0 then share one
// baseline state, so an answer spoiled by what an earlier query left behind would show up here.
TEST_P(BaselineGolden, KAndCountPerQuery) {
    const char* net = GetParam();
    DataDir dir(net);
    Tandor tandor;
    tandor.loadQuery(dir.dir());
    std::ostringstream got;
    for (std::set<int>& query : tandor.queryNodeSets[0]) {
        BaselineAnswer a = baseline(tandor.baselines, query, dir.dir());
        got << "K=" << a.K << " count=" << a.count << "\n";
    }
    EXPECT_EQ(got.str(),
              testsupport::ScratchDir::readPath(golden(net) + "expected/tandor-b/results.txt"));
}

// Here one baseline2 call answers the whole group and returns one threshold per query, in query
// order.
TEST_P(BaselineGolden, ThresholdPerQueryOfTheLoadedGroup) {
    const char* net = GetParam();
    DataDir dir(net);
    Tandor tandor;
    tandor.loadQuery(dir.dir());
    std::vector<int> thresholds;
    const std::string out = testsupport::capture([&] {
                                thresholds =
                                    baseline2(tandor.baselines, tandor.queryNodeSets, dir.dir());
                            }).out;
    std::ostringstream got;
    for (int t : thresholds) got << t << "\n";
    EXPECT_EQ(got.str(),
              testsupport::ScratchDir::readPath(golden(net) + "expected/tandor-b2/thresholds.txt"));
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(out.rfind("avg: ", 0), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(Nets, BaselineGolden, testing::ValuesIn(kNets),
                         [](const testing::TestParamInfo<const char*>& test) {
                             return std::string(test.param);
                         });

// Result files are numbered from 1, and output_name is left at that of the last query, number 10.
TEST(RunBaseline, NamesOneResultFilePerQueryAndReportsTheGroup) {
    DataDir dir("karate");
    Tandor tandor;
    const testsupport::Captured run = testsupport::capture([&] { tandor.runBaseline(dir.dir()); });
    const std::string& out = run.out;
    EXPECT_EQ(run.err, "10, 10\n");
    EXPECT_EQ(tandor.output_name, dir.dir() + "output_clique_10.txt");
    for (int j = 1; j <= 10; ++j)
        EXPECT_TRUE(fs::exists(dir.dir() + "output_clique_" + std::to_string(j) + ".txt"));
    size_t last = out.rfind("agv: ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), " \n");
    // The first line feed after the last "agv: " is the final character of the output, so the
    // group summary is one line and nothing follows it.
    EXPECT_EQ(out.find('\n', last), out.size() - 1);
}

TEST(RunBaseline, DefaultRunIsAModeBRun) {
    DataDir dir("dolphins");
    const std::string out = testsupport::capture([&] { run_baseline(dir.dir()); }).out;
    EXPECT_NE(out.find("K=3,Number of Communities=1\n"), std::string::npos);
    EXPECT_NE(out.find("agv: "), std::string::npos);
}

// Covers both no group at all and one group without queries. The clique graph is still built, as
// the progress text on standard error shows; only the statistics are left out.
TEST(Baseline2, PrintsNoStatisticsForAnEmptyGroup) {
    DataDir dir("karate");
    for (std::vector<std::vector<std::set<int>>> queries :
         {std::vector<std::vector<std::set<int>>>{}, {{}}}) {
        // The placeholder makes the emptiness check meaningful: the vector is empty afterwards
        // only if the returned value replaced it.
        std::vector<int> thresholds{-1};
        BaselineState state;
        const testsupport::Captured run =
            testsupport::capture([&] { thresholds = baseline2(state, queries, dir.dir()); });
        EXPECT_TRUE(thresholds.empty());
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "computing maximal cliques......\nbuilding density graph\n"
                  "graph size: 4360\nbuilding end\n");
    }
}

// karate has nodes 0 to 33, so 34 is the first id outside. It stands among valid ids, and both
// runners must refuse it with the same message. The parentheses are escaped because the text is
// used as a regular expression.
TEST(RunBaselineTest, QueryNodeOutsideTheGraph) {
    DataDir dir("karate");
    dir.writeQueries("1 2 3 34 5 6 7 8 9 10\n");
    std::string message =
        "tandor: query node 34 is not a node of " + dir.dir() + "graph.meta \\(node ids 0 to 33\\)";
    EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runBaseline(dir.dir()); }, message));
    EXPECT_TRUE(testsupport::raisesError([&] { Tandor().runBaseline2(dir.dir()); }, message));
}

}  // namespace
