// The two queries of a loaded OAT index: small trees written out by hand, and
// the answers recorded for the golden networks.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "tandor/cliques.h"
#include "tandor/index_files.h"
#include "tandor/index_query.h"
#include "tandor/naive_index_query.h"
#include "tests/support/case_name.h"
#include "tests/support/raises_error.h"

using namespace tandor;

namespace {

// An index assembled in memory, as loadIndex would return it, and one query
// object of each kind over it, made at their first use.
struct Index {
    OatIndex tree;
    std::optional<IndexQuery> indexQuery;
    std::optional<NaiveIndexQuery> naiveQuery;

    // `nodes` in field order {parent, weight, depth, lChild, rChild}, super-root last.
    Index(std::vector<std::vector<int>> cliqueList, std::vector<OATNode> nodes, int nodeCount) {
        tree.path = "mem/";
        tree.cliques = csrOf(cliqueList);
        // The node count is passed separately because nodes in no clique do not show up in the
        // clique list. With 9 for threeCliques, nodes 0 and 8 still get their empty lists.
        tree.node2clique = cliquesOfNodes(tree.cliques, nodeCount);
        tree.nodes = std::move(nodes);
        // Tree ids below num are the cliques themselves, in list order; joining nodes follow, and
        // the super-root has the last id. For twoCliques that makes num 2 and index 3.
        tree.num = static_cast<int>(tree.cliques.size());
        tree.index = static_cast<int>(tree.nodes.size()) - 1;
    }

    // The query object is kept from call to call, so state left over from one query would show in
    // the next answer.
    std::vector<int> answer(std::set<int> query) {
        if (!indexQuery) indexQuery.emplace(tree);
        return indexQuery->queryProcess(query);
    }
    NaiveIndexQuery& naive() {
        if (!naiveQuery) naiveQuery.emplace(tree);
        return *naiveQuery;
    }
    int best(std::set<int> query) { return naive().queryNaiveProcess(query); }
    // Takes tree node ids, unlike answer and best, which take nodes of the graph.
    int helper(std::vector<int> start) { return naive().queryHelper(start); }
};

const OATNode kSuperRoot{-1, 0, -1, -1, -1};

// Cliques 0 = {0,1,2} and 1 = {1,2,3} joined by node 2 at weight 2.
Index twoCliques() {
    // A leaf weighs its clique size minus 1, here 2. The joining node weighs 2 as well, so neither
    // leaf outweighs its parent.
    return Index({{0, 1, 2}, {1, 2, 3}},
                 {{2, 2, 1, -1, -1}, {2, 2, 1, -1, -1}, {3, 2, 0, 0, 1}, kSuperRoot}, 4);
}

// Cliques {1,2,3}, {1,4,5}, {1,6,7}: node 3 joins leaves 0 and 1, node 4 joins
// node 3 and leaf 2, both at weight 1. Node 0 and node 8 lie in no clique.
Index threeCliques() {
    // The leaves weigh 2 and both joining nodes 1, so here every leaf outweighs its parent, while
    // node 3 ties with node 4. Depth counts from 0 at the tree root, node 4, and grows downwards.
    return Index({{1, 2, 3}, {1, 4, 5}, {1, 6, 7}},
                 {{3, 2, 2, -1, -1},
                  {3, 2, 2, -1, -1},
                  {4, 2, 1, -1, -1},
                  {4, 1, 1, 0, 1},
                  {5, 1, 0, 3, 2},
                  kSuperRoot},
                 9);
}

struct AnswerCase {
    const char* name;
    // A function rather than an Index, so each case builds its own index and shares no query state
    // with the others.
    Index (*make)();
    std::set<int> query;
    // Tree node ids in ascending order, not graph nodes.
    std::vector<int> answer;
};

// gtest finds this overload by argument type and shows the case name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class QueryProcessOf : public testing::TestWithParam<AnswerCase> {};

TEST_P(QueryProcessOf, AnswersOfTheSmallTrees) {
    const AnswerCase& c = GetParam();
    Index idx = c.make();
    EXPECT_EQ(idx.answer(c.query), c.answer);
}

// A tree node is reported when its mask covers the query and it outweighs its parent. For {0, 3}
// on twoCliques, leaf 0 brings bit 0 and leaf 1 bit 1; they meet in node 2, whose weight 2 beats
// the super-root's 0. For {2, 4} on threeCliques, node 3 is complete but ties with node 4 at
// weight 1, so node 4 is the answer. For {1, 6}, leaf 2 holds both nodes and stops there, while
// leaves 0 and 1 carry only the bit of node 1 upwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryProcessOf,
    testing::Values(AnswerCase{"empty query", threeCliques, {}, {}},
                    AnswerCase{"node in no clique", threeCliques, {0}, {}},
                    AnswerCase{"node in no clique blocks the others", threeCliques, {0, 1}, {}},
                    AnswerCase{"masks meet at the level top", twoCliques, {0, 3}, {2}},
                    AnswerCase{
                        "complete leaves pass to an equal-weight parent", twoCliques, {1}, {2}},
                    AnswerCase{"every leaf outweighs its parent", threeCliques, {1}, {0, 1, 2}},
                    AnswerCase{"two branches complete the root", threeCliques, {2, 4}, {4}},
                    AnswerCase{"three branches", threeCliques, {3, 5, 7}, {4}},
                    AnswerCase{"shared node and a branch", threeCliques, {1, 6}, {2}}),
    testsupport::CaseName());

