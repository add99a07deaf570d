// The baselines end to end on the golden data directories: their answers
// against the recorded K, counts and thresholds, and the runners' behaviour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/error.h"
#include "tandor/baseline.h"
#include "tandor/tandor.h"

namespace {

namespace fs = std::filesystem;

const char* const kNets[] = {"karate", "dolphins", "football", "lesmis", "netscience", "power"};

std::string golden(const std::string& net) {
    return std::string(SUITE_TEST_DATA) + "/golden/" + net + "/";
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch copy of a golden net's tandor data directory, removed afterwards.
class DataDir {
public:
    explicit DataDir(const std::string& net) {
        common::setProgramName("tandor");
        path_ = testing::TempDir() + "baseline_" + net + "_" + std::to_string(getpid()) + "/";
        fs::remove_all(path_);
        fs::copy(golden(net) + "tandor", path_);
    }
    ~DataDir() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }
    void writeQueries(const std::string& text) const {
        std::ofstream(path_ + "query1.txt") << text;
    }

private:
    std::string path_;
};

TEST(BaselineGolden, KAndCountPerQuery) {
    for (const char* net : kNets) {
        DataDir dir(net);
        Tandor tandor;
        tandor.loadQuery(dir.path());
        std::ostringstream got;
        testing::internal::CaptureStdout();
        for (std::set<int>& query : tandor.queryNodeSets[0]) {
            Tandor::output_name = dir.path() + "result.txt";
            BaselineAnswer a = baseline(query, dir.path());
            got << "K=" << a.K << " count=" << a.count << "\n";
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(got.str(), readAll(golden(net) + "expected/tandor-b/results.txt")) << net;
    }
}

TEST(Baseline2Golden, ThresholdPerQueryOfTheLoadedGroup) {
    for (const char* net : kNets) {
        DataDir dir(net);
        Tandor tandor;
        tandor.loadQuery(dir.path());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<int> thresholds = baseline2(tandor.queryNodeSets, dir.path());
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        std::ostringstream got;
        for (int t : thresholds) got << t << "\n";
        EXPECT_EQ(got.str(), readAll(golden(net) + "expected/tandor-b2/thresholds.txt")) << net;
        EXPECT_EQ(out.rfind("avg: ", 0), 0u) << out;
    }
}

TEST(RunBaseline, NamesOneResultFilePerQueryAndReportsTheGroup) {
    DataDir dir("karate");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Tandor tandor;
    tandor.runBaseline(dir.path());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "10, 10\n");
    EXPECT_EQ(Tandor::output_name, dir.path() + "output_clique_10.txt");
    for (int j = 1; j <= 10; ++j)
        EXPECT_TRUE(fs::exists(dir.path() + "output_clique_" + std::to_string(j) + ".txt"));
    size_t last = out.rfind("agv: ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), " \n");
    EXPECT_EQ(out.find('\n', last), out.size() - 1);
}

TEST(RunBaseline, DefaultRunIsAModeBRun) {
    DataDir dir("dolphins");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run_baseline(dir.path());
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("K=3,Number of Communities=1\n"), std::string::npos);
    EXPECT_NE(out.find("agv: "), std::string::npos);
}

TEST(Baseline2, PrintsNoStatisticsForAnEmptyGroup) {
    DataDir dir("karate");
    for (std::vector<std::vector<std::set<int>>> queries :
         {std::vector<std::vector<std::set<int>>>{}, {{}}}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(baseline2(queries, dir.path()).empty());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "computing maximal cliques......\nbuilding density graph\n"
                  "graph size: 4360\nbuilding end\n");
    }
}

TEST(RunBaselineDeathTest, QueryNodeOutsideTheGraph) {
    DataDir dir("karate");
    dir.writeQueries("1 2 3 34 5 6 7 8 9 10\n");
    std::string message = "tandor: query node 34 is not a node of " + dir.path() +
                          "graph.meta \\(node ids 0 to 33\\)";
    EXPECT_EXIT(Tandor().runBaseline(dir.path()), testing::ExitedWithCode(1), message);
    EXPECT_EXIT(Tandor().runBaseline2(dir.path()), testing::ExitedWithCode(1), message);
}

}  // namespace
