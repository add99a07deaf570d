// Loading and printing the query sets of "query1.txt".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tandor/tandor.h"
#include "tests/support/capture.h"
#include "tests/support/raises_error.h"
#include "tests/support/scratch_dir.h"

using namespace tandor;

namespace {

namespace fs = std::filesystem;

using DataDir = testsupport::ScratchDir;

// Flattens the first group into its ids in stored order, expecting one id per set. `at(0)` throws
// when there is no group, so callers check the group count first.
std::vector<int> loadedIds(const Tandor& t) {
    std::vector<int> ids;
    for (const QueryNodeSet& s : t.queryNodeSets.at(0)) {
        EXPECT_EQ(s.size(), 1u);
        ids.push_back(*s.begin());
    }
    return ids;
}

struct LoadCase {
    const char* name;
    const char* content;
    // Expected ids in file order; a repeated id stays a separate set each time, so ten 3s give ten
    // entries.
    std::vector<int> ids;
    const char* stderrPart;  // empty: nothing may be written
};

// Reading stops at the tenth id or at the first token that is not an int, and the ids before a bad
// token are kept: "5 12abc 7" loads only 5 and never reaches 7. 2147483648 is one above the int
// maximum, so it counts as a bad token.
TEST(LoadQuery, ReadsUpToTenIdsAndReportsShortFiles) {
    const LoadCase cases[] = {
        {"one per line", "17\n4\n1\n2\n3\n5\n6\n7\n8\n9\n", {17, 4, 1, 2, 3, 5, 6, 7, 8, 9}, ""},
        {"twelve ids", "1 2 3 4 5 6 7 8 9 10 11 12\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
        {"one line, mixed blanks",
         "0\t1  2\r\n3 4\n\n5 6 7 8 9",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         ""},
        {"repeated id", "3 3 3 3 3 3 3 3 3 3", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, ""},
        {"garbage after the tenth", "1 2 3 4 5 6 7 8 9 10 x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ""},
        {"int range",
         "-2147483648 2147483647 0 0 0 0 0 0 0 0",
         {-2147483648, 2147483647, 0, 0, 0, 0, 0, 0, 0, 0},
         ""},
        {"fewer than ten",
         "5\n6\n7\n",
         {5, 6, 7},
         "holds 3 query node ids, not 10; 3 queries loaded"},
        {"bad token",
         "5\n6\nseven\n8\n",
         {5, 6},
         "line 3: \"seven\" is not a node id; 2 queries loaded"},
        {"number glued to text", "5 12abc 7", {5}, "\"12abc\" is not a node id; 1 queries loaded"},
        {"overflow", "5 2147483648", {5}, "\"2147483648\" is not a node id"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir dir;
        dir.write("query1.txt", c.content);
        Tandor t;
        testing::internal::CaptureStderr();
        t.loadQuery(dir.dir());
        // The capture ends before the first ASSERT, which returns from the test on failure and
        // would otherwise leave stderr redirected.
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(t.queryNodeSets.size(), 1u);
        EXPECT_EQ(loadedIds(t), c.ids);
        // An empty string is found in every text, so the silent cases need an exact comparison
        // instead of `find`.
        if (*c.stderrPart == '\0')
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.stderrPart), std::string::npos) << err;
    }
}

TEST(LoadQuery, KeepsOnlyTheFirstGroup) {
    DataDir dir;
    dir.write("query1.txt", "1 2 3 4 5 6 7 8 9 10");
    Tandor t;
    // Group 0 already holds one set, so the ten loaded ids land behind it at indexes 1 to 10,
    // giving 11 sets; the other two groups must be gone.
    t.queryNodeSets = {{{40, 41}}, {{50}}, {}};
    t.loadQuery(dir.dir());
    ASSERT_EQ(t.queryNodeSets.size(), 1u);
    ASSERT_EQ(t.queryNodeSets[0].size(), 11u);
    EXPECT_EQ(t.queryNodeSets[0][0], (QueryNodeSet{40, 41}));
    EXPECT_EQ(t.queryNodeSets[0][10], QueryNodeSet{10});
}

// With no id read before the end or a bad token, loading raises an error instead of writing a note
// to stderr.
TEST(LoadQueryTest, FailsWithoutAnyId) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "holds no query node id"},
        {" \n\n\t", "holds no query node id"},
        {"\n\nx1 2 3", "line 3: \"x1\" is not a node id; no query loaded"},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(content);
        DataDir dir;
        dir.write("query1.txt", content);
        Tandor t;
        EXPECT_TRUE(testsupport::raisesError([&] { t.loadQuery(dir.dir()); }, message));
    }
}

TEST(LoadQueryTest, MissingFileIsAnErrorForStandardOutput) {
    DataDir dir;
    Tandor t;
    try {
        t.loadQuery(dir.dir());
        // Reached only when `loadQuery` returns normally; without it the test would pass with no
        // error raised.
        ADD_FAILURE() << "no error raised";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.toStandardOutput());
        EXPECT_STREQ(e.what(), "generate query node set please");
    }
}

// The second group holds one set of three nodes yet prints "SIZE: 5", so the label counts neither
// sets nor nodes. Nodes come out ascending, 1, 5, 3 as 1, 3, 5.
TEST(PrintQueryNodeSet, LabelsGroupsAndEndsEachSetWithCommaBlank) {
    Tandor t;
    t.queryNodeSets = {{{17}, {4}}, {{1, 5, 3}}};
    EXPECT_EQ(testsupport::capture([&] { t.printQueryNodeSet(); }).out,
              "SIZE: 2\n17, \n4, \n\nSIZE: 5\n1, 3, 5, \n\n");
}

TEST(PrintQueryNodeSet, ShowsAtMostTwentySetsPerGroup) {
    Tandor t;
    t.queryNodeSets.emplace_back();
    for (int i = 0; i < 25; ++i) t.queryNodeSets[0].push_back({i});
    const std::string out = testsupport::capture([&] { t.printQueryNodeSet(); }).out;
    // One label line, twenty set lines and the blank line closing the group.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 20 + 1);
    EXPECT_NE(out.find("\n19, \n\n"), std::string::npos);
}

}  // namespace