TEST(QueryProcess, RepeatedQueriesOnOneObjectAgree) {
    Index idx = threeCliques();
    // {1} and {2, 4} return after queries with other results, including the empty one for {0}.
    const std::vector<std::set<int>> queries = {{1}, {2, 4}, {0}, {3, 5, 7}, {1}, {2, 4}};
    std::vector<std::vector<int>> first;
    for (const auto& q : queries) first.push_back(idx.answer(q));
    for (size_t i = 0; i < queries.size(); ++i) {
        // A new index for each query gives the answer without any history, to be compared with the
        // one from the shared object.
        Index fresh = threeCliques();
        EXPECT_EQ(fresh.answer(queries[i]), first[i]) << "query " << i;
    }
}

TEST(QueryProcess, SingleNodeCliqueIsNeverReported) {
    // Node 0 is isolated: its clique {0} weighs 0, as does the super-root.
    Index idx({{0}, {1, 2}}, {{2, 0, 0, -1, -1}, {2, 1, 0, -1, -1}, kSuperRoot}, 3);
    // The leaf is complete, but weight 0 is not greater than the super-root's 0, so it is passed
    // over.
    EXPECT_EQ(idx.answer({0}), std::vector<int>{});
    // The answer 1 is the tree id of clique {1, 2}; its weight 1 beats 0.
    EXPECT_EQ(idx.answer({1}), std::vector<int>{1});
}

// One clique of nodes 0..32, one edge {32, 33}: 34 nodes, two tree roots.
Index bigClique() {
    std::vector<int> big(33);
    for (int i = 0; i < 33; ++i) big[i] = i;
    return Index({big, {32, 33}}, {{2, 32, 0, -1, -1}, {2, 1, 0, -1, -1}, kSuperRoot}, 34);
}

TEST(QueryProcess, ThirtyTwoQueryNodesUseEveryMaskBit) {
    Index idx = bigClique();
    std::set<int> inClique, lastOutside;
    for (int i = 0; i < 32; ++i) inClique.insert(i);
    // Nodes 2..32 take bits 0..30 and lie in the big clique, which therefore lacks just bit 31.
    // Ignoring that top bit would wrongly report clique 0.
    for (int i = 2; i < 34; ++i) lastOutside.insert(i);  // ordinal 31 is node 33
    EXPECT_EQ(idx.answer(inClique), std::vector<int>{0});
    EXPECT_EQ(idx.answer(lastOutside), std::vector<int>{});
}

TEST(QueryProcessTest, RejectsOversizedQueriesAndUnknownNodes) {
    Index idx = bigClique();
    std::set<int> tooMany;
    // One node more than a 32-bit mask can hold. All 33 are valid ids of one clique, so only the
    // size can be the reason for the error.
    for (int i = 0; i < 33; ++i) tooMany.insert(i);
    EXPECT_TRUE(testsupport::raisesError([&] { idx.answer(tooMany); }, "query of 33 nodes"));
    EXPECT_TRUE(testsupport::raisesError([&] { idx.answer({34}); }, "query node 34 is outside"));
    EXPECT_TRUE(testsupport::raisesError([&] { idx.answer({-1}); }, "query node -1 is outside"));
    EXPECT_TRUE(testsupport::raisesError([&] { idx.best({1, 40}); }, "query node 40 is outside"));
}

TEST(QueryProcessTest, RefusesAParentThatDoesNotFollowItsChild) {
    // A parent must have a higher id than its child. Here leaf 0 has parent -1, as only the
    // super-root may.
    Index orphan({{0, 1}}, {{-1, 1, 0, -1, -1}, kSuperRoot}, 2);
    EXPECT_TRUE(testsupport::raisesError([&] { orphan.answer({0}); }, "tree node 0 has parent -1"));
    // Leaf 1 is its own parent, so a climb from it would never end. Graph node 1 lies in both
    // cliques, which brings the query to that leaf.
    Index loop({{0, 1}, {1, 2}},
               {{2, 1, 1, -1, -1}, {1, 1, 0, -1, -1}, {3, 1, 0, 0, -1}, kSuperRoot}, 3);
    EXPECT_TRUE(testsupport::raisesError([&] { loop.best({1}); }, "tree node 1 has parent 1"));
}

// Node 2 lies in cliques of 3 and 5 nodes ({0,1,2} and {2,3,4,5,6}), tree roots both.
Index threeAndFive() {
    return Index({{0, 1, 2}, {2, 3, 4, 5, 6}}, {{2, 2, 0, -1, -1}, {2, 4, 0, -1, -1}, kSuperRoot},
                 7);
}

struct BestCase {
    const char* name;
    Index (*make)();
    std::set<int> query;
    // One more than the weight of the tree node that decides the case, which makes it a number of
    // nodes: weight 4 in threeAndFive gives 5, and the joining weight 1 in threeCliques gives 2.
    // It is -1 when the query is empty or one of its nodes lies in no clique.
    int best;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class QueryNaiveProcessOf : public testing::TestWithParam<BestCase> {};

TEST_P(QueryNaiveProcessOf, BestOfTheSmallTrees) {
    const BestCase& c = GetParam();
    Index idx = c.make();
    EXPECT_EQ(idx.best(c.query), c.best);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryNaiveProcessOf,
    testing::Values(BestCase{"empty query", threeCliques, {}, -1},
                    BestCase{"node in no clique", threeCliques, {0}, -1},
                    BestCase{"node in no clique among others", threeCliques, {1, 0}, -1},
                    BestCase{"cliques of 3 and 5 nodes", threeAndFive, {2}, 5},
                    BestCase{"two cliques climb to their level", threeCliques, {2, 4}, 2},
                    BestCase{"shared clique first, then pruned", threeCliques, {1, 2}, 3},
                    BestCase{"three distinct cliques", threeCliques, {3, 5, 7}, 2}),
    testsupport::CaseName());

TEST(QueryHelper, ReturnsTheLevelOfItsStartNodes) {
    Index two = twoCliques();
    // The argument is the joining node of the tree, and the result is its weight, without the 1
    // that best adds.
    EXPECT_EQ(two.helper({2}), 2);
    Index single({{0}, {1, 2}}, {{2, 0, 0, -1, -1}, {2, 1, 0, -1, -1}, kSuperRoot}, 3);
    // A start node of weight 0 gives -1, the same as no start node at all.
    EXPECT_EQ(single.helper({0}), -1);
    EXPECT_EQ(single.helper({}), -1);
    Index three = threeCliques();
    // The three leaves already share weight 2, so the result is 2 and not the weight 1 of the
    // nodes that join them.
    EXPECT_EQ(three.helper({0, 1, 2}), 2);
    EXPECT_EQ(three.helper({3}), 1);
}

// Reads whole lines of blank-separated integers.
std::vector<std::vector<int>> readRows(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::vector<int>> rows;
    std::string line;
    while (std::getline(in, line)) {
        // An empty line still adds an empty row, so an empty recorded answer keeps its place and
        // row q goes on belonging to query q.
        std::vector<int> row;
        size_t pos = 0;
        while (pos < line.size()) {
            size_t used = 0;
            // Blanks are stepped over by hand because stoi throws when nothing but a trailing
            // blank is left.
            if (line[pos] == ' ') {
                ++pos;
                continue;
            }
            // stoi reports how many characters it used: for "12 7" it takes 2, the blank moves pos
            // to 3, and the next call reads 7.
            row.push_back(std::stoi(line.substr(pos), &used));
            pos += used;
        }
        rows.push_back(row);
    }
    return rows;
}

// The parameter is the name of a network's folder under golden.
class GoldenIndex : public testing::TestWithParam<const char*> {};

TEST_P(GoldenIndex, AnswersAndBestsOfTheRecordedQueries) {
    const char* net = GetParam();
    const std::string golden = std::string(SUITE_TEST_DATA) + "/golden/" + net;
    const OatIndex tree = loadIndex(golden + "/expected/tandor-t/");
    IndexQuery indexQuery(tree);
    NaiveIndexQuery naiveQuery(tree);
    std::vector<std::vector<int>> queries = readRows(golden + "/tandor/query1.txt");
    std::vector<std::vector<int>> answers = readRows(golden + "/expected/tandor-o/answers.txt");
    std::vector<std::vector<int>> bests = readRows(golden + "/expected/tandor-i/bests.txt");
    ASSERT_EQ(answers.size(), 10u);
    ASSERT_EQ(bests.size(), 10u);
    for (size_t q = 0; q < 10; ++q) {
        // Only the first id of a line is used, so each recorded query is a single node. A short
        // file makes at() throw instead of reading past the end.
        std::set<int> query{queries.at(q).at(0)};
        EXPECT_EQ(indexQuery.queryProcess(query), answers[q]) << "query " << q + 1;
        EXPECT_EQ(naiveQuery.queryNaiveProcess(query), bests[q].at(0)) << "query " << q + 1;
    }
}

// The index query exactly as first described: node by node up every chain,
// fresh arrays per query, the answer in an ordered set.
std::vector<int> referenceAnswer(const OatIndex& t, const std::set<int>& query) {
    std::vector<char> visited(t.nodes.size());
    std::vector<uint32_t> mask(t.nodes.size());
    // The climb relies on deeper nodes coming out first: a parent's mask must hold the bits of all
    // its children before the parent itself is judged.
    std::priority_queue<OATSearchNode> heap;
    std::set<int> answer;
    uint32_t ordinal = 0;
    for (int q : query) {
        // The n-th query node in ascending order owns bit n. The queries built below have at most
        // six nodes, so the ordinals do not wrap.
        uint32_t bit = 1u << (ordinal++ % 32);
        for (int c : t.node2clique[q]) {
            mask[c] |= bit;
            if (!visited[c]) heap.push({c, t.nodes[c].depth}), visited[c] = 1;
        }
    }
    while (!heap.empty()) {
        int x = heap.top().id;
        heap.pop();
        int p = t.nodes[x].parent;
        bool complete = true;
        for (size_t j = 0; j < query.size(); ++j) complete &= ((mask[x] >> (j % 32)) & 1) != 0;
        // The comparison is strict, so a complete node that ties with its parent hands its mask
        // on. A reported node passes nothing up, and its ancestors can then become complete only
        // through other branches.
        if (complete && t.nodes[x].weight > t.nodes[p].weight) {
            answer.insert(x);
            continue;
        }
        mask[p] |= mask[x];
        // The super-root is never queued: its parent is -1, which would be used as an array index
        // above.
        if (p != t.index && !visited[p]) heap.push({p, t.nodes[p].depth}), visited[p] = 1;
    }
    return {answer.begin(), answer.end()};
}

TEST_P(GoldenIndex, QueriesAgreeWithTheNodeByNodeClimb) {
    const char* net = GetParam();
    const OatIndex tree =
        loadIndex(std::string(SUITE_TEST_DATA) + "/golden/" + net + "/expected/tandor-t/");
    const CliqueList& cliques = tree.cliques;
    const NodeCliqueLists& node2clique = tree.node2clique;
    IndexQuery indexQuery(tree);
    std::vector<std::set<int>> queries;
    // Each node of the network is asked once on its own, whether or not it lies in a clique.
    for (int v = 0; v < static_cast<int>(node2clique.size()); ++v) queries.push_back({v});
    // Nodes of two to four cliques met along a walk, so that many answers are not empty.
    std::mt19937 rng(7);
    // The seed is fixed and the numbers are taken with % rather than a library distribution, so
    // each run checks the same queries.
    for (int i = 0; i < 300; ++i) {
        std::set<int> q;
        int c = static_cast<int>(rng() % cliques.size());
        int size = 2 + static_cast<int>(rng() % 4);
        // The set drops repeats, so the loop counts distinct nodes, 2 to 5 as drawn.
        while (static_cast<int>(q.size()) < size) {
            const std::span<const int> clique = cliques[c];
            int v = clique[rng() % clique.size()];
            q.insert(v);
            // This list cannot be empty: v was drawn from clique c, so it contains at least c.
            const std::span<const int> next = node2clique[v];
            c = next[rng() % next.size()];
            // About one step in eight adds a node from anywhere in the network. This mixes in
            // queries that no clique connects, and it lets the loop finish when the walk stays in
            // a component with fewer nodes than size. It can also take the query one node past
            // size.
            if (rng() % 8 == 0) q.insert(static_cast<int>(rng() % node2clique.size()));
        }
        queries.push_back(q);
    }
    size_t nonEmpty = 0;
    // One IndexQuery serves the whole series, so marks that survive a query would show up as a
    // difference too.
    for (std::set<int>& q : queries) {
        std::vector<int> expected = referenceAnswer(tree, q);
        nonEmpty += !expected.empty();
        ASSERT_EQ(indexQuery.queryProcess(q), expected);
    }
    // Two empty answers agree trivially, so more than half of the queries must have a real one.
    EXPECT_GT(nonEmpty, queries.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Nets, GoldenIndex,
                         testing::Values("karate", "dolphins", "football", "lesmis", "netscience",
                                         "power"),
                         [](const testing::TestParamInfo<const char*>& test) {
                             // gtest would otherwise number the instances; this puts the network
                             // name into the test name.
                             return std::string(test.param);
                         });

}  // namespace
